// The replay layer's links, installed once at start-up: the game's recorder link and the
// shell's replay link (the start of the headless replay verifier).
#include "replay/replay_links.h"

#include <cstdlib>

#include "replay/level_preview.h"
#include "replay/recorder.h"
#include "replay/recording_writer.h"
#include "replay/replay_driver.h"
#include "replay/replay_viewer.h"
#include "replay/solution_player.h"
#include "shell/zarn_shell_links.h"

namespace
{

class ReplayShellLink : public ShellReplayLink
{
public:
    String RecordingsFolder() override { return Rec3Folder(); }
    String LastFinishedRecording() override { return Rec3LastFinished(); }
    bool RecordingWriteFailed() override { return Rec3WriteFailed(); }
    bool StartReplayViewer() override { return ::StartReplayViewer(); }
    void ReplayViewerLeave() override { ::ReplayViewerLeave(); }
    void ReplayViewerRestart() override { ::ReplayViewerRestart(); }
    void StartReplay() override
    {
        ::StartReplay();
        StartSolutionPlayer();
    }
    void StartPreview() override { ::StartPreview(); }
    // Verifying a recording and playing a solution draw nothing; a preview of a recorded run
    // (QJT_REPLAY with VZD_PREVIEW_TICK) draws, and so needs its window, as does the key lender
    // (BRINDLEMARK_SOLUTION_KEYS, which takes the place of the solution player).
    bool RunsHeadless() override
    {
        if (DrawsUnseen() || Set("BRINDLEMARK_SOLUTION_KEYS")) return false;
        return Set("QJT_REPLAY") || Set("BRINDLEMARK_SOLUTION");
    }
    bool DrawsUnseen() override { return Set("VZD_PREVIEW_TICK") || Set("VZD_PREVIEW_LEVEL"); }

private:
    static bool Set(char const* name)
    {
        char const* value = std::getenv(name);
        return value && value[0];
    }
};

ReplayShellLink gShellLink;

ReplayOnlineLink gNullOnline;
ReplayOnlineLink* gOnline = &gNullOnline;

}  // namespace

ReplayOnlineLink& ReplayOnline()
{
    return *gOnline;
}

void InstallReplayOnlineLink(ReplayOnlineLink* link)
{
    gOnline = link ? link : &gNullOnline;
}

void InstallReplayLinks()
{
    InstallRecorder();
    InstallShellReplayLink(&gShellLink);
}
