// Sprites whose pictures are not part of a sprite sheet and are held only while they are drawn.
//
// DynamicSprite      names a picture file, fetches it on its first draw (on a thread of its own
//                    when the draw asks for one, which every Sprite draw does) and releases its
//                    texture again after mKeepAlive (100) updates without a draw; the next draw
//                    fetches it again. At most 10 picture loads run at once.
// DynamicSpritePool  hands out shared dynamic sprites by name: plain picture names, web addresses
//                    ("http://", "https://": from the web cache, else downloaded) and level
//                    previews of the level-sharing service ("pz://<id>", fetched through the
//                    online layer's link). It visits one entry per update.
// DownloadSprite / DownloadDynamicSprite
//                    fetch a picture from the web (graphics/zarn_imagedownload.h) and fill a
//                    sprite when it arrives.
// LoadSpriteFolder   loads every picture of "images://NPCs/" into an array of sprites.
//
// Web pictures are found by their load name in the web cache (WebImageLoadName), the file the
// download wrote, so a sprite filled from a download loads what was stored.
//
// Main thread, except the picture loads of LoadStub.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/zarn_object.h"
#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_graphics_links.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"

class DynamicSprite : public Sprite
{
public:
    // Flag bits of mDynamicFlags.
    static constexpr uint8_t kPoolTicked = 1;  // a pool runs the idle countdown (no watcher)
    static constexpr uint8_t kLoading = 2;     // a loader thread uses the sprite

    DynamicSprite();
    // Detaches the watcher and waits for a running loader thread.
    ~DynamicSprite() override;

    // Reads a dynamic sprite record: picture name (stored as "images://" + it), quad, texture
    // coordinates, width, height, anchor points. Makes no texture.
    void ManualLoad(IOBuffer& record);
    using Sprite::ManualLoad;
    // Fetches the picture when absent, then selects the texture when it is loaded.
    bool GoLive(bool threaded) override;
    void FetchImage(bool threaded);
    // The picture load, on a worker thread or the caller's (sprite is the DynamicSprite).
    static void LoadStub(void* sprite);
    // The idle countdown: while loaded, one update less; at 0 the texture is released.
    void Update();

    // Clamps textures, saving whether Graphics wrapped them; Unprep puts that back.
    static void Prep();
    static void Unprep();

    String mPictureName;
    int mFormat = 8888;
    std::atomic<uint8_t> mDynamicFlags{0};
    short mIdleCount = 0;
    short mKeepAlive = 100;
    QuadT<ZarnPoint> mSavedQuad;
    QuadT<ZarnPoint> mSavedUV;
    // The sprite pointer inside this sprite's watcher, or null.
    DynamicSprite** mWatcherLink = nullptr;

    static std::atomic<int> mStubbingCount;
    static int mStubbingMax;

private:
    friend class DynamicSpritePool;
    friend class DynamicSpriteWatcher;
    void DetachWatcher();
};

// Runs the idle countdown of one dynamic sprite from the application's background objects and
// retires when it watches none.
class DynamicSpriteWatcher : public Object
{
public:
    explicit DynamicSpriteWatcher(DynamicSprite* sprite) : mSprite(sprite) {}
    // A watcher deleted while it still watches (its manager freed) lets go of its sprite.
    ~DynamicSpriteWatcher() override
    {
        if (mSprite) mSprite->mWatcherLink = nullptr;
    }
    void Update() override;
    DynamicSprite* mSprite;
};

class DynamicSpritePool : public Object
{
public:
    struct DSInfo
    {
        uint64_t hash = 0;
        String name;
        SmartPointer<DynamicSprite> sprite;
    };

    // Joins the application's background objects; leaves them when destroyed.
    DynamicSpritePool();
    ~DynamicSpritePool() override;
    SmartPointer<DynamicSprite> GetSprite(String name, String version);
    void Update() override;

    PointerList<SmartPointer<DSInfo>> mList;
    int mTickIndex = 0;

    // A level preview being fetched for a sprite, stored under the cache name when it arrives.
    struct PendingPreview
    {
        std::unique_ptr<LevelPreviewRequest> request;
        SmartPointer<DynamicSprite> sprite;
        String name;
    };
    std::vector<PendingPreview> mPendingQueries;
};

// A sprite (or a dynamic sprite) filled when its downloaded picture arrives.
class SpriteDownloader : public Object
{
public:
    ~SpriteDownloader() override;
    void Update() override;

    SmartPointer<Image> mImage;
    SmartPointer<Sprite> mSprite;
    SmartPointer<DynamicSprite> mDynamicSprite;
    std::function<void(void*)> mCallback;
    void* mUserData = nullptr;
    String mCacheName;
};

SmartPointer<Sprite> DownloadSprite(String url, String version, float* progress,
                                    std::function<void(void*)> callback, void* userData);
SmartPointer<DynamicSprite> DownloadDynamicSprite(String url, String version, float* progress,
                                                  std::function<void(void*)> callback,
                                                  void* userData);

// Loads each file of "images://NPCs/" (no descent) into sprites[i]; the text is not used.
void LoadSpriteFolder(String, Array<Sprite>& sprites);
