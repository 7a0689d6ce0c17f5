// The replay layer's link to the layer above it: the level-sharing client (online/), which the
// replay viewer needs to fetch a run and to return the player to the community levels. The
// online layer installs it at start-up (InstallReplayOnlineLink); the base class stands for "no
// level-sharing client": a download fails with a message and no community context exists.
#pragma once

#include <functional>
#include <string>

class ReplayOnlineLink
{
public:
    using DownloadDone =
        std::function<void(std::string const& error, std::string const& player, long long levelId,
                           std::string const& recording, std::string const& level)>;

    virtual ~ReplayOnlineLink() = default;
    // Fetches a shared run by its id; done is called once, possibly on another thread.
    virtual void DownloadRun(std::string const& runId, DownloadDone done)
    {
        done("THE LEVEL-SHARING SERVICE IS NOT AVAILABLE.", std::string(), 0, std::string(),
             std::string());
    }
    // Makes the community-play context when there is none, so that leaving a watched run
    // returns to the community levels.
    virtual void EnsureCommunityPlay() {}
    // A community-play context exists.
    virtual bool CommunityPlayExists() { return false; }
};

ReplayOnlineLink& ReplayOnline();
void InstallReplayOnlineLink(ReplayOnlineLink* link);
