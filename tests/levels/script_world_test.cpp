// Level scripts at work on text-drawn worlds: when a fired key's scripts run, what each command
// does to cells, switch ids, paint and objects, the blocks that become objects, the 47 paint
// shapes, and runs with scripts replaying identically.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/world/block_codes.h"
#include "game/devices/crate.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/world/world.h"
#include "game/text_world_support.h"
#include "levels/levels_links.h"
#include "levels/script.h"
#include "levels/script_world.h"

namespace
{

using gametest::TextWorld;

// The level layer's own link carries the tick's script calls.
class ScriptWorldTest : public testing::Test
{
protected:
    // The link is global, so it is put in before each test and taken out after it.
    void SetUp() override { InstallLevelsLinks(); }
    void TearDown() override { InstallGameLevelsLink(nullptr); }
};

// Script text for one cell: At(3, 2) gives "@(3,2)".
std::string At(int x, int y)
{
    return "@(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// Script text for a region with both corners included: Rect2(2, 1, 6, 1) gives "@(2,1)..@(6,1)",
// five cells in a row.
std::string Rect2(int x1, int y1, int x2, int y2)
{
    return At(x1, y1) + ".." + At(x2, y2);
}

// Binds a script to a key as the level reader does, also when it does not compile.
void BindScript(World& world, int key, std::string const& source)
{
    World::Entity entity;
    entity.key = static_cast<uint8_t>(key);
    entity.source = source;
    // A failed compile is stored as well, with ok false, so the key still has an entry to queue
    // and the run has to pass over it.
    entity.program = std::make_shared<Script::Program>(Script::Compile(source));
    world.entities.push_back(entity);
}

// Runs a source at once, as the test harness does, and turns placed blocks into objects.
void RunNow(World& world, std::string const& source, bool promote = true)
{
    // RunScript works on the world directly, with no key, queue or tick. With promote false the
    // placed blocks stay as codes in the grid, and the caller calls PromoteScriptBlocks itself.
    Script::Program program = Script::Compile(source);
    // A fatal assertion returns from this helper only. The calling test goes on, so its later
    // checks may fail as well when a source does not compile.
    ASSERT_TRUE(program.ok) << source << ": " << program.errorMessage;
    RunScript(world, program);
    if (promote) PromoteScriptBlocks(world);
}

// The whole 32-bit word of a cell: block code in the low seven bits, paint and other marks above.
// It reads straight through the grid pointer, so callers keep x and y inside the grid.
uint32_t Word(World& world, int x, int y)
{
    return *world.GetGridPtr(x, y);
}

bool Painted(World& world, int x, int y)
{
    return Word(world, x, y) >= Cell::kPaintedBit;
}

// Paint is stored as style * 47 + shape, with styles counted from 0 although scripts count them
// from 1. paint_tile(3, 17) is stored as 2 * 47 + 17 = 111; dividing by 47 gives style 2 back, and
// the remainder is shape 17.
int PaintValue(World& world, int x, int y)
{
    return static_cast<int>((Word(world, x, y) & Cell::kTileIndex) >> Cell::kTileIndexShift);
}

// Meaningful on painted cells; on a bare cell it just reads whatever the index bits hold, so tests
// check Painted where that matters.
int Shape(World& world, int x, int y)
{
    return PaintValue(world, x, y) % 47;
}

// The live objects of a type standing in a cell, main list then parked.
std::vector<Player*> In(World& world, int type, int x, int y)
{
    // Killed objects are left out, so a test can look for the effect of an erase at once, without
    // a tick to clear the lists.
    std::vector<Player*> found;
    auto take = [&](Player* p) {
        IPoint cell = World::WorldToGrid(p->position);
        if (!p->IsKilled() && p->typeId == type && cell.x == x && cell.y == y) found.push_back(p);
    };
    for (int i = 0; i < world.objects.GetCount(); i++) take(static_cast<Player*>(world.objects[i]));
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) take(world.pausedObjects[i]);
    return found;
}

// Every painted cell's shape names exactly its painted neighbours of its own style.
void ExpectPaintJoined(World& world)
{
    // Rebuilds each painted cell's neighbour mask from the grid and compares it with the mask its
    // shape stands for. Tests call it after changes to the grid to catch a cell whose shape was
    // not refreshed when a neighbour came or went.
    for (int y = 0; y < world.gridHeight; y++)
        for (int x = 0; x < world.gridWidth; x++)
        {
            if (!Painted(world, x, y)) continue;
            // Neighbours of another style do not join, so the style is split off and compared on
            // its own.
            int style = PaintValue(world, x, y) / 47;
            int mask = 0;
            int const around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            // Bits run row by row from the upper left, leaving out the centre: left is bit 3 and
            // right is bit 4. A cell with just those two neighbours has mask 8 + 16 = 24.
            for (int bit = 0; bit < 8; bit++)
            {
                int nx = x + around[bit][0];
                int ny = y + around[bit][1];
                // The bounds test comes first because Painted reads the cell without checking.
                if (world.IsInsideGrid(nx, ny) && Painted(world, nx, ny) &&
                    PaintValue(world, nx, ny) / 47 == style)
                    mask |= 1 << bit;
            }
            // There are 256 masks but 47 shapes, since some corner bits make no difference to the
            // shape. Those bits are dropped from the counted mask before the two are compared.
            EXPECT_EQ(MaskOfShape(Shape(world, x, y)), ScriptPaint::DropIgnoredCorners(mask))
                << "cell " << x << "," << y;
        }
}

// 20 by 5 cells, so x 20 and y 5 are the first off the grid. The robot stands at (2,3), and 'r' at
// (15,1) needs an entry in the test's own legend.
std::vector<std::string> const kRoom = {
    "####################", "#..............r...#", "#..................#",
    "#.R................#", "####################",
};

// Follows two keys over two updates. Key 1 is fired by hand and its script asks for key 2, which
// has to wait for the following update.
TEST_F(ScriptWorldTest, AKeysScriptsRunAfterTheObjectsAndTheirKeysComeAtTheNextUpdate)
{
    // The 2 is the physics version; under version 1 no scripts run.
    TextWorld t(kRoom, 2, {{'r', {kBlockRedGateTop, nullptr}}});
    World& w = *t.world;
    BindScript(w, 1,
               "# key 1: a wall, painted; a red guy and a terminal; a key; then key 2\n"
               "base_block(1, " +
                   Rect2(2, 1, 6, 1) + ")\npaint(1, " + Rect2(2, 1, 6, 1) + ")\nbase_block(21, " +
                   At(8, 3) + ")\nBASE_BLOCK(31, " + At(10, 3) + ")\nkey(5, " + At(15, 1) +
                   "); activate(2)");
    // The misspelt command is deliberate. Bound to the same key as a good script, it must neither
    // act nor hold the good one up.
    BindScript(w, 1, "base_blok(1, " + At(2, 2) + ")");
    BindScript(w, 2, "erase(" + At(8, 3) + ")\nrobot(" + At(12, 3) + ")\nprint(\"KEY 2\")");
    BindScript(w, 3, "base_block(1, " + At(17, 2) + ")");

    w.Activate(1, IPoint(2, 1));
    EXPECT_EQ(w.GetGrid(2, 1), 0) << "a fired key's scripts wait for the update";
    t.Tick();

    for (int x = 2; x <= 6; x++) EXPECT_EQ(w.GetGrid(x, 1), kBlockSolid);
    EXPECT_EQ(w.GetGrid(2, 2), 0) << "the script that does not compile did nothing";
    EXPECT_TRUE(Painted(w, 2, 1));
    // Below 47 means style 0, which is what paint(1) writes.
    EXPECT_LT(PaintValue(w, 2, 1), 47);
    // The walls above and beside the row are unpainted and do not join, so the row stands alone:
    // its left end has one neighbour to the right (shape 1), the middle has both (46), the right
    // end one to the left (3).
    EXPECT_EQ(Shape(w, 2, 1), 1);
    EXPECT_EQ(Shape(w, 4, 1), 46);
    EXPECT_EQ(Shape(w, 6, 1), 3);
    // Codes 21 and 31 do not stay in the grid. By the end of the update they have become a red guy
    // and a terminal, and their cells read 0 again.
    EXPECT_EQ(In(w, kTypeRedGuy, 8, 3).size(), 1u);
    EXPECT_EQ(w.GetGrid(8, 3), 0);
    EXPECT_EQ(In(w, kTypeComputer, 10, 3).size(), 1u);
    EXPECT_EQ(w.GetGrid(10, 3), 0);
    EXPECT_EQ(w.SwitchIdAt(15, 1), 5);
    EXPECT_EQ(w.GetGrid(15, 1), kBlockRedGateTop);
    // activate(2) without a delay leaves a record with countdown 1. It is not fired in the update
    // that made it, so a script cannot chain keys within one update.
    ASSERT_EQ(w.keysDue.size(), 1u);
    EXPECT_EQ(w.keysDue[0].key, 2);
    EXPECT_EQ(w.keysDue[0].countdown, 1);
    EXPECT_EQ(w.keysDue[0].cell, IPoint(2, 3)) << "the robot's cell";
    EXPECT_NE(World::WorldToGrid(t.robot->position), IPoint(12, 3));
    EXPECT_EQ(w.GetGrid(17, 2), 0) << "key 3 never fired";
    // Both work lists must be empty after the update, or the next one would handle their entries
    // again.
    EXPECT_TRUE(w.scriptsDue.empty());
    EXPECT_TRUE(w.scriptChangedCells.empty());

    // The countdown runs out, key 2 fires and its script runs within this same tick. Its erase now
    // meets a living object at (8,3), not a block.
    t.Tick();
    EXPECT_TRUE(w.keysDue.empty());
    EXPECT_TRUE(In(w, kTypeRedGuy, 8, 3).empty()) << "erase removed the red guy";
    EXPECT_EQ(World::WorldToGrid(t.robot->position), IPoint(12, 3));
    EXPECT_EQ(t.robot->position.x, w.GridToWorld(12, 3).x);
    EXPECT_NE(std::string(w.messageSubtext.c()).find("KEY 2"), std::string::npos);
}

TEST_F(ScriptWorldTest, PaintJoinsAlongTheRowAndPaintTileKeepsItsExactTile)
{
    // Three walls, two goo cells and two velcro cells, apart from each other so that their joins
    // do not mix.
    TextWorld t(
        {
            "..........",
            ".###......",
            "..........",
            ".~~..VV...",
            "..........",
        },
        2, {{'V', {kBlockVelcro, nullptr}}});
    World& w = *t.world;
    // The region covers the whole grid, but the style decides which blocks take the paint: style 1
    // takes the walls and passes over goo, velcro and empty cells.
    RunNow(w, "paint(1, " + Rect2(0, 0, 9, 4) + ")");
    EXPECT_EQ(Shape(w, 1, 1), 1);
    EXPECT_EQ(Shape(w, 2, 1), 46);
    EXPECT_EQ(Shape(w, 3, 1), 3);
    EXPECT_EQ(Word(w, 1, 1) & 0xFF800000u, ScriptPaint::kMarker);
    EXPECT_FALSE(Painted(w, 1, 3)) << "style 1 leaves goo alone";
    EXPECT_FALSE(Painted(w, 5, 3)) << "and velcro";
    EXPECT_FALSE(Painted(w, 0, 0));

    // The exact tile 2 * 47 + 17 = 111 goes into both cells, whatever stands beside them.
    RunNow(w, "paint_tile(3, 17, " + Rect2(1, 1, 2, 1) + ")");
    EXPECT_EQ(PaintValue(w, 1, 1), 111);
    EXPECT_EQ(PaintValue(w, 2, 1), 111);
    EXPECT_EQ(Word(w, 1, 1) & 0xFF800000u, 0xFB000000u);
    // The low seven bits hold the block code, which painting must leave as it was.
    EXPECT_EQ(Word(w, 1, 1) & 0x7Fu, static_cast<uint32_t>(kBlockSolid));
    // Shape 3 means a neighbour of the same style to the left. That neighbour now has style 2, yet
    // the cell keeps its shape, because paint_tile does not refresh the cells around it.
    EXPECT_EQ(Shape(w, 3, 1), 3) << "paint_tile joins nothing around it";

    // Both commands cover the same row. Style 5 takes the goo (4 * 47 + 1 = 189 and 4 * 47 + 3 =
    // 191) and style 10 the velcro (index 9), and the later command does not paint over the
    // earlier one's cells.
    RunNow(w, "paint(5, " + Rect2(0, 3, 9, 3) + ")\npaint(10, " + Rect2(0, 3, 9, 3) + ")");
    EXPECT_EQ(PaintValue(w, 1, 3), 4 * 47 + 1);
    EXPECT_EQ(PaintValue(w, 2, 3), 4 * 47 + 3);
    EXPECT_EQ(Word(w, 5, 3) & 0xFF800000u, 0xFA800000u);
    EXPECT_EQ(PaintValue(w, 5, 3) / 47, 9);
    EXPECT_EQ(Shape(w, 5, 3), 1);
    EXPECT_EQ(Shape(w, 6, 3), 3);
}

// For each of the 47 shapes, a patch of walls whose centre has exactly that shape's neighbours.
TEST_F(ScriptWorldTest, PaintGivesEachOfTheFortySevenShapes)
{
    // A patch is 3 by 3 cells, so centres 4 apart leave an empty line between patches and no patch
    // joins the next. Eight in a row need six rows for 47 shapes (6 * 8 = 48).
    int const stride = 4;
    int const perRow = 8;
    int const width = perRow * stride + 1;
    int const height = 6 * stride + 1;
    std::vector<std::string> rows(static_cast<size_t>(height),
                                  std::string(static_cast<size_t>(width), '.'));
    int const around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // Shape 13 sits in column 13 % 8 = 5 and row 13 / 8 = 1, so its centre is (2 + 20, 2 + 4) =
    // (22,6).
    auto centre = [&](int shape) {
        return IPoint(2 + stride * (shape % perRow), 2 + stride * (shape / perRow));
    };
    for (int shape = 0; shape < 47; shape++)
    {
        IPoint c = centre(shape);
        rows[static_cast<size_t>(c.y)][static_cast<size_t>(c.x)] = '#';
        // Puts a wall at each neighbour that the shape's mask names, in the same bit order as
        // ExpectPaintJoined.
        for (int bit = 0; bit < 8; bit++)
            if (MaskOfShape(shape) & (1 << bit))
                rows[static_cast<size_t>(c.y + around[bit][1])]
                    [static_cast<size_t>(c.x + around[bit][0])] = '#';
    }
    TextWorld t(rows);
    World& w = *t.world;
    RunNow(w, "paint(2, " + Rect2(0, 0, width - 1, height - 1) + ")");
    for (int shape = 0; shape < 47; shape++)
    {
        IPoint c = centre(shape);
        EXPECT_EQ(Shape(w, c.x, c.y), shape);
        EXPECT_EQ(PaintValue(w, c.x, c.y) / 47, 1);
    }
    ExpectPaintJoined(w);

    // Erasing cells joins the paint around them anew; painting a part again keeps every join.
    RunNow(w, "erase(" + Rect2(2, 1, 10, 3) + ")\nerase(" + At(22, 10) + ")");
    // The first erase cuts through the three leftmost patches of the top row. The second takes the
    // centre of shape 21 (column 5, row 2), so the walls around it lose a neighbour.
    ExpectPaintJoined(w);
    // The new walls reach further than the new paint, so the joins are also checked along an edge
    // where painted cells meet bare ones.
    RunNow(w, "base_block(1, " + Rect2(0, 0, 12, 4) + ")\npaint(2, " + Rect2(3, 2, 12, 4) + ")");
    ExpectPaintJoined(w);
    EXPECT_FALSE(Painted(w, 0, 0)) << "a new wall is unpainted until painted";
}

TEST_F(ScriptWorldTest, ShapeTableIsTheInverseOfTheMaskTable)
{
    // Collecting the masks shows that no two shapes share one. With the round trips in the loop,
    // that makes shape and mask a one-to-one pair for the 47 reduced masks.
    std::set<int> masks;
    for (int shape = 0; shape < 47; shape++)
    {
        int mask = MaskOfShape(shape);
        EXPECT_EQ(ScriptPaint::DropIgnoredCorners(mask), mask) << shape;
        EXPECT_EQ(ScriptPaint::ShapeOfMask(mask), shape);
        masks.insert(mask);
    }
    EXPECT_EQ(masks.size(), 47u);
    // Goes through the full range of eight neighbour bits: whichever shape is picked, its mask
    // must be the reduced form of the mask asked for.
    for (int mask = 0; mask < 256; mask++)
        EXPECT_EQ(MaskOfShape(ScriptPaint::ShapeOfMask(mask)),
                  ScriptPaint::DropIgnoredCorners(mask));
    // Numbers just past either end of the table give an empty mask.
    EXPECT_EQ(MaskOfShape(47), 0);
    EXPECT_EQ(MaskOfShape(-1), 0);
}

TEST_F(ScriptWorldTest, EraseTakesBlockPaintDoorKeyAndObjects)
{
    TextWorld t(
        {
            "..........",
            ".#####....",
            ".....D....",
            "..........",
            "R.........",
        },
        2, {{'D', {kBlockComputerDoor, nullptr}}});
    World& w = *t.world;
    // Painted and keyed first, so that the erase has more than a block code to clear from these
    // cells.
    RunNow(w, "paint(1, " + Rect2(1, 1, 5, 1) + ")\nkey(7, " + At(5, 2) + ")");
    ASSERT_EQ(w.SwitchIdAt(5, 2), 7);
    // The crate is added directly, while the coin below comes from a block placed by a script.
    // Erase has to find objects of either origin.
    Crate* crate = w.AddCrate(w.GridToWorld(7, 3));
    ASSERT_EQ(w.crates.size(), 1u);
    RunNow(w, "base_block(57, " + At(8, 3) + ")");
    ASSERT_EQ(In(w, kTypeCoin, 8, 3).size(), 1u);
    // Taken after the coin was placed, so it already counts that coin.
    int coins = w.coinsTotal;

    RunNow(w, "erase(" + At(3, 1) + ")\nerase(" + At(5, 2) + ")\nerase(" + Rect2(7, 3, 8, 3) + ")");
    EXPECT_EQ(w.GetGrid(3, 1), 0);
    EXPECT_FALSE(Painted(w, 3, 1));
    // Taking (3,1) out of the row 1..5 leaves two pairs. Cell 2 becomes a right end (shape 3) and
    // cell 4 a left end (shape 1), though neither was erased.
    EXPECT_EQ(Shape(w, 2, 1), 3);
    EXPECT_EQ(Shape(w, 4, 1), 1);
    EXPECT_EQ(w.GetGrid(5, 2), 0);
    EXPECT_EQ(w.SwitchIdAt(5, 2), 0);
    EXPECT_TRUE(crate->IsKilled());
    EXPECT_TRUE(w.crates.empty());
    EXPECT_TRUE(In(w, kTypeCoin, 8, 3).empty());
    EXPECT_EQ(w.coinsTotal, coins - 1) << "the level can still be completed";
    EXPECT_FALSE(t.robot->IsKilled()) << "the robot is never erased";
    // The earlier erases missed the robot's cell; this one covers exactly the cell it stands in.
    RunNow(w, "erase(" + At(0, 4) + ")");
    EXPECT_FALSE(t.robot->IsKilled());
}

TEST_F(ScriptWorldTest, PlacedBlocksBecomeObjectsOnlyAfterTheScriptsOfTheUpdate)
{
    TextWorld t({
        "............",
        "............",
        "............",
        "R...........",
        "############",
    });
    World& w = *t.world;
    // Code 100 stays a block until promotion; 101 twice makes one button; 102 overwritten by a
    // later script makes nothing.
    RunNow(w,
           "base_block(100, " + At(9, 2) + ")\nbase_block(101, " + At(8, 2) +
               ")\nbase_block(102, " + At(7, 2) + ")",
           false);
    // With promotion held back, the code can still be read from the grid and no crate exists.
    EXPECT_EQ(w.GetGrid(9, 2), 100);
    EXPECT_TRUE(In(w, kTypeCrate, 9, 2).empty());
    // Runs before any promotion, as a second script in the same update would. It covers the 102
    // with a wall and places the 101 a second time.
    RunNow(w, "base_block(1, " + At(7, 2) + ")\nbase_block(101, " + At(8, 2) + ")", false);
    // One promotion for both runs. It goes by what the cells hold now, so the covered 102 gives no
    // pickup and the twice placed 101 gives a single button.
    PromoteScriptBlocks(w);
    EXPECT_EQ(In(w, kTypeCrate, 9, 2).size(), 1u);
    EXPECT_EQ(w.GetGrid(9, 2), 0);
    EXPECT_EQ(In(w, kTypeCrateButton, 8, 2).size(), 1u);
    EXPECT_EQ(w.GetGrid(8, 2), 0);
    EXPECT_TRUE(In(w, kTypePickup, 7, 2).empty());
    EXPECT_EQ(w.GetGrid(7, 2), kBlockSolid);

    RunNow(w, "base_block(102, " + At(6, 2) + ")");
    std::vector<Player*> pickups = In(w, kTypePickup, 6, 2);
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(static_cast<Pickup*>(pickups[0])->kind, 21) << "the tracks app";

    // A terminal over a terminal: the old one goes, one fresh one stands.
    RunNow(w, "base_block(31, " + At(4, 2) + ")");
    // at() throws when no terminal was made, which fails the test where indexing an empty vector
    // would be undefined.
    Player* first = In(w, kTypeComputer, 4, 2).at(0);
    RunNow(w, "base_block(31, " + At(4, 2) + ")");
    EXPECT_TRUE(first->IsKilled());
    EXPECT_EQ(In(w, kTypeComputer, 4, 2).size(), 1u);

    // A crate is not a block's object: "base_block" leaves it standing.
    RunNow(w, "base_block(0, " + At(9, 2) + ")");
    EXPECT_EQ(In(w, kTypeCrate, 9, 2).size(), 1u);
}

TEST_F(ScriptWorldTest, OffTheGridChangesNothing)
{
    TextWorld t(kRoom, 2, {{'r', {kBlockRedGateTop, nullptr}}});
    World& w = *t.world;
    // Comparing one hash of the state before and after catches a change anywhere it covers,
    // without listing what each command might have touched.
    uint64_t before = gametest::StateHash(w);
    RunNow(w,
           "base_block(1, @(-5,-5)..@(-1,-1))\nrobot(@(-3,-3))\nzibble(@(1,1))\n"
           "erase(@(20,0)..@(30,3))\npaint(1, @(0,5)..@(19,9))\nkey(4, @(-1,0)..@(-1,4))");
    // The regions lie beyond each of the four sides of the 20 by 5 grid. zibble(@(1,1)) does name
    // a cell inside it, but this world has no goal to move.
    EXPECT_EQ(gametest::StateHash(w), before);
    EXPECT_TRUE(w.switchIds.empty()) << "a key of 0 cells makes no layer";
    RunNow(w, "key(0, " + At(3, 3) + ")");
    EXPECT_TRUE(w.switchIds.empty()) << "key 0 on a level without keys makes no layer";
}

TEST_F(ScriptWorldTest, RobotMovesToTheCellCentreKeepsItsSpeedsAndLeavesWalls)
{
    TextWorld t(kRoom, 2, {{'r', {kBlockRedGateTop, nullptr}}});
    World& w = *t.world;
    // Unusual speeds that a float holds exactly, so the checks below can ask for equality.
    t.robot->walkSpeed = 3.25f;
    t.robot->verticalSpeed = -6.5f;
    RunNow(w, "robot(" + At(13, 2) + ")");
    EXPECT_EQ(t.robot->position.x, w.GridToWorld(13, 2).x);
    EXPECT_EQ(t.robot->position.y, w.GridToWorld(13, 2).y);
    EXPECT_EQ(t.robot->walkSpeed, 3.25f);
    EXPECT_EQ(t.robot->verticalSpeed, -6.5f);
    // The target is a wall by the time the robot arrives. It keeps the cell's x and is moved up,
    // which is towards smaller y.
    RunNow(w, "base_block(1, " + At(3, 1) + ")\nrobot(" + At(3, 1) + ")");
    EXPECT_EQ(t.robot->position.x, w.GridToWorld(3, 1).x);
    EXPECT_LT(t.robot->position.y, w.GridToWorld(3, 1).y) << "lifted out of the wall";
}

TEST_F(ScriptWorldTest, ZibbleMovesTheGoalAndNothingWithoutOne)
{
    TextWorld t({
        "..........",
        ".R....P...",
        "####.#####",
    });
    World& w = *t.world;
    // 'P' is drawn in the world, but w.goal is not set yet, so the command has nothing to move.
    uint64_t before = gametest::StateHash(w);
    RunNow(w, "zibble(" + At(3, 0) + ")");
    EXPECT_EQ(gametest::StateHash(w), before) << "no goal in this world";
    Player* goal = t.Placed('P');
    w.goal = goal;
    // (4,2) is the gap in the floor, so the goal lands exactly on the cell's centre. (2,2) below
    // is a wall, and there it is lifted.
    RunNow(w, "zibble(" + At(4, 2) + ")");
    EXPECT_EQ(goal->position.x, w.GridToWorld(4, 2).x);
    EXPECT_EQ(goal->position.y, w.GridToWorld(4, 2).y);
    RunNow(w, "zibble(" + At(2, 2) + ")");
    EXPECT_EQ(goal->position.x, w.GridToWorld(2, 2).x);
    EXPECT_LT(goal->position.y, w.GridToWorld(2, 2).y) << "lifted out of the wall";
    // The region is the whole 10 by 3 grid, with the robot and the goal both inside it.
    EXPECT_TRUE(ScriptObjectsIn(w, 0, 0, 9, 2).size() == 0u)
        << "the robot and the goal are never gathered";
}

TEST_F(ScriptWorldTest, ActivateQueuesOnceAndFiresAfterItsDelay)
{
    TextWorld t({
        "..........",
        "R.........",
        "#>########",
    });
    World& w = *t.world;
    // Keying the belt cell gives the test something to count firings with: each firing of key 9
    // turns its belts round.
    RunNow(w, "key(9, " + At(1, 2) + ")");
    World::KeyedBelts* belts = w.BeltsFor(9, false);
    ASSERT_NE(belts, nullptr) << "a keyed belt cell has its belts";
    float target = belts->targetSpeed;
    ASSERT_NE(target, 0.0f);
    // Tells odd from even only: 1 after one firing and 0 again after two. The checks therefore
    // come after each tick, not just at the end.
    auto flips = [&] { return w.BeltsFor(9, false)->targetSpeed == target ? 0 : 1; };

    // The same key with the same delay makes one record. Two would fire in the same update and
    // turn the belts back again.
    RunNow(w, "activate(9)\nactivate(9)");
    EXPECT_EQ(w.keysDue.size(), 1u);
    w.keysDue.clear();
    // Different delays are separate records, so the belts turn at the first tick and turn back at
    // the second.
    RunNow(w, "activate(9, 1)\nactivate(9, 2)");
    EXPECT_EQ(w.keysDue.size(), 2u);
    t.Tick();
    EXPECT_EQ(flips(), 1);
    t.Tick();
    EXPECT_EQ(flips(), 0) << "the second record fired one update later";
    EXPECT_TRUE(w.keysDue.empty());

    RunNow(w, "activate(9, 3)");
    t.Tick();
    t.Tick();
    EXPECT_EQ(flips(), 0);
    t.Tick();
    EXPECT_EQ(flips(), 1) << "a delay of 3 fires three updates later";

    // Two firings of one key in one update run its scripts once.
    t.Tick();
    BindScript(w, 9, "activate(30, 5)");
    w.Activate(9, IPoint(0, 0));
    w.Activate(9, IPoint(0, 0));
    EXPECT_EQ(w.scriptsDue.size(), 1u);
}

TEST_F(ScriptWorldTest, KeyAndBaseBlockKeepTheWorldsBlockRecords)
{
    TextWorld t({
        "..........",
        "..........",
        "..........",
        "..........",
        "##########",
    });
    World& w = *t.world;
    // A column: bit 16 everywhere, bit 17 on its top only.
    RunNow(w, "base_block(61, " + Rect2(2, 1, 2, 3) + ")");
    EXPECT_EQ(Word(w, 2, 1) & 0x7F0000u, 0x30000u);
    EXPECT_EQ(Word(w, 2, 2) & 0x7F0000u, 0x10000u);
    EXPECT_EQ(Word(w, 2, 3) & 0x7F0000u, 0x10000u);
    RunNow(w, "erase(" + At(2, 1) + ")");
    EXPECT_EQ(Word(w, 2, 2) & 0x7F0000u, 0x30000u) << "the next cell down is the top now";
    EXPECT_EQ(Word(w, 2, 1) & 0x7F0000u, 0u);

    // Boss blocks and coin gates are also kept in lists beside the grid. A block written over must
    // leave its list, so the counts are taken first and must return to the same values.
    int bosses = w.bossBlocks.GetCount();
    int gates = w.coinGates.GetCount();
    RunNow(w, "base_block(37, " + At(4, 1) + ")\nbase_block(58, " + At(5, 1) + ")");
    EXPECT_EQ(w.bossBlocks.GetCount(), bosses + 1);
    EXPECT_EQ(w.coinGates.GetCount(), gates + 1);
    RunNow(w, "base_block(1, " + Rect2(4, 1, 5, 1) + ")");
    EXPECT_EQ(w.bossBlocks.GetCount(), bosses);
    EXPECT_EQ(w.coinGates.GetCount(), gates);

    RunNow(w, "base_block(32, " + At(6, 2) + ")\nbase_block(49, " + At(7, 2) + ")");
    EXPECT_EQ(w.computerDoorRegions.GetCount(), 1);
    EXPECT_EQ(w.virusDoorRegions.GetCount(), 1);
    // Free doors are listed as regions, and a door with a key is not among them. Giving or taking
    // a key therefore has to update the region lists as well as the switch ids.
    RunNow(w, "key(3, " + Rect2(6, 2, 7, 2) + ")");
    EXPECT_EQ(w.computerDoorRegions.GetCount(), 0) << "a keyed door leaves the free doors";
    EXPECT_EQ(w.virusDoorRegions.GetCount(), 0);
    EXPECT_EQ(w.SwitchIdAt(6, 2), 3);
    EXPECT_EQ(w.SwitchIdAt(7, 2), 3);
    RunNow(w, "key(0, " + Rect2(6, 2, 7, 2) + ")");
    EXPECT_EQ(w.computerDoorRegions.GetCount(), 1) << "and a door whose key goes is free again";
    EXPECT_EQ(w.virusDoorRegions.GetCount(), 1);
}

// An object that fires key 4 on its first update, and one after it in the list that notes what
// the target cell held when it updated.
class Firer : public Player
{
public:
    void Update() override
    {
        // The flag keeps this to a single firing, however many ticks the world runs.
        if (!fired) gWorld->Activate(4, IPoint(0, 0));
        fired = true;
    }
    bool fired = false;
};

class Watcher : public Player
{
public:
    // Notes the target cell at its own turn in the update, which is how the test can see the order
    // of work inside a single tick.
    void Update() override { seen.push_back(gWorld->GetGrid(6, 1)); }
    std::vector<int> seen;
};

TEST_F(ScriptWorldTest, AScriptQueuedByAnObjectRunsAfterEveryObjectOfTheList)
{
    // The legend's 0 leaves the cells of both objects empty, and its function makes the object
    // that stands there.
    TextWorld t(
        {
            "..........",
            ".F......W.",
            "##########",
        },
        2, {{'F', {0, [] { return new Firer; }}}, {'W', {0, [] { return new Watcher; }}}});
    World& w = *t.world;
    BindScript(w, 4, "base_block(1, " + At(6, 1) + ")");
    t.Tick();
    Watcher* watcher = t.Placed<Watcher>('W');
    ASSERT_EQ(watcher->seen.size(), 1u);
    // The key had already fired when the watcher updated, but the cell was still empty. The wall
    // is there once the tick is over, so the script ran after the object list.
    EXPECT_EQ(watcher->seen[0], 0);
    EXPECT_EQ(w.GetGrid(6, 1), kBlockSolid);
}

// A level with wanderers and scripts that build, paint, erase, move and re-key, fired at set
// ticks; its final state hash.
uint64_t ScriptedRun(int physicsVersion)
{
    TextWorld t(
        {
            "####################",
            "#..M......M.....M..#",
            "#..........#####...#",
            "#.R....M...........#",
            "##>>>>#######<<<####",
        },
        physicsVersion);
    World& w = *t.world;
    // A chain of keys: the script of key 1 runs at tick 10 and asks for key 2 seven updates later,
    // at tick 17. That one puts key 6 on the four left belts and fires it at tick 18, moving the
    // robot and dropping a crate.
    BindScript(w, 1,
               "base_block(1, " + Rect2(11, 2, 15, 2) + ")\npaint(1, " + Rect2(11, 2, 15, 2) +
                   ")\nbase_block(57, " + At(5, 1) + ")\nactivate(2, 7)");
    BindScript(w, 2,
               "erase(" + Rect2(12, 2, 13, 2) + ")\nbase_block(21, " + At(14, 1) + ")\nkey(6, " +
                   Rect2(2, 4, 5, 4) + ")\nactivate(6)");
    BindScript(w, 6, "robot(" + At(9, 3) + ")\nbase_block(100, " + At(4, 3) + ")");
    for (int tick = 0; tick < 120; tick++)
    {
        // Fired before the tick, so the scripts run within this same update.
        if (tick == 10) w.Activate(1, IPoint(1, 1));
        // Twenty ticks right, then twenty left, so the robot keeps moving through the places the
        // scripts change.
        t.Tick(tick % 40 < 20 ? World::kActionRight : World::kActionLeft);
    }
    return gametest::StateHash(w);
}

TEST_F(ScriptWorldTest, RunsWithScriptsReplayIdentically)
{
    // Two separate worlds are built and run in turn; anything carried over from the first run, or
    // drawn from outside the world, would make the hashes differ.
    uint64_t first = ScriptedRun(2);
    EXPECT_EQ(ScriptedRun(2), first);
    // Physics 1 never runs scripts: the run equals one without any scripts fired.
    uint64_t old = ScriptedRun(1);
    EXPECT_EQ(ScriptedRun(1), old);
    // Shows that the hash does tell runs apart; equal pairs alone would prove nothing if it were
    // constant.
    EXPECT_NE(old, first);
}

TEST_F(ScriptWorldTest, PhysicsOneQueuesNothing)
{
    TextWorld t(kRoom, 1, {{'r', {kBlockRedGateTop, nullptr}}});
    World& w = *t.world;
    BindScript(w, 1, "base_block(1, " + At(4, 2) + ")");
    // The refusal comes at the firing itself: the queue is already empty before the tick.
    w.Activate(1, IPoint(0, 0));
    EXPECT_TRUE(w.scriptsDue.empty());
    t.Tick();
    EXPECT_EQ(w.GetGrid(4, 2), 0);
}

TEST_F(ScriptWorldTest, DueIndicesPastTheEntityListAreSkipped)
{
    TextWorld t(kRoom, 2, {{'r', {kBlockRedGateTop, nullptr}}});
    World& w = *t.world;
    BindScript(w, 1, "base_block(1, " + At(4, 2) + ")");
    // The list has one entity, so 7 and -1 name nothing. The valid 0 comes last to show that a
    // skipped index does not end the loop.
    w.scriptsDue = {7, -1, 0};
    RunScriptsDue(w);
    EXPECT_EQ(w.GetGrid(4, 2), kBlockSolid);
    EXPECT_TRUE(w.scriptsDue.empty());
}

}  // namespace
