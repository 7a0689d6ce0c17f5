// The replay viewer's screen: fetching a run, playing it in a game of its own, its saves and
// restores, seeking, restarting and leaving.
#include "replay/replay_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_audio.h"
#include "app/zarn_input.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_iobuffer.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "levels/level_loading.h"
#include "platform/os_core.h"
#include "replay/internal/replay_state.h"
#include "replay/replay.h"
#include "replay/replay_driver.h"
#include "replay/replay_links.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_messagebox.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_wipe.h"
#include "shell/zarn_wonoverlay.h"

// Plays a recorded run on screen through one background object, which gViewerDriver points to. Its
// constructor fills a shared RunDownload, at once from a file or later from the download's
// completion, and Update polls the done flag until Begin can open the recording, write its level
// to the sandbox and start a Game. From then on Update steers saves, restores and jumps. Leave
// starts the way out and Leaving finishes it over several updates, so that files are removed after
// the world is gone. The free functions at the end let the rest of the game hold, restart or leave
// the viewer.
float const kSpeeds[4] = {0.5f, 1.0f, 2.0f, 4.0f};
ReplayViewer* gViewerDriver = nullptr;

namespace
{

constexpr char const* kViewLevelPath = "sandbox://replayview.wumble";
// The keys that answer the out-of-step box (SDL scancodes, as the input service keeps them).
constexpr int kScanReturn = 40;
constexpr int kScanKeypadEnter = 88;

// The main loop bursts through updates while a jump runs.
class BurstLink : public AppFastForwardLink
{
public:
    bool FastForward() override { return ViewerBursting(); }
};
// One lasting object, so that its address tells whether the application's fast-forward link is
// still the viewer's.
BurstLink gBurstLink;

bool SelfCheckOn()
{
    return ReplayEnvOn("VZD_VIEWER_CHECK");
}

String SaveName(int32_t n)
{
    char name[64];
    std::snprintf(name, sizeof name, "replayview_%d.sav", n);
    return String(name);
}

String SavePath(int32_t n)
{
    return String("sandbox://") + SaveName(n);
}

// The margins come off before halving: a page 480 wide with a margin of 40 has its centre at 220.
ZarnPoint PageCentre()
{
    if (!gGraphicsPtr) return ZarnPoint(240.0f, 160.0f);
    ZarnPoint margins = gGraphicsPtr->GetReservedMargins();
    return ZarnPoint((static_cast<float>(gGraphicsPtr->GetPageWidth()) - margins.x) / 2.0f,
                     (static_cast<float>(gGraphicsPtr->GetPageHeight()) - margins.y) / 2.0f);
}

// Takes the in-game menu off the world it was opened over.
void UnhookInGameMenu()
{
    if (gInGameMenu) gInGameMenu->Unhook();
}

// Ends the world without fading the music out.
void KillWorldQuietly()
{
    if (!gWorld) return;
    gWorld->controlsMusic = false;
    gWorld->Kill();
}

void AddToBackground(CPU* cpu)
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(cpu);
}

}  // namespace

namespace
{

// Where "run=" begins in the command line, in any letter case; npos without one.
size_t RunMarker(std::string const& line)
{
    // The sum i + 4 keeps the test right for lines under four characters, where size() - 4 would
    // wrap around. The marker also matches inside a longer word: "xrun=5" gives 1.
    for (size_t i = 0; i + 4 <= line.size(); i++)
        if (strncasecmp(line.c_str() + i, "run=", 4) == 0) return i;
    return std::string::npos;
}

}  // namespace

bool NamesRecordingFile(std::string const& runId)
{
    static constexpr char kExtension[] = ".vzdrec";
    size_t const length = sizeof kExtension - 1;
    // The comparison is strict, so a bare ".vzdrec" with no name before it is not taken for a
    // file.
    return runId.size() > length &&
           strcasecmp(runId.c_str() + runId.size() - length, kExtension) == 0;
}

std::string RunIdFromCommandLine(std::string const& commandLine)
{
    // The marker is found and cut alike, ignoring letter case.
    size_t at = RunMarker(commandLine);
    if (at == std::string::npos) return std::string();
    size_t from = at + 4;
    // In "game RUN=abc -w" the marker is at 5, the id starts at 9 and the space is at 12, which
    // gives "abc". Without a later space the id runs to the end of the line.
    size_t end = commandLine.find(' ', from);
    return commandLine.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool StartReplayViewer()
{
    char const* env = std::getenv("VZD_RUN");
    std::string id = env ? env : "";
    char const* line = OS_Core::GetCommandLine();
    std::string text = line ? line : "";
    // A marker on the command line replaces VZD_RUN even when nothing follows it, so "run=" alone
    // starts no viewer.
    if (RunMarker(text) != std::string::npos) id = RunIdFromCommandLine(text);
    if (id.empty()) return false;
    // The constructor sets gViewerDriver, which is what keeps a second call from making another
    // viewer. The result stays true in that case, since it tells of the id and not of the viewer.
    if (!gViewerDriver && gAppPtr) AddToBackground(new ReplayViewer(FromStdString(id)));
    return true;
}

void WatchRun(String const& id)
{
    // The viewer lives in the application's background objects: none without an application.
    if (gViewerDriver || !gAppPtr) return;
    AddToBackground(new ReplayViewer(id));
}

bool WatchLocalRun(LocalRun const& run)
{
    if (gViewerDriver || !gAppPtr) return false;
    AddToBackground(new ReplayViewer(run));
    return true;
}

LocalRun SelfCheckRun(std::string const& path)
{
    LocalRun run;
    run.path = path;
    run.player = "Tester";
    run.recording = ReadWholeFile(FromStdString(path));
    size_t slash = path.rfind('/');
    // "a/b/x.vzdrec" gives the folder "a/b"; a path without a slash means the current folder.
    String folder(slash == std::string::npos ? "." : path.substr(0, slash).c_str());
    RecordingSummary summary;
    if (ReadRecordingSummary(run.recording, summary))
    {
        std::string level = RecordingLevelPath(folder, summary);
        if (!level.empty()) run.level = ReadRecordingFile(level);
    }
    return run;
}

ReplayViewer::ReplayViewer(LocalRun const& run)
    : runId(run.path.c_str()), download(std::make_shared<RunDownload>())
{
    gViewerDriver = this;
    TakeLocalRun(run);
}

// An empty recording becomes an error here, so Begin reports it in the same way as a failed
// download. The done flag comes last because Update starts reading the record once it is set.
void ReplayViewer::TakeLocalRun(LocalRun const& run)
{
    download->recording = run.recording;
    download->level = run.level;
    download->player = run.player;
    if (download->recording.empty()) download->error = "NO RECORDING";
    download->done.store(true);
}

ReplayViewer::ReplayViewer(String id) : runId(id), download(std::make_shared<RunDownload>())
{
    gViewerDriver = this;
    std::string path = runId.c();
    // Under the self-check the id is taken as a file path whatever its ending.
    if (SelfCheckOn() || NamesRecordingFile(path))
    {
        // The run id names a recording file, played as a local run: the player's own, unless
        // the self-check plays it.
        LocalRun run = SelfCheckRun(path);
        if (!SelfCheckOn()) run.player = "YOU";
        TakeLocalRun(run);
        return;
    }
    // The completion holds its own share of the record and must not use the viewer, which may be
    // gone by the time the transfer ends.
    std::shared_ptr<RunDownload> record = download;
    ReplayOnline().DownloadRun(
        std::string(runId.c()),
        [record](std::string const& error, std::string const& player, long long levelId,
                 std::string const& recording, std::string const& level) {
            record->error = error;
            record->player = player;
            record->levelId = levelId;
            record->recording = recording;
            record->level = level;
            // Set after the data fields: a main-thread load that sees true also sees everything
            // written before it.
            record->done.exchange(true);
        });
}

ReplayViewer::~ReplayViewer()
{
    if (gViewerDriver == this)
    {
        gViewerDriver = nullptr;
        // The link is taken out only while it is still the viewer's, so one installed by someone
        // else stays.
        if (gAppPtr && gAppPtr->GetFastForwardLink() == &gBurstLink)
            gAppPtr->SetFastForwardLink(nullptr);
    }
    download.reset();
}

void ReplayViewer::Tell(String const& text)
{
    if (ShellWebMenu().WebMenuOn())
    {
        GameWebMenu().WatchFailed(text);
        return;
    }
    MsgBox* box = new MsgBox();
    box->GoNoThrottle(text, PageCentre(), 0);
}

// Runs from the first Update that finds the download done. Each failure tells the player and kills
// the viewer while started is still false. In a self-check ViewerCheckEnd ends the process first,
// so the Tell and Kill after it belong to normal viewing.
void ReplayViewer::Begin()
{
    RunDownload& got = *download;
    if (!got.error.empty())
    {
        if (SelfCheckOn()) ViewerCheckEnd(false, got.error.c_str());
        Tell(FromStdString(got.error));
        Kill();
        return;
    }
    if (!ReplayOpenViewer(std::string(runId.c()), got.player, got.recording, got.level))
    {
        if (SelfCheckOn()) ViewerCheckEnd(false, "can't be watched");
        Tell(String("THIS REPLAY CAN'T BE PLAYED IN THIS VERSION OF THE GAME."));
        Kill();
        return;
    }
    // A level the game refuses would be played as the empty stand-in and fail at once: the
    // viewer does not start.
    std::string reason;
    if (!CheckLevelBytes(ReplayViewerLevel(), &reason))
    {
        gConsole.Out("Replay: the level of run %s could not be used: %s", runId.c(),
                     reason.c_str());
        // ReplayOpenViewer has succeeded by now, so its state must be closed here: Leave does
        // nothing for a viewer that has not started, and the closing in Leaving would not be
        // reached.
        ReplayViewerClose();
        if (SelfCheckOn()) ViewerCheckEnd(false, "the run's level could not be used");
        Tell(String("THE LEVEL OF THIS RUN COULD NOT BE USED, SO IT CAN'T BE WATCHED."));
        Kill();
        return;
    }
    // The reference got must not be used below this line, as the record may be freed here.
    download.reset();
    ReplayOnline().EnsureCommunityPlay();

    ApplyReplayResolution(ReplayHeaderText("resolution", ""));
    World::ResetReplayView();
    ApplyReplayGameType();

    // StartLevel loads by path, so the level's bytes go into a sandbox file. It has to stay until
    // the viewer leaves, because Restart loads it again.
    std::string const& level = ReplayLevelCopy();
    IOBuffer buffer;
    buffer.WriteRaw(level.data(), static_cast<int>(level.size()));
    buffer.CommitFile(kViewLevelPath);

    Game* game = new Game();
    game->levelPath = String(kViewLevelPath);
    StartLevel(game);
    started = true;
    if (gAppPtr) gAppPtr->SetFastForwardLink(&gBurstLink);
    barShownUntil = static_cast<int32_t>(App::Tick()) + 3000;
    if (gAppPtr) gAppPtr->AddCPU(new Transition(nullptr, game));
}

// Puts a new World into the given game, for the first start and for each Restart. A recording
// whose header has no "level_version" loads as one that is not "old".
void ReplayViewer::StartLevel(Game* game)
{
    if (!game) return;
    World* world = new World();
    game->AddCPU(world);
    LoadLevelInto(*world, String(kViewLevelPath), ReplayHeaderText("level_version", "") == "old");
}

void ReplayViewer::Update()
{
    if (leaving != 0)
    {
        Leaving();
        return;
    }
    if (!started)
    {
        if (download && download->done.load()) Begin();
        return;
    }
    if (!gGame) return;
    if (SelfCheckOn())
    {
        SelfCheckUpdate();
        // The self-check's step may have left or killed the viewer, and then nothing below may
        // steer the game any more.
        if (leaving != 0 || IsKilled()) return;
    }
    if (!ReplayViewerStopped().empty())
    {
        if (outOfStepShown)
        {
            // However the box is closed (its button, a tap, Return, Escape), the viewer leaves.
            if (!outOfStepBox)
                Leave();
            else if (gInputPtr && (gInputPtr->KeyPressed(kScanReturn) ||
                                   gInputPtr->KeyPressed(kScanKeypadEnter)))
                static_cast<MsgBox*>(outOfStepBox)->Click(String("YES"));
            return;
        }
        // Set before the message is made, so that later updates take the branch above and no
        // second box appears.
        outOfStepShown = true;
        EndJump();
        if (gWorld) gWorld->Pause(true);
        if (ShellWebMenu().WebMenuOn())
        {
            // The page says why the replay stopped where the watch began, and the viewer
            // leaves: nothing is left standing on a frozen frame.
            GameWebMenu().WatchFailed(String("it went out of step with its recording."));
            Leave();
            return;
        }
        MsgBox* box = new MsgBox();
        box->HookTo(&outOfStepBox);
        box->GoNoThrottle(
            String("THE REPLAY WENT OUT OF STEP WITH ITS RECORDING, SO IT STOPS HERE."),
            PageCentre(), 0);
        return;
    }
    SteerReplay();
}

void ReplayViewer::SteerReplay()
{
    // The coming save gets its file name before it is made. Another turn follows only if the redo
    // leaves a further between-updates save wanted, which then needs a name of its own first.
    for (;;)
    {
        int32_t n = ReplayViewerNextSave();
        if (gGame) gGame->saveName = n != 0 ? SaveName(n) : String("");
        // Remembers which files Leaving has to remove. Being a set, it takes the same number again
        // on later updates or after a restart without growing.
        if (n != 0) savesMade.insert(n);
        if (!gReplayWantBetweenSave || !gGame) break;
        // The driver's redo acts on the running game (gGame), which is the viewer's game.
        ReplayDriver redo;
        ReplayRedoBetweenSave(redo);
        if (!gReplayWantBetweenSave || !gGame) break;
    }
    if (gReplayWantRestore != 0) Restore();
    // A jump does not end while a restore or a between-updates save is still wanted. It also ends
    // when the plan is done, even if the position is short of the target.
    if (jumpTarget >= 0 && gReplayWantRestore == 0 && !gReplayWantBetweenSave)
    {
        if (ReplayViewerPosition() >= jumpTarget || ReplayViewerDone()) EndJump();
    }
    BarUpdate();
}

void ReplayViewer::Restore()
{
    int32_t n = gReplayWantRestore;
    // Cleared before anything can fail, so a missing save file is reported once and not tried
    // again on the next update.
    gReplayWantRestore = 0;
    if (gGame) gGame->saveName = String("");
    if (!DoesFileExist(SavePath(n)))
    {
        ReplayFinish(false, "save %d, which the recording restores, wasn't made", n);
        return;
    }
    UnhookInGameMenu();
    KillWorldQuietly();
    // The name is set just around Load and emptied afterwards, so that the viewer's save is not
    // left standing for a later load.
    gTempSaveName = SaveName(n);
    if (gGame) gGame->Load();
    gTempSaveName = String("");
}

// With a length of 3000 and a position of 1000, a jump to 5000 is cut to 3000, while a jump to 400
// restarts and then plays forward to 400. A jump to 0 is finished by the restart alone and sets no
// target.
void ReplayViewer::JumpTo(int32_t update)
{
    if (!started || leaving != 0 || !gGame || !ReplayViewerStopped().empty()) return;
    int32_t length = ReplayViewerLength();
    if (update < 0) update = 0;
    if (update > length) update = length;
    if (update < ReplayViewerPosition()) Restart();
    if (update <= ReplayViewerPosition()) return;
    // Sound is muted when a jump begins, and mutedByJump is set only if it was on before, so a
    // mute that was already there survives EndJump. Moving the target during a jump leaves this
    // alone.
    if (jumpTarget < 0 && gAudioPtr && !gAudioPtr->mMute)
    {
        gAudioPtr->mMute = true;
        mutedByJump = true;
    }
    jumpTarget = update;
}

// Harmless without a jump: landedAt keeps its value and the sound is left as it is.
void ReplayViewer::EndJump()
{
    if (jumpTarget >= 0) landedAt = ReplayViewerPosition();
    jumpTarget = -1;
    if (mutedByJump && gAudioPtr) gAudioPtr->mMute = false;
    mutedByJump = false;
}

// Keeps the Game and replaces its World. EndJump comes before the rewind so that landedAt gets the
// position reached, and the old world is killed before the new one is loaded. The paused flag is
// untouched, so a paused replay stands paused at the start.
void ReplayViewer::Restart()
{
    if (!started || leaving != 0 || !gGame) return;
    EndJump();
    UnhookInGameMenu();
    KillWorldQuietly();
    ReplayViewerRewind();
    outOfStepShown = false;
    StartLevel(gGame);
}

// The index must be from 0 to 3, as it picks from kSpeeds: 0 gives 25 updates per second, 1 gives
// 50 and 3 gives 200.
void ReplayViewer::SetSpeed(int index)
{
    speedIndex = index;
    if (!gAppPtr) return;
    gAppPtr->mUpdatesPerSecond = kSpeeds[speedIndex] * 50.0f;
    gAppPtr->RecoverTime();
}

void ReplayViewer::Leave()
{
    if (!started || leaving != 0) return;
    // Set first: from here a second Leave, a Restart or a jump returns at once, and the world is
    // no longer held or burst through.
    leaving = 1;
    EndJump();
    if (gAppPtr) gAppPtr->SetFastForwardLink(nullptr);
    if (speedIndex != 1) SetSpeed(1);
    if (gGame) gGame->saveName = String("");
    if (gWorld)
    {
        gWorld->controlsMusic = false;
        gWorld->Pause(true);
    }
    gReplayCameraWidth = 0.0f;
    // The player is returned from the win overlay if one is up, otherwise from the game.
    CPU* from = gWin ? static_cast<CPU*>(gWin) : static_cast<CPU*>(gGame);
    ReturnToPlazzo(from);
    if (!ShellWebMenu().WebMenuOn())
    {
        if (MyApp* app = TheApp()) app->GoIdle();
        // Going idle takes the place of the first step of Leaving, so that step is skipped. With
        // the web menu on, leaving stays 1 and Leaving kills the game, the win overlay and the
        // menu itself.
        leaving = 2;
    }
}

void ReplayViewer::Leaving()
{
    if (leaving == 1)
    {
        if (gGame)
        {
            gGame->saveName = String("");
            gGame->Kill();
            gGame = nullptr;
        }
        if (gWin)
        {
            gWin->Kill();
            gWin = nullptr;
        }
        if (gInGameMenu)
        {
            gInGameMenu->Unhook();
            gInGameMenu->Kill();
            gInGameMenu = nullptr;
        }
    }
    int32_t before = leaving;
    leaving += 1;
    // Counting from 1, the first four updates stop here and the fifth goes on, or a later one if
    // the world still exists. The files below are thus removed after the world that used them is
    // gone.
    if (before < 5 || gWorld) return;
    // Closing ends the viewing state, so the clean-up is not repeated if this point is reached
    // again.
    if (ReplayViewing())
    {
        ReplayViewerClose();
        for (int32_t n : savesMade) RemoveFile(SavePath(n));
        RemoveFile(String(kViewLevelPath));
    }
    if (SelfCheckOn())
    {
        SelfCheckFinish();
        return;
    }
    Kill();
}

bool ReplayViewerHeld()
{
    ReplayViewer* v = gViewerDriver;
    if (!v || !v->started || v->leaving != 0) return false;
    // A run that ends without a win (left by "Quit level", restarted, ended by a death) ends
    // after its last recorded update: the world must not run one more. A won world goes on with
    // its win, which the recording no longer follows.
    if (ReplayViewerDone() && !ReplayViewerWon()) return true;
    // A jump overrides a pause: a paused replay runs up to the target and then stands still again.
    // Holding at the target keeps the world from running past it before Update ends the jump.
    if (v->jumpTarget >= 0) return ReplayViewerPosition() >= v->jumpTarget;
    return v->paused || v->scrubbing;
}

bool ViewerBursting()
{
    ReplayViewer* v = gViewerDriver;
    return v && v->jumpTarget >= 0 && v->leaving == 0;
}

bool ReplayViewerBusy()
{
    // Stays true while the viewer is leaving, until its destructor runs, so no new viewer starts
    // while the old one still has files to remove.
    return gViewerDriver != nullptr;
}

void ReplayViewerRestart()
{
    if (gViewerDriver) gViewerDriver->Restart();
}

void ReplayViewerLeave()
{
    if (gViewerDriver) gViewerDriver->Leave();
}
