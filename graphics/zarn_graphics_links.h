// The drawing layer's link to the layers above it: the online layer, through which the dynamic
// sprite pool fetches level previews of the level-sharing service ("pz://<id>" names). The online
// layer installs it at start-up (InstallGraphicsOnlineLink); the base class stands for "no
// online layer": no preview is fetched and such a sprite keeps no picture.
#pragma once

#include <memory>
#include <string>

// One preview being fetched. The online layer fills it, perhaps on another thread; the pool
// reads it on the main thread once IsDone() says so.
class LevelPreviewRequest
{
public:
    virtual ~LevelPreviewRequest() = default;
    virtual bool IsDone() = 0;
    // The answer is a markup text answer instead of a picture.
    virtual bool IsMarkup() = 0;
    // The answer's bytes (read once the request is done).
    virtual std::string Answer() = 0;
};

class GraphicsOnlineLink
{
public:
    virtual ~GraphicsOnlineLink() = default;
    // Starts fetching the preview of the shared level; null when it cannot be fetched.
    virtual std::unique_ptr<LevelPreviewRequest> RequestLevelPreview(int levelId)
    {
        return nullptr;
    }
};

GraphicsOnlineLink& GraphicsOnline();
void InstallGraphicsOnlineLink(GraphicsOnlineLink* link);
