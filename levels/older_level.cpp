#include "levels/older_level.h"

#include <cstdint>
#include <vector>

#include "engine/zarn_hash.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/world.h"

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

// Moves data's cursor over one stored SaveGame chunk and its descendants.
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

}  // namespace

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

String ReadOlderLevel(World& world, IOBuffer& data, bool builtIn)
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
    world.levelSeed = HashOlderLevelContent(data);
    gPhysicsRand.Seed(world.levelSeed);
    // A quiet load (the old-level upgrade) leaves the running game's songs alone.
    if (!world.scratch) GameShellMusic().UnloadLevelSongs();
    if (refusal.Len() > 0) return refusal;

    // The first child of the root (the level's header) is not the world's.
    save.StartChunk();
    save.EndChunk();
    world.Sync(save);
    if (world.syncRefusal.Len() > 0) return world.syncRefusal;
    world.PositionPlayers(true);
    if (world.robot) world.respawnPoint = world.robot->position;
    world.respawnTrack = world.musicTrack;
    return String();
}
