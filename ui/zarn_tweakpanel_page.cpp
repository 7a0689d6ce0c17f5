// CPanelRollout: the page layout, folding, group boxes and separators, look-ups and the saved
// group state.
#include <algorithm>

#include "app/zarn_app.h"
#include "graphics/zarn_font.h"
#include "ui/zarn_tweakpanel.h"

bool PanelNameMatches(String const& stored, String const& text)
{
    // The stored name decides how to compare, so the order of the arguments matters. Unless it is
    // case sensitive, a stored "Volume" also matches "volume".
    return stored.IsCaseSensitive() ? stored.CompareS(text.c()) == 0
                                    : stored.CompareI(text.c()) == 0;
}

CPanelRollout::CPanelRollout()
{
    mTitle = "";
}

CPanelRollout::~CPanelRollout()
{
    Reset();
}

void CPanelRollout::Reset()
{
    // Both pointers refer to groups deleted below, so they are cleared first.
    mCurrentGroup = nullptr;
    mScrollToGroup = nullptr;
    while (mGroups.GetCount() > 0)
    {
        CPanelGroup* group = Group(0);
        mGroups.Remove(0);
        // The header button is a member of the group, so it must leave the page's children before
        // the group is deleted.
        RemoveCPU(&group->mHeaderButton);
        delete group;
    }
    // Deleting a group does not delete its controls, so they are released here from the page's own
    // list.
    while (mControls.GetCount() > 0)
    {
        CPanelControl* control = Control(0);
        mControls.Remove(0);
        RemoveCPU(control);
        if (control->IsHeapOwned()) delete control;
    }
}

void CPanelRollout::Update()
{
    // Changes only raise the flag, so many controls added between two updates cost a single
    // layout.
    if (mNeedsLayout) Rehup();
}

CPanelGroup* CPanelRollout::CreateGroup(String name, bool boxed)
{
    // Adds a group without making it the current one; StartGroup does that on top.
    mNeedsLayout = true;
    CPanelGroup* group = new CPanelGroup;
    group->mPage = this;
    group->mName = name;
    group->mBoxed = boxed;
    mGroups.Add(group);
    return group;
}

CPanelGroup* CPanelRollout::StartGroup(String name, bool boxed, bool header, bool expanded)
{
    CPanelGroup* group = CreateGroup(name, boxed);
    mCurrentGroup = group;
    group->mCollapsible = header;
    group->mExpanded = expanded;
    return group;
}

CPanelGroup* CPanelRollout::GetCurrentGroup()
{
    // Without a current group, an unnamed one is started: boxed, with no header to fold it, and
    // expanded.
    return mCurrentGroup ? mCurrentGroup : StartGroup(String(""), true, false, true);
}

CPanelGroup* CPanelRollout::FindGroup(String name)
{
    for (int i = 0; i < mGroups.GetCount(); i++)
        if (PanelNameMatches(Group(i)->mName, name)) return Group(i);
    return nullptr;
}

CPanelControl* CPanelRollout::FindControl(String name)
{
    for (int i = 0; i < mGroups.GetCount(); i++)
        if (CPanelControl* control = Group(i)->FindControl(name)) return control;
    return nullptr;
}

CPanelControl* CPanelRollout::FindControl(int id)
{
    for (int i = 0; i < mGroups.GetCount(); i++)
        if (CPanelControl* control = Group(i)->FindControl(id)) return control;
    return nullptr;
}

CPanelControl* CPanelRollout::FindControl(int px, int py)
{
    // Areas are relative to the content's corner, so the corner is subtracted from the point after
    // its fraction is cut off. With content at 10.7, 20.2, the point 50, 60 is tested as 40, 40.
    float cx = mPanel ? static_cast<float>(static_cast<int>(mPanel->mContentRect.x)) : 0.0f;
    float cy = mPanel ? static_cast<float>(static_cast<int>(mPanel->mContentRect.y)) : 0.0f;
    for (int i = 0; i < mGroups.GetCount(); i++)
    {
        CPanelGroup* group = Group(i);
        for (int k = 0; k < group->mControls.GetCount(); k++)
            if (group->Control(k)->mArea.ContainsPoint(static_cast<float>(px) - cx,
                                                       static_cast<float>(py) - cy))
                return group->Control(k);
    }
    return nullptr;
}

void CPanelRollout::UnfocusKeyboard()
{
    if (!gAppPtr || !gAppPtr->mKeyboardFocus) return;
    // The focus usually sits on a widget inside a control, so the walk goes up through the parents
    // until it meets one of this page's controls. Focus held elsewhere is left alone.
    for (CPU* c = gAppPtr->mKeyboardFocus; c; c = c->mParent)
    {
        for (int i = 0; i < mControls.GetCount(); i++)
        {
            if (c == Control(i))
            {
                gAppPtr->FocusKeyboard(nullptr);
                return;
            }
        }
    }
}

void CPanelRollout::BackupGroupState(Array<bool>& states)
{
    // A page without groups leaves the array untouched, so a state saved earlier survives.
    if (mGroups.GetCount() == 0) return;
    states.GuaranteeSize(mGroups.GetCount(), false);
    for (int i = 0; i < mGroups.GetCount(); i++) states[i] = Group(i)->mExpanded;
}

void CPanelRollout::RestoreGroupState(Array<bool>& states)
{
    // States are matched by position, so the groups must come back in the same order. With three
    // states and five groups, the last two keep the state they were made with.
    int n = std::min(mGroups.GetCount(), states.Size());
    for (int i = 0; i < n; i++) Group(i)->mExpanded = states[i];
}

// ---------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------

void CPanelRollout::Rehup()
{
    float spacing = mPanel ? mPanel->mControlSpacing : 0.0f;
    float gap = mPanel ? mPanel->mGroupGap : 0.0f;
    float pad = mPanel ? mPanel->mGroupBoxPad : 0.0f;
    float margin = mPanel ? mPanel->mMargin : 0.0f;
    Font* font = mPanel ? mPanel->mPanelFont : nullptr;

    // Rows are placed with the page unscrolled; the position is put back once the new content
    // height is known.
    ZarnPoint saved = mScroll;
    SetPos(0.0f, 0.0f);
    // Cleared before the work, so a request made during the layout is kept for the next Update.
    mNeedsLayout = false;
    // Every control is taken out, and only those of expanded groups are added again below. That is
    // how the rows of a folded group disappear.
    for (int i = 0; i < mControls.GetCount(); i++) RemoveCPU(Control(i));
    float at = margin / 2.0f;
    float column = w - 2.0f * margin;
    for (int g = 0; g < mGroups.GetCount(); g++)
    {
        CPanelGroup* group = Group(g);
        at += gap;
        float headerWidth = 25.0f;
        float titleHeight = 0.0f;
        if (font && group->mName.Len() > 0)
        {
            headerWidth = font->Width(StringUTF8(group->mName)) + 25.0f;
            titleHeight = font->Height(StringUTF8(group->mName));
        }
        at += titleHeight;
        // Starts one unit high, so a folded or empty group still has a rectangle to draw.
        ZarnRect box(margin, at, column, 1.0f);
        int count = group->mControls.GetCount();
        if (group->mExpanded)
        {
            for (int k = 0; k < count; k++)
            {
                CPanelControl* c = group->Control(k);
                float height = c->GetHeight();
                ZarnRect row(margin, at, column, height + spacing);
                c->x = margin;
                c->w = column;
                // Centres the control in its row. At 100, with a height of 35 and a spacing of 6,
                // the row runs from 100 to 141 and the control starts at 103.
                c->y = row.y + row.h / 2.0f - height / 2.0f;
                c->mArea = row;
                if (k == 0)
                {
                    // The first area grows upwards by the spacing and the last one downwards, so
                    // their highlights reach beyond the row. The first area's bottom edge does not
                    // move.
                    c->mArea.y -= spacing;
                    c->mArea.h += spacing;
                }
                if (k == count - 1) c->mArea.h += spacing;
                AddCPU(c);
                // One unit is left between rows for the separator that Draw puts there; nothing
                // follows the last row.
                at = row.y + row.h + (k == count - 1 ? 0.0f : 1.0f);
                box = box.Union(row);
                // Set before the control's Rehup, since ResizeControlButton does nothing without
                // it.
                c->mSized = true;
                c->Rehup();
            }
            // The sliders and text boxes of one alignment set share a left edge.
            for (int s = 0; s < group->mAlignSets.GetCount(); s++)
            {
                auto* set = static_cast<Array<CPanelControl*>*>(group->mAlignSets[s]);
                // Drawn here for the effect on the widgets: the next loop reads their x and w, so
                // the panel's hooks must have run for the whole set first.
                for (int k = 0; k < set->Size(); k++) (*set)[k]->Draw();
            }
            for (int s = 0; s < group->mAlignSets.GetCount(); s++)
            {
                auto* set = static_cast<Array<CPanelControl*>*>(group->mAlignSets[s]);
                // Starts far below any real position, so the largest x wins. Edges at 80 and 120
                // give 120, the one that leaves room for every label.
                float left = -1e30f;
                for (int k = 0; k < set->Size(); k++)
                    if (CPU* widget = (*set)[k]->Widget()) left = std::max(left, widget->x);
                for (int k = 0; k < set->Size(); k++)
                {
                    CPU* widget = (*set)[k]->Widget();
                    if (!widget) continue;
                    // Keeps the right edge in place, so it must run before x is overwritten. With
                    // left = 120, a widget at 80 that is 200 wide becomes 160 wide and still ends
                    // at 280.
                    widget->w = widget->x + widget->w - left;
                    widget->x = left;
                }
            }
        }
        // Always taken out first, so it is not added twice, and a group that can no longer fold
        // loses its button.
        RemoveCPU(&group->mHeaderButton);
        if (group->mCollapsible)
        {
            // The button ends at the top of the box and reaches up two title heights: for a box at
            // 100 and a title of 20 it covers 60 to 100. It uses the box before the padding is
            // added.
            group->mHeaderButton.Resize(box.x, box.y - 2.0f * titleHeight, headerWidth,
                                        2.0f * titleHeight);
            group->mHeaderButton.mNotifyTarget = this;
            AddCPU(&group->mHeaderButton);
        }
        else
        {
            group->mHeaderButton.Resize(-1.0f, -1.0f, -1.0f, -1.0f);
        }
        box.y -= pad;
        box.h += 2.0f * pad;
        group->mRect = box;
        if (group->mExpanded) at += margin;
    }
    // The swipe area is told only when the size really changes. The width is held at 0, and only
    // the height follows the rows.
    if (mContentWidth != 0.0f || mContentHeight != at)
    {
        mContentWidth = 0.0f;
        mContentHeight = at;
        SwipeAreaResized();
    }
    SetPos(saved.x, saved.y);
    if (mScrollToGroup)
    {
        ZarnRect box = mScrollToGroup->mRect;
        float bottom = mScroll.y + h;
        // Scrolls only if the middle of the group lies at or below the bottom of the view. In a
        // view 400 high at scroll 0, a box at 350 that is 200 high has its middle at 450, so the
        // page moves 150 to show its end at 550. A box as tall as the view or taller is brought up
        // only to its middle.
        if (box.y + box.h / 2.0f >= bottom)
        {
            float t = h > box.h ? box.y + box.h : box.y + box.h / 2.0f;
            SetPos(mScroll.x, mScroll.y + (t - bottom));
        }
        mScrollToGroup = nullptr;
    }
}

void CPanelRollout::Notify(void* from)
{
    for (int i = 0; i < mGroups.GetCount(); i++)
    {
        CPanelGroup* group = Group(i);
        if (from != &group->mHeaderButton) continue;
        // The press changes just the state here, and the next Update moves the rows. The group to
        // scroll to is remembered because its new rectangle is not known before that layout.
        // Folding a group does not scroll.
        group->mExpanded = !group->mExpanded;
        mNeedsLayout = true;
        if (mPanel) mPanel->ExpandedGroup(group);
        if (group->mExpanded) mScrollToGroup = group;
    }
}

void CPanelRollout::Draw()
{
    if (!mPanel) return;
    for (int i = 0; i < mGroups.GetCount(); i++)
    {
        CPanelGroup* group = Group(i);
        // A group without a box gets no separators either, and a folded one gets its box alone.
        if (!group->mBoxed) continue;
        mPanel->DrawGroupBox(group->mName, group->mRect, group->mHighlight, group);
        if (!group->mExpanded) continue;
        // Stops one short of the end, so three controls get two lines and a single one gets none.
        // Each line fills the one unit gap that the layout left under the row.
        for (int k = 0; k + 1 < group->mControls.GetCount(); k++)
        {
            ZarnRect a = group->Control(k)->mArea;
            mPanel->DrawControl_Border(ZarnRect(a.x, a.y + a.h, a.w, 1.0f));
        }
    }
}
