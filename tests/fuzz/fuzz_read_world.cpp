// Reading a world from bytes: a level file (when the bytes are one) or a bare world message,
// into a fresh world; a world that reads is written back. The reader must refuse damaged input
// with a message and never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string bytes(reinterpret_cast<char const*>(data), size);
    ResetGameGlobals();
    auto* world = new World;
    std::string message;
    LevelFileParts parts;
    bool ok = true;
    std::string const* worldPart = &bytes;
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        ok = ReadLevelFile(bytes, parts, &message);
        worldPart = &parts.world;
    }
    if (ok && ReadWorld(*world, *worldPart, &message))
        WriteWorld(*world, static_cast<uint32_t>(world->levelSeed));
    gWorld = world;
    delete world;
    return 0;
}
