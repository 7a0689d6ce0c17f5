// The replay module's shared state (see internal/replay_state.h). It lives apart from the
// verifier's hooks so that the recording readers can be built without the game (the fuzz
// target reads recordings with nothing else).
#include "replay/internal/replay_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Holds the state that the recording readers, the playback code and the viewer share, as plain
// globals with no locking. Loading fills gHeader and gReplayRecords, playback moves the counters
// and flags on, and ReplayResetState puts everything back so that another recording can be loaded
// in the same process. The two helpers at the end read a switch from the environment and a value
// from the loaded header.
std::string gReplayPath;
std::string gReplayDir;
std::string gReplayName;
ReplayHeaderMap gHeader;
std::vector<ReplayRecord> gReplayRecords;
bool gReplayActions = false;
bool gReplayOn = false;
uint64_t gReplayNext = 0;
int32_t gReplayUpdatesMatched = 0;
int32_t gReplaySaveNumber = 0;
int32_t gReplayWantRestore = 0;
bool gReplayWantBetweenSave = false;
int32_t gReplayDriverFrame = 0;
int32_t gReplayLastProgressFrame = 0;
bool gInTick = false;
std::vector<std::string> gTickEvents;
int32_t gSegments = 0;
int32_t gDeaths = 0;
int32_t gWinTick = -1;
int32_t gWinTimer = 0;
int32_t gLastRestore = 0;
std::string gLastRestoreDirMod;
float gReplayCameraWidth = 0.0f;
bool gViewer = false;
std::string gViewerStopped;
std::vector<ViewerStep> gViewerPath;
uint64_t gViewerStep = 0;
bool gViewerDone = false;
bool gViewerExpectStart = false;
bool gReplayNoExit = false;
std::string gReplayOutcome;

// The values repeat the initialisers above. A variable added there needs its line here too, or it
// carries over from one replay into the next. Note that gWinTick goes back to -1, not 0.
void ReplayResetState()
{
    gReplayPath.clear();
    gReplayDir.clear();
    gReplayName.clear();
    gHeader.clear();
    gReplayRecords.clear();
    gReplayActions = false;
    gReplayOn = false;
    gReplayNext = 0;
    gReplayUpdatesMatched = 0;
    gReplaySaveNumber = 0;
    gReplayWantRestore = 0;
    gReplayWantBetweenSave = false;
    gReplayDriverFrame = 0;
    gReplayLastProgressFrame = 0;
    gInTick = false;
    gTickEvents.clear();
    gSegments = 0;
    gDeaths = 0;
    gWinTick = -1;
    gWinTimer = 0;
    gLastRestore = 0;
    gLastRestoreDirMod.clear();
    gReplayCameraWidth = 0.0f;
    gViewer = false;
    gViewerStopped.clear();
    gViewerPath.clear();
    gViewerStep = 0;
    gViewerDone = false;
    gViewerExpectStart = false;
    gReplayNoExit = false;
    gReplayOutcome.clear();
}

// A variable set to an empty text counts as off; any other text counts as on, even "0".
bool ReplayEnvOn(char const* name)
{
    char const* v = std::getenv(name);
    return v && v[0] != 0;
}

// A key that is present with an empty value gives the empty text, not the fallback. The fallback
// must not be null, as a std::string is built from it.
std::string ReplayHeaderText(char const* key, char const* fallback)
{
    auto it = gHeader.find(key);
    return it == gHeader.end() ? std::string(fallback) : it->second;
}
