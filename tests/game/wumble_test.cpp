// The goal item: settling, falling and landing, water, belts, goo and spikes, being lost below
// the level, the win distance, the placeholder, and a level won by a scripted run.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/zarn_math.h"
#include "game/devices/crate.h"
#include "game/effects/anim_effect.h"
#include "goal_test_support.h"
#include "kept_effects.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

Wumble* Goal(TextWorld& t)
{
    return t.Placed<Wumble>('W');
}

TEST(WumbleTest, ALevelIsWonByWalkingToItsGoal)
{
    TextWorld t(
        {
            "##############",
            "#R...........#",
            "#..........W.#",
            "##############",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    ASSERT_EQ(t.world->goal, goal);
    int ticks = 0;
    while (!t.world->won && ticks < 200)
    {
        t.Tick(World::kActionRight);
        ticks++;
    }
    ASSERT_TRUE(t.world->won) << t.robot->position.x << "," << t.robot->position.y << " goal "
                              << goal->position.x << "," << goal->position.y;
    float dx = t.robot->position.x - goal->position.x;
    float dy = t.robot->position.y - goal->position.y;
    EXPECT_LT(dx * dx + dy * dy, 1225.0f);
    EXPECT_FALSE(t.world->goalLost);
    EXPECT_FALSE(goal->IsKilled());
}

TEST(WumbleTest, SettlesOnItsFirstUpdateWithItsFeetAboveTheFloor)
{
    TextWorld t(
        {
            "#r#####",
            "#..W..#",
            "#######",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    EXPECT_TRUE(goal->needsPlacing);
    t.Tick();
    EXPECT_FALSE(goal->needsPlacing);
    EXPECT_FALSE(goal->falling);
    EXPECT_EQ(goal->position.y, 56.0f);  // the box's foot on row 2's top line
    t.Run(10);
    EXPECT_EQ(goal->position.y, 56.0f);
}

TEST(WumbleTest, FallsTheTickItsGroundGoesAndLandsOnTheNextFloor)
{
    TextWorld t(
        {
            "#r#####",
            "#..W..#",
            "#######",
            "#.....#",
            "#.....#",
            "#######",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    t.Tick();
    t.world->SetGrid(3, 2, kBlockEmpty);
    t.Tick();
    EXPECT_TRUE(goal->falling);
    EXPECT_EQ(goal->fallSpeed, 0.25f);
    EXPECT_EQ(goal->position.y, 56.25f);
    t.Tick();
    EXPECT_EQ(goal->fallSpeed, 0.5f);
    EXPECT_EQ(goal->position.y, 56.75f);
    for (int i = 0; i < 100 && goal->falling; i++) t.Tick();
    EXPECT_FALSE(goal->falling);
    EXPECT_EQ(goal->fallSpeed, 0.0f);
    EXPECT_EQ(goal->position.y, 175.0f);  // the centre of row 4 less 5
    EXPECT_FALSE(goal->IsKilled());
}

TEST(WumbleTest, TwoOpenProbesAreNotEnoughToFall)
{
    TextWorld t(
        {
            "#r#####",
            "#..W..#",
            "###.###",
            "#.....#",
            "#######",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    // Settled beside the gap, then moved so that the centre and left probes lie over the gap at
    // column 3 and the right probe over column 4.
    goal->position.x = 100.0f;
    t.Tick();
    goal->position = ZarnPoint(150.0f, 56.0f);
    t.Run(5);
    EXPECT_FALSE(goal->falling);
    EXPECT_EQ(goal->position, ZarnPoint(150.0f, 56.0f));
}

TEST(WumbleTest, ALiveCrateUnderItsProbesIsGround)
{
    TextWorld t(
        {
            "#r#####",
            "#..W..#",
            "###.###",
            "#######",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    // A crate fills the gap under the item, resting on the floor below it.
    Crate* crate = t.world->AddCrate(ZarnPoint(140.0f, 100.0f));
    t.Tick();
    EXPECT_EQ(goal->position.y, 56.0f);
    t.Run(5);
    EXPECT_FALSE(goal->falling);
    EXPECT_EQ(goal->position.y, 56.0f);
    // Without the crate the three probes are open: it falls into the gap.
    crate->Kill();
    t.Tick();
    t.Tick();
    EXPECT_TRUE(goal->falling);
    for (int i = 0; i < 100 && goal->falling; i++) t.Tick();
    EXPECT_EQ(goal->position.y, 95.0f);  // the centre of row 2 less 5
    EXPECT_FALSE(goal->IsKilled());
}

TEST(WumbleTest, FallsSlowlyThroughWater)
{
    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "#####",
            "#...#",
            "#...#",
            "#...#",
            "#...#",
            "#####",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    t.Tick();
    for (int row = 1; row <= 6; row++) t.world->SetGrid(2, row, kBlockWater);
    float speeds[3];
    for (float& speed : speeds)
    {
        t.Tick();
        speed = goal->fallSpeed;
    }
    EXPECT_FLOAT_EQ(speeds[0], 0.05f);
    EXPECT_FLOAT_EQ(speeds[1], 0.1f);
    EXPECT_FLOAT_EQ(speeds[2], 0.15f);
    for (int i = 0; i < 60; i++)
    {
        t.Tick();
        EXPECT_LE(goal->fallSpeed, 1.5f);
    }
}

TEST(WumbleTest, ConveyorBeltsCarryItByTheirMajority)
{
    struct Case
    {
        char const* floor;
        float x;
        float dx;
    };
    Case const cases[] = {
        {"#>>>>>>>#", 220.0f, 2.5f},   // every probe on a forward belt
        {"#<<<<<<<#", 220.0f, -2.5f},  // every probe on a backward belt
        {"#####<>##", 230.0f, -2.5f},  // left and centre backward, right forward
        {"#####>>##", 230.0f, 2.5f},   // a belt cell under each probe
        {"#########", 220.0f, 0.0f},   // no belt
    };
    for (Case const& c : cases)
    {
        TextWorld t(
            {
                "#r#######",
                "#....W..#",
                c.floor,
            },
            2, GoalLegend());
        Wumble* goal = Goal(t);
        goal->position.x = c.x;
        t.Tick();
        float x = goal->position.x;
        t.Tick();
        EXPECT_FLOAT_EQ(goal->position.x - x, c.dx) << c.floor;
    }
}

TEST(WumbleTest, DiesOnGooUnderItsCentreAndSinksIntoTheGooCell)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "##~##",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    t.Tick();
    EXPECT_TRUE(goal->IsKilled());
    EXPECT_TRUE(t.world->goalLost);
    EXPECT_EQ(t.world->goal, nullptr);
    // The sink effect on the ground list, made 2 units below the item (56 + 2) and held to the
    // goo cell; the list has moved it once (1 unit) in the same tick.
    ASSERT_EQ(t.world->backEffects.GetCount(), 1);
    auto* sink = dynamic_cast<Anim_GooSinkWumble*>(t.world->backEffects[0]);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->position, ZarnPoint(100.0f, 59.0f));
    EXPECT_EQ(sink->bottomLine, 120.0f);  // the goo cell's bottom
    EXPECT_EQ(sink->leftLimit, 90.0f);    // walls on both sides
    EXPECT_EQ(sink->rightLimit, 110.0f);
    // It sinks and ends by itself.
    t.Run(200);
    EXPECT_EQ(t.world->backEffects.GetCount(), 0);
}

TEST(WumbleTest, DroppedIntoAGooPitItLandsOnTheGooAndDiesTheNextTick)
{
    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "#####",
            "#...#",
            "#~~~#",
            "#####",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    t.Tick();
    t.world->SetGrid(2, 2, kBlockEmpty);
    int ticks = 0;
    while (true)
    {
        t.Tick();
        ticks++;
        ASSERT_LT(ticks, 100);
        if (!goal->falling) break;
        ASSERT_FALSE(goal->IsKilled());
    }
    // The landing tick leaves it standing on the goo, alive.
    EXPECT_EQ(goal->position.y, 135.0f);
    EXPECT_FALSE(goal->IsKilled());
    EXPECT_FALSE(t.world->goalLost);
    t.Tick();
    EXPECT_TRUE(goal->IsKilled());
    EXPECT_TRUE(t.world->goalLost);
    EXPECT_EQ(t.world->goal, nullptr);
}

TEST(WumbleTest, DiesOnSpikesWhereverItMeetsThem)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    gMath.Go();                  // the angle helpers' pi
    // Standing: floor spikes under its centre probe.
    {
        TextWorld t(
            {
                "#r###",
                "#.W.#",
                "##^##",
            },
            2, GoalLegend());
        Wumble* goal = Goal(t);
        t.Tick();
        EXPECT_TRUE(goal->IsKilled());
        EXPECT_TRUE(t.world->goalLost);
        EXPECT_EQ(t.world->goal, nullptr);
        // Two rings of 12 sparks, the red ring first, flying out from the item. The front list
        // has updated them once in the same tick: one step of motion, damping and fading.
        ASSERT_EQ(t.world->frontEffects.GetCount(), 24);
        for (int i = 0; i < 24; i++)
        {
            auto* spark = dynamic_cast<Anim_Particle*>(t.world->frontEffects[i]);
            ASSERT_NE(spark, nullptr);
            int ring = i / 12;
            int k = i % 12;
            float damping = ring == 0 ? 0.75f : 0.77f;
            EXPECT_EQ(spark->damping, ZarnPoint(damping, damping)) << i;
            ZarnPoint v0 = spark->velocity / damping;
            float speed = v0.Length();
            EXPECT_GE(speed, ring == 0 ? 5.99f : 6.99f) << i;
            EXPECT_LE(speed, ring == 0 ? 10.01f : 11.01f) << i;
            // Direction 30k +- 4 degrees, 0 pointing up.
            float degrees = std::atan2(v0.x, -v0.y) * 180.0f / 3.14159265f;
            float off = std::remainder(degrees - 30.0f * static_cast<float>(k), 360.0f);
            EXPECT_LE(std::fabs(off), 4.01f) << i;
            // Made at the item's position plus three times its velocity, then moved once.
            EXPECT_NEAR(spark->position.x, goal->position.x + 4.0f * v0.x, 1e-3f) << i;
            EXPECT_NEAR(spark->position.y, goal->position.y + 4.0f * v0.y, 1e-3f) << i;
            EXPECT_FLOAT_EQ(spark->alpha, 1.4f) << i;
            EXPECT_EQ(spark->alphaStep, -0.1f);
            EXPECT_EQ(spark->color.g, ring == 0 ? 0.0f : 1.0f) << i;
            EXPECT_EQ(spark->color.r, 1.0f);
        }
        // Each fades out on its fifteenth tick.
        t.Run(13);
        EXPECT_EQ(t.world->frontEffects.GetCount(), 24);
        t.Run(2);
        EXPECT_EQ(t.world->frontEffects.GetCount(), 0);
    }
    // Falling: the cell holding its own position is a spike cell (ceiling spikes here).
    {
        TextWorld t(
            {
                "#r###",
                "#.W.#",
                "#####",
                "#...#",
                "#.v.#",
                "#...#",
                "#####",
            },
            2, GoalLegend());
        Wumble* goal = Goal(t);
        t.Tick();
        t.world->SetGrid(2, 2, kBlockEmpty);
        int ticks = 0;
        while (!goal->IsKilled() && ticks < 100)
        {
            t.Tick();
            ticks++;
        }
        ASSERT_TRUE(goal->IsKilled());
        // It died on the first tick on which its position had reached the spike cell.
        EXPECT_EQ(World::WorldToGrid(goal->position).y, 4);
        EXPECT_TRUE(t.world->goalLost);
    }
}

TEST(WumbleTest, FallingOutOfTheLevelLosesItOnlyOutsideTheActiveWindow)
{
    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "#####",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    t.Tick();
    t.world->SetGrid(2, 2, kBlockEmpty);
    int belowSince = -1;
    int tick = 0;
    while (!goal->IsKilled() && tick < 2000)
    {
        t.Tick();
        tick++;
        if (belowSince < 0 && World::WorldToGrid(goal->position).y > t.world->gridHeight)
            belowSince = tick;
    }
    ASSERT_TRUE(goal->IsKilled());
    ASSERT_GT(belowSince, 0);
    // Below the last row it kept falling while the active window still held it.
    EXPECT_GT(tick, belowSince);
    EXPECT_FALSE(t.world->activeRect.ContainsPoint(goal->position));
    EXPECT_TRUE(t.world->goalLost);
    EXPECT_EQ(t.world->goal, nullptr);
}

TEST(WumbleTest, TheRobotWinsCloserThan35Units)
{
    struct Case
    {
        ZarnPoint offset;
        bool wins;
    };
    Case const cases[] = {
        {ZarnPoint(34.99f, 0.0f), true},  {ZarnPoint(35.0f, 0.0f), false},
        {ZarnPoint(0.0f, -34.99f), true}, {ZarnPoint(0.0f, 35.0f), false},
        {ZarnPoint(21.0f, 28.0f), false},  // exactly 35 on a slant
        {ZarnPoint(0.0f, 0.0f), true},
    };
    for (Case const& c : cases)
    {
        TextWorld t(
            {
                "#r#######",
                "#....W..#",
                "#########",
            },
            2, GoalLegend());
        Wumble* goal = Goal(t);
        t.Tick();
        ASSERT_FALSE(t.world->won);
        t.robot->position = goal->position + c.offset;
        t.Tick();
        EXPECT_EQ(t.world->won, c.wins) << c.offset.x << ", " << c.offset.y;
    }
}

TEST(WumbleTest, APlaceholderNeitherSettlesNorWinsNorDies)
{
    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "##^##",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    goal->placeholder = true;
    ZarnPoint start = goal->position;
    t.robot->position = start;
    t.Run(100);
    EXPECT_FALSE(goal->IsKilled());
    EXPECT_FALSE(t.world->won);
    EXPECT_FALSE(t.world->goalLost);
    EXPECT_TRUE(goal->needsPlacing);
    EXPECT_EQ(goal->position, start);
    EXPECT_EQ(goal->blinkTimer, 0);
    EXPECT_EQ(goal->tailFrame, 0.0f);
}

TEST(WumbleTest, TheTailRunsThroughItsTableAndStoredValuesStayInside)
{
    int const frames[8] = {0, 1, 2, 1, 0, 0, 0, 0};
    for (int n = 0; n < 8; n++) EXPECT_EQ(Wumble::TailStripFrame(n), frames[n]) << n;
    for (int n : {-1, 8, 1000, -2147483647 - 1}) EXPECT_EQ(Wumble::TailStripFrame(n), 0) << n;

    Wumble w;
    struct Case
    {
        float in;
        float kept;
    };
    Case const cases[] = {{3.5f, 3.5f}, {0.0f, 0.0f},  {6.0f, 6.0f},         {-0.1f, 0.0f},
                          {6.5f, 0.0f}, {1e30f, 0.0f}, {std::nanf(""), 0.0f}};
    for (Case const& c : cases)
    {
        w.SetTailFrame(c.in);
        EXPECT_EQ(w.tailFrame, c.kept) << c.in;
    }

    TextWorld t(
        {
            "#r###",
            "#.W.#",
            "#####",
        },
        2, GoalLegend());
    Wumble* goal = Goal(t);
    for (int i = 0; i < 200; i++)
    {
        t.Tick();
        ASSERT_GE(goal->tailFrame, 0.0f);
        ASSERT_LE(goal->tailFrame, 6.0f);
    }
}

}  // namespace
