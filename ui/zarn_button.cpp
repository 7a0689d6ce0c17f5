// Button: touches, keys, sounds, drawing and the pass-through of swipes.
#include "ui/zarn_button.h"

#include <cfloat>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "engine/zarn_rect.h"
#include "graphics/zarn_sprite.h"

// Touches and keys both drive one pressed flag, and that flag decides which reports, sounds and
// sprites follow. TouchStart sets it, TouchMove may give the touch away through PassThrough, and
// TouchEnd clears it and reports the release. For bound keys, Update calls the same TouchStart and
// TouchEnd pair, then lets the flag follow the held key. Reports go through NotifyWith, which
// stores the code before anything is called. Draw only reads the flag and the hover state.
bool Button::mSkipNotify = false;

namespace
{

void PlaySound(Sound* sound)
{
    if (sound) sound->Play(1.0f);
}

// The range test runs before the lookup, so the -1 of an unused key slot reads as not held here,
// while ModifierHeld accepts it.
bool KeyHeld(int code)
{
    return gInputPtr && code >= 0 && code < 512 && gInputPtr->KeyState(code);
}

bool KeyWentDown(int code)
{
    return gInputPtr && code >= 0 && code < 512 && gInputPtr->KeyPressed(code);
}

// A modifier of -1 always counts as held.
bool ModifierHeld(int code)
{
    return code == -1 || KeyHeld(code);
}

}  // namespace

Button::Button()
{
    mPassThroughDistance = (gAppPtr && gAppPtr->IsTouchDevice()) ? 15.0f : 5.0f;
    // A new Button is hidden and gets no updates: the SetSprites forms turn on kVisible and the
    // keyboard bindings turn on kActive.
    mCPUFlags &= static_cast<uint16_t>(~kVisible);
    FeaturesChanged();
    mCPUFlags &= static_cast<uint16_t>(~kActive);
    FeaturesChanged();
    SetCursor(2);
}

Button::~Button() = default;

// The code is stored even while mSkipNotify is set. The callback runs before the target, and the
// Button must still exist when it returns, because mNotifyTarget is read next.
void Button::NotifyWith(int code)
{
    mNotifyEvent = code;
    if (mSkipNotify) return;
    if (mCallback) mCallback(this);
    if (mNotifyTarget) mNotifyTarget->Notify(this);
}

void Button::SetSprites(Array<Sprite>& sprites)
{
    // Two sprites leave an earlier hover sprite in place, and fewer than two leave all three
    // pointers as they were.
    if (sprites.Size() == 2)
    {
        mNormalSprite = &sprites.Element(0);
        mPressedSprite = &sprites.Element(1);
    }
    else if (sprites.Size() >= 3)
    {
        mNormalSprite = &sprites.Element(0);
        mPressedSprite = &sprites.Element(1);
        mHoverSprite = &sprites.Element(2);
    }
    ShowSprites();
}

void Button::SetSprites(Sprite& normal, Sprite& pressed)
{
    mNormalSprite = &normal;
    mPressedSprite = &pressed;
    ShowSprites();
}

void Button::ShowSprites()
{
    mCPUFlags |= kVisible;
    FeaturesChanged();
    if (mNormalSprite)
    {
        w = static_cast<float>(mNormalSprite->mWidth);
        h = static_cast<float>(mNormalSprite->mHeight);
    }
}

void Button::SetSprites(ZarnPoint at, Array<Sprite>& sprites, bool centre)
{
    x = at.x;
    y = at.y;
    if (sprites.Size() > 0)
    {
        w = static_cast<float>(sprites.Element(0).mWidth);
        h = static_cast<float>(sprites.Element(0).mHeight);
    }
    SetSprites(sprites);
    // Centring comes after the size is known. A 40 by 20 sprite placed at (100, 50) ends with its
    // origin at (80, 40).
    if (centre)
    {
        x -= w / 2.0f;
        y -= h / 2.0f;
    }
    if (mNormalSprite)
    {
        w = static_cast<float>(mNormalSprite->mWidth);
        h = static_cast<float>(mNormalSprite->mHeight);
    }
}

void Button::BindToKeyboard(int key, int modifier1, int modifier2)
{
    if (gAppPtr && gAppPtr->IsTouchDevice()) return;
    // Slots 1 and 2 hold the modifiers in this mode, whereas the double mode uses slots 2 and 3.
    // Update reads them by mKeyMode, so mode and slots must change together.
    mKeyMode = kKeySingle;
    mKeys[0] = key;
    mKeys[1] = modifier1;
    mKeys[2] = modifier2;
    mKeys[3] = -1;
    mCPUFlags |= kActive;
    FeaturesChanged();
    // Binding hides the Button, so a bound Button that should be seen needs its sprites set after
    // this call.
    mCPUFlags &= static_cast<uint16_t>(~kVisible);
    FeaturesChanged();
}

void Button::BindToDoubleKeyboard(int keyA, int keyB, int modifier1, int modifier2)
{
    if (gAppPtr && gAppPtr->IsTouchDevice()) return;
    mKeyMode = kKeyDouble;
    mKeys[0] = keyA;
    mKeys[1] = keyB;
    mKeys[2] = modifier1;
    mKeys[3] = modifier2;
    mCPUFlags |= kActive;
    FeaturesChanged();
    mCPUFlags &= static_cast<uint16_t>(~kVisible);
    FeaturesChanged();
}

int Button::GetDrawState(int kind)
{
    if (kind == 3)
    {
        if (*mPressed) return 1;
        return mHover ? 2 : 0;
    }
    if (kind == 2) return *mPressed ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void Button::TouchStart(int tx, int ty)
{
    // A second start during a press is ignored, so it gives neither another report nor another
    // sound.
    if (*mPressed) return;
    *mPressed = true;
    mTouching = true;
    // The press report comes first and the double tap is only the alternative, so one touch never
    // reports a press twice. Starts at updates 100 and 120 differ by 20 and count as a double tap;
    // 100 and 130 do not.
    if (mNotifyOnPress)
    {
        NotifyWith(kNotifyPress);
    }
    else if (mDoubleTapPress && gAppPtr &&
             gAppPtr->mLastTouchStartUpdate - gAppPtr->mPreviousTouchStartUpdate <= 25)
    {
        NotifyWith(kNotifyPress);
    }
    PlaySound(mPressSound);
}

void Button::TouchMove(int tx, int ty)
{
    if (!*mPressed) return;
    if (mNotifyOnMove) NotifyWith(kNotifyMove);
    if (!gAppPtr) return;
    // Distance is measured between the application's touch points, from where the touch began, not
    // from the previous move. With a limit of 5, a start at y 100 is handed over at 106 but not at
    // 105.
    IPoint now = gAppPtr->mTouchPoint;
    IPoint start = gAppPtr->mTouchStartPoint;
    float dx = std::fabs(static_cast<float>(now.x - start.x));
    float dy = std::fabs(static_cast<float>(now.y - start.y));
    if (mPassThroughV && dy > mPassThroughDistance)
        PassThrough();
    else if (mPassThroughH && dx > mPassThroughDistance)
        PassThrough();
}

// Ends this Button's press without a report and restarts the touch at the same point on
// whatever lies beneath the Button.
void Button::PassThrough()
{
    // The pressed flag drops before the forced end, so a TouchEnd arriving here returns before its
    // sound and report.
    App* app = gAppPtr;
    *mPressed = false;
    IPoint remembered = app->mTouchPoint;
    // The touch point is moved far away only while the old touch ends. It is restored before
    // ForceTouchStart so that the new touch begins at the real position.
    app->mTouchPoint = IPoint(-9999, -9999);
    app->ForceTouchEnd(mIgnoreRealEnd, ZarnPoint(FLT_MAX, FLT_MAX));
    app->mTouchPoint = remembered;
    // Without kTouchable this Button cannot catch the restarted touch itself, which would
    // otherwise come straight back to it.
    uint16_t saved = mCPUFlags;
    mCPUFlags &= static_cast<uint16_t>(~kTouchable);
    FeaturesChanged();
    app->ForceTouchStart(ZarnPoint(FLT_MAX, FLT_MAX));
    mCPUFlags = saved;
}

void Button::TouchEnd(int tx, int ty)
{
    // Cleared before the pressed test, because PassThrough or Leave may already have ended the
    // press and Update ignores the keys while this is set.
    mTouching = false;
    if (!*mPressed) return;
    *mPressed = false;
    PlaySound(mReleaseSound);
    if (mNotifyOnRelease &&
        (mReleaseAnywhere ||
         ZarnRect(0.0f, 0.0f, w, h).ContainsPoint(static_cast<float>(tx), static_cast<float>(ty))))
        NotifyWith(kNotifyRelease);
}

void Button::DragStart(int dx, int dy)
{
    if (!mNotifyOnDrag || !mNotifyTarget) return;
    // The report goes out while the Button still counts as pressed. Clearing the flag afterwards
    // keeps a later TouchEnd from reporting a release as well.
    NotifyWith(kNotifyDrag);
    mDragging = false;
    *mPressed = false;
}

void Button::Enter()
{
    PlaySound(mHoverSound);
    mHover = true;
}

void Button::Leave()
{
    // Leaving cancels the press, so a TouchEnd after it is silent even with mReleaseAnywhere.
    mHover = false;
    *mPressed = false;
}

// ---------------------------------------------------------------------------------------------
// Keys and drawing
// ---------------------------------------------------------------------------------------------

void Button::Update()
{
    // During a touch the keys are not read, since the assignment at the end would otherwise clear
    // the touch's press.
    if (mTouching) return;
    if (mKeyMode != kKeySingle && mKeyMode != kKeyDouble) return;
    // Keys count when no control has the keyboard focus or when this Button has it.
    bool count = !gAppPtr || !gAppPtr->mKeyboardFocus || gAppPtr->mKeyboardFocus == this;
    bool down;
    bool held;
    bool modifiers;
    if (mKeyMode == kKeySingle)
    {
        down = KeyWentDown(mKeys[0]);
        held = KeyHeld(mKeys[0]);
        modifiers = ModifierHeld(mKeys[1]) && ModifierHeld(mKeys[2]);
    }
    else
    {
        down = KeyWentDown(mKeys[0]) || KeyWentDown(mKeys[1]);
        held = KeyHeld(mKeys[0]) || KeyHeld(mKeys[1]);
        modifiers = ModifierHeld(mKeys[2]) && ModifierHeld(mKeys[3]);
    }
    // The whole click happens in the update where the key goes down. Holding the key afterwards
    // only keeps the Button drawn as pressed and does not click again.
    if (count && down && modifiers)
    {
        TouchStart(0, 0);
        TouchEnd(0, 0);
    }
    *mPressed = count && held && modifiers;
}

void Button::Draw()
{
    Sprite* sprite;
    if (*mPressed)
        sprite = mPressedSprite ? mPressedSprite : mNormalSprite;
    else
        sprite = (mHover && mHoverSprite) ? mHoverSprite : mNormalSprite;
    if (!sprite) return;
    sprite->DrawScaled(w / 2.0f, h / 2.0f, mDrawScale);
}
