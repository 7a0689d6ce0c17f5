// Stand-ins for the level readers and writers that the game session calls and that are still
// being written elsewhere: each says on the console that it is not there and does the least.
// Delete this file once the real bodies are merged.
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "game/world.h"
#include "levels/level_file.h"
#include "levels/levels_links.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

// Needed by Game; body comes with oldsave.
void World::LoadLevel(String path, bool builtIn)
{
    if (LoadZibbleLevel(path)) return;
    gConsole.Out("World::LoadLevel: the older level form is not read yet (%s)", path.c());
}

// Needed by Game; body comes with oldsave.
void World::Sync(SaveGame& save)
{
    gConsole.Out("World::Sync: the older save form is not written or read yet");
}

// Needed by Game; body comes with oldsave.
int HashLevelContent(String path)
{
    IOBuffer file;
    file.SetFileSource(path.c());
    if (!IsLevelFile(file.GetData(), file.GetLength())) return 0x011c9dc5;
    LevelFileParts parts;
    std::string bytes(file.GetData(), static_cast<size_t>(file.GetLength()));
    if (!ReadLevelFile(bytes, parts, nullptr)) return 0;
    return static_cast<int>(LevelContentHash(parts.world) & 0x3fffffffu);
}

// Needed by Game; body comes with levelmsg.
std::string WriteWorld(World& world, uint32_t seed, std::vector<std::string>* objectMessages)
{
    gConsole.Out("WriteWorld: the world message is not written yet");
    return std::string();
}

// Needed by Game; body comes with levelmsg.
bool ReadWorld(World& world, std::string const& message, std::string* error)
{
    if (error) *error = "the world reader is not there yet";
    return false;
}

// Needed by Game; body comes with levelmsg.
bool LevelsGameLink::LoadZibbleLevel(World& world, String const& path)
{
    return false;
}

// Needed by Game; body comes with levelmsg.
LevelsGameLink& LevelsLink()
{
    static LevelsGameLink link;
    return link;
}

// Needed by Game; body comes with levelmsg.
void InstallLevelsLinks()
{
    InstallGameLevelsLink(&LevelsLink());
}
