// The online layer's links (see online_links.h).
#include "online/online_links.h"

#include <memory>

#include "engine/zarn_string_std.h"
#include "graphics/zarn_graphics_links.h"
#include "levels/level_file.h"
#include "online/backend_plazzo.h"
#include "online/highscores.h"
#include "online/level_import.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "online/publishing.h"
#include "online/zcomm.h"
#include "replay/replay_links.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/webmenu_links.h"

namespace
{

// Connects the shell, the web menu, the replay viewer and the graphics to the online code through
// link objects, whose methods mostly forward to global functions. InstallOnlineLinks hands each of
// the four its object. They share gPlazzo, which is created at first need and which the code
// expects Plazzo's constructor to set; methods that only read it give a default while it doesn't
// exist. Fetching a community level outlasts its call: two chained requests fill a shared record,
// whose done flag says when it may be read.
Plazzo& EnsuredPlazzo()
{
    // The one instance lives until the process ends.
    if (!gPlazzo) new Plazzo();
    return *gPlazzo;
}

// Whether downloaded bytes are a level file of either form that the game can read.
bool IsLevelBytes(std::string const& bytes)
{
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        // A file with a saved session passes here, although LevelImportCheck refuses it.
        return ReadLevelFile(bytes, parts, nullptr);
    }
    LevelMetadata metadata;
    return ParseLevel(bytes, metadata) == 0;
}

// A community level by its number: its best times, then the level file of the first listed
// run (the service gives a level's file only as the level of one of its runs). Completions run
// on the transfers' threads and touch only the shared record.
std::shared_ptr<WebMenuCommunityFetch> FetchCommunityLevel(long long id)
{
    // The completions hold their own references, so the record lives until the last one is
    // finished, even if the caller has let go of it.
    auto fetch = std::make_shared<WebMenuCommunityFetch>();
    fetch->level = id;
    // The done flag is set last. A reader that waits for it sees the error, times and file written
    // before it; reading those fields earlier would race with the transfer threads.
    auto finish = [fetch](char const* error) {
        if (error) fetch->error = error;
        fetch->done.store(true);
    };
    // Early failures return a record that is already done, so the caller handles them just like a
    // failed transfer.
    if (!IsBackendPlazzo())
    {
        finish("the level-sharing service is not set up");
        return fetch;
    }
    if (id < 1)
    {
        finish("level numbers start at 1");
        return fetch;
    }
    BackendGetHighscores(
        id, [fetch, finish](bool ok, std::vector<BackendHighscore> const& highscores) {
            if (!ok)
            {
                finish("the level-sharing service didn't answer");
                return;
            }
            for (BackendHighscore const& score : highscores)
                fetch->times.push_back({score.player, score.ticks, score.deaths, score.run});
            // A level without listed times ends without an error and with an empty file, since
            // there is no run to take the level from.
            if (fetch->times.empty())
            {
                finish(nullptr);
                return;
            }
            // Started from inside the first completion because it needs a run id from the list. If
            // it fails, the times already stored stay in the record beside the error.
            BackendDownloadRunLevel(fetch->times.front().run,
                                    [fetch, finish](bool ok, std::string const& level) {
                                        // The bytes are tested before they are stored, so file is
                                        // filled only with a level that could be read.
                                        if (!ok || !IsLevelBytes(level))
                                        {
                                            finish("the level's file couldn't be loaded");
                                            return;
                                        }
                                        fetch->file = level;
                                        finish(nullptr);
                                    });
        });
    // Returns without waiting for the answers, so the record may still be unfinished here.
    return fetch;
}

class OnlineShellLink : public ShellOnlineLink
{
public:
    void StartBackend() override
    {
        StartBackendPlazzo();
        HighscoresStart();
    }
    bool CommunityPlay(int& id) override
    {
        // Without an instance, id is left untouched and must not be used by the caller.
        if (!gPlazzo) return false;
        id = gPlazzo->communityLevelID;
        return true;
    }
    // The leading :: is needed in forwarders like this one: the plain name would find the method
    // itself and recurse without end.
    String HighscoreMessage(int id) override { return ::HighscoreMessage(id); }
    void DrawHighscoreMessage(String const& message, float x, float y, float width) override
    {
        ::DrawHighscoreMessage(message, x, y, width);
    }
    bool RewriteWumble(String const& from, String const& to, String const& name,
                       int header) override
    {
        return ::RewriteWumble(from, to, name, header);
    }
    void PublishingTestWon(World& world) override { ::PublishingTestWon(&world); }
    void HighscoreWon(World& world) override { ::HighscoreWon(&world); }
};

class OnlineWebMenuLink : public WebMenuOnlineLink
{
public:
    // Community-play context.
    void EnsurePlazzo() override { EnsuredPlazzo(); }
    // Reading doesn't create the instance: -1 stands for no community level. The setter below does
    // create it, because it needs somewhere to store the number.
    int CommunityLevelID() override { return gPlazzo ? gPlazzo->communityLevelID : -1; }
    void SetCommunityLevelID(int id) override { EnsuredPlazzo().communityLevelID = id; }
    void SetTestPlayLevel(String const& name) override { EnsuredPlazzo().testPlayLevel = name; }
    String TestWinRecording() override { return gPlazzo ? gPlazzo->testWinRecording : String(""); }
    void HarvestTestWin() override { ::HarvestTestWin(); }
    void BackendRememberLevel(
        int id, std::vector<std::pair<std::string, std::string>> const& pairs) override
    {
        ::BackendRememberLevel(id, pairs);
    }
    std::vector<String> MyLevelFilesInOrder() override
    {
        // The online function fills an engine Array while the link's interface uses std::vector,
        // so the names are copied over in the same order.
        Array<String> names;
        ::MyLevelFilesInOrder(names);
        std::vector<String> out;
        for (int i = 0; i < names.Size(); ++i) out.push_back(names[i]);
        return out;
    }
    void SetMostRecentLevel(String const& name) override { Plazzo::SetMostRecentLevel(name); }
    void RemoveFromRecentLevels(String const& name) override
    {
        Plazzo::RemoveFromRecentLevels(name);
    }

    // Community levels.
    bool CommunityOn() override { return IsBackendPlazzo(); }
    std::shared_ptr<WebMenuCommunityFetch> FetchCommunityLevel(long long id) override
    {
        // The function sits in this file's unnamed namespace, yet :: still finds it, because such
        // a namespace is visible from the scope around it.
        return ::FetchCommunityLevel(id);
    }

    // Won runs and best times.
    int HighscoresWaiting() override { return ::HighscoresWaiting(); }
    void HighscoresDropWaiting() override { ::HighscoresDropWaiting(); }
    String HighscoreMessage(int communityLevelID) override
    {
        return ::HighscoreMessage(communityLevelID);
    }

    // My levels store.
    String MyLevelFile(String const& name) override { return ::MyLevelFile(name); }
    String CheckNewLevelName(String const& newName, String const& oldName) override
    {
        return ::CheckNewLevelName(newName, oldName);
    }
    bool CreateMyLevel(String const& name) override { return ::CreateMyLevel(name); }
    void WriteMyLevelFile(String const& name, std::string const& bytes) override
    {
        ::WriteMyLevelFile(name, bytes);
    }
    String UpgradeMyLevel(String const& name) override { return ::UpgradeMyLevel(name); }
    String RenameMyLevelFile(String const& oldName, String const& newName) override
    {
        return ::RenameMyLevelFile(oldName, newName);
    }
    String ValidationRecordingFile(String const& name) override
    {
        return ::ValidationRecordingFile(name);
    }
    String UndoHistoryFile(String const& name) override { return ::UndoHistoryFile(name); }
    void KeepUndoHistory(String const& name, std::string const& bytes) override
    {
        ::KeepUndoHistory(name, bytes);
    }

    // Publishing records.
    WebMenuLevelRecord LevelRecord(String const& name) override
    {
        LevelPublishing record(name);
        // One fingerprint serves the state, the test result and the tags, so all three describe
        // the level as it was at the same moment.
        LevelFingerprint current = MyLevelFingerprint(name);
        WebMenuLevelRecord out;
        out.state = record.State(current);
        out.publishedID = record.PublishedID();
        out.liveID = record.live;
        out.liveStatus = record.livestatus;
        out.uploadID = record.upload;
        out.uploadStatus = record.uploadstatus;
        out.reason = record.reason;
        out.tested = record.Tested(current);
        out.testedWin = record.testedwin;
        out.testedDied = record.testeddied;
        out.tags = FromStdString(BackendTagNames(static_cast<unsigned long long>(current.tags)));
        return out;
    }
    void PublishingTrashed(String const& name) override { ::PublishingTrashed(name); }
    void PublishingImport(String const& name, std::string const& bytes, int id, bool reset) override
    {
        ::PublishingImport(name, bytes, id, reset);
    }
    void PublishingSent(String const& name, int id) override
    {
        LevelPublishing record(name);
        // Only the upload fields change. The live number and status stay, so a version published
        // earlier is still known while the new one is pending.
        record.upload = id;
        record.uploadstatus = String("pending");
        // Taken from the level's file at the time of this call, so it records the contents as they
        // are now and not as they may be edited later.
        record.uploadFingerprint = MyLevelFingerprint(name);
        record.reason = String("");
        // The record is a local object, so changes not saved here would be lost on return.
        record.Save();
    }
    void PublishingWithdrawn(String const& name, int id) override
    {
        LevelPublishing record(name);
        // An upload is forgotten altogether, while a live level keeps its number and is only
        // marked. With upload 70 and live 50, withdrawing 70 sets upload to -1 and leaves 50
        // alone; withdrawing 50 changes just livestatus.
        if (id == record.upload)
        {
            record.upload = -1;
            record.uploadstatus = String("");
        }
        // Not an else branch: if the same number is both the upload and the live level, both parts
        // apply.
        if (id == record.live) record.livestatus = String("withdrawn");
        record.Save();
    }
    void PublishingHeard(String const& name, String const& answer) override
    {
        LevelPublishing record(name);
        // The file is rewritten only when Heard returns true.
        if (record.Heard(answer)) record.Save();
    }

    // Level import.
    String LevelImportExisting(String const& name) override
    {
        return ::LevelImportExisting(name.c());
    }
    int LevelImportCheck(std::string const& bytes, String const& name) override
    {
        return ::LevelImportCheck(bytes, name.c());
    }
    int LevelImport(std::string const& bytes, String const& name) override
    {
        return ::LevelImport(bytes, name.c());
    }
};

OnlineShellLink gShellLink;
OnlineWebMenuLink gWebMenuLink;

// The replay viewer fetches runs through the level-sharing client and returns to the community
// levels when it leaves.
class OnlineReplayLink : public ReplayOnlineLink
{
public:
    void DownloadRun(std::string const& runId, DownloadDone done) override
    {
        BackendDownloadRun(runId, done);
    }
    void EnsureCommunityPlay() override
    {
        // The result of new is dropped on purpose, as in EnsuredPlazzo: the instance is reached
        // through gPlazzo.
        if (!gPlazzo) new Plazzo();
    }
    bool CommunityPlayExists() override { return gPlazzo != nullptr; }
};

OnlineReplayLink gReplayLink;

// The dynamic sprite pool's level previews, fetched with the older query client.
class ZCommPreviewRequest : public LevelPreviewRequest
{
public:
    explicit ZCommPreviewRequest(ZComm::QueryRef query) : mQuery(std::move(query)) {}
    // The flag is atomic, so it can be polled while the transfer is still running.
    bool IsDone() override { return mQuery->done.load(); }
    bool IsMarkup() override { return mQuery->IsZML(); }
    std::string Answer() override
    {
        // The response belongs to the query, so it should be read only once IsDone has returned
        // true.
        IOBuffer& answer = mQuery->response;
        // A response without data gives an empty string, as building one from a null pointer would
        // be undefined. Passing the length keeps zero bytes inside binary answers.
        return answer.GetData()
                   ? std::string(answer.GetData(), static_cast<size_t>(answer.GetLength()))
                   : std::string();
    }

private:
    ZComm::QueryRef mQuery;
};

class OnlineGraphicsLink : public GraphicsOnlineLink
{
public:
    std::unique_ptr<LevelPreviewRequest> RequestLevelPreview(int levelId) override
    {
        return std::make_unique<ZCommPreviewRequest>(
            ZComm::LevelSharing_DownloadLevelPreview(levelId, nullptr));
    }
};

OnlineGraphicsLink gGraphicsLink;

}  // namespace

// Hands out the addresses of objects with static lifetime, so nothing is allocated here and the
// receivers must not delete them.
void InstallOnlineLinks()
{
    InstallShellOnlineLink(&gShellLink);
    InstallWebMenuOnlineLink(&gWebMenuLink);
    InstallReplayOnlineLink(&gReplayLink);
    InstallGraphicsOnlineLink(&gGraphicsLink);
}
