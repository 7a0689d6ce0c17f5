// The replay layer's links, installed once at start-up: the game's recorder link and the
// shell's replay link (the start of the headless replay verifier).
#include "replay/replay_links.h"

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
    bool StartReplayViewer() override { return ::StartReplayViewer(); }
    void ReplayViewerLeave() override { ::ReplayViewerLeave(); }
    void ReplayViewerRestart() override { ::ReplayViewerRestart(); }
    void StartReplay() override
    {
        ::StartReplay();
        StartSolutionPlayer();
    }
    void StartPreview() override { ::StartPreview(); }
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
