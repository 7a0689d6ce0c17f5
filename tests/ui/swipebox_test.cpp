// SwipeBox: clamping, dragging, the fling, the wheel, GuaranteeVisible, content changes and the
// clipped drawing.
#include <gtest/gtest.h>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_button.h"
#include "ui/zarn_swipebox.h"

namespace
{

using uitest::UIApp;

// The box shows a window of 200 by 100 onto content 500 high, and scrolling moves the children
// themselves by the change of the offset. Setters, drags, flings and the wheel all end in the same
// offset, which stays between 0 and the content's size less the box's, here 400. Content size is a
// plain field, so SwipeAreaResized has to follow each change to bring axes, cursor and offset up
// to date. The counting subclass sees the pointer moves that the box passes on.
class CountingBox : public SwipeBox
{
public:
    void TouchMove(int x, int y) override { moves++; }
    int moves = 0;
};

class SwipeBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        box = new CountingBox;
        box->Resize(100, 100, 200, 100);
        box->mContentWidth = 200;
        box->mContentHeight = 500;
        child = new CPU;
        child->Resize(0, 60, 200, 50);
        box->AddCPU(child);
        box->SwipeAreaResized();
        app->AddCPU(box);
        app->Step();
    }
    void TearDown() override { app.reset(); }

    std::unique_ptr<UIApp> app;
    CountingBox* box = nullptr;
    CPU* child = nullptr;
};

TEST_F(SwipeBoxTest, ConstructionAndScrollableAxes)
{
    EXPECT_EQ(box->mID, 6);
    EXPECT_TRUE(box->mCPUFlags & CPU::kClip);
    EXPECT_EQ(box->mFriction, 0.95f);
    EXPECT_EQ(box->mSwipeStartDistance, 0.0f);
    // The content is higher than the box but exactly as wide, and an equal size does not make an
    // axis scrollable.
    EXPECT_EQ(box->mScrollAxes, SwipeBox::kScrollsVertically);
    EXPECT_EQ(box->mCursor, 4);
    box->mContentHeight = 80;
    box->SwipeAreaResized();
    EXPECT_EQ(box->mScrollAxes, 0);
    EXPECT_EQ(box->mCursor, 0);
}

TEST_F(SwipeBoxTest, OffsetsAreClampedAndChildrenMoveByTheChange)
{
    struct Case
    {
        float x, y, wantY;
    };
    // The cases run on from each other: the child moves from -340 to -60 in the last one, so it
    // follows the difference and does not add up whole offsets.
    for (Case c : {Case{0, -10, 0}, Case{50, 1000, 400}, Case{0, 120, 120}})
    {
        box->SetPos(c.x, c.y);
        EXPECT_EQ(box->mScroll.x, 0.0f) << "the content is no wider than the box";
        EXPECT_EQ(box->mScroll.y, c.wantY);
        EXPECT_EQ(child->y, 60.0f - c.wantY);
        EXPECT_EQ(child->x, 0.0f);
    }
    // 5 from the top of the window plus the offset of 120 is 125 in the content.
    EXPECT_EQ(box->ConvertVisibleToWorld(5, 5).y, 125.0f);
    EXPECT_EQ(box->ConvertWorldToVisible(5, 125).y, 5.0f);
    ZarnRect visible = box->GetVisibleArea();
    EXPECT_EQ(visible.y, 120.0f);
    EXPECT_EQ(visible.h, 100.0f);
}

TEST_F(SwipeBoxTest, AFlingGlidesTwentyThenNineteenThenEighteenPointOhFive)
{
    app->Press(150, 150);
    app->Move(150, 130);
    app->Release(150, 130);
    // The finger moved up by 20, which scrolls the content forward, so the speed is positive.
    EXPECT_EQ(box->mVelocity.y, 20.0f);
    float want[3];
    float v = 20.0f;
    float s = 0.0f;
    // The expected steps are taken as differences of a running sum, as the test reads them from
    // the box, so both sides round alike. The sum goes 20, 39, 57.05.
    for (float& step : want)
    {
        float before = s;
        s = s + v;
        v = v * 0.95f;
        step = s - before;
    }
    EXPECT_EQ(want[1], 19.0f);
    EXPECT_EQ(want[2], 18.05f);
    float before = box->mScroll.y;
    for (float step : want)
    {
        app->Step();
        EXPECT_EQ(box->mScroll.y - before, step);
        before = box->mScroll.y;
    }
    // The fling stops at the content's end.
    box->mContentHeight = 250;
    box->SwipeAreaResized();
    // Left alone, the fling would glide far past 150 in fifty updates, so the offset can stop
    // there only because 250 - 100 limits it.
    app->Step(50);
    EXPECT_EQ(box->mScroll.y, 150.0f);
    EXPECT_EQ(child->y, -90.0f);
}

TEST_F(SwipeBoxTest, OnTheDesktopOnlyAMoveBackOntoTheStartIsSwallowed)
{
    app->Press(150, 150);
    box->moves = 0;  // the pointer's move onto the box before the press
    app->Move(150, 150);
    // No distance was covered, so no swipe begins and the move is not passed on.
    EXPECT_EQ(box->moves, 0);
    EXPECT_FALSE(box->mSwiping);
    app->Move(150, 149);
    // The start distance is 0, so a single unit is enough to begin the swipe.
    EXPECT_EQ(box->moves, 1);
    EXPECT_TRUE(box->mSwiping);
    app->Move(150, 149);
    // Once the swipe has begun, a move to the same point is passed on too.
    EXPECT_EQ(box->moves, 2);
    app->Release(150, 149);
    // A pointer merely passing over the box does not scroll it.
    box->mVelocity = ZarnPoint();
    app->Move(160, 120);
    app->Move(160, 190);
    EXPECT_EQ(box->mVelocity.y, 0.0f);
}

TEST_F(SwipeBoxTest, TheWheelScrollsTwentyFiveUnitsPerNotchWhateverTheAmount)
{
    box->FocusSpins(true);
    box->SetPos(0, 100);
    app->Wheel(3);
    // Only the sign of the amount counts: 3 scrolls back by 25 and -7 forward by 25.
    EXPECT_EQ(box->mScroll.y, 75.0f);
    app->Wheel(-7);
    EXPECT_EQ(box->mScroll.y, 100.0f);
    box->SetPos(0, 10);
    app->Wheel(1);
    // 10 - 25 would be negative and is held at 0.
    EXPECT_EQ(box->mScroll.y, 0.0f);
    app->Wheel(0);
    EXPECT_EQ(box->mScroll.y, 0.0f);
}

TEST_F(SwipeBoxTest, GuaranteeVisibleScrollsTheLeastAmount)
{
    box->GuaranteeVisible(50, 130);
    // The window shows 0 to 100, so 30 is just enough to bring 130 to its lower edge. Then 60
    // already lies between 30 and 130 and nothing moves, while 10 lies above and becomes the upper
    // edge.
    EXPECT_EQ(box->mScroll.y, 30.0f);
    box->GuaranteeVisible(50, 60);
    EXPECT_EQ(box->mScroll.y, 30.0f);
    box->GuaranteeVisible(50, 10);
    EXPECT_EQ(box->mScroll.y, 10.0f);
}

TEST_F(SwipeBoxTest, ShrinkingTheContentPullsTheOffsetBack)
{
    box->SetPos(0, 400);
    box->mContentHeight = 300;
    box->SwipeAreaResized();
    EXPECT_EQ(box->mScroll.y, 200.0f);
    // The new limit is 300 - 100. The child has to come back along with the offset, from -340 to
    // 60 - 200.
    EXPECT_EQ(child->y, -140.0f);
}

TEST_F(SwipeBoxTest, DrawingIsClippedScrolledAndShiftedByTheDrawOffset)
{
    Array<Sprite> face;
    // Both faces share texture 7, so the check does not depend on which one the button shows.
    uitest::MakeSprite(face.Element(0), 7, 20, 10);
    uitest::MakeSprite(face.Element(1), 7, 20, 10);
    Button* button = new Button;
    button->SetSprites(face);
    button->Resize(0, 60, 20, 10);
    box->AddCPU(button);
    box->SetPos(0, 40);
    box->mDrawOffset = ZarnPoint(-30, 0);
    app->DrawFrame();
    ASSERT_FALSE(app->rec.core.draws.empty());
    RecordedDraw const& d = app->rec.core.draws.back();
    EXPECT_EQ(d.texture, 7);
    // Content (0, 60) scrolled by 40 and shifted 30 left, in a box at (100, 100).
    EXPECT_FLOAT_EQ(d.vertices[0].x, 70.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].y, 120.0f);
    // The clip is given by its corners, so 300 and 200 are the right and lower edges of the box,
    // not its size. The text stops before the closing bracket to match whatever follows.
    EXPECT_GE(app->rec.core.Count("Clip(100,100,300,200"), 1) << app->rec.core.Log();
    // The shift and the frozen clip must be undone after drawing, or whatever is drawn next would
    // be moved or cut as well.
    EXPECT_EQ(app->graphics.GetTranslate().x, 0.0f);
    EXPECT_FALSE(app->graphics.IsClipFrozen());
}

}  // namespace
