// Test helpers of the level library (see online_test_support.h).
#include "online/online_test_support.h"

#include <algorithm>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "game/world/game_state.h"
#include "levels/level_file.h"
#include "levels/levels_links.h"
#include "online/my_levels.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "levels/level_world_support.h"

namespace onlinetest
{

// The result is the file's bytes in memory; nothing is written until a test passes them to
// WriteFile. The width goes into the world itself, so two calls that differ only in width give
// different level content.
std::string ZibbleLevel(std::string const& name, std::vector<std::string> const& tags, int width,
                        bool session)
{
    LevelFileParts parts;
    parts.world = levelstest::MinimalWorld(width, 2);
    parts.name = name;
    parts.tags = tags;
    parts.hasMarker = true;
    parts.hasSession = session;
    return WriteLevelFile(parts);
}

// The Sync calls fix the byte layout of the header chunk, so their order and types must stay as
// they are. The chunk has to be closed before the world syncs, because the world follows the
// header rather than lying inside it.
std::string WumbleLevel(std::string const& name, long long tags, int headerValue, int width,
                        int version)
{
    levelstest::FreshWorld world;
    levelstest::FillEveryKind(*world);
    world->rawTime = width;  // another width, other content
    SaveGame save;
    save.SetVersion(version);
    save.Saving(String());
    save.StartChunk();
    int value = headerValue;
    save.Sync(&value);
    String stored(name.c_str());
    save.Sync(&stored);
    save.Sync(&tags);
    int fourth = 4;
    save.Sync(&fourth);
    bool fifth = true;
    save.Sync(&fifth);
    bool sixth = false;
    save.Sync(&sixth);
    int seventh = 7;
    save.Sync(&seventh);
    save.EndChunk();
    world->Sync(save);
    IOBuffer data;
    // The version goes in front of the committed save data as a plain integer.
    data.WriteInt(version);
    save.Commit(data);
    // The length is passed along so that zero bytes inside the data do not cut the string short.
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

std::string ReadFile(char const* path)
{
    return ReadWholeFile(String(path));
}

void WriteFile(char const* path, std::string const& bytes)
{
    IOBuffer out;
    // With empty input the raw write is skipped, but the commit below still runs with an empty
    // buffer.
    if (!bytes.empty()) out.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    out.CommitFile(path);
}

bool Exists(char const* path)
{
    return DoesFileExist(String(path));
}

std::vector<std::string> MyLevelFiles()
{
    Array<String> files;
    EnumDirectoryFiles(String(kMyLevelsFolder), files);
    std::vector<std::string> out;
    for (int i = 0; i < files.Size(); ++i) out.push_back(GetFilenameFromPath(files[i]).c());
    // Sorting lets a test compare the list without depending on the order in which the folder is
    // enumerated.
    std::sort(out.begin(), out.end());
    return out;
}

// The home is entered first, so that the application created afterwards already runs inside it.
LibraryHome::LibraryHome()
{
    home = testhome::Enter();
    OS_Core::InstallEngineLink();
    app = std::make_unique<apptest::TestApp>();
    InstallLevelsLinks();
}

// The application is destroyed before the game globals are reset, the reverse of building up.
LibraryHome::~LibraryHome()
{
    app.reset();
    ResetGameGlobals();
}

}  // namespace onlinetest
