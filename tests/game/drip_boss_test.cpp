// The drip boss tick by tick in fixture arenas under both physics versions: the heading from
// the start position, the diagonal flight with its direction scale, bouncing, being boxed in,
// hits and the drip interval, acid from the eyes, the physics draws, the eye anchors, the
// replay restore line, and a scripted fight that opens the boss door.
#include <gtest/gtest.h>

#include <string>

#include "boss_test_support.h"
#include "engine/zarn_console.h"
#include "game/game_links.h"
#include "game/monsters/drip.h"
#include "game/world/world.h"

namespace
{

using gametest::BossWorld;
using gametest::Live;

class DripBossByVersion : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(Physics, DripBossByVersion, ::testing::Values(1, 2));

// A closed room 20 x 10 cells; the robot sits sealed in the top-left pocket.
std::vector<std::string> Room()
{
    // clang-format off
    return {
        "####################",
        "#R#................#",
        "###................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    };
    // clang-format on
}

// A drip boss at a point of the world's main list, made before the first tick.
DripBoss* AddDripBoss(BossWorld& t, ZarnPoint at)
{
    DripBoss* boss = new DripBoss;
    boss->position = at;
    t.world->objects.Add(boss);
    return boss;
}

TEST(DripBossAnchors, TheEyeAnchorsAreFrozen)
{
    // Levels and recordings depend on where the drops fall: these points must never change.
    ZarnPoint const drip[7] = {{-2.3f, -61.8f}, {-45.9f, -42.6f}, {43.0f, -43.2f}, {50.2f, 4.6f},
                               {-57.2f, 4.6f},  {-38.3f, 39.7f},  {32.8f, 42.7f}};
    for (int i = 0; i < 7; i++) EXPECT_EQ(DripBoss::EyeAnchor(i), drip[i]) << i;
    ZarnPoint const blue[11] = {{-20.2f, -45.8f}, {45.9f, 17.4f},  {-46.7f, 14.2f}, {1.2f, -38.3f},
                                {-23.9f, -24.0f}, {-49.4f, -9.1f}, {-25.7f, 6.0f},  {25.6f, -22.1f},
                                {49.6f, -4.8f},   {24.5f, 8.2f},   {-0.3f, -8.1f}};
    for (int i = 0; i < 11; i++) EXPECT_EQ(Boss::EyeAnchor(i), blue[i]) << i;
}

TEST_P(DripBossByVersion, TheHeadingComesFromTheStartPosition)
{
    struct Case
    {
        ZarnPoint at;
        ZarnPoint heading;
    };
    Case const cases[] = {{ZarnPoint(300, 180), ZarnPoint(1, 1)},
                          {ZarnPoint(300, 200), ZarnPoint(-1, -1)},
                          {ZarnPoint(300, 220), ZarnPoint(-1, 1)},
                          {ZarnPoint(300, 240), ZarnPoint(1, -1)}};
    for (Case const& c : cases)
    {
        BossWorld t(Room(), GetParam());
        DripBoss* boss = AddDripBoss(t, c.at);
        ZarnPoint scale = boss->directionScale;
        t.Tick();
        EXPECT_EQ(boss->heading, c.heading) << c.at.y;
        // The first step: the heading times the scale drawn at construction, speed 1.
        EXPECT_EQ(boss->position, c.at + ZarnPoint(c.heading.x * scale.x, c.heading.y * scale.y))
            << c.at.y;
    }
}

TEST_P(DripBossByVersion, EachStepUsesTheScaleLeftByThePreviousTick)
{
    BossWorld t(Room(), GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    t.Tick();
    for (int i = 0; i < 20; i++)
    {
        ZarnPoint at = boss->position;
        ZarnPoint s = boss->directionScale;
        ZarnPoint h = boss->heading;
        t.Tick();
        ASSERT_EQ(boss->position, at + ZarnPoint(h.x * s.x, h.y * s.y)) << i;
        EXPECT_TRUE(boss->directionScale == ZarnPoint(0.9f, 1.0f) ||
                    boss->directionScale == ZarnPoint(1.0f, 0.9f));
    }
    // A scale forced from outside (a restored save) is the one the next step uses.
    SetDripBossDirections(*t.world, String("x"));
    EXPECT_EQ(boss->directionScale, ZarnPoint(0.9f, 1.0f));
    ZarnPoint at = boss->position;
    ZarnPoint h = boss->heading;
    t.Tick();
    EXPECT_EQ(boss->position, at + ZarnPoint(0.9f * h.x, h.y));
}

TEST_P(DripBossByVersion, BouncesOffTheWallsAndStaysInTheRoom)
{
    BossWorld t(Room(), GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    ZarnPoint first;
    t.Tick();
    first = boss->heading;
    bool flippedX = false, flippedY = false;
    for (int i = 0; i < 2000; i++)
    {
        t.Tick();
        flippedX |= boss->heading.x != first.x;
        flippedY |= boss->heading.y != first.y;
        ZarnRect box = boss->CollisionBox();
        ASSERT_GE(box.x, 40.0f - 1.0f) << i;
        ASSERT_LE(box.x + box.w, 760.0f + 1.0f) << i;
        ASSERT_GE(box.y, 40.0f - 1.0f) << i;
        ASSERT_LE(box.y + box.h, 360.0f + 1.0f) << i;
        EXPECT_GE(boss->speed, 1.0f);
    }
    EXPECT_TRUE(flippedX);
    EXPECT_TRUE(flippedY);
}

TEST(DripBoss, BoxedInOnEverySideItStaysPutUnderPhysicsTwo)
{
    BossWorld t(
        {
            "##########",
            "#R#......#",
            "###......#",
            "#...###..#",
            "#...#.#..#",
            "#...###..#",
            "##########",
        },
        2);
    DripBoss* boss = AddDripBoss(t, ZarnPoint(220, 180));
    for (int i = 0; i < 300; i++)
    {
        t.Tick();
        ASSERT_LE(std::fabs(boss->position.x - 220.0f), 40.0f) << i;
        ASSERT_LE(std::fabs(boss->position.y - 180.0f), 40.0f) << i;
    }
    EXPECT_GT(boss->bumpCount, 20);
}

TEST(DripBoss, BoxedInUnderPhysicsOneItKeepsMovingAndDrawsANewHeadingEveryTrappedTick)
{
    BossWorld t(
        {
            "##########",
            "#R#......#",
            "###......#",
            "#...###..#",
            "#...#.#..#",
            "#...###..#",
            "##########",
        },
        1);
    DripBoss* boss = AddDripBoss(t, ZarnPoint(220, 180));
    int trapped = 0;
    for (int i = 0; i < 300 && trapped < 20; i++)
    {
        t.Tick();
        if (boss->bumpCount < 21 || boss->dripTimer <= 2) continue;
        // One update on its own: the next tick's scale, then the new heading.
        ZarnRandom before = gPhysicsRand;
        ZarnPoint at = boss->position;
        int bumps = boss->bumpCount;
        boss->Update();
        if (boss->bumpCount <= bumps) continue;
        EXPECT_EQ(gametest::PhysicsDrawsSince(before), 2) << i;
        EXPECT_NE(boss->position, at) << i;
        trapped++;
    }
    EXPECT_GT(trapped, 0);
}

TEST_P(DripBossByVersion, HitsShortenTheDripIntervalByOneOrTwoDownToFourteen)
{
    BossWorld t(Room(), GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    struct Case
    {
        int hitPoints, interval, after;
    };
    Case const cases[] = {
        {40, 100, 99},  // 39 left: odd
        {39, 100, 98},  // 38 left: even
        {40, 16, 15},  {39, 16, 14}, {40, 15, 15}, {39, 14, 14}, {39, 3, 14},
    };
    for (Case const& c : cases)
    {
        boss->hitPoints = c.hitPoints;
        boss->dripInterval = c.interval;
        boss->Ouch(0);
        EXPECT_EQ(boss->dripInterval, c.after) << c.hitPoints << " " << c.interval;
        EXPECT_EQ(boss->speed, 5.0f);
        EXPECT_EQ(boss->flash, 1.0f);
    }
    // The dash decays by 0.1 a tick back to 1.
    boss->speed = 5.0f;
    t.Tick();
    EXPECT_FLOAT_EQ(boss->speed, 4.9f);
}

TEST_P(DripBossByVersion, DripsAcidFromTheEyesEveryIntervalWithItsEyesClosed)
{
    BossWorld t(Room(), GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    t.Run(99);
    EXPECT_TRUE(Live<Acid>(*t.world).empty());
    gametest::SeedPhysics(77);
    t.Tick();
    EXPECT_EQ(boss->dripTimer, 100);
    EXPECT_EQ(boss->blinkTimer, 10);
    EXPECT_EQ(boss->flash, 0.5f);
    std::vector<Acid*> drops = Live<Acid>(*t.world);
    EXPECT_FALSE(drops.empty());
    ZarnPoint at = boss->position;
    for (Acid* drop : drops)
    {
        EXPECT_EQ(drop->energyLevel, 99);
        EXPECT_EQ(drop->owner, nullptr);
        EXPECT_FALSE(drop->monster);
        EXPECT_GE(drop->fallSpeed, 5.0f);
        EXPECT_LE(drop->fallSpeed, 7.0f);
        // Each starts 20 below an eye anchor (the drops appended this tick already fell once).
        bool fromAnEye = false;
        for (int i = 0; i < 7; i++)
        {
            ZarnPoint start = at + DripBoss::EyeAnchor(i) + ZarnPoint(0, 20);
            if (std::fabs(drop->position.x - start.x) < 0.01f && drop->position.y >= start.y &&
                drop->position.y <= start.y + drop->fallSpeed + 0.01f)
                fromAnEye = true;
        }
        EXPECT_TRUE(fromAnEye) << drop->position.x << " " << drop->position.y;
    }
}

TEST_P(DripBossByVersion, AnUpdateDrawsOnePhysicsValueTwoPerDroppingEyeWhenItDripsNoneWhileDying)
{
    BossWorld t(Room(), GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    t.Tick();
    gametest::SeedPhysics(5);
    // A plain update: the scale of the next tick.
    ZarnRandom before = gPhysicsRand;
    boss->Update();
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 1);
    // A dripping update: one test per eye and a fall speed per drop.
    int acidBefore = static_cast<int>(Live<Acid>(*t.world).size());
    boss->dripTimer = 1;
    before = gPhysicsRand;
    boss->Update();
    int drops = static_cast<int>(Live<Acid>(*t.world).size()) - acidBefore;
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 1 + 7 + drops);
    // Dying: none.
    boss->dying = true;
    before = gPhysicsRand;
    boss->Update();
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 0);
    // Construction draws one.
    before = gPhysicsRand;
    delete World::CreatePlayerByID(kTypeDripBoss);
    EXPECT_EQ(gametest::PhysicsDrawsSince(before), 1);
}

TEST_P(DripBossByVersion, TouchingTheRobotHurtsIt)
{
    BossWorld t(
        {
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "#.....R............#",
            "####################",
        },
        GetParam());
    DripBoss* boss = AddDripBoss(t, t.robot->position + ZarnPoint(100, -40));
    boss->heading = ZarnPoint(-1, 1);
    int hp = t.robot->hitPoints;
    for (int i = 0; i < 200 && t.robot->hitPoints == hp; i++) t.Tick();
    EXPECT_LT(t.robot->hitPoints, hp);
}

TEST_P(DripBossByVersion, EatsEnergyInTheNineCellsAroundIt)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#......e.e.........#",
            "#..................#",
            "#.......e..........#",
            "#..................#",
            "####################",
        },
        GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(290, 180));  // column 7, row 4: a cell change next
    boss->heading = ZarnPoint(1, 1);
    boss->cell = IPoint(6, 4);  // so the first update enters its cell and eats
    t.Tick();
    // (7, 3) and (8, 5) lie among the nine cells around (7, 4); (9, 3) does not.
    EXPECT_EQ(boss->energyLevel, 2);
    EXPECT_EQ(boss->hitPoints, 160);
    EXPECT_EQ(t.world->GetGrid(7, 3), kBlockEmpty);
    EXPECT_EQ(t.world->GetGrid(8, 5), kBlockEmpty);
    EXPECT_EQ(t.world->GetGrid(9, 3), kBlockEnergy);
}

// Replay link of the restore test: hands out letters for save 3 only.
class RestoreLink : public gametest::ScriptedReplay
{
public:
    bool RestoredDripBossDirections(World&, int save, String& letters) override
    {
        if (save != 3) return false;
        letters = String("xy");
        return true;
    }
};

std::vector<std::string> gLines;
void Capture(char const* text)
{
    gLines.push_back(text);
}

TEST(DripBoss, TheReplayRestoreLineAndTheForcedScales)
{
    BossWorld t(Room(), 2);
    DripBoss* a = AddDripBoss(t, ZarnPoint(300, 180));
    DripBoss* b = AddDripBoss(t, ZarnPoint(500, 180));
    RestoreLink link;
    InstallGameReplayLink(&link);
    ConsoleSink kept = gConsoleSink;
    gConsoleSink = Capture;
    gLines.clear();
    DripBossesRestored(*t.world, 2);  // not asked for: nothing
    EXPECT_TRUE(gLines.empty());
    DripBossesRestored(*t.world, 3);
    gConsoleSink = kept;
    InstallGameReplayLink(&t.replay);
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0], "REPLAY   restore of save 3: 2 drip boss(es), DIRMOD xy");
    EXPECT_EQ(a->directionScale, ZarnPoint(0.9f, 1.0f));
    EXPECT_EQ(b->directionScale, ZarnPoint(1.0f, 0.9f));
    // More bosses than letters: the rest keep their scale; the count covers all.
    b->directionScale = ZarnPoint(0.9f, 1.0f);
    EXPECT_EQ(SetDripBossDirections(*t.world, String("q")), 2);
    EXPECT_EQ(a->directionScale, ZarnPoint(1.0f, 0.9f));
    EXPECT_EQ(b->directionScale, ZarnPoint(0.9f, 1.0f));
}

TEST_P(DripBossByVersion, AScriptedFightBeatsItAndTheBossDoorOpens)
{
    BossWorld t(
        {
            "####################",
            "#R#................#",
            "###................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#.................DD",
            "#.................DD",
            "####################",
        },
        GetParam());
    DripBoss* boss = AddDripBoss(t, ZarnPoint(300, 180));
    int tick = 0;
    while (!boss->IsKilled() && tick < 6000)
    {
        // The gun fires along the boss's row from the side away from it.
        if (tick % 5 == 0 && !boss->dying)
        {
            float side = boss->position.x < 400.0f ? 1.0f : -1.0f;
            t.Shoot(ZarnPoint(boss->position.x + side * 120.0f, boss->position.y), -side);
        }
        t.Tick();
        tick++;
    }
    ASSERT_TRUE(boss->IsKilled());
    EXPECT_EQ(t.BossBlocks(), 4);
    t.Run(76);
    EXPECT_EQ(t.BossBlocks(), 0);
}

}  // namespace
