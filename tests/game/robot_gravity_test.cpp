// The robot's gravity step and footing, tick by tick: head bumps, water, over-long falls, goo,
// floor and ceiling spikes, belts, velcro walls and zoings.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/anim_effect.h"
#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;
using robottest::PlaceRobot;
using robottest::RobotLegend;

constexpr uint32_t kJump = World::kActionJump;

TEST(RobotGravity, AFallFasterThanTwentyThatMeetsTheGroundStaysWhereTheTickBeganThenSinks)
{
    TextWorld t({
        "...",
        "...",
        "...",
        "###",
    });
    Robot* robot = PlaceRobot(t, 1, 2);
    float ground = robot->position.y;
    robot->position.y = ground - 10.0f;
    // Gravity adds 0.35 a tick, which makes this exactly 30. The fall is moved in a slice of 20
    // and one of 10, and the floor is just 10 below, so the first slice already passes it.
    robot->verticalSpeed = 29.65f;  // 30 after this tick's gravity
    t.Tick();
    // 20 + 10 would pass the floor: the move returns to its start and creeps 1 unit.
    EXPECT_EQ(robot->position.y, ground - 9.0f);
    EXPECT_EQ(robot->verticalSpeed, 0.0f);
    EXPECT_FALSE(robot->hardFall);  // set by the fall, cleared by the hard landing
    EXPECT_EQ(robot->bounceSpeed, -2.5f);
    // The remaining 9 units are covered over the following ticks, which is why the robot is
    // compared with its resting place just now and with a tolerance of 1.
    t.Run(30);
    EXPECT_NEAR(robot->position.y, ground, 1.0f);
}

TEST(RobotGravity, ARisingRobotBumpsItsHeadAndBouncesDownOnlyWithTheHelmet)
{
    for (bool helmet : {false, true})
    {
        TextWorld t({
            "#####",
            ".....",
            ".....",
            "#####",
        });
        // The robot stands at y 99 and its box reaches 13 above that, to 86. The ceiling's lower
        // side is at 40, which leaves the 46 units used below.
        Robot* robot = PlaceRobot(t, 2, 2);
        robot->apps[Robot::kAppJump] = true;
        robot->apps[Robot::kAppHelmet] = helmet;
        t.Run(2);
        t.Tick(kJump);
        // 8.4 + 8.05 + ... + 6.65 = 45.15 of the 46 units to the ceiling; the seventh tick's 6.3
        // is cut short.
        for (int i = 0; i < 5; i++) t.Tick();
        // Six ticks have run, counting the one with the jump, and the speed is now -6.65: still
        // rising, with 0.85 units left.
        EXPECT_LT(robot->verticalSpeed, -4.0f);
        t.Tick();
        // The helmet turns the -6.3 of this tick into +6.3, while a bare head just stops at 0.
        EXPECT_NEAR(robot->verticalSpeed, helmet ? 6.3f : 0.0f, 1e-4f) << helmet;
        EXPECT_EQ(t.world->shake, helmet ? 5.0f : 0.0f);
    }
}

TEST(RobotGravity, InWaterTheFallIsHeldToOneAndAHalfAndTheFactorComesBackOutside)
{
    // Column 1 is water in rows 0 to 13, deep enough that the factor reaches its lowest value long
    // before the robot leaves it.
    std::vector<std::string> rows(14, ".w.");
    rows.push_back("...");
    rows.push_back("...");
    rows.push_back("###");
    TextWorld t(rows, 2, RobotLegend());
    auto* robot = new Robot;
    robot->lockTicks = 0;
    robot->position = t.world->GridToWorld(1, 0);
    t.world->objects.Add(robot);
    t.world->robot = robot;
    std::vector<float> factors;
    for (int i = 0; i < 6; i++)
    {
        t.Tick();
        factors.push_back(robot->gravityFactor);
    }
    // The first tick starts from rest (not falling faster than 0.1): the factor stays 1.
    std::vector<float> const expected = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f};
    for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(factors[i], expected[i], 1e-5f);
    for (int i = 0; i < 60; i++)
    {
        t.Tick();
        // The limit is checked while the robot is above row 13, the last row of water. At 1.5 a
        // tick the 66 ticks cover at most 99 units, so it is still well inside.
        if (robot->cell.y < 13) EXPECT_LE(robot->verticalSpeed, 1.5f);
    }
    // At 0.05 a tick the factor needs 16 ticks to fall from 1 to 0.2 and then stays there.
    EXPECT_NEAR(robot->gravityFactor, 0.2f, 1e-5f);
    // Out of the water (row 14 on): 0.1 back per tick.
    while (robot->cell.y < 14) t.Tick();
    // Read just before the tick, because the loop may stop with the factor already part of the way
    // back.
    float factor = robot->gravityFactor;
    t.Tick();
    EXPECT_NEAR(robot->gravityFactor, factor + 0.1f, 1e-5f);
}

TEST(RobotGravity, FallingFasterThanEightyBurnsFromThe101stTickAndKillsOnThe201st)
{
    TextWorld t({"..", "##"});
    auto* robot = new Robot;
    robot->lockTicks = 0;
    robot->position = ZarnPoint(-1000.0f, 0.0f);  // beside the grid: nothing stops the fall
    robot->verticalSpeed = 100.0f;
    t.world->objects.Add(robot);
    t.world->robot = robot;
    int tick = 0;
    // The limit of 400 ends the test with a failure, instead of an endless loop, if the death
    // never comes.
    while (robot->respawnTicks == 0 && tick < 400)
    {
        t.Tick();
        tick++;
        // The burn is still 0 after a hundred fast ticks, and the next one adds the first 0.01.
        if (tick == 100) EXPECT_EQ(robot->burn, 0.0f);
        if (tick == 101) EXPECT_EQ(robot->burn, 0.01f);
    }
    EXPECT_EQ(tick, 201);
    EXPECT_TRUE(t.world->hasDied);
    // The speed is above 80 from the first tick, so burnTicks equals the number of ticks run.
    EXPECT_EQ(robot->burnTicks, 201);
}

TEST(RobotGravity, GooUnderTheRobotKillsAndSinksItUnlessItRises)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({
        ".....",
        ".....",
        "##~##",
    });
    Robot* robot = PlaceRobot(t, 2, 1);  // nothing to stand on over the goo: it falls in
    // Replaces the standing place that PlaceRobot gave with the middle of the cell above the goo.
    robot->position = t.world->GridToWorld(2, 1);
    robot->verticalSpeed = -5.0f;  // rising: immune
    robot->Die(true, false);
    EXPECT_EQ(robot->respawnTicks, 0);
    // Without the upward speed the immunity is gone and the robot falls into the goo by itself.
    robot->verticalSpeed = 0.0f;
    int ticks = 0;
    while (robot->respawnTicks == 0 && ticks < 50)
    {
        t.Tick();
        ticks++;
    }
    // Goo found the robot below its cell and below its feet in the same tick: one death.
    EXPECT_EQ(robot->respawnTicks, 30);
    EXPECT_EQ(robot->gooCell, IPoint(2, 2));
    EXPECT_EQ(robot->hitPoints, robot->maxHearts);
    // A second death in the same tick would show here as a larger penalty, and below as a second
    // sinking effect.
    EXPECT_EQ(t.world->timePenalty, 1000);
    ASSERT_EQ(t.world->backEffects.GetCount(), 1);
    EXPECT_NE(dynamic_cast<Anim_GooSink*>(t.world->backEffects[0]), nullptr);
}

TEST(RobotGravity, ASidewaysRocketSkimsOverGooLeavingAWake)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({
        "..........",
        "~~~~~~~~~~",
    });
    auto* robot = new Robot;
    robot->lockTicks = 0;
    robot->position = ZarnPoint(100, 20);
    robot->rocketTicks = 50;
    // Die is called without a tick, so the goo cell that a tick would have found is set by hand.
    // Its top edge is at 1 * 40, which puts the wake at 44.
    robot->gooCell = IPoint(2, 1);
    t.world->objects.Add(robot);
    t.world->robot = robot;
    robot->Die(true, true);
    EXPECT_EQ(robot->respawnTicks, 0);
    ASSERT_EQ(t.world->frontEffects.GetCount(), 1);
    auto* wake = dynamic_cast<Anim_Wake*>(t.world->frontEffects[0]);
    ASSERT_NE(wake, nullptr);
    EXPECT_EQ(wake->position.y, 44.0f);  // the goo cell's top edge + 4
}

TEST(RobotGravity, FloorSpikesKillOnlyAQuarterIntoTheCellAndCeilingSpikesSpareTheHelmet)
{
    struct Case
    {
        char cell;
        float fraction;  // of the robot's y in its cell
        bool helmet;
        float verticalSpeed;
        bool dies;
    };
    // The floor spikes kill from a fraction of 0.25, helmet or not. Under ceiling spikes the
    // helmet saves a robot that rises or starts the tick at 0.5, but no longer one that starts at
    // 0.6.
    Case const cases[] = {
        {'^', 0.2f, false, 0.0f, false}, {'^', 0.25f, false, 0.0f, true},
        {'^', 0.5f, true, 0.0f, true},   {'V', 0.1f, false, 0.0f, true},
        {'V', 0.1f, true, 0.5f, false},  {'V', 0.1f, true, 0.6f, true},
        {'V', 0.1f, true, -3.0f, false},
    };
    for (Case const& c : cases)
    {
        TextWorld t({std::string(".") + c.cell + ".", "###"}, 2, RobotLegend());
        auto* robot = new Robot;
        robot->lockTicks = 0;
        // Three hearts make the check stricter: a touch that cost one heart would leave
        // respawnTicks at 0, so the deaths expected here are outright ones.
        robot->hitPoints = robot->maxHearts = 3;
        robot->apps[Robot::kAppHelmet] = c.helmet;
        // Cells are 40 units high and the spikes are in row 0, so a fraction of 0.25 means y 10.
        robot->position = ZarnPoint(60.0f, 40.0f * c.fraction);
        robot->verticalSpeed = c.verticalSpeed;
        t.world->objects.Add(robot);
        t.world->robot = robot;
        t.Tick();
        EXPECT_EQ(robot->respawnTicks > 0, c.dies)
            << c.cell << " " << c.fraction << " " << c.helmet;
        // A rising helmet bounces off the ceiling spikes.
        if (c.cell == 'V' && !c.dies && c.verticalSpeed < 0.0f)
            EXPECT_GT(robot->verticalSpeed, 0.0f);
    }
}

TEST(RobotGravity, SpikePullDrawsAStillRobotIntoFloorSpikesUnderPhysicsTwoOnly)
{
    TextWorld t({".^.", "###"}, 2, RobotLegend());
    auto* robot = new Robot;
    robot->position = ZarnPoint(60.0f, 5.0f);
    // SpikePull is called directly, with no tick to work out the cell first.
    robot->cell = IPoint(1, 0);
    t.world->objects.Add(robot);
    t.world->robot = robot;
    // The argument is the distance already moved in this tick. The pull makes it up to 0.04, so a
    // robot that has not moved gets all of it: 5 becomes 5.04.
    robot->SpikePull(0.0f);
    EXPECT_NEAR(robot->position.y, 5.04f, 1e-5f);
    robot->SpikePull(0.01f);  // moved 0.01 this tick: 0.03 more
    EXPECT_NEAR(robot->position.y, 5.07f, 1e-5f);
    // The plus sign turns each lambda into a plain function pointer. Lambdas have a type of their
    // own each, and the list needs one common type.
    for (auto guard :
         {+[](Robot& r) { r.jumped = true; }, +[](Robot& r) { r.zoinging = true; },
          +[](Robot& r) { r.verticalSpeed = -1.0f; }, +[](Robot& r) { r.bounceOffset = -1.0f; },
          +[](Robot& r) { r.rocketTicks = 5; }})
    {
        // A fresh robot for each guard, so that the one condition being tested is the sole reason
        // for the pull to stay away.
        Robot copy;
        copy.position = robot->position;
        copy.cell = robot->cell;
        guard(copy);
        copy.SpikePull(0.0f);
        EXPECT_EQ(copy.position.y, robot->position.y);
    }
}

TEST(RobotGravity, BeltsCarryTheStandingRobotAtTheBeltSpeed)
{
    for (int version : {1, 2})
    {
        // clang-format off
        TextWorld t({
            "..........",
            "..........",
            ">>>>>>>>>>",
        }, version);
        // clang-format on
        Robot* robot = PlaceRobot(t, 2, 1);
        // The robot has to be standing before the steps are measured, as each of them must be
        // exactly 2.5.
        t.Run(2);
        std::vector<float> steps;
        for (int i = 0; i < 4; i++)
        {
            float x = robot->position.x;
            t.Tick();
            steps.push_back(robot->position.x - x);
        }
        EXPECT_EQ(steps, (std::vector<float>{2.5f, 2.5f, 2.5f, 2.5f})) << version;
    }
}

TEST(RobotGravity, AVelcroWallHoldsTheRobotAndHalvesItsFall)
{
    // clang-format off
    TextWorld t({
        "..v",
        "..v",
        "..v",
        "..v",
        "###",
    }, 2, RobotLegend());
    // clang-format on
    auto* robot = new Robot;
    robot->lockTicks = 0;
    robot->apps[Robot::kAppVelcro] = true;
    robot->position = ZarnPoint(66.0f, 20.0f);  // 15 + 7 from the wall at x 80: within reach
    robot->verticalSpeed = 4.0f;
    t.world->objects.Add(robot);
    t.world->robot = robot;
    t.Tick();
    EXPECT_EQ(robot->velcroSide, 1);
    EXPECT_EQ(robot->gravityFactor, 0.0f);
    EXPECT_EQ(robot->verticalSpeed, 1.5f);  // halved to 2, then held to 1.5 (factor below 0.9)
    EXPECT_EQ(robot->groundGrace, 10);
    t.Tick();
    // Half of 1.5, with nothing added: at a gravity factor of 0 the fall gets no new speed.
    EXPECT_EQ(robot->verticalSpeed, 0.75f);
    // Walking on velcro adds 0.1 a tick; into the wall the screen shakes.
    t.Tick(World::kActionRight);
    EXPECT_NEAR(robot->walkSpeed, 0.1f, 1e-5f);
}

TEST(RobotGravity, ZoingColumnsThrowTheRobotByTheirHeight)
{
    struct Case
    {
        int cells;
        float speed;
    };
    // One cell gives -8 and each further one 2.5 more: three give -8 - 5 = -13 and eleven -8 - 25
    // = -33. The twelfth adds nothing, so -33 is the limit.
    for (Case c : {Case{1, -8.0f}, Case{3, -13.0f}, Case{11, -33.0f}, Case{12, -33.0f}})
    {
        std::vector<std::string> rows = {"...", "..."};
        for (int i = 0; i < c.cells; i++) rows.push_back(".z.");
        rows.push_back("###");
        TextWorld t(rows, 2, RobotLegend());
        // Must come after the world is built from the text and before the first tick, so that the
        // tops are known when the robot lands on one.
        robottest::MarkZoingTops(*t.world);
        Robot* robot = PlaceRobot(t, 1, 1);
        t.Tick();  // landing: ground under the feet
        t.Tick();
        EXPECT_TRUE(robot->zoinging) << c.cells;
        // The same tick still adds its gravity after the throw, hence the 0.35.
        EXPECT_NEAR(robot->verticalSpeed, c.speed + 0.35f, 1e-4f) << c.cells;
        EXPECT_EQ(t.world->zoingTimers.GetCount(), 1);
    }
}

TEST(RobotGravity, NoZoingWhileARocketBurnsOrTheRobotRises)
{
    TextWorld t({"...", ".z.", "###"}, 2, RobotLegend());
    robottest::MarkZoingTops(*t.world);
    Robot* robot = PlaceRobot(t, 1, 0);
    for (auto setup : {+[](Robot& r) { r.rocketTicks = 3; }, +[](Robot& r) { r.rocketUpTicks = 3; },
                       +[](Robot& r) { r.verticalSpeed = -1.0f; }})
    {
        // The robot is shared by the three setups, so the fields they change are reset first.
        robot->verticalSpeed = 0.0f;
        robot->rocketTicks = robot->rocketUpTicks = 0;
        setup(*robot);
        // Taken after the setup, because the rising case starts from -1 and must keep that speed.
        float v = robot->verticalSpeed;
        robot->Zoing(1, IPoint(1, 1));
        EXPECT_EQ(robot->verticalSpeed, v);
        EXPECT_FALSE(robot->zoinging);
    }
}

TEST(RobotGravity, AHardLandingBouncesAndRaisesLandingDust)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({
        "...",
        "...",
        "...",
        "...",
        "...",
        "###",
    });
    Robot* robot = PlaceRobot(t, 1, 4);
    float ground = robot->position.y;
    // A drop of 150 units takes about 29 ticks and ends at a speed near 10. That is below 20, so
    // the fall is not moved in slices as in the first test.
    robot->position.y -= 150.0f;
    // The new effects are counted from here, so that any already present do not matter.
    int dust = t.world->frontEffects.GetCount();
    while (robot->groundTicks == 0) t.Tick();
    EXPECT_FALSE(robot->hardFall);
    EXPECT_EQ(t.world->frontEffects.GetCount(), dust + 2);
    EXPECT_LT(robot->bounceOffset, 0.0f);
    EXPECT_NEAR(robot->position.y, ground, 1.0f);
}

}  // namespace
