// SwipePages: one flip per swipe, the 1.7-unit threshold, clamping and the easing; TextGroup's
// measuring and wrapping.
#include <gtest/gtest.h>

#include <memory>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_swipepages.h"

namespace
{

using uitest::UIApp;

// Drives a SwipePages box inside a UIApp with simulated touches, wheel turns and direct ScrollTo
// calls, then checks the page offset it aims at and the offset it shows. The fixture puts content
// 600 wide into a box 200 wide, so the pages lie at 0, 200 and 400. Input changes mTarget, and
// each Step of the app moves mScroll towards it. A test that changes the content size calls
// SwipeAreaResized before it goes on. The last test needs no app and measures and wraps a
// TextGroup directly.
class SwipePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        pages = new SwipePages;
        pages->Resize(100, 100, 200, 100);
        pages->mContentWidth = 600;
        pages->mContentHeight = 100;
        pages->SwipeAreaResized();
        app->AddCPU(pages);
        app->Step();
    }
    void TearDown() override { app.reset(); }
    void Swipe(int dx, int dy)
    {
        app->Press(150, 150);
        app->Move(150 + dx, 150 + dy);
        app->Release(150 + dx, 150 + dy);
    }

    std::unique_ptr<UIApp> app;
    SwipePages* pages = nullptr;
};

TEST_F(SwipePagesTest, ASwipeOfMoreThanTheThresholdFlipsOnePage)
{
    // The cases share one box, so each target builds on the one before. The diagonal (-1, -1) is
    // about 1.41 long and flips nothing, although its two parts add up to 2. The second -30 finds
    // the last page, 600 - 200 = 400, and stays there.
    struct Case
    {
        int dx, dy;
        float target;
    };
    Case const cases[] = {
        {-2, 0, 200.0f}, {-1, -1, 200.0f}, {-30, 0, 400.0f}, {-30, 0, 400.0f}, {20, 0, 200.0f}};
    for (Case const& c : cases)
    {
        Swipe(c.dx, c.dy);
        EXPECT_EQ(pages->mTarget.x, c.target) << c.dx << "," << c.dy;
        EXPECT_EQ(pages->mTarget.y, 0.0f);
    }
}

TEST_F(SwipePagesTest, ASecondSwipeInTheSameTouchDoesNotFlipAgain)
{
    app->Press(150, 150);
    // This first move of 10 already flips. The two longer ones that follow would lead to 400 if
    // each counted as a new swipe.
    app->Move(140, 150);
    app->Move(100, 150);
    app->Move(60, 150);
    app->Release(60, 150);
    EXPECT_EQ(pages->mTarget.x, 200.0f);
}

TEST_F(SwipePagesTest, TheOffsetEasesToThePageAndSnaps)
{
    pages->ScrollTo(2, 0);
    EXPECT_EQ(pages->mTarget.x, 400.0f);
    app->Step();
    EXPECT_FLOAT_EQ(pages->mScroll.x, 60.0f) << "15 % of the way";
    int steps = 1;
    // Easing by a share of the remaining way would come near 400 without landing on it, so the
    // exact comparison depends on the snap. The bound of 200 ends the loop if the snap fails.
    while (pages->mScroll.x != 400.0f && steps < 200)
    {
        app->Step();
        steps++;
    }
    EXPECT_EQ(pages->mScroll.x, 400.0f);
    EXPECT_LT(steps, 60);
    pages->ScrollTo(9, 3);
    EXPECT_EQ(pages->mTarget.x, 400.0f) << "clamped to the last page";
    EXPECT_EQ(pages->mTarget.y, 0.0f);
}

TEST_F(SwipePagesTest, ScrollToAimsAtThePageOfTheColumnAndRow)
{
    pages->mContentHeight = 300;  // three pages across, three down
    pages->SwipeAreaResized();
    // A page size of 0 falls back to the box, 200 by 100. With pages 150 wide, column 2 aims at
    // 300, while column 4 would be 600 and is clamped to 400.
    struct Case
    {
        float pageWidth, pageHeight;
        int column, row;
        float x, y;
    };
    // clang-format off
    Case const cases[] = {
        {0, 0, 0, 0, 0, 0},       {0, 0, 1, 0, 200, 0},    {0, 0, 0, 1, 0, 100},
        {0, 0, 1, 1, 200, 100},   {0, 0, 2, 2, 400, 200},  {0, 0, 1, 2, 200, 200},
        {0, 0, 5, -1, 400, 0},    {0, 0, -3, 7, 0, 200},
        {150, 50, 1, 1, 150, 50}, {150, 50, 2, 3, 300, 150}, {150, 50, 4, 0, 400, 0},
    };
    // clang-format on
    for (Case const& c : cases)
    {
        pages->mPageWidth = c.pageWidth;
        pages->mPageHeight = c.pageHeight;
        pages->ScrollTo(c.column, c.row);
        EXPECT_EQ(pages->mTarget.x, c.x) << c.column << "," << c.row << " on " << c.pageWidth;
        EXPECT_EQ(pages->mTarget.y, c.y) << c.column << "," << c.row << " on " << c.pageWidth;
    }
}

TEST_F(SwipePagesTest, ContentNoWiderThanTheBoxNeverFlips)
{
    pages->mContentWidth = 200;
    pages->SwipeAreaResized();
    Swipe(-40, 0);
    EXPECT_EQ(pages->mTarget.x, 0.0f);
}

TEST_F(SwipePagesTest, TheWheelMovesTheOffsetAndTheEasingPullsItBackToThePage)
{
    pages->mContentHeight = 300;
    pages->SwipeAreaResized();
    pages->FocusSpins(true);
    app->Wheel(-1);
    // The wheel moves mScroll and leaves the target on the page, which is why the steps below
    // bring it back to 0.
    EXPECT_EQ(pages->mScroll.y, 25.0f) << "one wheel step";
    app->Step(80);
    EXPECT_EQ(pages->mScroll.y, 0.0f) << "back on the page";
    pages->FocusSpins(false);
}

TEST(TextGroupTest, RehupMeasuresTheBlocksAndTheNextAddWrapsToTheWidth)
{
    TextGroup group;
    // The width becomes the larger of 120 and 80, and the height adds up the blocks and the space:
    // 30 + 10 + 20 = 60.
    for (ZarnRect r : {ZarnRect(0, 0, 120, 30), ZarnRect(0, 0, 80, 10)})
    {
        SmartPointer<TextGroup::TG> block(new TextGroup::TG);
        block->mBounds = r;
        group.mItems.Add(block);
    }
    group.AddSpace(20.0f);
    EXPECT_TRUE(group.mDirty);
    group.Rehup();
    EXPECT_EQ(group.mWidth, 120.0f);
    EXPECT_EQ(group.mHeight, 60.0f);
    EXPECT_FALSE(group.mDirty);
    Font font;
    uitest::MakeFont(font);
    // Rehup has left mWidth at 120, and that is the width this text has to wrap to.
    group.Add(font, String("one two three four five"), Color());
    TextGroup::TG& last = *group.mItems[group.mItems.GetCount() - 1];
    EXPECT_LE(last.mBounds.w, 120.0f);
    EXPECT_GT(last.mBounds.h, 12.0f) << "wrapped to more than one line";
    EXPECT_NE(std::string(last.mText.c()).find('\n'), std::string::npos);
}

}  // namespace
