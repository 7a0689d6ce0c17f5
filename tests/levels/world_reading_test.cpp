// Reading a world message: the refusal table, the read defaults and the world the reader builds,
// and loading a level file into a world (with the placeholder of a refused level).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_links_support.h"
#include "engine/zarn_links.h"
#include "game/devices/crate.h"
#include "game/devices/gun_target.h"
#include "game/effects/bubbler.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "level_world_support.h"
#include "levels/level_file.h"
#include "levels/levels_links.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

using namespace levelstest;

namespace
{

// A grid message of w x h cells with more fields; a grid the reader could hold carries a blocks
// layer of air first (a blocks field in more replaces it).
std::string GridField(int64_t w, int64_t h, std::string const& more = "")
{
    // Each side is checked against the limit before the two are multiplied. With sides of
    // 4294967295 the product would overflow 64 bits, and a size far over the limit would ask for a
    // huge string. Sizes that fail get no blocks layer, so the reader is tested on the size alone.
    std::string blocks;
    if (w >= 1 && h >= 1 && w <= kLevelMaxGridCells && h <= kLevelMaxGridCells &&
        w * h <= kLevelMaxGridCells)
        blocks = BytesField(3, std::string(static_cast<size_t>(w * h), '\0'));
    // The extra fields go last because a later layer replaces an earlier one.
    return BytesField(6, VarintField(1, w) + VarintField(2, h) + blocks + more);
}

std::string RobotField(std::string const& fields)
{
    // The robot stands at (60, 60), and the given fields follow its position. Appended to a
    // message that already has a robot, they serve to add one faulty field.
    return BytesField(7, BytesField(1, FloatField(1, 60.0f) + FloatField(2, 60.0f)) + fields);
}

std::string ObjectField(std::string const& fields)
{
    // Field 9 repeats, one for each object, so appending several of these adds several objects in
    // that order.
    return BytesField(9, fields);
}

std::string PointField(float x, float y)
{
    // Both coordinates are written even when zero, unlike the world writer, which leaves +0.0 out.
    // The reader has to take either form.
    return FloatField(1, x) + FloatField(2, y);
}

std::string CellField(int col, int row)
{
    return VarintField(1, col) + VarintField(2, row);
}

// A block-owning object on its cell of a 2 x 2 grid: a GunTarget at (0, 0).
std::string GunTargetAt00(bool withCell)
{
    // Cells are 40 units wide, so (20, 20) is the middle of cell (0, 0). An empty field 7 gives
    // that cell, while no field 7 gives no cell at all, which is the difference the flag tests.
    return ObjectField(BytesField(1, PointField(20, 20)) + (withCell ? BytesField(7, "") : "") +
                       BytesField(35, ""));
}

std::string TelepadField(float x, float y)
{
    // No cell is given, so the pad's cell has to come from its position: in 40-unit cells, (20,
    // 20) and (25, 25) both fall in cell (0, 0).
    return ObjectField(BytesField(1, PointField(x, y)) + BytesField(32, ""));
}

TEST(WorldReadingTest, RefusalTable)
{
    // A world that reads without a refusal. Each fault is appended to it, so the refusal can be
    // put down to the added fields.
    std::string const base = MinimalWorld();
    // A repeated number takes its last value, so adding this turns the base into a level of
    // physics 1 without rebuilding it.
    std::string const p1 = VarintField(2, 1);
    struct Case
    {
        std::string message;
        // Compared in full, since a player sees this text when a level can't be played. Rewording
        // a refusal means changing it here too.
        char const* refusal;
    };
    // Many rows sit one step past a limit. 1024 x 1025 is 1049600 cells against the 1048576
    // allowed; the paint bytes 81 04 are 513 where 512 is the highest; a belt speed of 1.2 fails
    // in either direction. Rows on missing parts build their message without the base, because a
    // field that is there can't be taken away by appending.
    Case const cases[] = {
        {base + BytesField(11, VarintField(1, 256)), "a key outside 1-255"},
        {base + BytesField(19, VarintField(1, 0) + FloatField(2, 0.5f)), "a key outside 1-255"},
        {base + BytesField(32, VarintField(1, 256)), "a key outside 1-255"},
        {base + GridField(1, 1, BytesField(8, VarintField(2, 256))), "a key outside 1-255"},
        {base + BytesField(11, VarintField(1, 1) + BytesField(2, VarintField(1, 4))),
         "a song that isn't 1, 2 or 3"},
        {base + BytesField(11, VarintField(1, 1) + BytesField(2, "")),
         "a song that isn't 1, 2 or 3"},
        {base + BytesField(19, FloatField(2, 0.5f)), "keyed belts without a key"},
        {base + BytesField(19, VarintField(1, 3) + FloatField(2, 1.2f)), "belts faster than 1.1"},
        {base + BytesField(19, VarintField(1, 3) + FloatField(2, -1.2f)), "belts faster than 1.1"},
        {base + BytesField(19, VarintField(1, 3) + FloatField(2, 0.5f) + FloatField(3, 1.2f)),
         "belts faster than 1.1"},
        {base + BytesField(32, VarintField(2, 5)), "a key due without a key"},
        {base + VarintField(1, 2), "a level format this game doesn't know"},
        {VarintField(2, 2) + GridField(1, 1) + RobotField(""),
         "a level format this game doesn't know"},
        {base + VarintField(2, 0), "a level without a physics version"},
        {base + VarintField(2, 3), "a newer physics version than this game knows: update the game"},
        {VarintField(1, 1) + VarintField(2, 2) + RobotField(""), "the level has no grid"},
        {VarintField(1, 1) + VarintField(2, 2) + GridField(1, 1), "the level has no robot"},
        {base + GridField(1, 1, BytesField(8, BytesField(1, ""))), "a keyed cell without a key"},
        {base + GridField(1048577, 1), "the grid is too large"},
        {base + GridField(1, 0), "the grid's size is wrong"},
        {base + GridField(1024, 1025), "the grid is too large"},
        {base + GridField(1048576, 64), "the grid is too large"},
        {base + GridField(4294967295LL, 4294967295LL), "the grid is too large"},
        // A grid that declares its size but stores none of its cells.
        {base + BytesField(6, VarintField(1, 1024) + VarintField(2, 1024)),
         "the grid's blocks are missing"},
        {base + BytesField(
                    6, VarintField(1, 2) + VarintField(2, 2) + BytesField(5, std::string(4, '\1'))),
         "the grid's blocks are missing"},
        {base + GridField(1, 1, BytesField(3, "ab")), "the grid's blocks don't fit its size"},
        {base + GridField(1, 1, BytesField(4, std::string("\x01\x01", 2))),
         "the grid's paint doesn't fit its size"},
        {base + GridField(1, 1, BytesField(5, "")), "the grid's map doesn't fit its size"},
        {base + GridField(1, 1, BytesField(9, "xy")),
         "the grid's map of objects doesn't fit its size"},
        {base + GridField(1, 1, BytesField(6, "xy")), "the grid's tubes don't fit its size"},
        {base + GridField(1, 1, BytesField(10, "xy")), "the grid's crates don't fit its size"},
        {base + p1 + GridField(1, 1, BytesField(10, "x")),
         "crates in a level of the original physics"},
        {base + p1 + ObjectField(BytesField(46, "")), "crates in a level of the original physics"},
        {base + GridField(1, 1, BytesField(4, std::string("\x81\x04", 2))),
         "a paint tile this game doesn't have"},
        {base + GridField(1, 1, BytesField(8, VarintField(2, 5))), "a keyed cell outside the grid"},
        {base + GridField(2, 2, BytesField(3, std::string(4, '\x30'))) + GunTargetAt00(false),
         "an object that owns a block isn't in its cell"},
        {base + GridField(2, 2) + GunTargetAt00(true), "an object that owns a block isn't on it"},
        {base + ObjectField(BytesField(25, VarintField(2, 5))), "an acid drop's drip isn't there"},
        {base + ObjectField(BytesField(22, "")) + ObjectField(BytesField(25, VarintField(2, 1))),
         "an acid drop's drip isn't there"},
        {base + p1 + ObjectField(BytesField(47, "")),
         "a crate button in a level of the original physics"},
        {base + p1 + ObjectField(BytesField(20, VarintField(1, 22))),
         "a Physics 2 app (tracks, a cancel) in a level of the original physics"},
        {base + RobotField(VarintField(33, 1)), "the robot pushes something that isn't a crate"},
        {base + ObjectField(BytesField(22, "")) + RobotField(VarintField(33, 1)),
         "the robot pushes something that isn't a crate"},
        {base + VarintField(10, 0), "the phages' order is wrong"},
        {base + ObjectField(BytesField(22, "")) + VarintField(10, 0), "the phages' order is wrong"},
        {base + TelepadField(100, 20), "a teleporter outside the grid"},
        {base + TelepadField(-20, 20), "a teleporter outside the grid"},
        {base + GridField(2, 2) + TelepadField(20, 20) + TelepadField(25, 25),
         "two teleporters in one cell"},
        {base + std::string("\x0a\x05"
                            "ab",
                            4),
         "the level is damaged"},
        {base + ObjectField(std::string("\x0a\x09", 2)), "the level is damaged"},
        {base + VarintField(19500, 1), "the level is damaged"},
        {base + ObjectField(VarintField(2, 1)), "an object of a kind this game doesn't know"},
        {base + ObjectField(BytesField(20, VarintField(1, 37))), "an object's fields are wrong"},
        {base + ObjectField(VarintField(4, 0) + BytesField(22, "")), "a key outside 1-255"},
        {base + ObjectField(VarintField(4, 256) + BytesField(22, "")), "a key outside 1-255"},
    };
    // One pass over the whole table with EXPECT, so a wrong refusal does not hide the rows after
    // it.
    for (Case const& c : cases) EXPECT_EQ(ReadRefusal(c.message), c.refusal);
}

TEST(WorldReadingTest, AcceptedEdges)
{
    std::string const base = MinimalWorld();
    // The near side of the same limits: 1048576 x 1 and 1024 x 1024 are both exactly the largest
    // grid, and belts at 1.1 pass both ways. An entity may have the key 0, which a keyed belt may
    // not, and two gun targets may share one block.
    std::string const accepted[] = {
        base + GridField(1048576, 1),
        base + GridField(1024, 1024),
        base + GridField(1, 1, BytesField(4, std::string("\x80\x04", 2))),  // paint 512
        base + BytesField(19, VarintField(1, 3) + FloatField(2, 1.1f)),
        base + BytesField(19, VarintField(1, 3) + FloatField(2, -1.1f)),
        base + GridField(1, 1, BytesField(8, BytesField(1, "") + VarintField(2, 9))),
        base + BytesField(11, VarintField(1, 0)),
        base + GridField(2, 2, BytesField(3, std::string(4, '\x30'))) + GunTargetAt00(true) +
            GunTargetAt00(true),
        base + ObjectField(VarintField(4, 255) + BytesField(22, "")),
        base + std::string("\xa8\x06\x01", 3),  // an unknown field 101
    };
    // An empty answer means the world was read.
    for (std::string const& m : accepted) EXPECT_EQ(ReadRefusal(m), "");
    // Physics 0 stays refused with an override; physics 1 with the override 2 takes crates.
    EXPECT_EQ(ReadRefusal(base + VarintField(2, 0), 2), "a level without a physics version");
    // The second argument overrides the message's physics version for the checks. The message says
    // 1, which would refuse the crate and the button, and the override 2 lets both in.
    EXPECT_EQ(ReadRefusal(base + VarintField(2, 1) + ObjectField(BytesField(46, "")) +
                              ObjectField(BytesField(47, "")),
                          2),
              "");
    // Two telepads in one cell read under physics 1.
    EXPECT_EQ(ReadRefusal(base + VarintField(2, 1) + GridField(2, 2) + TelepadField(20, 20) +
                          TelepadField(25, 25)),
              "");
    // With two failing object checks the later one is reported.
    EXPECT_EQ(ReadRefusal(base + VarintField(2, 1) + ObjectField(BytesField(47, "")) +
                          ObjectField(BytesField(46, ""))),
              "crates in a level of the original physics");
}

TEST(WorldReadingTest, GridAndWorldValues)
{
    FreshWorld w;
    // The paint layer comes before the blocks here, so the reader can't depend on the layers'
    // order. The value -999 in the belt's third field passes, although 1.2 in the same field is
    // refused.
    std::string m =
        MinimalWorld() +
        GridField(3, 1,
                  BytesField(4, std::string("\x80\x04\x00\x01", 4)) +
                      BytesField(3, std::string("\x02\x3d\x01", 3)) +
                      BytesField(9, std::string("\x8e\x0d\x0e", 3))) +
        BytesField(19, VarintField(1, 3) + FloatField(2, 0.3f) + FloatField(3, -999.0f)) +
        BytesField(11, VarintField(1, 6)) + FloatField(3, 0.0f);
    std::string error;
    ASSERT_TRUE(ReadWorld(*w, m, &error)) << error;
    // The paint bytes 80 04, 00 and 01 are the values 512, 0 and 1 for three cells, and each is
    // one more than the tile index it gives. The first cell therefore gets index 511.
    EXPECT_EQ(w->cells[0], 0x2u | Cell::kPaintedBit | (511u << Cell::kTileIndexShift));
    // The mask drops the low seven bits, the block code, and leaves what the reader worked out for
    // the cell. Its paint value was 0, so no painted bit may show.
    EXPECT_EQ(w->cells[1] & 0xffff80u,
              Cell::kSurfaceBit | Cell::kColumnTop);  // the zoing column's top
    // Paint value 1 is tile index 0, so the painted bit alone tells this cell from an unpainted
    // one.
    EXPECT_EQ(w->cells[2], 1u | Cell::kPaintedBit);
    // The bytes 8e, 0d and 0e come out as 80, 13 and 0: the top bit is kept, 13 stays a marker and
    // 14 is cleared, with or without the top bit.
    EXPECT_EQ(w->markers, (std::vector<uint8_t>{0x80, 13, 0}));
    ASSERT_EQ(w->keyedBelts.size(), 1u);
    EXPECT_EQ(w->keyedBelts[0].targetSpeed, 0.3f);
    // An entity with only a key is kept as its bytes and written back unchanged.
    ASSERT_EQ(w->entities.size(), 1u);
    EXPECT_EQ(w->entities[0].raw, VarintField(1, 6));
    // Searched for as a whole field, tag and length included, so a rewritten or extended entity
    // would not be found.
    EXPECT_NE(WriteWorld(*w, 0).find(BytesField(11, VarintField(1, 6))), std::string::npos);
    // Seed 0: the seed is the message's content hash.
    EXPECT_EQ(static_cast<uint32_t>(w->levelSeed), LevelContentHash(m) & 0x3fffffffu);
}

TEST(WorldReadingTest, ListPlaces)
{
    // A red guy, an object of kind 23 and a coin. The coin is what the total below counts.
    std::string const objects = ObjectField(BytesField(22, "")) + ObjectField(BytesField(23, "")) +
                                ObjectField(BytesField(38, ""));
    std::string const goal = BytesField(8, BytesField(1, PointField(100, 20)));
    {
        FreshWorld again;
        std::string error;
        // Field 29 gives the robot's place: the value 5 puts it at index 4, behind the goal and
        // the three objects.
        ASSERT_TRUE(
            ReadWorld(*again, MinimalWorld() + goal + objects + VarintField(29, 5), &error));
        ASSERT_EQ(again->objects.GetCount(), 5);
        // With the robot moved to the end nothing stands before the goal, so it takes index 0.
        EXPECT_EQ(again->objects[0], again->goal);
        EXPECT_EQ(again->objects[4], again->robot);
        EXPECT_EQ(again->coinsTotal, 1);
    }
    FreshWorld w;
    std::string error;
    ASSERT_TRUE(ReadWorld(*w, MinimalWorld() + goal + objects, &error));
    // Without field 29 the robot comes first and the goal second, and the message's objects start
    // at index 2.
    EXPECT_EQ(w->objects[0], w->robot);
    EXPECT_EQ(w->objects[1], w->goal);
    EXPECT_EQ(static_cast<Player*>(w->objects[2])->typeId, kTypeRedGuy);
}

TEST(WorldReadingTest, DoorRegionsAndCrates)
{
    // Doors at (0,0), (1,0) and (0,1) of a 2 x 2 grid; a crate in the layer and one object.
    std::string const grid = GridField(2, 2,
                                       BytesField(3, std::string("\x20\x20\x31\x00", 4)) +
                                           BytesField(10, std::string("\x00\x00\x00\x01", 4)));
    // Neither the doors nor the crates are given as lists in this message; the reader has to work
    // them out from the grid layers and the object.
    FreshWorld w;
    std::string error;
    ASSERT_TRUE(ReadWorld(
        *w,
        MinimalWorld() + grid + ObjectField(BytesField(1, PointField(20, 20)) + BytesField(46, "")),
        &error))
        << error;
    EXPECT_EQ(w->computerDoorRegions.GetCount(), 1);
    // The two neighbouring doors of code 0x20 merge into one region 2 cells wide and 1 high,
    // starting at cell (0, 0). The 0x31 door below them belongs to the other list and is not
    // joined on.
    EXPECT_EQ(*w->computerDoorRegions.GetPiece(0), ZarnRect(0, 0, 2, 1));
    EXPECT_EQ(w->virusDoorRegions.GetCount(), 1);
    // One crate comes from the layer's last byte, at cell (1, 1), and one from the object message.
    // Both must end up in the same list.
    EXPECT_EQ(w->crates.size(), 2u);

    // The same grid, now with a door region given in field 26.
    FreshWorld given;
    ASSERT_TRUE(
        ReadWorld(*given,
                  MinimalWorld() + grid +
                      BytesField(26, CellField(5, 6) + VarintField(3, 1) + VarintField(4, 2)),
                  &error));
    EXPECT_EQ(given->computerDoorRegions.GetCount(), 1);
    // The given region is taken as it stands, cell (5, 6) with size 1 x 2, even though the grid is
    // just 2 x 2.
    EXPECT_EQ(*given->computerDoorRegions.GetPiece(0), ZarnRect(5, 6, 1, 2));
    // One given region turns off the search through the blocks altogether, so the 0x31 door in the
    // grid makes no region either.
    EXPECT_EQ(given->virusDoorRegions.GetCount(), 0);
}

// Level files in memory, loaded through the levels link.
class LoadZibbleLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The link is installed as a pointer to the fixture's member, so the files can be filled
        // in after this call.
        InstallEnginePlatformLink(&files);
        InstallLevelsLinks();
    }
    void TearDown() override
    {
        // Both links are taken out before the fixture is destroyed; otherwise the platform link
        // would keep pointing at a member that no longer exists.
        InstallGameLevelsLink(nullptr);
        InstallEnginePlatformLink(nullptr);
    }
    std::string File(std::string const& world)
    {
        // The world is the one part set; the others keep their defaults.
        LevelFileParts parts;
        parts.world = world;
        return WriteLevelFile(parts);
    }
    enginetest::MemoryPlatformLink files;
};

TEST_F(LoadZibbleLevelTest, ReadsALevelOrShowsWhyItCantBePlayed)
{
    files.files["sandbox://good.zibble"] = File(MinimalWorld(3, 3));
    files.files["sandbox://refused.zibble"] = File(MinimalWorld() + GridField(1048577, 1));
    // Has the opening bytes of a level file but an encoding the reader does not know. It still
    // counts as a level file, so it ends in a placeholder and not in a plain false. The length is
    // given explicitly, as for the other byte strings.
    files.files["sandbox://encoding.zibble"] = std::string("VZDL\x02xyz", 8);
    // Not in the level file format at all, so this loader has to leave it alone.
    files.files["sandbox://old.wumble"] = std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8);

    struct Case
    {
        char const* path;
        char const* refusal;
    };
    Case const cases[] = {
        {"sandbox://refused.zibble", "the grid is too large"},
        {"sandbox://encoding.zibble", "the file's encoding is unknown"},
    };
    for (Case const& c : cases)
    {
        FreshWorld w;
        // A refused level still answers true: the world then holds a playable placeholder that
        // shows the reason. False is kept for files this loader does not take.
        EXPECT_TRUE(LoadZibbleLevel(*w, c.path));
        EXPECT_EQ(w->gridWidth, 1);
        EXPECT_EQ(w->gridHeight, 1);
        // ASSERTs, because the checks below dereference both pointers.
        ASSERT_NE(w->robot, nullptr);
        ASSERT_NE(w->goal, nullptr);
        // The placeholder is a single cell, and the robot and its respawn point are both put
        // there.
        EXPECT_EQ(w->robot->position, w->GridToWorld(0, 0));
        EXPECT_EQ(w->respawnPoint, w->robot->position);
        // The goal item exists but lies far outside the grid and is marked lost, so the world
        // keeps its usual two objects while the goal can't be reached.
        EXPECT_EQ(w->goal->position, ZarnPoint(-10000, -10000));
        EXPECT_TRUE(static_cast<Wumble*>(w->goal)->placeholder);
        EXPECT_TRUE(w->goalLost);
        EXPECT_EQ(w->objects.GetCount(), 2);
        EXPECT_NE(std::string(w->messageText.c()).find("THIS LEVEL CAN'T BE PLAYED"),
                  std::string::npos);
        // The headline is the same for every refusal; the reason from the reader goes into the
        // smaller text.
        EXPECT_NE(std::string(w->messageSubtext.c()).find(c.refusal), std::string::npos)
            << c.refusal;
    }
    {
        FreshWorld w;
        EXPECT_TRUE(LoadZibbleLevel(*w, "sandbox://good.zibble"));
        EXPECT_EQ(w->gridWidth, 3);
        // The camera starts on the robot, which the minimal world places at (60, 60).
        EXPECT_EQ(w->camera, ZarnPoint(60, 60));
        EXPECT_FALSE(w->goalLost);
    }
    FreshWorld w;
    // Both failing loads go into one world, so the checks after them show that neither left
    // anything behind: no robot and no grid.
    EXPECT_FALSE(LoadZibbleLevel(*w, "sandbox://old.wumble"));
    EXPECT_FALSE(LoadZibbleLevel(*w, "sandbox://missing.zibble"));
    EXPECT_EQ(w->robot, nullptr);
    EXPECT_EQ(w->gridWidth, 0);
}

}  // namespace

namespace
{

// The seed inputs of the world-reading fuzz target read as they should.
TEST(WorldReadingTest, FuzzSeeds)
{
    struct Case
    {
        char const* name;
        char const* refusal;
    };
    // An empty text means the seed must read. The physics1 seed is there to be refused, which
    // takes the reader down the path of its object checks.
    Case const cases[] = {
        {"minimal", ""},
        {"rich", ""},
        {"level_file", ""},
        {"physics1", "crates in a level of the original physics"},
    };
    for (Case const& c : cases)
    {
        // The directory is a string set by the build, so the test finds the seeds wherever it is
        // run from.
        std::string path = std::string(LEVELS_FUZZ_CORPUS) + "/read_world/" + c.name;
        // Binary mode matters: text mode may translate line ends on some platforms and change the
        // message.
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::string bytes;
        char buffer[4096];
        // Holds the size of each block read. The loop ends on a read of 0 bytes, and a short last
        // block is appended at its true length.
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
        LevelFileParts parts;
        std::string error;
        // A seed may be a whole level file or a bare world message. The first is unpacked here,
        // because ReadRefusal takes the world message alone.
        if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
        {
            ASSERT_TRUE(ReadLevelFile(bytes, parts, &error)) << error;
            bytes = parts.world;
        }
        EXPECT_EQ(ReadRefusal(bytes), c.refusal) << c.name;
    }
}

}  // namespace

namespace
{

// A run of bubbling goo gets one bubbler at its bottom cell, reaching up to its top goo cell.
TEST(WorldReadingTest, GooBubblers)
{
    // A column one cell wide, from the top: air, two cells of goo (code 2) and a block of code 1
    // beneath them.
    std::string blocks("\x00\x02\x02\x01", 4);
    // Six bytes for four cells: c9 01 is 73 + 128 = 201, one more than the paint index 200, and
    // the air and the lowest block are one zero byte each.
    std::string paint = std::string("\x00\xc9\x01\xc9\x01\x00", 6);  // paint index 200 on the goo
    FreshWorld w;
    std::string error;
    ASSERT_TRUE(ReadWorld(
        *w, MinimalWorld() + GridField(1, 4, BytesField(3, blocks) + BytesField(4, paint)), &error))
        << error;
    // The bubbler is looked up in the world's coarse grid, where the reader puts it. The bucket
    // must exist before its count is read.
    PointerList<Object*>* bucket = w->GetSuperGrid(0, 0);
    ASSERT_NE(bucket, nullptr);
    // One bubbler for two goo cells shows that the run is treated as a whole and not cell by cell.
    ASSERT_EQ(bucket->GetCount(), 1);
    auto* bubbler = static_cast<Bubbler*>((*bucket)[0]);
    // The middle of the lowest goo cell: row 2 of 40-unit cells gives 2 * 40 + 20 = 100.
    EXPECT_EQ(bubbler->position, ZarnPoint(20, 100));
    // Starts at y = 40, the top edge of the upper goo cell, and is 60 high, which reaches down to
    // the bubbler's own y of 100.
    EXPECT_EQ(bubbler->area, ZarnRect(0, 40, 40, 60));
    EXPECT_EQ(bubbler->gooKind, 0);
    // Checked as a range, 0 to 99, and not as one fixed value.
    EXPECT_GE(bubbler->countdown, 0);
    EXPECT_LT(bubbler->countdown, 100);
}

}  // namespace
