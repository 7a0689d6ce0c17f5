// Buzzoid tick by tick: the first direction from its position, turning at walls with the pause
// and the speed-up, standing still far from the view under physics 1, and dying.
#include <gtest/gtest.h>

#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

TEST(Buzzoid, TheFirstDirectionComesFromThePosition)
{
    // (60, 60): key 3601 = 0xe11, 0xe11 ^ (0xe11 >> 11) = 0xe10, bit 0 clear: -1.
    // (100, 60): key 6001 = 0x1771, 0x1771 ^ 0x2 = 0x1773, bit 0 set: +1.
    MonsterWorld t({
        "..........",
        ".zz.......",
        "..........",
    });
    Buzzoid* a = t.Placed<Buzzoid>('z', 0);
    Buzzoid* b = t.Placed<Buzzoid>('z', 1);
    EXPECT_EQ(a->hitPoints, 2);
    EXPECT_EQ(a->direction, 0.0f);
    t.Run(1);
    EXPECT_EQ(a->direction, -1.0f);
    EXPECT_EQ(b->direction, 1.0f);
    // A fresh Buzzoid starts at speed 1 without a pause: 2 units, then 0.1 faster each tick.
    EXPECT_EQ(b->position.x, 102.0f);
    EXPECT_FLOAT_EQ(b->speed, 1.1f);
    t.Run(1);
    EXPECT_FLOAT_EQ(b->position.x, 104.2f);
}

TEST(Buzzoid, WallsOnBothSidesStartItTowardPlusOneAndItTurnsAtOnce)
{
    MonsterWorld t({
        "###",
        "#z#",
        "###",
    });
    Buzzoid* z = t.Placed<Buzzoid>('z');
    t.Run(1);
    // The left probe came last (+1); the ahead probe at x + 20 then met the right wall.
    EXPECT_EQ(z->direction, -1.0f);
    EXPECT_EQ(z->turnPause, 44);
    EXPECT_EQ(z->speed, 0.0f);
    EXPECT_EQ(z->position.x, 64.0f);  // 4 behind its cell's centre
}

TEST(Buzzoid, AfterATurnItHangsStillFortyFiveTicksThenSpeedsUpToSevenATick)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                "##########",
                "#.z.....R#",
                "##########",
            },
            version);
        Buzzoid* z = t.Placed<Buzzoid>('z');
        t.Run(1);
        ASSERT_EQ(z->direction, 1.0f) << version;  // (100, 60) starts toward +1
        int ticks = 1;
        while (z->turnPause == 0 && ticks < 200)
        {
            t.Run(1);
            ticks++;
        }
        ASSERT_EQ(z->direction, -1.0f);
        float x = z->position.x;
        EXPECT_EQ(x, t.world->GridToWorld(World::WorldToGrid(z->position).x, 1).x + 4.0f);
        t.Run(44);
        EXPECT_EQ(z->position.x, x);
        t.Run(1);
        EXPECT_FLOAT_EQ(z->position.x, x - 0.2f);
        t.Run(40);  // 0.1 faster a tick up to 3.5, well before the far wall
        EXPECT_EQ(z->speed, 3.5f);
        EXPECT_EQ(z->direction, -1.0f);
    }
}

TEST(Buzzoid, FarFromTheViewItStandsUnderPhysicsOneAndPatrolsUnderPhysicsTwo)
{
    std::vector<std::string> rows(3, std::string(40, '.'));
    rows[0] = rows[2] = std::string(40, '#');
    rows[1][1] = 'R';
    rows[1][30] = 'z';
    for (int version : {1, 2})
    {
        MonsterWorld t(rows, version);
        Buzzoid* z = t.Placed<Buzzoid>('z');
        float x = z->position.x;
        t.Run(20);
        EXPECT_EQ(z->position.x == x, version == 1) << version;
        EXPECT_FALSE(z->IsKilled());
    }
}

TEST(Buzzoid, TwoHitsOfStrengthZeroKillItTenTicksLater)
{
    MonsterWorld t({
        "#####",
        "#.z.#",
        "#####",
    });
    Buzzoid* z = t.Placed<Buzzoid>('z');
    z->Ouch(0);
    EXPECT_FALSE(z->dying);
    EXPECT_EQ(z->flash, 1.0f);
    z->Ouch(0);
    EXPECT_TRUE(z->dying);
    t.Run(9);
    EXPECT_FALSE(z->IsKilled());
    t.Run(1);
    EXPECT_TRUE(z->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 50);
}

}  // namespace
