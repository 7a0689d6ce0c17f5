// CPanel: pages and their slide, the close button, dragging, closing, the page titles and the
// name-bound values.
#include "ui/zarn_tweakpanel.h"

#include <algorithm>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_string_std.h"
#include "ui/internal/zarn_ui_graphics.h"

bool CPanel::mForceNoTouching = false;

namespace
{

// Makes a button touchable or not (state bits 0 and 5 together).
void SetTakesTouches(Button& button, bool on)
{
    button.SetFlag(CPU::kTouchable, on);
    button.SetFlag(CPU::kHitChildrenOutside, on);
}

}  // namespace

// The close button becomes visible here but joins the children only in Initialize.
CPanel::CPanel()
{
    SetFlag(kClip, true);
    mName = "";
    mCloseButton.SetFlag(kVisible, true);
}

CPanel::~CPanel()
{
    // Every page, shown or not, goes with the children exactly once.
    for (int i = 0; i < mPages.GetCount(); i++)
        if (Page(i)->mParent != this) AddCPU(Page(i));
    // The close button is a member, not a heap object like the pages, so it must leave the child
    // list before the base class deals with the remaining children.
    RemoveCPU(&mCloseButton);
}

// Runs SetDefaults once, from whichever comes first, StartGroup or Initialize. The flag is set
// before the call so that a SetDefaults that itself starts groups does not run again.
void CPanel::ApplyDefaults()
{
    if (mDefaultsApplied) return;
    mDefaultsApplied = true;
    SetDefaults();
}

void CPanel::DropKeyboard()
{
    if (gAppPtr) gAppPtr->FocusKeyboard(nullptr);
}

// Works whether or not groups were added beforehand, because GetMainRollout makes the first page
// on demand. The title is copied from mName here, so a name assigned directly to the field also
// reaches the page.
void CPanel::Initialize()
{
    ApplyDefaults();
    CPanelRollout* main = GetMainRollout();
    main->Resize(mContentRect.x, mContentRect.y, mContentRect.w, mContentRect.h);
    main->mSpinFactors = ZarnPoint(0.0f, 1.0f);
    main->FocusSpins(true);
    main->mTitle = mName;
    mCurrentPage = main;
    if (main->mParent != this) AddCPU(main);
    AddCPU(&mCloseButton);
    mCloseButton.mNotifyTarget = this;
    RepositionButton(&mCloseButton, 0);
    if (mOnInitialize) mOnInitialize(this, nullptr);
    // Comes after mOnInitialize so that groups added there count towards the height. The content
    // area can shrink but not grow: with a top of 60, a height of 400 and 250 of content, it
    // becomes 250 high and the panel 310.
    if (mFitHeight)
    {
        main->Rehup();
        mContentRect.h = std::min(mContentRect.h, main->mContentHeight);
        h = mContentRect.h + mContentRect.y;
    }
}

CPanelRollout* CPanel::CreateRollout(String title)
{
    CPanelRollout* page = new CPanelRollout;
    page->mTitle = title;
    page->mPanel = this;
    // On a draggable panel the page itself gives up touches while its controls keep theirs, so a
    // touch on bare page area can reach the panel and drag it. mDraggable must be set before a
    // page is created for this to take effect.
    if (mDraggable)
    {
        page->SetFlag(kTouchable, false);
        page->SetFlag(kHitChildrenOutside, true);
    }
    mPages.Add(page);
    return page;
}

// Creates the first page at the first request and pushes it as the bottom of the page stack, where
// going back stops.
CPanelRollout* CPanel::GetMainRollout()
{
    if (!mMainPage)
    {
        mMainPage = CreateRollout(String(""));
        mPageStack.Push(mMainPage);
    }
    return mMainPage;
}

void CPanel::SetName(String name)
{
    mName = name;
    GetMainRollout()->mTitle = name;
}

// Pages are tried in order of creation, and the first match wins when titles repeat.
CPanelRollout* CPanel::FindRollout(String title, bool create)
{
    for (int i = 0; i < mPages.GetCount(); i++)
        if (PanelNameMatches(Page(i)->mTitle, title)) return Page(i);
    return create ? CreateRollout(title) : nullptr;
}

CPanelGroup* CPanel::StartGroup(String name, bool boxed, bool header, bool expanded)
{
    // The style values must be in place before any group or control is laid out with them.
    ApplyDefaults();
    mMainPage = GetMainRollout();
    return mMainPage->StartGroup(name, boxed, header, expanded);
}

CPanelGroup* CPanel::GetCurrentGroup()
{
    return GetMainRollout()->GetCurrentGroup();
}

// ---------------------------------------------------------------------------------------------
// Page changes and the slide
// ---------------------------------------------------------------------------------------------

void CPanel::GoToNextPanel(CPanelRollout* page)
{
    // A request during a slide is dropped, because mLeavingPage can hold only one outgoing page.
    if (IsSliding() || !page || page == mPageStack.Peek()) return;
    DropKeyboard();
    // Taken before the push, while the outgoing page is still on top.
    mLeavingPage = mPageStack.Peek();
    mPageStack.Push(page);
    page->mSpinFactors = ZarnPoint(0.0f, 1.0f);
    page->FocusSpins(true);
    if (page->mParent != this) AddCPU(page);
    page->Resize(mContentRect.x, mContentRect.y, mContentRect.w, mContentRect.h);
    // Starts one panel width to the right of its final place, and the slide then carries it left
    // by exactly that distance.
    page->x += w;
    mSlideDirection = -1.0f;
    mSlideLeft = w;
    SetTakesTouches(mCloseButton, false);
    // The hook runs while mCurrentPage still names the old page. GoToPreviousPanel keeps the same
    // order.
    SwitchToRollout(page, mLeavingPage);
    mCurrentPage = page;
}

// Needs no Resize for the returning page. Every forward slide moved the whole stack left by w, so
// the page below waits one width to the left and the slide right brings it back into place.
void CPanel::GoToPreviousPanel()
{
    // The first page has nowhere to go back to.
    if (IsSliding() || mPageStack.GetTop() < 2) return;
    DropKeyboard();
    mLeavingPage = mPageStack.Pop();
    CPanelRollout* top = mPageStack.Peek();
    if (top->mParent != this) AddCPU(top);
    SwitchToRollout(top, mLeavingPage);
    mCurrentPage = top;
    top->mSpinFactors = ZarnPoint(0.0f, 1.0f);
    top->FocusSpins(true);
    // The pop above was only to reach the page beneath. The outgoing page goes back on the stack
    // so that Core_Update moves it with the others, and it is popped for good when the slide ends.
    mPageStack.Push(mLeavingPage);
    mSlideDirection = 1.0f;
    mSlideLeft = w;
    SetTakesTouches(mCloseButton, false);
}

void CPanel::Core_Update()
{
    if (mSlideLeft > 0.0f)
    {
        // A panel 400 wide moves 20 per update and so takes about 20 updates. The minimum keeps
        // the last step from overshooting, and mFinishSlide covers the whole remainder in one
        // update.
        float step = mFinishSlide ? mSlideLeft : std::min(mSlideLeft, w / 20.0f);
        mFinishSlide = false;
        mSlideLeft -= step;
        // Moves hidden pages deeper in the stack too, which keeps neighbouring pages one width
        // apart for later slides back.
        for (int i = 0; i < mPageStack.GetTop(); i++) mPageStack[i]->x += mSlideDirection * step;
        if (mSlideLeft <= 0.0f)
        {
            mSlideLeft = 0.0f;
            if (mLeavingPage)
            {
                RemoveCPU(mLeavingPage);
                // After going back, the outgoing page is on top and is popped. After going
                // forward, the new page is on top, so the outgoing one stays in the stack to
                // return to. In both cases it remains in mPages, from which the destructor
                // collects it.
                if (mPageStack.GetTop() > 0 && mPageStack.Peek() == mLeavingPage) mPageStack.Pop();
            }
            SetTakesTouches(mCloseButton, true);
            RepositionButton(&mCloseButton, 0);
            // The second argument is 1 while there is a page to go back to and 0 on the first
            // page.
            RepositionButton(&mCloseButton, mPageStack.GetTop() >= 2 ? 1 : 0);
            mLeavingPage = nullptr;
        }
    }
    CPU::Core_Update();
}

// ---------------------------------------------------------------------------------------------
// The close button, killing and dragging
// ---------------------------------------------------------------------------------------------

void CPanel::Notify(void* from)
{
    // Done for every sender, before the close button is singled out.
    mCurrentControl = nullptr;
    DropKeyboard();
    if (from != &mCloseButton) return;
    if (mPageStack.GetTop() >= 2)
    {
        GoToPreviousPanel();
        return;
    }
    // With mApplyWhenKilled set, applying is left to Kill, so closing does not apply the changes
    // twice.
    if (!mApplyWhenKilled)
    {
        ApplyChanges();
        if (mOnApply) mOnApply(this, nullptr);
    }
    PressedDoneButton();
    if (mOnDone) mOnDone(this, nullptr);
    Kill();
}

void CPanel::Kill()
{
    for (int i = 0; i < mPages.GetCount(); i++) Page(i)->UnfocusKeyboard();
    // The IsKilled test keeps a repeated Kill from applying again. Without mApplyWhenKilled, a
    // kill that does not come from the close button applies nothing.
    if (!IsKilled() && mApplyWhenKilled)
    {
        ApplyChanges();
        if (mOnApply) mOnApply(this, nullptr);
    }
    CPU::Kill();
}

// mDragPhase tells the drag callback which event it is seeing: 1 for the start, 0 for a move, -1
// for the end.
void CPanel::TouchStart(int tx, int ty)
{
    if (!mDraggable) return;
    mTouching = true;
    if (!mOnDrag) return;
    mDragPhase = 1;
    mOnDrag(this);
}

void CPanel::TouchMove(int tx, int ty)
{
    if (!mDraggable || !mTouching || !gAppPtr) return;
    // The shift comes from the app's two latest touch points, not from tx and ty. A touch going
    // from (100, 50) to (108, 47) moves the panel by 8 and -3.
    IPoint now = gAppPtr->mTouchPoint;
    IPoint before = gAppPtr->mPreviousTouchPoint;
    x += static_cast<float>(now.x - before.x);
    y += static_cast<float>(now.y - before.y);
    if (!mOnDrag) return;
    mDragPhase = 0;
    mOnDrag(this);
}

void CPanel::TouchEnd(int tx, int ty)
{
    mTouching = false;
    if (!mOnDrag) return;
    mDragPhase = -1;
    mOnDrag(this);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void CPanel::DrawOverlay()
{
    // After the panel's own drawing and its pages: the page titles and buttons, which slide with
    // their pages, also beyond the panel's clip.
    AppGraphicsLink& g = G();
    Graphics* graphics = UIGraphics();
    // A frozen clip is remembered and lifted for this drawing, then frozen again with the same
    // rectangle at the end, so the caller finds its clip state unchanged.
    bool frozen = graphics && graphics->IsClipFrozen();
    ZarnRect frozenRect = frozen ? graphics->GetFrozenClipRect() : ZarnRect();
    if (frozen) graphics->UnfreezeClip();
    g.PushClip();
    // Limits drawing to the panel's width but leaves 10000 units free above and below, so titles
    // can stand outside the panel while sliding pages stay cut off at its sides.
    g.Clip(ZarnRect(0.0f, -10000.0f, w, h + 20000.0f));
    for (int i = mPageStack.GetTop() - 1; i >= 0; i--)
    {
        CPanelRollout* page = mPageStack[i];
        g.PushTranslate();
        // Shifts by the distance between the page's centre and the panel's centre. In a panel 400
        // wide, a page at x 10 with width 380 gives 0 at rest and 400 at the start of a forward
        // slide.
        g.Translate(page->x + page->w / 2.0f - w / 2.0f, 0.0f);
        DrawPanelName(page->mTitle);
        // All pages share the one button object, and only the first argument tells back from
        // close.
        DrawPanelButton(i > 0 ? 1 : 0, &mCloseButton);
        g.PopTranslate();
    }
    g.PopClip();
    if (frozen) graphics->FreezeClip(frozenRect.x, frozenRect.y, frozenRect.w, frozenRect.h);
}

// A list box looks like a rollout row unless a subclass overrides this hook.
void CPanel::DrawControl_Listbox(CPanelControl_Listbox* control)
{
    DrawControl_Rollout(control);
}

// ---------------------------------------------------------------------------------------------
// Controls by name and their values
// ---------------------------------------------------------------------------------------------

CPanelControl* CPanel::FindControl(String path, char separator)
{
    // "Sound|Volume" looks for Volume only on pages titled Sound, while a bare "Volume" searches
    // every page in creation order. Text after a second separator is ignored, so "A|B|C" means B
    // on page A.
    std::string text(path.c());
    size_t cut = text.find(separator);
    std::string title;
    std::string name = text;
    if (cut != std::string::npos)
    {
        title = text.substr(0, cut);
        name = text.substr(cut + 1);
        size_t next = name.find(separator);
        if (next != std::string::npos) name = name.substr(0, next);
    }
    for (int i = 0; i < mPages.GetCount(); i++)
    {
        CPanelRollout* page = Page(i);
        if (cut != std::string::npos && !PanelNameMatches(page->mTitle, FromStdString(title)))
            continue;
        if (CPanelControl* control = page->FindControl(FromStdString(name))) return control;
    }
    return nullptr;
}

CPanelControl* CPanel::FindControl(int id)
{
    for (int i = 0; i < mPages.GetCount(); i++)
        if (CPanelControl* control = Page(i)->FindControl(id)) return control;
    return nullptr;
}

// Sets the control directly and does not itself go through DoControlChanged. An unknown path is
// logged and changes nothing.
void CPanel::SetControlValue(String path, SmartVariable value)
{
    CPanelControl* control = FindControl(path, '|');
    if (!control)
    {
        gConsole.Out("SetControlValue(\"%s\") ... control not found.", path);
        return;
    }
    control->SetValue(value);
}

SmartVariable CPanel::GetControlValue(String path)
{
    CPanelControl* control = FindControl(path, '|');
    if (control) return control->GetValue();
    gConsole.Out("GetControlValue(\"%s\") ... control not found.", path);
    // An unknown path yields an integer zero, which Sync stores in the variable while mReading is
    // set.
    SmartVariable zero;
    zero.FromInt(0);
    return zero;
}

// Lets one list of Sync calls serve both directions, with mReading choosing which. Callers name T
// explicitly because it cannot be deduced from lambdas, and the lambdas must capture nothing to
// convert to these function pointers.
template <class T>
void CPanel::SyncValue(String path, T& variable, T (*read)(SmartVariable const&),
                       SmartVariable (*write)(T const&))
{
    if (mReading)
        variable = read(GetControlValue(path));
    else
        SetControlValue(path, write(variable));
}

void CPanel::Sync(String path, bool& variable)
{
    SyncValue<bool>(
        path, variable, [](SmartVariable const& v) { return v.mBool; },
        [](bool const& b) {
            SmartVariable v;
            v.FromBool(b);
            return v;
        });
}

// Reading keeps the low 8 bits of the integer, so 321 comes back as 65.
void CPanel::Sync(String path, char& variable)
{
    SyncValue<char>(
        path, variable, [](SmartVariable const& v) { return static_cast<char>(v.mInt & 0xFF); },
        [](char const& c) {
            SmartVariable v;
            v.FromInt(c);
            return v;
        });
}

void CPanel::Sync(String path, int& variable)
{
    SyncValue<int>(
        path, variable, [](SmartVariable const& v) { return static_cast<int>(v.mInt); },
        [](int const& n) {
            SmartVariable v;
            v.FromInt(n);
            return v;
        });
}

void CPanel::Sync(String path, float& variable)
{
    SyncValue<float>(
        path, variable, [](SmartVariable const& v) { return v.mFloat; },
        [](float const& f) {
            SmartVariable v;
            v.FromFloat(f);
            return v;
        });
}

void CPanel::Sync(String path, String& variable)
{
    SyncValue<String>(
        path, variable, [](SmartVariable const& v) { return String(v.mText.c()); },
        [](String const& t) { return SmartVariable(t); });
}

void CPanel::DoControlChanged(CPanelControl* control)
{
    bool held = false;
    // While the flag is set, the hook and the listener see mTouchesDown as 0, and the held state
    // is put back after both have run.
    if (mForceNoTouching && gAppPtr)
    {
        held = gAppPtr->mTouchesDown != 0;
        gAppPtr->mTouchesDown = 0;
    }
    ControlChanged(control);
    if (mChangeListener) mChangeListener(this, control);
    if (mForceNoTouching)
    {
        if (gAppPtr) gAppPtr->mTouchesDown = held ? 1 : 0;
        // Cleared here so that the flag covers a single report. It is static, so the next report
        // of any panel uses it up.
        mForceNoTouching = false;
    }
}
