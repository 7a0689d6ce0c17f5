// Level scripts at work: queueing the scripts of a fired key, running them at the end of a
// physics-2 tick, each command's effect on the grid and the objects, turning placed blocks into
// objects, and joining paint.
//
// Scripts change the world only through these operations, in the order of their commands, so a
// run with scripts replays like any other. A command's rectangle is clamped to the grid first;
// an empty one does nothing. A command over n cells gathers the objects of its rectangle once
// and then finds a cell's objects through containers keyed by cell index.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/world/block_codes.h"
#include "game/devices/crate.h"
#include "game/world/player.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"
#include "levels/script.h"
#include "levels/script_world.h"
#include "levels/zibble_words.h"
#include "engine/zarn_string_std.h"

namespace
{

// The neighbour bits, in bit order.
constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// Each value is 1 shifted left by the position of the same neighbour in kAround: entry 3 is {-1,
// 0}, so kLeft is 1 << 3 = 8. ScriptFixPaint builds masks from kAround positions and looks them up
// through these names, so the two orders must change together.
enum : int
{
    kUpLeft = 1,
    kUp = 2,
    kUpRight = 4,
    kLeft = 8,
    kRight = 16,
    kDownLeft = 32,
    kDown = 64,
    kDownRight = 128
};

// The neighbour mask of each shape.
constexpr int kShapeMasks[ScriptPaint::kShapes] = {
    kUp,                                                    // 0
    kRight,                                                 // 1
    kDown,                                                  // 2
    kLeft,                                                  // 3
    kUp | kRight,                                           // 4
    kRight | kDown,                                         // 5
    kLeft | kDown,                                          // 6
    kUp | kLeft,                                            // 7
    kUp | kUpRight | kRight,                                // 8
    kRight | kDown | kDownRight,                            // 9
    kLeft | kDownLeft | kDown,                              // 10
    kUpLeft | kUp | kLeft,                                  // 11
    kUp | kRight | kDown,                                   // 12
    kLeft | kRight | kDown,                                 // 13
    kUp | kLeft | kDown,                                    // 14
    kUp | kLeft | kRight,                                   // 15
    kUp | kUpRight | kRight | kDown,                        // 16
    kUp | kRight | kDown | kDownRight,                      // 17
    kUp | kUpRight | kRight | kDown | kDownRight,           // 18
    kLeft | kRight | kDown | kDownRight,                    // 19
    kLeft | kRight | kDownLeft | kDown,                     // 20
    kLeft | kRight | kDownLeft | kDown | kDownRight,        // 21
    kUp | kLeft | kDownLeft | kDown,                        // 22
    kUpLeft | kUp | kLeft | kDown,                          // 23
    kUpLeft | kUp | kLeft | kDownLeft | kDown,              // 24
    kUp | kUpRight | kLeft | kRight,                        // 25
    kUpLeft | kUp | kLeft | kRight,                         // 26
    kUpLeft | kUp | kUpRight | kLeft | kRight,              // 27
    kUp | kLeft | kRight | kDown,                           // 28
    kUp | kUpRight | kLeft | kRight | kDown,                // 29
    kUp | kLeft | kRight | kDown | kDownRight,              // 30
    kUp | kLeft | kRight | kDownLeft | kDown,               // 31
    kUpLeft | kUp | kLeft | kRight | kDown,                 // 32
    kUp | kUpRight | kLeft | kRight | kDown | kDownRight,   // 33
    kUp | kLeft | kRight | kDownLeft | kDown | kDownRight,  // 34
    kUpLeft | kUp | kLeft | kRight | kDownLeft | kDown,     // 35
    kUpLeft | kUp | kUpRight | kLeft | kRight | kDown,      // 36
    kUp | kUpRight | kLeft | kRight | kDownLeft | kDown,    // 37
    kUpLeft | kUp | kLeft | kRight | kDown | kDownRight,    // 38
    0xFF & ~kUpLeft,                                        // 39
    0xFF & ~kDownLeft,                                      // 40
    0xFF & ~kDownRight,                                     // 41
    0xFF & ~kUpRight,                                       // 42
    0xFF,                                                   // 43
    0,                                                      // 44
    kUp | kDown,                                            // 45
    kLeft | kRight,                                         // 46
};

// Every 8-bit mask's shape, built once.
struct ShapeTable
{
    // Indexed by the raw mask, corners that do not count included, so a lookup needs no clean-up
    // first.
    int shapeOfMask[256];
    ShapeTable()
    {
        std::fill(std::begin(shapeOfMask), std::end(shapeOfMask), ScriptPaint::kLoneShape);
        // The inverse of kShapeMasks: shape 8 has mask 2 + 4 + 16 = 22, so byDropped[22] is 8. The
        // value -1 stands for a mask that no shape has.
        int byDropped[256];
        std::fill(std::begin(byDropped), std::end(byDropped), -1);
        for (int shape = 0; shape < ScriptPaint::kShapes; shape++)
            byDropped[kShapeMasks[shape]] = shape;
        for (int mask = 0; mask < 256; mask++)
        {
            // For example, mask 23 (up-left, up, up-right, right) lacks left, so its up-left
            // corner is dropped, which gives 22 and shape 8.
            int shape = byDropped[ScriptPaint::DropIgnoredCorners(mask)];
            // A mask without a shape keeps the lone shape from the fill above, so no entry is left
            // unset.
            if (shape >= 0) shapeOfMask[mask] = shape;
        }
    }
};

ShapeTable const& Shapes()
{
    // Built on the first call and shared from then on; C++ runs this initialisation only once,
    // even when threads meet here.
    static ShapeTable const table;
    return table;
}

constexpr uint32_t kPaintedWord = Cell::kPaintedBit;  // a word of this or more is painted
// The per-code flags of a cell word: the surface bit and the column field.
constexpr uint32_t kCodeFlags = Cell::kSurfaceBit | Cell::kColumnField;

// BaseBlock, Erase and Key test a cell with this before they write, so these codes and their
// switch ids outlast those commands.
bool IsTeleporterCode(int code)
{
    return code == 38 || code == 39 || code == 43;
}

// The object types whose block "base_block" replaces when it writes their cell.
bool IsReplacedByBlock(int type)
{
    // Objects of other types stay where they are when a block is written over them. A telepad does
    // the reverse: it makes BaseBlock skip the whole cell.
    switch (type)
    {
    case kTypePickup:
    case kTypeComputron:
    case kTypeComputer:
    case kTypeGunTarget:
    case kTypeCoin:
    case kTypeLever:
    case kTypeRadio:
    case kTypeMonsterEnergy:
    case kTypeCrateButton: return true;
    default: return false;
    }
}

// A command's rectangle clamped to the grid.
struct Area
{
    // Both ends are inclusive, so a single cell has x1 == x2. The default values describe an empty
    // rectangle, 0 being past -1.
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
    bool Empty() const { return x1 > x2 || y1 > y2; }
};

// Each end is limited on one side only, so a rectangle wholly off the grid comes out reversed and
// Empty() reports it. On a grid 20 wide, columns 25 to 30 become 25 to 19. The commands rely on
// this to walk a non-empty area without further bounds checks.
Area Clamp(World const& world, Script::Command const& command)
{
    Area area;
    area.x1 = std::max(command.x1, 0);
    area.y1 = std::max(command.y1, 0);
    area.x2 = std::min(command.x2, world.gridWidth - 1);
    area.y2 = std::min(command.y2, world.gridHeight - 1);
    return area;
}

int Index(World const& world, int column, int row)
{
    // There is no range check: on a grid 20 wide, column -1 of row 2 would give 39, which is
    // column 19 of row 1. Callers pass cells of a clamped area.
    return column + row * world.gridWidth;
}

int IndexOfPoint(World const& world, ZarnPoint p)
{
    IPoint cell = World::WorldToGrid(p);
    return Index(world, cell.x, cell.y);
}

bool IsPainted(uint32_t word)
{
    return word >= kPaintedWord;
}

// The index holds both parts of the paint: for style 3 and shape 8 it is 2 x 47 + 8 = 102.
// Dividing by 47 gives back the style less one, 2, and the remainder is the shape, 8.
int PaintIndex(uint32_t word)
{
    return static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
}

void RemoveCellRecords(PointerList<IPoint*>& list, IPoint cell)
{
    // Walks backwards so that removing an entry does not shift those still to be visited. Every
    // record of the cell goes, duplicates included, and each point is deleted before its slot is
    // dropped.
    for (int i = list.GetCount() - 1; i >= 0; i--)
    {
        if (!(*list[i] == cell)) continue;
        delete list[i];
        list.Remove(i);
    }
}

// Run once after a batch of cells, because ScriptSetLayout and Key change the door regions one 1 x
// 1 square at a time.
void ConsolidateDoors(World& world)
{
    world.computerDoorRegions.Consolidate();
    world.virusDoorRegions.Consolidate();
}

void BaseBlock(World& world, Script::Command const& command, Area const& area)
{
    // A multimap, since several objects can stand in one cell. Gathering them before the loop
    // saves a pass over the object lists for every cell.
    std::multimap<int, Player*> noted;
    std::set<int> telepads;
    for (Player* object : ScriptObjectsIn(world, area.x1, area.y1, area.x2, area.y2))
    {
        int index = IndexOfPoint(world, object->position);
        if (IsReplacedByBlock(object->typeId)) noted.emplace(index, object);
        if (object->typeId == kTypeTelepad) telepads.insert(index);
    }
    for (int row = area.y1; row <= area.y2; row++)
        for (int column = area.x1; column <= area.x2; column++)
        {
            int index = Index(world, column, row);
            // A skipped cell keeps its block and its objects alike, which is why this test comes
            // before the removals.
            if (IsTeleporterCode(world.GetGrid(column, row)) || telepads.count(index)) continue;
            auto range = noted.equal_range(index);
            for (auto it = range.first; it != range.second; ++it)
                if (!it->second->IsKilled()) ScriptRemove(world, it->second);
            ScriptSetLayout(world, column, row, command.firstNumber);
            // Only noted here. PromoteScriptBlocks makes the objects after all due scripts have
            // run, so later commands of the same run still find the block code in the grid.
            world.scriptChangedCells.push_back(index);
        }
    ConsolidateDoors(world);
}

void Erase(World& world, Area const& area)
{
    for (Player* object : ScriptObjectsIn(world, area.x1, area.y1, area.x2, area.y2))
    {
        int type = object->typeId;
        // These three types survive an erase, but that does not protect their cell: its block is
        // still cleared below unless its code is a teleporter one.
        if (type == kTypeTelematic || type == kTypeTelematicSlot || type == kTypeTelepad) continue;
        if (!object->IsKilled()) ScriptRemove(world, object);
    }
    std::set<int> changed;
    for (int row = area.y1; row <= area.y2; row++)
        for (int column = area.x1; column <= area.x2; column++)
        {
            if (IsTeleporterCode(world.GetGrid(column, row))) continue;
            // The layout call does the bookkeeping for the old block; the mask after it then
            // strips the paint index and the marker, leaving the block code and bits 16-22.
            ScriptSetLayout(world, column, row, kBlockEmpty);
            *world.GetGridPtr(column, row) &= ScriptPaint::kKeepMask;
            size_t index = world.CellIndex(column, row);
            // The switch layer may be absent, or smaller than the grid, so the index is checked
            // against its real size.
            if (!world.switchIds.empty() && index < world.switchIds.size())
                world.switchIds[index] = 0;
            changed.insert(static_cast<int>(index));
        }
    // Painted cells beside the erased ones must lose their joins towards them, so the changed set
    // is handed on even though the erased cells carry no paint now.
    ScriptFixPaint(world, area.x1, area.y1, area.x2, area.y2, changed);
}

void Paint(World& world, Script::Command const& command, Area const& area)
{
    int style = command.firstNumber;
    // An exact tile keeps the shape the command names and is not joined to its neighbours. Plain
    // paint starts from the lone shape, and ScriptFixPaint then works out the real one.
    bool exact = command.kind == Script::kPaintTile;
    int shape = exact ? command.secondNumber : ScriptPaint::kLoneShape;
    uint32_t marker = style == 10 ? ScriptPaint::kMarkerStyle10 : ScriptPaint::kMarker;
    // Style 2 with the lone shape gives 44 + 47 = 91, and 91 << 7 = 0x2D80. The 0xFFFF mask stops
    // an oversized index from spilling into bits 16 and up, which a repaint must keep.
    uint32_t tile = (static_cast<uint32_t>(shape + ScriptPaint::kShapes * (style - 1))
                     << Cell::kTileIndexShift) &
                    0xFFFFu;
    std::set<int> changed;
    for (int row = area.y1; row <= area.y2; row++)
        for (int column = area.x1; column <= area.x2; column++)
        {
            int code = world.GetGrid(column, row);
            // The style decides which block can carry it: style 10 goes on velcro, 5 and 6 on goo,
            // and the others on solid or open-to-all-but-crates blocks. Other cells keep the paint
            // they have and do not count as changed.
            bool takes = style == 10 ? code == kBlockVelcro
                         : (style == 5 || style == 6)
                             ? code == kBlockGoo
                             : code == kBlockSolid || code == kBlockOpenToAllButCrates;
            if (!takes) continue;
            uint32_t* word = world.GetGridPtr(column, row);
            *word = (*word & ScriptPaint::kKeepMask) | marker | tile;
            changed.insert(Index(world, column, row));
        }
    if (!exact) ScriptFixPaint(world, area.x1, area.y1, area.x2, area.y2, changed);
}

void Key(World& world, Script::Command const& command, Area const& area)
{
    int value = command.firstNumber;
    size_t size = static_cast<size_t>(world.gridWidth) * static_cast<size_t>(world.gridHeight);
    if (world.switchIds.empty())
    {
        // With no switch layer every id is already zero, so writing zero needs no layer. Any other
        // value first creates one filled with zeros.
        if (value == 0) return;
        world.switchIds.assign(size, 0);
    }
    std::set<int> telepads;
    for (Player* object : ScriptObjectsIn(world, area.x1, area.y1, area.x2, area.y2))
        if (object->typeId == kTypeTelepad) telepads.insert(IndexOfPoint(world, object->position));
    for (int row = area.y1; row <= area.y2; row++)
        for (int column = area.x1; column <= area.x2; column++)
        {
            int code = world.GetGrid(column, row);
            int index = Index(world, column, row);
            if (IsTeleporterCode(code) || telepads.count(index)) continue;
            float x = static_cast<float>(column);
            float y = static_cast<float>(row);
            // The door's square is taken out whatever its new id is. ScriptSetLayout below puts it
            // back only when the id is 0, so a door given id 5 leaves the region and one given 0
            // returns to it without being counted twice.
            if (code == kBlockVirusDoor) world.virusDoorRegions.Subtract(x, y, 1.0f, 1.0f);
            if (code == kBlockComputerDoor) world.computerDoorRegions.Subtract(x, y, 1.0f, 1.0f);
            // A layer of another size (read from a file) is never written past its end.
            if (static_cast<size_t>(index) < world.switchIds.size())
                world.switchIds[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
            // Writes the same code again so that the bookkeeping follows the new id: boss blocks
            // are listed only under id 0, and belts are set up only under another id. It must come
            // after the id is stored, because ScriptSetLayout reads it back.
            ScriptSetLayout(world, column, row, code);
        }
    ConsolidateDoors(world);
}

void ActivateLater(World& world, Script::Command const& command)
{
    // Only the low eight bits survive the cast, so 300 becomes key 44.
    uint8_t key = static_cast<uint8_t>(command.firstNumber);
    int delay = command.secondNumber;
    // The same key with the same remaining countdown is not queued twice; with a different
    // countdown it gets an entry of its own.
    for (World::KeyDue const& due : world.keysDue)
        if (due.key == key && due.countdown == delay) return;
    // The entry records the robot's cell at the moment of the command, not when the key fires;
    // without a robot it is (0, 0).
    IPoint cell(0, 0);
    if (world.robot) cell = World::WorldToGrid(world.robot->position);
    world.keysDue.push_back(World::KeyDue{key, delay, cell});
}

void Print(World& world, Script::Command const& command)
{
    if (command.text.empty()) return;
    // The text as the game's strings hold it: up to its first zero byte.
    std::string text = ZibbleWords(std::string(command.text.c_str()));
    world.AddMessage(String(""), FromStdString(text), 0.0f);
    // Without a sound bundle the message still appears, just silently.
    if (gSounds) gSounds->mSndRadio.Play(1.0f);
}

// Only the top-left cell of the clamped rectangle matters: columns 3 to 5 and rows 2 to 4 put the
// object at (3, 2). A rectangle off the grid or a missing robot or goal changes nothing.
void Move(World& world, Player* object, Area const& area)
{
    if (area.Empty() || !object) return;
    object->position = world.GridToWorld(area.x1, area.y1);
    object->FixPosition(false);
}

}  // namespace

namespace ScriptPaint
{

// Mask 6 (up and up-right) becomes 2, because right is not set. Edge bits are never changed here,
// so the four tests do not affect one another. Bits above the low eight are discarded.
int DropIgnoredCorners(int mask)
{
    mask &= 0xFF;
    if (!((mask & kUp) && (mask & kLeft))) mask &= ~kUpLeft;
    if (!((mask & kUp) && (mask & kRight))) mask &= ~kUpRight;
    if (!((mask & kDown) && (mask & kLeft))) mask &= ~kDownLeft;
    if (!((mask & kDown) && (mask & kRight))) mask &= ~kDownRight;
    return mask;
}

int ShapeOfMask(int mask)
{
    return Shapes().shapeOfMask[mask & 0xFF];
}

}  // namespace ScriptPaint

// The result 0 is also the mask of shape 44, so a caller cannot tell a lone cell from a value out
// of range.
int MaskOfShape(int shape)
{
    return shape >= 0 && shape < ScriptPaint::kShapes ? kShapeMasks[shape] : 0;
}

void ScriptsFor(World& world, int key)
{
    // Physics 1 never runs scripts (the tick calls RunScriptsDue under physics 2 only), so
    // nothing is queued there: the queue would otherwise grow with every key fired.
    if (world.physicsVersion < 2) return;
    // Positions in the entity list are queued, not pointers, and a key fired twice queues its
    // scripts twice. Programs that failed to compile are queued too; RunScriptsDue passes over
    // them.
    for (size_t i = 0; i < world.entities.size(); i++)
        if (world.entities[i].key == key && world.entities[i].program)
            world.scriptsDue.push_back(static_cast<int>(i));
}

void RunScriptsDue(World& world)
{
    if (world.scriptsDue.empty()) return;
    std::vector<int> due;
    // The queue is moved out first, so that nothing added to it during the run can disturb this
    // loop.
    due.swap(world.scriptsDue);
    for (int index : due)
    {
        if (index < 0 || static_cast<size_t>(index) >= world.entities.size()) continue;
        // A shared pointer of its own keeps the program alive until its last command has run,
        // whatever happens to the entity meanwhile.
        std::shared_ptr<Script::Program> program =
            world.entities[static_cast<size_t>(index)].program;
        if (program && program->ok) RunScript(world, *program);
    }
    // Drops whatever was queued during the run, so one script cannot start another within this
    // call. Keys that scripts activate wait in keysDue, which is not touched here.
    world.scriptsDue.clear();
    PromoteScriptBlocks(world);
}

// Each rectangle is clamped as its command comes up. The grid commands need a non-empty area, Move
// tests that itself, and ActivateLater and Print ignore the area. An unknown kind is passed over.
void RunScript(World& world, Script::Program const& program)
{
    for (Script::Command const& command : program.commands)
    {
        Area area = Clamp(world, command);
        switch (command.kind)
        {
        case Script::kBaseBlock:
            if (!area.Empty()) BaseBlock(world, command, area);
            break;
        case Script::kErase:
            if (!area.Empty()) Erase(world, area);
            break;
        case Script::kPaint:
        case Script::kPaintTile:
            if (!area.Empty()) Paint(world, command, area);
            break;
        case Script::kKey:
            if (!area.Empty()) Key(world, command, area);
            break;
        case Script::kActivate: ActivateLater(world, command); break;
        case Script::kPrint: Print(world, command); break;
        case Script::kRobot: Move(world, world.robot, area); break;
        case Script::kZibble: Move(world, world.goal, area); break;
        default: break;
        }
    }
}

void PromoteScriptBlocks(World& world)
{
    if (world.scriptChangedCells.empty()) return;
    std::vector<int> placed;
    // Emptied before the work starts, so each batch of placed cells is handled once.
    placed.swap(world.scriptChangedCells);
    std::set<int> done;
    size_t size = static_cast<size_t>(world.gridWidth) * static_cast<size_t>(world.gridHeight);
    for (int index : placed)
    {
        // A cell placed several times is handled once, with the code it holds now, so the last
        // block written wins.
        if (index < 0 || static_cast<size_t>(index) >= size || !done.insert(index).second) continue;
        // Undoes Index: on a grid 20 wide, 45 is column 5 of row 2.
        int column = index % world.gridWidth;
        int row = index / world.gridWidth;
        bool keep = false;
        bool afterRobot = true;
        bool withPads = false;
        Player* object = world.ObjectOfBlock(world.GetGrid(column, row), column, row, keep,
                                             afterRobot, withPads);
        // A null result means that the block stands for no object, and it stays in the grid as it
        // is.
        if (!object) continue;
        // The object takes the place of its block, so the cell is emptied unless keep says that
        // the block stays under it.
        if (!keep) ScriptSetLayout(world, column, row, kBlockEmpty);
        object->position = world.GridToWorld(column, row);
        world.objects.AddNew(object);
    }
    ConsolidateDoors(world);
}

void ScriptSetLayout(World& world, int column, int row, int code)
{
    uint32_t* word = world.GetGridPtr(column, row);
    if (!word) return;
    IPoint cell(column, row);
    // The id decides below whether a boss block or door is recorded and whether a belt is set up,
    // so Key must store a new id before it calls here.
    int id = world.SwitchIdAt(column, row);

    // The old code has to be read before SetGrid replaces it. Old records are dropped even when
    // the code stays the same, so setting a coin gate again does not list it twice.
    int old = world.GetGrid(column, row);
    if (old == kBlockCoinGate) RemoveCellRecords(world.coinGates, cell);
    if (old == kBlockBoss) RemoveCellRecords(world.bossBlocks, cell);

    world.SetGrid(column, row, code);

    if (HasSurfaceBit(code))
    {
        *word = (*word & ~kCodeFlags) | Cell::kSurfaceBit;
        // A zoing block is marked as the top of its column only when the cell above is not zoing
        // too.
        if (code == kBlockZoing && world.GetGrid(column, row - 1) != kBlockZoing)
            *word |= Cell::kColumnTop;
    }
    else
    {
        *word &= ~kCodeFlags;
    }
    // The mark of a zoing block below depends on this cell: it becomes the top when this cell is
    // something else and loses the mark when this one is zoing. Without this step, changing the
    // middle of a column would leave a wrong top behind.
    if (uint32_t* below = world.GetGridPtr(column, row + 1))
    {
        if ((*below & Cell::kBlockCode) == static_cast<uint32_t>(kBlockZoing))
        {
            *below &= ~Cell::kColumnField;
            if (code != kBlockZoing) *below |= Cell::kColumnTop;
        }
    }

    float x = static_cast<float>(column);
    float y = static_cast<float>(row);
    if (code == kBlockBoss && id == 0) world.bossBlocks.Add(new IPoint(cell));
    // Coin gates are recorded whatever their id, unlike boss blocks and doors, which need id 0.
    if (code == kBlockCoinGate) world.coinGates.Add(new IPoint(cell));
    if (code == kBlockComputerDoor && id == 0) world.computerDoorRegions.Add(x, y, 1.0f, 1.0f);
    if (code == kBlockVirusDoor && id == 0) world.virusDoorRegions.Add(x, y, 1.0f, 1.0f);
    if ((code == kBlockBeltRight || code == kBlockBeltLeft) && id != 0) world.BeltsFor(id, true);
}

void ScriptRemove(World& world, Player* object)
{
    if (!object || object->IsKilled()) return;
    // A removed coin can no longer be collected, so it leaves the total, which never drops below
    // zero here.
    if (object->typeId == kTypeCoin && world.coinsTotal > 0) world.coinsTotal -= 1;
    if (object->typeId == kTypeCrate)
    {
        auto it = std::find(world.crates.begin(), world.crates.end(), static_cast<Crate*>(object));
        if (it != world.crates.end()) world.crates.erase(it);
    }
    Robot* robot = world.robot;
    // The crate list and the robot both hold plain pointers to a crate, so both let go of it
    // before it is killed.
    if (robot && robot->pushedCrate && static_cast<Player*>(robot->pushedCrate) == object)
        robot->pushedCrate = nullptr;
    object->Kill();
}

std::vector<Player*> ScriptObjectsIn(World& world, int x1, int y1, int x2, int y2)
{
    // The result is a separate list, so callers can remove objects while they walk it without
    // disturbing the world's lists.
    std::vector<Player*> found;
    auto take = [&](Player* object) {
        if (!object || object->IsKilled() || object == world.robot || object == world.goal) return;
        // An object counts for the one cell its position falls in, however far it reaches into
        // others.
        IPoint cell = World::WorldToGrid(object->position);
        if (cell.x >= x1 && cell.x <= x2 && cell.y >= y1 && cell.y <= y2) found.push_back(object);
    };
    for (int i = 0; i < world.objects.GetCount(); i++) take(static_cast<Player*>(world.objects[i]));
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) take(world.pausedObjects[i]);
    return found;
}

void ScriptFixPaint(World& world, int x1, int y1, int x2, int y2, std::set<int> const& changed)
{
    // The style found here is the stored one, counted from zero, so paint style 1 gives 0. It
    // fails for cells off the grid and for unpainted ones.
    auto paintedStyle = [&world](int column, int row, int& style) {
        uint32_t* word = world.GetGridPtr(column, row);
        if (!word || !IsPainted(*word)) return false;
        style = PaintIndex(*word) / ScriptPaint::kShapes;
        return true;
    };
    // The inside test comes first, since a cell beyond the edge could share its index with a cell
    // of another row.
    auto isChanged = [&world, &changed](int column, int row) {
        return world.IsInsideGrid(column, row) &&
               changed.count(static_cast<int>(world.CellIndex(column, row))) != 0;
    };
    // Held in 64 bits so that adding one to the largest int cannot overflow; cells that do not fit
    // an int are skipped inside the loop.
    int64_t rowEnd = int64_t(y2) + 1;
    int64_t columnEnd = int64_t(x2) + 1;
    for (int64_t r = int64_t(y1) - 1; r <= rowEnd; r++)
        for (int64_t c = int64_t(x1) - 1; c <= columnEnd; c++)
        {
            int column = static_cast<int>(c);
            int row = static_cast<int>(r);
            if (c != column || r != row) continue;
            int style = 0;
            if (!paintedStyle(column, row, style)) continue;
            uint32_t* word = world.GetGridPtr(column, row);
            bool all = isChanged(column, row);
            // A changed cell is worked out afresh from all eight neighbours. An unchanged one
            // starts from its stored shape and updates only the bits facing changed cells, so
            // other joins, such as those of exact tiles, survive. For example, shape 3 (left, 8)
            // with new paint of its style on the right becomes 8 + 16 = 24, which is shape 46.
            int mask = all ? 0 : MaskOfShape(PaintIndex(*word) % ScriptPaint::kShapes);
            for (int bit = 0; bit < 8; bit++)
            {
                int nc = column + kAround[bit][0];
                int nr = row + kAround[bit][1];
                if (!all && !isChanged(nc, nr)) continue;
                int neighbourStyle = 0;
                bool same = paintedStyle(nc, nr, neighbourStyle) && neighbourStyle == style;
                if (same)
                    mask |= 1 << bit;
                else
                    mask &= ~(1 << bit);
            }
            int shape = ScriptPaint::ShapeOfMask(mask);
            // Only the tile bits are replaced, and the style within them stays the same. Cells
            // visited later therefore compare styles correctly even though this one is already
            // rewritten.
            uint32_t tile = static_cast<uint32_t>(ScriptPaint::kShapes * style + shape)
                            << Cell::kTileIndexShift;
            *word = (*word & ~Cell::kTileIndex) | (tile & Cell::kTileIndex);
        }
}
