// Test helpers of the web menu: a null host that records what the bridge sends, a fake game
// below the bridge and a fake level library above it.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"

namespace webmenutest
{
// The null host, with every call into the page recorded.
class RecordingHost : public WebMenuHost
{
public:
    // One recorded call into the page. SendToBridge picks the replies out of these by fn, so the
    // name must be kept exactly as the bridge passed it.
    struct Sent
    {
        std::string fn;
        std::string text;
        bool show;
    };
    void Call(std::string const& fn, std::string const& argument, bool show) override
    {
        // Recorded first and then passed on to the base class, so what the null host does with a
        // call still happens.
        sent.push_back({fn, argument, show});
        WebMenuHost::Call(fn, argument, show);
    }
    void Show(bool show) override
    {
        shows.push_back(show);
        WebMenuHost::Show(show);
    }
    // Keeps only the latest state and does not call the base class, unlike Call and Show, which
    // keep a history and pass the call on.
    void SetTextInput(bool on) override { textInput = on; }

    std::vector<Sent> sent;
    std::vector<bool> shows;
    bool textInput = false;
};

// The game below the bridge, as plain fields.
class FakeGame : public WebMenuGame
{
public:
    bool SessionExists() override { return session; }
    // Always succeeds and marks the session as running, so SessionExists answers true until
    // Cleanup. Level and save name are joined by a bar: level "a" with save "b" is kept as "a|b".
    bool StartSession(String const& level, String const& saveName) override
    {
        started.push_back(std::string(level.c()) + "|" + saveName.c());
        session = true;
        return true;
    }
    void Cleanup() override
    {
        // Counted even when no session was running, so a test can tell a needless cleanup from
        // none at all.
        ++cleanups;
        session = false;
    }
    void RestartLevel() override { ++restarts; }
    void ClearSessionSaveName() override { ++saveNameCleared; }
    // The path must match an entry of resumeSaves character for character; no file is looked up.
    bool ResumeSaveExists(String const& path) override { return resumeSaves.count(path.c()) > 0; }
    World* CurrentWorld() override { return world; }
    void OpenMapMenu(World&) override { ++mapMenus; }
    std::vector<PowerupIcon> FillPowerups() override { return icons; }
    bool BuiltinWon(int slot) override { return won.count(slot) > 0; }
    int BuiltinScore(int slot, int place) override
    {
        // Looked up with find, so that asking for a slot does not add it to scores. Places count
        // from 0: with scores[3] = {500, 200}, place 1 gives 200, while place 2 or a slot without
        // an entry gives 0.
        auto it = scores.find(slot);
        return it != scores.end() && place < (int)it->second.size() ? it->second[place] : 0;
    }
    void SetBuiltinSlot(int slot, int page) override
    {
        builtinSlot = slot;
        builtinPage = page;
    }
    int CurrentBuiltinSlot() override { return builtinSlot; }
    // Only notes the win. BuiltinWon reads the separate set won, so a slot won here still counts
    // as not won until the test adds it there.
    void WinLevel(int slot) override { wonLevels.push_back(slot); }
    // The third number is the save count at this moment. If it is 0 and gameDataSaves is 1
    // afterwards, the save came after the time was entered; if it is already 1, a save came before
    // it.
    void AddBestTime(int slot, int time) override
    {
        // What was saved already when the time came: the time must be saved with the win.
        bestTimes.push_back({slot, time, gameDataSaves});
    }
    void SaveGameData() override { ++gameDataSaves; }
    void PlaySound(char const* name, float pitch, float volume) override
    {
        sounds.push_back(std::string(name) + "@" + std::to_string(pitch));
    }
    // Fades in and out share one list, which keeps their order: fading "menu" in over half a
    // second adds "in:menu/0.500000", and a fade out of the same length adds "out/0.500000".
    void FadeInMusic(char const* which, float seconds) override
    {
        music.push_back(std::string("in:") + which + "/" + std::to_string(seconds));
    }
    void FadeAllMusicOut(float seconds) override
    {
        music.push_back("out/" + std::to_string(seconds));
    }
    float SoundVolume() override { return soundVolume; }
    float MusicVolume() override { return musicVolume; }
    void SetSoundVolume(float v) override { soundVolume = v; }
    void SetMusicVolume(float v) override { musicVolume = v; }
    String TagFilter() override { return FromStdString(tagFilter); }
    void SetTagFilter(String const& t) override { tagFilter = t.c(); }
    // Reading a flag that was never set adds it as false, so a test should look at a flag's value
    // and not at whether the name is in the map.
    bool Flag(char const* name) override { return flags[name]; }
    void SetFlag(char const* name, bool on) override { flags[name] = on; }
    bool Fullscreen() override { return fullscreen; }
    // Records the request without changing fullscreen, so Fullscreen keeps its answer until the
    // test sets the field.
    void SetFullscreen(bool on) override { fullscreenAsked.push_back(on); }
    void SaveSettings() override { ++settingsSaves; }
    String Token() override { return FromStdString(token); }
    void SetToken(String const& t) override { token = t.c(); }
    String UserName() override { return FromStdString(user); }
    void SetUserName(String const& n) override { user = n.c(); }
    bool ToggleSettingsDialog() override { return dialogOpens; }
    void CloseSettingsDialog() override { ++dialogCloses; }
    bool ReplayViewing() override { return viewing; }
    bool RecordingWriteFailed() override { return unrecorded; }
    bool ReplayViewerBusy() override { return viewerBusy; }
    void ReplayViewerLeave() override { ++viewerLeaves; }
    bool StartReplayViewer() override { return startupRun; }
    bool WatchRun(std::string const& run) override
    {
        // The run is noted before the result is given, so it is listed even when watchWorks is
        // false and the call reports failure.
        watched.push_back(run);
        return watchWorks;
    }
    // The recordings are the real folder's; only the viewer is faked.
    bool WatchRecording(LocalRun const& run) override
    {
        watchedRecordings.push_back(run);
        return watchWorks;
    }
    bool PadUIActive() override { return padActive; }
    // A button stays pressed for every call until the test takes it out of the set, unlike the
    // direction below, which is used up by one read.
    bool PadUIPressed(int button) override { return padPressed.count(button) > 0; }
    int PadUIDirectionRepeating() override
    {
        // Hands the direction out once: after a test sets 2, the first call returns 2 and the next
        // returns 0.
        int d = padDirection;
        padDirection = 0;
        return d;
    }
    bool TouchDown() override { return touchDown; }
    bool TouchOnPage() override { return touchOnPage; }
    void ForceTouchEnd() override
    {
        // Only the touch itself ends; touchOnPage keeps the value the test gave it.
        touchDown = false;
        ++touchEnds;
    }
    void RefreshTouches() override { ++touchRefreshes; }

    bool touchOnPage = false;
    bool session = false;
    // Set by the test and not owned here; the fake never deletes it.
    World* world = nullptr;
    std::vector<std::string> started;
    int cleanups = 0, restarts = 0, saveNameCleared = 0, mapMenus = 0;
    std::set<std::string> resumeSaves;
    std::vector<PowerupIcon> icons;
    std::set<int> won;
    std::map<int, std::vector<int>> scores;
    int builtinSlot = 0, builtinPage = 0;
    std::vector<int> wonLevels;
    // {slot, time, game data saves made before the time was entered}
    std::vector<std::array<int, 3>> bestTimes;
    bool unrecorded = false;
    int gameDataSaves = 0;
    std::vector<std::string> sounds, music;
    float soundVolume = 1.0f, musicVolume = 0.75f;
    std::string tagFilter, token, user;
    std::map<std::string, bool> flags;
    bool fullscreen = false;
    std::vector<bool> fullscreenAsked;
    int settingsSaves = 0;
    bool dialogOpens = false;
    int dialogCloses = 0;
    bool viewing = false, viewerBusy = false, startupRun = false, watchWorks = true;
    int viewerLeaves = 0;
    std::vector<std::string> watched;
    std::vector<LocalRun> watchedRecordings;
    bool padActive = false;
    std::set<int> padPressed;
    int padDirection = 0;
    bool touchDown = false;
    int touchEnds = 0, touchRefreshes = 0;
};

// A level library that records every name that reached it and keeps levels in memory paths.
class FakeOnline : public WebMenuOnlineLink
{
public:
    String MyLevelFile(String const& name) override
    {
        names.insert(name.c());
        return FromStdString("sandbox://EXTRALEVELS64/" + std::string(name.c()) + ".zibble");
    }
    String UndoHistoryFile(String const& name) override
    {
        names.insert(name.c());
        return FromStdString("sandbox://PUBLISHING64/" + std::string(name.c()) + ".undo");
    }
    String ValidationRecordingFile(String const& name) override
    {
        names.insert(name.c());
        return FromStdString("sandbox://PUBLISHING64/" + std::string(name.c()) + ".vzdrec");
    }
    void WriteMyLevelFile(String const& name, std::string const& bytes) override
    {
        names.insert(name.c());
        // A second write under the same name replaces the first, so the map holds the latest bytes
        // for each level.
        written[name.c()] = bytes;
    }
    void KeepUndoHistory(String const& name, std::string const& bytes) override
    {
        names.insert(name.c());
    }
    void PublishingTrashed(String const& name) override { names.insert(name.c()); }
    void PublishingImport(String const& name, std::string const&, int, bool) override
    {
        names.insert(name.c());
    }
    void RemoveFromRecentLevels(String const& name) override { names.insert(name.c()); }
    void SetTestPlayLevel(String const& name) override { testPlay = name.c(); }
    void SetCommunityLevelID(int id) override { community = id; }
    int CommunityLevelID() override { return community; }
    void BackendRememberLevel(
        int id, std::vector<std::pair<std::string, std::string>> const& pairs) override
    {
        remembered = pairs;
    }
    std::vector<String> MyLevelFilesInOrder() override { return levels; }
    // Answers with nameMessage whatever the two names are; the test decides the verdict
    // beforehand.
    String CheckNewLevelName(String const& newName, String const& oldName) override
    {
        return FromStdString(nameMessage);
    }
    bool CreateMyLevel(String const& name) override
    {
        created.push_back(name.c());
        return createWorks;
    }
    // Notes the pair as old>new, so "a" renamed to "b" is kept as "a>b", and then answers with the
    // message the test prepared.
    String RenameMyLevelFile(String const& oldName, String const& newName) override
    {
        renamed.push_back(std::string(oldName.c()) + ">" + newName.c());
        return FromStdString(renameMessage);
    }
    String HighscoreMessage(int id) override { return FromStdString(highscore); }
    bool CommunityOn() override { return communityOn; }
    // The next fetch's record when one is set, else the null link's.
    std::shared_ptr<WebMenuCommunityFetch> FetchCommunityLevel(long long id) override
    {
        fetchedLevels.push_back(id);
        // nextFetch is not cleared by use, so later fetches share the same record until the test
        // changes it. The id is noted in either case.
        return nextFetch ? nextFetch : WebMenuOnlineLink::FetchCommunityLevel(id);
    }

    // A set, so repeats and order are lost. Names given to SetTestPlayLevel, CreateMyLevel and
    // RenameMyLevelFile go to fields of their own instead.
    std::set<std::string> names;
    std::string renameMessage;
    std::map<std::string, std::string> written;
    std::string testPlay;
    int community = -1;
    std::vector<std::pair<std::string, std::string>> remembered;
    std::vector<String> levels;
    std::string nameMessage;
    std::vector<std::string> created, renamed;
    bool createWorks = true;
    std::string highscore;
    bool communityOn = false;
    std::vector<long long> fetchedLevels;
    std::shared_ptr<WebMenuCommunityFetch> nextFetch;
};
// Installs the fakes and starts the bridge with nothing sent yet; StopBridge undoes it.
inline void StartBridge(RecordingHost& host, WebMenuGame& game, WebMenuOnlineLink& online)
{
    // The reset comes first so that nothing from an earlier test carries over, and the fakes go in
    // before StartWebMenu so that the start already runs against them. Their addresses are handed
    // over, so all three must live until StopBridge.
    ResetWebMenuForTests();
    InstallWebMenuHost(&host);
    InstallWebMenuGame(&game);
    InstallWebMenuOnlineLink(&online);
    StartWebMenu();
    // Drops what the start itself sent, so a test sees only the calls its own messages cause.
    host.sent.clear();
    host.shows.clear();
}

inline void StopBridge()
{
    // Reset while the fakes are still installed, and only then are the pointers taken away.
    ResetWebMenuForTests();
    InstallWebMenuHost(nullptr);
    InstallWebMenuGame(nullptr);
    InstallWebMenuOnlineLink(nullptr);
}

// Queues the messages, runs one bridge update and returns the texts sent to vzdReply.
inline std::vector<std::string> SendToBridge(RecordingHost& host,
                                             std::vector<std::string> const& messages)
{
    // Remembers where this batch begins, so replies to earlier messages are not returned again:
    // with 4 calls already recorded, the search starts at index 4.
    size_t from = host.sent.size();
    for (auto const& m : messages) host.Queue(m);
    // All messages are queued before this single update, so a reply that only comes in a later
    // update is not in the result. The bridge must have been started with StartBridge.
    gWebMenuBridge->Update();
    std::vector<std::string> replies;
    for (size_t i = from; i < host.sent.size(); ++i)
        if (host.sent[i].fn == "vzdReply") replies.push_back(host.sent[i].text);
    return replies;
}

// The one reply to a message, or "<n replies>" when there was not exactly one.
inline std::string AskBridge(RecordingHost& host, std::string const& message)
{
    auto replies = SendToBridge(host, {message});
    // A count in place of the text makes a failed comparison tell what happened: silence gives "<0
    // replies>" and a double answer "<2 replies>".
    return replies.size() == 1 ? replies[0] : "<" + std::to_string(replies.size()) + " replies>";
}

}  // namespace webmenutest
