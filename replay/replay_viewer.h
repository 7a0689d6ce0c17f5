// The replay viewer: a recorded run shown on screen as the player played it, with a play bar
// for pausing, seeking and speeds.
//
// Timeline (viewer_timeline.cpp). ReplayOpenViewer reads a recording for on-screen playback and
// turns its stretches of play, saves and restores into one straight plan: from the level start,
// only the stretches that lead to the recording's final one, each played up to the save that
// the next one restores. The verifier's hooks (replay.h) play the plan; in viewer mode a
// difference stops the replay with a reason instead of ending the process.
//
// Screen (replay_viewer.cpp). A ReplayViewer lives in the application's background objects. It
// fetches the run through the level-sharing client, or takes a recording from files (a local run
// of the player's own recordings, or the self-check VZD_VIEWER_CHECK's file), opens it, plays it in
// a Game of its own, names and restores the saves the recording makes, seeks by replaying at full
// speed (backwards by starting again), and on leaving hands the player back to the community levels
// and removes its files: "sandbox://replayview.wumble" and "sandbox://replayview_<n>.sav".
//
// Play bar (viewer_playbar.cpp): the band over the bottom of the safe area with the timeline,
// ten seconds back, play/pause, ten seconds forward, the times and the speed; the banner
// "ROBOT GOT ZIBBLE!" once the run has played to its end.
//
// Main thread only; the download's completion runs on the transfer's thread and touches only the
// RunDownload record it shares with the viewer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"
#include "replay/recording_list.h"

class Game;

// --- Timeline ---

// Opens a recording for viewing: path names it in messages, recording holds its bytes, level the
// level file's bytes (empty: the level copy beside the recording is read). False, after one
// printed line (none for an empty plan), when it cannot be shown.
bool ReplayOpenViewer(std::string const& path, std::string const& player,
                      std::string const& recording, std::string const& level);
// Builds the plan from the loaded records; false when it is empty or a restore has no save.
bool PlanViewerSteps();
// The updates the plan plays, counted from the records.
int32_t CountPlanUpdates();
// Back to the plan's start; records, plan, header and level stay.
void ReplayViewerRewind();
void ReplayViewerClose();
bool ReplayViewing();
String ReplayViewerPlayer();
std::string ReplayViewerStopped();
// The plan has played to its end: the run's win, or the last update before the recording ends
// (a level left by "Quit level", a restart, a death). Nothing more is ticked then.
bool ReplayViewerDone();
// The run played so far has been won.
bool ReplayViewerWon();
// Updates the plan plays: the play bar's length.
int32_t ReplayViewerLength();
// Updates played since the plan's start.
int32_t ReplayViewerPosition();
// The number of the next save the recording makes; 0 when none is ahead in this stretch.
int32_t ReplayViewerNextSave();
// The level bytes the viewer plays (the download's, or the level copy).
std::string const& ReplayViewerLevel();

// --- Screen ---

// What a finished download hands to the main thread. The completion writes every data field,
// then sets done.
struct RunDownload
{
    std::atomic<bool> done{false};
    std::string error;
    std::string player;
    std::string recording;
    std::string level;
    long long levelId = 0;
};

class ReplayViewer : public CPU
{
public:
    explicit ReplayViewer(String id);
    // A viewer of a recording from files: nothing is downloaded.
    explicit ReplayViewer(LocalRun const& run);
    ~ReplayViewer() override;
    void Update() override;
    virtual void Leave();

    void Begin();
    void StartLevel(Game* game);
    void Restore();
    void JumpTo(int32_t update);
    void EndJump();
    void Restart();
    void Leaving();
    void Tell(String const& text);
    void SeekCheck();

    // Play bar.
    void BarUpdate();
    void BarDraw();
    float BarAlpha();
    int32_t PositionAt(float x);
    bool TouchStart();
    void TogglePlay();

    String runId;
    std::shared_ptr<RunDownload> download;
    bool started = false;
    bool outOfStepShown = false;
    // The box that says the replay went out of step, while it is shown (hooked: null once gone).
    CPU* outOfStepBox = nullptr;
    int32_t leaving = 0;
    std::set<int32_t> savesMade;
    int32_t highestUpdate = -1;
    bool restartTested = false;
    int32_t speedIndex = 1;
    bool paused = false;
    int32_t jumpTarget = -1;
    bool mutedByJump = false;
    bool scrubbing = false;
    int32_t scrubPosition = 0;
    bool barTouched = false;
    int32_t barShownUntil = 0;
    int32_t lastTouchX = 0;
    int32_t lastTouchY = 0;
    int32_t lastTouchCount = 0;
    int32_t checkStage = 0;
    int32_t checkTarget = 0;
    int32_t landedAt = -1;
    // The self-check's updates since the plan's end, and the world's tick there.
    int32_t doneFrames = -1;
    int32_t doneTick = -1;

private:
    // The part of Update after the self-check's steps and the out-of-step test: saves,
    // restores, the end of a jump and the bar.
    void SteerReplay();
    void SelfCheckUpdate();
    void SelfCheckFinish();
    void SetSpeed(int index);
    int32_t SeekBase();
    // Hands a run from files to Begin as a finished download.
    void TakeLocalRun(LocalRun const& run);
};

// The playing speeds: the application runs kSpeeds[i] x 50 updates per second.
extern float const kSpeeds[4];
// The viewer, or null.
extern ReplayViewer* gViewerDriver;

// Opens the viewer for the run named by VZD_RUN or a "run=" word of the command line (which
// wins); true when a run id was given. A run id that names a recording file (NamesRecordingFile)
// plays that file as the player's own run; any other is a run of the level-sharing service.
bool StartReplayViewer();
// Opens a viewer for the run unless one exists.
void WatchRun(String const& id);
// Opens a viewer for a recording from files unless one exists; false when none was made (a
// viewer exists, or there is no application).
bool WatchLocalRun(LocalRun const& run);
// The self-check's run: the recording file at path, with the level found for it as for the
// player's own recordings (else the viewer reads the level copy beside it).
LocalRun SelfCheckRun(std::string const& path);
// Whether a run id names a recording file rather than a run of the service: it ends in
// ".vzdrec" (any letter case).
bool NamesRecordingFile(std::string const& runId);
// The run id of a command line: the text after "run=" (any letter case) up to the next space;
// empty without one.
std::string RunIdFromCommandLine(std::string const& commandLine);

// Hooks for the rest of the game; each is inert without a viewer.
bool ReplayViewerHeld();
bool ViewerBursting();
bool ReplayViewerBusy();
void ReplayViewerRestart();
void ReplayViewerLeave();
// The self-check's result line ("VIEWER PASSED ..." or "VIEWER FAILED ..."); ends the process.
[[noreturn]] void ViewerCheckEnd(bool passed, char const* text);

// Play-bar hooks of the world's drawing and touch handlers, at the touch point (x, y).
void ReplayBarDraw();
bool ReplayBarTouchStart();
bool ReplayBarTouchMove();
bool ReplayBarTouchEnd();

// The bar's time text of a count of updates at 50 per second: "m:ss", or "h:mm:ss" from an hour.
std::string ViewerTimeText(int32_t updates);
// The speed label of a speed index: "0.5X", "1X", "2X", "4X".
std::string ViewerSpeedText(int32_t speedIndex);
