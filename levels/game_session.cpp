// The game session: starting, restarting, saving and resuming a level (game_session.h).
#include "levels/game_session.h"

#include <cstdint>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "levels/save_names.h"
#include "levels/session_message.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

Game* gGame = nullptr;
String gTempSaveName;

namespace
{

// The version of a physics-1 game save.
constexpr int kGameSaveVersion = 5;

// The seed and the 57 running values of a generator (its fraction resolution is not saved).
void SyncRandom(SaveGame& save, ZarnRandom& random)
{
    save.Sync(&random.seed);
    save.Sync(&random.j);
    save.Sync(&random.k);
    for (int i = 0; i < ZarnRandom::kTableSize; i++) save.Sync(&random.table[i]);
}

// The first chunk of a game save: game type, level path and content hash.
struct SaveHeader
{
    int gameType = -1;
    String levelPath;
    int contentHash = 0;
};

SaveHeader ReadSaveHeader(SaveGame& save)
{
    SaveHeader header;
    save.StartChunk();
    header.gameType = save.Sync(0);
    save.Sync(&header.levelPath);
    header.contentHash = save.Sync(0);
    save.EndChunk();
    return header;
}

// The full path of a save given as "sandbox://" + name, with the name made safe; the empty
// text for a path outside the sandbox folder (no save lives anywhere else).
String SafeSavePath(String const& path)
{
    if (path.IsUnset() || path.CompareI("sandbox://", 10) != 0) return String();
    return SaveNamePath(String(path.c() + 10));
}

// Moves a refused save out of the way under RefusedSaveName: nothing of it is lost, and the
// next resume does not meet it again.
void SetAside(String const& name)
{
    String safe = SafeSaveName(name);
    String aside = RefusedSaveName(safe);
    String from = String("sandbox://") + safe;
    String to = String("sandbox://") + aside;
    if (RenameFile(from, to))
        gConsole.Out("Save set aside as %s", to.c());
    else
        gConsole.Out("Save could not be set aside: %s", from.c());
}

char const* Text(String const& s)
{
    return s.IsUnset() ? "" : s.c();
}

}  // namespace

Game::Game()
{
    Size();
    gGame = this;
}

Game::~Game()
{
    // Only this session's own world: a session killed when the next one starts (the page's
    // Next level) is deleted after the new session's world has become the current one.
    if (gWorld && gWorld->mParent == this) gWorld->Kill();
    if (gGame == this) gGame = nullptr;
}

void Game::Kill()
{
    CPU::Kill();
    if (gWorld) Save();
}

World* Game::NewWorld()
{
    World* world = new World();
    AddCPU(world);
    return world;
}

void Game::StartLevel(String path)
{
    if (gAppPtr)
    {
        gAppPtr->mPlayCount += 1;
        gConsole.Out("Play Count: %d", gAppPtr->mPlayCount);
        gAppPtr->SaveSettings();
    }
    levelPath = path;
    World* world = NewWorld();
    gConsole.Out("Load Level: [%s]", LogPath(Text(path)).c_str());
    bool builtIn;
    LevelsShellLink& shell = LevelsShell();
    if (shell.WebMenuOn())
    {
        bool exact = path.IsCaseSensitive();
        builtIn = !path.IsUnset() &&
                  (exact ? path.CompareS("data://", 7) : path.CompareI("data://", 7)) == 0;
    }
    else
    {
        builtIn = !shell.CommunityPlay();
    }
    LoadLevelInto(*world, String(Text(path)), builtIn);
}

void Game::RestartLevel()
{
    if (gWorld) gWorld->Kill();
    String path(Text(levelPath));
    StartLevel(path);
}

bool Game::Save()
{
    if (saveName.Len() == 0) return true;
    String path = SaveNamePath(saveName);
    if (path.Len() == 0) return true;
    World* world = gWorld;
    if (world && world->won)
    {
        // A won level keeps no save.
        RemoveFile(path);
        return true;
    }
    bool written;
    if (world && world->physicsVersion >= 2)
    {
        LevelFileParts parts;
        parts.world = WriteWorld(*world, static_cast<uint32_t>(world->levelSeed), nullptr);
        int saveNumber = 0;
        String recording = GameReplay().SaveIdentity(saveNumber);
        unsigned int hash = static_cast<unsigned int>(HashLevelContent(levelPath));
        parts.session =
            WriteSession(*world, LevelsShell().GameType(), levelPath, hash, recording, saveNumber);
        parts.hasSession = true;
        std::string bytes = WriteLevelFile(parts);
        IOBuffer buffer;
        buffer.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        written = buffer.CommitFile(path);
    }
    else
    {
        SaveGame save;
        save.SetVersion(kGameSaveVersion);
        save.Saving(path);
        Sync(save);
        written = save.Commit();
    }
    if (!written)
    {
        // The old save (if any) is still in place: the write goes through a temporary file.
        gConsole.Out("Save failed: %s could not be written", path.c());
        return false;
    }
    GameReplay().Saved(path);
    return true;
}

bool Game::Load()
{
    if (gTempSaveName.Len() == 0) return false;
    String name = SafeSaveName(gTempSaveName);
    String path = String("sandbox://") + name;
    IOBuffer file;
    file.SetFileSource(path.c());
    bool isLevelFile = IsLevelFile(file.GetData(), file.GetLength());
    std::string message;
    LevelSession session;
    bool resumed;
    if (isLevelFile)
        resumed = LoadLevelFileSave(path, session, message);
    else
        resumed = LoadSaveGameSave(path, session, message);
    if (!resumed) RefuseSave(name, message, session.levelPath);
    return resumed;
}

bool Game::LoadLevelFileSave(String const& path, LevelSession& session, std::string& message)
{
    LevelFileParts parts;
    if (!LoadLevelFile(path.c(), parts, &message)) return false;
    // The save's level must be one of the game's before anything of the save is used.
    if (!ReadSessionIdentity(parts.session, session))
    {
        message = "the save is damaged";
        return false;
    }
    if (!IsGameLevelPath(session.levelPath))
    {
        message = "the save names a level outside the game's folders";
        return false;
    }
    World* world = NewWorld();
    World::ResetPhysicsRandom();
    LevelSession read;
    bool ok = ReadWorld(*world, parts.world, &message) &&
              ReadSession(*world, parts.session, read, &message);
    if (!ok)
    {
        world->Kill();
        return false;
    }
    if (read.gameType >= 0) LevelsShell().SetGameType(read.gameType);
    levelPath = read.levelPath;
    GameReplay().LoadedIdentity(read.recordingName, read.saveNumber);
    if (!world->musicOverride) world->controlsMusic = true;
    world->PositionButtons();
    GameReplay().LevelResumed(*world);
    return true;
}

bool Game::LoadSaveGameSave(String const& path, LevelSession& session, std::string& message)
{
    // The header is read from a container of its own: the chunks' values are read once.
    SaveGame peek;
    peek.SetVersion(kGameSaveVersion);
    if (!peek.Loading(path))
    {
        message = DoesFileExist(path) ? "the save is damaged" : "the file can't be read";
        return false;
    }
    SaveHeader header = ReadSaveHeader(peek);
    session.levelPath = header.levelPath;
    if (!IsGameLevelPath(header.levelPath))
    {
        message = "the save names a level outside the game's folders";
        return false;
    }
    SaveGame save;
    save.SetVersion(kGameSaveVersion);
    save.Loading(path);
    World* world = NewWorld();
    World::ResetPhysicsRandom();
    Sync(save);
    save.Commit();
    world->PositionButtons();
    GameReplay().LevelResumed(*world);
    return true;
}

void Game::RefuseSave(String const& name, std::string const& message, String const& savedLevel)
{
    gConsole.Out("Save refused: %s", message.c_str());
    SetAside(name);
    // Start the level afresh: the level this Game was given, else the one the save names when
    // that is a level of the game.
    String level;
    if (levelPath.Len() > 0)
        level = String(Text(levelPath));
    else if (IsGameLevelPath(savedLevel))
        level = String(Text(savedLevel));
    if (level.Len() > 0) StartLevel(level);
}

void Game::Sync(SaveGame& save)
{
    bool saving = save.IsSaving();
    World* world = gWorld;
    LevelsShellLink& shell = LevelsShell();
    GameReplayLink& replay = GameReplay();

    save.StartChunk();
    int gameType = save.Sync(saving ? shell.GameType() : 0);
    if (!saving && gameType >= 0) shell.SetGameType(gameType);
    save.Sync(&levelPath);
    save.Sync(saving ? HashLevelContent(levelPath) : 0);  // read and not used
    if (world)
    {
        if (saving)
        {
            if (world->physicsVersion >= 2) save.Sync(world->physicsVersion);
        }
        else
        {
            // A physics-1 save stores no version: 0 is read past the chunk's end.
            int version = save.Sync(0);
            if (version != 0) world->physicsVersion = version;
        }
    }
    save.EndChunk();

    save.StartChunk();
    if (world) world->Sync(*save.GetNestedSaveGame(String("World")));
    save.EndChunk();

    save.StartChunk();
    SyncRandom(save, gPhysicsRand);
    if (world)
    {
        save.Sync(&world->tick);
        if (!saving) world->lastMainTick = world->tick;
        if (world->physicsVersion > 1) SyncRandom(save, gRandom);
    }
    String recording;
    int saveNumber = 0;
    if (saving) recording = replay.SaveIdentity(saveNumber);
    save.Sync(&recording);
    save.Sync(&saveNumber);
    if (!saving) replay.LoadedIdentity(recording, saveNumber);
    save.EndChunk();
}

bool ResumeSaveExists(String path)
{
    String safe = SafeSavePath(path);
    if (safe.Len() == 0 || !DoesFileExist(safe)) return false;
    String name(safe.c() + 10);
    LevelFileParts parts;
    if (LoadLevelFile(safe.c(), parts, nullptr) && parts.hasSession)
    {
        LevelSession session;
        if (ReadSessionIdentity(parts.session, session))
        {
            if (!IsGameLevelPath(session.levelPath))
            {
                gConsole.Out("Save refused: the save names a level outside the game's folders");
                SetAside(name);
                return false;
            }
            uint32_t now = static_cast<uint32_t>(HashLevelContent(session.levelPath));
            if ((session.contentHash & 0x3fffffffu) == now) return true;
        }
        RemoveFile(safe);
        return false;
    }
    SaveGame save;
    save.SetVersion(kGameSaveVersion);
    if (save.Loading(safe))
    {
        SaveHeader header = ReadSaveHeader(save);
        if (!IsGameLevelPath(header.levelPath))
        {
            gConsole.Out("Save refused: the save names a level outside the game's folders");
            SetAside(name);
            return false;
        }
        if (header.contentHash == HashLevelContent(header.levelPath)) return true;
    }
    RemoveFile(safe);
    return false;
}

void SaveRunningGame(World& world)
{
    if (gGame) gGame->Save();
}

void LevelsGameLink::SaveRunningGame(World& world)
{
    ::SaveRunningGame(world);
}
