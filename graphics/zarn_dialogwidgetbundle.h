// DialogWidgetBundle: the look of a dialog, a sprite sheet whose members the Dialog toolkit
// draws its frame, panels, buttons, check boxes, sliders, key grabbers and texts with, plus the
// layout values and colours that go with that art and the sound its controls click with.
//
// The base's Load() is SpriteBundle's empty one; a sheet class that derives from it (the
// settings dialog's sheet) fills the members from its record stream in an order of its own and
// sets the layout values.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_boxes.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"

class Sound;

class DialogWidgetBundle : public SpriteBundle
{
public:
    DialogWidgetBundle() = default;
    ~DialogWidgetBundle() override = default;

    // The dialog's look by role; the sheet's record order is in assets/art/sheets.manifest.
    Sprite mFrame;        // the dialog's background: a nine-slice frame over the whole dialog
    Sprite mNextArrow;    // the next-arrow of list and next-panel rows
    Sprite mRowLine;      // the separator line under each grouped row
    Sprite mGroupBox;     // the group frame: a nine-slice box over a panel's used area
    Sprite mTextField;    // the text field sprite: the border of text and number boxes
    Sprite mSpareWidget;  // no use (no record in the game's sheet)
    Sprite mFill;         // the sheet's solid white sprite
    Sprite mSliderKnob;   // the slider's track (not its knob)
    Sprite mKeyCap;       // the key field of the key and pad-button grabbers
    Sprite mButtonFace;   // the marker a button row draws at its right end
    Array<Sprite> mSliderParts;    // the slider's thumb: normal, pressed
    Array<Sprite> mBackArrow;      // the previous-panel arrow: normal, pressed
    Array<Sprite> mCheckbox;       // the check box: unchecked, checked
    Array<Sprite> mDoneButton;     // the done button: normal, pressed
    Array<Sprite> mNumberButtons;  // a number box's arrows: up, down (none in the game's sheet)
    Font mTitleFont;               // the dialog's title font
    Font mTextFont;                // the dialog's text font (rows, values)
    Font mHeaderFont;              // group headers and the grabbers' key names

    bool mFrameAllCorners = false;   // draw mFrame with the all-corners nine-slice
    ZarnPoint mTextboxOffset{0, 0};  // the text field's shift: added to a text row's box
    ZarnPoint mTextboxInset{0, 0};   // the text field's inset, taken as whole units
    ZarnPoint mTextboxPadA{0, 0};    // the text field's caret offset
    ZarnPoint mTextboxPadB{0, 0};    // the text field's text offset
    float mTextboxFactor = 1.0f;     // the text field's caret width
    Color mTextboxColor;             // the text field's text colour (white)
    AABBRect mContentInsets;         // (x, y, w, h) added to the dialog's rectangle
    AABBRect mSpareInsets;           // no use
    Color mColor1;                   // the dialog's text colour
    Color mColor2;                   // the dialog's title colour
    Color mColor3;                   // the dialog's value colour (what can be clicked)
    Color mHeaderColor;              // a group header's colour when it has none of its own
    ZarnPoint mKeyTextOffset{0, 0};  // the grabbers' key name offset
    Color mKeyColor;                 // the grabbers' key name colour
    ZarnPoint mMargin{0, 0};         // the dialog's margin round each row
    float mSpacing = 0.0f;           // the panel margin: the space between rows
    ZarnPoint mDoneOffset{0, 0};     // moves the done button's centre
    ZarnPoint mTitleOffset{0, 0};    // translation of the titles
    ZarnPoint mBackOffset{0, 0};     // moves the previous-panel arrow
    Sound* mClickSound = nullptr;    // the press sound of the dialog's controls
    // The frame around the row or button that has the keyboard and pad focus, and the arrows
    // that show a page scrolls on.
    Color mFocusColor{1.0f, 0.76f, 0.18f, 1.0f};
};
