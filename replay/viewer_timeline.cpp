// The viewer's side of the replay module: opening a recording for on-screen playback, its plan
// of steps, the plan's length and the questions the viewer, the world and the menus ask.
#include <cstdio>
#include <map>
#include <utility>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "replay/internal/replay_state.h"
#include "replay/replay.h"
#include "replay/replay_driver.h"
#include "replay/replay_viewer.h"

namespace
{

constexpr uint64_t kAllBits = ~uint64_t{0};

std::string gViewerPlayer;
std::string gViewerLevel;
int32_t gViewerLength = 0;

bool IsSave(ReplayRecord const& r)
{
    return r.kind == 'E' && r.Name() == "save";
}

// The 'T' records one step plays: up to its save (and the update a save made inside an update
// belongs to), or to the end of its stretch, stopping after the update of a win.
int32_t StepLength(ViewerStep const& step)
{
    size_t n = gReplayRecords.size();
    bool won = false;
    int32_t count = 0;
    for (uint64_t k = step.first + 1; k < n; k++)
    {
        ReplayRecord const& r = gReplayRecords[k];
        if (r.kind == 'R' || r.kind == 'X') break;
        if (k <= step.last)
        {
            // A win record comes before the 'T' of its own update, so one more 'T' is counted
            // after it: T, T, win, T, T gives 3.
            if (r.kind == 'T')
            {
                count += 1;
                if (won) break;
            }
            else if (r.kind == 'E' && r.Name() == "win")
            {
                won = true;
            }
            continue;
        }
        // Past the save now. A save made between updates ends the step at once; one made inside an
        // update still owns the next 'T'. The plan's final step has kAllBits as its last record
        // and never gets here, which keeps this index in range.
        if (gReplayRecords[step.last].Where() == "between") break;
        if (r.kind == 'T')
        {
            count += 1;
            break;
        }
    }
    return count;
}

}  // namespace

// Builds gViewerPath, the stretches that lead to the recording's end without the parts a restore
// undid. It walks back from the last stretch, through the save each one restored to the stretch
// that made it, then reverses the list. For S, T, save 1, T, R of save 1, T (records 0 to 5) the
// steps are 0 to 2 and 4 onward, so the 'T' at 3 is not in the plan when the save was made between
// updates.
bool PlanViewerSteps()
{
    struct Segment
    {
        uint64_t first;
        int32_t restoredSave;
    };
    std::vector<Segment> segments;
    std::map<int32_t, std::pair<uint64_t, uint64_t>> madeSaves;
    gViewerPath.clear();
    for (uint64_t j = 0; j < gReplayRecords.size(); j++)
    {
        ReplayRecord const& r = gReplayRecords[j];
        if (IsSave(r))
        {
            // Saves ahead of the first stretch are ignored, and a number made twice keeps its
            // later place.
            if (!segments.empty()) madeSaves[r.saveNumber] = {segments.size() - 1, j};
        }
        else if (r.kind == 'S')
        {
            // An 'S' right after a restore belongs to the stretch the restore began.
            if (j == 0 || (gReplayRecords[j - 1].kind != 'D' && gReplayRecords[j - 1].kind != 'R'))
                segments.push_back({j, 0});
        }
        else if (r.kind == 'R')
        {
            segments.push_back({j, r.saveNumber});
        }
    }
    if (segments.empty()) return false;

    uint64_t current = segments.size() - 1;
    uint64_t last = kAllBits;
    std::vector<ViewerStep> reversed;
    for (;;)
    {
        reversed.push_back({segments[current].first, last});
        int32_t save = segments[current].restoredSave;
        if (save == 0) break;
        auto made = madeSaves.find(save);
        // The save must come from an earlier stretch. Because current then falls on each pass, the
        // loop ends.
        if (made == madeSaves.end() || made->second.first >= current)
        {
            std::printf("REPLAY %s: save %d is restored, but not made before\n",
                        gReplayName.c_str(), save);
            std::fflush(stdout);
            return false;
        }
        last = made->second.second;
        current = made->second.first;
    }
    gViewerPath.assign(reversed.rbegin(), reversed.rend());
    return true;
}

bool ReplayOpenViewer(std::string const& path, std::string const& player,
                      std::string const& recording, std::string const& level)
{
    gReplayPath = path;
    size_t slash = path.rfind('/');
    gReplayDir = slash == std::string::npos ? "." : path.substr(0, slash);
    gReplayName = slash == std::string::npos ? path : path.substr(slash + 1);
    gReplayRecords.clear();
    gHeader.clear();
    gViewer = true;
    gViewerLevel = level;
    gViewerPlayer = player;

    auto refuse = [] {
        gViewer = false;
        return false;
    };
    // The order matters: the plan is built from the loaded records, and the count from the plan. A
    // refusal only turns gViewer off; the other state set so far stays as it is.
    if (!LoadRecording3(recording)) return refuse();
    if (!PlanViewerSteps()) return refuse();
    gViewerLength = CountPlanUpdates();

    if (gViewerLevel.empty())
    {
        std::string copy = LevelCopyPath();
        gViewerLevel = copy.empty() ? std::string() : ReadWholeFile(FromStdString(copy));
        if (gViewerLevel.empty())
        {
            std::printf("REPLAY %s: no level copy\n", path.c_str());
            std::fflush(stdout);
            return refuse();
        }
    }
    // A header without a version passes as version 1.
    if (ReplayHeaderText("physics_version", "1") != "1")
    {
        std::printf("REPLAY %s: physics version %s, this game has %d\n", path.c_str(),
                    ReplayHeaderText("physics_version", "").c_str(), 1);
        std::fflush(stdout);
        return refuse();
    }
    if (ReplayHeaderText("touch_controls", "") == "1" && ReplayHeaderText("format", "") != "4")
    {
        std::printf("REPLAY %s was played with touch controls before recordings held actions\n",
                    path.c_str());
        std::fflush(stdout);
        return refuse();
    }
    gReplayOn = true;
    ReplayViewerRewind();
    return true;
}

int32_t CountPlanUpdates()
{
    int32_t total = 0;
    for (ViewerStep const& step : gViewerPath) total += StepLength(step);
    return total;
}

// Returns the playback state to the plan's first record while keeping the records, plan and
// length, so the same recording can run again. gWinTick goes to -1 because ReplayViewerWon takes 0
// and up as a win.
void ReplayViewerRewind()
{
    gReplayNext = gViewerPath.empty() ? 0 : gViewerPath.front().first;
    gViewerStep = 0;
    gReplaySaveNumber = 0;
    gReplayUpdatesMatched = 0;
    gReplayWantBetweenSave = false;
    gReplayWantRestore = 0;
    gViewerStopped.clear();
    gViewerDone = false;
    gViewerExpectStart = true;
    gWinTick = -1;
    gDeaths = 0;
    gSegments = 0;
}

void ReplayViewerClose()
{
    gReplayOn = false;
    gViewer = false;
    gReplayRecords.clear();
    gViewerLevel.clear();
    gViewerPath.clear();
}

bool ReplayViewing()
{
    return gReplayOn && gViewer;
}

String ReplayViewerPlayer()
{
    return FromStdString(gViewerPlayer);
}

std::string ReplayViewerStopped()
{
    return gViewerStopped;
}

bool ReplayViewerDone()
{
    return gViewerDone;
}

bool ReplayViewerWon()
{
    return gWinTick >= 0;
}

int32_t ReplayViewerLength()
{
    return gViewerLength;
}

// Counts along the plan's steps, on the same scale as ReplayViewerLength; it is not the world's
// tick.
int32_t ReplayViewerPosition()
{
    return gReplayUpdatesMatched;
}

// The next save at or after the record to be read, or 0 when an 'X' or the end comes first;
// PlanViewerSteps likewise takes 0 as no save.
int32_t ReplayViewerNextSave()
{
    for (uint64_t i = gReplayNext; i < gReplayRecords.size(); i++)
    {
        ReplayRecord const& r = gReplayRecords[i];
        if (r.kind == 'X') return 0;
        if (IsSave(r)) return r.saveNumber;
    }
    return 0;
}

// A reference to the stored text, which ReplayViewerClose empties, so a caller that needs it
// longer must copy it.
std::string const& ReplayViewerLevel()
{
    return gViewerLevel;
}
