// A level just read into a new world (by the level layer, levels/level_loading.h): the grid's
// block codes turned into objects, the start of play, and the placeholder world of a level that
// can't be played.
#include <cstdint>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_random.h"
#include "game/devices/crate.h"
#include "game/effects/bubbler.h"
#include "game/game_links.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// Puts the objects, which the grid has just made, at the front of the list in reverse order,
// as inserting each at index 0 in turn would, moving the list's entries up once rather than once
// per object.
void PutInFront(ObjectManager& objects, std::vector<Player*> const& made)
{
    int const count = objects.GetCount();
    int const added = static_cast<int>(made.size());
    if (added == 0) return;
    // These entries only grow the list; the two loops below overwrite them, so their order here
    // doesn't matter.
    for (Player* object : made) objects.AddNew(object);  // the room, filled below
    // Runs from the back because source and target overlap: with 5 old entries and 2 new ones,
    // entry 4 moves to 6 first. Going upwards would overwrite entries not yet moved.
    for (int i = count - 1; i >= 0; i--) objects[i + added] = objects[i];
    // Made as A, B, C, the objects end up as C, B, A at indexes 0 to 2.
    for (int i = 0; i < added; i++) objects[i] = made[static_cast<size_t>(added - 1 - i)];
}

}  // namespace

// Called once the grid's objects exist. A scratch world gets the view reset too, but its robot
// isn't settled, and it starts neither music nor a recording.
void World::StartLoadedLevel(String const& path, bool builtIn)
{
    // Either form: the robot settles, the view starts afresh and the level's music plays.
    if (robot && !scratch) robot->FixPosition(true);
    zoomAnimating = true;
    zoom = 1.0f;
    zoomStep = 0.005f;
    flash = 0.0f;
    shake = 0.0f;
    messageTime = 0.0f;
    // Has to come before StartMusic, so that a track of 4 or more starts as track 0.
    if (musicTrack >= 4) musicTrack = 0;
    if (!scratch)
    {
        StartMusic();
        GameReplay().RecorderLevelStarted(*this, path, builtIn);
    }
}

// Compares squared distance, so a match lies within 2 units: offsets (1, 1) give 2 and match, (2,
// 1) give 5 and don't. Only the main list is searched, not the objects PositionPlayers still holds
// back.
bool World::IsPlayerAlreadyHere(int type, ZarnPoint p)
{
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* o = static_cast<Player*>(objects[i]);
        if (!o || o->typeId != type) continue;
        float dx = o->position.x - p.x;
        float dy = o->position.y - p.y;
        if (dx * dx + dy * dy <= 4.0f) return true;
    }
    return false;
}

void World::PositionPlayers(bool create)
{
    if (!create) return;
    gNoFixing = true;
    computerDoorRegions = RectComplex();
    virusDoorRegions = RectComplex();
    std::vector<Player*> first;
    std::vector<Player*> last;
    bool telematicSeen = false;

    // Column by column, each from the top down. This order decides the order of the object lists,
    // and so the order in which objects are walked later.
    for (int column = 0; column < gridWidth; column++)
    {
        for (int row = 0; row < gridHeight; row++)
        {
            uint32_t* word = GetGridPtr(column, row);
            int code = static_cast<int>(*word & Cell::kBlockCode);
            bool keepBlock = false;
            bool addFirst = true;
            bool addLast = false;

            // Only the lowest cell of a vertical run of goo makes a bubbler, so a run gets one
            // however tall it is.
            if (code == kBlockGoo &&
                (row == gridHeight - 1 || GetGrid(column, row + 1) != kBlockGoo))
            {
                int t = static_cast<int>((*word & Cell::kTileIndex) >> Cell::kTileIndexShift);
                int kind = t >= 188 && t <= 234 ? 0 : (t >= 235 && t <= 281 ? 1 : -1);
                if (kind >= 0)
                {
                    Bubbler* bubbler = new Bubbler;
                    bubbler->position = GridToWorld(column, row);
                    bubbler->countdown = gRandom.Get(100);
                    bubbler->gooKind = kind;
                    // With goo in rows 3 to 6, the bubbler sits at row 6, the search stops at row
                    // 3, and the area reaches from there down to the bubbler.
                    int top = 0;
                    for (int r = 1; r <= row; r++)
                        if (GetGrid(column, r) == kBlockGoo)
                        {
                            top = r;
                            break;
                        }
                    float topY = static_cast<float>(top * kCellSize);
                    bubbler->area =
                        ZarnRect(static_cast<float>(column * kCellSize), topY,
                                 static_cast<float>(kCellSize), bubbler->position.y - topY);
                    // A bubbler lives in its super-grid bucket, not in the object list;
                    // UpdateAmbient runs it from there. Without a bucket nothing would own it, so
                    // it is deleted.
                    PointerList<Object*>* bucket =
                        GetSuperGrid(column / kSuperColumns, row / kSuperRows);
                    if (bucket)
                        bucket->Add(bubbler);
                    else
                        delete bubbler;
                }
            }
            if (code == kBlockComputerDoor)
                computerDoorRegions.Add(static_cast<float>(column), static_cast<float>(row), 1, 1);
            else if (code == kBlockVirusDoor)
                virusDoorRegions.Add(static_cast<float>(column), static_cast<float>(row), 1, 1);

            Player* object = ObjectOfBlock(code, column, row, keepBlock, addFirst, addLast);

            if (code == 38 || code == 43) telematicSeen = true;
            if (code == kBlockBoss) bossBlocks.Add(new IPoint(column, row));
            if (code == kBlockCoinGate) coinGates.Add(new IPoint(column, row));
            if (code == kBlockOneWayLeft || code == kBlockOneWayRight || code == kBlockBeltRight ||
                code == kBlockBeltLeft || code == kBlockZoing || code == kBlockWater ||
                code == kBlockSlow)
            {
                *word |= Cell::kSurfaceBit;
                // On row 0 there is no block above to ask, so the physics version decides.
                bool top = row > 0 ? GetGrid(column, row - 1) != kBlockZoing : physicsVersion >= 2;
                if (code == kBlockZoing && top)
                    *word = (*word & ~Cell::kColumnField) | Cell::kColumnTop;
            }

            if (!object) continue;
            // Done before the duplicate check, so a rejected duplicate's block leaves the grid as
            // well.
            if (!keepBlock) SetGrid(column, row, 0);
            object->position = GridToWorld(column, row);
            int type = object->typeId;
            // Monster energy is checked only from physics 2 on; under physics 1 duplicates of it
            // stay.
            bool checked = type == kTypeTelematic || type == kTypeTelematicSlot ||
                           type == kTypeTelepad || type == kTypeGunTarget ||
                           (type == kTypeMonsterEnergy && physicsVersion >= 2);
            if (checked && IsPlayerAlreadyHere(type, object->position))
            {
                delete object;
                continue;
            }
            // addLast is tested first because addFirst starts out true and may still be set.
            if (addLast)
                last.push_back(object);
            else if (addFirst)
                first.push_back(object);
            else
                objects.AddNew(object);
        }
    }

    // The list is built in a fixed order: these objects reversed, the other entries, the robot,
    // the goal, then the late ones. The telepads move behind them all further down.
    PutInFront(objects, first);
    if (robot)
    {
        objects.Remove(static_cast<Object*>(robot));
        objects.Add(robot);
    }
    if (goal)
    {
        objects.Remove(static_cast<Object*>(goal));
        objects.Add(goal);
    }
    for (Player* object : last) objects.AddNew(object);

    if (telematicSeen) ConnectTeleporters();

    std::vector<Player*> pads;
    // The index stays put after a removal, since the next entry has moved into the freed place.
    for (int i = 0; i < objects.GetCount();)
    {
        Player* o = static_cast<Player*>(objects[i]);
        if (o && o->typeId == kTypeTelematic) static_cast<Telematic*>(o)->AddCrystal(0);
        if (o && o->typeId == kTypeTelepad)
        {
            pads.push_back(o);
            // Only unlinks the pad by its index; pads keeps the pointer until it is added back, in
            // the same relative order.
            objects.PointerList<Object*>::Remove(i);
            continue;
        }
        i++;
    }
    for (Player* pad : pads) objects.Add(pad);

    gNoFixing = false;
    computerDoorRegions.Consolidate();
    virusDoorRegions.Consolidate();
}

void World::RefuseLevel(String const& reason)
{
    gConsole.Out("Level refused: %s", reason.c());
    refused = true;
    // Whatever a partial read left goes.
    objects.Free();
    // Each object leaves the list before it is deleted, and one that isn't heap-owned is only
    // unlinked.
    while (pausedObjects.GetCount() > 0)
    {
        Player* object = pausedObjects[0];
        pausedObjects.Remove(0);
        if (object->IsHeapOwned()) delete object;
    }
    // Dropped without deleting: an object waiting to be parked is still in the main list, which
    // has been freed above.
    pendingPauses = PointerList<Player*>();
    robot = nullptr;
    goal = nullptr;
    // These lists hold separately allocated entries, so each is deleted before its list is
    // replaced by an empty one.
    for (int i = 0; i < exploders.GetCount(); i++) delete exploders[i];
    exploders = PointerList<Exploder*>();
    for (int i = 0; i < bossBlocks.GetCount(); i++) delete bossBlocks[i];
    bossBlocks = PointerList<IPoint*>();
    for (int i = 0; i < coinGates.GetCount(); i++) delete coinGates[i];
    coinGates = PointerList<IPoint*>();
    for (int i = 0; i < crackedBricks.GetCount(); i++) delete crackedBricks[i];
    crackedBricks = PointerList<struct Crack*>();
    bossBlockQueue.Reset();
    keysDue.clear();
    keyedBelts.clear();
    computerDoorRegions = RectComplex();
    virusDoorRegions = RectComplex();

    // One cell is enough to give the robot a valid place at (0, 0), and it must exist before the
    // position is worked out.
    InitializeGrid(1, 1);
    Robot* newRobot = new Robot;
    Wumble* placeholderGoal = new Wumble;
    // Far outside the one-cell grid, so the robot doesn't start on the goal.
    placeholderGoal->position = ZarnPoint(-10000, -10000);
    placeholderGoal->placeholder = true;
    robot = newRobot;
    goal = placeholderGoal;
    objects.Add(newRobot);
    objects.Add(placeholderGoal);
    newRobot->position = GridToWorld(0, 0);
    respawnPoint = newRobot->position;
    camera = newRobot->position;
    goalLost = true;
    AddMessage("THIS LEVEL CAN'T BE PLAYED", reason, 3.0f);
}
