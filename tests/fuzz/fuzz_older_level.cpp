// libFuzzer target: an older-form level (".wumble", a SaveGame container) read into a world, as
// the level layer reads one (ReadOlderLevel): the container, World::Sync and the objects it makes.
// The input is the whole file; a version of 1 in its first four bytes reads it as a built-in level,
// any other as version 16. A refused level must become the one-cell placeholder; a level that reads
// is written back through World::Sync, and the copy is read again into another world. Nothing may
// crash, leak or read out of bounds, and no grid larger than the limit may be made.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "fuzz_check.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/older_level.h"

namespace
{

// Reads the file into a fresh world; the refusal, empty when the level was read.
String Read(World*& world, IOBuffer& file, bool builtIn)
{
    world = new World;
    world->scratch = true;
    return ReadOlderLevel(*world, file, builtIn);
}

void Discard(World* world)
{
    gWorld = world;
    delete world;
    gWorld = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ResetGameGlobals();
    IOBuffer file;
    file.SetMemorySource(const_cast<uint8_t*>(data), static_cast<int>(size));
    int version = 0;
    if (size >= 4) std::memcpy(&version, data, 4);

    World* world = nullptr;
    String refusal = Read(world, file, version == 1);
    if (refusal.Len() > 0)
    {
        world->RefuseLevel(refusal);
        FUZZ_CHECK(world->gridWidth == 1 && world->gridHeight == 1);
        FUZZ_CHECK(world->robot != nullptr && world->goal != nullptr);
        Discard(world);
        return 0;
    }
    FUZZ_CHECK(world->gridWidth >= 1 && world->gridHeight >= 1);
    FUZZ_CHECK(static_cast<int64_t>(world->gridWidth) * world->gridHeight <= kLevelMaxGridCells);
    FUZZ_CHECK(world->robot != nullptr && world->goal != nullptr);

    // Written back as a level of version 16: an empty header chunk, then the world.
    SaveGame out;
    out.SetVersion(16);
    out.Saving(String());
    out.StartChunk();
    out.EndChunk();
    world->Sync(out);
    IOBuffer copy;
    copy.WriteInt(16);
    FUZZ_CHECK(out.Commit(copy));
    Discard(world);

    World* again = nullptr;
    copy.SeekBeginning();
    Read(again, copy, false);
    Discard(again);
    return 0;
}
