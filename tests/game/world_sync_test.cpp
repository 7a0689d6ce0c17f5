// The world's older-form state: a world drawn as text, run for a while, written and read into a
// fresh world, comes back with the same grid, texts, timers, queues and objects (of the same
// classes, in the same order), and writes the same bytes again; under both physics versions.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "game/devices/computron.h"
#include "game/devices/crate.h"
#include "game/devices/gun_target.h"
#include "game/devices/lever.h"
#include "game/devices/radio.h"
#include "game/items/coin.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/drip.h"
#include "game/monsters/greenguy.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/phage.h"
#include "game/monsters/red_guy.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "text_world_support.h"

namespace
{

// The world's older-form state, with a version in front as a file holds it.
std::string SaveWorld(World& world)
{
    SaveGame save;
    save.Saving(String());
    world.Sync(save);
    IOBuffer data;
    data.WriteInt(0);
    EXPECT_TRUE(save.Commit(data));
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// A fresh world of the physics version (it becomes gWorld) read from the bytes.
World* LoadWorld(std::string bytes, int physics)
{
    World* world = new World;
    world->physicsVersion = physics;
    IOBuffer data;
    data.SetMemorySource(bytes.data(), static_cast<int>(bytes.size()));
    SaveGame save;
    EXPECT_TRUE(save.Loading(data));
    world->Sync(save);
    return world;
}

gametest::Legend Objects()
{
    gametest::Legend legend;
    legend['c'] = {0, [] { return new Coin; }};
    legend['l'] = {0, [] { return new Lever; }};
    legend['r'] = {0, [] { return new Radio; }};
    legend['p'] = {0, [] { return new Phage; }};
    legend['g'] = {0, [] { return new RedGuy; }};
    legend['b'] = {0, [] { return new BlueGuy; }};
    legend['d'] = {0, [] { return new Drip; }};
    legend['z'] = {0, [] { return new Buzzoid; }};
    legend['G'] = {0, [] { return new Greenguy; }};
    legend['t'] = {0, [] { return new GunTarget; }};
    legend['o'] = {0, [] { return new Computron; }};
    legend['e'] = {0, [] { return new MonsterEnergy; }};
    legend['x'] = {0, [] { return new Crate; }};
    legend['k'] = {0, [] { return new Pickup; }};
    return legend;
}

// clang-format off
std::vector<std::string> const kWorldSyncRows = {
    "############################",
    "#..d.......................#",
    "#..........................#",
    "#.R..c..l..r..g..b...z..p..#",
    "#####>>>>>>####~~~###.....##",
    "#.G..t..o..e..x..k.........#",
    "############################",
};
// clang-format on

class WorldSyncTest : public ::testing::TestWithParam<int>
{
};

TEST_P(WorldSyncTest, TextWorldRoundTripsAndWritesTheSameBytesAgain)
{
    int physics = GetParam();
    gametest::TextWorld t(kWorldSyncRows, physics, Objects());
    World& w = *t.world;
    t.Run(std::vector<uint32_t>(40, World::kActionRight));
    w.radioTexts.Add(SmartPointer<World::RadioText>(new World::RadioText{IPoint(11, 3), "HELLO"}));
    w.songs[1] = "song two";
    w.rawTime = 1234;
    w.timePenalty = 2000;
    w.coinsTaken = 3;
    w.bossBlockQueue.Add(IPoint(5, 6));
    w.Explode(2, 2, 9);
    w.Crack(w.GridToWorld(0, 0));
    w.tubes.assign(static_cast<size_t>(w.gridWidth * w.gridHeight), 0);
    w.tubes[7] = 3;

    std::string first = SaveWorld(w);
    // Physics 2 writes and keeps the boss-kill queue's real cells; physics 1 writes zeros and
    // keeps them (the old door glitch).
    IPoint queued = physics >= 2 ? IPoint(5, 6) : IPoint(0, 0);
    ASSERT_EQ(w.bossBlockQueue.Size(), 1);
    EXPECT_EQ(w.bossBlockQueue[0].x, queued.x);

    World* loaded = LoadWorld(first, physics);
    World& v = *loaded;
    EXPECT_EQ(v.syncRefusal.Len(), 0);
    EXPECT_EQ(v.gridWidth, w.gridWidth);
    EXPECT_EQ(v.gridHeight, w.gridHeight);
    EXPECT_EQ(v.cells, w.cells);
    EXPECT_EQ(v.mapBytes, w.mapBytes);
    EXPECT_EQ(v.tubes, w.tubes);
    ASSERT_EQ(v.radioTexts.GetCount(), 1);
    EXPECT_STREQ(v.radioTexts[0]->text.c(), "HELLO");
    EXPECT_STREQ(v.songs[1].c(), "song two");
    EXPECT_EQ(v.rawTime, 1234);
    EXPECT_EQ(v.timePenalty, 2000);
    EXPECT_EQ(v.coinsTaken, 3);
    ASSERT_EQ(v.bossBlockQueue.Size(), 1);
    EXPECT_EQ(v.bossBlockQueue[0].x, queued.x);
    EXPECT_EQ(v.bossBlockQueue[0].y, queued.y);
    EXPECT_EQ(v.exploders.GetCount(), w.exploders.GetCount());
    ASSERT_NE(v.robot, nullptr);
    EXPECT_EQ(gametest::ObjectHash(v.robot) != 0, true);
    EXPECT_EQ(v.robot->position.x, w.robot->position.x);

    // The same objects of the same classes; under physics 2 in the same list order.
    std::vector<std::string> before, after;
    auto classes = [](World& world, std::vector<std::string>& out) {
        for (int i = 0; i < world.objects.GetCount(); i++)
        {
            Player* o = static_cast<Player*>(world.objects[i]);
            if (o == world.robot || o == world.goal || o->IsKilled() || o->typeId == 0) continue;
            out.push_back(typeid(*o).name());
        }
        for (int i = 0; i < world.pausedObjects.GetCount(); i++)
            out.push_back(typeid(*world.pausedObjects[i]).name());
    };
    classes(w, before);
    classes(v, after);
    EXPECT_EQ(after, before);
    if (physics >= 2)
    {
        EXPECT_EQ(v.crackedBricks.GetCount(), w.crackedBricks.GetCount());
        EXPECT_EQ(v.monsters.phageList.GetCount(), w.monsters.phageList.GetCount());
    }

    EXPECT_EQ(SaveWorld(v), first);
    delete loaded;
    gWorld = t.world;
}

INSTANTIATE_TEST_SUITE_P(BothPhysics, WorldSyncTest, ::testing::Values(1, 2));

TEST(WorldSyncRulesTest, PhysicsOnePhageComesBackAsAPhage)
{
    gametest::TextWorld t({"#####", "#R.p#", "#####"}, 1, Objects());
    Player* phage = t.Placed('p');
    ASSERT_EQ(phage->typeId, kTypeRadio);  // a physics-1 Phage carries the Radio's type id
    World* loaded = LoadWorld(SaveWorld(*t.world), 1);
    int phages = 0;
    for (int i = 0; i < loaded->objects.GetCount(); i++)
        if (dynamic_cast<Phage*>(loaded->objects[i])) phages++;
    EXPECT_EQ(phages, 1);
    delete loaded;
    gWorld = t.world;
}

TEST(WorldSyncRulesTest, BeltSpeedsAreFixedUpAndTheDiscardedPointIsZero)
{
    struct Case
    {
        float speed, target, wantSpeed, wantTarget;
    };
    for (Case c : {Case{0.0f, 0.0f, 0.5f, 0.5f}, Case{0.7f, 3.0f, 0.7f, 1.1f},
                   Case{0.3f, -2.0f, 0.3f, -1.1f}, Case{0.4f, 0.0f, 0.4f, 0.4f}})
    {
        gametest::TextWorld t({"###", "#R#", "###"}, 1);
        t.world->beltSpeed = c.speed;
        t.world->beltTargetSpeed = c.target;
        World* loaded = LoadWorld(SaveWorld(*t.world), 1);
        EXPECT_EQ(loaded->beltSpeed, c.wantSpeed);
        EXPECT_EQ(loaded->beltTargetSpeed, c.wantTarget);
        delete loaded;
        gWorld = t.world;
    }
}

TEST(WorldSyncRulesTest, PhysicsOneSavesTheBossBlockQueueAsZerosAndKeepsThem)
{
    for (int physics : {1, 2})
    {
        gametest::TextWorld t({"###", "#R#", "###"}, physics);
        t.world->bossBlockQueue.Add(IPoint(12, 18));
        t.world->bossBlockQueue.Add(IPoint(3, 4));
        std::string bytes = SaveWorld(*t.world);
        IPoint want = physics < 2 ? IPoint(0, 0) : IPoint(12, 18);
        ASSERT_EQ(t.world->bossBlockQueue.Size(), 2);
        EXPECT_EQ(t.world->bossBlockQueue[0].x, want.x) << "physics " << physics;
        EXPECT_EQ(t.world->bossBlockQueue[0].y, want.y) << "physics " << physics;
        World* loaded = LoadWorld(bytes, physics);
        ASSERT_EQ(loaded->bossBlockQueue.Size(), 2);
        EXPECT_EQ(loaded->bossBlockQueue[0].x, want.x) << "physics " << physics;
        EXPECT_EQ(loaded->bossBlockQueue[0].y, want.y) << "physics " << physics;
        delete loaded;
        gWorld = t.world;
    }
}

TEST(WorldSyncRulesTest, KilledAndTypeZeroObjectsAreNotStored)
{
    gametest::TextWorld t({"######", "#R.cM#", "######"}, 2, Objects());
    Player* coin = t.Placed('c');
    coin->Kill();
    World* loaded = LoadWorld(SaveWorld(*t.world), 2);
    for (int i = 0; i < loaded->objects.GetCount(); i++)
    {
        Player* o = static_cast<Player*>(loaded->objects[i]);
        EXPECT_TRUE(o == loaded->robot || o == loaded->goal) << o->typeId;
    }
    delete loaded;
    gWorld = t.world;
}

// A hand-made world part: child 1 with the given grid size and values, nothing else.
std::string GridOnly(int width, int height, int valueBytes)
{
    SaveGame save;
    save.Saving(String());
    save.StartChunk();
    save.Sync(width);
    save.Sync(height);
    std::vector<char> values(static_cast<size_t>(valueBytes), 1);
    if (valueBytes > 0) save.Sync(values.data(), valueBytes);
    save.EndChunk();
    IOBuffer data;
    data.WriteInt(0);
    save.Commit(data);
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// Sizes are checked before anything is allocated, and each refusal says what is wrong.
TEST(WorldSyncRulesTest, GridSizesAreCheckedBeforeAllocating)
{
    struct Case
    {
        int width, height, bytes;
        char const* refusal;  // empty when the grid is read
    };
    Case const cases[] = {
        {3, 2, 30, ""},                            // 6 cells: 24 bytes of cells and 6 of map bytes
        {3, 2, 29, "the grid's size is wrong"},    // one byte short
        {1048577, 1, 0, "the grid is too large"},  // too many cells
        {1024, 1025, 0, "the grid is too large"},  // one row past the most cells a grid may have
        {65536, 65536, 0, "the grid is too large"},  // the product overflows 32 bits
        {-1, 5, 0, "the level has no grid"},
        {5, 0, 0, "the level has no grid"},
        {0, 0, 0, "the level has no grid"},  // an empty file reads as this
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        gametest::TextWorld t({"###", "#R#", "###"}, 1);
        World* loaded = LoadWorld(GridOnly(c.width, c.height, c.bytes), 1);
        EXPECT_STREQ(loaded->syncRefusal.c(), c.refusal);
        if (!*c.refusal) EXPECT_EQ(loaded->gridWidth, c.width);
        delete loaded;
        gWorld = t.world;
    }
}

}  // namespace
