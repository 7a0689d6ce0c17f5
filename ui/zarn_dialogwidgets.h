// The rows of a paged Dialog: the DialogWidget base and its kinds.
//
// Every row is a CPU that its panel sizes to the panel's width, lays out and draws, and that
// reports what the player did through its dialog's ClickControl, ChangedControl and NextPanel.
// Grouped rows (IsGrouped) stand inside a group frame: the panel widens them by the dialog's
// widget border on every side, so their stored rectangle is the outer one while Draw sees the
// inner one. Headers and spacers are not grouped and stand between the frames.
//
// A touch on a row arms it; a release strictly inside the row (0 < x < width, 0 < y < height)
// acts. A touch that moves vertically by more than gDialogDragMargin on a page that can scroll
// is handed to the page, which scrolls with it, and the row neither toggles nor clicks.
//
// The kinds: DialogStatic (text with an optional icon), DialogCheckbox and
// DialogCheckboxInverted (a bool), DialogButton (an action), DialogGroupHeader (the caption
// above a group), DialogGroupSpacer (a gap), DialogNextPanel (opens another page),
// DialogSlider (a float through a Slider), DialogKeyGrabber (a key code through a KeyGrabber)
// and DialogJoystickButtonGrabber (a pad button index through a JoyButtonGrabber). The rows
// never own the variables, target CPUs or panels they are given.
//
// Keyboard and pad: the dialog moves a focus over the rows that take it (TakesFocus: every kind
// that does something when touched); Activate is what Return, Space and pad A do on the focused
// row (the same as a tap: toggle, click, open the page, start a grab) and StepValue what Left
// (-1) and Right (+1) do (a slider moves by a tenth of its range, a list takes its neighbouring
// choice, a number box counts). IsGrabbing tells the dialog to leave the keys and buttons to a
// running grab.
//
// A grab never outlives its row: killing or deleting a grabber row, its panel or its dialog
// ends the grab at once (the grabber is killed without reporting, the pad grab count is
// lowered), so nothing is written through a row that is gone.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "ui/zarn_slider.h"

class Dialog;
class DialogPanel;
class Font;
class Sprite;

class DialogWidget : public CPU
{
public:
    DialogWidget();
    explicit DialogWidget(String caption);
    ~DialogWidget() override;

    void Core_Draw() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;
    CPU* HitTest(float x, float y) override { return CPU::HitTest(x, y); }
    void Kill() override;

    virtual bool IsGrouped() { return true; }
    // Ends a key or pad-button grab the row has running; nothing for the other kinds.
    virtual void CancelGrab() {}
    // The keyboard and pad use of the row (see above).
    virtual bool TakesFocus() { return false; }
    virtual void Activate() {}
    virtual bool StepValue(int direction) { return false; }
    virtual bool IsGrabbing() { return false; }

    // Fills an unset font and colour from the current dialog.
    void FixAttributes();
    // The owner panel's dialog, or null.
    Dialog* OwnerDialog();
    // Makes the owner panel's dialog current; false when the row has no dialog.
    bool MakeDialogCurrent();
    // Whether a release at the local point counts as inside the row.
    bool IsInside(int x, int y) const;
    // A row the player touched takes the focus (when it takes it at all), so that the keys and
    // the pad go on from there.
    void FocusHere();

    DialogPanel* mOwnerPanel = nullptr;
    bool mArmed = false;
    bool mSeparator = false;
    String mCaption;
    Font* mFont = nullptr;
    Color mColor{1.0f, 1.0f, 1.0f, -1.0f};
    ZarnPoint mTextOffset;
};

class DialogStatic : public DialogWidget
{
public:
    DialogStatic(String caption, Sprite* icon = nullptr);
    void Initialize() override;
    void Draw() override;

    Sprite* mIcon;
};

class DialogCheckbox : public DialogWidget
{
public:
    DialogCheckbox(String caption, bool* value);
    void Initialize() override;
    void Draw() override;
    void TouchEnd(int x, int y) override;
    bool TakesFocus() override { return true; }
    void Activate() override;

    bool* mValue;

protected:
    void DrawBox(int element);
};

// A check box that shows its bool the other way round.
class DialogCheckboxInverted : public DialogCheckbox
{
public:
    DialogCheckboxInverted(String caption, bool* value);
    void Draw() override;
};

class DialogButton : public DialogWidget
{
public:
    // With a target, a release notifies only the target; otherwise the dialog hears
    // ClickControl and then ChangedControl.
    DialogButton(String caption, bool marker, CPU* target);
    void Initialize() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override;
    bool TakesFocus() override { return true; }
    void Activate() override;

    bool mMarker;

private:
    // Notifies the target, else reports ClickControl and ChangedControl to the dialog.
    void Release();
};

class DialogGroupHeader : public DialogWidget
{
public:
    // A header that is not touchable lets taps through to the panel beneath.
    DialogGroupHeader(String caption, bool touchable);
    void Initialize() override;
    void Draw() override;
    bool IsGrouped() override { return false; }
};

class DialogGroupSpacer : public DialogWidget
{
public:
    DialogGroupSpacer();
    void Initialize() override;
    bool IsGrouped() override { return false; }

    float mSpacerHeight = 10.0f;
};

class DialogNextPanel : public DialogWidget
{
public:
    DialogNextPanel(String caption, String value, DialogPanel* target);
    void Initialize() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override;
    bool TakesFocus() override { return true; }
    void Activate() override;

    DialogPanel* mTarget;
    String mValue;
};

class DialogSlider : public DialogWidget
{
public:
    DialogSlider(String caption, float* value);
    ~DialogSlider() override;
    void Initialize() override;
    void Draw() override;
    void Notify(void* sender) override;
    bool TakesFocus() override { return true; }
    bool StepValue(int direction) override;

    float* mValue;
    Slider mSlider;
};

class DialogKeyGrabber : public DialogWidget
{
public:
    DialogKeyGrabber(String caption, int* key);
    ~DialogKeyGrabber() override;
    void Initialize() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override;
    void CancelGrab() override;
    bool TakesFocus() override { return true; }
    void Activate() override;
    bool IsGrabbing() override { return mGrabbing; }

    int* mKey;
    bool mGrabbing = false;
    // The running grabber (cleared when it ends or goes away).
    CPU* mGrabber = nullptr;

private:
    void StartGrab();
    void Finish(CPU* grabber);
};

class DialogJoystickButtonGrabber : public DialogWidget
{
public:
    DialogJoystickButtonGrabber(String caption, int* button);
    ~DialogJoystickButtonGrabber() override;
    void Initialize() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override;
    void CancelGrab() override;
    bool TakesFocus() override { return true; }
    void Activate() override;
    bool IsGrabbing() override { return mGrabbing; }

    // Pad-button grabs started from these rows and not yet finished; the gamepad injection
    // injects nothing while it is above 0.
    static int gGrabbingCount;

    int* mButton;
    bool mGrabbing = false;
    CPU* mGrabber = nullptr;

private:
    void StartGrab();
    void Finish(CPU* grabber);
};
