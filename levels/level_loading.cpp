#include "levels/level_loading.h"

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/older_level.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

namespace
{

// Reads the whole file at path; an empty string for a missing or empty file, or one larger than
// any level (of which no more than one byte past the largest level is read).
std::string ReadLevelBytes(String const& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kLevelFileMaxBytes + 1) || bytes.size() > kLevelFileMaxBytes)
        return std::string();
    return bytes;
}

// The version in an older file's first four bytes (little-endian).
int OlderVersion(std::string const& bytes)
{
    int version = 0;
    for (int i = 3; i >= 0; i--)
        version = (version << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return version;
}

// Runs read on a scratch world of physics 2 that plays nothing. The scratch world shares the
// process's globals with the running game: the world pointer and both random generators are
// put back afterwards, and a quiet load leaves the song players and the recorder alone.
template <typename Read>
void WithScratchWorld(Read read)
{
    World* running = gWorld;
    ZarnRandom physics = gPhysicsRand;
    ZarnRandom looks = gRandom;
    {
        World* scratch = new World;
        scratch->physicsVersion = 2;
        scratch->scratch = true;
        scratch->controlsMusic = false;
        gRandom.Seed(1);
        read(*scratch);
        // A load hands the music to the world; a scratch world never plays it.
        scratch->controlsMusic = false;
        delete scratch;
    }
    gWorld = running;
    gPhysicsRand = physics;
    gRandom = looks;
}

}  // namespace

void LoadLevelInto(World& world, String path, bool builtIn)
{
    if (GetFileSize(path) > static_cast<long long>(kLevelFileMaxBytes))
    {
        // Refused as a level file, unread.
        LoadZibbleLevel(world, path);
    }
    else
    {
        // The file is read once: as a level file, else in the older form, whose container and
        // content hash both use it.
        IOBuffer data;
        if (!path.IsUnset()) data.SetFileSource(path.c());
        if (!LoadZibbleLevel(world, data))
        {
            String refusal = ReadOlderLevel(world, data, builtIn);
            // A missing, damaged or other-version file, or one without a grid, would read as an
            // empty world; show why instead.
            if (refusal.Len() > 0) world.RefuseLevel(refusal);
        }
    }
    world.StartLoadedLevel(path, builtIn);
}

int HashLevelContent(String path)
{
    std::string bytes = ReadLevelBytes(path);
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
    std::string bytes = ReadLevelBytes(path);
    if (bytes.size() < 5 || IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        if (message) *message = "not a .wumble level";
        return false;
    }
    int const version = OlderVersion(bytes);
    bool ok = false;
    WithScratchWorld([&](World& scratch) {
        LoadLevelInto(scratch, path, version == 1);
        if (scratch.robot && !scratch.refused && scratch.syncRefusal.Len() == 0 &&
            scratch.gridWidth >= 1 && scratch.gridHeight >= 1)
        {
            world = WriteWorld(scratch, static_cast<uint32_t>(scratch.levelSeed), nullptr);
            ok = true;
        }
    });
    if (!ok && message) *message = "the level can't be read";
    return ok;
}

bool CheckLevelBytes(std::string const& bytes, std::string* reason)
{
    std::string refusal;
    if (bytes.size() > kLevelFileMaxBytes)
        refusal = "the file is too large";
    else if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        if (ReadLevelFile(bytes, parts, &refusal))
            WithScratchWorld([&](World& scratch) { ReadWorld(scratch, parts.world, &refusal); });
    }
    else
    {
        IOBuffer data;
        data.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        int const version = OlderVersion(bytes);
        WithScratchWorld(
            [&](World& scratch) { refusal = ReadOlderLevel(scratch, data, version == 1).c(); });
    }
    if (refusal.empty()) return true;
    if (reason) *reason = refusal;
    return false;
}
