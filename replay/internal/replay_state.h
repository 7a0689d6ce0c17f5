// The replay module's shared state: one replay per process, main thread only. The loaders, the
// verifier's hooks and the driver read and write it; tests reach it here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_records.h"

extern std::string gReplayPath;  // the path given to ReplayOpen
extern std::string gReplayDir;   // its folder ("." without '/')
extern std::string gReplayName;  // its file name
extern ReplayHeaderMap gHeader;
extern std::vector<ReplayRecord> gReplayRecords;
// The masks are action masks (protobuf format 4), not key masks (format 3, text recordings).
extern bool gReplayActions;
extern bool gReplayOn;
extern uint64_t gReplayNext;
extern int32_t gReplayUpdatesMatched;
extern int32_t gReplaySaveNumber;
extern int32_t gReplayWantRestore;
extern bool gReplayWantBetweenSave;
extern int32_t gReplayDriverFrame;
extern int32_t gReplayLastProgressFrame;
extern bool gInTick;
extern std::vector<std::string> gTickEvents;
extern int32_t gSegments;
extern int32_t gDeaths;
extern int32_t gWinTick;
extern int32_t gWinTimer;
extern int32_t gLastRestore;
extern std::string gLastRestoreDirMod;
// The camera width the replay imposes on physics-1 worlds; 0 for none.
extern float gReplayCameraWidth;

// Viewer mode (the on-screen replay viewer); the headless verifier leaves it off.
extern bool gViewer;
extern std::string gViewerStopped;  // the stop reason; while set every hook is inert
extern bool gViewerDone;
extern bool gViewerExpectStart;
// The viewer's plan (replay_viewer.h): the stretches that lead to the recording's final one, in
// play order, and the one being played.
struct ViewerStep
{
    uint64_t first = 0;  // the step's 'S' record, or the 'R' record of a stretch after a restore
    uint64_t last = 0;   // the 'E' "save" record where play leaves for the next step; all bits
                         // set for the final step
};
extern std::vector<ViewerStep> gViewerPath;
extern uint64_t gViewerStep;

// The recording header's value of key, or the fallback when the key is absent.
std::string ReplayHeaderText(char const* key, char const* fallback = "");
// An environment variable that is set and not empty.
bool ReplayEnvOn(char const* name);

// Puts every value above back to its start value (tests; one replay per process otherwise).
void ReplayResetState();

// Tests and benchmarks: ReplayFinish keeps the process and stores its report in
// gReplayOutcome; the replay then stops as a viewer's does (gViewerDone or gViewerStopped).
extern bool gReplayNoExit;
extern std::string gReplayOutcome;
