// The robot's movement on its commands, tick by tick: walking, turning, the jump and the double
// jump, the jump's push and x snap, the sideways rocket and its glide, the upward rocket, under
// both physics versions where they differ.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;
using robottest::PlaceRobot;

constexpr uint32_t kLeft = World::kActionLeft;
constexpr uint32_t kRight = World::kActionRight;
constexpr uint32_t kJumpAction = World::kActionJump;
constexpr uint32_t kRocket = World::kActionRocket;
constexpr uint32_t kRocketUp = World::kActionRocketUp;

// clang-format off
std::vector<std::string> const kFloor = {
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "##############################",
};
// clang-format on

// The x moved in each tick of the script.
std::vector<float> Steps(TextWorld& t, Robot* robot, std::vector<uint32_t> const& script)
{
    std::vector<float> out;
    for (uint32_t bits : script)
    {
        float x = robot->position.x;
        t.Tick(bits);
        out.push_back(robot->position.x - x);
    }
    return out;
}

TEST(RobotWalk, FromRestTheStepsClimbByHalfAUnitThenAlternateBetweenThreeAndAHalfAndFour)
{
    std::vector<float> const expected = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f,
                                         4.0f, 3.5f, 4.0f, 3.5f, 4.0f, 3.5f, 4.0f};
    for (int version : {1, 2})
    {
        TextWorld t(kFloor, version);
        Robot* robot = PlaceRobot(t, 2, 3);
        EXPECT_EQ(robot->position.y, 139.0f);  // standing: the box's bottom on the floor's top
        std::vector<float> steps = Steps(t, robot, std::vector<uint32_t>(expected.size(), kRight));
        EXPECT_EQ(steps, expected) << "physics " << version;
        EXPECT_EQ(robot->position.y, 139.0f);
        EXPECT_GT(robot->groundTicks, 10);
        // Released: the speed falls by 0.5 a tick (from 4, after the 4-step).
        std::vector<float> after = Steps(t, robot, {0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(after, (std::vector<float>{3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.0f}))
            << "physics " << version;
        EXPECT_FALSE(robot->walking);
    }
}

TEST(RobotWalk, TurningRestartsFromRestAndBothDirectionsTogetherFaceRightAtHalfAUnit)
{
    TextWorld t(kFloor);
    Robot* robot = PlaceRobot(t, 10, 3);
    Steps(t, robot, {kRight, kRight, kRight});
    EXPECT_EQ(Steps(t, robot, {kLeft, kLeft}), (std::vector<float>{-0.5f, -1.0f}));
    EXPECT_EQ(robot->facing, -1.0f);
    EXPECT_EQ(Steps(t, robot, {kLeft | kRight, kLeft | kRight, kLeft | kRight}),
              (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(robot->facing, 1.0f);
    EXPECT_EQ(robot->moveDirection, 1.0f);
}

TEST(RobotWalk, ASlowCellCapsTheWalkAtHalfAUnit)
{
    TextWorld t({
        "..........",
        "..........",
        "......----",
        "##########",
    });
    Robot* robot = PlaceRobot(t, 1, 2);
    std::vector<float> steps = Steps(t, robot, std::vector<uint32_t>(60, kRight));
    EXPECT_TRUE(robot->onSlowCell);
    EXPECT_EQ(steps.back(), 0.5f);
    EXPECT_EQ(robot->walkSpeed, 0.5f);
}

TEST(RobotWalk, TheCommandsAreIgnoredWhileTheLockRuns)
{
    TextWorld t(kFloor);
    Robot* robot = PlaceRobot(t, 2, 3, true);
    EXPECT_EQ(robot->lockTicks, 10);
    std::vector<float> steps = Steps(t, robot, std::vector<uint32_t>(11, kRight));
    // GoRight comes before the robot's update: the tick that brings the lock to 0 still ignores it.
    EXPECT_EQ(steps, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f}));
}

TEST(RobotJump, TheArcRisesFromEightPointFourAndTheJumpPitchRisesByAQuarter)
{
    for (int version : {1, 2})
    {
        TextWorld t(kFloor, version);
        Robot* robot = PlaceRobot(t, 5, 3);
        robot->apps[Robot::kAppJump] = true;
        t.Run(3);
        float ground = robot->position.y;
        std::vector<float> rise;
        t.Tick(kJumpAction);
        rise.push_back(robot->position.y - ground);
        for (int i = 0; i < 3; i++)
        {
            float y = robot->position.y;
            t.Tick();
            rise.push_back(robot->position.y - y);
        }
        std::vector<float> const expected = {-8.4f, -8.05f, -7.7f, -7.35f};
        for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(rise[i], expected[i], 1e-4f);
        EXPECT_TRUE(robot->jumped);
        EXPECT_EQ(robot->jumpPitch, 1.25f);
        EXPECT_EQ(robot->airJumps, 0);
        // Up for 25 ticks; the fall lands on the 49th tick of the jump (the way down is cut at
        // the floor), where the landing resets the jump.
        int airborne = 4;
        while (robot->groundTicks == 0 && airborne < 100)
        {
            t.Tick();
            airborne++;
        }
        EXPECT_EQ(airborne, 49) << "physics " << version;
        EXPECT_NEAR(robot->position.y, ground, 1e-3f);
        EXPECT_FALSE(robot->jumped);
        EXPECT_EQ(robot->jumpPitch, 1.0f);
    }
}

TEST(RobotJump, WithoutTheJumpAppNothingHappensAndTheDoubleJumpNeedsItsApp)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t(kFloor);
    Robot* robot = PlaceRobot(t, 5, 3);
    t.Run(2);
    t.Tick(kJumpAction);
    EXPECT_EQ(robot->verticalSpeed, 0.0f);
    robot->apps[Robot::kAppJump] = true;
    t.Tick(kJumpAction);
    t.Run(5);
    float v = robot->verticalSpeed;
    t.Tick(kJumpAction);  // in the air, without the double jump: no effect
    EXPECT_NEAR(robot->verticalSpeed, v + 0.35f, 1e-5f);
    robot->apps[Robot::kAppDoubleJump] = true;
    int puffs = t.world->frontEffects.GetCount();
    t.Tick(kJumpAction);
    EXPECT_NEAR(robot->verticalSpeed, -8.75f + 0.35f, 1e-5f);
    EXPECT_EQ(robot->airJumps, 1);
    EXPECT_EQ(robot->jumpPitch, 1.5f);  // the double jump sounded at 1.25 and showed the puff
    EXPECT_EQ(t.world->frontEffects.GetCount(), puffs + 1);
    t.Tick(kJumpAction);  // one air jump only
    EXPECT_EQ(robot->airJumps, 1);
}

TEST(RobotJump, AGroundJumpWithADirectionHeldMovesFifteenUnitsThatWayUnlessTheHeadIsBlocked)
{
    TextWorld t({
        "..........",
        "......#...",
        "..........",
        "##########",
    });
    Robot* robot = PlaceRobot(t, 2, 2);
    robot->apps[Robot::kAppJump] = true;
    t.Run(2);
    float x = robot->position.x;
    t.Tick(kJumpAction | kRight);
    EXPECT_EQ(robot->position.x, x + 15.0f + 0.5f);  // the push, then the tick's first step
}

TEST(RobotJump, NoPushWhenTheCellTwentyAboveBlocks)
{
    TextWorld t({
        "..........",
        "......#...",
        "..........",
        "##########",
    });
    Robot* robot = PlaceRobot(t, 6, 2);
    robot->apps[Robot::kAppJump] = true;
    t.Run(2);
    float x = robot->position.x;
    t.Tick(kJumpAction | kLeft);
    EXPECT_EQ(robot->position.x, x - 0.5f);  // the tick's first step only
    EXPECT_EQ(robot->verticalSpeed, 0.0f);   // the head hit the block at once
}

TEST(RobotJump, TheSnapRoundsUnderPhysicsTwoAndTruncatesUnderPhysicsOne)
{
    struct Case
    {
        int version;
        float x;
        float snapped;
    };
    Case const cases[] = {{2, 100.7f, 101.0f}, {1, 100.7f, 101.0f}, {2, 100.2f, 100.0f},
                          {2, -3.7f, -4.0f},   {1, -3.7f, -3.0f},   {2, -3.2f, -3.0f},
                          {1, -3.2f, -2.0f}};
    for (Case const& c : cases)
    {
        TextWorld t({"..", ".."}, c.version);
        auto* robot = new Robot;
        robot->lockTicks = 0;
        robot->apps[Robot::kAppJump] = robot->apps[Robot::kAppDoubleJump] = true;
        robot->position = ZarnPoint(c.x, -500.0f);  // in the air beside the grid: an air jump
        t.world->objects.Add(robot);
        t.world->robot = robot;
        robot->Jump();
        EXPECT_EQ(robot->position.x, c.snapped) << c.version << " " << c.x;
        EXPECT_EQ(robot->verticalSpeed, -8.75f);
    }
}

TEST(RobotRocket, TheSidewaysRocketRunsAtFifteenThenGlidesDownToTheWalk)
{
    for (int version : {1, 2})
    {
        // clang-format off
        TextWorld t({
            "..............................................................................",
            "..............................................................................",
            "##############################################################################",
        }, version);
        // clang-format on
        Robot* robot = PlaceRobot(t, 2, 1);
        robot->apps[Robot::kAppRocket] = true;
        t.Run(2);
        std::vector<float> steps = Steps(t, robot, {kRocket, kRocket, kRocket});
        EXPECT_EQ(steps, (std::vector<float>{15.0f, 15.0f, 15.0f})) << version;
        EXPECT_TRUE(robot->rocketLatch);
        // Releasing ends it at once; the glide loses 1.5 a tick with nothing held...
        std::vector<float> glide = Steps(t, robot, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(robot->rocketTicks, 0);
        EXPECT_EQ(glide, (std::vector<float>{13.5f, 12.0f, 10.5f, 9.0f, 7.5f, 6.0f, 4.5f, 4.0f,
                                             3.5f, 3.0f}))
            << version;
    }
}

TEST(RobotRocket, WithTheDirectionHeldTheGlideLosesHalfAUnitUntilTheWalkAlternates)
{
    TextWorld t({
        "..............................................................................................................",
        "##############################################################################################################",
    });
    Robot* robot = PlaceRobot(t, 2, 0);
    robot->apps[Robot::kAppRocket] = true;
    t.Run(2);
    Steps(t, robot, {kRocket | kRight});
    std::vector<float> glide = Steps(t, robot, std::vector<uint32_t>(25, kRight));
    // The rocket ends with the release (StopRocket comes before the update); from 15 the glide
    // loses 0.5 a tick down to 4.5, then 5 - 1 = 4, and the walk alternates.
    std::vector<float> expected;
    for (int i = 0; i <= 20; i++) expected.push_back(14.5f - 0.5f * static_cast<float>(i));
    for (float v : {4.0f, 3.5f, 4.0f, 3.5f}) expected.push_back(v);
    EXPECT_EQ(glide, expected);
}

TEST(RobotRocket, HoldingTheControlDoesNotLaunchAgainAndABlockedRocketBumps)
{
    TextWorld t({
        "...........#",
        "...........#",
        "############",
    });
    Robot* robot = PlaceRobot(t, 2, 1);
    robot->apps[Robot::kAppRocket] = true;
    t.Run(2);
    t.Tick(kRocket);
    EXPECT_EQ(robot->rocketTicks, 119);
    // The wall stops it: the bump ends the rocket; held on, no second launch.
    std::vector<uint32_t> held(30, kRocket);
    t.Run(held);
    EXPECT_EQ(robot->rocketTicks, 0);
    EXPECT_TRUE(robot->rocketLatch);
    EXPECT_GT(t.world->shake, 0.0f);
    t.Tick(0);
    EXPECT_FALSE(robot->rocketLatch);
    // Facing a wall closer than 25 units: no launch.
    t.Run(30);
    t.Tick(kRocket);
    EXPECT_EQ(robot->rocketTicks, 0);
}

TEST(RobotRocket, TheUpwardRocketStartsOnlyOnTheGroundAndNotUnderACeiling)
{
    TextWorld t({
        "..........",
        "..........",
        "..........",
        "..........",
        "....#.....",
        "..........",
        "##########",
    });
    Robot* robot = PlaceRobot(t, 1, 5);
    robot->apps[Robot::kAppRocketUp] = true;
    t.Run(2);
    float y = robot->position.y;
    t.Tick(kRocketUp);
    EXPECT_EQ(robot->rocketUpTicks, 119);
    EXPECT_NEAR(robot->position.y, y - 15.0f, 1e-4f);  // -15 a tick, no gravity
    t.Tick(kRocketUp);
    EXPECT_NEAR(robot->position.y, y - 30.0f, 1e-4f);
    // In mid-air (released and pressed again): no launch.
    t.Tick(0);
    t.Tick(kRocketUp);
    EXPECT_EQ(robot->rocketUpTicks, 0);
    // Under the block at (4, 4): its bottom 200 lies within 25 of the box's top 206.
    for (int i = 0; i < 300 && robot->groundTicks == 0; i++) t.Tick();
    robot->position.x = 180.0f;
    t.Run(5);
    t.Tick(kRocketUp);
    EXPECT_EQ(robot->rocketUpTicks, 0);
}

TEST(RobotRocket, TheUpwardRocketStopsAtACeilingAndWithTheHelmetBouncesOff)
{
    for (bool helmet : {false, true})
    {
        TextWorld t({
            "##########",
            "..........",
            "..........",
            "..........",
            "##########",
        });
        Robot* robot = PlaceRobot(t, 2, 3);
        robot->apps[Robot::kAppRocketUp] = true;
        robot->apps[Robot::kAppHelmet] = helmet;
        t.Run(2);
        t.Tick(kRocketUp);
        int ticks = 1;
        while (robot->rocketUpTicks > 0 && ticks < 20)
        {
            t.Tick(kRocketUp);
            ticks++;
        }
        EXPECT_EQ(robot->rocketUpTicks, 0);
        EXPECT_TRUE(robot->rocketUpLatch);
        // At the ceiling the speed becomes 2 (10 with the helmet's bounce), then gravity adds.
        EXPECT_NEAR(robot->verticalSpeed, helmet ? 10.35f : 2.35f, 1e-4f) << helmet;
        EXPECT_EQ(t.world->shake, helmet ? 20.0f : 0.0f);
    }
}

}  // namespace
