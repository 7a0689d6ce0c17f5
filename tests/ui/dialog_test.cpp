// The paged Dialog: the look, the content rectangle, the row layout and its group frames, the
// frame's buttons, the slides between pages, the back button, and the simple rows' touches.
#include "ui/dialog_test_support.h"

#include "graphics/zarn_font.h"

namespace
{

using uitest::DialogFixture;
using uitest::FixedRow;

using Reports = std::vector<std::string>;

// The insets leave 592 - 2 * 46 = 500 units of width and 349 - 96 - 38 = 215 of height. The page
// takes over that rectangle, and a row added to it gets its full width.
TEST_F(DialogFixture, TheSheetsInsetsGiveTheContentRectangleAndTheRowWidth)
{
    EXPECT_EQ(bundle.loads, 1);
    ZarnRect c = dialog->mContentRect;
    EXPECT_EQ(c.x, 46.0f);
    EXPECT_EQ(c.y, 96.0f);
    EXPECT_EQ(c.w, 500.0f);
    EXPECT_EQ(c.h, 215.0f);
    EXPECT_EQ(dialog->mFont, &bundle.mTextFont);
    EXPECT_EQ(dialog->mTitleFont, &bundle.mTitleFont);
    EXPECT_EQ(dialog->mWidgetBorder, ZarnPoint(10, 10));
    EXPECT_EQ(dialog->mPanelMargin, 14.0f);
    EXPECT_EQ(dialog->mClickableColor.r, bundle.mColor3.r);
    DialogPanel* panel = dialog->MakeNewPanel(String("SETTINGS"), true);
    EXPECT_EQ(panel->x, 46.0f);
    EXPECT_EQ(panel->w, 500.0f);
    EXPECT_EQ(panel->h, 215.0f);
    EXPECT_EQ(dialog->mCurrentPanel, panel);
    EXPECT_TRUE(panel->IsVisible());
    for (bool grouped : {true, false})
    {
        // Initialize sets the height to 20. A grouped row then gets the widget border of 10 above
        // and below, 20 + 2 * 10 = 40, while an ungrouped row keeps its 20.
        DialogWidget* row = panel->Add(new FixedRow("row", 20, grouped));
        EXPECT_EQ(row->w, 500.0f);
        EXPECT_EQ(row->h, grouped ? 40.0f : 20.0f);
    }
    EXPECT_EQ(panel->Add(nullptr), nullptr);
}

// With no bundle set there is no content rectangle, so the page falls back to 10 units on each
// side: 300 - 20 = 280 by 200 - 20 = 180. A page made with false stays hidden, takes no touches
// and does not become the current one.
TEST_F(DialogFixture, ADialogWithoutContentRectangleInsetsTenUnits)
{
    uitest::RecordingDialog* plain = new uitest::RecordingDialog;
    plain->Resize(0, 0, 300, 200);
    DialogPanel* panel = plain->MakeNewPanel(String("P"), false);
    EXPECT_EQ(panel->x, 10.0f);
    EXPECT_EQ(panel->y, 10.0f);
    EXPECT_EQ(panel->w, 280.0f);
    EXPECT_EQ(panel->h, 180.0f);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(panel->IsTouchable());
    EXPECT_EQ(plain->mCurrentPanel, nullptr);
    app->AddCPU(plain);
}

// Rows are stacked from the margin of 14 with one unit after each: the header ends at 14 + 16 =
// 30, so the rows start at 31, 31 + 41 = 72 and 113. The frame spans three rows and two gaps, 3 *
// 40 + 2 = 122. The content height is 113 + 40 + 1 + 14 = 168, less than the page's 215, so
// nothing scrolls.
TEST_F(DialogFixture, AHeaderAndThreeGroupedRowsMakeOneFrameWithTwoSeparators)
{
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogWidget* header = panel->Add(new FixedRow("header", 16, false));
    DialogWidget* rows[3];
    for (DialogWidget*& row : rows) row = panel->Add(new FixedRow("row", 20, true));
    EXPECT_EQ(header->y, 14.0f);
    EXPECT_EQ(rows[0]->y, 31.0f);
    EXPECT_EQ(rows[1]->y, 72.0f);
    EXPECT_EQ(rows[2]->y, 113.0f);
    for (DialogWidget* row : rows) EXPECT_EQ(row->h, 40.0f);
    ASSERT_EQ(panel->mGroupRegion.GetCount(), 1);
    ZarnRect const* frame = panel->mGroupRegion.GetPiece(0);
    EXPECT_EQ(frame->x, 0.0f);
    EXPECT_EQ(frame->y, 31.0f);
    EXPECT_EQ(frame->w, 500.0f);
    EXPECT_EQ(frame->h, 122.0f);
    EXPECT_TRUE(rows[0]->mSeparator);
    EXPECT_TRUE(rows[1]->mSeparator);
    EXPECT_FALSE(rows[2]->mSeparator);
    EXPECT_FALSE(header->mSeparator);
    EXPECT_EQ(panel->mContentHeight, 168.0f);
    EXPECT_FALSE(panel->CanScroll());
}

// A frame covers one run of neighbouring grouped rows, so the ungrouped row c splits b and d into
// two frames. A row gets a separator only when the next row is in the same frame.
TEST_F(DialogFixture, AGroupedRowBetweenTwoHeadersFramesItselfWithoutASeparator)
{
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    panel->Add(new FixedRow("a", 16, false));
    DialogWidget* alone = panel->Add(new FixedRow("b", 20, true));
    panel->Add(new FixedRow("c", 16, false));
    panel->Add(new FixedRow("d", 20, true));
    ASSERT_EQ(panel->mGroupRegion.GetCount(), 2);
    EXPECT_EQ(panel->mGroupRegion.GetPiece(0)->h, 40.0f);
    EXPECT_FALSE(alone->mSeparator);
}

TEST_F(DialogFixture, ASpacerIsTenUnitsAndDrawsNothing)
{
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogWidget* spacer = panel->Add(new DialogGroupSpacer);
    EXPECT_EQ(spacer->h, 10.0f);
    EXPECT_FALSE(spacer->IsGrouped());
    EXPECT_TRUE(spacer->IsTouchable());
    EXPECT_EQ(panel->mContentHeight, 14.0f + 11.0f + 14.0f);
}

TEST_F(DialogFixture, TheFramePlacesTheDoneButtonAndTheArrow)
{
    dialog->MakeNewPanel(String("P"), true);
    Open();
    Button& done = dialog->mDoneButton;
    // The strip below the content (x 96, y 321, 400 by 18) centred, moved by (20, -5).
    EXPECT_EQ(done.w, 100.0f);
    EXPECT_EQ(done.h, 44.0f);
    // The strip's centre is (96 + 200, 321 + 9) = (296, 330). The button keeps its own size and is
    // centred on the shifted point (316, 325), so its corner is at (266, 303).
    EXPECT_EQ(done.x + done.w / 2.0f, 296.0f + 20.0f);
    EXPECT_EQ(done.y + done.h / 2.0f, 330.0f - 5.0f);
    EXPECT_TRUE(done.IsVisible());
    Button& arrow = dialog->mPrevArrow;
    EXPECT_EQ(arrow.x, 35.0f);
    EXPECT_EQ(arrow.y, 20.0f);
    EXPECT_EQ(arrow.w, 70.0f);
    EXPECT_EQ(arrow.h, 70.0f);
    // The arrow leads back to an earlier page, so it is hidden and untouchable while the first
    // page shows. It reports on press, so a slide back starts before the finger is lifted.
    EXPECT_FALSE(arrow.IsVisible());
    EXPECT_FALSE(arrow.IsTouchable());
    EXPECT_TRUE(arrow.mNotifyOnPress);
    EXPECT_FALSE(arrow.mNotifyOnRelease);
    EXPECT_EQ(dialog->mSlideStep, 592.0f / 20.0f);
}

TEST_F(DialogFixture, TheDoneButtonClosesTheDialogUnlessItIsKeptOpen)
{
    dialog->MakeNewPanel(String("P"), true);
    Open();
    Button& done = dialog->mDoneButton;
    // The dialog sits at (0, 0), so the button's own position can be used as application
    // coordinates.
    int cx = static_cast<int>(done.x + done.w / 2.0f);
    int cy = static_cast<int>(done.y + done.h / 2.0f);
    // Done is called in both rounds and returns true in both; mKeepOpen alone decides whether the
    // dialog is then killed.
    dialog->mKeepOpen = true;
    app->Press(cx, cy);
    app->Release(cx, cy);
    EXPECT_EQ(dialog->reports, Reports{"done"});
    EXPECT_FALSE(dialog->IsKilled());
    dialog->mKeepOpen = false;
    app->Press(cx, cy);
    app->Release(cx, cy);
    EXPECT_TRUE(dialog->IsKilled());
}

TEST_F(DialogFixture, NextPanelSlidesInAndTheArrowOrEscapeSlidesBack)
{
    DialogPanel* first = dialog->MakeNewPanel(String("FIRST"), true);
    DialogPanel* second = dialog->MakeNewPanel(String("SECOND"), false);
    Open();
    float step = dialog->mSlideStep;
    // With a step of 592 / 20 = 29.6 the outgoing page is narrowed to 470.4 and its drawing
    // shifted left by the same step. The incoming page starts at the right edge of the content, 46
    // + 500 = 546, still without any width.
    dialog->NextPanel(second);
    // The first step happens in the call.
    EXPECT_EQ(first->w, 500.0f - step);
    EXPECT_EQ(first->mDrawOffset.x, -step);
    EXPECT_EQ(second->x, 546.0f);
    EXPECT_EQ(second->w, 0.0f);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(dialog->mSlideDirection, -1);
    // A second request during the slide is refused.
    dialog->NextPanel(first);
    dialog->PreviousPanel();
    EXPECT_EQ(dialog->mIncomingPanel, second);
    int updates = 0;
    // Crossing 500 units at 29.6 each takes 17 steps, so fewer than 20 updates are enough. The cap
    // of 40 turns a slide that does not end into a failure and not a hang.
    while (dialog->IsSliding() && updates < 40)
    {
        app->Step();
        updates++;
    }
    EXPECT_LT(updates, 20);
    EXPECT_EQ(dialog->mCurrentPanel, second);
    EXPECT_EQ(second->x, 46.0f);
    EXPECT_EQ(second->w, 500.0f);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(first->w, 0.0f);
    EXPECT_EQ(dialog->mPanelStack.GetTop(), 1);
    EXPECT_TRUE(dialog->mPrevArrow.IsVisible());
    EXPECT_TRUE(dialog->mPrevArrow.IsTouchable());

    // The arrow slides back and hides itself.
    app->Press(70, 55);
    EXPECT_EQ(dialog->mSlideDirection, 1);
    EXPECT_EQ(dialog->mCurrentPanel, first);
    EXPECT_FALSE(dialog->mPrevArrow.IsVisible());
    EXPECT_FALSE(dialog->mPrevArrow.IsPressed());
    app->Release(70, 55);
    app->Step(25);
    EXPECT_FALSE(dialog->IsSliding());
    EXPECT_EQ(first->w, 500.0f);
    EXPECT_EQ(first->mDrawOffset.x, 0.0f);
    EXPECT_FALSE(second->IsVisible());

    // Escape on a later page slides back; on the first it presses the done button.
    dialog->NextPanel(second);
    app->Step(25);
    app->BackKey();
    EXPECT_EQ(dialog->mSlideDirection, 1);
    app->Step(25);
    EXPECT_TRUE(dialog->reports.empty() || dialog->reports.back() != "done");
    app->BackKey();
    EXPECT_EQ(dialog->reports.back(), "done");
    EXPECT_TRUE(dialog->IsKilled());
}

// Ten rows need 14 + 10 * 41 + 14 = 438 units in a page of 215, so an offset of 50 is within
// range. The slides narrow the page to no width and widen it again, which must neither reset the
// scroll nor lay the rows out as if it were 0.
TEST_F(DialogFixture, APageLeftScrolledComesBackAtTheSameOffset)
{
    DialogPanel* first = dialog->MakeNewPanel(String("FIRST"), true);
    DialogPanel* second = dialog->MakeNewPanel(String("SECOND"), false);
    for (int i = 0; i < 10; i++) first->Add(new FixedRow("row", 20, true));
    Open();
    ASSERT_TRUE(first->CanScroll());
    first->SetPos(0, 50);
    DialogWidget* top = first->GetWidget(0);
    EXPECT_EQ(top->y, 14.0f - 50.0f);
    dialog->NextPanel(second);
    app->Step(25);
    dialog->PreviousPanel();
    app->Step(25);
    EXPECT_EQ(first->mScroll.y, 50.0f);
    EXPECT_EQ(top->y, 14.0f - 50.0f);
    // Adding a row to a scrolled page keeps the rows where the scroll puts them.
    first->Add(new FixedRow("late", 20, true));
    EXPECT_EQ(top->y, 14.0f - 50.0f);
}

TEST_F(DialogFixture, ACheckBoxToggledByATapReportsOnce)
{
    bool value = false;
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogCheckbox* box =
        static_cast<DialogCheckbox*>(panel->Add(new DialogCheckbox(String("SOUND"), &value)));
    EXPECT_EQ(box->mID, 100002);
    EXPECT_EQ(box->mCursor, 2);
    Open();
    // The box writes through the pointer it was given, so the tap shows in value at once. The
    // dialog hears a single change report, with no click report before it.
    Tap(box, 30, 10);
    EXPECT_TRUE(value);
    EXPECT_EQ(dialog->reports, Reports{"changed SOUND"});
    // A release outside the row, or on its very edge, changes nothing.
    IPoint p = At(box, 30, 10);
    app->Press(p.x, p.y);
    app->Release(p.x, p.y + 200);
    Tap(box, 0, 10);
    EXPECT_TRUE(value);
    EXPECT_EQ(dialog->reports.size(), 1u);
}

TEST_F(DialogFixture, AVerticalDragOnAScrollablePageHandsTheTouchToThePage)
{
    bool value = false;
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogWidget* box = panel->Add(new DialogCheckbox(String("C"), &value));
    for (int i = 0; i < 10; i++) panel->Add(new FixedRow("row", 20, true));
    Open();
    ASSERT_TRUE(panel->CanScroll());
    IPoint p = At(box, 30, 10);
    // Exactly the margin: the row keeps the touch.
    app->Press(p.x, p.y);
    app->Move(p.x, p.y + 5);
    EXPECT_TRUE(box->mArmed);
    // One unit more: the page takes over and scrolls with the following moves.
    app->Move(p.x, p.y + 6);
    EXPECT_FALSE(box->mArmed);
    EXPECT_TRUE(panel->mTouching);
    EXPECT_TRUE(box->IsTouchable());
    app->Move(p.x, p.y - 20);
    app->Step();
    EXPECT_GT(panel->mScroll.y, 0.0f);
    app->Release(p.x, p.y - 20);
    EXPECT_FALSE(value);
    EXPECT_TRUE(dialog->reports.empty());
    // Sideways drags never hand over.
    panel->SetPos(0, 0);
    // Scroll and speed left over from the drag are cleared and the row's position is read afresh,
    // so that the next press hits the box and not the place where it used to be.
    panel->mVelocity = ZarnPoint();
    app->Step();
    p = At(box, 30, 10);
    app->Press(p.x, p.y);
    app->Move(p.x + 60, p.y);
    EXPECT_TRUE(box->mArmed);
    // The release is 30 + 60 = 90 units from the left, still inside the 500 wide row, so it
    // toggles the box.
    app->Release(p.x + 60, p.y);
    EXPECT_TRUE(value);
}

TEST_F(DialogFixture, OnAPageThatFitsNoDragHandsOver)
{
    bool value = false;
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogWidget* box = panel->Add(new DialogCheckbox(String("C"), &value));
    Open();
    ASSERT_FALSE(panel->CanScroll());
    // The press starts 2 units below the top edge, so that 15 units of movement, three times the
    // margin of 5, still end inside the row and the release can toggle it.
    IPoint p = At(box, 30, 2);
    app->Press(p.x, p.y);
    app->Move(p.x, p.y + 15);
    EXPECT_TRUE(box->mArmed);
    app->Release(p.x, p.y + 15);
    EXPECT_TRUE(value);
}

TEST_F(DialogFixture, ButtonRowsReportToTheirTargetOrToTheDialog)
{
    class Target : public CPU
    {
    public:
        void Notify(void* sender) override { heard = sender; }
        void* heard = nullptr;
    };
    Target* target = new Target;
    target->Resize(0, 0, 0, 0);
    app->AddCPU(target);
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogPanel* other = dialog->MakeNewPanel(String("OTHER"), false);
    DialogWidget* plain = panel->Add(new DialogButton(String("RESET"), true, nullptr));
    DialogWidget* aimed = panel->Add(new DialogButton(String("AIMED"), false, target));
    DialogWidget* next = panel->Add(new DialogNextPanel(String("MORE"), String("3"), other));
    Open();
    // A row with a target notifies that target with itself as the sender and passes the dialog by.
    // Without one, the dialog hears both ClickControl and ChangedControl.
    Tap(aimed, 30, 10);
    EXPECT_EQ(target->heard, aimed);
    EXPECT_TRUE(dialog->reports.empty());
    Tap(plain, 30, 10);
    EXPECT_EQ(dialog->reports, (Reports{"click RESET", "changed RESET"}));
    dialog->reports.clear();
    Tap(next, 30, 10);
    EXPECT_EQ(dialog->reports, Reports{"next OTHER"});
    EXPECT_EQ(dialog->mIncomingPanel, other);
}

TEST_F(DialogFixture, HeadersTakeTheHeaderFontAndLetTapsThrough)
{
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogWidget* header = panel->Add(new DialogGroupHeader(String("AUDIO"), false));
    EXPECT_EQ(header->mFont, &bundle.mHeaderFont);
    EXPECT_FALSE(header->IsTouchable());
    EXPECT_FALSE(header->IsGrouped());
    // The panel fills the unset colour with the dialog's font colour before Initialize.
    EXPECT_EQ(header->mColor.r, dialog->mFontColor.r);
    EXPECT_EQ(header->mColor.a, dialog->mFontColor.a);
    Open();
    // Since the header refuses touches, the hit test at its place finds the page behind it, so a
    // press there goes to the page.
    IPoint p = At(header, 5, 0);
    EXPECT_EQ(app->GetCPUAtPos(p.x, p.y), panel);
}

TEST_F(DialogFixture, ASliderRowWritesTheStepsOfItsSliderLive)
{
    float volume = 0.25f;
    DialogPanel* panel = dialog->MakeNewPanel(String("P"), true);
    DialogSlider* row =
        static_cast<DialogSlider*>(panel->Add(new DialogSlider(String("VOLUME"), &volume)));
    Open();
    Slider& slider = row->mSlider;
    EXPECT_EQ(row->mID, 100009);
    EXPECT_TRUE(slider.IsVisible());
    EXPECT_TRUE(slider.mTelescoped);
    EXPECT_EQ(slider.mTrackSprite, &bundle.mSliderKnob);
    EXPECT_EQ(slider.mNotifyTarget, row);
    EXPECT_EQ(slider.mBorder, 28.0f / 2.0f + 3.0f);
    EXPECT_EQ(slider.mNormalized, 0.25f);
    // Inner x = caption width + widget border; the row's widening moves it by the border.
    ZarnRect caption = bundle.mTextFont.GetBoundingRect(String("VOLUME"), 0, 0, 1);
    EXPECT_EQ(slider.x, caption.w + 10.0f + 10.0f);
    // The row's inner width is 500 - 2 * 10 = 480. The caption and a gap of one border are taken
    // off it, and the slider gets the rest.
    EXPECT_EQ(slider.w, 480.0f - (caption.w + 10.0f));
    EXPECT_EQ(slider.h, 16.0f);

    // The sum 0.25 + 0.35 = 0.6 snaps to 0.5, the nearest multiple of the step, for the bound
    // variable, while the slider itself keeps 0.6. Small changes therefore add up and are not lost
    // to the snapping.
    slider.mStep = 0.25f;
    slider.ChangeValue(0.35f);  // normalised 0.6
    EXPECT_EQ(volume, 0.5f);
    EXPECT_FLOAT_EQ(slider.mNormalized, 0.6f);
    EXPECT_EQ(dialog->reports, Reports{"changed VOLUME"});
    // NAN switches the steps off, so 0.6 + 0.1 = 0.7 is written as it is; starting from the
    // snapped 0.5 would give 0.6.
    slider.mStep = NAN;
    slider.ChangeValue(0.1f);
    EXPECT_FLOAT_EQ(volume, 0.7f);
}

TEST_F(DialogFixture, ADialogWithoutItsSheetIsRefusedCleanly)
{
    uitest::RecordingDialog* bare = new uitest::RecordingDialog;
    bare->Resize(100, 100, 400, 300);
    bare->SetBundle(nullptr);
    EXPECT_EQ(bare->mBundle, nullptr);
    // The width of -1 shows that no content rectangle is set. The rows added below then have to
    // initialise, update and draw without the fonts and sprites of a bundle.
    EXPECT_EQ(bare->mContentRect.w, -1.0f);
    bool flag = false;
    float level = 0.5f;
    int key = 44;
    int button = 0;
    DialogPanel* panel = bare->MakeNewPanel(String("P"), true);
    panel->Add(new DialogGroupHeader(String("H"), false));
    panel->Add(new DialogCheckbox(String("C"), &flag));
    panel->Add(new DialogSlider(String("S"), &level));
    panel->Add(new DialogKeyGrabber(String("K"), &key));
    panel->Add(new DialogJoystickButtonGrabber(String("J"), &button));
    panel->Add(new DialogNextPanel(String("N"), String("V"), nullptr));
    app->AddCPU(bare);
    app->Step(2);
    app->DrawFrame();
    Tap(panel->GetWidget(5), 30, 5);  // a next-panel row without a target does nothing
    EXPECT_FALSE(bare->IsSliding());
    app->BackKey();
    EXPECT_TRUE(bare->IsKilled());
    app->Step(3);
}

TEST_F(DialogFixture, DrawingPutsFramesSeparatorsAndTitlesInPlace)
{
    DialogPanel* panel = dialog->MakeNewPanel(String("TITLE"), true);
    panel->Add(new FixedRow("header", 16, false));
    for (int i = 0; i < 3; i++) panel->Add(new FixedRow("row", 20, true));
    Open();
    app->DrawFrame();
    // The draws are told apart by the texture ids of the hand-made look; each comparison adds 0 or
    // 1 to its count.
    int frames = 0;
    int separators = 0;
    int background = 0;
    for (RecordedDraw const& d : app->rec.core.draws)
    {
        frames += d.texture == 3;
        separators += d.texture == 4;
        background += d.texture == 1;
    }
    EXPECT_GT(background, 0);
    EXPECT_GT(frames, 0);
    EXPECT_GT(separators, 0);
    // Every push of the frame was popped again.
    EXPECT_EQ(app->graphics.GetTranslate().x, 0.0f);
    EXPECT_EQ(app->graphics.GetTranslate().y, 0.0f);
    EXPECT_EQ(gCurrentDialog, dialog);
}

TEST_F(DialogFixture, DeletingTheDialogClearsTheCurrentDialog)
{
    dialog->MakeNewPanel(String("P"), true);
    Open();
    // Makes the dialog current first, so that the null checks below show a pointer that was really
    // cleared. Kill only marks the dialog; the deletion comes during the steps, and the two helper
    // functions then return null and not a font or bundle of the deleted dialog.
    dialog->MakeCurrent();
    dialog->Kill();
    app->Step(3);
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(CurrentDialogFont(), nullptr);
    EXPECT_EQ(CurrentBundle(), nullptr);
}

}  // namespace
