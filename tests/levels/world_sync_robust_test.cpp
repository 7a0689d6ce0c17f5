// Hostile older-form files: random mutations and truncations of a real older level (a world
// with objects of many classes written through World::Sync) read back through World::Sync and
// the level layer's LoadLevelInto. Every read either builds a world or gives up with a reason; none
// may crash, read out of bounds or allocate without bound (this program also runs under ASan and
// UBSan).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_links_support.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_savegame.h"
#include "game/devices/crate.h"
#include "game/devices/lever.h"
#include "game/devices/radio.h"
#include "game/items/coin.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/drip.h"
#include "game/monsters/greenguy.h"
#include "game/monsters/phage.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "levels/level_loading.h"

namespace
{

// Builds one older-form level in memory and feeds damaged copies of it to the loader. OlderLevel
// writes a live world through a version 16 SaveGame, with a one-int chunk ahead of the world and
// the same version number as a plain int in front of the committed data. Mutate damages a copy of
// those bytes, and the test stores the result as an in-memory file for LoadLevelInto. The
// generator has a constant seed and is passed by reference, so a given build repeats its sequence
// of edits.
std::string OlderLevel(World& world)
{
    SaveGame save;
    save.SetVersion(16);
    save.Saving(String());
    save.StartChunk();
    int header = 1;
    save.Sync(&header);
    save.EndChunk();
    world.Sync(save);
    IOBuffer data;
    data.WriteInt(16);
    save.Commit(data);
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// Applies one to six edits to its own copy, so the caller's level stays whole for the next round.
// A cut at offset 0 empties the string and must end the loop, since the offset is taken modulo the
// size.
std::string Mutate(std::string bytes, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 3);
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !bytes.empty(); e++)
    {
        size_t at = rng() % bytes.size();
        switch (kind(rng))
        {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1:
        {
            // An int32 of an extreme value (counts and sizes).
            static int32_t const values[] = {-1,      0x7fffffff, static_cast<int32_t>(0x80000000),
                                             1048577, 65536,      100000,
                                             29,      30,         -2};
            int32_t v = values[rng() % (sizeof values / sizeof values[0])];
            // Low byte first, stopping at the end of the string: 65536 goes in as 00 00 01 00, or
            // as just 00 00 when two bytes are left.
            for (int k = 0; k < 4 && at + k < bytes.size(); k++)
                bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xff);
            break;
        }
        case 2: bytes.resize(at); break;
        default: bytes.insert(at, 1 + rng() % 8, static_cast<char>(rng())); break;
        }
    }
    return bytes;
}

TEST(WorldSyncRobustTest, MutatedOlderLevelsLoadOrAreRefused)
{
    enginetest::MemoryPlatformLink files;
    InstallEnginePlatformLink(&files);
    std::mt19937 rng(20261216);
    for (int physics : {1, 2})
    {
        gametest::Legend legend;
        // Keys are case-sensitive: g places a RedGuy, G a Greenguy. A key must also stand in the
        // map below for its class to get into the saved level.
        legend['c'] = {0, [] { return new Coin; }};
        legend['l'] = {0, [] { return new Lever; }};
        legend['r'] = {0, [] { return new Radio; }};
        legend['p'] = {0, [] { return new Phage; }};
        legend['g'] = {0, [] { return new RedGuy; }};
        legend['b'] = {0, [] { return new BlueGuy; }};
        legend['d'] = {0, [] { return new Drip; }};
        legend['z'] = {0, [] { return new Buzzoid; }};
        legend['G'] = {0, [] { return new Greenguy; }};
        legend['x'] = {0, [] { return new Crate; }};
        // clang-format off
        gametest::TextWorld t({"###############",
                               "#..d..........#",
                               "#R.c.l.r.g.b.z#",
                               "####>>>>~~~...#",
                               "#.p.G.x.......#",
                               "###############"},
                              physics, legend);
        // clang-format on
        t.Run(20);
        t.world->radioTexts.Add(
            SmartPointer<World::RadioText>(new World::RadioText{IPoint(7, 2), "TEXT"}));
        t.world->Explode(3, 3, 5);
        std::string level = OlderLevel(*t.world);
        for (int round = 0; round < 300; round++)
        {
            std::string bytes = Mutate(level, rng);
            files.files["sandbox://hostile.wumble"] = bytes;
            World* w = new World;
            w->physicsVersion = physics;
            LoadLevelInto(*w, "sandbox://hostile.wumble", false);
            ASSERT_NE(w->robot, nullptr);
            // A load that is not refused must leave syncRefusal empty, so a reason without the
            // flag fails here.
            EXPECT_TRUE(w->refused || w->syncRefusal.Len() == 0);
            delete w;
            // w is gone by now; gWorld must name the text world, which lives on through the
            // remaining rounds.
            gWorld = t.world;
        }
    }
    InstallEnginePlatformLink(nullptr);
}

}  // namespace
