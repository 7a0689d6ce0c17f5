#include "online/online_links.h"

#include "online/backend_plazzo.h"
#include "replay/replay_links.h"
#include "shell/zarn_shell_links.h"

// The community-play context; bodies come with the level library (pending_viewer.cpp until then).
void EnsureCommunityPlayContext();
bool CommunityPlayContextExists();

namespace
{

class OnlineShellLink : public ShellOnlineLink
{
public:
    void StartBackend() override { StartBackendPlazzo(); }
};

OnlineShellLink gShellLink;

// The replay viewer fetches runs through the level-sharing client and returns to the community
// levels when it leaves.
class OnlineReplayLink : public ReplayOnlineLink
{
public:
    void DownloadRun(std::string const& runId, DownloadDone done) override { BackendDownloadRun(runId, done); }
    void EnsureCommunityPlay() override { EnsureCommunityPlayContext(); }
    bool CommunityPlayExists() override { return CommunityPlayContextExists(); }
};

OnlineReplayLink gReplayLink;

}  // namespace

void InstallOnlineLinks()
{
    InstallShellOnlineLink(&gShellLink);
    InstallReplayOnlineLink(&gReplayLink);
}
