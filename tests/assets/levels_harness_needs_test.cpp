// What the physics checks (the glitch tests) need of the built-in levels SHORTBOSSY, TELEFORT and
// GIRDERLAND, checked on the made level files. The checks build their arenas around the robot's
// start, look for the bosses and their doors at fixed cells, break a teleport system on purpose
// and rewrite whole regions for the script benchmark; a level that changes must keep all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"

namespace
{

// "data://" files from the package folder the level maker wrote into.
class PackageData : public EnginePlatformLink
{
public:
    char* ReadFile(char const* path, int* size) override
    {
        *size = 0;
        std::string p = path ? path : "";
        if (p.rfind("data://", 0) != 0) return nullptr;
        std::ifstream in(std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/" + p.substr(7),
                         std::ios::binary);
        if (!in) return nullptr;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string s = bytes.str();
        char* block = static_cast<char*>(std::malloc(s.size() + 1));
        std::memcpy(block, s.data(), s.size());
        block[s.size()] = 0;
        *size = static_cast<int>(s.size());
        return block;
    }
};

// No input: the robot stands where the level put it.
class NoInput : public GameReplayLink
{
public:
    bool ReplayActions(World&, uint32_t& mask) override
    {
        mask = 0;
        return true;
    }
};

// A made built-in level loaded as the physics checks load it ("data://NAME.wumble", read as a
// version-1 level, under the physics version given), in a headless application that can tick it.
class BuiltLevel
{
public:
    BuiltLevel(std::string const& name, int physics)
    {
        ResetGameGlobals();
        gPhysicsVersionOverride = physics;
        InstallEnginePlatformLink(&files);
        InstallLevelsLinks();
        InstallGameReplayLink(&input);
        level = new World;
        LoadLevelInto(*level, FromStdString("data://" + name + ".wumble"), true);
        app.AddCPU(level);
    }
    ~BuiltLevel()
    {
        app.RemoveCPU(level);
        delete level;
        InstallGameReplayLink(nullptr);
        InstallGameLevelsLink(nullptr);
        InstallEnginePlatformLink(nullptr);
        ResetGameGlobals();
    }
    BuiltLevel(BuiltLevel const&) = delete;
    BuiltLevel& operator=(BuiltLevel const&) = delete;

    bool Loaded() const { return !level->refused && level->robot != nullptr; }
    std::string Refusal() const
    {
        return level->messageSubtext.c() ? level->messageSubtext.c() : "";
    }
    World& world() { return *level; }
    // One application update: one world tick.
    void Tick() { app.ThrottleUpdate(); }

private:
    PackageData files;
    NoInput input;
    apptest::TestApp app;
    World* level = nullptr;
};

// The squared distance between two cells.
int64_t Distance2(IPoint a, IPoint b)
{
    int64_t dx = static_cast<int64_t>(a.x) - b.x;
    int64_t dy = static_cast<int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Every object of the type, in the main list and then the paused list.
std::vector<Player*> ObjectsOfType(World& world, int type)
{
    std::vector<Player*> found;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        if (p && p->typeId == type) found.push_back(p);
    }
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
    {
        Player* p = world.pausedObjects[i];
        if (p && p->typeId == type) found.push_back(p);
    }
    return found;
}

// The first object of the type in the main list only.
std::vector<Player*> MainListOfType(World& world, int type)
{
    std::vector<Player*> found;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        if (p && p->typeId == type) found.push_back(p);
    }
    return found;
}

// The boss block a dying boss at `cell` removes: the listed one nearest to it (squared distance,
// the first of equal ones), as the world's ambient step picks it.
IPoint NearestBossBlock(World& world, IPoint cell)
{
    IPoint nearest(INT_MIN, INT_MIN);
    int64_t best = INT64_MAX;
    for (int i = 0; i < world.bossBlocks.GetCount(); i++)
    {
        IPoint c = *world.bossBlocks[i];
        int64_t d = Distance2(c, cell);
        if (d < best)
        {
            best = d;
            nearest = c;
        }
    }
    return nearest;
}

// A cell the robot can be stood in: empty, empty above, blocked (goo counts) below.
bool Standable(World& world, int x, int y)
{
    return world.IsInsideGrid(x, y) && world.GetGrid(x, y) == 0 && world.GetGrid(x, y - 1) == 0 &&
           world.IsBlocked(x, y + 1, true);
}

// Whether the checks' way of placing the robot beside an object finds a place: columns two to six
// to either side of the object's cell, rows three above to three below.
bool PlaceableNear(World& world, IPoint cell)
{
    int const columns[] = {-2, 2, -3, 3, -4, 4, -5, 5, -6, 6};
    for (int dx : columns)
        for (int y = cell.y - 3; y <= cell.y + 3; y++)
            if (Standable(world, cell.x + dx, y)) return true;
    return false;
}

bool InRect(IPoint c, int x1, int y1, int x2, int y2)
{
    return c.x >= x1 && c.x <= x2 && c.y >= y1 && c.y <= y2;
}

std::vector<IPoint> const kBlueDoor = {IPoint(27, 11), IPoint(27, 12), IPoint(27, 13)};
std::vector<IPoint> const kDripDoor = {IPoint(30, 45), IPoint(31, 45), IPoint(32, 45)};

bool InDoor(std::vector<IPoint> const& door, IPoint c)
{
    for (IPoint d : door)
        if (d == c) return true;
    return false;
}

class LevelsHarnessNeeds : public ::testing::TestWithParam<int>
{
};

// --- SHORTBOSSY ---

TEST_P(LevelsHarnessNeeds, ShortBossyHasTheTwoBossDoorsAndNoOther)
{
    BuiltLevel level("SHORTBOSSY", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    ASSERT_GE(w.gridWidth, 33);
    ASSERT_GE(w.gridHeight, 46);
    std::set<std::pair<int, int>> expected;
    for (IPoint c : kBlueDoor) expected.insert({c.x, c.y});
    for (IPoint c : kDripDoor) expected.insert({c.x, c.y});
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < w.gridHeight; y++)
        for (int x = 0; x < w.gridWidth; x++)
            if (w.GetGrid(x, y) == kBlockBoss) found.insert({x, y});
    EXPECT_EQ(found, expected)
        << "the boss blocks are the blue boss's door (27,11..13) and the drip boss's (30..32,45)";
    // Both doors are in the list a dying boss searches, and carry no switch id.
    std::set<std::pair<int, int>> listed;
    for (int i = 0; i < w.bossBlocks.GetCount(); i++)
        listed.insert({w.bossBlocks[i]->x, w.bossBlocks[i]->y});
    EXPECT_EQ(listed, expected);
    if (!w.switchIds.empty())
    {
        for (auto const& [x, y] : expected) EXPECT_EQ(w.switchIds[w.CellIndex(x, y)], 0);
    }
    // A door pending when the robot respawns opens the one nearest the grid's corner: it must be
    // the blue boss's.
    EXPECT_TRUE(InDoor(kBlueDoor, NearestBossBlock(w, IPoint(0, 0))));
}

TEST_P(LevelsHarnessNeeds, ShortBossysBossesStayByTheirOwnDoors)
{
    BuiltLevel level("SHORTBOSSY", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    std::vector<Player*> blue = ObjectsOfType(w, kTypeBoss);
    std::vector<Player*> drip = ObjectsOfType(w, kTypeDripBoss);
    ASSERT_EQ(blue.size(), 1u) << "one blue boss";
    ASSERT_EQ(drip.size(), 1u) << "one drip boss";
    EXPECT_TRUE(ObjectsOfType(w, kTypeRedBoss).empty());
    ZarnPoint blueStart = blue[0]->position;
    ZarnPoint dripStart = drip[0]->position;
    // Left alone for a minute, each boss stays where its own door is the nearest, and the checks
    // can stand the robot beside it (they do so 10 to 30 ticks after the level starts).
    for (int tick = 1; tick <= 3000; tick++)
    {
        w.robot->safetyTicks = 1000;
        level.Tick();
        ASSERT_EQ(ObjectsOfType(w, kTypeBoss).size(), 1u) << "tick " << tick;
        ASSERT_EQ(ObjectsOfType(w, kTypeDripBoss).size(), 1u) << "tick " << tick;
        Player* b = ObjectsOfType(w, kTypeBoss)[0];
        Player* d = ObjectsOfType(w, kTypeDripBoss)[0];
        IPoint bc = World::WorldToGrid(b->position);
        IPoint dc = World::WorldToGrid(d->position);
        ASSERT_TRUE(InDoor(kBlueDoor, NearestBossBlock(w, bc)))
            << "tick " << tick << " blue boss at " << bc.x << "," << bc.y;
        ASSERT_TRUE(InDoor(kDripDoor, NearestBossBlock(w, dc)))
            << "tick " << tick << " drip boss at " << dc.x << "," << dc.y;
        if (tick <= 40)
        {
            EXPECT_TRUE(PlaceableNear(w, bc)) << "tick " << tick;
            EXPECT_TRUE(PlaceableNear(w, dc)) << "tick " << tick;
        }
    }
    // Both kept moving all the while (nothing holds them still).
    EXPECT_NE(ObjectsOfType(w, kTypeBoss)[0]->position.x, blueStart.x);
    EXPECT_NE(ObjectsOfType(w, kTypeDripBoss)[0]->position.y, dripStart.y);
}

TEST_P(LevelsHarnessNeeds, ShortBossysRobotStartsBareWithRoomAroundIt)
{
    BuiltLevel level("SHORTBOSSY", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    Robot& robot = *w.robot;
    // One heart, no app at all (the cancel checks start from that).
    EXPECT_EQ(robot.maxHearts, 1);
    EXPECT_EQ(robot.hitPoints, 1);
    for (int app = 0; app < Robot::kAppCount; app++)
        EXPECT_FALSE(robot.HasApp(app)) << "app " << app;
    // The level's belts run at the world's speed (the crate checks put it back before every arena;
    // a lever check expects the unkeyed belts' target at 0.5).
    EXPECT_EQ(w.beltSpeed, 0.5f);
    EXPECT_EQ(w.beltTargetSpeed, 0.5f);

    IPoint s = World::WorldToGrid(robot.position);
    int const W = w.gridWidth;
    int const H = w.gridHeight;
    EXPECT_TRUE(Standable(w, s.x, s.y)) << "the robot stands at its start";
    // The crate arena: 29 x 15 cells around the start, inside the grid, away from the doors.
    EXPECT_GE(s.x - 14, 0);
    EXPECT_LE(s.x + 14, W - 1);
    EXPECT_GE(s.y - 10, 0);
    EXPECT_LE(s.y + 4, H - 1);
    for (IPoint d : kBlueDoor) EXPECT_FALSE(InRect(d, s.x - 14, s.y - 10, s.x + 14, s.y + 4));
    for (IPoint d : kDripDoor) EXPECT_FALSE(InRect(d, s.x - 14, s.y - 10, s.x + 14, s.y + 4));
    // The arena of the belt check (25 x 9) and the wall of the left-edge check (13 rows).
    EXPECT_GE(s.x - 12, 0);
    EXPECT_GE(s.y - 8, 0);
    EXPECT_GE(s.y - 6, 0);
    EXPECT_LE(s.y + 6, H - 1);
    // The key and script checks' layout: 19 x 5 cells above the start, clear of the doors and
    // of the keyed block they put beside the blue boss's door at (26,12).
    int ox = s.x >= 10 ? s.x - 8 : 1;
    int oy = s.y >= 11 ? s.y - 10 : s.y + 6;
    EXPECT_GE(ox - 1, 0);
    EXPECT_LE(ox + 17, W - 1);
    EXPECT_GE(oy - 1, 0);
    EXPECT_LE(oy + 3, H - 1);
    std::vector<IPoint> keep = kBlueDoor;
    keep.insert(keep.end(), kDripDoor.begin(), kDripDoor.end());
    keep.push_back(IPoint(26, 12));
    for (IPoint d : keep)
        EXPECT_FALSE(InRect(d, ox - 1, oy - 1, ox + 17, oy + 3)) << d.x << "," << d.y;
    // The energy check puts its block one row above the start, 2 to 9 columns to the right.
    bool energyRoom = false;
    for (int k = 2; k <= 9; k++) energyRoom = energyRoom || w.GetGrid(s.x + k, s.y - 1) == 0;
    EXPECT_TRUE(energyRoom);
    // The checkpoint check stands the robot beside its start.
    EXPECT_TRUE(PlaceableNear(w, s));
    // Nothing the robot could take or touch lies within reach of its start: the checks begin
    // ten ticks after the level loads, with the robot as the level made it.
    for (int i = 0; i < w.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w.objects[i]);
        if (!p || p == w.robot) continue;
        float dx = p->position.x - robot.position.x;
        float dy = p->position.y - robot.position.y;
        EXPECT_GT(dx * dx + dy * dy, 80.0f * 80.0f) << "object of type " << p->typeId;
    }
}

// The map check's way of standing the robot near a cell: the squares of half-width 0 to 8
// around it, each whole square column by column; the first standable cell, or none.
bool PutNear(World& world, IPoint target, IPoint& found)
{
    for (int i = 0; i <= 8; i++)
        for (int dx = -i; dx <= i; dx++)
            for (int dy = -i; dy <= i; dy++)
                if (Standable(world, target.x + dx, target.y + dy))
                {
                    found = IPoint(target.x + dx, target.y + dy);
                    return true;
                }
    return false;
}

TEST_P(LevelsHarnessNeeds, ShortBossysMapCheckStandsTheRobotBesideItsWallThenFarAway)
{
    BuiltLevel level("SHORTBOSSY", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    IPoint s = World::WorldToGrid(w.robot->position);
    // The wall goes 30 columns from the start (to the left when the right has no room), with a
    // green key in the cell above it.
    IPoint wall(s.x + 30 >= w.gridWidth - 2 ? s.x - 30 : s.x + 30, s.y);
    ASSERT_TRUE(w.IsInsideGrid(wall.x, wall.y));
    w.SetGrid(wall.x, wall.y, kBlockSolid);
    w.SetGrid(wall.x, wall.y - 1, kBlockEmpty);
    IPoint key(wall.x, wall.y - 1);
    // The robot is stood near the cell two above the wall: it must see the key, not take it.
    IPoint near;
    ASSERT_TRUE(PutNear(w, IPoint(wall.x, wall.y - 2), near));
    ZarnPoint stand = w.GridToWorld(near.x, near.y);
    ZarnPoint keyAt = w.GridToWorld(key.x, key.y);
    float dx = stand.x - keyAt.x;
    float dy = stand.y - 3.0f - keyAt.y;
    EXPECT_GE(dx * dx + dy * dy, 26.666666f * 26.666666f)
        << "the robot stood at " << near.x << "," << near.y << " takes the key";
    // Then it is stood 30 columns further on, the way away from the wall, outside the map's
    // window around the wall.
    IPoint far;
    int farX = wall.x <= near.x ? wall.x + 30 : wall.x - 30;
    ASSERT_TRUE(PutNear(w, IPoint(farX, wall.y), far)) << "no place near column " << farX;
    EXPECT_TRUE(far.x - wall.x > 17 || wall.x - far.x > 17 || far.y - wall.y > 10 ||
                wall.y - far.y > 10);
}

// --- TELEFORT ---

TEST_P(LevelsHarnessNeeds, TelefortsTeleportSystemsAreWholeAndLinked)
{
    BuiltLevel level("TELEFORT", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    std::vector<Player*> hubs = MainListOfType(w, kTypeTelematic);
    std::vector<Player*> pads = MainListOfType(w, kTypeTelepad);
    ASSERT_GE(hubs.size(), 3u) << "two hubs to break, and another that still switches on";
    EXPECT_EQ(w.brokenTeleporters, 0);
    for (Player* h : hubs) EXPECT_FALSE(static_cast<Telematic*>(h)->broken);
    ASSERT_FALSE(pads.empty());
    // Every pad is joined by a tube to a hub that lists it.
    for (Player* p : pads)
    {
        Telepad* pad = static_cast<Telepad*>(p);
        ASSERT_NE(pad->hubCell, IPoint(0, 0)) << "a pad without a tube to its hub";
        Telematic* hub = w.GetTelematic(pad->hubCell);
        ASSERT_NE(hub, nullptr);
        bool listed = false;
        for (int i = 0; i < hub->telepads.GetCount(); i++)
            listed = listed || hub->telepads[i] == pad;
        EXPECT_TRUE(listed);
    }
    // Every slot counts for its hub.
    for (Player* s : MainListOfType(w, kTypeTelematicSlot))
        EXPECT_NE(w.GetTelematic(static_cast<Telematic_Slot*>(s)->hubCell), nullptr);
}

TEST(LevelsHarnessNeedsPhysics2, TelefortBreaksExactlyTheTwoHubsAPadIsMovedBetween)
{
    BuiltLevel level("TELEFORT", 2);
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    Telepad* pad = nullptr;
    for (Player* p : MainListOfType(w, kTypeTelepad))
        if (!pad && static_cast<Telepad*>(p)->hubCell != IPoint(0, 0))
            pad = static_cast<Telepad*>(p);
    ASSERT_NE(pad, nullptr);
    IPoint a = pad->hubCell;
    IPoint b(0, 0);
    for (Player* h : MainListOfType(w, kTypeTelematic))
    {
        IPoint c = World::WorldToGrid(h->position);
        if (c != a)
        {
            b = c;
            break;
        }
    }
    Telematic* hubA = w.GetTelematic(a);
    Telematic* hubB = w.GetTelematic(b);
    ASSERT_NE(hubA, nullptr);
    ASSERT_NE(hubB, nullptr);
    pad->hubCell = b;
    hubA->telepads.Remove(pad);
    hubB->telepads.Add(pad);
    EXPECT_EQ(w.SwitchOffBrokenTeleporters(), 2);
    EXPECT_TRUE(hubA->broken);
    EXPECT_TRUE(hubB->broken);
    Telematic* other = nullptr;
    for (Player* h : MainListOfType(w, kTypeTelematic))
        if (!other && !static_cast<Telematic*>(h)->broken) other = static_cast<Telematic*>(h);
    ASSERT_NE(other, nullptr) << "a hub outside the broken systems";
    other->AddCrystal(100);
    EXPECT_TRUE(other->on);
}

// --- GIRDERLAND ---

TEST_P(LevelsHarnessNeeds, GirderlandHoldsTheScriptBenchmarksWholeRegions)
{
    BuiltLevel level("GIRDERLAND", GetParam());
    ASSERT_TRUE(level.Loaded()) << level.Refusal();
    World& w = level.world();
    ASSERT_NE(w.robot, nullptr);
    for (int n : {1, 10, 100, 1000, 10000})
    {
        int cols = std::min(w.gridWidth, n);
        int rows = std::min(w.gridHeight, std::max(1, n / cols));
        EXPECT_EQ(cols * rows, n) << "the benchmark's region of " << n << " cells";
    }
    // The level's red boss is its only boss, and the door it opens is the only one.
    EXPECT_EQ(ObjectsOfType(w, kTypeRedBoss).size(), 1u);
    EXPECT_EQ(w.bossBlocks.GetCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Physics, LevelsHarnessNeeds, ::testing::Values(1, 2),
                         [](::testing::TestParamInfo<int> const& info) {
                             return "physics" + std::to_string(info.param);
                         });

}  // namespace
