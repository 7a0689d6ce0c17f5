// The replay layer's links, installed once at start-up: the game's recorder link and the
// shell's replay link (the start of the headless replay verifier).
#include "replay/recorder.h"
#include "replay/recording_writer.h"
#include "replay/replay_driver.h"
#include "shell/zarn_shell_links.h"

namespace
{

class ReplayShellLink : public ShellReplayLink
{
public:
    void StartReplay() override { ::StartReplay(); }
    String RecordingsFolder() override { return Rec3Folder(); }
    String LastFinishedRecording() override { return Rec3LastFinished(); }
};

ReplayShellLink gShellLink;

}  // namespace

void InstallReplayLinks()
{
    InstallRecorder();
    InstallShellReplayLink(&gShellLink);
}
