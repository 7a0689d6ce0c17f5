// Slider: the value procedure and its steps, dragging the thumb, the border, the refused empty
// range, callbacks and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_slider.h"

namespace
{

using uitest::UIApp;

// The slider keeps three things in step: a normalized position from 0 to 1, the value in its cell,
// and the place of the thumb on the track. A drag goes from the thumb to the slider, which limits
// the position, maps it to the range, snaps the value to the step and then tells its callback and
// its notify target. The step affects the value alone; position and thumb stay smooth. The tests
// enter this path by pointer or through the setters, and the setters differ in whether they limit
// the position.
class Counter : public CPU
{
public:
    void Notify(void* sender) override { notified++; }
    int notified = 0;
};

class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        uitest::MakeSprite(track, 1, 64, 16);
        uitest::MakeSprite(thumbs.Element(0), 2, 20, 20);
        uitest::MakeSprite(thumbs.Element(1), 3, 20, 20);
        slider = new Slider;
        // The sprite has to be set before Size, which takes the slider's height from it.
        slider->mTrackSprite = &track;
        slider->mThumb.SetSprites(thumbs);
        slider->Size(ZarnPoint(100, 200), 200);
        slider->SetValue(0.0f);
        // A slider is constructed hidden, so the fixture shows it before the touches and the
        // drawing.
        slider->mCPUFlags |= CPU::kVisible;
        app->AddCPU(slider);
    }
    void TearDown() override { app.reset(); }
    // The centre is measured in the slider's own space: 0 here is x 100 on the page.
    float ThumbCentre() { return slider->mThumb.x + slider->mThumb.w / 2.0f; }

    std::unique_ptr<UIApp> app;
    Sprite track;
    Array<Sprite> thumbs;
    Slider* slider = nullptr;
};

TEST(SnapToStepTest, HalvesGoAwayFromZero)
{
    struct Case
    {
        float v, step, want;
    };
    // The value is divided by the step, rounded and multiplied back: 0.6 / 0.25 is 2.4, which
    // rounds to 2 and gives 0.5. For -0.25 with step 0.5 the quotient is -0.5, which goes to -1. A
    // step of NaN or 0 leaves the value as it is.
    Case const cases[] = {
        {0.6f, 0.25f, 0.5f}, {-0.25f, 0.5f, -0.5f}, {0.25f, 0.5f, 0.5f}, {0.74f, 0.25f, 0.75f},
        {0.0f, 0.25f, 0.0f}, {-0.6f, 0.25f, -0.5f}, {1.3f, NAN, 1.3f},   {1.3f, 0.0f, 1.3f},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SnapToStep(c.v, c.step), c.want) << c.v << " step " << c.step;
}

TEST_F(SliderTest, ConstructionLeavesItHiddenAtValueZero)
{
    Slider fresh;
    EXPECT_EQ(fresh.mID, 4);
    EXPECT_FALSE(fresh.IsVisible());
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_EQ(*fresh.mValue, 0.0f);
    // NaN means that no step is set, and snapping then passes the value through unchanged.
    EXPECT_TRUE(std::isnan(fresh.mStep));
    // The thumb reports its presses and moves to the slider it belongs to; without this link a
    // drag would not reach the value.
    EXPECT_EQ(fresh.mThumb.mNotifyTarget, &fresh);
    EXPECT_TRUE(fresh.mThumb.mNotifyOnPress);
    EXPECT_TRUE(fresh.mThumb.mNotifyOnMove);
    EXPECT_TRUE(fresh.mThumb.mReleaseAnywhere);
    EXPECT_EQ(fresh.mThumb.mCursor, 4);
    EXPECT_EQ(fresh.WhoAreYou(), String("SLIDER"));
}

TEST_F(SliderTest, DraggingToSixTenthsWritesTheStepBelowAndKeepsTheThumbSmooth)
{
    slider->mStep = 0.25f;
    int changes = 0;
    slider->mChangeCallback = [&](void* s) { changes += (s == slider); };
    Counter* target = new Counter;
    // The listener has no area, so it cannot catch touches meant for the slider.
    target->Resize(0, 0, 0, 0);
    app->AddCPU(target);
    slider->mNotifyTarget = target;
    // The thumb's centre starts at the track's left end, x 100 on the page.
    app->Press(100, 205);
    ASSERT_TRUE(slider->mThumb.IsPressed());
    app->Move(220, 205);
    // The pointer moved 120 along a track of 200, which is 0.6. The step brings the value down to
    // 0.5, but the thumb stays at 120 and does not jump to 100.
    EXPECT_FLOAT_EQ(slider->mNormalized, 0.6f);
    EXPECT_EQ(*slider->mValue, 0.5f);
    EXPECT_FLOAT_EQ(ThumbCentre(), 120.0f);
    // Press and move together make one change, so taking hold of the thumb does not count as one.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target->notified, 1);
    // Beyond the end the thumb stops at 1.
    app->Move(400, 205);
    // The pointer is 300 from the left end, which would be 1.5.
    EXPECT_EQ(slider->mNormalized, 1.0f);
    EXPECT_EQ(*slider->mValue, 1.0f);
    app->Release(400, 205);
}

TEST_F(SliderTest, TheGrabOffsetKeepsTheFingerWhereItTookTheThumb)
{
    slider->SetValue(0.5f);
    // The thumb's centre is at 200 on the page. The 5 between it and the finger is kept through
    // the drag, so the finger at 215 puts the centre at 210, which is 110 on the track and 0.55 of
    // it.
    app->Press(205, 205);  // 5 right of the thumb's centre
    app->Move(215, 205);
    EXPECT_FLOAT_EQ(ThumbCentre(), 110.0f);
    EXPECT_FLOAT_EQ(slider->mNormalized, 0.55f);
    app->Release(215, 205);
}

TEST_F(SliderTest, AReleaseAwayFromTheThumbStillCallsTheReleaseCallback)
{
    int released = 0;
    slider->mReleaseCallback = [&](Slider* s) { released += (s == slider); };
    app->Press(100, 205);
    app->Release(500, 500);
    EXPECT_EQ(released, 1);
}

TEST_F(SliderTest, StepHalfSnapsMinusAQuarterToMinusAHalf)
{
    slider->mMinimum = -1.0f;
    slider->mMaximum = 1.0f;
    slider->mStep = 0.5f;
    slider->SetValue(-0.25f);
    // From -1 to 1 the value -0.25 lies at 0.75 / 2. The position keeps that, while the value is
    // snapped from half a step to a whole one, away from zero.
    EXPECT_EQ(slider->mNormalized, 0.375f);
    EXPECT_EQ(*slider->mValue, -0.5f);
}

TEST_F(SliderTest, TheBorderShrinksTheThumbsTravel)
{
    slider->SetBorder(13.0f);
    slider->SetInternalValue(0.0f);
    EXPECT_EQ(ThumbCentre(), 13.0f);
    slider->SetInternalValue(1.0f);
    // The border counts at both ends: the thumb travels from 13 to 200 - 13.
    EXPECT_EQ(ThumbCentre(), 187.0f);
}

TEST_F(SliderTest, SetValueDoesNotClampButChangeValueDoes)
{
    slider->SetValue(2.0f);
    EXPECT_EQ(slider->mNormalized, 2.0f);
    // Position 2 on a track of 200 puts the thumb a full length past the end.
    EXPECT_EQ(ThumbCentre(), 400.0f);
    int changes = 0;
    slider->mChangeCallback = [&](void*) { changes++; };
    // The argument is added to the current position: 2 + 0.25 is limited to 1, and then 1 - 3 is
    // limited to 0.
    slider->ChangeValue(0.25f);
    EXPECT_EQ(slider->mNormalized, 1.0f);
    slider->ChangeValue(-3.0f);
    EXPECT_EQ(slider->mNormalized, 0.0f);
    EXPECT_EQ(changes, 2);
}

TEST_F(SliderTest, AnEmptyRangeOrATrackWithoutLengthIsRefusedWithoutDividingByZero)
{
    slider->mMinimum = 3.0f;
    slider->mMaximum = 3.0f;
    slider->SetValue(5.0f);
    // With both ends at 3 there is no width to divide by, so the position falls to 0 and the value
    // to the minimum.
    EXPECT_EQ(slider->mNormalized, 0.0f);
    EXPECT_EQ(*slider->mValue, 3.0f);

    slider->mMaximum = 4.0f;
    // Now the range is fine but the track has no length, which is what a drag divides by. The move
    // of 50 must leave the position and the value alone and the thumb at a finite place.
    slider->w = 0.0f;
    slider->SetValue(3.0f);
    app->Press(100, 205);
    app->Move(150, 205);
    EXPECT_EQ(slider->mNormalized, 0.0f);
    EXPECT_EQ(*slider->mValue, 3.0f);
    EXPECT_TRUE(std::isfinite(slider->mThumb.x));
    app->Release(150, 205);
}

TEST_F(SliderTest, SizeWithoutATrackSpriteFallsBackToTenUnits)
{
    Slider bare;
    bare.Size(ZarnPoint(5, 6), 80);
    EXPECT_EQ(bare.x, 5.0f);
    EXPECT_EQ(bare.y, 6.0f);
    EXPECT_EQ(bare.w, 80.0f);
    EXPECT_EQ(bare.h, 10.0f);
    EXPECT_EQ(slider->h, 16.0f);
}

TEST_F(SliderTest, ACopyTakesTheSettingsButNotTheStepOrTheValueCell)
{
    slider->mMinimum = 2.0f;
    slider->mMaximum = 6.0f;
    slider->mStep = 1.0f;
    slider->mBorder = 4.0f;
    slider->mColorMode = true;
    // Half of the range from 2 to 6 puts 4 in the source's cell, so the 0 expected in the copy
    // shows that the value was not taken over.
    slider->SetInternalValue(0.5f);
    Slider copy;
    copy.Copy(slider);
    EXPECT_EQ(copy.mMinimum, 2.0f);
    EXPECT_EQ(copy.mMaximum, 6.0f);
    EXPECT_EQ(copy.mBorder, 4.0f);
    EXPECT_EQ(copy.mNormalized, 0.5f);
    EXPECT_TRUE(copy.mColorMode);
    EXPECT_TRUE(std::isnan(copy.mStep));
    EXPECT_EQ(*copy.mValue, 0.0f);
    // Each slider needs a cell of its own, or moving one would change the value of the other.
    EXPECT_NE(copy.mValue.Get(), slider->mValue.Get());
    // The copy's thumb must report to the copy; a target taken over from the source would move the
    // wrong slider.
    EXPECT_EQ(copy.mThumb.mNotifyTarget, &copy);
    EXPECT_TRUE(copy.IsVisible());
}

TEST_F(SliderTest, DrawsTheTrackTelescopedOrInColours)
{
    slider->mTelescoped = true;
    app->DrawFrame();
    int trackDraws = 0;
    for (RecordedDraw const& d : app->rec.core.draws) trackDraws += d.texture == 1;
    EXPECT_EQ(trackDraws, 1);

    slider->mColorMode = true;
    app->DrawFrame();
    bool filled = false;
    for (RecordedDraw const& d : app->rec.core.draws)
        for (Vertex2D const& v : d.vertices) filled |= (v.x == 100.0f && v.y == 200.0f);
    EXPECT_TRUE(filled) << "the track colour fills the slider's rectangle";
}

}  // namespace
