// The small controls: check box, cycler, repeating button, ticker, static text, closer and the
// delayed touch.
#include "ui/zarn_simplecontrols.h"

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_ui_graphics.h"

namespace
{

bool SimplecontrolsKeyHeld(int code)
{
    // Code -1 marks an unused modifier slot and counts as held, so a key bound without modifiers
    // needs nothing else pressed.
    return code == -1 || (gInputPtr && code >= 0 && code < 512 && gInputPtr->KeyState(code));
}

// The key polling of the toggling Buttons: a bound key (key mode 1) that went down in this
// update while no other CPU holds the keyboard focus and every modifier is held.
bool BoundKeyWentDown(Button& button)
{
    if (button.mTouching || button.mKeyMode != Button::kKeySingle) return false;
    if (gAppPtr && gAppPtr->mKeyboardFocus && gAppPtr->mKeyboardFocus != &button) return false;
    int key = button.mKeys[0];
    if (!gInputPtr || key < 0 || key >= 512 || !gInputPtr->KeyPressed(key)) return false;
    return SimplecontrolsKeyHeld(button.mKeys[1]) && SimplecontrolsKeyHeld(button.mKeys[2]);
}

// The Button's press with only its sound left: no report.
void SilentPress(Button& button, int x, int y)
{
    // The flag is shared by all Buttons, so it is raised for this one call only. The qualified
    // call bypasses virtual dispatch; a plain TouchStart would re-enter the CheckBox or Cycler
    // override that called this and recurse without end.
    Button::mSkipNotify = true;
    button.Button::TouchStart(x, y);
    Button::mSkipNotify = false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void CheckBox::TouchStart(int tx, int ty)
{
    // The toggled value is read before the cell is cleared for the base press, and written after
    // it, so the result does not depend on what the press leaves in the cell.
    bool next = !*mPressed;
    *mPressed = false;
    SilentPress(*this, tx, ty);
    *mPressed = next;
    // TouchEnd is empty in this class, so the touch is ended here; a set mTouching would make
    // BoundKeyWentDown refuse every later key press.
    mTouching = false;
    if (mNotifyTarget) NotifyWith(kNotifyPress);
}

void CheckBox::Update()
{
    if (!BoundKeyWentDown(*this)) return;
    TouchStart(0, 0);
    TouchEnd(0, 0);
}

// ---------------------------------------------------------------------------------------------

Sprite* Cycler::Face(int state) const
{
    switch (state)
    {
    case 0: return mNormalSprite;
    case 1: return mPressedSprite;
    case 2: return mHoverSprite;
    default: return nullptr;
    }
}

void Cycler::TouchStart(int tx, int ty)
{
    *mPressed = false;
    SilentPress(*this, tx, ty);
    // The first empty slot ends the cycle. With normal and pressed sprites but no hover sprite the
    // state runs 0, 1, 0; from state 2, Face(3) is null and also leads back to 0.
    mState = Face(mState + 1) ? mState + 1 : 0;
    *mPressed = false;
    mTouching = false;
    if (mNotifyTarget) NotifyWith(kNotifyPress);
}

void Cycler::Update()
{
    if (!BoundKeyWentDown(*this)) return;
    TouchStart(0, 0);
    TouchEnd(0, 0);
}

void Cycler::Draw()
{
    if (Sprite* face = Face(mState)) face->DrawScaled(w / 2.0f, h / 2.0f, mDrawScale);
}

// ---------------------------------------------------------------------------------------------

void RepeatingButton::TouchStart(int tx, int ty)
{
    mNotifyOnPress = true;
    // The active flag goes up with the press and down again in TouchEnd, which brackets the
    // updates that count down to the repeats.
    SetFlag(kActive, true);
    Button::TouchStart(tx, ty);
    mCountdown = kFirstDelay;
    mRepeats = 0;
}

void RepeatingButton::Update()
{
    Button::Update();
    if (!mTouching) return;
    // The 70th update after the press sends the first repeat, since the countdown is lowered
    // before it is tested.
    if (--mCountdown > 0) return;
    NotifyWith(kNotifyRepeat);
    mCountdown = 10;
    // mRepeats still excludes the repeat just sent. At the 21st it is 20, so the next gap is 5; at
    // the 51st it is 50, and 50 + 1 is no longer below 51, so the gap drops to 2.
    if (mRepeats >= 20) mCountdown = mRepeats + 1 < 51 ? 5 : 2;
    mRepeats++;
}

void RepeatingButton::TouchEnd(int tx, int ty)
{
    SetFlag(kActive, false);
    Button::TouchEnd(tx, ty);
}

// ---------------------------------------------------------------------------------------------

Ticker::Ticker()
{
    // Plain assignment drops every other flag, so a Ticker starts out active but not visible.
    mCPUFlags = kActive;
    FeaturesChanged();
}

void Ticker::Update()
{
    if (++mCounter < mPeriod) return;
    mCounter = 0;
    // Frames run from 0 to mLastFrame inclusive, so the default of 1 alternates 0, 1, 0. mChanged
    // is raised even if mLastFrame is 0 and the frame stays put; the reader has to clear it.
    mFrame = mFrame < mLastFrame ? mFrame + 1 : 0;
    mChanged = true;
}

// ---------------------------------------------------------------------------------------------

void StaticText::Draw()
{
    Graphics* g = UIGraphics();
    if (!g) return;
    g->SetColor(mColor);
    if (mFont) mFont->Draw(mText, mPosition.x, mPosition.y);
    // The colour stays set in the graphics object, so white is put back for whatever draws next.
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------

void Closer::Update()
{
    if (mTarget && mTarget->IsKilled()) Kill();
}

void Closer::Draw()
{
    Graphics* g = UIGraphics();
    // With the default alpha of 0 nothing is painted, but TouchStart still closes the target.
    if (!g || mColor.a <= 0.0f) return;
    g->SetColor(mColor);
    g->FillRect(0.0f, 0.0f, static_cast<float>(g->GetPageWidth()),
                static_cast<float>(g->GetPageHeight()));
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void Closer::TouchStart(int tx, int ty)
{
    if (mTarget) mTarget->Kill();
    Kill();
}

// ---------------------------------------------------------------------------------------------

DelayedMouseTouch::DelayedMouseTouch(ZarnPoint at, int countdown)
    : mPoint(at), mCountdown(countdown)
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(this);
}

DelayedMouseTouch::~DelayedMouseTouch()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Remove(this);
}

void DelayedMouseTouch::Update()
{
    // The test sees the value before the decrement: a countdown of 3 passes as 3 and 2, then posts
    // on the third update at 1. Kill() makes it a single shot.
    if (mCountdown-- > 1) return;
    if (gAppPtr) gAppPtr->System_PostTouch(static_cast<int>(mPoint.x), static_cast<int>(mPoint.y));
    Kill();
}
