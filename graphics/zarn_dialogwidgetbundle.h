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

    Sprite mFrame;        // nine-slice frame over the whole dialog
    Sprite mNextArrow;    // list and next-panel arrow
    Sprite mRowLine;      // line under each grouped widget
    Sprite mGroupBox;     // nine-slice box over a panel's used area
    Sprite mTextField;    // text and number boxes
    Sprite mSpareWidget;  // no use
    Sprite mFill;         // the sheet's solid white sprite
    Sprite mSliderKnob;
    Sprite mKeyCap;  // key and pad-button grabbers
    Sprite mButtonFace;
    Array<Sprite> mSliderParts;
    Array<Sprite> mBackArrow;   // the previous-panel arrow's two states
    Array<Sprite> mCheckbox;    // off, on
    Array<Sprite> mDoneButton;  // the done button's two states
    Array<Sprite> mNumberButtons;
    Font mTitleFont;
    Font mTextFont;
    Font mHeaderFont;

    bool mFrameAllCorners = false;  // draw mFrame with the all-corners nine-slice
    ZarnPoint mTextboxOffset{0, 0};
    ZarnPoint mTextboxInset{0, 0};
    ZarnPoint mTextboxPadA{0, 0};
    ZarnPoint mTextboxPadB{0, 0};
    float mTextboxFactor = 1.0f;
    Color mTextboxColor;      // white
    AABBRect mContentInsets;  // (x, y, w, h) added to the dialog's rectangle
    AABBRect mSpareInsets;
    Color mColor1;
    Color mColor2;
    Color mColor3;
    Color mHeaderColor;
    ZarnPoint mKeyTextOffset{0, 0};
    Color mKeyColor;
    ZarnPoint mMargin{0, 0};
    float mSpacing = 0.0f;
    ZarnPoint mDoneOffset{0, 0};
    ZarnPoint mTitleOffset{0, 0};
    ZarnPoint mBackOffset{0, 0};
    Sound* mClickSound = nullptr;
    // The frame around the row or button that has the keyboard and pad focus, and the arrows
    // that show a page scrolls on.
    Color mFocusColor{1.0f, 0.76f, 0.18f, 1.0f};
};
