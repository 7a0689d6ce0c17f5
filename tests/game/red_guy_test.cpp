// RedGuy and BlueGuy tick by tick, and the steps the monsters share: the position hash, the
// robot collision test, the kill credit.
#include <gtest/gtest.h>

#include "game/monsters/monster_common.h"
#include "game/world/game_state.h"
#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

TEST(MonsterCommon, PositionHashVectorsOn32Bits)
{
    struct Case
    {
        int32_t k;
        uint32_t hash;
    };
    // The keys cover zero, small values of both signs and the ends of the 32-bit range. The last
    // one, -2147483647, is also what PositionKey returns for a product it refuses, so its hash
    // matters in practice.
    Case const cases[] = {
        {0, 0u},          {1, 469223615u},  {2, 938447230u},          {42, 887356310u},
        {-1, 953451520u}, {-5, 532268796u}, {2147483647, 526089216u}, {-2147483647, 95958849u}};
    for (Case const& c : cases) EXPECT_EQ(PositionHash(c.k), c.hash) << c.k;
}

TEST(MonsterCommon, PositionKeyTruncatesTheFloatProductAndRefusesTheOutOfRange)
{
    // Each key is the truncated product plus one: 20.5 x 2 is 41 and gives 42, and -3.7 truncates
    // to -3 and gives -2.
    EXPECT_EQ(PositionKey(20.5f, 2.0f), 42);
    EXPECT_EQ(PositionKey(-3.7f, 1.0f), -2);  // toward zero
    EXPECT_EQ(PositionKey(0.0f, 5.0f), 1);
    // Products too large for an int and NaN all share one key whatever their sign, -2147483647,
    // which is -2^31 with the usual one added.
    EXPECT_EQ(PositionKey(1.0e6f, 1.0e6f), -2147483647);
    EXPECT_EQ(PositionKey(-1.0e6f, 1.0e6f), -2147483647);
    EXPECT_EQ(PositionKey(2147483520.0f), 2147483521);  // the largest float below 2^31
    EXPECT_EQ(PositionKey(std::nanf("")), -2147483647);
    // The product is a float product: 0.1 x 3 rounds to 0.3 (not above), so trunc gives 0.
    EXPECT_EQ(PositionKey(0.1f, 3.0f), 1);
}

TEST(MonsterCommon, TheRobotTestWidensTheRobotByTwoAndAHalfAndNarrowsIt)
{
    MonsterWorld t({
        ".....",
        "..R..",
        ".....",
    });
    // The robot's box at (100, 60) spans x 93..107, y 47..81; widened and narrowed: 90.5..109.5
    // and 49.5..78.5.
    struct Case
    {
        ZarnRect box;
        bool hit;
    };
    Case const cases[] = {
        {ZarnRect(80, 60, 10.5f, 5), false},  // ends at 90.5: touching is no hit
        {ZarnRect(80, 60, 10.6f, 5), true},  {ZarnRect(109.5f, 60, 5, 5), false},
        {ZarnRect(109.4f, 60, 5, 5), true},  {ZarnRect(100, 40, 5, 9.5f), false},  // ends at 49.5
        {ZarnRect(100, 40, 5, 9.6f), true},  {ZarnRect(100, 78.5f, 5, 5), false},
    };
    for (Case const& c : cases)
    {
        // A hurt robot is safe for a while: every case hits a fresh one.
        t.robot->hitPoints = 3;
        t.robot->safetyTicks = 0;
        // The call both reports the touch and deals the damage, so the return value and the
        // robot's hit points are checked together: 3 drops to 2 on a hit and stays 3 on a miss.
        EXPECT_EQ(HitRobotWith(*t.world, c.box), c.hit) << c.box.x << " " << c.box.y;
        EXPECT_EQ(t.robot->hitPoints, c.hit ? 2 : 3);
    }
}

// --- RedGuy ---

class RedGuyByVersion : public ::testing::TestWithParam<int>
{
};

// Runs every TEST_P of this fixture once under physics version 1 and once under 2; the tests pass
// GetParam() on to their world.
INSTANTIATE_TEST_SUITE_P(Physics, RedGuyByVersion, ::testing::Values(1, 2));

TEST_P(RedGuyByVersion, WalksTowardSmallerXAndTurnsAtAWall)
{
    MonsterWorld t(
        {
            "#######",
            "#.....#",
            "#..r..#",
            "#######",
        },
        GetParam());
    RedGuy* r = t.Placed<RedGuy>('r');
    EXPECT_EQ(r->hitPoints, 3);
    // The box is relative to the position. At y 100 its bottom is at 120, exactly the top of the
    // floor in row 3, so it starts out standing.
    EXPECT_EQ(r->collisionRect, ZarnRect(-15, -25, 30, 45));
    t.Run(1);
    EXPECT_EQ(r->position, ZarnPoint(140.0f - 1.125f, 100.0f));
    // The wall probe 13 ahead enters the wall column once x < 53.
    t.Run(77);
    // After 78 steps of 1.125 from 140 the wall probe is at 39.25, already inside column 0. The
    // direction is still 1 because a tick probes before it steps, so the turn shows only on the
    // next tick.
    EXPECT_EQ(r->position.x, 52.25f);
    EXPECT_EQ(r->direction, 1.0f);
    t.Run(1);
    EXPECT_EQ(r->direction, -1.0f);
    EXPECT_EQ(r->position.x, 53.375f);
    EXPECT_FALSE(r->falling);
    EXPECT_EQ(r->position.y, 100.0f);
}

TEST_P(RedGuyByVersion, AWallWithALedgeBelowItTurnsItOnceNotTwice)
{
    MonsterWorld t(
        {
            "......",
            "..#r..",
            "...###",
            "......",
        },
        GetParam());
    RedGuy* r = t.Placed<RedGuy>('r');
    // Seven steps bring x to 132.125 and the probe to 119.125, just past the edge of column 2 at
    // 120. The eighth tick is the first to see it.
    t.Run(7);
    EXPECT_EQ(r->direction, 1.0f);
    EXPECT_EQ(r->position.x, 140.0f - 7 * 1.125f);
    t.Run(1);  // both probes now lie in column 2: the wall and the hole below it
    // Wall and missing floor are each a reason to turn. Two flips in one tick would cancel out and
    // leave the direction at 1, heading into the wall.
    EXPECT_EQ(r->direction, -1.0f);
    EXPECT_EQ(r->position.x, 133.25f);
    t.Run(1);
    EXPECT_EQ(r->position.x, 134.375f);
}

TEST_P(RedGuyByVersion, WalksInTheAirForFourTicksThenFallsAndLands)
{
    MonsterWorld t(
        {
            "......",
            "...r..",
            "......",
            "......",
            "######",
        },
        GetParam());
    RedGuy* r = t.Placed<RedGuy>('r');
    t.Run(4);
    EXPECT_FALSE(r->falling);
    EXPECT_EQ(r->position.y, 60.0f);
    t.Run(1);  // the floor probe of the fifth tick finds nothing
    EXPECT_TRUE(r->falling);
    // The fall opens with a drop of 5 in the tick that finds no floor, while the fall speed is
    // still 0.
    EXPECT_EQ(r->position.y, 65.0f);
    EXPECT_EQ(r->fallSpeed, 0.0f);
    float x = r->position.x;
    t.Run(1);
    // The speed grows by 0.5 a tick before it is added: 65 + 0.5 = 65.5, then 65.5 + 1.0 = 66.5 on
    // the tick after.
    EXPECT_EQ(r->position.y, 65.5f);
    EXPECT_EQ(r->position.x, x);  // no walking while falling
    t.Run(1);
    EXPECT_EQ(r->position.y, 66.5f);
    t.Run(60);
    EXPECT_FALSE(r->falling);
    EXPECT_EQ(r->position.y, 140.0f);  // the box bottom (y + 20) on the floor top at 160
}

TEST(RedGuy, FallsAtMostOneAndAHalfInSlowCellsAndSpikesHurtIt)
{
    MonsterWorld t({
        "...",
        ".r.",
        ".O.",
        ".O.",
        ".V.",
        ".V.",
        ".V.",
        "...",
        "###",
    });
    RedGuy* r = t.Placed<RedGuy>('r');
    t.Run(5);
    ASSERT_TRUE(r->falling);
    float fastest = 0.0f;
    // Follows the fall until the centre enters the first spike row, row 4. The updateCount limit
    // ends the loop if it never gets there.
    while (World::WorldToGrid(r->position).y < 4 && t.world->updateCount < 200)
    {
        float before = r->position.y;
        int row = World::WorldToGrid(r->position).y;
        t.Run(1);
        // The row was read before the tick, so a drop counts for the cell it began in, including
        // the tick that leaves the last slow cell.
        if (row >= 2 && row <= 3) fastest = std::max(fastest, r->position.y - before);
    }
    EXPECT_LE(fastest, 1.5f);
    // The lower bound keeps the check above from passing merely because the fall never got fast.
    EXPECT_GT(fastest, 1.0f);
    // Read only once the centre is in the spike row, so that the next tick's cost is measured
    // alone.
    int hp = r->hitPoints;
    t.Run(1);
    EXPECT_EQ(r->hitPoints, hp - 1);  // each tick in a spike cell costs one
}

TEST_P(RedGuyByVersion, AShotThatLeavesItAliveTurnsItAndAKillTakesTwentyTicks)
{
    MonsterWorld t(
        {
            "#######",
            "#..r..#",
            "#######",
        },
        GetParam());
    RedGuy* r = t.Placed<RedGuy>('r');
    r->Ouch(0);
    EXPECT_EQ(r->hitPoints, 2);
    EXPECT_EQ(r->direction, -1.0f);
    EXPECT_EQ(r->flash, 1.0f);
    t.Run(1);
    EXPECT_FLOAT_EQ(r->flash, 0.9f);
    // Direction -1 walks to the right, since a step subtracts 1.125 x direction.
    EXPECT_EQ(r->position.x, 140.0f + 1.125f);
    // Ouch(1) ends it from two hit points, where Ouch(0) took just one.
    r->Ouch(1);
    EXPECT_TRUE(r->dying);
    float x = r->position.x;
    t.Run(19);
    EXPECT_FALSE(r->IsKilled());
    EXPECT_EQ(r->position.x, x);  // a dying RedGuy stands
    // The credit is paid when the object is killed, on the twentieth tick, and not when the dying
    // starts.
    EXPECT_EQ(t.world->timeBonus, 0);
    t.Run(1);
    EXPECT_TRUE(r->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 50);
}

TEST(RedGuy, AHatchedRedGuyGivesCreditOnlyUnderPhysicsTwoAndNotWithItsFamily)
{
    struct Case
    {
        int version;
        bool family;
        int credit;
    };
    // A RedGuy that did not hatch earns 50 under both versions, as the shot test above shows;
    // these rows pin down the exceptions for hatched ones.
    Case const cases[] = {{1, false, 0}, {2, false, 50}, {2, true, 0}};
    for (Case const& c : cases)
    {
        MonsterWorld t({"#.r.#", "#####"}, c.version);
        RedGuy* r = t.Placed<RedGuy>('r');
        r->hatched = true;
        r->killedWithFamily = c.family;
        // Setting the flag directly starts the same twenty-tick death as a killing shot, with no
        // need to bring the hit points down.
        r->dying = true;
        t.Run(20);
        EXPECT_TRUE(r->IsKilled());
        EXPECT_EQ(t.world->timeBonus, c.credit) << c.version << c.family;
    }
}

TEST(RedGuy, GooUnderItsCentreProbeKillsItAndBeltsCarryIt)
{
    MonsterWorld goo({
        "#...#",
        "#.r.#",
        "#~~~#",
    });
    RedGuy* r = goo.Placed<RedGuy>('r');
    goo.Run(1);
    EXPECT_TRUE(r->dying);
    // The tick that found the goo already counted as the first of the twenty, so nineteen remain.
    goo.Run(19);
    EXPECT_TRUE(r->IsKilled());

    for (int version : {1, 2})
    {
        MonsterWorld belt(
            {
                "#.......#",
                "#...r...#",
                "#>>>>>>>#",
            },
            version);
        RedGuy* b = belt.Placed<RedGuy>('r');
        float x = b->position.x;
        belt.Run(1);
        // The belt's 2.5 units to the right, then the walk's 1.125 to the left.
        EXPECT_EQ(b->position.x, x + 2.5f - 1.125f) << version;
    }
}

TEST(RedGuy, HurtsTheRobotOnTouch)
{
    MonsterWorld t({
        "#########",
        "#R...r..#",
        "#########",
    });
    RedGuy* r = t.Placed<RedGuy>('r');
    int hp = t.robot->hitPoints;
    int ticks = 0;
    // The RedGuy starts out walking left, toward the robot. Its left edge has to go from 205 to
    // below 69.5, about 121 steps of 1.125, so 200 ticks are ample.
    while (t.robot->hitPoints == hp && ticks < 200)
    {
        t.Run(1);
        ticks++;
    }
    ASSERT_LT(ticks, 200);
    EXPECT_EQ(t.robot->hitPoints, hp - 1);
    // The boxes meet: the RedGuy's left edge within 2.5 of the robot's right edge.
    EXPECT_LT(r->position.x - 15.0f, t.robot->position.x + 7.0f + 2.5f);
}

TEST(RedGuy, AHatchedRedGuyLeavesItsWorldsCountNeverBelowZero)
{
    MonsterWorld t({"..."});
    struct Case
    {
        int before;
        int after;
    };
    // The last row shows that the result is clamped: a count already below zero is brought up to
    // 0, not left at -3.
    Case const cases[] = {{5, 4}, {2, 1}, {1, 0}, {0, 0}, {-3, 0}};
    for (Case const& c : cases)
    {
        t.world->monsters.redChildren = c.before;
        RedGuy* r = new RedGuy;
        r->hatched = true;
        // The destructor lowers the count, even for a RedGuy that was never added to the world's
        // objects. The test owns it and must delete it itself.
        delete r;
        EXPECT_EQ(t.world->monsters.redChildren, c.after) << c.before;
    }
    t.world->monsters.redChildren = 4;
    delete new RedGuy;  // not hatched
    EXPECT_EQ(t.world->monsters.redChildren, 4);
}

// --- BlueGuy ---

TEST(BlueGuy, MovesUpAndDownTurningAtBlockingCells)
{
    MonsterWorld t({
        "###",
        "#.#",
        "#b#",
        "#.#",
        "#.#",
        "###",
    });
    BlueGuy* b = t.Placed<BlueGuy>('b');
    EXPECT_EQ(b->hitPoints, 1);
    t.Run(43);
    // At y 57 the probe is at 40, the first line of the open row 1, so it has not turned yet.
    EXPECT_EQ(b->position.y, 57.0f);
    EXPECT_EQ(b->verticalSpeed, -1.0f);
    t.Run(1);  // the probe at y - 17 reaches the ceiling's row
    EXPECT_EQ(b->position.y, 56.0f);
    // Unlike RedGuy, it moves first and probes afterwards: the step to 56 and the turn fall in the
    // same tick.
    EXPECT_EQ(b->verticalSpeed, 1.0f);
    t.Run(1);
    EXPECT_EQ(b->position.y, 57.0f);
}

TEST(BlueGuy, AHelmetHitEndsItOnTheNextUpdateAndAShotAfterTwentyTicks)
{
    MonsterWorld t({
        "#####",
        "#b.b#",
        "#####",
    });
    BlueGuy* helmet = t.Placed<BlueGuy>('b', 0);
    BlueGuy* shot = t.Placed<BlueGuy>('b', 1);
    // Far more than one hit could use up, so the dying below comes from the helmet flag and not
    // from lost hit points.
    helmet->hitPoints = 50;
    gHelmetOuch = true;
    helmet->Ouch(0);
    // The flag is global and read during Ouch; left set, it would turn the shot below into a
    // helmet hit as well.
    gHelmetOuch = false;
    EXPECT_TRUE(helmet->dying);
    shot->Ouch(0);
    EXPECT_TRUE(shot->dying);
    t.Run(1);
    EXPECT_TRUE(helmet->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 50);
    t.Run(18);
    EXPECT_FALSE(shot->IsKilled());
    t.Run(1);
    EXPECT_TRUE(shot->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 100);
}

TEST(BlueGuy, EnergizedItHasTwoThenFourHitPointsAndTheLevelStopsAtThree)
{
    MonsterWorld t({"..."});
    BlueGuy b;
    // The hit points double from 1 on each call and go on doubling after the level has stopped:
    // the fourth call gives 16 at level 3.
    int const hp[] = {2, 4, 8, 16};
    int const level[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; i++)
    {
        b.Energize();
        EXPECT_EQ(b.hitPoints, hp[i]);
        EXPECT_EQ(b.energyLevel, level[i]);
    }
}

}  // namespace
