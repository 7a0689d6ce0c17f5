// The tweak panel: CPanel, its pages (CPanelRollout), their groups (CPanelGroup) and the
// controls (CPanelControl and its kinds).
//
// A CPanel is a window of pages of grouped controls bound to program variables by name. It moves
// between pages with a 20-update slide, has one close button that goes back on every page but
// the first and closes the panel on the first, can be dragged, and applies the changes once
// when it closes (at the close button, or at its kill with mApplyWhenKilled). The base panel
// draws nothing: its title, button, group boxes and every control kind are drawn by virtual
// hooks that a subclass fills, which also sets the style values in SetDefaults.
//
// A page lays its groups out in one column (margin M left and right, a gap G before every
// group, the group's title, its rows each as high as the control plus the spacing R, one unit
// apart; a group box reaching P above and below its rows), re-lays them whenever a group is
// added or folded, and shows only the controls of unfolded groups as children.
//
// Controls report user changes through CPanel::DoControlChanged: the panel's ControlChanged
// hook, then the change listener. Each kind moves its value in and out as a SmartVariable:
// check box and radio button a bool, slider a float snapped to its step, text box a text, key
// grabber a key code, list box the chosen index (with the choice's name as its text).
//
// Control paths are "page title|control name" or a bare control name; names compare ignoring
// case unless the stored name is marked case-sensitive.
//
// Main thread only.
#pragma once

#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_smartvariable.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"
#include "ui/zarn_simplecontrols.h"
#include "ui/zarn_slider.h"
#include "ui/zarn_swipebox.h"
#include "ui/zarn_textbox.h"
#include "ui/zarn_xpointer.h"

class CPanel;
class CPanelGroup;
class CPanelRollout;
class CPanelControl;
class CPanelControl_Rollout;
class CPanelControl_Checkbox;
class CPanelControl_Slider;
class CPanelControl_Radiobutton;
class CPanelControl_Button;
class CPanelControl_Textbox;
class CPanelControl_Keygrabber;
class CPanelControl_Listbox;
class Font;
class Sprite;

// ---------------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------------

class CPanelControl : public CPU
{
public:
    // Object ids of the kinds.
    static constexpr int kStatic = 0;
    static constexpr int kRollout = 1;
    static constexpr int kCheckbox = 2;
    static constexpr int kSlider = 3;
    static constexpr int kRadiobutton = 4;
    static constexpr int kButton = 5;
    static constexpr int kTextbox = 6;
    static constexpr int kKeygrabber = 7;
    static constexpr int kListbox = 8;

    CPanelControl();
    ~CPanelControl() override;

    void Update() override;
    void Draw() override;
    void Notify(void* from) override;
    void SizeChanged() override { mSized = true; }

    virtual void Rehup() {}
    virtual float GetHeight() { return h; }
    virtual void SetName(String name) { mName = name; }
    virtual void SetSprite(Sprite* sprite);
    virtual void SetTextColor(Color color) { mTextColor = color; }
    virtual void SetValue(SmartVariable value) {}
    virtual SmartVariable GetValue();
    virtual void ApplyTweak() {}
    virtual void Buttonize(bool checkBox, bool on);

    // The widget the page aligns (the slider or text box), or null.
    virtual CPU* Widget() { return nullptr; }
    // The panel of the control's page, or null.
    CPanel* Panel();
    // Resizes the button from Buttonize over the whole control once it has a size.
    void ResizeControlButton();

    CPanelRollout* mPage = nullptr;
    CPanelGroup* mGroup = nullptr;
    String mName;
    Sprite* mSprite = nullptr;
    ZarnRect mArea;
    Color mTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mSized = false;
    String mTweak;
    Button* mButton = nullptr;
    bool mHighlighting = false;

protected:
    // Applies the tweak text to a rectangle.
    void TweakRect(ZarnRect& r);
};

// A control around its one widget (a row button, a check box, a slider or a text box): the
// widget is the control's child for the control's whole life (the kind's constructor sets it up
// and adds it; this base removes it last), and a tweak of the row moves it. Each kind names the
// widget for its readers (mRowButton, mCheckBox, ...).
template <class W>
class CPanelWidgetControl : public CPanelControl
{
public:
    ~CPanelWidgetControl() override { RemoveCPU(&mWidget); }
    void ApplyTweak() override { TweakRect(mWidget); }

protected:
    explicit CPanelWidgetControl(int id) { mID = id; }

    W mWidget;
};

class CPanelControl_Rollout : public CPanelWidgetControl<Button>
{
public:
    CPanelControl_Rollout();
    void Draw() override;
    void Notify(void* from) override;

    String mText;
    CPanelRollout* mTarget = nullptr;
    Button& mRowButton = mWidget;
};

class CPanelControl_Checkbox : public CPanelWidgetControl<CheckBox>
{
public:
    CPanelControl_Checkbox();
    void Draw() override;
    void SetValue(SmartVariable value) override { mCheckBox.SetChecked(value.mBool); }
    SmartVariable GetValue() override;

    CheckBox& mCheckBox = mWidget;
};

class CPanelControl_Slider : public CPanelWidgetControl<Slider>
{
public:
    CPanelControl_Slider();
    void Draw() override;
    void SetValue(SmartVariable value) override;
    SmartVariable GetValue() override;
    CPU* Widget() override { return &mSlider; }

    Slider& mSlider = mWidget;
};

class CPanelControl_Radiobutton : public CPanelWidgetControl<CheckBox>
{
public:
    CPanelControl_Radiobutton();
    void Draw() override;
    void Notify(void* from) override;
    void SetValue(SmartVariable value) override { mCheckBox.SetChecked(value.mBool); }
    SmartVariable GetValue() override;

    CheckBox& mCheckBox = mWidget;
};

class CPanelControl_Button : public CPanelControl
{
public:
    CPanelControl_Button();
    void Draw() override;
    void ApplyTweak() override
    {
        if (mButton) TweakRect(*mButton);
    }
};

class CPanelControl_Textbox : public CPanelWidgetControl<TextBox>
{
public:
    CPanelControl_Textbox();
    void Draw() override;
    void SetValue(SmartVariable value) override;
    SmartVariable GetValue() override { return SmartVariable(mTextBox.GetText()); }
    CPU* Widget() override { return &mTextBox; }

    TextBox& mTextBox = mWidget;
};

class CPanelControl_Keygrabber : public CPanelWidgetControl<Button>
{
public:
    CPanelControl_Keygrabber();
    ~CPanelControl_Keygrabber() override;
    void Draw() override;
    void Notify(void* from) override;
    void SetValue(SmartVariable value) override;
    SmartVariable GetValue() override;

    Button& mRowButton = mWidget;
    int mKey = 44;
    String mKeyName;
    bool mGrabbing = false;
    // The running grabber (cleared when it ends or the control goes).
    CPU* mGrabber = nullptr;
};

class CPanelControl_Listbox : public CPanelControl_Rollout
{
public:
    CPanelControl_Listbox();
    void Draw() override;
    void Notify(void* from) override;
    void SetValue(SmartVariable value) override;
    SmartVariable GetValue() override;

    XPointer<int> mSelected;
    PointerList<CPanelControl_Button*> mChoices;
    bool mPictures = false;
};

// ---------------------------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------------------------

class CPanelGroup
{
public:
    CPanelGroup();
    virtual ~CPanelGroup();

    CPanelControl* AddStatic(String name);
    CPanelControl_Rollout* AddRollout(String name, String text, CPanelRollout* target);
    CPanelControl_Checkbox* AddCheckbox(String name, bool on);
    CPanelControl_Slider* AddSlider(String name, float value);
    CPanelControl_Radiobutton* AddRadiobutton(String name, bool on);
    CPanelControl_Button* AddButton(String name);
    CPanelControl_Button* AddButton(String name, Sprite* sprite);
    CPanelControl_Textbox* AddTextbox(String name, String value, String allowed);
    CPanelControl_Keygrabber* AddKeyGrabber(String name, int key);
    CPanelControl_Listbox* AddListbox(String name, String items, int selected, char separator);
    CPanelControl_Listbox* AddListbox(Sprite& face, Array<Sprite>& choices, int selected);

    // The add steps (without the text colour) on a control made elsewhere.
    CPanelControl* AddControl(CPanelControl* control);
    CPanelControl* FindControl(String name);
    CPanelControl* FindControl(int id);
    void GetControls(int id, PointerList<void*>& out);
    // Deletes the group's controls at once and its alignment sets.
    void ClearControls();
    // A set of the controls named in "a|b|c" whose sliders and text boxes share a left edge.
    void Align(String names);

    CPanel* Panel();
    CPanelControl* Control(int i) { return static_cast<CPanelControl*>(mControls[i]); }

    CPanelRollout* mPage = nullptr;
    String mName;
    ZarnRect mRect;
    bool mCollapsible = false;
    bool mExpanded = true;
    ZarnRect mHighlight{-1.0f, -1.0f, -1.0f, -1.0f};
    bool mBoxed = false;
    PointerList<void*> mControls;
    Button mHeaderButton;
    PointerList<void*> mAlignSets;

private:
    // The add steps: text colour (when withColor), page list, pointers, group list, layout,
    // default height.
    void Place(CPanelControl* control, bool withColor);
    // The choice page and its boxed group of a new list box.
    CPanelGroup* MakeChoicePage(CPanelControl_Listbox* list, String name);
};

// Whether a stored name matches a text: exactly when the stored name is case-sensitive,
// ignoring case otherwise.
bool PanelNameMatches(String const& stored, String const& text);

// ---------------------------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------------------------

class CPanelRollout : public SwipeBox
{
public:
    CPanelRollout();
    ~CPanelRollout() override;

    void Initialize() override { Rehup(); }
    void Update() override;
    void Draw() override;
    void Notify(void* from) override;

    void Reset();
    void Rehup();
    CPanelGroup* CreateGroup(String name, bool boxed);
    CPanelGroup* StartGroup(String name, bool boxed, bool header, bool expanded);
    CPanelGroup* GetCurrentGroup();
    CPanelGroup* FindGroup(String name);
    CPanelControl* FindControl(String name);
    CPanelControl* FindControl(int id);
    CPanelControl* FindControl(int x, int y);
    void UnfocusKeyboard();
    void BackupGroupState(Array<bool>& states);
    void RestoreGroupState(Array<bool>& states);

    CPanelGroup* Group(int i) { return static_cast<CPanelGroup*>(mGroups[i]); }
    CPanelControl* Control(int i) { return static_cast<CPanelControl*>(mControls[i]); }

    CPanel* mPanel = nullptr;
    String mTitle;
    bool mNeedsLayout = false;
    PointerList<void*> mGroups;
    CPanelGroup* mScrollToGroup = nullptr;
    PointerList<void*> mControls;
    CPanelGroup* mCurrentGroup = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------------------------

class CPanel : public CPU
{
public:
    using PanelFunction = std::function<void(CPanel*, void*)>;

    CPanel();
    ~CPanel() override;

    void Initialize() override;
    void Notify(void* from) override;
    void Kill() override;
    void Core_Update() override;
    // The page titles and the close button of each page, drawn through the hooks.
    void DrawOverlay() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;

    // --- Hooks (empty unless given a behaviour) ---
    virtual void SetDefaults() {}
    virtual void ControlChanged(CPanelControl* control) {}
    virtual void ApplyChanges() {}
    virtual void PressedDoneButton() {}
    virtual void SwitchToRollout(CPanelRollout* to, CPanelRollout* from) {}
    virtual void RepositionButton(Button* button, int back) {}
    virtual void ExpandedGroup(CPanelGroup* group) {}
    virtual void ButtonizedControl(CPanelControl* control, Button* button) {}
    virtual void DrawPanelName(String name) {}
    virtual void DrawPanelButton(int back, Button* button) {}
    virtual void DrawGroupBox(String name, ZarnRect box, ZarnRect highlight, CPanelGroup* group) {}
    virtual void DrawControl_Border(ZarnRect r) {}
    virtual void DrawControl_Static(CPanelControl* control) {}
    virtual void DrawControl_Rollout(CPanelControl_Rollout* control) {}
    virtual void DrawControl_Checkbox(CPanelControl_Checkbox* control) {}
    virtual void DrawControl_Slider(CPanelControl_Slider* control) {}
    virtual void DrawControl_Radiobutton(CPanelControl_Radiobutton* control) {}
    virtual void DrawControl_Button(CPanelControl_Button* control) {}
    virtual void DrawControl_Textbox(CPanelControl_Textbox* control) {}
    virtual void DrawControl_Keygrabber(CPanelControl_Keygrabber* control) {}
    virtual void DrawControl_Listbox(CPanelControl_Listbox* control);
    virtual CPanelRollout* CreateRollout(String title);
    virtual CPanelRollout* GetMainRollout();
    virtual void GoToNextPanel(CPanelRollout* page);
    virtual void GoToPreviousPanel();

    void SetName(String name);
    CPanelRollout* FindRollout(String title, bool create);
    CPanelGroup* StartGroup(String name, bool boxed, bool header, bool expanded);
    CPanelGroup* GetCurrentGroup();
    CPanelControl* FindControl(String path, char separator);
    CPanelControl* FindControl(int id);
    void SetControlValue(String path, SmartVariable value);
    SmartVariable GetControlValue(String path);
    // The change report of every control kind.
    void DoControlChanged(CPanelControl* control);

    // Moves a variable into the control at the path, or (while reading) the control's value into
    // the variable.
    void Sync(String path, bool& variable);
    void Sync(String path, char& variable);
    void Sync(String path, int& variable);
    void Sync(String path, float& variable);
    void Sync(String path, String& variable);

    CPanelRollout* Page(int i) { return static_cast<CPanelRollout*>(mPages[i]); }
    bool IsSliding() const { return mSlideLeft > 0.0f; }

    // Set, the next change report hides the held touches from its listeners.
    static bool mForceNoTouching;

    bool mDefaultsApplied = false;
    PanelFunction mOnInitialize;
    PanelFunction mChangeListener;
    PanelFunction mOnApply;
    PanelFunction mOnDone;
    bool mApplyWhenKilled = false;
    bool mFitHeight = false;
    bool mDraggable = false;
    std::function<void(CPanel*)> mOnDrag;
    bool mTouching = false;
    signed char mDragPhase = 0;
    bool mReading = false;
    Color mTextColor{0.0f, 0.0f, 0.0f, 0.0f};
    PointerList<void*> mPages;
    Stack<CPanelRollout*> mPageStack;
    ZarnRect mContentRect{0.0f, 0.0f, 0.0f, 0.0f};
    Button mCloseButton;
    String mName;
    float mDefaultControlHeight = 35.0f;
    // The style values; a subclass sets them in SetDefaults.
    float mControlSpacing = 2.0f;
    float mGroupGap = 10.0f;
    float mGroupBoxPad = 4.0f;
    float mMargin = 10.0f;
    Font* mPanelFont = nullptr;
    float mSlideDirection = 0.0f;
    float mSlideLeft = 0.0f;
    bool mFinishSlide = false;
    CPanelRollout* mLeavingPage = nullptr;
    CPanelRollout* mCurrentPage = nullptr;
    CPanelControl* mCurrentControl = nullptr;
    CPanelRollout* mMainPage = nullptr;
    TextBox mTextBoxTemplate;
    Slider mSliderTemplate;

private:
    void ApplyDefaults();
    void DropKeyboard();
    template <class T>
    void SyncValue(String path, T& variable, T (*read)(SmartVariable const&),
                   SmartVariable (*write)(T const&));
};
