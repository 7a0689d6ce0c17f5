// Switch ids, doors, boss blocks, coin gates and music markers.
//
// Any cell may carry a switch id 1-255 (switchIds). Firing an id runs its level scripts, opens
// the doors and gates that carry it, evaporates its boss blocks, reverses its keyed belts and
// can change the music. Doors without an id are opened by gun targets (virus doors) and
// computers (computer doors): the nearest free one opens as a whole run whose pieces slide out
// of sight. Patches of cells (door runs, boss-block patches) are walked with explicit work
// lists, so a level's patch of any size cannot overflow the stack.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/block_codes.h"
#include "game/game_links.h"
#include "game/terrain_effects.h"
#include "game/world.h"

// Tells the drops of a column that one of its cells changes (physics 2).
void DripColumnChanged(int column, int row);

namespace
{

// Keeps the block code and bits 16-22 (surface bit and column field) of a cell word.
constexpr uint32_t kRepaintMask = 0x7f007f;

// The neighbour order of the boss-block patch: row by row, the centre left out.
constexpr IPoint kNeighbors8[8] = {IPoint(-1, -1), IPoint(0, -1), IPoint(1, -1), IPoint(-1, 0),
                                   IPoint(1, 0),   IPoint(-1, 1), IPoint(0, 1),  IPoint(1, 1)};

// The four colours share one test, so Activate needs to know only which half of a gate it has
// found, not its colour.
bool IsGateTop(int code)
{
    return code == kBlockRedGateTop || code == kBlockGreenGateTop || code == kBlockBlueGateTop ||
           code == kBlockGoldGateTop;
}

// Counterpart of IsGateTop; the code lists are disjoint in use, as Activate sends a cell that is
// not a top half downward.
bool IsGateBottom(int code)
{
    return code == kBlockRedGateBottom || code == kBlockGreenGateBottom ||
           code == kBlockBlueGateBottom || code == kBlockGoldGateBottom;
}

// Left squared, since callers only compare distances: offsets 3 and 4 give 25, with no root and no
// rounding.
int64_t SquaredDistance(IPoint a, IPoint b)
{
    // Widening before the subtraction keeps far-apart coordinates from overflowing int.
    int64_t dx = static_cast<int64_t>(a.x) - b.x;
    int64_t dy = static_cast<int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The direction a run slides: horizontal runs toward the side from lies on, vertical runs away
// from it.
IPoint SlideDirection(bool horizontal, IPoint from, IPoint nearest)
{
    // With the opener at column 5 and the nearest door cell at column 10 the run slides left; an
    // equal column also gives left.
    if (horizontal) return from.x > nearest.x ? IPoint(1, 0) : IPoint(-1, 0);
    // With the opener at row 8 and the nearest cell at row 6 the run slides up; an equal row also
    // gives up.
    return from.y < nearest.y ? IPoint(0, 1) : IPoint(0, -1);
}

}  // namespace

// Returns 0 for a cell without an id, outside the grid or past the end of switchIds, so callers
// can test any neighbour without a bounds check of their own.
int World::SwitchIdAt(int col, int row) const
{
    if (!IsInsideGrid(col, row)) return 0;
    size_t index = CellIndex(col, row);
    return index < switchIds.size() ? switchIds[index] : 0;
}

// Removes only the block code from the cell word. Callers that also want the remaining bits
// reduced apply kRepaintMask afterwards.
void World::ClearCell(int col, int row)
{
    if (!IsInsideGrid(col, row)) return;
    // The drops are told while the cell still holds its old block code.
    if (physicsVersion >= 2) DripColumnChanged(col, row);
    size_t index = CellIndex(col, row);
    cells[index] &= ~Cell::kBlockCode;
    // Older physics also keeps a byte per cell in step with the grid; mapBytes may be shorter than
    // the grid, hence the size test.
    if (physicsVersion < 2 && index < mapBytes.size()) mapBytes[index] = 99;
}

// Fires one switch id. Scripts run first, then one pass over the grid handles blocks and collects
// doors, then belts and music follow. The position from only decides which way doors slide.
void World::Activate(int id, IPoint from)
{
    // An id already in firedThisTick is ignored, which ends loops of switches that fire each
    // other. The depth test admits nested calls up to depth 8 and refuses them at 9.
    if (id < 1 || id > 255 || activateDepth > 8 || firedThisTick.count(id)) return;
    // Must be recorded before the scripts run, or a script firing the same id would enter again.
    firedThisTick.insert(id);
    activateDepth += 1;
    GameLevels().ScriptsFor(*this, id);

    std::vector<IPoint> computerDoors;
    std::vector<IPoint> virusDoors;
    bool evaporated = false;
    bool gateOpened = false;
    // The two arrays may differ in length; the shorter one bounds the pass so that both can be
    // indexed.
    size_t count = std::min(switchIds.size(), cells.size());
    for (size_t index = 0; index < count; index++)
    {
        if (switchIds[index] != static_cast<uint8_t>(id)) continue;
        // Cells are stored row by row: at a grid width of 100, index 205 is column 5, row 2.
        IPoint cell(static_cast<int>(index % static_cast<size_t>(gridWidth)),
                    static_cast<int>(index / static_cast<size_t>(gridWidth)));
        // This copy of the code outlives ClearCell below; the gate branch still needs it to pick
        // the sprite and the direction.
        int code = static_cast<int>(cells[index] & Cell::kBlockCode);
        if (code == kBlockComputerDoor)
        {
            // Doors are only collected here, because OpenKeyedDoor needs all cells of a kind
            // together to find whole groups.
            computerDoors.push_back(cell);
        }
        else if (code == kBlockVirusDoor)
        {
            virusDoors.push_back(cell);
        }
        else if (code == kBlockBoss)
        {
            // The tile is fetched for the effect before the cell is cleared.
            TerrainEffects::Evaporate(*this, GetDisplayTile(cell), GridToWorld(cell.x, cell.y));
            ClearCell(cell.x, cell.y);
            cells[index] &= kRepaintMask;
            evaporated = true;
        }
        else if (IsGateTop(code) || IsGateBottom(code))
        {
            ClearCell(cell.x, cell.y);
            // Top halves get a negative y speed and bottom halves a positive one, so the gate
            // parts in the middle.
            ZarnPoint velocity(0.0f, IsGateTop(code) ? -2.0f : 2.0f);
            TerrainEffects::SlidingPiece(*this, TerrainEffects::BlockSprite(code),
                                         GridToWorld(cell.x, cell.y), velocity, 20);
            gateOpened = true;
        }
    }
    // Flags instead of a sound per cell: a patch of fifty blocks plays the sound once.
    if (evaporated) TerrainEffects::Play(&Bundle_Sounds::mSndEvaporate, 1.0f, 1.0f);
    if (gateOpened) TerrainEffects::Play(&Bundle_Sounds::mSndOpenDoor, 1.0f, 1.0f);
    // The two kinds are opened separately, so a computer door touching a virus door forms its own
    // group and slides by its own shape.
    if (!computerDoors.empty()) OpenKeyedDoor(computerDoors, 0, from);
    if (!virusDoors.empty()) OpenKeyedDoor(virusDoors, 0, from);

    for (KeyedBelts& belts : keyedBelts)
    {
        if (belts.key != static_cast<uint8_t>(id)) continue;
        // Flipping the sign makes a second firing restore the first direction: 3 becomes -3, then
        // 3 again. Only the first entry with this key is reversed.
        belts.targetSpeed = -belts.targetSpeed;
        break;
    }
    for (Entity const& entity : entities)
    {
        if (entity.key != static_cast<uint8_t>(id)) continue;
        // For entities with this key, value is a music track from 1 to 3; other values are not
        // music and are passed over.
        if (entity.value < 1 || entity.value > 3) continue;
        if (entity.value != musicTrack)
        {
            musicChangePending = true;
            pendingTrack = entity.value;
        }
        // Set even when the track is already playing, so respawning uses it too. With several
        // matching entities the last one decides.
        respawnTrack = entity.value;
    }
    // Balances the increment above; an early return added between the two would leave the depth
    // raised for good.
    activateDepth -= 1;
}

// Opens every door cell it is given, one connected group at a time. Each group gets a single slide
// direction, and its pieces are launched before its cells are cleared.
void World::OpenKeyedDoor(std::vector<IPoint>& doorCells, int, IPoint from)
{
    // The cells not yet grouped, ordered by x, then y.
    std::set<std::pair<int, int>> left;
    // The set drops duplicates and makes the grouping independent of the order of doorCells.
    for (IPoint const& cell : doorCells) left.insert({cell.x, cell.y});

    while (!left.empty())
    {
        // One 4-connected group, gathered with a work stack.
        std::pair<int, int> first = *left.begin();
        left.erase(left.begin());
        std::vector<std::pair<int, int>> stack{first};
        std::vector<IPoint> group;
        std::set<std::pair<int, int>> members;
        while (!stack.empty())
        {
            std::pair<int, int> cell = stack.back();
            stack.pop_back();
            group.push_back(IPoint(cell.first, cell.second));
            members.insert(cell);
            std::pair<int, int> const next[4] = {{cell.first + 1, cell.second},
                                                 {cell.first - 1, cell.second},
                                                 {cell.first, cell.second + 1},
                                                 {cell.first, cell.second - 1}};
            // Erasing on discovery means a cell is pushed at most once, even when several
            // neighbours reach it.
            for (auto const& n : next)
                if (left.erase(n)) stack.push_back(n);
        }

        // One side-by-side pair makes the whole group horizontal; a single cell counts as
        // vertical.
        bool horizontal = false;
        for (IPoint const& q : group)
            if (members.count({q.x - 1, q.y}) || members.count({q.x + 1, q.y})) horizontal = true;
        IPoint nearest = group[0];
        int64_t best = SquaredDistance(group[0], from);
        for (IPoint const& q : group)
        {
            int64_t d = SquaredDistance(q, from);
            // The strict comparison keeps the earlier cell on a tie.
            if (d < best)
            {
                best = d;
                nearest = q;
            }
        }
        IPoint direction = SlideDirection(horizontal, from, nearest);

        for (IPoint const& q : group)
        {
            // Counts the steps to the first cell outside the group. For columns 10 to 12 sliding
            // left, the piece at 12 gets 3 and the piece at 10 gets 1, so the far piece slides for
            // longer.
            int f = 1;
            for (; f < gridWidth; f++)
                if (!members.count({q.x + f * direction.x, q.y + f * direction.y})) break;
            ZarnPoint velocity(static_cast<float>(20 * direction.x),
                               static_cast<float>(20 * direction.y));
            TerrainEffects::SlidingPiece(*this, GetDisplayTile(q), GridToWorld(q.x, q.y), velocity,
                                         2 * f);
        }
        // A separate loop, so that all tiles have been fetched before any cell of the group
        // changes.
        for (IPoint const& q : group)
        {
            ClearCell(q.x, q.y);
            if (uint32_t* word = GetGridPtr(q.x, q.y)) *word &= kRepaintMask;
        }
    }
    TerrainEffects::Play(&Bundle_Sounds::mSndComputerDoor, 1.0f, 1.0f);
}

namespace
{

// Where and how a free door of one kind is searched.
struct DoorSearch
{
    // Block code of the door kind; cells with another code end a run.
    int code;
    // Rectangles in grid cells. If there is at least one, they replace the box around centre
    // altogether.
    RectComplex const* regions;
    // Middle of the fallback box in world units, converted to cells by GridAxis.
    ZarnPoint centre;
    float halfWidth;
    float halfHeight;
};

}  // namespace

// The shared steps of OpenVirusDoor and OpenComputerDoor.
static void OpenNearestDoor(World& world, IPoint target, DoorSearch const& search)
{
    // Doors with a switch id are left to Activate. Cells outside the grid are never free, which
    // also ends the run search at the edge.
    auto isFree = [&](int col, int row) {
        return world.IsInsideGrid(col, row) && world.GetGrid(col, row) == search.code &&
               world.SwitchIdAt(col, row) == 0;
    };
    bool found = false;
    IPoint nearest;
    int64_t best = 0;
    // Columns outer, rows inner; the ranges are cut to the grid, whose outside is skipped.
    auto scan = [&](int64_t col0, int64_t col1, int64_t row0, int64_t row1) {
        // Both ends are inclusive; a range wholly outside the grid becomes empty after the cut.
        col0 = std::max<int64_t>(col0, 0);
        row0 = std::max<int64_t>(row0, 0);
        col1 = std::min<int64_t>(col1, world.gridWidth - 1);
        row1 = std::min<int64_t>(row1, world.gridHeight - 1);
        for (int64_t col = col0; col <= col1; col++)
            for (int64_t row = row0; row <= row1; row++)
            {
                IPoint cell(static_cast<int>(col), static_cast<int>(row));
                if (!isFree(cell.x, cell.y)) continue;
                int64_t d = SquaredDistance(cell, target);
                // On a tie the cell scanned first stays: within one range that is the lower
                // column, then the lower row.
                if (found && d >= best) continue;
                found = true;
                best = d;
                nearest = cell;
            }
    };
    auto trunc = [](float v) -> int64_t {
        // Casting a float beyond the target range is undefined, so such values become huge bounds
        // that scan cuts down. The negated test also catches NaN, which takes the negative bound.
        if (!(v > -2147483648.0f && v < 2147483648.0f)) return v > 0.0f ? INT64_MAX / 4 : INT64_MIN / 4;
        return static_cast<int64_t>(v);
    };
    if (search.regions->GetCount() > 0)
    {
        for (int i = 0; i < search.regions->GetCount(); i++)
        {
            ZarnRect const& piece = *search.regions->GetPiece(i);
            // The far edge is included: x 3 with width 4 scans columns 3 to 7.
            scan(trunc(piece.x), trunc(piece.x + piece.w), trunc(piece.y), trunc(piece.y + piece.h));
        }
    }
    else
    {
        int64_t col0 = World::GridAxis(search.centre.x - search.halfWidth);
        int64_t col1 = World::GridAxis(search.centre.x + search.halfWidth);
        int64_t row0 = World::GridAxis(search.centre.y - search.halfHeight);
        int64_t row1 = World::GridAxis(search.centre.y + search.halfHeight);
        // A bound of INT_MIN cancels the search. The far sides reach one cell further; the bounds
        // are 64-bit, so adding 1 cannot overflow.
        if (col0 != INT_MIN && col1 != INT_MIN && row0 != INT_MIN && row1 != INT_MIN)
            scan(col0, col1 + 1, row0, row1 + 1);
    }
    if (!found) return;

    // Only the nearest cell's side neighbours decide the axis, and the run is a straight line,
    // unlike the connected groups of OpenKeyedDoor.
    bool horizontal = isFree(nearest.x - 1, nearest.y) || isFree(nearest.x + 1, nearest.y);
    IPoint axis = horizontal ? IPoint(1, 0) : IPoint(0, 1);
    std::vector<IPoint> run{nearest};
    bool before = true;
    bool after = true;
    // Grows both ways one cell per step; each side stops for good at its first cell that is not
    // free.
    for (int k = 1; before || after; k++)
    {
        if (before)
        {
            IPoint q(nearest.x - k * axis.x, nearest.y - k * axis.y);
            if (isFree(q.x, q.y))
                run.push_back(q);
            else
                before = false;
        }
        if (after)
        {
            IPoint q(nearest.x + k * axis.x, nearest.y + k * axis.y);
            if (isFree(q.x, q.y))
                run.push_back(q);
            else
                after = false;
        }
    }

    IPoint direction = SlideDirection(horizontal, target, nearest);
    for (IPoint const& q : run)
    {
        int f = 1;
        // Reads the live grid, so it must finish for the whole run before the loop below clears
        // any cell, or pieces would stop short.
        for (; f < world.gridWidth; f++)
            if (world.GetGrid(q.x + f * direction.x, q.y + f * direction.y) != search.code) break;
        ZarnPoint velocity(static_cast<float>(20 * direction.x), static_cast<float>(20 * direction.y));
        TerrainEffects::SlidingPiece(world, world.GetDisplayTile(q), world.GridToWorld(q.x, q.y),
                                     velocity, 2 * f);
    }
    for (IPoint const& q : run)
    {
        world.ClearCell(q.x, q.y);
        *world.GetGridPtr(q.x, q.y) &= kRepaintMask;
    }
    TerrainEffects::Play(&Bundle_Sounds::mSndComputerDoor, 1.0f, 1.0f);
}

// Searches a box around the given cell unless the level defines virus door regions.
void World::OpenVirusDoor(IPoint cell)
{
    DoorSearch search{kBlockVirusDoor, &virusDoorRegions, GridToWorld(cell.x, cell.y), 300.0f,
                      200.0f};
    if (physicsVersion < 2)
    {
        // Older physics scales the box with the view: at zoom 2 it reaches 120 by 80 to each side.
        search.halfWidth = 240.0f / zoom;
        search.halfHeight = 160.0f / zoom;
    }
    OpenNearestDoor(*this, cell, search);
}

// The box is centred on the view, not on the computer, while the nearest door is still measured
// from the given cell.
void World::OpenComputerDoor(IPoint cell)
{
    DoorSearch search{kBlockComputerDoor, &computerDoorRegions, camera + cameraOffset, 355.625f,
                      200.0f};
    if (physicsVersion < 2)
    {
        search.halfWidth = CameraWidth() * 0.5f / zoom;
        search.halfHeight = 160.0f / zoom;
    }
    OpenNearestDoor(*this, cell, search);
}

// Removes the whole patch of boss blocks touching the cell, diagonals included. Returns false,
// changing nothing, if the cell is no boss block or carries a switch id.
bool World::RemoveBossBlock(IPoint cell)
{
    auto removable = [this](IPoint q) {
        return IsInsideGrid(q.x, q.y) && GetGrid(q.x, q.y) == kBlockBoss && SwitchIdAt(q.x, q.y) == 0;
    };
    if (!removable(cell)) return false;

    // Depth first in the neighbour order, as a recursion would go, but on a work stack of
    // (cell, next neighbour) frames: a patch of any size goes without deep calls.
    std::unordered_set<uint64_t> removed;
    auto remove = [&](IPoint q) {
        TerrainEffects::Evaporate(*this, GetDisplayTile(q), GridToWorld(q.x, q.y));
        // Clearing the code makes removable refuse this cell from now on, which is what keeps the
        // walk from visiting it twice.
        ClearCell(q.x, q.y);
        *GetGridPtr(q.x, q.y) &= kRepaintMask;
        removed.insert(static_cast<uint64_t>(CellIndex(q.x, q.y)));
    };
    struct Frame
    {
        IPoint cell;
        int next;
    };
    std::vector<Frame> stack;
    remove(cell);
    stack.push_back({cell, 0});
    while (!stack.empty())
    {
        // This reference dies when push_back below reallocates the stack, so it must not be used
        // after that.
        Frame& top = stack.back();
        if (top.next == 8)
        {
            stack.pop_back();
            continue;
        }
        // The index advances before the neighbour is pushed, so the frame resumes at the following
        // neighbour.
        IPoint offset = kNeighbors8[top.next++];
        IPoint q(top.cell.x + offset.x, top.cell.y + offset.y);
        if (!removable(q)) continue;
        remove(q);
        stack.push_back({q, 0});
    }

    // The list entries of the removed cells go in one pass; the others keep their order.
    PointerList<IPoint*> kept;
    for (int i = 0; i < bossBlocks.GetCount(); i++)
    {
        IPoint* entry = bossBlocks[i];
        // The grid test comes first, because an outside position has no meaningful cell index.
        bool gone = IsInsideGrid(entry->x, entry->y) &&
                    removed.count(static_cast<uint64_t>(CellIndex(entry->x, entry->y)));
        if (gone)
            delete entry;
        else
            kept.Add(entry);
    }
    bossBlocks = kept;
    return true;
}

// A boss with an id fires that id later through FireKeysDue; one without queues its cell for the
// boss blocks, if any are listed.
void World::KilledBoss(IPoint cell, int id)
{
    timeBonus += 1000;
    if (id != 0)
    {
        keysDue.push_back(KeyDue{static_cast<uint8_t>(id), 75, cell});
        return;
    }
    if (bossBlocks.GetCount() == 0) return;
    // A countdown already running is kept, so a second boss killed meanwhile does not delay the
    // first.
    if (bossBlockCountdown <= 0) bossBlockCountdown = 75;
    bossBlockQueue.Add(cell);
}

// Evaporates all coin gates and tells whether there were any; a repeated call finds the list empty
// and returns false.
bool World::AllBitcoins()
{
    bool any = coinGates.GetCount() > 0;
    for (int i = 0; i < coinGates.GetCount(); i++)
    {
        // Copied by value, as the list entry is deleted at the end of this step.
        IPoint cell = *coinGates[i];
        TerrainEffects::Evaporate(*this, GetDisplayTile(cell), GridToWorld(cell.x, cell.y));
        ClearCell(cell.x, cell.y);
        if (uint32_t* word = GetGridPtr(cell.x, cell.y)) *word &= kRepaintMask;
        delete coinGates[i];
    }
    // The old list holds deleted pointers and must be replaced before anyone reads it.
    coinGates = PointerList<IPoint*>();
    return any;
}

void World::Touch(IPoint cell)
{
    int code = GetGrid(cell.x, cell.y);
    // Standing still repeats the same cell, so switch firing and map revealing happen once per
    // entry.
    bool entered = !(cell == lastTouchedCell);
    if (IsInsideGrid(cell.x, cell.y) && code >= kBlockMusic1 && code <= kBlockMusic3)
    {
        int id = SwitchIdAt(cell.x, cell.y);
        if (id != 0)
        {
            if (entered) Activate(id, cell);
        }
        else
        {
            // Relies on the three music codes being consecutive: kBlockMusic1 gives 1,
            // kBlockMusic3 gives 3.
            int track = code - kBlockMusic1 + 1;
            if (track != musicTrack)
            {
                musicChangePending = true;
                pendingTrack = track;
            }
        }
    }
    if (entered) RevealMap(cell);
    lastTouchedCell = cell;
}

void World::FireKeysDue()
{
    std::vector<KeyDue> due;
    std::vector<KeyDue> waiting;
    for (KeyDue& key : keysDue)
    {
        int was = key.countdown;
        key.countdown -= 1;
        // Tests the value before the decrement: a key set to 75 fires on the 75th call.
        if (was <= 1)
            due.push_back(key);
        else
            waiting.push_back(key);
    }
    // Stored before anything fires, so keys that an activation adds to keysDue are not
    // overwritten.
    keysDue = waiting;
    for (KeyDue const& key : due) Activate(key.key, key.cell);
}
