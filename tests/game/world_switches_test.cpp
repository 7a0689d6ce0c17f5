// Switch ids, door runs, virus and computer doors, boss blocks, coin gates and music markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/devices/gun_target.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/world/door_slides.h"
#include "kept_effects.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// Door, gate and marker cells of the switch tests.
gametest::Legend SwitchLegend()
{
    return {{'C', {kBlockComputerDoor, nullptr}}, {'V', {kBlockVirusDoor, nullptr}},
            {'X', {kBlockBoss, nullptr}},         {'G', {kBlockCoinGate, nullptr}},
            {'r', {kBlockRedGateTop, nullptr}},   {'s', {kBlockRedGateBottom, nullptr}},
            {'1', {kBlockMusic1, nullptr}},       {'2', {kBlockMusic2, nullptr}},
            {'m', {kBlockMusic3, nullptr}}};
}

// Paints every cell (tile index 300, painted) so that the repaint mask shows.
void PaintAll(World& w)
{
    for (uint32_t& word : w.cells) word |= (300u << Cell::kTileIndexShift) | Cell::kPaintedBit;
}

void SetId(World& w, int col, int row, int id)
{
    if (w.switchIds.empty()) w.switchIds.assign(w.cells.size(), 0);
    w.switchIds[w.CellIndex(col, row)] = static_cast<uint8_t>(id);
}

std::string Row(World& w, int row)
{
    std::string text;
    for (int col = 0; col < w.gridWidth; col++)
    {
        int code = w.GetGrid(col, row);
        text += code == 0                    ? '.'
                : code == kBlockComputerDoor ? 'C'
                : code == kBlockVirusDoor    ? 'V'
                : code == kBlockBoss         ? 'X'
                                             : '#';
    }
    return text;
}

TEST(WorldSwitches, DoorRunsSlideAwayFromTheirSwitchToTheFirstCellPastTheirEnd)
{
    struct Case
    {
        std::vector<IPoint> cells;
        IPoint from;
        IPoint direction;
        std::vector<int> lives;  // in the group's order
    };
    Case const cases[] = {
        {{IPoint(10, 0), IPoint(11, 0), IPoint(12, 0)}, IPoint(15, 0), IPoint(1, 0), {6, 4, 2}},
        {{IPoint(12, 0), IPoint(10, 0), IPoint(11, 0), IPoint(11, 0)},
         IPoint(5, 0),
         IPoint(-1, 0),
         {2, 4, 6}},
        {{IPoint(3, 4), IPoint(3, 5), IPoint(3, 6)}, IPoint(3, 1), IPoint(0, 1), {6, 4, 2}},
        {{IPoint(3, 4), IPoint(3, 5), IPoint(3, 6)}, IPoint(3, 9), IPoint(0, -1), {2, 4, 6}},
        // A single cell is a vertical run.
        {{IPoint(7, 7)}, IPoint(0, 0), IPoint(0, 1), {2}},
    };
    for (Case const& c : cases)
    {
        std::vector<DoorSlide> slides = PlanKeyedDoor(c.cells, c.from, 40);
        ASSERT_EQ(slides.size(), c.lives.size());
        for (size_t i = 0; i < slides.size(); i++)
        {
            EXPECT_EQ(slides[i].direction, c.direction) << i;
            EXPECT_EQ(slides[i].life, c.lives[i]) << i;
        }
    }
    // The cells 10-12 slide right: 20 units a tick for 6, 4 and 2 ticks ends each at column 13.
    std::vector<DoorSlide> right =
        PlanKeyedDoor({IPoint(10, 0), IPoint(11, 0), IPoint(12, 0)}, IPoint(15, 0), 40);
    for (DoorSlide const& s : right) EXPECT_EQ(s.cell.x * 40 + 20 * s.life, 13 * 40);
    // A grid narrower than 2 cells gives every piece one cell.
    EXPECT_EQ(PlanKeyedDoor({IPoint(0, 0), IPoint(0, 1)}, IPoint(0, 5), 1)[0].life, 2);
}

TEST(WorldSwitches, AFiredDoorRunSlidesItsPiecesOutOfSight)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({"R.........CCC..m...."}, 2, SwitchLegend());
    World& w = *t.world;
    for (int col = 10; col <= 12; col++) SetId(w, col, 0, 2);
    int pieces = w.backEffects.GetCount();
    w.Activate(2, IPoint(15, 0));
    ASSERT_EQ(w.backEffects.GetCount(), pieces + 3);
    int const lives[3] = {6, 4, 2};
    for (int i = 0; i < 3; i++)
    {
        auto* piece = static_cast<Anim_Sprite*>(w.backEffects[pieces + i]);
        EXPECT_EQ(piece->position, w.GridToWorld(10 + i, 0));
        EXPECT_EQ(piece->velocity, ZarnPoint(20, 0));
        EXPECT_EQ(piece->life, lives[i]);
    }
    EXPECT_EQ(Row(w, 0), "...............#....");
    // Each piece ends its life on column 13.
    auto* first = static_cast<Anim_Sprite*>(w.backEffects[pieces]);
    t.Run(5);
    EXPECT_FALSE(first->IsKilled());
    t.Tick();
    EXPECT_TRUE(first->IsKilled());
    EXPECT_EQ(first->position, w.GridToWorld(13, 0));
}

TEST(WorldSwitches, TwoRunsOfOneIdOpenEachByItsOwnNearestCell)
{
    // Run A at columns 1-2 (nearest to the switch: 2), run B at 6-8 (nearest: 6).
    std::vector<DoorSlide> slides = PlanKeyedDoor(
        {IPoint(1, 0), IPoint(2, 0), IPoint(6, 0), IPoint(7, 0), IPoint(8, 0)}, IPoint(4, 0), 40);
    ASSERT_EQ(slides.size(), 5u);
    for (int i = 0; i < 2; i++) EXPECT_EQ(slides[i].direction, IPoint(1, 0));
    for (int i = 2; i < 5; i++) EXPECT_EQ(slides[i].direction, IPoint(-1, 0));
}

TEST(WorldSwitches, ActivateOpensItsCellsOncePerTick)
{
    TextWorld t({"R.CCC.VV.X.r.", "...........s."}, 2, SwitchLegend());
    World& w = *t.world;
    PaintAll(w);
    for (int col : {2, 3, 4, 6, 7, 9, 11}) SetId(w, col, 0, 5);
    SetId(w, 11, 1, 5);
    w.keyedBelts.push_back({5, 0.5f, 0.5f, 0.0f});
    w.keyedBelts.push_back({5, 0.5f, 0.5f, 0.0f});
    w.entities.push_back({5, 3});
    w.entities.push_back({5, 7});  // values outside 1-3 set no music
    uint32_t const kept = (300u << Cell::kTileIndexShift) | Cell::kPaintedBit;

    w.Activate(5, IPoint(0, 0));
    EXPECT_EQ(Row(w, 0), ".............");
    EXPECT_EQ(w.GetGrid(11, 1), 0);
    // Doors and boss blocks are repainted (tile index and painted bit dropped); gates keep them.
    for (int col : {2, 3, 4, 6, 7, 9}) EXPECT_EQ(w.cells[w.CellIndex(col, 0)], 0u) << col;
    EXPECT_EQ(w.cells[w.CellIndex(11, 0)], kept);
    EXPECT_EQ(w.cells[w.CellIndex(11, 1)], kept);
    // Only the first keyed belts of the id turn.
    EXPECT_EQ(w.keyedBelts[0].targetSpeed, -0.5f);
    EXPECT_EQ(w.keyedBelts[1].targetSpeed, 0.5f);
    EXPECT_TRUE(w.musicChangePending);
    EXPECT_EQ(w.pendingTrack, 3);
    EXPECT_EQ(w.respawnTrack, 3);
    EXPECT_EQ(w.activateDepth, 0);

    // A second firing in the same tick does nothing; the next tick it fires again.
    w.SetGrid(2, 0, kBlockComputerDoor);
    w.Activate(5, IPoint(0, 0));
    EXPECT_EQ(w.GetGrid(2, 0), kBlockComputerDoor);
    EXPECT_EQ(w.keyedBelts[0].targetSpeed, -0.5f);
    t.Tick();
    w.Activate(5, IPoint(0, 0));
    EXPECT_EQ(w.GetGrid(2, 0), 0);
    EXPECT_EQ(w.keyedBelts[0].targetSpeed, 0.5f);

    // Ids outside 1-255 never fire.
    for (int id : {0, -1, 256}) w.Activate(id, IPoint(0, 0));
    EXPECT_TRUE(w.firedThisTick.count(5));
    EXPECT_EQ(w.firedThisTick.size(), 1u);
}

// A levels link whose scripts fire the next id at once, nesting the activations.
class ChainingLevels : public GameLevelsLink
{
public:
    void ScriptsFor(World& world, int id) override
    {
        queued.push_back(id);
        if (id < 20) world.Activate(id + 1, IPoint(0, 0));
    }
    std::vector<int> queued;
};

TEST(WorldSwitches, AtMostNineActivationsNest)
{
    TextWorld t({"R...."});
    ChainingLevels levels;
    InstallGameLevelsLink(&levels);
    t.world->Activate(1, IPoint(0, 0));
    InstallGameLevelsLink(nullptr);
    EXPECT_EQ(levels.queued, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(t.world->activateDepth, 0);
    EXPECT_FALSE(t.world->firedThisTick.count(10));
}

TEST(WorldSwitches, VirusDoorsOpenTheNearestFreeRunAroundTheTarget)
{
    // Free virus doors at columns 5-8; a door with an id at column 11.
    TextWorld t({"R....VVVV..V........", "...................."}, 2, SwitchLegend());
    World& w = *t.world;
    SetId(w, 11, 0, 9);
    std::vector<DoorSlide> slides = PlanNearestDoor(
        w, IPoint(12, 0),
        DoorSearch{kBlockVirusDoor, &w.virusDoorRegions, w.GridToWorld(12, 0), 300.0f, 200.0f});
    ASSERT_EQ(slides.size(), 4u);
    int const order[4] = {8, 7, 6, 5};
    int const lives[4] = {2, 4, 6, 8};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(slides[i].cell, IPoint(order[i], 0));
        EXPECT_EQ(slides[i].direction, IPoint(1, 0));
        EXPECT_EQ(slides[i].life, lives[i]);
    }
    w.OpenVirusDoor(IPoint(12, 0));
    EXPECT_EQ(Row(w, 0), "...........V........");
    // Only the door with an id is left: nothing opens.
    w.OpenVirusDoor(IPoint(12, 0));
    EXPECT_EQ(Row(w, 0), "...........V........");
}

TEST(WorldSwitches, TheVirusDoorSearchRectangleFollowsZoomUnderPhysicsOne)
{
    // Target cell (20, 1): centre x 820. Half width 240 / zoom under physics 1, 300 under 2.
    struct Case
    {
        int physics;
        float zoom;
        int doorColumn;
        bool opens;
    };
    Case const cases[] = {
        {1, 0.5f, 33, true}, {1, 0.5f, 34, false}, {1, 0.5f, 8, true},  {1, 0.5f, 7, false},
        {1, 1.0f, 27, true}, {1, 1.0f, 28, false}, {2, 0.5f, 29, true}, {2, 0.5f, 30, false},
    };
    for (Case const& c : cases)
    {
        std::string row(50, '.');
        row[0] = 'R';
        row[c.doorColumn] = 'V';
        TextWorld t({row, row, std::string(50, '.')}, c.physics, SwitchLegend());
        t.world->zoom = c.zoom;
        t.world->OpenVirusDoor(IPoint(20, 1));
        // The door of row 1 is nearer than that of row 0; a vertical pair opens together.
        bool opened = t.world->GetGrid(c.doorColumn, 1) == 0;
        EXPECT_EQ(opened, c.opens) << c.physics << " zoom " << c.zoom << " col " << c.doorColumn;
        EXPECT_EQ(t.world->GetGrid(c.doorColumn, 0) == 0, c.opens);
    }
}

TEST(WorldSwitches, DoorRegionsReplaceTheSearchRectangle)
{
    TextWorld t({"R.C" + std::string(41, '.') + "C"}, 2, SwitchLegend());
    World& w = *t.world;
    w.camera = w.GridToWorld(2, 0);
    w.computerDoorRegions.AppendRect(40, 0, 5, 1);  // columns 40-45, row 0-1, in cell units
    w.OpenComputerDoor(IPoint(2, 0));
    EXPECT_EQ(w.GetGrid(2, 0), kBlockComputerDoor);
    EXPECT_EQ(w.GetGrid(44, 0), 0);
    // Without regions the search is around the camera.
    w.computerDoorRegions = RectComplex();
    w.OpenComputerDoor(IPoint(40, 0));
    EXPECT_EQ(w.GetGrid(2, 0), 0);
}

TEST(WorldSwitches, BossBlockPatchesGoAtOnceExceptCellsWithIds)
{
    TextWorld t({"RXX..X", "..X.X.", "X...XX"}, 2, SwitchLegend());
    World& w = *t.world;
    PaintAll(w);
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 6; col++)
            if (w.GetGrid(col, row) == kBlockBoss) w.bossBlocks.Add(new IPoint(col, row));
    SetId(w, 5, 2, 4);
    EXPECT_FALSE(w.RemoveBossBlock(IPoint(0, 0)));  // the robot's empty cell
    EXPECT_FALSE(w.RemoveBossBlock(IPoint(5, 2)));  // carries an id
    EXPECT_TRUE(w.RemoveBossBlock(IPoint(1, 0)));
    // (1,0), (2,0) and (2,1) go; the patch (5,0), (4,1), (4,2) does not touch them.
    EXPECT_EQ(Row(w, 0), ".....X");
    EXPECT_EQ(Row(w, 1), "....X.");
    EXPECT_EQ(Row(w, 2), "X...XX");
    EXPECT_EQ(w.cells[w.CellIndex(2, 1)], 0u);
    EXPECT_EQ(w.bossBlocks.GetCount(), 5);
    EXPECT_TRUE(w.RemoveBossBlock(IPoint(4, 2)));  // and (4,1), (5,0); (5,2) keeps its id
    EXPECT_EQ(Row(w, 0), "......");
    EXPECT_EQ(Row(w, 2), "X....X");
    EXPECT_EQ(w.bossBlocks.GetCount(), 2);
    EXPECT_EQ(*w.bossBlocks[0], IPoint(0, 2));
    EXPECT_EQ(*w.bossBlocks[1], IPoint(5, 2));
}

TEST(WorldSwitches, AKilledBossFiresItsIdSeventyFiveTicksLater)
{
    TextWorld t({"R.CC."}, 2, SwitchLegend());
    World& w = *t.world;
    SetId(w, 2, 0, 6);
    SetId(w, 3, 0, 6);
    w.KilledBoss(IPoint(4, 0), 6);
    EXPECT_EQ(w.timeBonus, 1000);
    t.Run(74);
    EXPECT_EQ(w.GetGrid(2, 0), kBlockComputerDoor);
    t.Tick();
    EXPECT_EQ(w.GetGrid(2, 0), 0);
    EXPECT_TRUE(w.keysDue.empty());

    // Without an id and without boss blocks only the bonus is given.
    w.KilledBoss(IPoint(4, 0), 0);
    EXPECT_EQ(w.timeBonus, 2000);
    EXPECT_EQ(w.bossBlockQueue.Size(), 0);
    EXPECT_EQ(w.bossBlockCountdown, 0);
    // With boss blocks the cell is queued and the countdown starts unless it runs.
    w.bossBlocks.Add(new IPoint(0, 0));
    w.KilledBoss(IPoint(4, 0), 0);
    w.bossBlockCountdown = 30;
    w.KilledBoss(IPoint(3, 0), 0);
    EXPECT_EQ(w.bossBlockQueue.Size(), 2);
    EXPECT_EQ(w.bossBlockCountdown, 30);
}

TEST(WorldSwitches, AllBitcoinsRemovesEveryCoinGateOnce)
{
    TextWorld t({"RG.G"}, 2, SwitchLegend());
    World& w = *t.world;
    PaintAll(w);
    EXPECT_FALSE(w.AllBitcoins());
    w.coinGates.Add(new IPoint(1, 0));
    w.coinGates.Add(new IPoint(3, 0));
    w.coinGates.Add(new IPoint(9, 9));  // outside the grid: only its record goes
    EXPECT_TRUE(w.AllBitcoins());
    EXPECT_EQ(w.GetGrid(1, 0), 0);
    EXPECT_EQ(w.cells[w.CellIndex(3, 0)], 0u);
    EXPECT_EQ(w.coinGates.GetCount(), 0);
    EXPECT_FALSE(w.AllBitcoins());
}

TEST(WorldSwitches, MusicMarkersAskForTracksOrFireTheirIdOncePerEntry)
{
    TextWorld t({"R12.C"}, 2, SwitchLegend());
    World& w = *t.world;
    SetId(w, 2, 0, 3);
    SetId(w, 4, 0, 3);
    w.Touch(IPoint(1, 0));  // track 1 is playing: no change asked
    EXPECT_FALSE(w.musicChangePending);
    w.musicTrack = 2;
    w.Touch(IPoint(1, 0));  // asked on every call while in the cell
    EXPECT_TRUE(w.musicChangePending);
    EXPECT_EQ(w.pendingTrack, 1);
    w.musicChangePending = false;

    w.Touch(IPoint(2, 0));  // the marker with id 3 fires on entry
    EXPECT_EQ(w.GetGrid(4, 0), 0);
    EXPECT_FALSE(w.musicChangePending);
    EXPECT_EQ(w.lastTouchedCell, IPoint(2, 0));
    t.Tick();
    w.SetGrid(4, 0, kBlockComputerDoor);
    w.Touch(IPoint(2, 0));  // still in the cell: no second firing
    EXPECT_EQ(w.GetGrid(4, 0), kBlockComputerDoor);
    w.Touch(IPoint(3, 0));
    w.Touch(IPoint(2, 0));  // re-entered
    EXPECT_EQ(w.GetGrid(4, 0), 0);
}

}  // namespace

namespace
{

GunTarget* AddTarget(World& w, int col, int row, int id)
{
    GunTarget* target = new GunTarget;
    target->position = w.GridToWorld(col, row);
    target->switchId = static_cast<uint8_t>(id);
    w.objects.Add(target);
    return target;
}

TEST(WorldSwitches, ReplacingABlockRetiresWhatItOwned)
{
    gametest::Legend legend = SwitchLegend();
    legend['T'] = {kBlockGunTarget, nullptr};
    TextWorld t({"RGXT.T.T..CVV", "............."}, 2, legend);
    World& w = *t.world;
    w.coinGates.Add(new IPoint(1, 0));
    w.bossBlocks.Add(new IPoint(2, 0));
    w.bossBlocks.Add(new IPoint(2, 0));  // only the first record of the cell goes
    w.SetGridEX(1, 0, kBlockSolid);
    w.SetGridEX(2, 0, 0);
    EXPECT_EQ(w.GetGrid(1, 0), kBlockSolid);
    EXPECT_EQ(w.coinGates.GetCount(), 0);
    EXPECT_EQ(w.bossBlocks.GetCount(), 1);

    // An armed target with an id fires it; one without opens the nearest free virus door; an
    // unarmed one (physics 2) whose countdown has run out only dies.
    SetId(w, 10, 0, 8);
    GunTarget* withId = AddTarget(w, 3, 0, 8);
    GunTarget* withoutId = AddTarget(w, 5, 0, 0);
    GunTarget* spent = AddTarget(w, 7, 0, 0);
    spent->armed = false;
    w.SetGridEX(3, 0, 0);
    EXPECT_TRUE(withId->IsKilled());
    EXPECT_EQ(w.GetGrid(10, 0), 0);
    EXPECT_EQ(w.GetGrid(11, 0), kBlockVirusDoor);
    w.SetGridEX(5, 0, 0);
    EXPECT_TRUE(withoutId->IsKilled());
    EXPECT_EQ(w.GetGrid(11, 0), 0);
    EXPECT_EQ(w.GetGrid(12, 0), 0);
    w.SetGrid(12, 0, kBlockVirusDoor);
    w.SetGridEX(7, 0, 0);
    EXPECT_TRUE(spent->IsKilled());
    EXPECT_EQ(w.GetGrid(7, 0), 0);
    EXPECT_EQ(w.GetGrid(12, 0), kBlockVirusDoor);
    // Outside the grid nothing happens.
    w.SetGridEX(-1, 0, kBlockSolid);
}

}  // namespace

namespace
{

// The order a depth-first recursion over the eight neighbours (row by row) visits a patch in.
void RecursiveOrder(std::vector<std::string>& grid, int col, int row, std::vector<IPoint>& order)
{
    if (row < 0 || row >= static_cast<int>(grid.size()) || col < 0 ||
        col >= static_cast<int>(grid[row].size()) || grid[row][col] != 'X')
        return;
    grid[row][col] = '.';
    order.push_back(IPoint(col, row));
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx != 0 || dy != 0) RecursiveOrder(grid, col + dx, row + dy, order);
}

TEST(WorldSwitches, ABossBlockPatchEvaporatesInDepthFirstNeighbourOrder)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    std::vector<std::string> rows = {
        "R..XX.X.", ".XX..XX.", "X.XXX..X", ".X...XX.", "XXX.X..X",
    };
    TextWorld t(rows, 2, SwitchLegend());
    World& w = *t.world;
    std::vector<IPoint> expected;
    std::vector<std::string> grid = rows;
    RecursiveOrder(grid, 4, 2, expected);
    ASSERT_EQ(expected.size(), 20u);  // every boss block of the fixture is joined
    int effects = w.midEffects.GetCount();
    ASSERT_TRUE(w.RemoveBossBlock(IPoint(4, 2)));
    ASSERT_EQ(w.midEffects.GetCount(), effects + static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); i++)
    {
        auto* effect = static_cast<Anim_Evaporate*>(w.midEffects[effects + static_cast<int>(i)]);
        EXPECT_EQ(effect->position, w.GridToWorld(expected[i].x, expected[i].y)) << i;
    }
}

}  // namespace
