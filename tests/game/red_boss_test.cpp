// The red boss and its eggs tick by tick in fixture arenas under both physics versions: walking
// and turning, the egg timer and pause, laying one or two eggs, the eggs' bounces and hatching
// into families, goo, the family's death with the boss, the physics draws, and a scripted fight
// that opens the boss door.
#include <gtest/gtest.h>

#include "boss_test_support.h"
#include "game/world/world.h"

namespace
{

using gametest::BossWorld;
using gametest::Live;

class RedBossByVersion : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(Physics, RedBossByVersion, ::testing::Values(1, 2));

// A closed arena 24 cells wide; the robot sits sealed in the top-left pocket, the red boss
// stands on the floor at column 12.
std::vector<std::string> RedBossArena()
{
    // clang-format off
    return {
        "########################",
        "#R#....................#",
        "###....................#",
        "#......................#",
        "#...........Y..........#",
        "########################",
    };
    // clang-format on
}

// Runs until the boss's egg timer has laid (at most limit ticks); the ticks run.
int RunUntilLaid(BossWorld& t, RedBoss* boss, int limit = 100)
{
    int ticks = 0;
    while (boss->eggTimer != 0 && ticks < limit)
    {
        t.Tick();
        ticks++;
    }
    return ticks;
}

TEST_P(RedBossByVersion, WalksAndTurnsAtTheWallProbeSixtyBehindItsFront)
{
    BossWorld t(RedBossArena(), GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    boss->direction = -1.0f;  // moves by -1.125 x direction: to the right
    float x = boss->position.x;
    t.Run(8);
    EXPECT_FLOAT_EQ(boss->position.x, x + 9.0f);
    // The wall probe at x + 60 reaches the right wall (x 920) from x 860 on.
    int ticks = 0;
    while (boss->direction < 0.0f && ticks < 400)
    {
        t.Tick();
        ticks++;
    }
    // It turned with its probe at most one step short of the wall and stepped back once.
    EXPECT_GT(boss->position.x + 60.0f, 920.0f - 3.0f * 1.125f);
    EXPECT_LT(boss->position.x + 60.0f, 920.0f);
    EXPECT_GT(boss->direction, 0.0f);
}

TEST_P(RedBossByVersion, FallsWhenItsFloorGoesAndLandsTwoAboveTheTopOfItsCellThenHops)
{
    BossWorld t(
        {
            "########################",
            "#R#....................#",
            "###....................#",
            "#...........Y..........#",
            "#......................#",
            "#......................#",
            "########################",
        },
        GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    boss->direction = -1.0f;
    int ticks = 0;
    while (!boss->falling && ticks < 10)
    {
        t.Tick();
        ticks++;
    }
    ASSERT_TRUE(boss->falling);
    EXPECT_EQ(ticks, 6);  // the floor probe runs on every sixth tick
    while (boss->falling && ticks < 100)
    {
        t.Tick();
        ticks++;
    }
    ASSERT_FALSE(boss->falling);
    // Landed with its box on the floor line 240 (position 217, row 5), then lifted to 2 above
    // the top of that cell.
    EXPECT_EQ(boss->position.y, 198.0f);
    // Its box now ends 19 above the floor: the next floor probe finds the gap, and it hops.
    int hops = 0;
    bool was = false;
    for (int i = 0; i < 120; i++)
    {
        t.Tick();
        if (boss->falling && !was) hops++;
        was = boss->falling;
        // (The fall's last move may creep a few units into the floor line before it lands.)
        ASSERT_LE(boss->position.y, 224.0f) << i;
        ASSERT_GE(boss->position.y, 198.0f);
    }
    EXPECT_GT(hops, 5);
}

TEST_P(RedBossByVersion, AHitAtThirtyLaysOneEggEighteenTicksLaterThenPausesForty)
{
    BossWorld t(RedBossArena(), GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    boss->hitPoints = 30;
    boss->Ouch(0);
    EXPECT_EQ(boss->hitPoints, 29);
    EXPECT_EQ(boss->eggTimer, 18);
    // The robot is left of the boss: it turns to face it (direction +1 moves left).
    EXPECT_EQ(boss->direction, 1.0f);
    float x = boss->position.x;
    t.Run(17);
    EXPECT_EQ(boss->position.x, x);  // stands still while the timer runs
    EXPECT_TRUE(Live<RedBaby>(*t.world).empty());
    t.Tick();
    std::vector<RedBaby*> eggs = Live<RedBaby>(*t.world);
    ASSERT_EQ(eggs.size(), 1u);
    // The egg went in at the front of the main list, which moved the boss up past the walk's
    // index: it was updated a second time in that tick, a walking step that counted its pause
    // of 40 and its flash down once.
    EXPECT_EQ(boss->eggPause, 39);
    EXPECT_FLOAT_EQ(boss->flash, 0.9f);
    // The egg went to the front of the main list.
    EXPECT_EQ(static_cast<Player*>(t.world->objects[0]), eggs[0]);
    // A hit during the pause starts no egg timer.
    boss->Ouch(0);
    EXPECT_EQ(boss->eggTimer, 0);
}

TEST(RedBoss, AnEnergizedBossAtTwentyLaysTwoEggsOfItsLevelAndFamily)
{
    BossWorld t(RedBossArena(), 2);
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    boss->Energize();
    boss->Energize();
    EXPECT_EQ(boss->energyLevel, 2);
    boss->hitPoints = 20;
    boss->Ouch(0);
    EXPECT_EQ(boss->eggTimer, 18);
    EXPECT_EQ(RunUntilLaid(t, boss), 18);
    std::vector<RedBaby*> eggs = Live<RedBaby>(*t.world);
    ASSERT_EQ(eggs.size(), 2u);
    for (RedBaby* egg : eggs)
    {
        EXPECT_EQ(egg->energyLevel, 2);
        EXPECT_EQ(egg->hitPoints, 12);
        EXPECT_EQ(egg->familyId, boss->familyId);
    }
    EXPECT_EQ(boss->familyId, 1);
    EXPECT_EQ(boss->eggPause, 15 - 1);  // a second update in the laying tick (see above)
}

TEST(RedBoss, UnderPhysicsOneTheSecondEggKeepsItsOwnDefaults)
{
    BossWorld t(RedBossArena(), 1);
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    boss->Energize();
    boss->hitPoints = 20;
    boss->Ouch(0);
    RunUntilLaid(t, boss);
    std::vector<RedBaby*> eggs = Live<RedBaby>(*t.world);
    ASSERT_EQ(eggs.size(), 2u);
    // Egg B went in front of egg A.
    EXPECT_EQ(eggs[0]->energyLevel, 0);
    EXPECT_EQ(eggs[0]->hitPoints, 3);
    EXPECT_EQ(eggs[1]->energyLevel, 1);
    EXPECT_EQ(eggs[1]->hitPoints, 3);
    EXPECT_EQ(eggs[1]->familyId, 0);
    EXPECT_EQ(boss->familyId, 0);
}

TEST_P(RedBossByVersion, AnEggBouncesTwiceAndHatchesIntoAChildOfTheFamily)
{
    BossWorld t(RedBossArena(), GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    boss->hitPoints = 30;
    boss->Ouch(0);
    RunUntilLaid(t, boss);
    std::vector<RedBaby*> eggs = Live<RedBaby>(*t.world);
    ASSERT_EQ(eggs.size(), 1u);
    RedBaby* egg = eggs[0];
    // In front of the walk's index, the egg first moves in the next tick.
    EXPECT_EQ(egg->velocity.y, -4.5f);
    std::vector<int> bounceTicks;
    int bounces = 0;
    int ticks = 0;
    while (!egg->IsKilled() && ticks < 400)
    {
        t.Tick();
        ticks++;
        if (egg->bounces != bounces)
        {
            bounces = egg->bounces;
            bounceTicks.push_back(ticks);
            // The first bounce goes up at 4, the second at 2.
            EXPECT_EQ(egg->velocity.y, bounces == 1 ? -4.0f : -2.0f);
        }
    }
    ASSERT_TRUE(egg->IsKilled());
    EXPECT_EQ(bounceTicks.size(), 2u);
    std::vector<RedGuy*> children;
    for (RedGuy* guy : Live<RedGuy>(*t.world))
        if (guy->typeId == kTypeRedGuy) children.push_back(guy);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(children[0]->hatched);
    EXPECT_EQ(children[0]->familyId, GetParam() >= 2 ? boss->familyId : 0);
    EXPECT_EQ(children[0]->hitPoints, 3);
    EXPECT_EQ(t.world->monsters.redChildren, 1);
}

TEST_P(RedBossByVersion, AnEggShotThreeTimesStillHatchesIntoAChildWithOneHitPoint)
{
    BossWorld t(RedBossArena(), GetParam());
    RedBaby* egg = new RedBaby(ZarnPoint(300, 180));
    t.world->objects.Add(egg);
    for (int i = 0; i < 3; i++) egg->Ouch(0);
    EXPECT_EQ(egg->hitPoints, 0);
    EXPECT_FALSE(egg->IsKilled());
    for (int i = 0; i < 400 && !egg->IsKilled(); i++) t.Tick();
    ASSERT_TRUE(egg->IsKilled());
    std::vector<RedGuy*> children;
    for (RedGuy* guy : Live<RedGuy>(*t.world))
        if (guy->typeId == kTypeRedGuy) children.push_back(guy);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->hitPoints, 1);
}

TEST_P(RedBossByVersion, AnEggLandingInGooSinksWithoutHatching)
{
    BossWorld t(
        {
            "########################",
            "#R#....................#",
            "###....................#",
            "#......................#",
            "#......................#",
            "#~~~~~~~~~~~~~~~~~~~~~~#",
            "########################",
        },
        GetParam());
    RedBaby* egg = new RedBaby(ZarnPoint(460, 180));
    t.world->objects.Add(egg);
    for (int i = 0; i < 200 && !egg->IsKilled(); i++) t.Tick();
    EXPECT_TRUE(egg->IsKilled());
    EXPECT_EQ(egg->bounces, 0);
    EXPECT_TRUE(Live<RedGuy>(*t.world).empty());
    EXPECT_EQ(t.world->monsters.redChildren, 0);
}

TEST_P(RedBossByVersion, TheEggConstructorDrawsTwoPhysicsValuesEvenForLoading)
{
    BossWorld t(RedBossArena(), GetParam());
    gametest::SeedPhysics();
    ZarnRandom before = gPhysicsRand;
    Player* made = World::CreatePlayerByID(kTypeRedBaby);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeId, kTypeRedBaby);
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 2);
    delete made;
    // The boss itself draws nothing from it in construction.
    before = gPhysicsRand;
    delete World::CreatePlayerByID(kTypeRedBoss);
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 0);
}

TEST(RedBoss, MostEggsFlyTowardsTheRobotAndOneKindInSixAway)
{
    BossWorld t(RedBossArena(), 2);
    // The robot is at the far left: s = -1 for an egg thrown from its right.
    int towards = 0, away = 0;
    for (int seed = 1; seed <= 60; seed++)
    {
        gPhysicsRand.Seed(seed);
        ZarnRandom copy = gPhysicsRand;
        int k = copy.Get(6);
        RedBaby egg(ZarnPoint(500, 180));
        bool awayFromRobot = egg.velocity.x > 0.0f;
        EXPECT_EQ(awayFromRobot, k == 2) << seed;
        (awayFromRobot ? away : towards)++;
        float speed = std::fabs(egg.velocity.x) / 0.5625f;
        EXPECT_GE(speed, 5.0f - 1e-4f);
        EXPECT_LE(speed, 8.0f + 1e-4f);
        EXPECT_EQ(egg.velocity.y, -4.5f);
        EXPECT_FLOAT_EQ(egg.position.y, 120.0f);
    }
    EXPECT_GT(towards, away);
}

TEST(RedBoss, TwoBossesTakeFamilyIdsInTheOrderOfTheirFirstUpdates)
{
    BossWorld t(
        {
            "########################",
            "#R#....................#",
            "###....................#",
            "#......................#",
            "#.....Y.........Y......#",
            "########################",
        },
        2);
    t.Tick();
    EXPECT_EQ(t.Placed<RedBoss>('Y', 0)->familyId, 1);
    EXPECT_EQ(t.Placed<RedBoss>('Y', 1)->familyId, 2);
    EXPECT_EQ(t.world->redBossSerial, 2);
}

TEST(RedBoss, WithTwentyFiveChildrenAliveAHitStartsNoEggTimer)
{
    BossWorld t(RedBossArena(), 2);
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    t.world->monsters.redChildren = 25;
    boss->Ouch(0);
    EXPECT_EQ(boss->eggTimer, 0);
    t.world->monsters.redChildren = 24;
    boss->Ouch(0);
    EXPECT_EQ(boss->eggTimer, 25);
}

// A hatched child of a family, standing on the floor at a column.
RedGuy* Child(World& world, int column, int family)
{
    RedGuy* guy = new RedGuy;
    guy->position = ZarnPoint(column * 40.0f + 20.0f, 180.0f);
    guy->hatched = true;
    guy->familyId = family;
    world.monsters.redChildren += 1;
    world.objects.Add(guy);
    return guy;
}

TEST(RedBoss, UnderPhysicsTwoItsDeathTakesItsOwnFamilyOnly)
{
    BossWorld t(RedBossArena(), 2);
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    ASSERT_EQ(boss->familyId, 1);
    RedGuy* own = Child(*t.world, 4, 1);
    RedGuy* other = Child(*t.world, 6, 2);
    RedBaby* ownEgg = new RedBaby(ZarnPoint(300, 100));
    ownEgg->familyId = 1;
    t.world->objects.Add(ownEgg);
    RedBaby* otherEgg = new RedBaby(ZarnPoint(300, 100));
    otherEgg->familyId = 2;
    t.world->objects.Add(otherEgg);
    int bonus = t.world->timeBonus;
    boss->hitPoints = 1;
    boss->Ouch(0);
    EXPECT_TRUE(boss->dying);
    t.Run(20);
    ASSERT_TRUE(boss->IsKilled());
    EXPECT_EQ(t.world->timeBonus, bonus + 1000);
    EXPECT_TRUE(own->dying);
    EXPECT_TRUE(own->killedWithFamily);
    EXPECT_GE(own->deathCountdown, 29);  // 30..59, then one tick ran down for each later tick
    EXPECT_FALSE(other->dying);
    EXPECT_TRUE(ownEgg->IsKilled());
    EXPECT_FALSE(otherEgg->IsKilled());
    // The child dies without a time credit (a killed object is deleted later: look it up in
    // the list, never through the old pointer).
    bonus = t.world->timeBonus;
    t.Run(60);
    int family1 = 0;
    for (RedGuy* guy : Live<RedGuy>(*t.world)) family1 += guy->hatched && guy->familyId == 1;
    EXPECT_EQ(family1, 0);
    EXPECT_EQ(t.world->timeBonus, bonus);
}

TEST(RedBoss, UnderPhysicsOneItsDeathTakesEveryHatchedChildAndLeavesTheEggs)
{
    BossWorld t(RedBossArena(), 1);
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    RedGuy* a = Child(*t.world, 4, 0);
    RedGuy* b = Child(*t.world, 6, 0);
    RedGuy* wild = new RedGuy;  // not hatched
    wild->position = ZarnPoint(340, 180);
    t.world->objects.Add(wild);
    RedBaby* egg = new RedBaby(ZarnPoint(300, 100));
    t.world->objects.Add(egg);
    boss->hitPoints = 1;
    boss->Ouch(0);
    t.Run(20);
    ASSERT_TRUE(boss->IsKilled());
    EXPECT_TRUE(a->dying);
    EXPECT_TRUE(b->dying);
    EXPECT_GE(a->deathCountdown, 29);
    EXPECT_LE(a->deathCountdown, 59);
    EXPECT_FALSE(wild->dying);
    EXPECT_FALSE(egg->IsKilled());
}

TEST(RedBoss, DestroyingARedBossZeroesTheChildCount)
{
    BossWorld t(RedBossArena(), 2);
    t.world->monsters.redChildren = 7;
    delete World::CreatePlayerByID(kTypeRedBoss);
    EXPECT_EQ(t.world->monsters.redChildren, 0);
}

TEST_P(RedBossByVersion, GooUnderItsCentreStartsItsDying)
{
    BossWorld t(
        {
            "########################",
            "#R#....................#",
            "###....................#",
            "#......................#",
            "#...........Y..........#",
            "############~###########",
            "########################",
        },
        GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    EXPECT_TRUE(boss->dying);
    t.Run(19);
    EXPECT_TRUE(boss->IsKilled());
}

TEST_P(RedBossByVersion, AScriptedFightBeatsItAndTheBossDoorOpens)
{
    BossWorld t(
        {
            "##########################",
            "#R#......................#",
            "###......................#",
            "#.......................DD",
            "#...........Y...........DD",
            "##########################",
        },
        GetParam());
    RedBoss* boss = t.Placed<RedBoss>('Y');
    int tick = 0;
    while (!boss->IsKilled() && tick < 6000)
    {
        if (tick % 6 == 0)
            t.Shoot(ZarnPoint(boss->position.x + 100.0f, boss->position.y - 20.0f), -1.0f);
        t.Tick();
        tick++;
    }
    ASSERT_TRUE(boss->IsKilled());
    EXPECT_EQ(t.BossBlocks(), 4);
    t.Run(76);
    EXPECT_EQ(t.BossBlocks(), 0);
}

}  // namespace
