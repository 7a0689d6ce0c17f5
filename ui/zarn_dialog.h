// Dialog and DialogPanel: the engine's paged settings window.
//
// A Dialog shows one page at a time. A page is a DialogPanel, a SwipeBox that lays its rows
// (DialogWidget, zarn_dialogwidgets.h) out top to bottom, one per line, and draws a frame around
// each run of adjacent grouped rows with a separator line between the rows of a run. The frame
// of the dialog adds a done button, a previous-panel arrow shown on every page but the first,
// the title of the current page, and the slide between pages: NextPanel slides a page in from
// the right, PreviousPanel (the arrow, the back button, Escape) slides back. The look (the
// background, fonts, colours, insets, button faces, click sound) comes from a
// DialogWidgetBundle given to SetBundle; a dialog without one lays itself out with plain defaults
// and draws nothing of the look.
//
// Rows report to their dialog through its virtual operations ClickControl, ChangedControl,
// NextPanel and PreviousPanel; a subclass builds the pages and reacts to the reports.
//
// Keyboard and pad: the dialog takes the keyboard focus and moves a focus of its own over the
// rows of the current page that take it (DialogWidget::TakesFocus), the done button and, on every
// page but the first, the back arrow, drawn as a frame in the look's focus colour. Up and Down
// (the d-pad, the left stick) go to the row above or below, from the first row up to the done
// button; Left and Right go between the done button and the arrow; Tab and Shift+Tab go round
// all of them (the arrow, the done button, the rows); Return, Space and pad A activate
// (DialogWidget::Activate; the done button closes, the arrow goes back a page); Left and Right
// change the row's value (DialogWidget::StepValue); Escape, pad B and Start go back. Each
// page keeps its own focus, so a page slid back to shows the row that opened the next one (a
// page left by its arrow opens on its first row again); the page scrolls to keep the focused
// row in view. A page whose rows do not fit shows an arrow at
// the edge beyond which more rows lie. While a row grabs a key or pad button, the keys and
// buttons are left to the grab (pad B ends a key grab without a change).
//
// Rows find their dialog through gCurrentDialog (CurrentDialog()), which the panel sets when it
// adds a row, the dialog when it draws, and the rows' touch handlers from their panel.
//
// Lifetime: the rows are children of their panel, the panels of the dialog; killing the dialog
// ends every grab its rows started, and deleting it deletes everything. Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_rectcomplex.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"
#include "ui/zarn_swipebox.h"

class Dialog;
class DialogWidget;
class DialogWidgetBundle;
class Font;

class DialogPanel : public SwipeBox
{
public:
    DialogPanel(Dialog* dialog, String name);
    ~DialogPanel() override;

    void Initialize() override;
    void Draw() override;
    void Kill() override;

    // Adds a row at the end of the panel and lays the panel out again; the panel takes
    // ownership. Returns the row (null for a null row).
    DialogWidget* Add(DialogWidget* widget);
    // The row layout.
    virtual void Rehup();
    // Kills every row, lets the child list delete them at once and lays out the empty panel.
    void Reset();
    // Change nothing that is drawn, laid out or touched.
    void Focus() {}
    void Unfocus() {}

    // Ends the key and pad-button grabs the panel's rows have running.
    void CancelGrabs();
    // A row that is going away leaves the widget list.
    void Forget(DialogWidget* widget);

    Dialog* mDialog;
    ZarnPoint mCursor;
    PointerList<void*> mWidgets;
    RectComplex mGroupRegion;
    String mName;

    DialogWidget* GetWidget(int i) { return static_cast<DialogWidget*>(mWidgets[i]); }

    // The focus: an index into the widget list, kFocusDone for the dialog's done button or
    // kFocusBack for its back arrow.
    static constexpr int kFocusDone = -2;
    static constexpr int kFocusBack = -3;
    int mFocus = -1;
    // The focused row, or null (on the done button or the arrow, or no row takes the focus); an
    // index that no longer names a row that takes the focus moves to the first one that does.
    DialogWidget* FocusedRow();
    bool IsDoneFocused() const { return mFocus == kFocusDone; }
    bool IsBackFocused() const { return mFocus == kFocusBack; }
    // The index of the first or last row that takes the focus, or -1.
    int FirstFocusable();
    int LastFocusable();
    // The next row that takes the focus after (step +1) or before (-1) the index, or -1.
    int NextFocusable(int from, int step);
    // Scrolls the least that shows the focused row whole (its group frame's edge included for
    // the first and last row).
    void ScrollToFocus();
    // Whether rows lie above or below the visible part.
    bool MoreAbove() const;
    bool MoreBelow() const;

private:
    void DrawFocus(DialogWidget* row);
};

class Dialog : public CPU
{
public:
    Dialog();
    ~Dialog() override;

    void Initialize() override;
    void Update() override;
    void Draw() override;
    void Notify(void* sender) override;
    void Core_Draw() override;
    void DrawOverlay() override;
    void Back() override;
    void Kill() override;
    void KeyDown(int key) override;
    void Char(int c) override;
    bool WantsOnscreenKeyboard() override { return false; }

    // What a key or pad press asks of the focus.
    enum class Command
    {
        kNone,
        kUp,
        kDown,
        kLeft,
        kRight,
        kNext,
        kPrevious,
        kActivate,
        kBack
    };
    // Carries a command out on the current page (see the header's note on the focus).
    void Navigate(Command command);
    // The command of this update's pad presses: the base reads every pad's d-pad and left stick
    // (a held direction repeats), A, B and Start; a subclass may read the pads its own way.
    virtual Command PadCommand();
    // Whether the back arrow takes the focus: it is shown (on every page but the first).
    bool ArrowTakesFocus();
    // Draws the focus frame around the done button or the arrow when it has the focus, and the
    // scroll hints of the current page; Dialog::DrawOverlay calls it, a subclass that draws its
    // own overlay calls it last.
    void DrawFocusAndHints();

    virtual void DrawTitle();
    // Draws the text with its top at the point, in the current colour and justification.
    virtual void DrawText(Font* font, String text, ZarnPoint at);
    virtual void SetupButtons();
    // Called when the done button is pressed; true lets the dialog close.
    virtual bool Done() { return true; }
    // A button-like row was released.
    virtual void ClickControl(DialogWidget* widget) {}
    // A row's value changed or a button row was released.
    virtual void ChangedControl(DialogWidget* widget) {}
    // Starts the slide to another panel. Refused for a null panel, the panel already shown, a
    // dialog without a current panel and while a slide runs.
    virtual void NextPanel(DialogPanel* panel);
    // Starts the slide back; on the first panel it acts as the done button. Refused while a
    // slide runs.
    virtual void PreviousPanel();

    // Takes the look; call it after the dialog has its size. A null bundle is refused.
    void SetBundle(DialogWidgetBundle* bundle);
    // A panel over the content rectangle; with show it becomes the current panel.
    DialogPanel* MakeNewPanel(String name, bool show);
    void MakeCurrent();
    bool IsSliding() const { return mSlideDirection != 0; }
    // A panel that is going away leaves the panel list, the stack and the slide.
    void Forget(DialogPanel* panel);

    bool mBare = false;
    ZarnRect mContentRect{0.0f, 0.0f, -1.0f, 0.0f};
    Font* mFont = nullptr;
    Font* mTitleFont = nullptr;
    Color mFontColor;
    Color mTitleColor;
    Color mClickableColor;
    ZarnPoint mWidgetBorder;
    float mPanelMargin = 0.0f;
    DialogWidgetBundle* mBundle = nullptr;
    Button mDoneButton;
    Button mPrevArrow;
    float mSlideStep = 0.0f;
    Stack<DialogPanel*> mPanelStack;
    DialogPanel* mCurrentPanel = nullptr;
    DialogPanel* mIncomingPanel = nullptr;
    PointerList<void*> mPanels;
    signed char mSlideDirection = 0;
    float mSlideProgress = 0.0f;
    bool mKeepOpen = false;

    DialogPanel* GetPanel(int i) { return static_cast<DialogPanel*>(mPanels[i]); }

    // The stick or d-pad direction the pads held at the last update and how many updates it
    // has been held (for the base PadCommand's repeats).
    Command mPadHeld = Command::kNone;
    int mPadHeldUpdates = 0;
    // Keys and pad presses are not taken until this update count: the press that opened the
    // dialog, or that a grab took, acts no further.
    int mInputQuietUntil = -1;

private:
    void ShowArrow(bool show);
    void ShowAsCurrent(DialogPanel* panel);
    bool RowIsGrabbing();
    void UpdateSlide();
    void MoveFocus(int step, bool wrap);
    // Left and Right between the arrow and the done button; false when the focus is on a row.
    bool MoveAcrossHeader(int step);
    // The arrow's focus on a page where the arrow is gone moves to the first row.
    void DropHiddenArrowFocus(DialogPanel* panel);
};

// Draws the focus frame over the rectangle in the colour of the current dialog's look: a
// three-unit border and a light fill.
void DrawDialogFocusFrame(ZarnRect r);

// The dialog whose rows are being added, drawn or touched, or null.
extern Dialog* gCurrentDialog;
// How far a touch on a row may move vertically before the panel takes it over (5 units).
extern int gDialogDragMargin;

Dialog* CurrentDialog();
// The current dialog's font, colours, widget border and bundle; null, white or zero without a
// current dialog.
Font* CurrentDialogFont();
Color CurrentDialogFontColor();
Color CurrentDialogClickableColor();
ZarnPoint CurrentWidgetBorder();
DialogWidgetBundle* CurrentBundle();
void SetDialogDragMargin(int margin);
