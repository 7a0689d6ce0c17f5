// AssetLoader: loads the application's start-up assets (sprite bundles, sounds, music streams,
// looping sounds) on worker threads while the main loop keeps drawing a loading screen, and hands
// control to the application once everything is in.
//
// The application creates the loader just before its virtual Load (through its loader link,
// AssetLoaderLink below), Load queues the assets with the Add operations, and the application
// adds the loader as its child. The loader's Initialize then starts one detached worker per
// queued asset; assets are released stage by stage by their order numbers (AddNull puts a
// barrier between stages), Update sweeps the finished ones every application update, and when
// the last is in the loader kills itself, calls App::LoadComplete on the main thread and starts
// the application's background load.
//
// Workers and the loader share one state block that lives as long as either of them: a worker
// whose loader has gone (the application quit during loading) finds it marked gone and returns
// without touching anything else. Asset references are shared across threads, so they are
// counted atomically.
//
// What a worker does for a kind of target is asked of the application's loader link
// (AppLoaderLink::IsAssetLoaded and LoadAsset): AssetLoaderLink below loads the framework's own
// sound kinds, and the drawing subsystem above this one derives from it for the bundle, sprite,
// picture and texture kinds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/zarn_app_links.h"
#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

class SpriteBundle;
class Sound;
class SoundStream;
class SoundLoop;

class AssetLoader : public CPU
{
public:
    // What an asset's target is and how a worker loads it.
    enum Kind : unsigned char
    {
        kCustom = 0,     // App::CustomLoad with the name (threaded or on the main thread)
        kBundle = 1,     // SpriteBundle: its virtual Load()
        kSound = 2,      // Sound::Load(name, 10)
        kStream = 3,     // SoundStream: its virtual Load(name)
        kLoop = 4,       // SoundLoop::Load(name)
        kSprite = 6,     // Sprite: Load(name, 8888, true)
        kImage = 7,      // Image::Load(name)
        kTexture = 8,    // int: Graphics::LoadTexture(name)
        kEndMarker = 9,  // nothing
        kNull = 10,      // nothing: the barrier of AddNull
    };

    // Bits of Asset::mFlags.
    static constexpr unsigned char kDone = 1;
    static constexpr unsigned char kCustomThreaded = 2;

    class Asset
    {
    public:
        unsigned char mKind = kNull;
        void* mTarget = nullptr;
        int64_t mNumber = 0;
        String mName;
        String mStatus;  // a caption; nothing displays it
        int mOrder = 0;  // compared as unsigned
        unsigned char mFlags = 0;
    };
    using AssetRef = std::shared_ptr<Asset>;

    AssetLoader();
    ~AssetLoader() override;

    // Queue an asset (only before Initialize runs) with order = the next order. The returned
    // asset lets the caller set the status text.
    Asset* Add(SpriteBundle* bundle);
    Asset* Add(Sound* sound, String name);
    Asset* Add(SoundStream* stream, String name);
    Asset* Add(SoundLoop* loop, String name);
    // A barrier: everything added afterwards starts once everything added before is done.
    Asset* AddNull();

    void Initialize() override;
    void Update() override;
    void Draw() override;

    // The progress fraction, 0..1: full while ten or fewer assets remain listed.
    float GetLoadComplete();
    // Always the empty text.
    String GetStatus() { return String(""); }

    // The worker thread; arg is a heap-allocated Work record that the worker deletes.
    static void AssetThread(void* arg);

    // --- State ---
    float mTotal = -1.0f;      // assets queued when loading started
    int mDrawPhase = 1;        // argument of the next DrawLoadingScreen call from Draw
    bool mReloadMode = false;  // skip targets that are loaded already
    int mLastSeenPending = -100;
    std::vector<AssetRef> mAssets;  // the queue, in the order of adding
    int mNextOrder = 0;

    // Read under the loader's lock.
    int GetPendingCount();
    uint32_t GetStage();
    int GetListLength();

private:
    struct Shared;
    struct Work;
    Asset* Append(unsigned char kind, void* target, String name);
    void Complete();

    std::shared_ptr<Shared> mShared;
};

// The application's loader link: makes a fresh loader (in reload mode after a reboot), reads
// its progress and loads the sound kinds (sounds, music streams, looping sounds). Kinds it does
// not know go to the base link.
class AssetLoaderLink : public AppLoaderLink
{
public:
    CPU* CreateLoader(bool reload) override;
    float GetLoadComplete(CPU* loader) override;
    bool IsAssetLoaded(int kind, void* target) override;
    void LoadAsset(int kind, void* target, String name) override;
};
