// The web menu's links to the subsystems above it: everything the bridge asks of the level
// library and the online services (the player's own levels, publishing records, the
// community-play context, best-time messages, the won-run upload queue and the level import).
//
// The base class is the null link: "no level library". Its answers are the failure answers of
// the commands (no levels, no record, nothing written, nothing imported); where silence would
// lose the player's data (a level or an undo history that would not be written) it says so on
// the console. The online layer installs its link once at start-up with
// InstallWebMenuOnlineLink. Main thread only.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/zarn_string.h"

// What the information object of an own level reports from its publishing record and its
// current file.
struct WebMenuLevelRecord
{
    int state = 0;         // 0 not tested, 1 tested, 2 waits for review, 3 live
    int publishedID = -1;  // the live id when the live status is "live"
    int liveID = -1;
    String liveStatus;
    int uploadID = -1;
    String uploadStatus;
    String reason;
    bool tested = false;  // tested with the fingerprint of the current file
    int testedWin = 0;
    bool testedDied = false;
    String tags;  // tag names of the file's mask, joined by ","
};

// One best time of a community level, as the level-sharing service lists it.
struct WebMenuBestTime
{
    std::string player;
    int ticks = 0;  // the level timer at the win, 50 ticks per second
    int deaths = 0;
    std::string run;  // the run's id
};

// A community level fetched by its number: its best times and the level file of the first
// listed run. The fetch may finish on another thread: it writes every data field, then sets
// done; the bridge reads the fields only after it has seen done.
struct WebMenuCommunityFetch
{
    std::atomic<bool> done{false};
    std::string error;  // empty on success
    long long level = 0;
    std::vector<WebMenuBestTime> times;
    std::string file;  // the level file's bytes; empty when the level has no runs
};

class WebMenuOnlineLink
{
public:
    virtual ~WebMenuOnlineLink() = default;

    // --- Community-play context ---
    virtual void EnsurePlazzo() {}
    virtual int CommunityLevelID() { return -1; }
    virtual void SetCommunityLevelID(int id) {}
    virtual void SetTestPlayLevel(String const& name) {}
    // The recording of a test-play win waiting to be harvested; "" for none.
    virtual String TestWinRecording() { return String(); }
    virtual void HarvestTestWin() {}
    virtual void BackendRememberLevel(int id,
                                      std::vector<std::pair<std::string, std::string>> const& pairs)
    {
    }
    // The own levels, most recent first.
    virtual std::vector<String> MyLevelFilesInOrder() { return {}; }
    virtual void SetMostRecentLevel(String const& name) {}
    virtual void RemoveFromRecentLevels(String const& name) {}

    // --- Community levels ---
    // The level-sharing client is on (it has a service address).
    virtual bool CommunityOn() { return false; }
    // Starts fetching a community level's best times and level file. The null link's record is
    // done at once with "the level-sharing service is not set up".
    virtual std::shared_ptr<WebMenuCommunityFetch> FetchCommunityLevel(long long id);

    // --- Won runs and best times ---
    virtual int HighscoresWaiting() { return 0; }
    virtual void HighscoresDropWaiting() {}
    virtual String HighscoreMessage(int communityLevelID) { return String(); }

    // --- My levels store ---
    // The level's file path ("" without a level library).
    virtual String MyLevelFile(String const& name) { return String(); }
    // "" when the name may be used, else the message.
    virtual String CheckNewLevelName(String const& newName, String const& oldName)
    {
        return String();
    }
    virtual bool CreateMyLevel(String const& name) { return false; }
    virtual void WriteMyLevelFile(String const& name, std::string const& bytes);
    // "" on success, else the message.
    virtual String UpgradeMyLevel(String const& name);
    // Gives a level a new name with everything that belongs to it; "" on success, else the
    // message (nothing moved).
    virtual String RenameMyLevelFile(String const& oldName, String const& newName);
    virtual String ValidationRecordingFile(String const& name) { return String(); }
    virtual String UndoHistoryFile(String const& name) { return String(); }
    virtual void KeepUndoHistory(String const& name, std::string const& bytes);

    // --- Publishing records ---
    virtual WebMenuLevelRecord LevelRecord(String const& name) { return WebMenuLevelRecord(); }
    virtual void PublishingTrashed(String const& name) {}
    virtual void PublishingImport(String const& name, std::string const& bytes, int id, bool reset)
    {
    }
    // A submission (upload id), a withdrawal and the service's verdict ("[ID]..[/ID]
    // [STATUS]..[/STATUS][STATUSREASON]..[/STATUSREASON]"), each saved in the level's record.
    virtual void PublishingSent(String const& name, int id) {}
    virtual void PublishingWithdrawn(String const& name, int id) {}
    virtual void PublishingHeard(String const& name, String const& answer) {}

    // --- Level import ---
    virtual String LevelImportExisting(String const& name) { return String(); }
    // 0 when the level can be imported; -1: no level library.
    virtual int LevelImportCheck(std::string const& bytes, String const& name) { return -1; }
    virtual int LevelImport(std::string const& bytes, String const& name) { return -1; }
};

// The installed link, or the null one.
WebMenuOnlineLink& WebMenuOnline();
// Installs the link (nullptr puts the null link back); the caller keeps ownership.
void InstallWebMenuOnlineLink(WebMenuOnlineLink* link);
