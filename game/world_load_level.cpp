// Loading a level into a new world: the current form through the level layer, the older form
// (a SaveGame container) through World::Sync, then the grid's block codes turned into objects.
// Also the older form's content hash, which seeds the physics generator so that recorded runs
// replay identically, and the placeholder world of a level that can't be played.
#include <cstdint>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/block_codes.h"
#include "game/bubbler.h"
#include "game/crate.h"
#include "game/game_links.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/robot.h"
#include "game/teleporter_telematic.h"
#include "game/world.h"
#include "game/wumble.h"

namespace
{

// The FNV-1a offset basis masked to 30 bits: the hash of an older file with nothing to hash.
constexpr int kEmptyOlderHash = 0x011c9dc5;

// Moves the cursor forward by n bytes, or to the end when n is negative or runs past it.
void SkipBytes(IOBuffer& data, int n)
{
    if (n < 0 || n > data.GetBytesLeft())
        data.SeekEnd();
    else
        data.FastForward(n);
}

bool Exhausted(IOBuffer& data)
{
    return data.IsAtEnd() || data.GetData() == nullptr || data.IsError();
}

// Puts the objects, which the grid has just made, at the front of the list in reverse order,
// as inserting each at index 0 in turn would, moving the list's entries up once rather than once
// per object.
void PutInFront(ObjectManager& objects, std::vector<Player*> const& made)
{
    int const count = objects.GetCount();
    int const added = static_cast<int>(made.size());
    if (added == 0) return;
    for (Player* object : made) objects.AddNew(object);  // the room, filled below
    for (int i = count - 1; i >= 0; i--) objects[i + added] = objects[i];
    for (int i = 0; i < added; i++) objects[i] = made[static_cast<size_t>(added - 1 - i)];
}

}  // namespace

void SkipSaveGameChunk(IOBuffer& data)
{
    // An explicit work list of children still to skip at each level, so a deep tree never
    // deepens the call stack.
    std::vector<int> pending;
    pending.push_back(1);
    while (!pending.empty())
    {
        if (pending.back() == 0)
        {
            pending.pop_back();
            continue;
        }
        if (Exhausted(data)) return;
        pending.back()--;
        SkipBytes(data, data.ReadInt());
        int children = data.ReadInt();
        if (children > 0) pending.push_back(children);
    }
}

int HashOlderLevelContent(IOBuffer& data)
{
    data.SeekBeginning();
    if (data.GetLength() < 13 || data.GetData() == nullptr) return kEmptyOlderHash;
    data.ReadInt();  // the version
    SkipBytes(data, data.ReadInt());
    int children = data.ReadInt();
    if (children > 0) SkipSaveGameChunk(data);
    if (data.GetBytesLeft() <= 0) return kEmptyOlderHash;
    uint32_t hash = Fnv1a(data.GetData() + data.GetCursor(),
                          static_cast<size_t>(data.GetLength() - data.GetCursor()));
    return static_cast<int>(hash & 0x3fffffffu);
}

void World::LoadLevel(String path, bool builtIn)
{
    if (!LoadZibbleLevel(path))
    {
        // The older form. The file is read once; the container and the content hash both use
        // it. (A file larger than any level was refused above, unread.)
        IOBuffer data;
        if (!path.IsUnset()) data.SetFileSource(path.c());
        String refusal = ReadOlderLevel(data, builtIn);
        // A missing, damaged or other-version file, or one without a grid, would read as an
        // empty world; show why instead.
        if (refusal.Len() > 0) RefuseLevel(refusal);
    }
    // Either form: the robot settles, the view starts afresh and the level's music plays.
    if (robot && !scratch) robot->FixPosition(true);
    zoomAnimating = true;
    zoom = 1.0f;
    zoomStep = 0.005f;
    flash = 0.0f;
    shake = 0.0f;
    messageTime = 0.0f;
    if (musicTrack >= 4) musicTrack = 0;
    if (!scratch)
    {
        StartMusic();
        GameReplay().RecorderLevelStarted(*this, path, builtIn);
    }
}

String World::ReadOlderLevel(IOBuffer& data, bool builtIn)
{
    SaveGame save;
    save.SetVersion(builtIn ? 1 : 16);
    String refusal;
    if (data.GetLength() <= 0)
    {
        refusal = "the file can't be read";
    }
    else
    {
        data.SeekBeginning();
        int version = data.ReadInt();
        data.SeekBeginning();
        if (version != save.GetVersion())
            refusal = "the level's version is wrong";
        else if (!save.Loading(data))
            refusal = "the file is damaged";
    }
    levelSeed = HashOlderLevelContent(data);
    gPhysicsRand.Seed(levelSeed);
    // A quiet load (the old-level upgrade) leaves the running game's songs alone.
    if (!scratch) GameShellMusic().UnloadLevelSongs();
    if (refusal.Len() > 0) return refusal;

    // The first child of the root (the level's header) is not the world's.
    save.StartChunk();
    save.EndChunk();
    Sync(save);
    if (syncRefusal.Len() > 0) return syncRefusal;
    PositionPlayers(true);
    if (robot) respawnPoint = robot->position;
    respawnTrack = musicTrack;
    return String();
}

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

    for (int column = 0; column < gridWidth; column++)
    {
        for (int row = 0; row < gridHeight; row++)
        {
            uint32_t* word = GetGridPtr(column, row);
            int code = static_cast<int>(*word & Cell::kBlockCode);
            bool keepBlock = false;
            bool addFirst = true;
            bool addLast = false;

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
                code == kBlockBeltLeft || code == kBlockColumn || code == kBlockOpen ||
                code == kBlockPlatform)
            {
                *word |= Cell::kSurfaceBit;
                bool top = row > 0 ? GetGrid(column, row - 1) != kBlockColumn : physicsVersion >= 2;
                if (code == kBlockColumn && top) *word = (*word & ~Cell::kColumnField) | (1u << 17);
            }

            if (!object) continue;
            if (!keepBlock) SetGrid(column, row, 0);
            object->position = GridToWorld(column, row);
            int type = object->typeId;
            bool checked = type == kTypeTelematic || type == kTypeTelematicSlot ||
                           type == kTypeTelepad || type == kTypeGunTarget ||
                           (type == kTypeMonsterEnergy && physicsVersion >= 2);
            if (checked && IsPlayerAlreadyHere(type, object->position))
            {
                delete object;
                continue;
            }
            if (addLast)
                last.push_back(object);
            else if (addFirst)
                first.push_back(object);
            else
                objects.AddNew(object);
        }
    }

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
    for (int i = 0; i < objects.GetCount();)
    {
        Player* o = static_cast<Player*>(objects[i]);
        if (o && o->typeId == kTypeTelematic) static_cast<Telematic*>(o)->AddCrystal(0);
        if (o && o->typeId == kTypeTelepad)
        {
            pads.push_back(o);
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
    while (pausedObjects.GetCount() > 0)
    {
        Player* object = pausedObjects[0];
        pausedObjects.Remove(0);
        if (object->IsHeapOwned()) delete object;
    }
    pendingPauses = PointerList<Player*>();
    robot = nullptr;
    goal = nullptr;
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

    InitializeGrid(1, 1);
    Robot* newRobot = new Robot;
    Wumble* placeholderGoal = new Wumble;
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
