// Greenguy tick by tick: the stalk toward a robot above, its cap and the cell that stops it, the
// hold and the sinking, and its death when its floor goes.
#include <gtest/gtest.h>

#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

std::vector<std::string> Garden()
{
    // clang-format off
    return {
        ".........",
        ".........",
        ".........",
        ".R.......",
        "###......",
        "......g..",
        "#########",
    };
    // clang-format on
}

TEST(Greenguy, ShootsItsStalkTenUnitsATickTowardARobotAbove)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(Garden(), version);
        Greenguy* g = t.Placed<Greenguy>('g');
        EXPECT_EQ(g->hitPoints, 8);
        t.Run(1);
        float reach = std::min(120.0f, g->position.y - t.robot->position.y);
        EXPECT_EQ(g->stalkTarget, reach);
        EXPECT_EQ(g->stalkLength, 10.0f);
        EXPECT_EQ(g->collisionRect, ZarnRect(-20, -30, 40, 50));
        t.Run(20);
        EXPECT_EQ(g->stalkLength, reach) << version;
        EXPECT_EQ(g->facing, 1.0f);  // the robot is not to its right
    }
}

TEST(Greenguy, NoStalkForARobotOnItsOwnLevel)
{
    std::vector<std::string> rows = Garden();
    rows[3][1] = '.';
    rows[5][1] = 'R';
    MonsterWorld t(rows);
    Greenguy* g = t.Placed<Greenguy>('g');
    t.Run(20);
    EXPECT_EQ(g->stalkLength, 0.0f);
    EXPECT_EQ(g->collisionRect, ZarnRect(-20, -20, 40, 40));
}

TEST(Greenguy, ABlockingCellDirectlyAboveStopsTheStalkAtFive)
{
    std::vector<std::string> rows = Garden();
    rows[4][6] = '#';
    MonsterWorld t(rows);
    Greenguy* g = t.Placed<Greenguy>('g');
    t.Run(3);
    EXPECT_EQ(g->stalkTarget, 5.0f);
    EXPECT_EQ(g->stalkLength, 5.0f);
}

TEST(Greenguy, TheStalkIsCappedAt120)
{
    // clang-format off
    std::vector<std::string> rows = {
        ".........", ".R.......", "###......", ".........",
        ".........", "......g..", "#########",
    };
    // clang-format on
    MonsterWorld t(rows);
    Greenguy* g = t.Placed<Greenguy>('g');
    t.Run(20);
    EXPECT_EQ(g->stalkTarget, 120.0f);
    EXPECT_EQ(g->stalkLength, 120.0f);
}

TEST(Greenguy, HoldsTheStalkEightyTicksAfterTheRobotComesDownThenSinksOneATick)
{
    MonsterWorld t(Garden());
    Greenguy* g = t.Placed<Greenguy>('g');
    t.Run(20);
    float length = g->stalkLength;
    ASSERT_GT(length, 0.0f);
    // The robot drops to the Greenguy's level. (While it stood at the tip, the target went to 0
    // and back every other tick, renewing the hold each time it was reached.)
    t.robot->position = ZarnPoint(60, 220);
    int hold = g->holdTimer;
    EXPECT_GE(hold, 78);
    t.Run(hold);
    EXPECT_EQ(g->stalkTarget, 0.0f);
    EXPECT_EQ(g->stalkLength, length);
    t.Run(1);
    EXPECT_EQ(g->stalkLength, length - 1.0f);
    t.Run(5);
    EXPECT_EQ(g->stalkLength, length - 6.0f);
}

TEST(Greenguy, ShotsDoNothingAndLosingItsFloorKillsItWithinSixUpdatesWithAFlash)
{
    MonsterWorld t(Garden());
    Greenguy* g = t.Placed<Greenguy>('g');
    g->Ouch(5);
    EXPECT_EQ(g->hitPoints, 8);
    t.Run(3);
    t.world->SetGrid(6, 6, kBlockEmpty);
    int ticks = 0;
    while (!g->IsKilled() && ticks < 10)
    {
        t.Run(1);
        ticks++;
    }
    EXPECT_LE(ticks, 6);
    EXPECT_TRUE(g->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 50);
    EXPECT_GT(t.world->flash, 0.0f);
}

TEST(Greenguy, FarFromTheViewItOnlyCountsItsTicks)
{
    std::vector<std::string> rows(3, std::string(60, '.'));
    rows[1][1] = 'R';
    rows[1][58] = 'g';
    rows[2] = std::string(60, '#');
    MonsterWorld t(rows);
    Greenguy* g = t.Placed<Greenguy>('g');
    t.world->SetGrid(58, 2, kBlockEmpty);
    int count = g->tickCount;
    t.Run(30);
    EXPECT_EQ(g->tickCount, count + 30);
    EXPECT_FALSE(g->IsKilled());
    EXPECT_EQ(g->floorPhase, 0);
}

}  // namespace
