// Dialog and DialogPanel: the look, the panels and their row layout, the frame's buttons and
// titles, and the slides between panels.
#include "ui/zarn_dialog.h"

#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "engine/zarn_console.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_dialogwidgets.h"
#include "ui/zarn_grabbers.h"

namespace
{

// Takes every entry out of a list (the pointees are left alone).
template <class T>
void EmptyList(PointerList<T>& list)
{
    while (list.GetCount() > 0) list.PointerList<T>::Remove(list.GetCount() - 1);
}

// Key codes the dialog's focus answers (SDL scan codes; the platform sends Return as 13 and
// Space as the character ' ').
constexpr int kKeyReturn = 13;
constexpr int kKeyTab = 43;
constexpr int kKeyRight = 79;
constexpr int kKeyLeft = 80;
constexpr int kKeyDown = 81;
constexpr int kKeyUp = 82;
constexpr int kKeyLeftShift = 225;
constexpr int kKeyRightShift = 229;

// Pad buttons in SDL's game-controller order (the d-pad's are the input service's).
constexpr int kPadA = 0;
constexpr int kPadB = 1;
constexpr int kPadStart = 6;

// A held pad direction repeats after this many updates, then every kPadRepeatEvery.
constexpr int kPadRepeatAfter = 20;
constexpr int kPadRepeatEvery = 6;

// The direction the pads hold: the d-pad first, then the left stick past half its travel.
Dialog::Command HeldPadDirection()
{
    // The first connected pad that holds a direction wins; a pad at rest lets the loop go on to
    // the next. On a d-pad diagonal the test order decides, so up together with left gives up. A
    // stick reports its longer axis: (0.6, -0.9) gives up, and an exact tie goes to the horizontal
    // test.
    Input* in = gInputPtr;
    if (!in) return Dialog::Command::kNone;
    for (int pad = 0; pad < in->GetJoystickCount(); pad++)
    {
        if (!in->PollJoystick(pad)) continue;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadUp)) return Dialog::Command::kUp;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadDown)) return Dialog::Command::kDown;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadLeft)) return Dialog::Command::kLeft;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadRight)) return Dialog::Command::kRight;
        ZarnPoint stick = in->GetJoystickData(pad).stick[0];
        if (std::fabs(stick.y) > std::fabs(stick.x))
        {
            if (stick.y > 0.5f) return Dialog::Command::kDown;
            if (stick.y < -0.5f) return Dialog::Command::kUp;
        }
        else
        {
            if (stick.x > 0.5f) return Dialog::Command::kRight;
            if (stick.x < -0.5f) return Dialog::Command::kLeft;
        }
    }
    return Dialog::Command::kNone;
}

bool AnyPadPressed(int button)
{
    Input* in = gInputPtr;
    if (!in) return false;
    for (int pad = 0; pad < in->GetJoystickCount(); pad++)
        if (IsJoystickButtonPressed(pad, button)) return true;
    return false;
}

// Without an app the count stays at 0. The quiet tests compare with "<=", so after Initialize has
// set the limit to 1, key presses are then ignored for good.
int UpdateCount()
{
    return gAppPtr ? gAppPtr->mUpdateCount : 0;
}

// An up or down arrow of the scroll hints, its point at (x, y).
void DrawHintArrow(Graphics* g, float x, float y, bool up)
{
    // y grows downwards: for an up arrow the base lies 8 units below the point. The quad's first
    // two corners coincide, which turns it into a triangle 18 units wide.
    float half = 9.0f;
    float depth = up ? 8.0f : -8.0f;
    QuadT<ZarnPoint> q(ZarnPoint(x, y), ZarnPoint(x, y), ZarnPoint(x + half, y + depth),
                       ZarnPoint(x - half, y + depth));
    g->FillQuad(q);
}

// The focus frame of the back arrow: around its face, which is drawn in the middle of its
// larger touch area; around the whole area when it has no face.
ZarnRect ArrowFaceFrame(Button const& arrow)
{
    // The face gets a 4 unit rim on each side but never grows past the touch area. A 30x30 face in
    // a 60x60 area gives a 38x38 frame, set in by (60 - 38) / 2 = 11.
    float fw = arrow.w, fh = arrow.h;
    if (Sprite const* face = arrow.mNormalSprite; face && face->mWidth > 0 && face->mHeight > 0)
    {
        fw = std::min(fw, static_cast<float>(face->mWidth) + 8.0f);
        fh = std::min(fh, static_cast<float>(face->mHeight) + 8.0f);
    }
    return ZarnRect(arrow.x + (arrow.w - fw) / 2.0f, arrow.y + (arrow.h - fh) / 2.0f, fw, fh);
}

}  // namespace

// Not an owner: MakeCurrent sets it and the dialog's destructor clears it if it still points
// there. The Current... helpers below read the look through it and fall back to null or default
// values when there is no dialog.
Dialog* gCurrentDialog = nullptr;
int gDialogDragMargin = 5;

Dialog* CurrentDialog()
{
    return gCurrentDialog;
}

Font* CurrentDialogFont()
{
    return gCurrentDialog ? gCurrentDialog->mFont : nullptr;
}

Color CurrentDialogFontColor()
{
    return gCurrentDialog ? gCurrentDialog->mFontColor : Color();
}

Color CurrentDialogClickableColor()
{
    return gCurrentDialog ? gCurrentDialog->mClickableColor : Color();
}

ZarnPoint CurrentWidgetBorder()
{
    return gCurrentDialog ? gCurrentDialog->mWidgetBorder : ZarnPoint();
}

DialogWidgetBundle* CurrentBundle()
{
    return gCurrentDialog ? gCurrentDialog->mBundle : nullptr;
}

void SetDialogDragMargin(int margin)
{
    gDialogDragMargin = margin;
}

// ---------------------------------------------------------------------------------------------
// DialogPanel
// ---------------------------------------------------------------------------------------------

DialogPanel::DialogPanel(Dialog* dialog, String name) : mDialog(dialog), mName(name)
{
    // Duplicates are allowed in the list, so taking a row out has to repeat until no entry is
    // left, as Forget does.
    mWidgets.SetUnique(false);
    mWidgets.SetAllowNull(false);
    mWidgets.SetGrowable(true);
}

DialogPanel::~DialogPanel()
{
    // The rows die with the child list after this body; they must not reach back into a panel
    // whose lists are gone.
    for (int i = 0; i < mWidgets.GetCount(); i++)
    {
        DialogWidget* widget = GetWidget(i);
        widget->CancelGrab();
        widget->mOwnerPanel = nullptr;
    }
    // Once the list is emptied, the dialog is told to drop its own pointers to this panel. mDialog
    // is null when the dialog's destructor ran first, and then there is nobody to tell.
    EmptyList(mWidgets);
    if (mDialog) mDialog->Forget(this);
}

void DialogPanel::Initialize()
{
    Rehup();
}

// Grabs end before the panel is killed, so that no row goes on capturing input for a page that is
// closing.
void DialogPanel::Kill()
{
    CancelGrabs();
    SwipeBox::Kill();
}

void DialogPanel::CancelGrabs()
{
    for (int i = 0; i < mWidgets.GetCount(); i++) GetWidget(i)->CancelGrab();
}

void DialogPanel::Forget(DialogWidget* widget)
{
    // The cast selects removal by pointer, since Remove also takes an index. The loop runs until
    // nothing matches, so a row that was added twice leaves no stale entry.
    while (mWidgets.Remove(static_cast<void*>(widget)))
    {
    }
}

// ---------------------------------------------------------------------------------------------
// DialogPanel: the focus
// ---------------------------------------------------------------------------------------------

int DialogPanel::NextFocusable(int from, int step)
{
    // The search begins one step beyond "from", does not wrap, and gives -1 when it runs off
    // either end. "from" may therefore lie just outside the list: -1 with step 1 starts at row 0,
    // and the count with step -1 starts at the last row.
    int count = mWidgets.GetCount();
    for (int i = from + step; i >= 0 && i < count; i += step)
    {
        DialogWidget* row = GetWidget(i);
        if (!row->IsKilled() && row->TakesFocus()) return i;
    }
    return -1;
}

int DialogPanel::FirstFocusable()
{
    return NextFocusable(-1, 1);
}

int DialogPanel::LastFocusable()
{
    return NextFocusable(mWidgets.GetCount(), -1);
}

DialogWidget* DialogPanel::FocusedRow()
{
    // Besides looking the row up, this repairs mFocus: if the index is out of range, or its row is
    // killed or no longer takes focus, the first focusable row replaces it. mFocus becomes -1 when
    // there is none. Focus on the done button or the arrow is left alone and gives null.
    if (mFocus == kFocusDone || mFocus == kFocusBack) return nullptr;
    bool valid = mFocus >= 0 && mFocus < mWidgets.GetCount() && !GetWidget(mFocus)->IsKilled() &&
                 GetWidget(mFocus)->TakesFocus();
    if (!valid) mFocus = FirstFocusable();
    return mFocus >= 0 ? GetWidget(mFocus) : nullptr;
}

void DialogPanel::ScrollToFocus()
{
    DialogWidget* row = FocusedRow();
    if (!row) return;
    // Read after FocusedRow, which may have just moved mFocus to another row.
    int index = mFocus;
    // Rows keep visible coordinates; the scroll works in content coordinates.
    float top = row->y + mScroll.y;
    float bottom = top + row->h;
    // The first focusable row scrolls to the very top and the last to the very end, so margins and
    // rows that can't take focus come into view too. A span taller than the page is cut to the
    // page height, which keeps its top visible.
    if (index == FirstFocusable()) top = 0.0f;
    if (index == LastFocusable()) bottom = mContentHeight;
    if (bottom - top > h) bottom = top + h;
    // Scrolls no further than needed. With a page 200 high scrolled to 100, a row spanning 280 to
    // 320 ends beyond 300, so the page moves to 120; a row starting at 70 moves it to 70 instead.
    if (top < mScroll.y)
        SetPos(mScroll.x, top);
    else if (bottom > mScroll.y + h)
        SetPos(mScroll.x, bottom - h);
}

bool DialogPanel::MoreAbove() const
{
    // The half unit of slack here and in MoreBelow keeps a hint from showing for a rounding
    // remainder at either end of the scroll.
    return (mScrollAxes & kScrollsVertically) != 0 && mScroll.y > 0.5f;
}

bool DialogPanel::MoreBelow() const
{
    return (mScrollAxes & kScrollsVertically) != 0 && mScroll.y + h < mContentHeight - 0.5f;
}

void DialogPanel::DrawFocus(DialogWidget* row)
{
    // Inside the row's outer rectangle, so that neighbouring frames and the group frame's edge
    // stay visible around it.
    ZarnPoint border = CurrentWidgetBorder();
    // Grouped rows give up at most 4 units, and never more than half the border: a border of 10
    // gives 4, a border of 6 gives 3. Other rows are framed at their full size.
    float inset = row->IsGrouped() ? std::min(4.0f, border.y / 2.0f) : 0.0f;
    DrawDialogFocusFrame(
        ZarnRect(row->x + inset, row->y + inset, row->w - 2.0f * inset, row->h - 2.0f * inset));
}

// Draws a faint fill at a fifth of the colour's alpha, then four solid edges. The colour is set
// back to white at the end, so that whatever is drawn next is not tinted.
void DrawDialogFocusFrame(ZarnRect r)
{
    Graphics* g = UIGraphics();
    DialogWidgetBundle* bundle = CurrentBundle();
    if (!g || r.w <= 0.0f || r.h <= 0.0f) return;
    Color c = bundle ? bundle->mFocusColor : Color(1.0f, 0.76f, 0.18f, 1.0f);
    // Steady, so that a still screen stays still.
    Color fill = c;
    fill.a = c.a * 0.2f;
    g->SetColor(fill);
    g->FillRect(r);
    g->SetColor(c);
    // The thickness is capped at half the shorter side, so the edges of a small rectangle do not
    // cross: one 4 units high gets 2. The side bars leave out the corners, which the top and
    // bottom bars already cover; a translucent colour would otherwise show darker there.
    float t = std::min(3.0f, std::min(r.w, r.h) / 2.0f);
    g->FillRect(r.x, r.y, r.w, t);
    g->FillRect(r.x, r.y + r.h - t, r.w, t);
    g->FillRect(r.x, r.y + t, t, r.h - 2.0f * t);
    g->FillRect(r.x + r.w - t, r.y + t, t, r.h - 2.0f * t);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

DialogWidget* DialogPanel::Add(DialogWidget* widget)
{
    if (!widget) return nullptr;
    // Must come before the border is read, because CurrentWidgetBorder answers for whichever
    // dialog is current.
    if (mDialog) mDialog->MakeCurrent();
    widget->mOwnerPanel = this;
    widget->mFlags &= static_cast<uint8_t>(~Object::kNotInitialized);
    ZarnPoint border = CurrentWidgetBorder();
    // The row is initialised at its inner width, so it lays out its children without knowing about
    // the border; the border is added around the result afterwards. In a panel 300 wide with a
    // border of (10, 6), the row works with 280. If it ends up grouped and 30 high, it becomes
    // 300x42 and its children move by (10, 6).
    widget->w = w - 2.0f * border.x;
    widget->FixAttributes();
    widget->Initialize();
    mWidgets.Add(widget);
    bool grouped = widget->IsGrouped();
    ZarnRect outer(widget->x - border.x, widget->y, widget->w + 2.0f * border.x, widget->h);
    if (grouped)
    {
        outer.y -= border.y;
        outer.h += 2.0f * border.y;
    }
    // Only grouped rows gain height from the border, so only their children move down; the
    // sideways shift applies to both kinds.
    float dy = grouped ? border.y : 0.0f;
    if (widget->mChildren)
        for (int i = 0; i < widget->mChildren->GetCount(); i++)
        {
            CPU* child = widget->mChildren->GetCPU(i);
            child->x += border.x;
            child->y += dy;
        }
    widget->x = outer.x;
    widget->y = outer.y;
    widget->w = outer.w;
    widget->h = outer.h;
    // Gives the row its real position and puts it in the child list. The x and y set just above
    // are overwritten there.
    Rehup();
    return widget;
}

// Rebuilds the child list, the group boxes, the separators and the content height from mWidgets,
// which is the list that counts. It can be called again after a row changes size or is killed.
// Rows fill a line from left to right, and a new line starts once the panel's width is used up.
void DialogPanel::Rehup()
{
    // Only the list is emptied; the rows live on and are added again below, in mWidgets order.
    if (mChildren) EmptyList<Object*>(*mChildren);
    mGroupRegion = RectComplex();
    mCursor = ZarnPoint(0.0f, mDialog ? mDialog->mPanelMargin : 0.0f);
    float tallest = 0.0f;
    for (int i = 0; i < mWidgets.GetCount();)
    {
        DialogWidget* widget = GetWidget(i);
        // A row killed by someone is on its way out of the child list's kill lists: laying it
        // out again would put it back in the child list as well.
        if (widget->IsKilled())
        {
            // The index stays put here, because the next row moves into the freed place.
            mWidgets.Remove(i);
            widget->mOwnerPanel = nullptr;
            continue;
        }
        widget->FixAttributes();
        widget->mSeparator = false;
        // Rows keep visible coordinates: their content position less the scroll offset.
        widget->x = mCursor.x - mScroll.x;
        widget->y = mCursor.y - mScroll.y;
        AddCPU(widget);
        ZarnRect at(mCursor.x, mCursor.y, widget->w, widget->h);
        mCursor.x += widget->w;
        if (widget->h > tallest) tallest = widget->h;
        // Full-width rows take a line each, while two rows of 150 share a line in a panel 300
        // wide. The next line starts below the tallest row plus a gap of 1: heights 40 and 50 move
        // the cursor down by 51.
        if (mCursor.x >= w)
        {
            mCursor.x = 0.0f;
            mCursor.y += tallest + 1.0f;
            tallest = 0.0f;
        }
        // One unit taller, so that grouped rows on consecutive lines touch and merge.
        if (widget->IsGrouped()) mGroupRegion.Add(at.x, at.y, at.w, at.h + 1.0f);
        i++;
    }
    // Merging needs the extra unit, and the loop below takes it off again. Two grouped rows 40
    // high at 0 and 41 give pieces 0 to 41 and 41 to 82, merged to 0 to 82 and trimmed to 81,
    // which is exactly where the second row ends.
    mGroupRegion.Consolidate();
    RectComplex trimmed;
    for (int i = 0; i < mGroupRegion.GetCount(); i++)
    {
        ZarnRect const* piece = mGroupRegion.GetPiece(i);
        trimmed.AppendRect(piece->x, piece->y, piece->w, piece->h - 1.0f);
    }
    mGroupRegion = trimmed;
    for (int i = 0; i < mWidgets.GetCount(); i++)
    {
        DialogWidget* widget = GetWidget(i);
        if (!widget->IsGrouped()) continue;
        // Probes the middle of the row's bottom edge in content coordinates. If another grouped
        // row follows, the point lies inside the merged box and a line is drawn between them; for
        // the last row of a box it falls on the box's own edge, which is why the region had to be
        // trimmed first.
        float bx = widget->x + mScroll.x + widget->w / 2.0f;
        float by = widget->y + mScroll.y + widget->h;
        if (mGroupRegion.ContainsPoint(bx, by)) widget->mSeparator = true;
    }
    float content = mCursor.y + (mDialog ? mDialog->mPanelMargin : 0.0f);
    // The scroll area is told only about a real change of height, so a Rehup that moves nothing
    // leaves the scrolling undisturbed.
    if (content != mContentHeight)
    {
        mContentHeight = content;
        SwipeAreaResized();
    }
}

void DialogPanel::Reset()
{
    // The rows are killed and the child list is updated before mWidgets is emptied. The closing
    // Rehup then works on an empty list and leaves no group boxes and a content height of just the
    // two panel margins.
    for (int i = 0; i < mWidgets.GetCount(); i++) GetWidget(i)->Kill();
    if (mChildren)
    {
        mChildren->Update();
        mChildren->Update();
    }
    for (int i = 0; i < mWidgets.GetCount(); i++) GetWidget(i)->mOwnerPanel = nullptr;
    EmptyList(mWidgets);
    Rehup();
}

void DialogPanel::Draw()
{
    DialogWidgetBundle* bundle = CurrentBundle();
    Graphics* g = UIGraphics();
    if (!bundle || !g) return;
    // The boxes are kept in content coordinates and drawn as they are. Rows hold their content
    // position less the scroll, so the translation by mScroll below brings separators and focus
    // frame back into line with the boxes.
    for (int i = 0; i < mGroupRegion.GetCount(); i++)
    {
        ZarnRect const* r = mGroupRegion.GetPiece(i);
        bundle->mGroupBox.DrawMagicBorder(r->x, r->y, r->w, r->h, true);
    }
    g->PushTranslate();
    g->Translate(mScroll.x, mScroll.y);
    Sprite& line = bundle->mRowLine;
    for (int i = 0; i < mWidgets.GetCount(); i++)
    {
        DialogWidget* row = GetWidget(i);
        if (!row->mSeparator) continue;
        // The line straddles the row's bottom edge, half its height on either side.
        line.DrawMagicBorderH(row->x, row->y + row->h - static_cast<float>(line.mHeight) / 2.0f,
                              row->w);
    }
    if (DialogWidget* row = FocusedRow()) DrawFocus(row);
    g->PopTranslate();
}

// ---------------------------------------------------------------------------------------------
// Dialog: construction, look and panels
// ---------------------------------------------------------------------------------------------

Dialog::Dialog()
{
    mPanels.SetUnique(false);
    mPanels.SetAllowNull(false);
    mPanels.SetGrowable(true);
    FocusBackButton(true);
}

Dialog::~Dialog()
{
    // Panels may be destroyed after this body; with mDialog cleared, their destructors do not call
    // Forget on a dialog that is gone.
    for (int i = 0; i < mPanels.GetCount(); i++)
    {
        DialogPanel* panel = GetPanel(i);
        panel->CancelGrabs();
        panel->mDialog = nullptr;
    }
    EmptyList(mPanels);
    mPanelStack.SetTop(0);
    mCurrentPanel = mIncomingPanel = nullptr;
    // The buttons are members: they leave the child list before they are destroyed.
    RemoveCPU(&mDoneButton);
    RemoveCPU(&mPrevArrow);
    // Pairs with the Load in SetBundle. The font pointers taken from the bundle must not be used
    // after this.
    if (mBundle) mBundle->Unload(false);
    mBundle = nullptr;
    if (gCurrentDialog == this) gCurrentDialog = nullptr;
}

void Dialog::Kill()
{
    // A grab the dialog's rows started ends with the dialog (Escape during a grab closes it).
    for (int i = 0; i < mPanels.GetCount(); i++) GetPanel(i)->CancelGrabs();
    CPU::Kill();
}

void Dialog::Forget(DialogPanel* panel)
{
    while (mPanels.Remove(static_cast<void*>(panel)))
    {
    }
    // Closes the gaps in place and keeps the order of the other pages. Forgetting A in the stack
    // A, B, A leaves B alone, with the top at 1. Without this, going back could pop a destroyed
    // panel.
    int kept = 0;
    for (int i = 0; i < mPanelStack.GetTop(); i++)
        if (mPanelStack[i] != panel) mPanelStack[kept++] = mPanelStack[i];
    mPanelStack.SetTop(kept);
    // A slide that loses one of its two panels stops where it is.
    if (mCurrentPanel == panel || mIncomingPanel == panel) mSlideDirection = 0;
    // Cleared only now, since the test above still compares both pointers with the panel.
    if (mCurrentPanel == panel) mCurrentPanel = nullptr;
    if (mIncomingPanel == panel) mIncomingPanel = nullptr;
}

// Needed before anything that reads the look through the Current... helpers: adding rows, drawing,
// and handling a command. Otherwise one dialog could be laid out or drawn with another's borders
// and colours.
void Dialog::MakeCurrent()
{
    gCurrentDialog = this;
}

void Dialog::SetBundle(DialogWidgetBundle* bundle)
{
    if (!bundle)
    {
        gConsole.Out("Dialog::SetBundle: no dialog sheet; the dialog keeps its plain layout");
        return;
    }
    // The old bundle is released before the new one is loaded. Setting the same bundle again skips
    // both and just copies its values once more, so Load and Unload stay paired.
    if (mBundle && mBundle != bundle) mBundle->Unload(false);
    if (mBundle != bundle)
    {
        mBundle = bundle;
        bundle->Load();
    }
    AABBRect const& insets = bundle->mContentInsets;
    // x2 and y2 are added to the dialog's size to give the content's width and height, so they
    // have to cover the insets of both sides. With w = 400, x1 = 20 and x2 = -40, the content
    // starts at 20, is 360 wide and ends at 380.
    mContentRect = ZarnRect(insets.x1, insets.y1, w + insets.x2, h + insets.y2);
    // Both fonts are members of the bundle, so these pointers are good only while it is the
    // dialog's bundle.
    mTitleFont = &bundle->mTitleFont;
    mFont = &bundle->mTextFont;
    mTitleColor = bundle->mColor2;
    mFontColor = bundle->mColor1;
    mClickableColor = bundle->mColor3;
    mWidgetBorder = bundle->mMargin;
    mPanelMargin = bundle->mSpacing;
}

DialogPanel* Dialog::MakeNewPanel(String name, bool show)
{
    // A width of -1 marks a content rectangle that was never set; the panel then gets the whole
    // dialog less 10 units on each side.
    if (mContentRect.w == -1.0f) mContentRect = ZarnRect(10.0f, 10.0f, w - 20.0f, h - 20.0f);
    DialogPanel* panel = new DialogPanel(this, name);
    panel->x = mContentRect.x;
    panel->y = mContentRect.y;
    panel->w = mContentRect.w;
    panel->h = mContentRect.h;
    mPanels.Add(panel);
    AddCPU(panel);
    panel->Hide(true);
    if (show)
    {
        // A panel shown this way becomes current without a slide and without an entry on
        // mPanelStack, so it gives the user no page to go back to.
        panel->Hide(false);
        ShowAsCurrent(panel);
    }
    return panel;
}

void Dialog::ShowAsCurrent(DialogPanel* panel)
{
    // Does not unhide the panel; the callers have done that already. The panel must not be null.
    mCurrentPanel = panel;
    panel->mSpinFactors = ZarnPoint(0.0f, 1.0f);
    panel->FocusSpins(true);
}

void Dialog::ShowArrow(bool show)
{
    // Visible and touchable change together, so a hidden arrow can't be pressed. FeaturesChanged
    // follows each change of the flags.
    if (show)
    {
        mPrevArrow.mCPUFlags |= kVisible;
        mPrevArrow.FeaturesChanged();
        mPrevArrow.mCPUFlags |= kTouchable;
        mPrevArrow.FeaturesChanged();
    }
    else
    {
        mPrevArrow.mCPUFlags &= static_cast<uint16_t>(~kVisible);
        mPrevArrow.FeaturesChanged();
        mPrevArrow.mCPUFlags &= static_cast<uint16_t>(~kTouchable);
        mPrevArrow.FeaturesChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Dialog: the frame's buttons
// ---------------------------------------------------------------------------------------------

void Dialog::Initialize()
{
    if (!mBare)
    {
        // The same left margin is used on both sides, which centres the button: in a dialog 400
        // wide with its content at x = 20, it starts at 70 and is 260 wide. It keeps 10 units
        // clear of the content above and of the dialog's bottom edge.
        float left = mContentRect.x + 50.0f;
        float top = mContentRect.y + mContentRect.h + 10.0f;
        mDoneButton.x = left;
        mDoneButton.y = top;
        mDoneButton.w = w - 2.0f * left;
        mDoneButton.h = h - (mContentRect.y + mContentRect.h + 20.0f);
        mDoneButton.mNotifyTarget = this;
        AddCPU(&mDoneButton);
        mPrevArrow.x = 0.0f;
        mPrevArrow.y = 0.0f;
        // A square in the top left corner, as large as the strip above the content is high.
        mPrevArrow.w = mContentRect.y;
        mPrevArrow.h = mContentRect.y;
        mPrevArrow.mNotifyTarget = this;
        mPrevArrow.mNotifyOnPress = true;
        mPrevArrow.mNotifyOnRelease = false;
        AddCPU(&mPrevArrow);
    }
    // Has to follow the placement above, because it moves the buttons relative to where they are.
    SetupButtons();
    ShowArrow(false);
    // A slide's step is a twentieth of the dialog's width per update, so the size must be set
    // before Initialize; with a width of 0 a slide would not advance.
    mSlideStep = w / 20.0f;
    // The keys reach the focus; the press that opened the dialog is not taken for one of its own.
    FocusKeyboard(true);
    // A dialog opened at update 100 ignores presses up to and including 101. Recording the held
    // pad direction as well means that one still held from before does not count as a fresh press.
    mInputQuietUntil = UpdateCount() + 1;
    mPadHeld = HeldPadDirection();
}

void Dialog::SetupButtons()
{
    // Without its sheet the dialog keeps the buttons as plain touch areas.
    if (mBare || !mBundle) return;
    // The centre is taken before the sprites are set, and the button is then placed around it with
    // whatever size it has by then.
    ZarnPoint c(mDoneButton.x + mDoneButton.w / 2.0f, mDoneButton.y + mDoneButton.h / 2.0f);
    mDoneButton.SetSprites(mBundle->mDoneButton);
    ZarnPoint centre = c + mBundle->mDoneOffset + ZarnPoint(0.0f, -5.0f);
    mDoneButton.x = centre.x - mDoneButton.w / 2.0f;
    mDoneButton.y = centre.y - mDoneButton.h / 2.0f;
    mDoneButton.mPressSound = mBundle->mClickSound;
    mDoneButton.mHoverSound = nullptr;
    mDoneButton.mReleaseSound = nullptr;

    mPrevArrow.SetSprites(mBundle->mBackArrow);
    // The position is changed relative to its present value, so a second call would shift the
    // arrow again and make it larger.
    ZarnPoint move = mBundle->mBackOffset + ZarnPoint(25.0f, 25.0f);
    mPrevArrow.x += move.x;
    mPrevArrow.y += move.y;
    // Grows the touch area by 10 units on each side without moving its centre, which makes the
    // arrow easier to hit.
    mPrevArrow.x -= 10.0f;
    mPrevArrow.y -= 10.0f;
    mPrevArrow.w += 20.0f;
    mPrevArrow.h += 20.0f;
    mPrevArrow.mPressSound = mBundle->mClickSound;
    mPrevArrow.mHoverSound = nullptr;
    mPrevArrow.mReleaseSound = nullptr;
}

void Dialog::Notify(void* sender)
{
    // The keyboard is given up before the button acts. If the dialog stays open and nothing else
    // takes the keys, Update fetches them back.
    FocusKeyboard(false);
    if (sender == &mDoneButton)
    {
        // The dialog closes only if Done() agrees and mKeepOpen is not set.
        if (Done() && !mKeepOpen) Kill();
    }
    else if (sender == &mPrevArrow)
    {
        PreviousPanel();
    }
}

void Dialog::Back()
{
    // With the arrow showing, this goes back one page; on a page without it, it does the same as
    // the done button.
    Notify(mPrevArrow.IsVisible() ? static_cast<void*>(&mPrevArrow)
                                  : static_cast<void*>(&mDoneButton));
}

// ---------------------------------------------------------------------------------------------
// Dialog: the focus, by keyboard and pad
// ---------------------------------------------------------------------------------------------

bool Dialog::RowIsGrabbing()
{
    // Looks through all panels, not just the current one, so a grab on a page that is out of sight
    // still counts.
    for (int p = 0; p < mPanels.GetCount(); p++)
    {
        DialogPanel* panel = GetPanel(p);
        for (int i = 0; i < panel->mWidgets.GetCount(); i++)
            if (panel->GetWidget(i)->IsGrabbing()) return true;
    }
    return false;
}

void Dialog::KeyDown(int key)
{
    if (RowIsGrabbing() || UpdateCount() <= mInputQuietUntil) return;
    Input* in = gInputPtr;
    bool shift = in && (in->KeyState(kKeyLeftShift) || in->KeyState(kKeyRightShift));
    switch (key)
    {
    case kKeyUp: Navigate(Command::kUp); break;
    case kKeyDown: Navigate(Command::kDown); break;
    case kKeyLeft: Navigate(Command::kLeft); break;
    case kKeyRight: Navigate(Command::kRight); break;
    // Tab has no reverse key of its own, so the state of the two shift keys picks the direction.
    case kKeyTab: Navigate(shift ? Command::kPrevious : Command::kNext); break;
    case kKeyReturn: Navigate(Command::kActivate); break;
    default: break;
    }
}

void Dialog::Char(int c)
{
    // Space arrives here as a character rather than in KeyDown, so the same two checks are
    // repeated.
    if (c != ' ' || RowIsGrabbing() || UpdateCount() <= mInputQuietUntil) return;
    Navigate(Command::kActivate);
}

Dialog::Command Dialog::PadCommand()
{
    Command held = HeldPadDirection();
    Command command = Command::kNone;
    // A new direction acts at once. If it stays held it acts again 20 updates later and then every
    // 6, at 20, 26, 32 and so on. The counter counts calls, so this has to run once per update.
    // Letting go gives kNone.
    if (held != mPadHeld)
    {
        mPadHeldUpdates = 0;
        command = held;
    }
    else if (held != Command::kNone)
    {
        mPadHeldUpdates++;
        if (mPadHeldUpdates >= kPadRepeatAfter &&
            (mPadHeldUpdates - kPadRepeatAfter) % kPadRepeatEvery == 0)
            command = held;
    }
    // Stored before the button tests return, so that pressing a button doesn't make a held
    // direction look new on the next update. Buttons win over directions, and A wins over the
    // others.
    mPadHeld = held;
    if (AnyPadPressed(kPadA)) return Command::kActivate;
    if (AnyPadPressed(kPadB) || AnyPadPressed(kPadStart)) return Command::kBack;
    return command;
}

bool Dialog::ArrowTakesFocus()
{
    // Being visible is not enough: there must also be a page to go back to.
    return !mBare && mPrevArrow.IsVisible() && !mPanelStack.IsStackEmpty();
}

void Dialog::DropHiddenArrowFocus(DialogPanel* panel)
{
    // Focus left on an arrow that can't be used any more goes to the first row; otherwise the
    // frame would vanish and activating would still go back.
    if (panel->IsBackFocused() && !ArrowTakesFocus()) panel->mFocus = panel->FirstFocusable();
}

void Dialog::MoveFocus(int step, bool wrap)
{
    // With wrap, as for Tab, the focus goes round the ring without end. Without it, as for up and
    // down, it stops at the ends, though up from the first row still reaches the done button.
    // Killed rows and rows that take no focus are skipped.
    DialogPanel* panel = mCurrentPanel;
    if (!panel) return;
    // The ring: the arrow (on a page slid to), the done button, then the rows top to bottom.
    bool done = !mBare && mDoneButton.IsVisible();
    bool arrow = ArrowTakesFocus();
    DropHiddenArrowFocus(panel);
    // Called for its side effect: it repairs mFocus, so that "from" is a usable start.
    panel->FocusedRow();
    int from = panel->mFocus;
    int to = from;
    if (from == DialogPanel::kFocusBack)
    {
        // Down from the arrow, as from the done button beside it, to the first row.
        if (wrap)
            to = step > 0 ? (done ? DialogPanel::kFocusDone : panel->FirstFocusable())
                          : panel->LastFocusable();
        else if (step > 0)
            to = panel->FirstFocusable();
    }
    else if (from == DialogPanel::kFocusDone)
    {
        // Backwards from the done button leads to the arrow if there is one, otherwise round to
        // the last row. A plain up leaves the focus where it is.
        if (wrap && step < 0 && arrow)
            to = DialogPanel::kFocusBack;
        else if (step > 0 || wrap)
            to = step > 0 ? panel->FirstFocusable() : panel->LastFocusable();
    }
    else
    {
        // A negative "from" means that no row can take focus; the search then starts outside the
        // list, at the end that fits the direction.
        to = panel->NextFocusable(from < 0 ? (step > 0 ? -1 : panel->mWidgets.GetCount()) : from,
                                  step);
        if (to < 0)
        {
            // Reached when the rows run out. On a page with an arrow and three rows, Tab from the
            // last row goes to the arrow, then the done button, then the first row. Without any
            // header button, the focus wraps straight to the other end of the rows.
            int top = arrow ? DialogPanel::kFocusBack : DialogPanel::kFocusDone;
            if (step < 0 && done)
                to = DialogPanel::kFocusDone;
            else if (wrap)
                to = done || arrow ? top
                                   : (step > 0 ? panel->FirstFocusable() : panel->LastFocusable());
            else
                to = from;
        }
    }
    // -1 means there was no row to go to. In both cases nothing moves, so there is no scrolling
    // and no click either.
    if (to == -1 || to == from) return;
    panel->mFocus = to;
    panel->ScrollToFocus();
    if (mBundle && mBundle->mClickSound) mBundle->mClickSound->Play(0.5f);
}

bool Dialog::MoveAcrossHeader(int step)
{
    // The result tells whether the press was used up, not whether the focus moved. While the
    // header has the focus it is true even at the header's edge; it is false for rows, so Navigate
    // passes left and right on to the row's value. The current panel must not be null, which
    // Navigate has checked.
    DialogPanel* panel = mCurrentPanel;
    bool done = !mBare && mDoneButton.IsVisible();
    int to = panel->mFocus;
    if (panel->IsDoneFocused() && step < 0 && ArrowTakesFocus())
        to = DialogPanel::kFocusBack;
    else if (panel->IsBackFocused() && step > 0 && done)
        to = DialogPanel::kFocusDone;
    else if (!panel->IsDoneFocused() && !panel->IsBackFocused())
        return false;
    if (to == panel->mFocus) return true;
    panel->mFocus = to;
    if (mBundle && mBundle->mClickSound) mBundle->mClickSound->Play(0.5f);
    return true;
}

void Dialog::Navigate(Command command)
{
    if (command == Command::kNone || IsKilled()) return;
    // Back is handled before the check for a current panel, so a dialog without one can still be
    // closed.
    if (command == Command::kBack)
    {
        Back();
        return;
    }
    // A slide moves the focus to another page: presses wait until it has ended.
    if (mSlideDirection != 0 || !mCurrentPanel) return;
    MakeCurrent();
    DialogPanel* panel = mCurrentPanel;
    DropHiddenArrowFocus(panel);
    DialogWidget* row = panel->FocusedRow();
    switch (command)
    {
    case Command::kUp: MoveFocus(-1, false); break;
    case Command::kDown: MoveFocus(1, false); break;
    case Command::kPrevious: MoveFocus(-1, true); break;
    case Command::kNext: MoveFocus(1, true); break;
    case Command::kLeft:
    case Command::kRight:
        if (MoveAcrossHeader(command == Command::kRight ? 1 : -1)) break;
        if (row) row->StepValue(command == Command::kRight ? 1 : -1);
        break;
    case Command::kActivate:
        if (panel->IsBackFocused())
        {
            // The page left by its arrow opens on its first row again, not on the arrow.
            panel->mFocus = panel->FirstFocusable();
            // Notify is called directly, without a press on the button itself, so the sound is
            // played here.
            if (mPrevArrow.mPressSound) mPrevArrow.mPressSound->Play(1.0f);
            Notify(&mPrevArrow);
        }
        else if (panel->IsDoneFocused())
        {
            if (!mBare && mDoneButton.IsVisible())
            {
                if (mDoneButton.mPressSound) mDoneButton.mPressSound->Play(1.0f);
                Notify(&mDoneButton);
            }
        }
        else if (row)
        {
            // Whatever the row opens (a grab, a page, a box) starts after this update's keys.
            mInputQuietUntil = UpdateCount();
            row->Activate();
        }
        break;
    default: break;
    }
}

void Dialog::DrawFocusAndHints()
{
    Graphics* g = UIGraphics();
    if (!g || mBare) return;
    MakeCurrent();
    // No focus frame or scroll hint is drawn during a slide, when the pages and their edges are
    // moving.
    if (mCurrentPanel && mSlideDirection == 0 && mCurrentPanel->IsDoneFocused() &&
        mDoneButton.IsVisible())
        DrawDialogFocusFrame(ZarnRect(mDoneButton.x - 4.0f, mDoneButton.y - 4.0f,
                                      mDoneButton.w + 8.0f, mDoneButton.h + 8.0f));
    if (mCurrentPanel && mSlideDirection == 0 && mCurrentPanel->IsBackFocused() &&
        ArrowTakesFocus())
        DrawDialogFocusFrame(ArrowFaceFrame(mPrevArrow));
    DialogPanel* panel = mCurrentPanel;
    if (!panel || mSlideDirection != 0) return;
    Color c = mBundle ? mBundle->mFocusColor : Color(1.0f, 0.76f, 0.18f, 1.0f);
    g->SetColor(c);
    float cx = panel->x + panel->w / 2.0f;
    // In the gaps between the page and the frame, clear of the rows.
    if (panel->MoreAbove()) DrawHintArrow(g, cx, panel->y - 8.0f, true);
    if (panel->MoreBelow()) DrawHintArrow(g, cx, panel->y + panel->h + 8.0f, false);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Dialog: slides
// ---------------------------------------------------------------------------------------------

void Dialog::NextPanel(DialogPanel* panel)
{
    // Refused during a slide or without a page to slide away from. The page being left goes on
    // mPanelStack only when the slide ends, in UpdateSlide.
    if (!panel || panel == mCurrentPanel || !mCurrentPanel || mSlideDirection != 0) return;
    if (gAppPtr) gAppPtr->FocusKeyboard(nullptr);
    mSlideDirection = -1;
    mIncomingPanel = panel;
    // The first step is taken at once. The old page keeps its x while its width and draw offset
    // shrink together, so its contents move out to the left. The new page starts at the right edge
    // with no width.
    mCurrentPanel->w -= mSlideStep;
    mCurrentPanel->mDrawOffset.x -= mSlideStep;
    panel->x = mContentRect.x + mContentRect.w;
    panel->w = 0.0f;
    panel->Hide(false);
    AddCPU(panel);
}

void Dialog::PreviousPanel()
{
    if (mSlideDirection != 0) return;
    if (gAppPtr) gAppPtr->FocusKeyboard(nullptr);
    // Nothing to go back to: the request counts as the done button instead.
    if (mPanelStack.IsStackEmpty() || !mCurrentPanel)
    {
        Notify(&mDoneButton);
        return;
    }
    mSlideDirection = 1;
    // Going back swaps the roles: the page being left becomes mIncomingPanel and the one returning
    // is current from the start. The returning page still has the zero width and the shifted draw
    // offset its outward slide left it with, and UpdateSlide undoes both.
    mIncomingPanel = mCurrentPanel;
    mIncomingPanel->x += mSlideStep;
    mIncomingPanel->w -= mSlideStep;
    DialogPanel* back = mPanelStack.Pop();
    back->Hide(false);
    ShowAsCurrent(back);
    if (mPanelStack.IsStackEmpty()) ShowArrow(false);
    *mPrevArrow.mPressed = false;
}

void Dialog::Update()
{
    if (RowIsGrabbing())
    {
        // A grab owns the keys and buttons; its last press acts no further once it ends. Pad B
        // ends a key grab (a pad grab takes B like any other button).
        mInputQuietUntil = UpdateCount() + 1;
        // Kept up to date during the grab, so a direction still held when it ends is not taken for
        // a new press.
        mPadHeld = HeldPadDirection();
        DialogWidget* row = mCurrentPanel ? mCurrentPanel->FocusedRow() : nullptr;
        if (row && dynamic_cast<DialogKeyGrabber*>(row) && row->IsGrabbing() &&
            AnyPadPressed(kPadB))
            row->CancelGrab();
    }
    else
    {
        // The keys come back to the dialog once nothing else of its own holds them (a text box
        // that committed, a slide that took them away).
        if (gAppPtr && !gAppPtr->mKeyboardFocus && !IsKilled()) FocusKeyboard(true);
        // Called even while input is quiet, so the held direction and its repeat count stay
        // correct; only acting on the result waits.
        Command pad = PadCommand();
        if (UpdateCount() > mInputQuietUntil) Navigate(pad);
    }
    UpdateSlide();
}

void Dialog::UpdateSlide()
{
    // Locals are used below because the members are reassigned before the last lines are done with
    // both panels.
    if (mSlideDirection == 0 || !mCurrentPanel || !mIncomingPanel) return;
    DialogPanel* current = mCurrentPanel;
    DialogPanel* incoming = mIncomingPanel;
    if (mSlideDirection < 0)
    {
        current->w -= mSlideStep;
        current->mDrawOffset.x -= mSlideStep;
        // The current page's share of the content width: it falls from 1 to 0 on the way forward
        // and rises from 0 to 1 on the way back. DrawTitle fades and moves the titles by it.
        mSlideProgress = current->w / mContentRect.w;
        incoming->x -= mSlideStep;
        incoming->w += mSlideStep;
        if (current->w <= 0.0f)
        {
            current->w = 0.0f;
            current->Hide(true);
            // The new page is one step behind, because NextPanel moved only the old one. With a
            // content width of 360 and steps of 20, the old page is gone after 17 updates while
            // the new one is 340 wide, so it is set to its exact place here.
            incoming->x = mContentRect.x;
            incoming->w = mContentRect.w;
            mSlideDirection = 0;
            mIncomingPanel = nullptr;
            mPanelStack.Push(current);
            ShowAsCurrent(incoming);
            ShowArrow(true);
        }
    }
    else
    {
        current->w += mSlideStep;
        current->mDrawOffset.x += mSlideStep;
        mSlideProgress = current->w / mContentRect.w;
        incoming->x += mSlideStep;
        // The page being left had its first step in PreviousPanel, so it reaches zero width one
        // update before the slide ends; the limit keeps the width from going negative.
        incoming->w = std::max(0.0f, incoming->w - mSlideStep);
        if (current->w >= mContentRect.w)
        {
            current->w = mContentRect.w;
            // Set outright, so that rounding in the many small steps leaves no lasting shift.
            current->mDrawOffset.x = 0.0f;
            incoming->x = 0.0f;
            incoming->w = 0.0f;
            incoming->Hide(true);
            mSlideDirection = 0;
            mIncomingPanel = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Dialog: drawing
// ---------------------------------------------------------------------------------------------

void Dialog::Core_Draw()
{
    if (!IsVisible()) return;
    Graphics* g = UIGraphics();
    if (!g) return;
    MakeCurrent();
    bool clip = (mCPUFlags & kClip) != 0;
    if (clip)
    {
        // The clip uses the dialog's place in its parent, so it has to be set before the origin
        // moves. The pops at the end undo the pushes in reverse order.
        g->PushClip();
        g->Clip(x, y, w, h);
    }
    g->PushTranslate();
    g->PushColor();
    if (IsCentered())
        g->Translate(x + w * 0.5f, y + h * 0.5f);
    else
        g->Translate(x, y);
    SetCurrentCPU(this);
    mDrawDelegate->Draw();
    if (mChildren) mChildren->Draw();
    // The dialog is made the current CPU again after its children have drawn, before its own
    // overlay. The title comes last, on top of everything and still in the dialog's coordinates.
    SetCurrentCPU(this);
    mDrawDelegate->DrawOverlay();
    DrawTitle();
    g->PopColor();
    g->PopTranslate();
    if (clip) g->PopClip();
}

void Dialog::Draw()
{
    // Without a sheet there is no frame to draw, but the children and the overlay are still drawn.
    if (!mBundle) return;
    if (mBundle->mFrameAllCorners)
        mBundle->mFrame.DrawMagicBorderEX_AllCorners(0.0f, 0.0f, w, h, true);
    else
        mBundle->mFrame.DrawMagicBorder(0.0f, 0.0f, w, h, true);
}

void Dialog::DrawOverlay()
{
    Graphics* g = UIGraphics();
    if (mBare || !g) return;
    Color dark(0.0f, 0.0f, 0.0f, 0.5f);
    Color clear(0.0f, 0.0f, 0.0f, 0.0f);
    // Two shadows 10 units high, strongest at the content's top and bottom edges. As part of the
    // overlay they lie over the rows, which seem to pass beneath the frame as they scroll.
    g->FillRectGradientV(8.0f, mContentRect.y, w - 16.0f, 10.0f, dark, clear);
    g->FillRectGradientV(8.0f, mContentRect.y + mContentRect.h - 10.0f, w - 16.0f, 10.0f, clear,
                         dark);
    DrawFocusAndHints();
}

void Dialog::DrawTitle()
{
    Graphics* g = UIGraphics();
    if (mBare || !mCurrentPanel || !mTitleFont || !g) return;
    ZarnPoint offset = mBundle ? mBundle->mTitleOffset : ZarnPoint();
    g->PushTranslate();
    g->Translate(offset.x, offset.y);
    float a = mSlideDirection != 0 ? mSlideProgress : 1.0f;
    float ty = mContentRect.y / 2.0f + mTitleFont->mTopOffset / 2.0f;
    // The font may be shared with other text, so its justification is changed only for the titles
    // and restored at the end.
    int justification = mTitleFont->mJustification;
    mTitleFont->mJustification = 0;
    Color c = mTitleColor;
    // The alphas follow the squares of the two shares, so both titles are faint in mid-slide. At a
    // = 0.5 each has a quarter of its alpha, and with a content width of 360 they stand 60 units
    // left and right of the middle. At rest a is 1, which gives a centred title at full strength.
    c.a = mTitleColor.a * (a * a);
    g->SetColor(c);
    mTitleFont->Draw(mCurrentPanel->mName, w / 2.0f - (1.0f - a) * mContentRect.w / 3.0f, ty);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (mSlideDirection != 0 && mIncomingPanel)
    {
        c.a = mTitleColor.a * ((1.0f - a) * (1.0f - a));
        g->SetColor(c);
        mTitleFont->Draw(mIncomingPanel->mName, w / 2.0f + a * mContentRect.w / 3.0f, ty);
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    mTitleFont->mJustification = justification;
    g->PopTranslate();
}

void Dialog::DrawText(Font* font, String text, ZarnPoint at)
{
    // Without a font nothing is drawn. The font's top offset is added to y, so callers give the
    // position without allowing for it.
    if (!font) return;
    font->Draw(text, at.x, at.y + font->mTopOffset);
}
