// The tweak panel: page changes and the close button, closing and applying, paths and values,
// the page layout and folding, the builders and alignment, every control kind's reports and the
// list box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/zarn_input.h"
#include "platform/platform_test_home.h"
#include "ui/tweakpanel_test_support.h"
#include "ui/ui_test_support.h"

namespace
{

using uitest::LookPanel;
using uitest::UIApp;
using Calls = std::vector<std::string>;

// Builds tweak panels from pages, groups and rows, works them with taps and direct calls, and
// checks the control state and the calls the panel records. A test that taps builds its rows first
// and then calls Open, because taps are aimed at places the layout has set. A tap travels through
// the application to the control, which reports to the panel, and the panel's hooks add entries to
// its calls list in order. Page changes take several updates, so Slide has to run before a control
// on the new page is tapped.
class TweakPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        uitest::MakeFont(font);
        font.mTopOffset = 10.0f;
        panel = new LookPanel(&font);
        panel->Resize(100, 20, 400, 560);
        panel->mContentRect = ZarnRect(0, 30, 400, 530);
        panel->SetName(String("TWEAKS"));
    }
    void TearDown() override
    {
        // A panel that never joined the application is the test's to delete.
        if (panel && !panel->mParent) delete panel;
        app.reset();
    }
    // Joins the panel to the application and then steps and draws, so that its rows have their
    // places before a test taps them. From here on the panel has a parent, and TearDown leaves its
    // deletion to the application.
    void Open()
    {
        app->AddCPU(panel);
        app->Step(2);
        app->DrawFrame();
    }
    // A page change takes 20 updates; 21 is one more than needed.
    void Slide() { app->Step(21); }
    // Converts the centre to screen coordinates at the moment of the tap, so it follows controls
    // that a layout or a slide has moved. Press and release hit the same point, without a drag
    // between them.
    void TapCentre(CPU* cpu)
    {
        ZarnPoint p = cpu->ConvertLocalToScreen(ZarnPoint(cpu->w / 2.0f, cpu->h / 2.0f));
        app->Press(static_cast<int>(p.x), static_cast<int>(p.y));
        app->Release(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Picks the change reports out of the recorded calls and keeps their order. The search starts
    // at position 0, so it matches just the entries that begin with the word.
    Calls Changes()
    {
        Calls out;
        for (std::string const& c : panel->calls)
            if (c.rfind("changed", 0) == 0) out.push_back(c);
        return out;
    }

    std::unique_ptr<UIApp> app;
    Font font;
    LookPanel* panel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------------------------

TEST_F(TweakPanelTest, TheCloseButtonGoesBackOnASubPageAndClosesOnTheFirst)
{
    // The sub page is created before the row that opens it, since AddRollout takes the page as its
    // target.
    CPanelRollout* more = panel->CreateRollout(String("MORE"));
    more->StartGroup(String("EXTRA"), true, false, true)->AddStatic(String("NOTE"));
    panel->StartGroup(String("MAIN"), true, false, true)
        ->AddRollout(String("OPEN"), String(""), more);
    int applied = 0;
    int done = 0;
    panel->mOnApply = [&](CPanel*, void*) { applied++; };
    panel->mOnDone = [&](CPanel*, void*) { done++; };
    Open();
    EXPECT_EQ(panel->calls.front(), "defaults");
    TapCentre(
        &static_cast<CPanelControl_Rollout*>(panel->FindControl(String("OPEN"), '|'))->mRowButton);
    EXPECT_EQ(panel->mCurrentPage, more);
    EXPECT_FALSE(panel->mCloseButton.IsTouchable()) << "no close during the slide";
    // After 19 updates the slide still runs, and the twentieth ends it at x 0.
    app->Step(19);
    EXPECT_TRUE(panel->IsSliding());
    app->Step();
    EXPECT_FALSE(panel->IsSliding()) << "a change takes 20 updates";
    EXPECT_EQ(more->x, 0.0f);
    TapCentre(&panel->mCloseButton);
    Slide();
    EXPECT_EQ(panel->mCurrentPage, panel->mMainPage);
    // The main page itself stays on the stack, so a depth of 1 means there is nothing left to go
    // back to. The next press on the close button therefore closes the panel.
    EXPECT_EQ(panel->mPageStack.GetTop(), 1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(done, 0);
    TapCentre(&panel->mCloseButton);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(panel->IsKilled());
    // The last two entries show the order of a normal close: the values are applied first, then
    // the panel reports that it is done.
    Calls tail(panel->calls.end() - 2, panel->calls.end());
    EXPECT_EQ(tail, (Calls{"apply", "done"}));
}

TEST_F(TweakPanelTest, ASecondPageChangeInTheSameUpdateIsIgnoredAndFinishSlideEndsIt)
{
    CPanelRollout* a = panel->CreateRollout(String("A"));
    CPanelRollout* b = panel->CreateRollout(String("B"));
    Open();
    panel->GoToNextPanel(a);
    // No update lies between the two calls. The first slide is still pending, so this page is
    // neither shown nor pushed: the stack holds the main page and A.
    panel->GoToNextPanel(b);
    EXPECT_EQ(panel->mCurrentPage, a);
    EXPECT_EQ(panel->mPageStack.GetTop(), 2);
    app->Step();
    // The flag takes effect in the next update, which puts the page at its final place without the
    // remaining steps.
    panel->mFinishSlide = true;
    app->Step();
    EXPECT_FALSE(panel->IsSliding());
    EXPECT_EQ(a->x, 0.0f);
}

TEST_F(TweakPanelTest, ApplyWhenKilledAppliesOnceAtTheKill)
{
    // This flag moves the applying from the close to the kill, so "apply" now comes after "done",
    // the reverse of the normal order.
    panel->mApplyWhenKilled = true;
    Open();
    TapCentre(&panel->mCloseButton);
    EXPECT_TRUE(panel->IsKilled());
    Calls tail(panel->calls.end() - 2, panel->calls.end());
    EXPECT_EQ(tail, (Calls{"done", "apply"})) << "the kill after the close applies";
    int applies = 0;
    // The comparison adds 1 for each matching entry, which counts how often the panel applied.
    for (std::string const& c : panel->calls) applies += c == "apply";
    EXPECT_EQ(applies, 1);
    panel->Kill();
    applies = 0;
    for (std::string const& c : panel->calls) applies += c == "apply";
    EXPECT_EQ(applies, 1) << "a second kill applies nothing";
}

TEST_F(TweakPanelTest, PathsSearchTheirPageOrEveryPageInOrder)
{
    CPanelRollout* second = panel->CreateRollout(String("SECOND"));
    CPanelControl* first =
        panel->StartGroup(String("G"), true, false, true)->AddStatic(String("SPEED"));
    // Differs from the first control's name in case alone, so the lookups below show that paths
    // ignore case.
    CPanelControl* other =
        second->StartGroup(String("G"), true, false, true)->AddStatic(String("speed"));
    // Without a page in the path the main page is searched first, and its match wins over the one
    // on SECOND.
    EXPECT_EQ(panel->FindControl(String("SPEED"), '|'), first);
    EXPECT_EQ(panel->FindControl(String("second|SPEED"), '|'), other);
    // A path that names a page stays on it and gives null when nothing there matches.
    EXPECT_EQ(panel->FindControl(String("SECOND|NOPE"), '|'), nullptr);
    EXPECT_EQ(panel->FindControl(CPanelControl::kStatic), first);
}

TEST_F(TweakPanelTest, SyncWritesControlsAndReadsThemBack)
{
    CPanelGroup* g = panel->StartGroup(String("VALUES"), true, false, true);
    g->AddCheckbox(String("ON"), false);
    g->AddSlider(String("GAIN"), 0.0f);
    g->AddTextbox(String("NAME"), String(""), String(""));
    g->AddKeyGrabber(String("KEY"), 44);
    Open();
    bool on = true;
    float gain = 0.5f;
    String name("Robo");
    int key = 4;
    char small = 0;
    // mReading sets the direction of Sync: false writes the variables into the controls, true
    // reads the controls back into the variables.
    panel->mReading = false;
    panel->Sync(String("ON"), on);
    panel->Sync(String("GAIN"), gain);
    panel->Sync(String("NAME"), name);
    panel->Sync(String("KEY"), key);
    EXPECT_EQ(panel->GetControlValue(String("ON")).mText, String("TRUE"));
    EXPECT_EQ(panel->GetControlValue(String("NAME")).mText, String("Robo"));
    // The variables are overwritten before the direction changes, so the old values can only
    // return from the controls.
    on = false;
    gain = 0.0f;
    name = "";
    key = 0;
    panel->mReading = true;
    panel->Sync(String("ON"), on);
    panel->Sync(String("GAIN"), gain);
    panel->Sync(String("NAME"), name);
    panel->Sync(String("KEY"), key);
    EXPECT_TRUE(on);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_EQ(name, String("Robo"));
    EXPECT_EQ(key, 4);
    // A char goes through the int view: 300 reads as 44.
    panel->mReading = false;
    key = 300;
    // The control holds the full 300. Reading it into a char keeps the low byte, 300 - 256 = 44.
    panel->Sync(String("KEY"), key);
    panel->mReading = true;
    panel->Sync(String("KEY"), small);
    EXPECT_EQ(small, 44);
    // A path without a control reads as 0.
    int missing = 7;
    panel->Sync(String("MISSING"), missing);
    EXPECT_EQ(missing, 0);
}

// ---------------------------------------------------------------------------------------------
// The page layout
// ---------------------------------------------------------------------------------------------

TEST_F(TweakPanelTest, RowsAreLaidOutOneUnitApartWithTheSpacingAtTheEnds)
{
    // An empty title takes up no height, which leaves just the rows to measure.
    CPanelGroup* g = panel->StartGroup(String(""), true, false, true);
    CPanelControl* a = g->AddStatic(String("A"));
    CPanelControl* b = g->AddStatic(String("B"));
    CPanelControl* c = g->AddStatic(String("C"));
    Open();
    float const r = panel->mControlSpacing;
    // y = M/2 + G; no title: rows start there.
    float top = panel->mMargin / 2.0f + panel->mGroupGap;
    EXPECT_EQ(a->h, 35.0f) << "the default height";
    // The first area reaches one spacing above its row and one below, so it ends at top + 35 + r,
    // and the next begins one unit further down. Areas in between are 35 + r high; the first and
    // the last have the second spacing.
    EXPECT_EQ(a->mArea.y, top - r);
    EXPECT_EQ(a->mArea.h, 35.0f + 2.0f * r);
    EXPECT_EQ(b->mArea.y, top + 35.0f + r + 1.0f);
    EXPECT_EQ(c->mArea.y, top + 2.0f * (35.0f + r + 1.0f));
    EXPECT_EQ(c->mArea.h, 35.0f + 2.0f * r);
    // The row stands in the middle of its area: half the area's height down, then half the row's
    // height back up.
    EXPECT_EQ(b->y, b->mArea.y + (35.0f + r) / 2.0f - 35.0f / 2.0f);
    EXPECT_EQ(a->x, panel->mMargin);
    EXPECT_EQ(a->w, 400.0f - 2.0f * panel->mMargin);
    EXPECT_EQ(a->mParent, panel->mMainPage);
}

TEST_F(TweakPanelTest, APageWithoutGroupsIsHalfAMarginHigh)
{
    Open();
    EXPECT_EQ(panel->mMainPage->mContentHeight, panel->mMargin / 2.0f);
}

TEST_F(TweakPanelTest, AFoldedGroupKeepsItsTitleAndUnfoldingScrollsItIntoView)
{
    // Twelve groups fill the page, so that the folding group lies below the visible part and
    // unfolding it has to scroll.
    for (int i = 0; i < 12; i++)
        panel->StartGroup(String("FILL"), true, false, true)->AddStatic(String("ROW"));
    CPanelGroup* folding = panel->StartGroup(String("FOLD"), true, true, false);
    CPanelControl* hidden = folding->AddStatic(String("HIDDEN"));
    Open();
    EXPECT_EQ(hidden->mParent, nullptr) << "a folded group's controls are not children";
    EXPECT_GT(folding->mHeaderButton.h, 0.0f);
    float height = panel->mMainPage->mContentHeight;
    // Notify gets the header button directly because the header is out of view and a tap could not
    // reach it.
    panel->mMainPage->Notify(&folding->mHeaderButton);
    EXPECT_EQ(panel->calls.back(), "fold FOLD");
    // The fold is reported at once, but the rows are attached and measured in the update that
    // follows.
    app->Step();
    EXPECT_TRUE(folding->mExpanded);
    EXPECT_EQ(hidden->mParent, panel->mMainPage);
    EXPECT_GT(panel->mMainPage->mContentHeight, height);
    ZarnRect visible = panel->mMainPage->GetVisibleArea();
    EXPECT_LE(folding->mRect.y + folding->mRect.h, visible.y + visible.h + 0.01f)
        << "scrolled into view";
}

TEST_F(TweakPanelTest, TheWheelScrollsTheShownPage)
{
    for (int i = 0; i < 20; i++)
        panel->StartGroup(String("G"), true, false, true)->AddStatic(String("ROW"));
    Open();
    // Wheel steps on a page that fits its view could not move anything, so the test stops here if
    // the content is too short.
    ASSERT_TRUE(panel->mMainPage->CanScroll());
    // Each wheel step is worth 25 units and takes effect without an update: two down give 50, one
    // back up leaves 25.
    app->Wheel(-1);
    app->Wheel(-1);
    EXPECT_EQ(panel->mMainPage->mScroll.y, 50.0f);
    app->Wheel(1);
    EXPECT_EQ(panel->mMainPage->mScroll.y, 25.0f);
}

TEST_F(TweakPanelTest, AHeaderWithoutAPanelFontIsTwentyFiveWideAndFlat)
{
    // Set to null before the group is built and laid out, so the title cannot be measured and the
    // header falls back to a fixed width and no height.
    panel->mFont = nullptr;
    CPanelGroup* g = panel->StartGroup(String("NAMED"), true, true, true);
    g->AddStatic(String("X"));
    Open();
    EXPECT_EQ(g->mHeaderButton.w, 25.0f);
    EXPECT_EQ(g->mHeaderButton.h, 0.0f);
}

TEST_F(TweakPanelTest, RestoringFewerStatesChangesOnlyTheFirstGroups)
{
    for (int i = 0; i < 3; i++) panel->StartGroup(String("G"), true, true, true);
    Open();
    CPanelRollout* page = panel->mMainPage;
    Array<bool> saved;
    page->BackupGroupState(saved);
    EXPECT_EQ(saved.Size(), 3);
    Array<bool> fewer;
    fewer.Add(false);
    // The list has one entry for three groups. The first group folds, the ones after it keep their
    // state, and no layout is left pending.
    page->RestoreGroupState(fewer);
    EXPECT_FALSE(page->Group(0)->mExpanded);
    EXPECT_TRUE(page->Group(1)->mExpanded);
    EXPECT_FALSE(page->mNeedsLayout);
}

// ---------------------------------------------------------------------------------------------
// Builders and alignment
// ---------------------------------------------------------------------------------------------

TEST_F(TweakPanelTest, BuildersGiveDefaultsAndAlignmentSetsShareALeftEdge)
{
    CPanelGroup* g = panel->StartGroup(String("G"), true, false, true);
    CPanelControl* fixed = new CPanelControl;
    // A control that brings its own height keeps it; the default of 35 is for those that have
    // none.
    fixed->h = 50.0f;
    g->AddControl(fixed);
    EXPECT_EQ(fixed->h, 50.0f);
    CPanelControl* label = g->AddStatic(String("LABEL"));
    EXPECT_EQ(label->mTextColor.a, 1.0f) << "a transparent panel colour is not handed on";
    EXPECT_EQ(label->mTextColor.r, 0.0f);
    CPanelControl_Slider* slider = g->AddSlider(String("Volume"), 0.5f);
    CPanelControl_Textbox* box = g->AddTextbox(String("Title"), String("x"), String("abc"));
    // The third argument of AddTextbox lists the allowed characters, and giving one switches the
    // allowing filter on.
    EXPECT_EQ(box->mTextBox.mFilter & TextBox::kFilterAllow, TextBox::kFilterAllow);
    EXPECT_EQ(box->h, static_cast<float>(box->mTextBox.mInsetY) + 12.0f + 5.0f)
        << "inset, line height and 5";
    // An empty list of names creates no set at all.
    g->Align(String(""));
    EXPECT_EQ(g->mAlignSets.GetCount(), 0);
    // Names are separated by a bar and matched without regard to case, so "VOLUME" finds the
    // slider called "Volume".
    g->Align(String("VOLUME|title"));
    ASSERT_EQ(g->mAlignSets.GetCount(), 1);
    EXPECT_EQ(static_cast<Array<CPanelControl*>*>(g->mAlignSets[0])->Size(), 2);
    CPanelControl_Radiobutton* r1 = g->AddRadiobutton(String("R1"), true);
    CPanelControl_Radiobutton* r2 = g->AddRadiobutton(String("R2"), true);
    EXPECT_TRUE(r1->mCheckBox.IsChecked());
    EXPECT_TRUE(r2->mCheckBox.IsChecked()) << "adding does not switch the others off";
    // The look puts the slider at half the row and the box at half the row too; push the box
    // right and see both meet at the larger x.
    Open();
    box->mTextBox.x += 30.0f;
    // Recorded before the new layout. Aligning may move the slider's left edge, but x + w has to
    // stay the same, so its width makes up the difference.
    float right = slider->mSlider.x + slider->mSlider.w;
    panel->mMainPage->mNeedsLayout = true;
    app->Step();
    PointerList<void*> radios;
    // The label is put in on purpose: GetControls empties the list before filling it, so the count
    // is 2 and not 3. A kind no control has leaves the list empty.
    radios.Add(label);
    g->GetControls(CPanelControl::kRadiobutton, radios);
    EXPECT_EQ(radios.GetCount(), 2);
    g->GetControls(99, radios);
    EXPECT_EQ(radios.GetCount(), 0);
    EXPECT_EQ(slider->mSlider.x + slider->mSlider.w, right) << "right edges stay";
    CPanelGroup* empty = panel->StartGroup(String("EMPTY"), true, false, true);
    empty->Align(String("nothing"));
    empty->ClearControls();
    EXPECT_EQ(empty->mAlignSets.GetCount(), 0);
    // Clearing a group also takes its controls off the page, so the page's own list ends up empty
    // too.
    g->ClearControls();
    EXPECT_EQ(g->mControls.GetCount(), 0);
    EXPECT_EQ(panel->mMainPage->mControls.GetCount(), 0);
}

TEST_F(TweakPanelTest, ASliderKeepsTheDefaultHeightWithoutAUsableTemplateHeight)
{
    struct Case
    {
        float templateHeight;
        float want;
    };
    // A template height of 20 gives 20 plus twice the spacing of 2, which is 24. Heights of 0 and
    // 700 are not usable and leave the default of 35.
    for (Case c : {Case{0.0f, 35.0f}, Case{700.0f, 35.0f}, Case{20.0f, 24.0f}})
    {
        // Without SetDefaults the control spacing keeps its default of 2.
        LookPanel fresh(&font);
        // Marks the defaults as already set, so the template height assigned next is the one
        // AddSlider works with.
        fresh.mDefaultsApplied = true;
        fresh.mSliderTemplate.h = c.templateHeight;
        CPanelControl_Slider* s =
            fresh.StartGroup(String("G"), true, false, true)->AddSlider(String("S"), 0.0f);
        EXPECT_EQ(s->h, c.want) << c.templateHeight;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------------

TEST_F(TweakPanelTest, TheChangeReportHidesHeldTouchesOnlyWhenAsked)
{
    CPanelControl* c = panel->StartGroup(String("G"), true, false, true)->AddStatic(String("C"));
    int seen = -1;
    // Reads the number of touches while the report runs, which is when the hiding has to show.
    panel->mChangeListener = [&](CPanel*, void*) { seen = app->mTouchesDown; };
    struct Case
    {
        bool flag;
        int down, seen, after;
    };
    // With the flag, two held touches read as 0 during the report and come back as 1, not 2, while
    // no touches stay at 0. Without the flag the number is left alone.
    for (Case k : {Case{true, 2, 0, 1}, Case{true, 0, 0, 0}, Case{false, 2, 2, 2}})
    {
        // The flag belongs to the class, not to one panel, and a report clears it, so it is set
        // again for every case.
        CPanel::mForceNoTouching = k.flag;
        app->mTouchesDown = k.down;
        panel->DoControlChanged(c);
        EXPECT_EQ(seen, k.seen);
        EXPECT_EQ(app->mTouchesDown, k.after);
        EXPECT_FALSE(CPanel::mForceNoTouching);
    }
    // No finger is really down, so the number is put back before the application is torn down.
    app->mTouchesDown = 0;
}

TEST_F(TweakPanelTest, CheckBoxesAndButtonsReportAsTheyShould)
{
    CPanelGroup* g = panel->StartGroup(String("G"), true, false, true);
    CPanelControl_Checkbox* check = g->AddCheckbox(String("CHECK"), false);
    CPanelControl_Button* button = g->AddButton(String("PRESS"));
    int heard = 0;
    panel->mChangeListener = [&](CPanel*, void*) { heard++; };
    Open();
    // One tap on a check box runs the panel's own hook twice but the listener once. A button runs
    // the hook once and the listener not at all.
    TapCentre(&check->mCheckBox);
    EXPECT_EQ(Changes(), (Calls{"changed CHECK", "changed CHECK"}));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(check->GetValue().mText, String("TRUE"));
    panel->calls.clear();
    heard = 0;
    TapCentre(button);
    EXPECT_EQ(Changes(), (Calls{"changed PRESS"}));
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(panel->mCurrentControl, button);
}

TEST_F(TweakPanelTest, RadioButtonsReportTheOneSwitchedOffFirst)
{
    CPanelGroup* g = panel->StartGroup(String("G"), true, false, true);
    CPanelControl_Radiobutton* a = g->AddRadiobutton(String("A"), true);
    CPanelControl_Radiobutton* b = g->AddRadiobutton(String("B"), false);
    Open();
    // Tapping the button that is already on reports it again and does not switch it off.
    TapCentre(&a->mCheckBox);
    EXPECT_EQ(Changes(), (Calls{"changed A"}));
    EXPECT_TRUE(a->mCheckBox.IsChecked());
    panel->calls.clear();
    // Switching to B changes both buttons. The one going off is reported first, so a handler for A
    // runs before the one for B.
    TapCentre(&b->mCheckBox);
    EXPECT_EQ(Changes(), (Calls{"changed A", "changed B"}));
    EXPECT_FALSE(a->mCheckBox.IsChecked());
    EXPECT_TRUE(b->mCheckBox.IsChecked());
}

TEST_F(TweakPanelTest, ASliderValueIsSnappedWhileTheThumbStaysWhereItWasPut)
{
    CPanelControl_Slider* s =
        panel->StartGroup(String("G"), true, false, true)->AddSlider(String("S"), 0.0f);
    s->mSlider.mStep = 0.25f;
    SmartVariable v;
    // 0.3 is 1.2 steps of 0.25 and snaps to one step. The snapped 0.25 is what GetValue and its
    // text give, while mNormalized keeps the 0.3 for the thumb.
    v.FromFloat(0.3f);
    s->SetValue(v);
    EXPECT_FLOAT_EQ(s->mSlider.mNormalized, 0.3f);
    EXPECT_FLOAT_EQ(*s->mSlider.mValue, 0.25f);
    EXPECT_FLOAT_EQ(s->GetValue().mFloat, 0.25f);
    EXPECT_EQ(s->GetValue().mText, String("0.25"));
}

TEST_F(TweakPanelTest, AButtonHighlightsItsAreaOnlyWhileHeld)
{
    CPanelGroup* g = panel->StartGroup(String("G"), true, false, true);
    CPanelControl_Button* button = g->AddButton(String("HOLD"));
    CPanelControl* plain = g->AddStatic(String("PLAIN"));
    Open();
    ZarnPoint p = button->ConvertLocalToScreen(ZarnPoint(10, 10));
    // The press is held over an update, because the highlight is set while the group updates and
    // not by the press itself.
    app->Press(static_cast<int>(p.x), static_cast<int>(p.y));
    app->Step();
    EXPECT_EQ(g->mHighlight.y, button->mArea.y);
    app->Release(static_cast<int>(p.x), static_cast<int>(p.y));
    app->Step();
    // A width of -1 means that no area is highlighted.
    EXPECT_EQ(g->mHighlight.w, -1.0f);
    EXPECT_FALSE(plain->mHighlighting);
}

TEST_F(TweakPanelTest, AKeyGrabberRowTakesTheNextKey)
{
    CPanelControl_Keygrabber* k =
        panel->StartGroup(String("G"), true, false, true)->AddKeyGrabber(String("JUMP"), 44);
    Open();
    EXPECT_EQ(k->mKeyName, gInputPtr->GetKeyName(44));
    TapCentre(k);
    EXPECT_TRUE(k->mGrabbing);
    // The updates here and between press and release let the grabber see the key go down and up
    // again; it is done once the key has been released.
    app->Step(3);
    app->Key(4, true);
    app->Step(3);
    app->Key(4, false);
    app->Step(3);
    EXPECT_FALSE(k->mGrabbing);
    EXPECT_EQ(k->mKey, 4);
    EXPECT_EQ(k->mKeyName, gInputPtr->GetKeyName(4));
    // The whole grab counts as one change, however many updates it took.
    EXPECT_EQ(Changes(), (Calls{"changed JUMP"}));
}

// ---------------------------------------------------------------------------------------------
// The list box
// ---------------------------------------------------------------------------------------------

TEST_F(TweakPanelTest, AListBoxOpensItsChoicesAndTakesThePick)
{
    CPanelControl_Listbox* list =
        panel->StartGroup(String("G"), true, false, true)
            ->AddListbox(String("MODE"), String("EASY,NORMAL,HARD"), 1, ',');
    // The test stops here on a wrong count, because it later uses the choice at index 2.
    ASSERT_EQ(list->mChoices.GetCount(), 3);
    EXPECT_EQ(list->mText, String("NORMAL"));
    SmartVariable v = list->GetValue();
    EXPECT_EQ(v.mInt, 1);
    EXPECT_EQ(v.mText, String("NORMAL"));
    // The choices live on a page of their own that carries the row's name as its title.
    EXPECT_EQ(list->mTarget->mTitle, String("MODE"));
    Open();
    TapCentre(&list->mRowButton);
    // The choices can be tapped only once their page has slid in; the draw after it brings their
    // places up to date.
    Slide();
    EXPECT_EQ(panel->mCurrentPage, list->mTarget);
    app->DrawFrame();
    // Drops the reports from opening the list, so what remains comes from the pick alone.
    panel->calls.clear();
    TapCentre(list->mChoices[2]->mButton);
    EXPECT_EQ(Changes(), (Calls{"changed MODE"})) << "the choice row itself never hears the press";
    EXPECT_EQ(list->mText, String("HARD"));
    EXPECT_EQ(list->GetValue().mInt, 2);
    // The pick is taken over at once, but going back to the main page is another slide.
    Slide();
    EXPECT_EQ(panel->mCurrentPage, panel->mMainPage);
}

TEST_F(TweakPanelTest, ListItemsEndAtAnEmptyOneAndAnIndexOutsideLeavesTheTextEmpty)
{
    CPanelGroup* g = panel->StartGroup(String("G"), true, false, true);
    // The empty item between the two bars ends the list, so B is not added.
    CPanelControl_Listbox* cut = g->AddListbox(String("CUT"), String("A||B"), 0, '|');
    EXPECT_EQ(cut->mChoices.GetCount(), 1);
    // The index is kept as given even though it selects nothing. The row shows no text, and the
    // value's text is the number itself, such as "5".
    for (int selected : {-1, 5})
    {
        CPanelControl_Listbox* list = g->AddListbox(String("L"), String("A|B"), selected, '|');
        EXPECT_EQ(list->mText, String(""));
        SmartVariable v = list->GetValue();
        EXPECT_EQ(v.mInt, selected);
        EXPECT_EQ(v.mText, Sprintf("%d", selected));
    }
}

TEST_F(TweakPanelTest, APictureListBoxTakesThePickedPictureAndItsHeight)
{
    // The list box points at these sprites and does not copy them, as the address checks below
    // show, so they have to outlive it.
    Sprite face;
    uitest::MakeSprite(face, 60, 40, 30);
    Array<Sprite> pictures;
    uitest::MakeSprite(pictures.Element(0), 61, 40, 50);
    uitest::MakeSprite(pictures.Element(1), 62, 40, 20);
    CPanelControl_Listbox* list =
        panel->StartGroup(String("G"), true, false, true)->AddListbox(face, pictures, 1);
    // The row starts with the height of the face, 30, and not with the 20 of the picture at the
    // initial index 1.
    EXPECT_EQ(list->h, 30.0f);
    EXPECT_EQ(list->mSprite, &face) << "the initial index selects no picture";
    Open();
    TapCentre(&list->mRowButton);
    Slide();
    app->DrawFrame();
    TapCentre(list->mChoices[0]->mButton);
    EXPECT_EQ(list->mSprite, &pictures.Element(0));
    // Picking the first picture changes the row's height from 30 to the 50 of that picture.
    EXPECT_EQ(list->h, 50.0f);
    SmartVariable v = list->GetValue();
    EXPECT_EQ(v.mInt, 0);
    EXPECT_EQ(v.mText, String(""));
}

}  // namespace
