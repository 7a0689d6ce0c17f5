// The tweak panel's controls: the base, each kind's value protocol and reports, and the list box.
#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_dialogrows.h"
#include "ui/zarn_grabbers.h"
#include "ui/zarn_tweakpanel.h"

namespace
{

// A row button: reports a press (not a release) to its control.
void SetUpRowButton(Button& button, CPanelControl* control)
{
    button.mNotifyOnPress = true;
    button.mNotifyOnRelease = false;
    button.mDoubleTapPress = false;
    // Notify tells the row button apart by its address, so the target has to be the control that
    // holds the button as a member.
    button.mNotifyTarget = control;
    button.SetFlag(CPU::kVisible, true);
    control->AddCPU(&button);
}

// The check box of a check-box or radio-button row.
void SetUpCheckBox(CheckBox& box, CPanelControl* control)
{
    box.mID = 2;
    box.mNotifyTarget = control;
    box.SetFlag(CPU::kVisible, true);
    control->AddCPU(&box);
}

SmartVariable Truth(bool on)
{
    SmartVariable v;
    v.FromBool(on);
    return v;
}

// A kind's Draw: the button from Buttonize over the row, then the panel's hook for the kind.
template <class Kind>
void DrawWith(Kind* control, void (CPanel::*hook)(Kind*))
{
    // The button is fitted first, so the panel's hook already finds it at the row's current width
    // and height. A control with no page or panel skips the hook.
    control->ResizeControlButton();
    if (CPanel* panel = control->Panel()) (panel->*hook)(control);
}

}  // namespace

CPanelControl::CPanelControl()
{
    mID = kStatic;
    mName = "";
    mTweak = "";
    // Zero means no height has been chosen yet. CPanelGroup::Place swaps it for the panel's
    // default, so a height set before placing is kept.
    h = 0.0f;
    SetFlag(kTouchable, false);
    SetFlag(kHitChildrenOutside, true);
}

CPanelControl::~CPanelControl() = default;

// Null until CPanelGroup::Place has handed over a page that belongs to a panel. The builders set
// values before that point, so callers here test the result.
CPanel* CPanelControl::Panel()
{
    return mPage ? mPage->mPanel : nullptr;
}

void CPanelControl::Update()
{
    // While the button is held, the group's highlight is this row's area, which the page passes to
    // DrawGroupBox. mHighlighting records that this control set it, so only the control that lit
    // the group clears it. Without the flag, idle rows would wipe another row's highlight on their
    // next Update.
    if (mButton && mButton->IsPressed())
    {
        if (mGroup) mGroup->mHighlight = mArea;
        mHighlighting = true;
    }
    else if (mHighlighting)
    {
        if (mGroup) mGroup->mHighlight = ZarnRect(-1.0f, -1.0f, -1.0f, -1.0f);
        mHighlighting = false;
    }
}

void CPanelControl::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Static);
}

// The base report sets mCurrentControl before calling ControlChanged, so the panel already knows
// the control while it handles the call. The overrides below keep that order but call
// DoControlChanged.
void CPanelControl::Notify(void* from)
{
    CPanel* panel = Panel();
    if (!panel) return;
    panel->mCurrentControl = this;
    panel->ControlChanged(this);
}

void CPanelControl::SetSprite(Sprite* sprite)
{
    mSprite = sprite;
    // The row takes the picture's height, so a 48 high sprite gives h = 48. A null sprite clears
    // the picture and leaves h as it was.
    if (sprite) h = static_cast<float>(sprite->mHeight);
}

// A control without a value of its own answers with the integer 0; the kinds that hold one
// override this.
SmartVariable CPanelControl::GetValue()
{
    SmartVariable v;
    v.FromInt(0);
    return v;
}

// Puts a plain button or a check box over the row and makes this control its target. The on
// argument matters only for the check box. Unlike the row buttons above, this one reports on
// release.
void CPanelControl::Buttonize(bool checkBox, bool on)
{
    Button* button;
    if (checkBox)
    {
        CheckBox* box = new CheckBox;
        box->mID = 2;
        box->SetChecked(on);
        button = box;
    }
    else
    {
        button = new Button;
    }
    mButton = button;
    button->mNotifyTarget = this;
    button->mNotifyOnRelease = true;
    button->mNotifyOnPress = false;
    button->mDoubleTapPress = false;
    button->SetFlag(kVisible, true);
    // The button spans the whole row, so it goes in at the bottom, beneath the row's own widgets.
    AddCPUToBottom(button);
    SizeChanged();
    // A drag up or down over the button scrolls the page instead.
    button->mPassThroughV = true;
    // Comes last, when mButton is assigned and the button fully set up, so the panel can adjust
    // it. Without a panel this step is skipped, which is why AddButton places the control before
    // calling Buttonize.
    if (CPanel* panel = Panel()) panel->ButtonizedControl(this, button);
}

void CPanelControl::ResizeControlButton()
{
    // mSized is set by the page's layout. Before that, w and h do not describe the row. The origin
    // is 0, 0 because the button is a child of the control.
    if (mSized && mButton) mButton->Resize(0.0f, 0.0f, w, h);
}

void CPanelControl::TweakRect(ZarnRect& r)
{
    if (mTweak.Len() > 0) r.Tweak(mTweak);
}

// ---------------------------------------------------------------------------------------------
// Rollout
// ---------------------------------------------------------------------------------------------

CPanelControl_Rollout::CPanelControl_Rollout() : CPanelWidgetControl(kRollout)
{
    mText = "";
    SetUpRowButton(mRowButton, this);
}

void CPanelControl_Rollout::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Rollout);
}

void CPanelControl_Rollout::Notify(void* from)
{
    CPanel* panel = Panel();
    if (!panel) return;
    panel->mCurrentControl = this;
    // Only the row button or the button from Buttonize counts. The !mButton test stops a null
    // sender from matching a null mButton and opening the page.
    if (from != &mRowButton && (from != mButton || !mButton)) return;
    // With a target, the press only moves to that page and reports no change; without one, the
    // press itself is the report.
    if (mTarget)
        panel->GoToNextPanel(mTarget);
    else
        panel->DoControlChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Check box, slider and radio button
// ---------------------------------------------------------------------------------------------

CPanelControl_Checkbox::CPanelControl_Checkbox() : CPanelWidgetControl(kCheckbox)
{
    SetUpCheckBox(mCheckBox, this);
}

void CPanelControl_Checkbox::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Checkbox);
}

SmartVariable CPanelControl_Checkbox::GetValue()
{
    return Truth(mCheckBox.IsChecked());
}

CPanelControl_Slider::CPanelControl_Slider() : CPanelWidgetControl(kSlider)
{
    mSlider.mNotifyTarget = this;
    AddCPU(&mSlider);
}

void CPanelControl_Slider::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Slider);
}

void CPanelControl_Slider::SetValue(SmartVariable value)
{
    // Only the float field is read, so callers fill the variable with FromFloat, as AddSlider
    // does.
    mSlider.SetValue(value.mFloat);
}

SmartVariable CPanelControl_Slider::GetValue()
{
    SmartVariable v;
    // The slider keeps a normalized position, and ValueAt turns it into the value that is
    // reported.
    v.FromFloat(mSlider.ValueAt(mSlider.mNormalized));
    return v;
}

CPanelControl_Radiobutton::CPanelControl_Radiobutton() : CPanelWidgetControl(kRadiobutton)
{
    SetUpCheckBox(mCheckBox, this);
}

void CPanelControl_Radiobutton::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Radiobutton);
}

SmartVariable CPanelControl_Radiobutton::GetValue()
{
    return Truth(mCheckBox.IsChecked());
}

void CPanelControl_Radiobutton::Notify(void* from)
{
    CPanel* panel = Panel();
    if (!panel) return;
    panel->mCurrentControl = this;
    // A press on the row's own button is reported as it is and leaves the check marks alone.
    if (mButton && from == mButton)
    {
        panel->DoControlChanged(this);
        return;
    }
    if (mGroup)
    {
        for (int i = 0; i < mGroup->mControls.GetCount(); i++)
        {
            CPanelControl* other = mGroup->Control(i);
            // mID is what tells the kinds apart here, so this test must come before the
            // static_cast below.
            if (other == this || other->mID != kRadiobutton) continue;
            auto* radio = static_cast<CPanelControl_Radiobutton*>(other);
            bool wasOn = radio->mCheckBox.IsChecked();
            radio->mCheckBox.SetChecked(false);
            // Only a button that was on reports going off. If A is on and B is pressed, A reports
            // first and B after it, while the other radio buttons of the group stay silent.
            if (wasOn) panel->DoControlChanged(radio);
        }
    }
    // Set rather than toggled, so pressing the button that is already on leaves it on. It is still
    // reported.
    mCheckBox.SetChecked(true);
    panel->DoControlChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Button, text box and key grabber
// ---------------------------------------------------------------------------------------------

CPanelControl_Button::CPanelControl_Button()
{
    mID = kButton;
}

void CPanelControl_Button::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Button);
}

CPanelControl_Textbox::CPanelControl_Textbox() : CPanelWidgetControl(kTextbox)
{
    mTextBox.mNotifyTarget = this;
    AddCPU(&mTextBox);
}

void CPanelControl_Textbox::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Textbox);
}

void CPanelControl_Textbox::SetValue(SmartVariable value)
{
    mTextBox.SetText(value.mText);
}

CPanelControl_Keygrabber::CPanelControl_Keygrabber() : CPanelWidgetControl(kKeygrabber)
{
    mKeyName = "";
    SetUpRowButton(mRowButton, this);
}

CPanelControl_Keygrabber::~CPanelControl_Keygrabber()
{
    // A grab never outlives its control (the row button goes with the base).
    DetachGrabber(mGrabber, true);
}

void CPanelControl_Keygrabber::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Keygrabber);
}

void CPanelControl_Keygrabber::SetValue(SmartVariable value)
{
    mKey = value.mInt;
    // The name is derived from the key here, so mKey should change through SetValue. Without an
    // input object the key is kept and the name is empty.
    mKeyName = gInputPtr ? gInputPtr->GetKeyName(mKey) : String("");
}

SmartVariable CPanelControl_Keygrabber::GetValue()
{
    SmartVariable v;
    v.FromInt(mKey);
    return v;
}

void CPanelControl_Keygrabber::Notify(void* from)
{
    CPanel* panel = Panel();
    if (!panel) return;
    panel->mCurrentControl = this;
    if (mButton && from == mButton)
    {
        panel->DoControlChanged(this);
        return;
    }
    // A set mGrabber means a grab is still running, so a second press is ignored and does not
    // start another.
    if (from != &mRowButton || mGrabber) return;
    if (mRowButton.mPressSound) mRowButton.mPressSound->Play(1.0f);
    mGrabbing = true;
    KeyGrabber* grabber = new KeyGrabber;
    grabber->HookTo(&mGrabber);
    // When the grab ends, the hook is released first, then the key is taken from mThrottleResult
    // and stored. mGrabbing is cleared before the report, so a listener sees the new key and no
    // grab in progress. The callback holds a bare this and relies on the destructor detaching a
    // running grab.
    grabber->Go([this](CPU* done) {
        DetachGrabber(mGrabber, false);
        done->Unhook();
        SmartVariable v;
        v.FromInt(done->mThrottleResult);
        SetValue(v);
        mGrabbing = false;
        if (CPanel* owner = Panel()) owner->DoControlChanged(this);
    });
    // A grab that could not start (the application is quitting) ends here.
    if (mGrabber && !mGrabber->mThrottling)
    {
        DetachGrabber(mGrabber, true);
        mGrabbing = false;
    }
}

// ---------------------------------------------------------------------------------------------
// List box
// ---------------------------------------------------------------------------------------------

CPanelControl_Listbox::CPanelControl_Listbox()
{
    // The rollout base has already set its own id, so it is replaced here; look-ups by id would
    // otherwise take the list for a rollout.
    mID = kListbox;
}

void CPanelControl_Listbox::Draw()
{
    DrawWith(this, &CPanel::DrawControl_Listbox);
}

void CPanelControl_Listbox::SetValue(SmartVariable value)
{
    *mSelected = value.mInt;
    // The index is stored even when no choice matches it, and only the label is left alone.
    // AddListbox depends on this, since it sets the selection before the choices exist.
    if (*mSelected < 0 || *mSelected >= mChoices.GetCount()) return;
    mText = String(mChoices[*mSelected]->mName.c());
    SizeChanged();
}

SmartVariable CPanelControl_Listbox::GetValue()
{
    SmartVariable v;
    v.FromInt(*mSelected);
    // The answer carries both the index and the choice's name. Out of range, only the index is
    // filled in.
    if (*mSelected >= 0 && *mSelected < mChoices.GetCount())
        v.mText = String(mChoices[*mSelected]->mName.c());
    return v;
}

void CPanelControl_Listbox::Notify(void* from)
{
    CPanel* panel = Panel();
    if (!panel) return;
    panel->mCurrentControl = this;
    if (mButton && from == mButton)
    {
        panel->DoControlChanged(this);
        return;
    }
    // The choices' buttons sit on another page but have this list as their target, so their
    // reports arrive here. The position in mChoices becomes the value: the third choice gives 2.
    for (int i = 0; i < mChoices.GetCount(); i++)
    {
        CPanelControl_Button* choice = mChoices[i];
        if (from != choice->mButton) continue;
        // Leaves the choice page before the value changes, so the report goes out with the list's
        // own page asked for again.
        panel->GoToPreviousPanel();
        SmartVariable v;
        v.FromInt(i);
        SetValue(v);
        // A picture list takes over the chosen sprite, and with it the sprite's height.
        if (mPictures)
            SetSprite(choice->mSprite);
        else
            mText = String(choice->mName.c());
        SizeChanged();
        panel->DoControlChanged(this);
        return;
    }
    // Any other sender is left to the rollout, whose row button opens mTarget, the page of
    // choices.
    CPanelControl_Rollout::Notify(from);
}
