#include "levels/level_loading.h"

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "game/robot.h"
#include "game/world.h"
#include "levels/level_file.h"
#include "levels/world_message.h"

namespace
{

// Reads the whole file at path; an empty string for a missing or empty file.
std::string ReadWholeFile(String const& path)
{
    IOBuffer data;
    if (!path.IsUnset()) data.SetFileSource(path.c());
    if (data.GetLength() <= 0 || !data.GetData()) return std::string();
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

}  // namespace

int HashLevelContent(String path)
{
    std::string bytes = ReadWholeFile(path);
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        if (!ReadLevelFile(bytes, parts, nullptr)) return 0;
        return static_cast<int>(LevelContentHash(parts.world) & 0x3fffffffu);
    }
    IOBuffer data;
    if (!bytes.empty()) data.SetMemorySource(bytes.data(), static_cast<int>(bytes.size()));
    return HashOlderLevelContent(data);
}

bool UpgradeWumbleWorld(String path, std::string& world, std::string* message)
{
    std::string bytes = ReadWholeFile(path);
    if (bytes.size() < 5 || IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        if (message) *message = "not a .wumble level";
        return false;
    }
    int version = 0;
    for (int i = 3; i >= 0; i--) version = (version << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);

    // The scratch world shares the process's globals with the running game: the world pointer
    // and both random generators are put back afterwards, and the quiet load leaves the song
    // players and the recorder alone.
    World* running = gWorld;
    ZarnRandom physics = gPhysicsRand;
    ZarnRandom looks = gRandom;

    bool ok = false;
    {
        World* scratch = new World;
        scratch->physicsVersion = 2;
        scratch->scratch = true;
        scratch->controlsMusic = false;
        gRandom.Seed(1);
        scratch->LoadLevel(path, version == 1);
        // The load hands the music to the world; a scratch world never plays it.
        scratch->controlsMusic = false;
        if (scratch->robot && !scratch->refused && scratch->syncRefusal.Len() == 0 &&
            scratch->gridWidth >= 1 && scratch->gridHeight >= 1)
        {
            world = WriteWorld(*scratch, static_cast<uint32_t>(scratch->levelSeed), nullptr);
            ok = true;
        }
        delete scratch;
    }

    gWorld = running;
    gPhysicsRand = physics;
    gRandom = looks;
    if (!ok && message) *message = "the level can't be read";
    return ok;
}
