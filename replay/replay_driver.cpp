// The replay driver (see replay_driver.h).
#include "replay/replay_driver.h"
#include "replay/replay_viewer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_iobuffer.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "replay/internal/replay_state.h"
#include "replay/recording_list.h"
#include "replay/recording_writer.h"
#include "replay/replay.h"

namespace
{

// The input's key injection while a replay runs.
class ReplayKeyInject : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override
    {
        char* previous = nullptr;
        if (gInputPtr)
        {
            int c = gInputPtr->current;
            if (keys == gInputPtr->keys[c]) previous = gInputPtr->keys[1 - c];
        }
        ReplayKeys(keys, previous);
    }
};

ReplayKeyInject gKeyInject;

bool CanOpen(std::string const& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// A copy name from the recording: "levels/" and a plain file name, or a plain file name.
bool IsSafeCopyName(std::string const& name)
{
    std::string file = name.compare(0, 7, "levels/") == 0 ? name.substr(7) : name;
    return IsPlainFileName(FromStdString(file));
}

}  // namespace

bool IsLevelHashText(std::string const& text)
{
    if (text.empty() || text.size() > 8) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

void ApplyReplayResolution(std::string const& resolution)
{
    int w = 0, h = 0;
    if (std::sscanf(resolution.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        gReplayCameraWidth = static_cast<float>(w);
}

void StartReplay()
{
    char const* path = std::getenv("QJT_REPLAY");
    if (!path || !path[0]) return;
    if (!ReplayOpen(path))
    {
        std::fflush(stdout);
        _exit(2);
    }
    ApplyReplayResolution(ReplayHeaderText("resolution"));
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(new ReplayDriver());
}

std::string LevelCopyPath()
{
    std::string hash = ReplayHeaderText("level_hash");
    if (IsLevelHashText(hash))
    {
        std::string zibble = gReplayDir + "/levels/" + hash + ".zibble";
        if (CanOpen(zibble)) return zibble;
    }
    std::string copy = ReplayHeaderText("level_copy");
    if (!IsSafeCopyName(copy)) return std::string();
    return gReplayDir + "/" + copy;
}

std::string RecordedLevelPath()
{
    std::string level = ReplayHeaderText("level_file");
    std::string hash = ReplayHeaderText("level_hash");
    if (!IsLevelHashText(hash) || !IsReadableLevelPath(level)) return std::string();
    if (GetFileSize(FromStdString(level)) > static_cast<long long>(kLevelFileMaxBytes))
        return std::string();
    uint32_t recorded = static_cast<uint32_t>(std::strtoul(hash.c_str(), nullptr, 16));
    if (static_cast<uint32_t>(HashLevelContent(FromStdString(level))) != recorded)
        return std::string();
    return level;
}

std::string ReplayLevelCopy()
{
    // The viewer plays the level it was given (downloaded, or the copy it read when opening).
    if (gViewer) return ReplayViewerLevel();
    std::string path = LevelCopyPath();
    if (ReplayEnvOn("QJT_REPLAY_LEVEL"))
    {
        path = std::getenv("QJT_REPLAY_LEVEL");
    }
    else if (path.empty() || !DoesFileExist(FromStdString(path)))
    {
        // No copy beside the recording (the game keeps none of a built-in level): the level at
        // the recorded path is played when its content is still the recorded one.
        std::string recorded = RecordedLevelPath();
        if (!recorded.empty())
        {
            std::printf("REPLAY   level: %s (no copy beside the recording; unchanged since)\n",
                        recorded.c_str());
            std::fflush(stdout);
            path = recorded;
        }
    }
    // A file larger than any level is refused at once, unread.
    std::string bytes;
    if (!path.empty() &&
        GetFileSize(FromStdString(path)) > static_cast<long long>(kLevelFileMaxBytes))
    {
        ReplayFinish(false, "level copy %s is larger than any level (%zu bytes at most)",
                     path.c_str(), kLevelFileMaxBytes);
        return bytes;
    }
    if (!path.empty()) ReadWholeFile(FromStdString(path), bytes, kLevelFileMaxBytes + 1);
    if (bytes.size() > kLevelFileMaxBytes)
    {
        ReplayFinish(false, "level copy %s is larger than any level (%zu bytes at most)",
                     path.c_str(), kLevelFileMaxBytes);
        return std::string();
    }
    if (bytes.empty()) ReplayFinish(false, "level copy %s is missing", path.c_str());
    return bytes;
}

String ReplayLevelAtRecordedPlace(std::string const& bytes)
{
    // The recorded path came from the file: it is never written to. The game names the
    // replay's own copy, which holds the same bytes.
    return String(kReplayLevelPath);
}

void ApplyReplayGameType()
{
    int type = std::atoi(ReplayHeaderText("game_type", "-1").c_str());
    if (type >= 0) LevelsShell().SetGameType(type);
}

String ReplaySaveFileName(int n)
{
    return FromStdString("replay_" + std::to_string(n) + ".sav");
}

namespace
{

// The name of the save the game makes next, made again only when the number changes (the driver
// names it on every update).
String const& NextSaveName()
{
    static int aNumber = -1;
    static String aName;
    if (gReplaySaveNumber + 1 != aNumber)
    {
        aNumber = gReplaySaveNumber + 1;
        aName = ReplaySaveFileName(aNumber);
    }
    return aName;
}

}  // namespace

void ReplayRedoBetweenSave(ReplayDriver& driver)
{
    if (!driver.HasGame()) return;
    gReplayWantBetweenSave = false;
    uint64_t i = gReplayNext;
    driver.SaveRunningGame();
    gReplayNext += 1;
    int32_t recorded = i < gReplayRecords.size() ? gReplayRecords[i].saveNumber : 0;
    if (recorded == gReplaySaveNumber)
        LookAhead();
    else
        ReplayFinish(false, "save %d was redone as save %d", recorded, gReplaySaveNumber);
}

void ReplayCheckStall()
{
    if (gReplayDriverFrame - gReplayLastProgressFrame < 1201) return;
    std::string next =
        gReplayNext < gReplayRecords.size() ? RecordLine(gReplayRecords[gReplayNext]) : "(end)";
    ReplayFinish(false,
                 "the replay stalled after %d matched updates; the recording continues with \"%s\"",
                 gReplayUpdatesMatched, next.c_str());
}

void ReplayDriver::Update()
{
    if (!gAppPtr || !gAppPtr->mLoadComplete) return;
    frames += 1;
    gReplayDriverFrame = frames;
    if (frames == 30) GoIdle();
    if (frames == 90) StartLevel();
    if (frames < 91) return;
    if (HasGame() && gReplayWantRestore == 0) SetGameSaveName(NextSaveName());
    while (HasGame() && gReplayWantBetweenSave && gViewerStopped.empty() && !gViewerDone)
    {
        SetGameSaveName(ReplaySaveFileName(gReplaySaveNumber + 1));
        ReplayRedoBetweenSave(*this);
    }
    if (gReplayWantRestore != 0 && restoreWait < 0)
    {
        if (HasGame()) SetGameSaveName(String(""));
        gReplayNext += 1;
        GoIdle();
        restoreWait = 29;
        return;
    }
    if (restoreWait > 0)
    {
        restoreWait -= 1;
        if (restoreWait != 0) return;
        restoreWait = -1;
        ApplyReplayGameType();
        String save = ReplaySaveFileName(gReplayWantRestore);
        gReplayWantRestore = 0;
        ResumeGame(String(kReplayLevelPath), save);
        gReplayLastProgressFrame = gReplayDriverFrame;
    }
    if (restoreWait < 0) ReplayCheckStall();
}

void ReplayDriver::StartLevel()
{
    String levelPath;
    {
        // The copy is stored as the replay's level and read back from there; what was read
        // here is freed first, so that the reading reuses its memory.
        std::string bytes = ReplayLevelCopy();
        if (bytes.empty()) return;
        IOBuffer buffer;
        buffer.SetMemorySource(bytes.data(), static_cast<int>(bytes.size()));
        buffer.CommitFile(kReplayLevelPath);
        levelPath = ReplayLevelAtRecordedPlace(bytes);
    }
    ApplyReplayGameType();
    if (gInputPtr) gInputPtr->SetKeyInjectLink(&gKeyInject);
    StartGame(levelPath, ReplaySaveFileName(1), String(kReplayLevelPath),
              ReplayHeaderText("level_version") == "old");
    gReplayLastProgressFrame = gReplayDriverFrame;
}

// The running game is the level session's Game (gGame).
bool ReplayDriver::HasGame()
{
    return gGame != nullptr;
}

void ReplayDriver::SetGameSaveName(String const& name)
{
    // The name is set on every update. The game takes the text when it differs, and also when
    // it is the same byte for byte: a String shares its text when copied, so from then on the
    // game holds this very text and there is nothing to compare.
    if (!gGame) return;
    String& held = gGame->saveName;
    if (held.c() == name.c()) return;
    bool const same = held.Len() == name.Len() &&
                      std::memcmp(held.c(), name.c(), static_cast<size_t>(name.Len())) == 0;
    if (same || !(held == name)) held = name;
}

void ReplayDriver::SaveRunningGame()
{
    if (gGame) gGame->Save();
}

void ReplayDriver::GoIdle()
{
    // Ends the game and its world; a game with a save name saves as it goes.
    if (!gGame) return;
    Game* game = gGame;
    game->Kill();
    if (gAppPtr) gAppPtr->RemoveCPU(game);
    delete game;
}

void ReplayDriver::StartGame(String levelPath, String saveName, String levelFile, bool oldVersion)
{
    GoIdle();
    Game* game = new Game();
    game->levelPath = levelPath;
    game->saveName = saveName;
    World* world = new World();
    game->AddCPU(world);
    LoadLevelInto(*world, levelFile, oldVersion);
    if (gAppPtr) gAppPtr->AddCPU(game);
}

void ReplayDriver::ResumeGame(String levelPath, String saveName)
{
    GoIdle();
    gTempSaveName = saveName;
    Game* game = new Game();
    game->levelPath = levelPath;
    // A restore whose save file is missing starts the level afresh; the replay then fails at
    // the recording's restore.
    if (!DoesFileExist(String("sandbox://") + saveName) || !game->Load())
        game->StartLevel(levelPath);
    if (gAppPtr) gAppPtr->AddCPU(game);
}
