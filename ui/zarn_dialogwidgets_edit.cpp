// The dialog rows that edit a number bound to a program variable: the slider row and the key and
// pad-button grabber rows.
#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_dialogrows.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_dialog.h"
#include "ui/zarn_dialogwidgets.h"
#include "ui/zarn_grabbers.h"

// Lets the player change a program variable from a dialog row and tells the row's dialog about it.
// The slider row writes its float whenever its child slider notifies it. The two grabber rows
// share one path: a tap or Activate reaches StartGrab, which hooks a heap grabber to the row and
// starts it, and the grab then ends either in Finish, which stores a valid result and reports it,
// or in CancelGrab, which stores and reports nothing. The pad count below rises in StartGrab and
// falls once per grab, in whichever of the two comes first.
int DialogJoystickButtonGrabber::gGrabbingCount = 0;

// Parts a row from its grabber. With kill false the grabber is left to end by itself, as Finish
// needs; with kill true it is ended without the row hearing of it.
void DetachGrabber(CPU*& slot, bool kill)
{
    CPU* grabber = slot;
    // The slot is emptied before anything else happens, so a second call made while the grabber is
    // going away finds null and returns.
    slot = nullptr;
    if (!grabber) return;
    grabber->Unhook();
    if (!kill) return;
    // With the completion cleared, the grabber's destructor finds nothing to report. Otherwise it
    // would release with -1 and call Finish on a row that may itself be in its destructor.
    grabber->mThrottleDone = nullptr;
    grabber->mThrottling = false;
    grabber->Kill();
}

namespace
{

// Draws a grabber row: the caption, the key field over the right third and, centred on the
// field, the binding's name or (blinking while grabbing) the prompt.
void DrawGrabberRow(DialogWidget* row, bool grabbing, char const* prompt, String name)
{
    Graphics* g = UIGraphics();
    DialogWidgetBundle* bundle = CurrentBundle();
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), row->mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
    // Without a bundle or graphics the row still shows its caption, and the colour has already
    // been reset by this point.
    if (!bundle || !g) return;
    float w = row->w;
    float h = row->h;
    // For a row 300 wide the field starts at 200 and is 100 wide; the text below is placed at 300
    // - 50 = 250, the middle of the field.
    bundle->mKeyCap.DrawTelescopedH(w - w / 3.0f, 0.0f, w / 3.0f);
    RowSetColor(bundle->mKeyColor);
    g->PushTranslate();
    g->Translate(bundle->mKeyTextOffset.x, bundle->mKeyTextOffset.y);
    String text = name;
    if (grabbing)
    {
        // The prompt alternates every 20 updates: blank for counts 0 to 19, shown for 20 to 39,
        // blank again from 40. Without an application the count stays 0 and the field stays blank
        // during a grab.
        int updates = gAppPtr ? gAppPtr->mUpdateCount : 0;
        text = ((updates / 20) % 2 != 0) ? String(prompt) : String("");
    }
    // The font belongs to the bundle and is changed through a reference, so its justification has
    // to be put back after drawing or other users of the header font would inherit it.
    Font& font = bundle->mHeaderFont;
    int justification = font.mJustification;
    font.mJustification = 0;
    font.Draw(text, w - w / 6.0f, h / 2.0f + font.mTopOffset / 2.0f);
    font.mJustification = justification;
    g->PopTranslate();
    RowSetColor(Color());
}

// The row's dialog, made current, hears the end of a grab.
void ReportGrabEnd(DialogWidget* row)
{
    // CurrentDialog is only used once this has succeeded. A row without a dialog keeps the value
    // it stored but reports nothing.
    if (!row->MakeDialogCurrent()) return;
    RowClick();
    CurrentDialog()->ChangedControl(row);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DialogSlider
// ---------------------------------------------------------------------------------------------

DialogSlider::DialogSlider(String caption, float* value) : DialogWidget(caption), mValue(value)
{
    mID = 100009;
}

DialogSlider::~DialogSlider()
{
    // The slider is a member: it leaves the child list before it is destroyed.
    RemoveCPU(&mSlider);
}

// Takes the row's height from the caption and gives the slider the width that is left. With a row
// 300 wide, a caption of 100 and a border of 10, the slider starts at 110 and is 190 wide.
void DialogSlider::Initialize()
{
    Font* font = CurrentDialogFont();
    DialogWidgetBundle* bundle = CurrentBundle();
    ZarnRect r = font ? font->GetBoundingRect(mCaption, 0.0f, 0.0f, 1) : ZarnRect();
    h = r.h;
    if (bundle)
    {
        mSlider.mThumb.SetSprites(bundle->mSliderParts);
        mSlider.mTrackSprite = &bundle->mSliderKnob;
    }
    mSlider.mTelescoped = true;
    mSlider.mCPUFlags |= kVisible;
    mSlider.FeaturesChanged();
    float border = CurrentWidgetBorder().x;
    float left = r.w + border;
    // A caption that leaves no room gives the slider no width rather than a negative one.
    mSlider.Size(ZarnPoint(left, 0.0f), std::max(0.0f, w - left));
    // Size was given a y of 0, so the vertical centring has to come after it.
    mSlider.y = h / 2.0f - mSlider.h / 2.0f;
    // The thumb sits centred on the track.
    mSlider.mThumb.y = mSlider.h / 2.0f - mSlider.mThumb.h / 2.0f;
    mSlider.mNotifyTarget = this;
    mSlider.SetValue(mValue ? *mValue : 0.0f);
    float thumb = bundle ? static_cast<float>(bundle->mSliderParts.Element(0).mWidth) : 0.0f;
    // Half the thumb's width plus 3 is kept free at the ends: a thumb 20 wide gives a border of
    // 13, and a missing bundle gives 3.
    mSlider.SetBorder(thumb / 2.0f + 3.0f);
    AddCPU(&mSlider);
}

void DialogSlider::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
}

void DialogSlider::Notify(void* sender)
{
    // Other senders are ignored, and without a dialog the variable is left as it was.
    if (sender != &mSlider || !MakeDialogCurrent()) return;
    FocusHere();
    float v = mSlider.ValueAt(mSlider.mNormalized);
    // The variable is written before the dialog is told, so a ChangedControl handler already reads
    // the new value. A null pointer skips only the write.
    if (mValue) *mValue = v;
    CurrentDialog()->ChangedControl(this);
}

// Rounds the thumb's position to the nearest step, then moves one step on. At 0.34 with steps of
// 0.1, Right gives 0.3 + 0.1 = 0.4; a slider step of a quarter of the range takes 0.5 to 0.75.
// Returns false when nothing moved.
bool DialogSlider::StepValue(int direction)
{
    if (direction == 0) return false;
    // A tenth of the track, or the slider's own step when that is coarser; the thumb lands on
    // the step it moved to, so repeated presses walk the steps without drifting.
    float range = mSlider.mMaximum - mSlider.mMinimum;
    float tenth = 0.1f;
    if (range != 0.0f && !std::isnan(mSlider.mStep) && std::fabs(mSlider.mStep / range) > tenth)
        tenth = std::fabs(mSlider.mStep / range);
    float before = mSlider.mNormalized;
    float n = std::round(before / tenth) * tenth + (direction > 0 ? tenth : -tenth);
    // At the right end 1.0 + 0.1 is clamped back to 1.0, which equals the old position, so the
    // press counts as not used.
    n = std::clamp(n, 0.0f, 1.0f);
    if (n == before) return false;
    mSlider.ChangeValue(n - before);
    return true;
}

// ---------------------------------------------------------------------------------------------
// DialogKeyGrabber
// ---------------------------------------------------------------------------------------------

DialogKeyGrabber::DialogKeyGrabber(String caption, int* key) : DialogWidget(caption), mKey(key)
{
    mID = 100010;
}

DialogKeyGrabber::~DialogKeyGrabber()
{
    // The call has to be made here: once the base destructor runs, the virtual call would reach
    // only the base class's empty CancelGrab.
    CancelGrab();
}

void DialogKeyGrabber::Initialize()
{
    RowButtonInitialize(this);
}

void DialogKeyGrabber::Draw()
{
    String name = (gInputPtr && mKey) ? gInputPtr->GetKeyName(*mKey) : String("");
    DrawGrabberRow(this, mGrabbing, "PRESS KEY", name);
}

void DialogKeyGrabber::TouchStart(int tx, int ty)
{
    mArmed = true;
    if (MakeDialogCurrent()) RowClick();
}

void DialogKeyGrabber::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    FocusHere();
    StartGrab();
}

void DialogKeyGrabber::Activate()
{
    // A running grab makes StartGrab return at once, so the click is left out for it too.
    if (!mGrabbing && MakeDialogCurrent()) RowClick();
    StartGrab();
}

void DialogKeyGrabber::StartGrab()
{
    if (mGrabbing || !MakeDialogCurrent()) return;
    CurrentDialog()->ClickControl(this);
    mGrabbing = true;
    KeyGrabber* grabber = new KeyGrabber;
    // The hook and mGrabbing are set before Go, so that a grab ending inside Go already finds the
    // state that Finish clears.
    grabber->HookTo(&mGrabber);
    grabber->Go([this](CPU* done) { Finish(done); });
    // A grab that could not start (the application is quitting) ends here.
    if (mGrabber && !mGrabber->mThrottling) CancelGrab();
}

// Runs as the grabber's completion. The row reports the end even when no key was chosen.
void DialogKeyGrabber::Finish(CPU* grabber)
{
    DetachGrabber(mGrabber, false);
    grabber->Unhook();
    int r = grabber->mThrottleResult;
    // Only keyboard codes are stored. A touch result of 513, 514 or -1 falls outside the range and
    // leaves the old binding in place.
    if (r >= 0 && r <= 511 && mKey) *mKey = r;
    mGrabbing = false;
    // Reporting comes last, when the row is no longer grabbing, so the dialog's handler sees a
    // finished grab and no member is used after it returns.
    ReportGrabEnd(this);
}

void DialogKeyGrabber::CancelGrab()
{
    DetachGrabber(mGrabber, true);
    mGrabbing = false;
}

// ---------------------------------------------------------------------------------------------
// DialogJoystickButtonGrabber
// ---------------------------------------------------------------------------------------------

DialogJoystickButtonGrabber::DialogJoystickButtonGrabber(String caption, int* button)
    : DialogWidget(caption), mButton(button)
{
    mID = 100011;
}

DialogJoystickButtonGrabber::~DialogJoystickButtonGrabber()
{
    CancelGrab();
}

void DialogJoystickButtonGrabber::Initialize()
{
    RowButtonInitialize(this);
}

void DialogJoystickButtonGrabber::Draw()
{
    // A null pointer is drawn as -1, the index for no button.
    DrawGrabberRow(this, mGrabbing, "PRESS BUTTON", PadButtonName(mButton ? *mButton : -1));
}

void DialogJoystickButtonGrabber::TouchStart(int tx, int ty)
{
    mArmed = true;
    if (MakeDialogCurrent()) RowClick();
}

void DialogJoystickButtonGrabber::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    FocusHere();
    StartGrab();
}

void DialogJoystickButtonGrabber::Activate()
{
    if (!mGrabbing && MakeDialogCurrent()) RowClick();
    StartGrab();
}

void DialogJoystickButtonGrabber::StartGrab()
{
    if (mGrabbing || !MakeDialogCurrent()) return;
    CurrentDialog()->ClickControl(this);
    mGrabbing = true;
    // Raised before Go, because on a touch device Go itself releases the grab, and Finish must
    // find the count already raised.
    gGrabbingCount++;
    JoyButtonGrabber* grabber = new JoyButtonGrabber;
    grabber->HookTo(&mGrabber);
    grabber->Go([this](CPU* done) { Finish(done); });
    if (mGrabber && !mGrabber->mThrottling) CancelGrab();
}

void DialogJoystickButtonGrabber::Finish(CPU* grabber)
{
    DetachGrabber(mGrabber, false);
    grabber->Unhook();
    int r = grabber->mThrottleResult;
    // Indices 0 to 22 are stored; -1 and the mouse codes 513 and 514 leave the binding unchanged.
    if (r >= 0 && r <= 22 && mButton) *mButton = r;
    // The flag ties the count to this row's own grab, so it is lowered once even if CancelGrab
    // follows later from the destructor.
    if (mGrabbing)
    {
        mGrabbing = false;
        if (gGrabbingCount > 0) gGrabbingCount--;
    }
    ReportGrabEnd(this);
}

void DialogJoystickButtonGrabber::CancelGrab()
{
    DetachGrabber(mGrabber, true);
    // A row that is not grabbing must not lower the count, since the count may then belong to
    // another row's grab.
    if (mGrabbing)
    {
        mGrabbing = false;
        if (gGrabbingCount > 0) gGrabbingCount--;
    }
}
