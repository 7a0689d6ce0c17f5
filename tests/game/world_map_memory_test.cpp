// The map memory: what RevealMap and the per-tick refresh write into the map bytes and the
// markers, and the map values of block codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "game/items/pickup.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/text_world_support.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

namespace
{

using gametest::TextWorld;

std::vector<std::string> Field(int w, int h, int robotCol, int robotRow)
{
    std::vector<std::string> rows(h, std::string(w, '.'));
    rows[robotRow][robotCol] = 'R';
    return rows;
}

TEST(WorldMapMemory, MapValuesOfBlockCodes)
{
    struct Case
    {
        int code, value;
    } cases[] = {{0, 99},  {33, 99}, {34, 99}, {35, 99}, {15, 14}, {17, 16},
                 {19, 18}, {14, 14}, {1, 1},   {2, 2},   {73, 73}};
    for (Case const& c : cases) EXPECT_EQ(World::FixMe(c.code), c.value) << c.code;
    gNoFixing = true;
    EXPECT_EQ(World::FixMe(0), 0);
    EXPECT_EQ(World::FixMe(15), 15);
    gNoFixing = false;
}

TEST(WorldMapMemory, RevealMarksAWindowAndThePath)
{
    TextWorld t(Field(30, 20, 10, 10), 1);
    World& world = *t.world;
    world.SetGrid(3, 10, kBlockSolid);
    world.SetGrid(17, 10, kBlockSolid);
    uint32_t* goo = world.GetGridPtr(10, 5);
    *goo = kBlockGoo | (240u << 7);
    world.SetGrid(11, 5, kBlockGoo);
    std::fill(world.mapBytes.begin(), world.mapBytes.end(), 0);
    world.RevealMap(IPoint(10, 10));
    EXPECT_EQ(*world.GetMapPtr(10, 10), 99);  // seen; the path starts on the next entry
    EXPECT_EQ(*world.GetMapPtr(17, 10), 1);   // 7 columns away
    EXPECT_EQ(*world.GetMapPtr(3, 10), 1);
    EXPECT_EQ(*world.GetMapPtr(18, 10), 0);  // 8 away: unseen
    EXPECT_EQ(*world.GetMapPtr(10, 5), 98);  // special goo
    EXPECT_EQ(*world.GetMapPtr(11, 5), 2);
    EXPECT_EQ(*world.GetMapPtr(10, 4), 0);  // 6 rows up: unseen
    world.RevealMap(IPoint(10, 10));
    EXPECT_EQ(*world.GetMapPtr(10, 10), 255);
    // Entering a visited cell reveals nothing new, even with unseen cells in reach.
    *world.GetMapPtr(17, 10) = 0;
    world.RevealMap(IPoint(10, 10));
    EXPECT_EQ(*world.GetMapPtr(17, 10), 0);
    EXPECT_EQ(world.GetMapPtr(-1, 0), nullptr);
    EXPECT_EQ(world.GetMapPtr(30, 0), nullptr);
}

// The window is cut to the grid at every edge, also around a cell outside the grid: every cell
// of the grid within 7 columns and 5 rows is seen, and no other.
TEST(WorldMapMemory, RevealCutsTheWindowToTheGrid)
{
    IPoint const centres[] = {IPoint(0, 0),  IPoint(19, 11), IPoint(3, 11), IPoint(19, 0),
                              IPoint(-3, 4), IPoint(22, 6),  IPoint(9, -5), IPoint(9, 16),
                              IPoint(-9, 4), IPoint(10, 6)};
    for (IPoint const c : centres)
    {
        TextWorld t(Field(20, 12, 10, 6), 1);
        World& world = *t.world;
        std::fill(world.mapBytes.begin(), world.mapBytes.end(), 0);
        world.RevealMap(c);
        for (int y = 0; y < world.gridHeight; y++)
            for (int x = 0; x < world.gridWidth; x++)
            {
                bool const inWindow = std::abs(x - c.x) <= 7 && std::abs(y - c.y) <= 5;
                uint8_t const expected = inWindow ? 99 : 0;
                EXPECT_EQ(*world.GetMapPtr(x, y), expected)
                    << "reveal at " << c.x << "," << c.y << ": cell " << x << "," << y;
            }
    }
}

class Marked : public Player
{
public:
    explicit Marked(int type) { typeId = type; }
};

TEST(WorldMapMemory, RefreshFollowsTheLevelAndMarksObjectsAndTubes)
{
    TextWorld t(Field(60, 30, 20, 15), 2);
    World& world = *t.world;
    world.tubes.assign(world.cells.size(), 0);
    world.tubes[world.CellIndex(22, 15)] = 3;
    world.tubes[world.CellIndex(40, 15)] = 3;  // outside the window
    *world.GetMapPtr(21, 15) = 255;            // the path stays
    world.SetGrid(23, 15, kBlockRedGateBottom);
    world.SetGrid(50, 15, kBlockSolid);  // far away: unknown until the robot comes near
    Pickup* taken = new Pickup;
    taken->collected = true;
    taken->position = world.GridToWorld(25, 15);
    world.objects.Add(taken);
    Pickup* crystal = new Pickup;
    crystal->SetKind(9);
    crystal->position = world.GridToWorld(26, 15);
    world.objects.Add(crystal);
    Marked* lever = new Marked(kTypeLever);
    lever->position = world.GridToWorld(27, 15);
    world.pausedObjects.Add(lever);
    Telepad* pad = new Telepad;
    pad->exitSide = 2;  // its tube leaves to the right
    pad->position = world.GridToWorld(29, 15);
    world.objects.Add(pad);
    Marked* monster = new Marked(kTypeRedGuy);
    monster->position = world.GridToWorld(28, 15);
    world.objects.Add(monster);

    t.Tick();
    EXPECT_EQ(*world.GetMapPtr(21, 15), 255);
    EXPECT_EQ(*world.GetMapPtr(23, 15), 14);
    EXPECT_EQ(*world.GetMapPtr(37, 15), 99);  // 17 columns: inside
    EXPECT_EQ(*world.GetMapPtr(38, 15), 0);   // 18: outside
    EXPECT_EQ(*world.GetMapPtr(50, 15), 0);
    EXPECT_EQ(world.markers[world.CellIndex(22, 15)], 0x80);
    EXPECT_EQ(world.markers[world.CellIndex(40, 15)], 0);
    EXPECT_EQ(world.markers[world.CellIndex(25, 15)], 0);   // taken pickup: no symbol
    EXPECT_EQ(world.markers[world.CellIndex(26, 15)], 12);  // kind 9
    EXPECT_EQ(world.markers[world.CellIndex(27, 15)], 8);   // parked lever
    EXPECT_EQ(world.markers[world.CellIndex(28, 15)], 0);   // monsters have none
    EXPECT_EQ(world.markers[world.CellIndex(29, 15)], 5);   // a pad leaving right

    // A visited cell that fills with a wall shows the wall; a tube seen once stays marked.
    world.SetGrid(21, 15, kBlockSolid);
    world.tubes[world.CellIndex(22, 15)] = 0;
    t.Tick();
    EXPECT_EQ(*world.GetMapPtr(21, 15), 1);
    EXPECT_EQ(world.markers[world.CellIndex(22, 15)], 0x80);
    EXPECT_TRUE(world.InMapWindow(37, 25));
    EXPECT_FALSE(world.InMapWindow(38, 15));
    EXPECT_FALSE(world.InMapWindow(20, 26));
}

// The refresh over every kind of earlier map byte: a seen, empty cell (and one whose fixed value
// is seen, such as a music cell) keeps the robot's path; everything else shows its own value, a
// gate's bottom half as the gate's top. With fixing off every cell shows its own code, the path
// included.
TEST(WorldMapMemory, RefreshKeepsThePathOnlyOverSeenEmptyCells)
{
    struct Case
    {
        int code, before, fixed, unfixed;
    } cases[] = {
        {kBlockEmpty, 255, 255, kBlockEmpty},
        {kBlockMusic1, 255, 255, kBlockMusic1},
        {kBlockEmpty, 0, 99, kBlockEmpty},
        {kBlockEmpty, 67, 99, kBlockEmpty},
        {kBlockSolid, 255, kBlockSolid, kBlockSolid},
        {kBlockRedGateBottom, 255, kBlockRedGateTop, kBlockRedGateBottom},
        {kBlockBlueGateBottom, 0, kBlockBlueGateTop, kBlockBlueGateBottom},
        {kBlockGreenGateTop, 255, kBlockGreenGateTop, kBlockGreenGateTop},
    };
    for (bool fixing : {true, false})
    {
        TextWorld t(Field(40, 20, 10, 10), 2);
        World& world = *t.world;
        gNoFixing = !fixing;
        for (size_t i = 0; i < std::size(cases); i++)
        {
            int col = 12 + static_cast<int>(i);
            world.SetGrid(col, 4, cases[i].code);
            *world.GetMapPtr(col, 4) = static_cast<uint8_t>(cases[i].before);
        }
        t.Tick();
        gNoFixing = false;
        for (size_t i = 0; i < std::size(cases); i++)
        {
            Case const& c = cases[i];
            int want = fixing ? c.fixed : c.unfixed;
            EXPECT_EQ(*world.GetMapPtr(12 + static_cast<int>(i), 4), want)
                << "code " << c.code << " over " << c.before << (fixing ? "" : ", no fixing");
        }
    }
}

// Whole rows of one code, every code, over earlier map bytes of every kind: each cell shows its
// code's map value, and keeps a visited mark exactly where the value is a seen, empty one (goo
// shows by its tile).
TEST(WorldMapMemory, RefreshGivesEveryCodeItsValueAcrossWholeRows)
{
    uint8_t const earlier[] = {0, 255, 99, 67, 1, 255, 14, 98};
    for (bool fixing : {true, false})
    {
        TextWorld t(Field(60, 30, 20, 15), 2);
        World& world = *t.world;
        gNoFixing = !fixing;
        for (int code = 0; code < 128; code++)
        {
            SCOPED_TRACE("code " + std::to_string(code) + (fixing ? "" : ", no fixing"));
            // Row 10 across the whole window (columns 3 to 37), one tile of special goo in it.
            for (int col = 0; col < 60; col++)
            {
                world.SetGrid(col, 10, code);
                *world.GetGridPtr(col, 10) &= ~Cell::kTileIndex;
                *world.GetMapPtr(col, 10) = earlier[col % std::size(earlier)];
            }
            *world.GetGridPtr(20, 10) |= 240u << Cell::kTileIndexShift;
            world.UpdateMapMemory();
            int const value = World::FixMe(code);
            bool const gateBottom = code == kBlockRedGateBottom || code == kBlockGreenGateBottom ||
                                    code == kBlockBlueGateBottom;
            bool const keeps = !gateBottom && (value == 99 || value == 67);
            for (int col = 3; col <= 37; col++)
            {
                uint8_t const before = earlier[col % std::size(earlier)];
                int want = keeps && before == 255 ? 255 : value;
                if (code == kBlockGoo) want = col == 20 ? 98 : 2;
                ASSERT_EQ(*world.GetMapPtr(col, 10), want)
                    << "column " << col << " over " << +before;
            }
            EXPECT_EQ(*world.GetMapPtr(2, 10), earlier[2]);  // outside the window: untouched
        }
        gNoFixing = false;
    }
}

// Killed objects and the robot draw no symbol, wherever they stand in the lists.
TEST(WorldMapMemory, KilledObjectsAndTheRobotDrawNoSymbol)
{
    TextWorld t(Field(40, 20, 10, 10), 2);
    World& world = *t.world;
    Marked* parked = new Marked(kTypeLever);
    parked->position = world.GridToWorld(12, 10);
    parked->Kill();
    world.pausedObjects.Add(parked);
    Marked* active = new Marked(kTypeComputer);
    active->position = world.GridToWorld(13, 10);
    world.objects.Add(active);
    t.Tick();
    EXPECT_EQ(world.markers[world.CellIndex(12, 10)], 0);
    EXPECT_EQ(world.markers[world.CellIndex(13, 10)], 9);
    EXPECT_EQ(world.markers[world.CellIndex(10, 10)], 0);  // the robot's own cell
    active->Kill();
    t.Tick();
    EXPECT_EQ(world.markers[world.CellIndex(13, 10)], 0);
}

TEST(WorldMapMemory, OldRulesDoNotRefresh)
{
    TextWorld t(Field(10, 5, 2, 2), 1);
    World& world = *t.world;
    t.Run(3);
    EXPECT_EQ(world.markers[world.CellIndex(3, 2)], 0);
    EXPECT_EQ(world.IsMapMarkable(-5, 0), 99);
    EXPECT_EQ(world.IsMapMarkable(2, 2), 99);
}

}  // namespace
