// The replay viewer's self-check (VZD_VIEWER_CHECK): plays a recording file through the viewer
// without a player or a service and checks that the timeline only moves forward, that the play
// bar's length is the number of updates played, that jumps land where they aimed, that every save
// file is removed again and that the game goes back to the community levels. The value "restart"
// adds a restart at update 200, "seek" a series of jumps and the fastest speed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "replay/internal/replay_state.h"
#include "replay/replay_links.h"
#include "replay/replay_viewer.h"

namespace
{

std::string CheckValue()
{
    char const* v = std::getenv("VZD_VIEWER_CHECK");
    return v ? v : "";
}

void Progress(char const* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

[[noreturn]] void FailWith(char const* format, int a, int b = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    ViewerCheckEnd(false, text);
}

}  // namespace

void ViewerCheckEnd(bool passed, char const* text)
{
    std::printf("VIEWER %s %s\n", passed ? "PASSED" : "FAILED", text ? text : "");
    std::fflush(stdout);
    _exit(passed ? 0 : 1);
}

void ReplayViewer::SelfCheckUpdate()
{
    std::string stopped = ReplayViewerStopped();
    if (!stopped.empty()) ViewerCheckEnd(false, stopped.c_str());
    if (gWorld && gReplayWantRestore == 0)
    {
        if (gWorld->tick < highestUpdate)
            FailWith("the timeline went back from update %d to %d", highestUpdate, gWorld->tick);
        highestUpdate = gWorld->tick;
    }
    std::string value = CheckValue();
    if (value == "restart" && gReplayUpdatesMatched >= 200 && !restartTested)
    {
        restartTested = true;
        highestUpdate = -1;
        Progress("VIEWER restarts");
        Restart();
        return;
    }
    if (value == "seek") SeekCheck();
    if (ReplayViewerDone() && gReplayWantRestore == 0)
    {
        // The end is held for a second, so that a world that ran on past the recording's end
        // shows as a stopped replay or a moved tick before the check leaves.
        int32_t tick = gWorld ? gWorld->tick : -1;
        if (doneFrames < 0)
        {
            std::printf("VIEWER %s at update %d, %d updates on the way\n",
                        ReplayViewerWon() ? "won" : "ended", tick, ReplayViewerPosition());
            std::fflush(stdout);
            if (ReplayViewerPosition() != ReplayViewerLength())
                FailWith("the play bar's length is %d updates, the end came after %d",
                         ReplayViewerLength(), ReplayViewerPosition());
            if (value == "seek" && checkStage <= 3)
                FailWith("the end came before the jumps were done (stage %d)", checkStage);
            doneFrames = 0;
            doneTick = tick;
            return;
        }
        if (!ReplayViewerWon() && tick != doneTick)
            FailWith("the world ran on from update %d to %d after the recording's end", doneTick,
                     tick);
        if (++doneFrames >= 50) Leave();
    }
}

void ReplayViewer::SeekCheck()
{
    if (jumpTarget >= 0 || gReplayWantRestore != 0 || gReplayWantBetweenSave) return;
    int32_t length = ReplayViewerLength();
    int32_t position = ReplayViewerPosition();
    int32_t target = 0;
    char const* label = nullptr;
    if (checkStage >= 1 && checkStage <= 3)
    {
        if (checkTarget != landedAt)
            FailWith("a jump to update %d of the path landed on %d", checkTarget, landedAt);
        if (checkStage == 3)
        {
            checkStage = 4;
            SetSpeed(3);
            Progress("VIEWER plays on at speed 4");
            return;
        }
        if (checkStage == 2)
        {
            target = std::max(std::min(length, position - 500), 0);
            label = "back 10 seconds";
        }
        else
        {
            target = std::max(std::min(length, std::max(2 * length / 3, position + 1)), 0);
            label = "forward";
        }
    }
    else if (checkStage == 0)
    {
        bool due = length > 601 ? position >= 300 : position >= length / 2;
        if (!due) return;
        target = std::max(std::min(length, position / 3), 0);
        label = "back";
    }
    else
    {
        return;
    }
    checkTarget = target;
    std::printf("VIEWER jumps %s, from %d to %d of %d\n", label, position, target, length);
    std::fflush(stdout);
    if (target < position) highestUpdate = -1;
    landedAt = target > position ? -1 : 0;
    JumpTo(target);
    checkStage += 1;
}

void ReplayViewer::SelfCheckFinish()
{
    for (int32_t n : savesMade)
    {
        char path[64];
        std::snprintf(path, sizeof path, "sandbox://replayview_%d.sav", n);
        if (DoesFileExist(String(path))) ViewerCheckEnd(false, "a save is left behind");
    }
    if (gGame || gWorld || !ReplayOnline().CommunityPlayExists())
        ViewerCheckEnd(false, "the game didn't go back to the community levels");
    char text[1024];
    std::snprintf(text, sizeof text, "%s, %d saves made on the way", runId.c(),
                  static_cast<int>(savesMade.size()));
    ViewerCheckEnd(true, text);
}
