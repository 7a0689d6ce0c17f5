// Loading a level into the world: the content hash of both file forms, the older form read
// through World::Sync, the placeholder of a level that can't be played, and the upgrade of an
// older level into the current world message, which leaves the running game as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/engine_links_support.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "level_world_support.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "levels/world_reading.h"

using namespace levelstest;

namespace
{

// An older level file of the version: a header chunk holding one int, then the world.
std::string OlderFile(World& world, int version, int header = 77)
{
    // The header chunk is opened and closed before the world is synced, so it becomes the first
    // child of the root. World::Sync then adds the world's data behind it in the same container.
    SaveGame save;
    save.SetVersion(version);
    save.Saving(String());
    save.StartChunk();
    save.Sync(&header);
    save.EndChunk();
    world.Sync(save);
    // The version is written as a plain int ahead of the container, so the file starts with four
    // bytes such as 10 00 00 00 (hex) for version 16. The tests below build damaged files by hand
    // from this layout.
    IOBuffer data;
    data.WriteInt(version);
    EXPECT_TRUE(save.Commit(data));
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// 32-bit FNV-1a over the bytes from the given offset to the end, computed here independently of
// the code under test. An offset at or past the end hashes nothing and gives the starting value
// 0x811c9dc5.
uint32_t Fnv1a(std::string const& bytes, size_t from)
{
    uint32_t h = 0x811c9dc5u;
    for (size_t i = from; i < bytes.size(); i++)
    {
        // The cast matters where char is signed: a byte of 0xff would otherwise be widened to
        // 0xffffffff and flip the upper 24 bits of the hash too.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

class LevelLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallEnginePlatformLink(&files);
        InstallLevelsLinks();
    }
    void TearDown() override
    {
        // The platform link points at a member of this fixture, so it has to be cleared here,
        // before that member is destroyed.
        InstallGameLevelsLink(nullptr);
        InstallEnginePlatformLink(nullptr);
    }
    // An older level holding a small world with every kind of object.
    std::string EveryKindFile(int version)
    {
        // The source world takes over the game's globals and resets them again on return. Tests
        // therefore build their files before they make a world of their own or seed the random
        // generators.
        FreshWorld source;
        FillEveryKind(*source);
        return OlderFile(*source, version);
    }
    enginetest::MemoryPlatformLink files;
};

TEST_F(LevelLoadingTest, ContentHashVectors)
{
    LevelFileParts parts;
    parts.world = "a world";
    files.files["sandbox://level.zibble"] = WriteLevelFile(parts);
    // The length is given because a level file is binary. The fifth byte is the encoding, and 2 is
    // neither of the two that the writer uses (0 and 1), so the hash is 0.
    files.files["sandbox://encoding.zibble"] = std::string("VZDL\x02xyz", 8);
    // Twelve bytes are just enough for the version, the length of the root's values and its child
    // count, with nothing left behind them to hash.
    files.files["sandbox://short.wumble"] = std::string(12, '\x01');
    files.files["sandbox://empty.wumble"] = "";
    // Version, an empty root chunk with no children, then the bytes "abc".
    std::string tiny = std::string("\x01\0\0\0\0\0\0\0\0\0\0\0abc", 15);
    files.files["sandbox://tiny.wumble"] = tiny;
    // One child announced, but only two bytes follow: the skip stops there and they are hashed.
    std::string cut = std::string("\x01\0\0\0\0\0\0\0\x01\0\0\0xy", 14);
    files.files["sandbox://cut.wumble"] = cut;

    // The expected value comes from the world text alone, not from the bytes of the file. The mask
    // drops the two highest bits, so the result fits a non-negative int.
    EXPECT_EQ(HashLevelContent("sandbox://level.zibble"),
              static_cast<int>(LevelContentHash("a world") & 0x3fffffffu));
    EXPECT_EQ(HashLevelContent("sandbox://encoding.zibble"), 0);
    // Hashing no bytes leaves the FNV starting value: 0x811c9dc5 & 0x3fffffff is 0x011c9dc5. A
    // file that is too short, empty or missing gives this same number, so the hash alone can't
    // tell these cases apart.
    EXPECT_EQ(HashLevelContent("sandbox://short.wumble"), 0x011c9dc5);
    EXPECT_EQ(HashLevelContent("sandbox://empty.wumble"), 0x011c9dc5);
    EXPECT_EQ(HashLevelContent("sandbox://missing.wumble"), 0x011c9dc5);
    // The hash starts at offset 12, which is 4 bytes of version, 4 of value length (0 here) and 4
    // of child count. Only "abc" is hashed.
    EXPECT_EQ(HashLevelContent("sandbox://tiny.wumble"),
              static_cast<int>(Fnv1a(tiny, 12) & 0x3fffffffu));
    EXPECT_EQ(HashLevelContent("sandbox://cut.wumble"),
              static_cast<int>(Fnv1a(cut, 12) & 0x3fffffffu));
}

TEST_F(LevelLoadingTest, ContentHashSkipsTheRootValuesAndTheHeaderChunkOnly)
{
    FreshWorld source(1);
    source->InitializeGrid(4, 3);
    std::string base = OlderFile(*source, 16, 77);
    std::string otherHeader = OlderFile(*source, 16, 78);
    // This must stay after the first two files are written. They then differ in the header int
    // alone (77 and 78), while the third differs from the first in the world's data alone.
    source->rawTime = 99;
    std::string otherWorld = OlderFile(*source, 16, 77);
    files.files["sandbox://a.wumble"] = base;
    files.files["sandbox://b.wumble"] = otherHeader;
    files.files["sandbox://c.wumble"] = otherWorld;
    int a = HashLevelContent("sandbox://a.wumble");
    EXPECT_EQ(HashLevelContent("sandbox://b.wumble"), a);
    EXPECT_NE(HashLevelContent("sandbox://c.wumble"), a);
    // Both ends of the range follow from the 30-bit mask.
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 0x3fffffff);
}

TEST_F(LevelLoadingTest, OlderLevelLoadsWithItsSeedAndObjects)
{
    files.files["sandbox://every.wumble"] = EveryKindFile(16);
    FreshWorld w;
    LoadLevelInto(*w, "sandbox://every.wumble", false);
    EXPECT_FALSE(w->refused);
    EXPECT_EQ(w->syncRefusal.Len(), 0);
    // The seed is the content hash, so the same world data gives the same seed whatever the file
    // is called.
    EXPECT_EQ(w->levelSeed, HashLevelContent("sandbox://every.wumble"));
    ASSERT_NE(w->robot, nullptr);
    ASSERT_NE(w->goal, nullptr);
    EXPECT_EQ(w->gridWidth, 40);
    // The bound is loose: FillEveryKind adds 34 objects to the main list, and three of those are
    // spent ones that aren't written.
    EXPECT_GT(w->objects.GetCount(), 20);
    // The checkpoint is where the file put the robot (the placement fix-up comes after).
    EXPECT_EQ(w->respawnPoint.x, w->robot->position.x);
    EXPECT_EQ(w->zoom, 1.0f);
    EXPECT_TRUE(w->zoomAnimating);
}

TEST_F(LevelLoadingTest, UnreadableOlderLevelsShowTheRefusalPlaceholder)
{
    // One readable file is the base of the damaged ones, so that each is refused for the damage
    // done to it and not for its world.
    std::string good = EveryKindFile(16);
    files.files["sandbox://v16.wumble"] = good;
    files.files["sandbox://truncated.wumble"] = good.substr(0, 40);
    files.files["sandbox://empty.wumble"] = "";
    // Only the version: a container with nothing in it, so no grid.
    files.files["sandbox://version1.wumble"] = std::string("\x01\0\0\0", 4);
    files.files["sandbox://version16.wumble"] = std::string("\x10\0\0\0", 4);
    // Bytes after the level's data: garbage, and a count with nothing behind it.
    files.files["sandbox://garbage.wumble"] = good + "garbage";
    files.files["sandbox://count.wumble"] = good + std::string(4, '\0');
    // Larger than any level: refused by its size.
    files.files["sandbox://huge.wumble"] = good + std::string(kLevelFileMaxBytes, '\0');
    // One row of the table: the file, the built-in flag handed to LoadLevelInto, and a piece of
    // text that the message's second line must contain.
    struct Case
    {
        char const* path;
        bool builtIn;
        char const* reason;
    };
    // The flag decides which version is accepted. The good version 16 file is refused as a
    // built-in level, while version 1 as built-in and version 16 as not built-in both pass that
    // check and fail later, for want of a grid. The huge file also has stray bytes at its end, yet
    // the reason must be its size, so the size has to be checked before the contents.
    Case const cases[] = {
        {"sandbox://missing.wumble", false, "the file can't be read"},
        {"sandbox://empty.wumble", false, "the file can't be read"},
        {"sandbox://v16.wumble", true, "the level's version is wrong"},
        {"sandbox://truncated.wumble", false, "the file is damaged"},
        {"sandbox://version1.wumble", true, "the level has no grid"},
        {"sandbox://version16.wumble", false, "the level has no grid"},
        {"sandbox://garbage.wumble", false, "the file is damaged"},
        {"sandbox://count.wumble", false, "the file is damaged"},
        {"sandbox://huge.wumble", false, "the file is too large"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.path);
        FreshWorld w;
        LoadLevelInto(*w, c.path, c.builtIn);
        EXPECT_TRUE(w->refused);
        EXPECT_EQ(w->gridWidth, 1);
        EXPECT_EQ(w->gridHeight, 1);
        // A null pointer here ends the whole test, including the cases still to come, because the
        // lines below go through the goal.
        ASSERT_NE(w->robot, nullptr);
        ASSERT_NE(w->goal, nullptr);
        EXPECT_TRUE(static_cast<Wumble*>(w->goal)->placeholder);
        // The goal is parked far outside the 1 x 1 grid and marked as lost, so it can't be
        // reached.
        EXPECT_EQ(w->goal->position, ZarnPoint(-10000, -10000));
        EXPECT_TRUE(w->goalLost);
        EXPECT_EQ(w->respawnPoint, w->GridToWorld(0, 0));
        // Two objects, the robot and the goal: nothing that was read before the refusal may stay
        // in the list.
        EXPECT_EQ(w->objects.GetCount(), 2);
        EXPECT_NE(std::string(w->messageText.c()).find("THIS LEVEL CAN'T BE PLAYED"),
                  std::string::npos);
        EXPECT_NE(std::string(w->messageSubtext.c()).find(c.reason), std::string::npos);
    }
}

TEST_F(LevelLoadingTest, UpgradeRefusesShortFilesAndLevelFiles)
{
    LevelFileParts parts;
    files.files["sandbox://level.zibble"] = WriteLevelFile(parts);
    // Four bytes can hold a version but no container. The damaged file further down has eight,
    // gets past this check and is refused with the other message.
    files.files["sandbox://four.wumble"] = "abcd";
    for (char const* path : {"sandbox://level.zibble", "sandbox://four.wumble"})
    {
        // A marker text: a refused upgrade must leave the caller's string as it was.
        std::string world = "untouched";
        std::string message;
        EXPECT_FALSE(UpgradeWumbleWorld(path, world, &message));
        EXPECT_EQ(message, "not a .wumble level");
        EXPECT_EQ(world, "untouched");
    }
    std::string message;
    std::string world;
    // The value length is 0x7fffffff with no bytes behind it, so reading the container has to fail
    // without trusting that length.
    files.files["sandbox://damaged.wumble"] = std::string("\x10\0\0\0\xff\xff\xff\x7f", 8);
    EXPECT_FALSE(UpgradeWumbleWorld("sandbox://damaged.wumble", world, &message));
    EXPECT_EQ(message, "the level can't be read");
}

TEST_F(LevelLoadingTest, UpgradeWritesAReadableWorldAndLeavesTheRunningGameAlone)
{
    files.files["sandbox://every.wumble"] = EveryKindFile(16);
    files.files["sandbox://builtin.wumble"] = EveryKindFile(1);
    FreshWorld running;
    gPhysicsRand.Seed(4242);
    // One draw moves the generator off its seeded start, so that code which merely seeded it again
    // with 4242 would be noticed.
    gPhysicsRand.Generate();
    gRandom.Seed(99);
    // These copies hold the full state of both generators, to compare with and to restore from.
    ZarnRandom physics = gPhysicsRand;
    ZarnRandom looks = gRandom;
    for (char const* path : {"sandbox://every.wumble", "sandbox://builtin.wumble"})
    {
        SCOPED_TRACE(path);
        std::string world;
        std::string message;
        ASSERT_TRUE(UpgradeWumbleWorld(path, world, &message)) << message;
        EXPECT_EQ(gWorld, running.world);
        // Comparing states means drawing a number, which changes the live generator. The saved
        // state is therefore drawn from through a temporary copy, and the live one is put back
        // right after.
        EXPECT_EQ(gPhysicsRand.Generate(), ZarnRandom(physics).Generate());
        gPhysicsRand = physics;
        EXPECT_EQ(gRandom.Get(1000000), ZarnRandom(looks).Get(1000000));
        gRandom = looks;

        {
            // Reading needs a world of its own, which takes over the globals. The inner scope ends
            // that world before the running one is restored.
            FreshWorld reread;
            std::string error;
            EXPECT_TRUE(ReadWorld(*reread, world, &error)) << error;
            EXPECT_EQ(reread->physicsVersion, 2);
            EXPECT_EQ(reread->gridWidth, 40);
        }
        // Needed for the next path: the reread world has reset the globals, and the checks at the
        // top of the loop compare against this world and these generators.
        running.MakeCurrent();
        gPhysicsRand = physics;
        gRandom = looks;
    }
}

TEST_F(LevelLoadingTest, UpgradeWithoutARunningWorldLeavesNone)
{
    files.files["sandbox://every.wumble"] = EveryKindFile(16);
    ResetGameGlobals();
    // Set after the file is built, since building it makes a world current for a while.
    gWorld = nullptr;
    std::string world;
    // A null message pointer is accepted when the caller doesn't want the reason.
    EXPECT_TRUE(UpgradeWumbleWorld("sandbox://every.wumble", world, nullptr));
    EXPECT_EQ(gWorld, nullptr);
    EXPECT_FALSE(world.empty());
}

}  // namespace
