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

private:
    void ShowArrow(bool show);
    void ShowAsCurrent(DialogPanel* panel);
};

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
