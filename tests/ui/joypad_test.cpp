// The virtual joypad: touches, keys, an SDL2 virtual pad and the first-person mouse give the same
// stick values, and letting go releases the stick.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/zarn_input.h"
#include "engine/zarn_math.h"
#include "platform/gamepad_test_support.h"
#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_joypad.h"

namespace
{

using uitest::UIApp;

// Scancodes of the arrow keys.
constexpr int kRight = 79;
constexpr int kLeft = 80;
constexpr int kDown = 81;
constexpr int kUp = 82;

// One stick stands at (400, 300) with a radius of 60, and the tests feed it from each source in
// turn. They read the same four results each time: the direction, the angle, whether it is held
// and whether it changed. The tests clear the changed flag themselves before they look for a new
// change.
class JoypadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        padtest::StopPadLog();
        gMath.Go();
        app = std::make_unique<UIApp>();
        pad = new Joypad;
        pad->Go(ZarnPoint(400, 300), 60.0f, nullptr);
        app->AddCPU(pad);
        app->Step();
    }
    void TearDown() override { app.reset(); }

    std::unique_ptr<UIApp> app;
    Joypad* pad = nullptr;
};

TEST_F(JoypadTest, ATouchGivesADirectionUpToTheRadiusAndAnAngleFromUp)
{
    struct Case
    {
        int dx, dy;
        float x, y, angle;
    };
    // The offset is divided by the radius of 60 and its length is limited to 1: 30 gives 0.5, 45
    // gives 0.75, and 120 would give 2 but stays at 1. The angle starts at up and grows clockwise,
    // with right near 90, down near 180 and left near 270; y grows downwards.
    Case const cases[] = {
        {30, 0, 0.5f, 0.0f, 90.000008f},
        {0, -120, 0.0f, -1.0f, 0.0f},
        {-60, 0, -1.0f, 0.0f, 270.000031f},
        {0, 45, 0.0f, 0.75f, 180.000015f},
    };
    for (Case const& c : cases)
    {
        // The finger goes down inside the stick and slides to the point.
        app->Press(400 + c.dx / 4, 300 + c.dy / 4);
        EXPECT_TRUE(pad->mHeld);
        // The slide may leave the stick once it is held. For the offset of -120 the finger goes
        // down 30 above the centre, inside the radius, and ends twice the radius away.
        app->Move(400 + c.dx, 300 + c.dy);
        EXPECT_FLOAT_EQ(pad->mDirection.x, c.x) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(pad->mDirection.y, c.y) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(pad->mAngle, c.angle) << c.dx << "," << c.dy;
        // The float comparison above tolerates a few rounding steps and would accept 90 as well;
        // this one is exact, because 90.000008 is the very next float after 90.
        if (c.dx == 30) EXPECT_EQ(pad->mAngle, 90.000008f) << "the engine's pi lies below pi";
        app->Release(400 + c.dx, 300 + c.dy);
    }
}

TEST_F(JoypadTest, ATouchAtTheCentreKeepsTheAngleAndLettingGoReleasesTheStick)
{
    app->Press(430, 300);
    float angle = pad->mAngle;
    // Cleared so that the check after the release sees only changes made from here on.
    pad->mChanged = false;
    app->Move(400, 300);
    EXPECT_EQ(pad->mDirection.x, 0.0f);
    // At the centre there is no direction to take an angle from, so the one from the press, near
    // 90, is kept.
    EXPECT_EQ(pad->mAngle, angle);
    app->Move(400, 330);
    EXPECT_FLOAT_EQ(pad->mDirection.y, 0.5f);
    app->Release(400, 330);
    EXPECT_FALSE(pad->mHeld);
    EXPECT_TRUE(pad->mChanged);
    EXPECT_EQ(pad->mDirection.x, 0.0f);
    EXPECT_EQ(pad->mDirection.y, 0.0f);
    EXPECT_EQ(pad->mAngle, 180.000015f) << "the angle stays";
}

TEST_F(JoypadTest, TheRightButtonIsTakenOnlyWithTheMouseBinding)
{
    // The point is inside the stick, so the button alone is the reason for the refusal.
    app->Press(430, 300, 1);
    EXPECT_FALSE(pad->mHeld);
    app->Release(430, 300, 1);
    pad->BindToFPSMouse(ZarnPoint(400, 300));
    // Hidden, yet still touchable, unlike the stick bound to keys further down.
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_EQ(pad->w, 800.0f) << "the whole page drives the stick";
    app->Press(400, 240, 1);
    EXPECT_TRUE(pad->mHeld);
    EXPECT_TRUE(pad->mRightButton);
    // The press is 60 above the new centre, exactly one radius.
    EXPECT_FLOAT_EQ(pad->mDirection.y, -1.0f);
    // A new centre moves the held stick's direction at once.
    pad->BindToFPSMouse(ZarnPoint(340, 240));
    // The pointer has stayed at (400, 240). Measured from the centre (340, 240) it is 60 to the
    // right, so the direction turns from up to right without a move.
    EXPECT_FLOAT_EQ(pad->mDirection.x, 1.0f);
    app->Release(400, 240, 1);
    EXPECT_FALSE(pad->mRightButton);
}

TEST_F(JoypadTest, KeysGiveUnitDirectionsAndReleaseWhenLetGo)
{
    pad->BindToKeyboard(kUp, kDown, kLeft, kRight);
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_FALSE(pad->IsTouchable());
    app->Key(kUp, true);
    app->Key(kRight, true);
    app->Step();
    EXPECT_TRUE(pad->mHeld);
    EXPECT_TRUE(pad->mChanged);
    // Two keys together give 1 / sqrt(2) on each axis, so a diagonal has length 1 like a single
    // key and is not faster.
    EXPECT_EQ(pad->mDirection.x, 0.70710677f);
    EXPECT_EQ(pad->mDirection.y, -0.70710677f);
    EXPECT_EQ(pad->mAngle, 45.000004f);
    pad->mChanged = false;
    app->Key(kUp, false);
    app->Key(kRight, false);
    app->Step();
    EXPECT_FALSE(pad->mHeld);
    EXPECT_TRUE(pad->mChanged);
    EXPECT_EQ(pad->mDirection.x, 0.0f);
    // A stick bound to keys works its angle out again at rest, where a touched one keeps the last.
    // With a y of minus zero atan2 gives pi, hence 180 and not 0.
    EXPECT_EQ(pad->mAngle, 180.000015f) << "a bound stick at rest reads atan2(+0, -0)";
    // Another CPU holding the keyboard takes the keys away.
    app->Key(kLeft, true);
    CPU other;
    // The focus points at a local object, so it has to be cleared before the test returns.
    app->mKeyboardFocus = &other;
    app->Step();
    EXPECT_FALSE(pad->mHeld);
    app->mKeyboardFocus = nullptr;
    app->Key(kLeft, false);
}

TEST_F(JoypadTest, APadStickGivesTheSameDirectionAsAFullTouch)
{
    padtest::VirtualPad sdl(true, "Stick Pad");
    ASSERT_GE(sdl.Index(), 0) << SDL_GetError();
    app->Step();
    pad->BindToJoystick(0, 0);
    sdl.Axis(0, 32767);
    app->Step();
    // Compared with a tolerance because the axis reading goes through a conversion; only the
    // centred stick below has to give exact zeros.
    EXPECT_NEAR(pad->mDirection.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pad->mDirection.y, 0.0f, 1e-5f);
    EXPECT_NEAR(pad->mAngle, 90.0f, 1e-3f);
    sdl.Axis(0, 0);
    app->Step();
    EXPECT_EQ(pad->mDirection.x, 0.0f) << "a centred stick releases";
    EXPECT_EQ(pad->mDirection.y, 0.0f);
}

TEST_F(JoypadTest, AFloatingCentreStartsWhereTheTouchBegins)
{
    pad->mFloatingCentre = true;
    app->Press(380, 310);
    // With the fixed centre this press would give -20 / 60 on x. Here the touched point becomes
    // the centre, so the direction starts at zero, and moving 60 up from there gives a full -1.
    EXPECT_EQ(pad->mDirection.x, 0.0f);
    app->Move(380, 250);
    EXPECT_FLOAT_EQ(pad->mDirection.y, -1.0f);
    app->Release(380, 250);
}

}  // namespace
