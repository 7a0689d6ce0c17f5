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
#include <unordered_set>
#include <vector>

#include "game/devices/gun_target.h"
#include "game/effects/anim_effect.h"
#include "game/effects/terrain_effects.h"
#include "game/game_links.h"
#include "game/world/block_codes.h"
#include "game/world/door_slides.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// Keeps the block code and bits 16-22 (surface bit and column field) of a cell word.
constexpr uint32_t kRepaintMask = 0x7f007f;

// The neighbour order of the boss-block patch: row by row, the centre left out.
constexpr IPoint kWorldSwitchesNeighbors8[8] = {IPoint(-1, -1), IPoint(0, -1), IPoint(1, -1),
                                                IPoint(-1, 0),  IPoint(1, 0),  IPoint(-1, 1),
                                                IPoint(0, 1),   IPoint(1, 1)};

// Top halves slide up and bottom halves slide down when a gate opens, so Activate needs to tell
// them apart.
bool IsGateTop(int code)
{
    return code == kBlockRedGateTop || code == kBlockGreenGateTop || code == kBlockBlueGateTop ||
           code == kBlockGoldGateTop;
}

bool IsGateBottom(int code)
{
    return code == kBlockRedGateBottom || code == kBlockGreenGateBottom ||
           code == kBlockBlueGateBottom || code == kBlockGoldGateBottom;
}

}  // namespace

// Returns 0 for "no id", both outside the grid and where switchIds is shorter than the grid, so
// callers may pass any neighbouring cell unchecked.
int World::SwitchIdAt(int col, int row) const
{
    if (!IsInsideGrid(col, row)) return 0;
    size_t index = CellIndex(col, row);
    return index < switchIds.size() ? switchIds[index] : 0;
}

void World::ClearCell(int col, int row)
{
    SetGrid(col, row, kBlockEmpty);
}

// Writes a block code after settling what the old block leaves behind: a coin gate or boss block
// loses its list entry, and a gun target is hit, may fire its switch or open a virus door, and is
// killed. ClearCell does none of this.
void World::SetGridEX(int col, int row, char code)
{
    if (IsInsideGrid(col, row) && !cells.empty())
    {
        IPoint cell(col, row);
        int old = GetGrid(col, row);
        if (old == kBlockCoinGate || old == kBlockBoss)
        {
            PointerList<IPoint*>& list = old == kBlockCoinGate ? coinGates : bossBlocks;
            // Compares by cell, not pointer. The loop stops at the first match, so a cell is
            // expected to have at most one entry.
            for (int i = 0; i < list.GetCount(); i++)
            {
                if (!(*list[i] == cell)) continue;
                delete list[i];
                list.Remove(i);
                break;
            }
        }
        else if (old == kBlockGunTarget)
        {
            ZarnPoint centre = GridToWorld(col, row);
            for (int i = 0; i < objects.GetCount(); i++)
            {
                Player* object = static_cast<Player*>(objects[i]);
                if (object->typeId != kTypeGunTarget) continue;
                // A box of 70 by 40 centred on the target: one at (100, 100) is found for cell
                // centres from x 65 to 135 and y 80 to 120.
                ZarnRect reach(object->position.x - 35.0f, object->position.y - 20.0f, 70.0f,
                               40.0f);
                if (!reach.ContainsPoint(centre)) continue;
                GunTarget* target = static_cast<GunTarget*>(object);
                // Read before Hit(), so nothing Hit() does to the target's state can sway the
                // decision. Before physics version 2 the target fires regardless of that state.
                bool fires = physicsVersion < 2 || target->armed || target->hitCountdown != 0;
                target->Hit();
                if (fires)
                {
                    if (target->switchId != 0)
                        Activate(target->switchId, cell);
                    else
                        OpenVirusDoor(cell);
                }
                target->Kill();
            }
        }
    }
    // The cast keeps codes above 127 positive where char is signed; otherwise they would be
    // sign-extended.
    SetGrid(col, row, static_cast<uint8_t>(code));
}

// Fires a switch id: scripts first, then one scan of the grid for cells carrying it, then the
// collected doors, the belts and the music. The cell passed as from is handed to the door
// planning.
void World::Activate(int id, IPoint from)
{
    // An id already in firedThisTick is ignored, and it is inserted before the scripts run, so
    // scripts that fire each other's ids cannot loop. The depth limit also bounds chains of
    // different ids.
    if (id < 1 || id > 255 || activateDepth > 8 || firedThisTick.count(id)) return;
    firedThisTick.insert(id);
    activateDepth += 1;
    GameLevels().ScriptsFor(*this, id);

    std::vector<IPoint> computerDoors;
    std::vector<IPoint> virusDoors;
    bool evaporated = false;
    bool gateOpened = false;
    // The two arrays may differ in length; only indices valid in both are scanned.
    size_t count = std::min(switchIds.size(), cells.size());
    for (size_t index = 0; index < count; index++)
    {
        if (switchIds[index] != static_cast<uint8_t>(id)) continue;
        // Cells are stored row by row: with a gridWidth of 40, index 85 is column 5, row 2.
        IPoint cell(static_cast<int>(index % static_cast<size_t>(gridWidth)),
                    static_cast<int>(index / static_cast<size_t>(gridWidth)));
        int code = static_cast<int>(cells[index] & Cell::kBlockCode);
        if (code == kBlockComputerDoor)
        {
            // Doors are only gathered during the scan, because OpenKeyedDoor plans all cells of
            // one kind together.
            computerDoors.push_back(cell);
        }
        else if (code == kBlockVirusDoor)
        {
            virusDoors.push_back(cell);
        }
        else if (code == kBlockBoss)
        {
            // The display tile is fetched while the block is still in the grid; after ClearCell it
            // could no longer be read from the cell.
            TerrainEffects::Evaporate(*this, GetDisplayTile(cell), GridToWorld(cell.x, cell.y));
            ClearCell(cell.x, cell.y);
            cells[index] &= kRepaintMask;
            evaporated = true;
        }
        else if (IsGateTop(code) || IsGateBottom(code))
        {
            ClearCell(cell.x, cell.y);
            // Uses the code saved before the cell was cleared, since the grid now reads empty.
            ZarnPoint velocity(0.0f, IsGateTop(code) ? -2.0f : 2.0f);
            TerrainEffects::SlidingPiece(*this, TerrainEffects::BlockSprite(code),
                                         GridToWorld(cell.x, cell.y), velocity, 20);
            gateOpened = true;
        }
    }
    // Flags rather than calls inside the scan, so a large patch plays its sound once and not once
    // per cell.
    if (evaporated) GameEffects().PlaySound(&Bundle_Sounds::mSndEvaporate, 1.0f, 1.0f);
    if (gateOpened) GameEffects().PlaySound(&Bundle_Sounds::mSndOpenDoor, 1.0f, 1.0f);
    if (!computerDoors.empty()) OpenKeyedDoor(computerDoors, 0, from);
    if (!virusDoors.empty()) OpenKeyedDoor(virusDoors, 0, from);

    for (KeyedBelts& belts : keyedBelts)
    {
        if (belts.key != static_cast<uint8_t>(id)) continue;
        // Negating the target means a second firing restores the first direction: 0.5 becomes
        // -0.5, then 0.5 again. Only the first group with this key is reversed.
        belts.targetSpeed = -belts.targetSpeed;
        break;
    }
    // Matching entities with values 1 to 3 name a music track. If several match, the last one
    // decides the respawn track, which is set even when that track is already playing.
    for (Entity const& entity : entities)
    {
        if (entity.key != static_cast<uint8_t>(id)) continue;
        if (entity.value < 1 || entity.value > 3) continue;
        if (entity.value != musicTrack)
        {
            musicChangePending = true;
            pendingTrack = entity.value;
        }
        respawnTrack = entity.value;
    }
    activateDepth -= 1;
}

void World::OpenKeyedDoor(std::vector<IPoint>& doorCells, int, IPoint from)
{
    OpenDoorRun(PlanKeyedDoor(doorCells, from, gridWidth));
    GameEffects().PlaySound(&Bundle_Sounds::mSndComputerDoor, 1.0f, 1.0f);
}

// Takes two passes so that every piece picks up its display tile while the whole run is still in
// place; only then are the cells cleared.
void World::OpenDoorRun(std::vector<DoorSlide> const& slides)
{
    for (DoorSlide const& slide : slides)
    {
        ZarnPoint velocity(static_cast<float>(20 * slide.direction.x),
                           static_cast<float>(20 * slide.direction.y));
        TerrainEffects::SlidingPiece(*this, GetDisplayTile(slide.cell),
                                     GridToWorld(slide.cell.x, slide.cell.y), velocity, slide.life);
    }
    for (DoorSlide const& slide : slides)
    {
        ClearCell(slide.cell.x, slide.cell.y);
        if (uint32_t* word = GetGridPtr(slide.cell.x, slide.cell.y)) *word &= kRepaintMask;
    }
}

// Searches around the given cell for the nearest virus door. Before physics version 2 the search
// box shrinks as zoom grows: at zoom 2 its half size is 120 by 80. Nothing happens, not even a
// sound, when no door is found.
void World::OpenVirusDoor(IPoint cell)
{
    DoorSearch search{kBlockVirusDoor, &virusDoorRegions, GridToWorld(cell.x, cell.y), 300.0f,
                      200.0f};
    if (physicsVersion < 2)
    {
        search.halfWidth = 240.0f / zoom;
        search.halfHeight = 160.0f / zoom;
    }
    std::vector<DoorSlide> slides = PlanNearestDoor(*this, cell, search);
    if (slides.empty()) return;
    OpenDoorRun(slides);
    GameEffects().PlaySound(&Bundle_Sounds::mSndComputerDoor, 1.0f, 1.0f);
}

// Unlike the virus door search, the box is centred on the camera with its offset, so which doors
// qualify depends on the view; the cell is still passed to the planner.
void World::OpenComputerDoor(IPoint cell)
{
    DoorSearch search{kBlockComputerDoor, &computerDoorRegions, camera + cameraOffset, 355.625f,
                      200.0f};
    if (physicsVersion < 2)
    {
        search.halfWidth = CameraWidth() * 0.5f / zoom;
        search.halfHeight = 160.0f / zoom;
    }
    std::vector<DoorSlide> slides = PlanNearestDoor(*this, cell, search);
    if (slides.empty()) return;
    OpenDoorRun(slides);
    GameEffects().PlaySound(&Bundle_Sounds::mSndComputerDoor, 1.0f, 1.0f);
}

// Removes the connected patch of boss blocks around the cell, diagonals included. Blocks with a
// switch id are left for Activate and also stop the spread. Returns false, with nothing changed,
// if the starting cell doesn't qualify.
bool World::RemoveBossBlock(IPoint cell)
{
    auto removable = [this](IPoint q) {
        return IsInsideGrid(q.x, q.y) && GetGrid(q.x, q.y) == kBlockBoss &&
               SwitchIdAt(q.x, q.y) == 0;
    };
    if (!removable(cell)) return false;

    // Depth first in the neighbour order, as a recursion would go, but on a work stack of
    // (cell, next neighbour) frames: a patch of any size goes without deep calls.
    std::unordered_set<uint64_t> removed;
    // Clearing the cell also marks it as visited, because removable() then rejects it; this is
    // what makes the walk end.
    auto remove = [&](IPoint q) {
        TerrainEffects::Evaporate(*this, GetDisplayTile(q), GridToWorld(q.x, q.y));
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
        Frame& top = stack.back();
        if (top.next == 8)
        {
            stack.pop_back();
            continue;
        }
        // The index advances before descending, so the frame resumes at its next neighbour once
        // the frames above it are popped.
        IPoint offset = kWorldSwitchesNeighbors8[top.next++];
        IPoint q(top.cell.x + offset.x, top.cell.y + offset.y);
        if (!removable(q)) continue;
        remove(q);
        // Pushing may reallocate the stack and invalidate top, so top must not be used after this.
        stack.push_back({q, 0});
    }

    // The list entries of the removed cells go in one pass; the others keep their order.
    PointerList<IPoint*> kept;
    for (int i = 0; i < bossBlocks.GetCount(); i++)
    {
        IPoint* entry = bossBlocks[i];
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

// A boss with an id has it fired later through FireKeysDue; one without joins the boss-block
// queue, provided any boss blocks are listed.
void World::KilledBoss(IPoint cell, int id)
{
    timeBonus += 1000;
    if (id != 0)
    {
        // FireKeysDue fires a key when its count was 1 or less before the decrement, so 75 means
        // the 75th call.
        keysDue.push_back(KeyDue{static_cast<uint8_t>(id), 75, cell});
        return;
    }
    if (bossBlocks.GetCount() == 0) return;
    // A countdown already running is not restarted by another kill.
    if (bossBlockCountdown <= 0) bossBlockCountdown = 75;
    bossBlockQueue.Add(cell);
}

// Evaporates all listed coin gates, whatever their switch ids, and reports whether there were any.
bool World::AllBitcoins()
{
    bool any = coinGates.GetCount() > 0;
    for (int i = 0; i < coinGates.GetCount(); i++)
    {
        IPoint cell = *coinGates[i];
        TerrainEffects::Evaporate(*this, GetDisplayTile(cell), GridToWorld(cell.x, cell.y));
        ClearCell(cell.x, cell.y);
        if (uint32_t* word = GetGridPtr(cell.x, cell.y)) *word &= kRepaintMask;
        delete coinGates[i];
    }
    // The entries were deleted in the loop, so the list must be emptied before anything reads it
    // again.
    coinGates = PointerList<IPoint*>();
    return any;
}

void World::Touch(IPoint cell)
{
    int code = GetGrid(cell.x, cell.y);
    bool entered = !(cell == lastTouchedCell);
    if (IsInsideGrid(cell.x, cell.y) && code >= kBlockMusic1 && code <= kBlockMusic3)
    {
        int id = SwitchIdAt(cell.x, cell.y);
        if (id != 0)
        {
            // A keyed marker fires only on entering the cell, while an unkeyed one requests its
            // track on every call as long as another track is current.
            if (entered) Activate(id, cell);
        }
        else
        {
            // Maps consecutive marker codes to tracks 1 to 3; kBlockMusic1 + 1 gives track 2.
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

// Splits the keys and stores the waiting ones before firing, so a key queued during Activate is
// neither lost nor able to disturb the loop.
void World::FireKeysDue()
{
    std::vector<KeyDue> due;
    std::vector<KeyDue> waiting;
    for (KeyDue& key : keysDue)
    {
        int was = key.countdown;
        key.countdown -= 1;
        if (was <= 1)
            due.push_back(key);
        else
            waiting.push_back(key);
    }
    keysDue = waiting;
    for (KeyDue const& key : due) Activate(key.key, key.cell);
}
