// Terrain the robot changes: bricks cracked from below and smashed on the third hit, coloured
// and gold gates pushed open with their keycards, explosions queued on cells and acid burners
// started on them. The queued explosions go off in the exploder update of the tick.
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/effects/terrain_effects.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// The keycard app that opens a coloured gate code; -1 for the other codes.
int KeycardOf(int code)
{
    // Gold gates give -1 as well, because PushWall opens them by spending a key, not by checking
    // for an app.
    switch (code)
    {
    case kBlockRedGateTop:
    case kBlockRedGateBottom: return Robot::kAppRedKeycard;
    case kBlockGreenGateTop:
    case kBlockGreenGateBottom: return Robot::kAppGreenKeycard;
    case kBlockBlueGateTop:
    case kBlockBlueGateBottom: return Robot::kAppBlueKeycard;
    default: return -1;
    }
}

bool IsTopHalf(int code)
{
    return code == kBlockRedGateTop || code == kBlockGreenGateTop || code == kBlockBlueGateTop ||
           code == kBlockGoldGateTop;
}

bool IsBottomHalf(int code)
{
    return code == kBlockRedGateBottom || code == kBlockGreenGateBottom ||
           code == kBlockBlueGateBottom || code == kBlockGoldGateBottom;
}

}  // namespace

// The first crack creates a record with 0 hits, the second raises it to 1 and the third to 2,
// which smashes the brick.
void World::Crack(ZarnPoint p)
{
    IPoint cell = WorldToGrid(p);
    if (GetGrid(cell.x, cell.y) != kBlockBrick) return;
    for (int i = 0; i < crackedBricks.GetCount(); i++)
    {
        struct Crack* record = crackedBricks[i];
        if (!(record->cell == cell)) continue;
        record->hits += 1;
        // Smash deletes this record and shortens the list, so the method must return without
        // touching either again.
        if (record->hits >= 2) Smash(p);
        return;
    }
    using Record = struct Crack;
    Record* record = new Record;
    record->cell = cell;
    record->hits = 0;
    crackedBricks.Add(record);
}

// Breaks the brick at once, however many cracks it has, and drops its crack record so that a later
// brick in the same cell starts fresh.
void World::Smash(ZarnPoint p)
{
    IPoint cell = WorldToGrid(p);
    if (GetGrid(cell.x, cell.y) != kBlockBrick) return;
    ClearCell(cell.x, cell.y);
    GameEffects().PlaySound(&Bundle_Sounds::mSndCrumble, 1.0f, 1.0f);
    // The index stays put after a removal because the next entry moves into that slot.
    for (int i = 0; i < crackedBricks.GetCount();)
    {
        if (crackedBricks[i]->cell == cell)
        {
            delete crackedBricks[i];
            crackedBricks.Remove(i);
        }
        else
        {
            i++;
        }
    }
    ZarnPoint centre = GridToWorld(cell.x, cell.y);
    TerrainEffects::BrickPuff(*this, centre);
    TerrainEffects::Debris(*this, centre, false, 1.0f, 1.0f, 1.0f);
}

// Opens the gate at the point if the robot can pay for it, and returns whether it did. A keycard
// is only checked and stays with the robot; a gold gate uses up one key.
bool World::PushWall(ZarnPoint p)
{
    IPoint cell = WorldToGrid(p);
    if (!IsInsideGrid(cell.x, cell.y) || !robot) return false;
    int code = GetGrid(cell.x, cell.y);
    int keycard = KeycardOf(code);
    if (keycard >= 0)
    {
        if (!robot->HasApp(keycard)) return false;
    }
    else if (code == kBlockGoldGateTop || code == kBlockGoldGateBottom)
    {
        if (robot->goldKeys < 1) return false;
        robot->goldKeys -= 1;
    }
    else
    {
        return false;
    }
    // The parity test relies on coloured top halves having even codes; gold halves are named
    // explicitly and never reach it. The other half is then taken from the cell directly below or
    // above.
    bool pushedTop = code == kBlockGoldGateTop || (code != kBlockGoldGateBottom && code % 2 == 0);
    IPoint top = pushedTop ? cell : IPoint(cell.x, cell.y - 1);
    IPoint bottom = pushedTop ? IPoint(cell.x, cell.y + 1) : cell;

    int id = SwitchIdAt(cell.x, cell.y);
    if (id != 0) Activate(id, cell);
    GameEffects().PlaySound(&Bundle_Sounds::mSndOpenDoor, 1.0f, 1.0f);
    // Read only after Activate, which may already have opened halves carrying the id. Such a cell
    // no longer holds a gate code, so it is skipped and gets no second sliding piece. A missing
    // partner half is skipped the same way.
    int topCode = GetGrid(top.x, top.y);
    if (IsTopHalf(topCode))
    {
        ClearCell(top.x, top.y);
        TerrainEffects::SlidingPiece(*this, TerrainEffects::BlockSprite(topCode),
                                     GridToWorld(top.x, top.y), ZarnPoint(0.0f, -2.0f), 20);
    }
    int bottomCode = GetGrid(bottom.x, bottom.y);
    if (IsBottomHalf(bottomCode))
    {
        ClearCell(bottom.x, bottom.y);
        TerrainEffects::SlidingPiece(*this, TerrainEffects::BlockSprite(bottomCode),
                                     GridToWorld(bottom.x, bottom.y), ZarnPoint(0.0f, 2.0f), 20);
    }
    return true;
}

// A cell holds at most one queued explosion, and the first keeps its countdown even if a later
// request is shorter. A delay of -1 asks for 10 plus a random amount.
void World::Explode(int column, int row, int delay)
{
    IPoint cell(column, row);
    for (int i = 0; i < exploders.GetCount(); i++)
        if (exploders[i]->cell == cell) return;
    // Drawn after the duplicate check, so a rejected request doesn't advance the physics random
    // sequence.
    int countdown = delay == -1 ? 10 + gPhysicsRand.Get(5) : delay;
    exploders.Add(new Exploder{cell, countdown});
}

// Starts a burner unless one in the objects list already began on this cell. The match is on
// originCell, not on the burner's current position.
void World::Melt(int column, int row)
{
    IPoint cell(column, row);
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* object = static_cast<Player*>(objects[i]);
        if (object->typeId != kTypeAcidBurner) continue;
        if (static_cast<AcidBurner*>(object)->originCell == cell) return;
    }
    AcidBurner* burner = new AcidBurner;
    burner->originCell = cell;
    burner->position = GridToWorld(column, row);
    objects.Add(burner);
}
