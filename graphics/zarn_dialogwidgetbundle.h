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

    // Sprites (the sheet's record order is in assets/art/sheets.manifest).
    Sprite mDialogBackgroundSprite;  // a nine-slice frame over the whole dialog
    Sprite mNextArrowSprite;         // the arrow of list and next-panel rows
    Sprite mSeparatorSprite;         // the line under each grouped row
    Sprite mGroupFrameSprite;        // a nine-slice box over a panel's used area
    Sprite mTextFieldSprite;         // the border of text and number boxes
    Sprite mFill;                    // the sheet's solid white sprite
    Sprite mSliderTrackSprite;
    Sprite mKeyFieldSprite;             // the key and pad-button grabbers' field
    Sprite mMarkerSprite;               // drawn at the right end of a button row
    Array<Sprite> mSliderThumbSprites;  // normal, pressed
    Array<Sprite> mPrevArrowSprites;    // the previous-panel arrow: normal, pressed
    Array<Sprite> mCheckSprites;        // unchecked, checked
    Array<Sprite> mDoneButtonSprites;   // normal, pressed
    Array<Sprite> mNumberArrowSprites;  // a number box's: up, down (the game's sheet has none)
    Font mDialogTitleFont;
    Font mDialogTextFont;    // rows and values
    Font mDialogHeaderFont;  // group headers and the grabbers' key names

    bool mAllCornersBackground = false;  // draw the background with the all-corners nine-slice
    ZarnPoint mTextFieldShift{0, 0};     // added to a text row's box
    ZarnPoint mTextFieldInset{0, 0};     // taken as whole units
    ZarnPoint mTextFieldCaretOffset{0, 0};
    ZarnPoint mTextFieldTextOffset{0, 0};
    float mTextFieldCaretWidth = 1.0f;
    Color mTextFieldTextColor;  // white
    AABBRect mDialogInsets;     // (x, y, w, h) added to the dialog's rectangle
    Color mDialogTextColor;
    Color mDialogTitleColor;
    Color mDialogValueColor;   // what can be clicked
    Color mDialogHeaderColor;  // a group header's colour when it has none of its own
    ZarnPoint mKeyNameOffset{0, 0};
    Color mKeyNameColor;
    ZarnPoint mDialogMargin{0, 0};      // round each row
    float mPanelMargin = 0.0f;          // the space between rows
    ZarnPoint mDoneButtonOffset{0, 0};  // moves the done button's centre
    ZarnPoint mTitleOffset{0, 0};       // translation of the titles
    ZarnPoint mPrevArrowOffset{0, 0};   // moves the previous-panel arrow
    Sound* mClickSound = nullptr;       // the press sound of the dialog's controls
    // The frame around the row or button that has the keyboard and pad focus, and the arrows
    // that show a page scrolls on.
    Color mFocusColor{1.0f, 0.76f, 0.18f, 1.0f};
};
