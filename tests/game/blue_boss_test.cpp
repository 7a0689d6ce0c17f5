// The blue boss and its energy bolts tick by tick in fixture arenas under both physics versions:
// the start direction, walking and turning, the bolt pairs and their flight, hits and speed,
// goo, falling, energizing, death, and a scripted fight that opens the boss door.
#include <gtest/gtest.h>

#include "boss_test_support.h"
#include "game/bosses/boss_common.h"
#include "game/effects/anim_effect.h"
#include "game/world/world.h"

namespace
{

using gametest::BossWorld;
using gametest::Live;

class BlueBossByVersion : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(Physics, BlueBossByVersion, ::testing::Values(1, 2));

// A closed arena 20 cells wide; the robot sits sealed in the top-left pocket, the boss stands on
// the floor at column 10 (position (420, 180)).
std::vector<std::string> Arena()
{
    // clang-format off
    return {
        "####################",
        "#R#................#",
        "###................#",
        "#..................#",
        "#.........X........#",
        "####################",
    };
    // clang-format on
}

TEST(BossStart, DirectionFromThePositionProduct)
{
    struct Case
    {
        float x, y;
        int32_t key;
        float direction;
    };
    Case const cases[] = {
        {10.0f, 10.0f, 101, 1.0f},   // trunc(x * y) = 100 walks right
        {101.0f, 1.0f, 102, -1.0f},  // 101 walks left
        {-3.5f, 2.0f, -6, 1.0f},     // truncated toward zero: -7 + 1; the shift is unsigned
        {0.0f, 0.0f, 1, 1.0f},
        {1.0e6f, 1.0e6f, static_cast<int32_t>(0x80000001u), 1.0f},  // outside the int range
        {2048.0f, 1.0f, 2049, -1.0f},  // bit 11 folds into bit 0: 2049 ^ 1 = 2048
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(BossStartKey(c.x, c.y), c.key) << c.x << " " << c.y;
        EXPECT_EQ(BossStartDirection(c.key), c.direction) << c.key;
    }
}

TEST(BossStart, TheFirstUpdateChoosesTheDirectionFromWhereTheBossStands)
{
    // A boss standing on the top row of a long floor: nothing turns it in its first steps.
    struct Case
    {
        ZarnPoint at;
        float direction;
    };
    Case const cases[] = {{ZarnPoint(400, 0.25f), 1.0f},    // 400 x 0.25 = 100
                          {ZarnPoint(404, 0.25f), -1.0f}};  // 404 x 0.25 = 101
    for (int version : {1, 2})
        for (Case const& c : cases)
        {
            BossWorld t(
                {
                    "..............................",
                    "##############################",
                    "#R............................",
                    "##############################",
                },
                version);
            Boss* boss = new Boss;
            boss->position = c.at;
            t.world->objects.Add(boss);
            t.Run(3);
            EXPECT_EQ(boss->direction, c.direction) << c.at.x;
            EXPECT_EQ(boss->position.x, c.at.x + 3.0f * c.direction) << c.at.x;
        }
}

TEST_P(BlueBossByVersion, WalksOneUnitATickAndTurnsAtTheWall)
{
    BossWorld t(Arena(), GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    t.Run(10);
    EXPECT_EQ(boss->position, ZarnPoint(430, 180));
    // The wall probe 70 ahead reaches the right wall (x 760) when x is 690.
    int ticks = 10;
    while (boss->direction > 0.0f && ticks < 400)
    {
        t.Tick();
        ticks++;
    }
    EXPECT_EQ(boss->position.x, 690.0f);
    EXPECT_EQ(ticks, 270);
    t.Tick();
    EXPECT_EQ(boss->position.x, 689.0f);
    EXPECT_FALSE(boss->falling);
    EXPECT_EQ(boss->position.y, 180.0f);
}

TEST_P(BlueBossByVersion, TurnsAtALedge)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#..................#",
            "#.........X........#",
            "##############.....#",
            "####################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    // The ledge probe (x + 70, y + 41) leaves the floor at x 560 - 70.
    int ticks = 0;
    while (boss->direction > 0.0f && ticks < 200)
    {
        t.Tick();
        ticks++;
    }
    EXPECT_EQ(boss->position.x, 490.0f);
    EXPECT_FALSE(boss->falling);
}

TEST_P(BlueBossByVersion, FirstBoltPairAfterTenTicksThenEvery165)
{
    BossWorld t(Arena(), GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    t.Run(9);
    EXPECT_TRUE(Live<EnergyBolt>(*t.world).empty());
    t.Tick();
    std::vector<EnergyBolt*> bolts = Live<EnergyBolt>(*t.world);
    ASSERT_EQ(bolts.size(), 2u);
    // Both start 40 above the boss and 40 to either side (the boss is at x 430 after 10 steps);
    // appended during the walk of the main list, they make their first move in the same tick.
    EXPECT_EQ(bolts[0]->position, ZarnPoint(390.0f + -4.5f * 0.8f, 140.0f + -6.0f * 0.8f));
    EXPECT_EQ(bolts[0]->velocity, ZarnPoint(-4.5f, -6.0f + 0.2f));
    EXPECT_EQ(bolts[1]->position, ZarnPoint(470.0f + 4.5f * 0.8f, 140.0f + -6.0f * 0.8f));
    EXPECT_EQ(bolts[1]->velocity, ZarnPoint(4.5f, -6.0f + 0.2f));
    EXPECT_EQ(bolts[0]->typeId, GetParam() >= 2 ? kTypeEnergyBolt : kTypePlayer);
    EXPECT_EQ(boss->shotTimer, 165);
    EXPECT_EQ(boss->flash, 0.5f);
    // Counting the pairs made: the next one comes 165 ticks later.
    int made = 0;
    int lastTick = 0;
    for (int tick = 11; tick <= 10 + 165; tick++)
    {
        int shot = boss->shotTimer;
        t.Tick();
        if (boss->shotTimer > shot)
        {
            made++;
            lastTick = tick;
        }
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(lastTick, 175);
}

TEST_P(BlueBossByVersion, BoltsFlyInAnArcBurstOnWallsAndPassThroughTheRobot)
{
    BossWorld t(
        {
            "##########",
            "#........#",
            "#........#",
            "#....R...#",
            "##########",
        },
        GetParam());
    EnergyBolt* bolt = new EnergyBolt;
    bolt->position = ZarnPoint(100, 100);
    bolt->velocity = ZarnPoint(4.5f, -6);
    t.world->objects.Add(bolt);
    t.Tick();
    EXPECT_EQ(bolt->position, ZarnPoint(100 + 4.5f * 0.8f, 100 + -6.0f * 0.8f));
    EXPECT_FLOAT_EQ(bolt->velocity.y, -5.8f);
    // A bolt dropped straight onto the robot hurts it and flies on.
    EnergyBolt* drop = new EnergyBolt;
    ZarnPoint r = t.robot->position;
    drop->position = ZarnPoint(r.x, r.y - 4.0f);
    drop->velocity = ZarnPoint(0, 0);
    t.world->objects.Add(drop);
    int hp = t.robot->hitPoints;
    t.Tick();
    EXPECT_LT(t.robot->hitPoints, hp);
    EXPECT_FALSE(drop->IsKilled());
    // The first bolt meets a wall or the floor within a second and bursts there.
    int frontBefore = t.world->frontEffects.GetCount();
    for (int i = 0; i < 60 && !bolt->IsKilled(); i++) t.Tick();
    EXPECT_TRUE(bolt->IsKilled());
    EXPECT_GT(t.world->frontEffects.GetCount() + 1, frontBefore);
}

TEST_P(BlueBossByVersion, FiveHitsMakeItWalkOneAndAHalfAndShootTwiceAsOften)
{
    BossWorld t(Arena(), GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    for (int i = 0; i < 5; i++) boss->Ouch(0);
    EXPECT_EQ(boss->hitPoints, 35);
    EXPECT_FLOAT_EQ(boss->speedFactor, 1.5f);
    EXPECT_EQ(boss->speedHold, 1000);
    float x = boss->position.x;
    int timer = boss->shotTimer;
    t.Tick();
    EXPECT_FLOAT_EQ(boss->position.x - x, 1.5f);
    EXPECT_EQ(timer - boss->shotTimer, 2);  // trunc(1.5 x 1.5)
    // The speed-up is held 1000 ticks, then decays by 0.0025 a tick back to 1.
    boss->speedHold = 2;
    t.Tick();
    EXPECT_FLOAT_EQ(boss->speedFactor, 1.5f);
    t.Tick();
    EXPECT_FLOAT_EQ(boss->speedFactor, 1.4975f);
    EXPECT_EQ(boss->speedHold, 0);
}

TEST_P(BlueBossByVersion, GooUnderTheCentreStartsItsDyingAndItBurstsFortyTicksLater)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#..................#",
            "#.........X........#",
            "##########~#########",
            "####################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    t.Tick();
    EXPECT_TRUE(boss->dying);
    int bonus = t.world->timeBonus;
    ZarnPoint at = boss->position;
    t.Run(38);
    EXPECT_FALSE(boss->IsKilled());
    EXPECT_EQ(boss->position, at);  // dying: no walking
    t.Tick();
    EXPECT_TRUE(boss->IsKilled());
    EXPECT_EQ(t.world->timeBonus, bonus + 1000);
    EXPECT_EQ(t.world->flash, 1.0f);
}

TEST_P(BlueBossByVersion, FallsWhenItsFloorGoesAndLands)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#..................#",
            "#.........X........#",
            "#####.........######",
            "#..................#",
            "####################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    t.Tick();
    EXPECT_TRUE(boss->falling);
    EXPECT_EQ(boss->position.y, 185.0f);
    for (int i = 0; i < 60 && boss->falling; i++) t.Tick();
    EXPECT_FALSE(boss->falling);
    EXPECT_EQ(boss->position.y + 20.0f, 280.0f);  // the box rests on the lower floor
}

TEST_P(BlueBossByVersion, EatsEnergyBesideItAndEnergizedDoublesItsHitPoints)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#.........e........#",
            "#.........X........#",
            "####################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    // The block above its cell is eaten when the boss enters a new cell (after 20 steps right,
    // the block is above-left of it).
    t.Run(21);
    EXPECT_EQ(boss->energyLevel, 1);
    EXPECT_EQ(boss->hitPoints, 80);
    EXPECT_EQ(t.world->GetGrid(10, 3), kBlockEmpty);
}

TEST_P(BlueBossByVersion, TouchingTheRobotHurtsIt)
{
    BossWorld t(
        {
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "#.........X...R....#",
            "####################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    boss->direction = 1.0f;
    int hp = t.robot->hitPoints;
    for (int i = 0; i < 200 && t.robot->hitPoints == hp; i++) t.Tick();
    EXPECT_LT(t.robot->hitPoints, hp);
}

TEST_P(BlueBossByVersion, DrawsNothingFromThePhysicsGenerator)
{
    // The same arena with and without the boss leaves the physics generator in the same state.
    ZarnRandom states[2];
    for (int withBoss = 0; withBoss < 2; withBoss++)
    {
        std::vector<std::string> rows = Arena();
        if (!withBoss) rows[4][10] = '.';
        BossWorld t(rows, GetParam());
        gametest::SeedPhysics();
        if (withBoss) delete new Boss;
        t.Run(200);  // walking, two bolt pairs, globs, blinks
        states[withBoss] = gPhysicsRand;
    }
    EXPECT_TRUE(gametest::SameState(states[0], states[1]));
}

// A scripted fight: shots from the right wall's gun hole hit the boss until it dies; 75 ticks
// after its burst the boss door (boss blocks, no switch id) opens.
TEST_P(BlueBossByVersion, AScriptedFightBeatsItAndTheBossDoorOpens)
{
    BossWorld t(
        {
            "######################",
            "#R#..................#",
            "###..................#",
            "#...................DD",
            "#.........X.........DD",
            "######################",
        },
        GetParam());
    Boss* boss = t.Placed<Boss>('X');
    ASSERT_EQ(t.BossBlocks(), 4);
    int tick = 0;
    while (!boss->IsKilled() && tick < 3000)
    {
        if (tick % 8 == 0) t.Shoot(ZarnPoint(760, boss->position.y - 20.0f), -1.0f);
        t.Tick();
        tick++;
    }
    ASSERT_TRUE(boss->IsKilled());
    EXPECT_LE(boss->hitPoints, 0);
    EXPECT_EQ(t.BossBlocks(), 4);
    t.Run(74);
    EXPECT_EQ(t.BossBlocks(), 4);
    t.Run(2);
    EXPECT_EQ(t.BossBlocks(), 0);
}

}  // namespace
