// AssetLoader: queueing, the workers, the per-update sweep, progress and completion.
#include "app/zarn_assetloader.h"

#include <climits>

#include "app/zarn_app.h"
#include "app/internal/zarn_assetloader_sounds.h"
#include "app/internal/app_state.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_console.h"
#include "platform/os_core.h"

// Loads queued assets on one worker thread per asset, stage by stage, while the main thread keeps
// updating and drawing. Add calls only build the list; Initialize counts it and starts the
// workers, which poll the shared stage number until their order is reached. A finished worker sets
// kDone and lowers the pending count, and the next Update sees the count change, erases finished
// assets and raises the stage to the lowest order left. When the count reaches zero, Update
// completes the load. Lists, counts and the hand-off slot are used under the shared lock; stage
// and alive are atomics that workers poll without it.
std::atomic<AssetLoader*> gLoader{nullptr};

namespace
{

// Holds a recursive lock of the platform layer for one scope.
class LockScope
{
public:
    explicit LockScope(int lock) : mLock(lock) { OS_Core::ThreadLock(mLock); }
    ~LockScope() { OS_Core::ThreadUnlock(mLock); }
    // A copy would unlock the same lock a second time when it went out of scope.
    LockScope(LockScope const&) = delete;
    LockScope& operator=(LockScope const&) = delete;

private:
    int mLock;
};

}  // namespace

// What the loader and its workers share. It lives while the loader or any worker holds it, so a
// worker never touches freed memory, and its lock is released only when nobody can take it.
struct AssetLoader::Shared
{
    Shared() : lock(OS_Core::CreateThreadLock()) {}
    ~Shared() { OS_Core::ReleaseThreadLock(lock); }

    int lock;                        // guards everything below but the atomics
    std::atomic<bool> alive{true};   // cleared when the loader is destroyed
    std::atomic<uint32_t> stage{0};  // the lowest order among unfinished assets
    // Written in Initialize before the first worker starts and not changed afterwards, so workers
    // read it without the lock.
    bool reload = false;
    int pending = 0;   // workers that have not finished
    // One slot for all workers: empty means free, and going empty again tells the waiting worker
    // that its asset was taken.
    AssetRef handOff;  // a custom asset waiting for the main thread
};

// One worker's share: its asset and the loader's state.
struct AssetLoader::Work
{
    AssetRef asset;
    // Keeps the lock and the alive flag valid for a worker that outlasts its loader.
    std::shared_ptr<Shared> shared;
};

AssetLoader::AssetLoader() : mShared(std::make_shared<Shared>()) {}

AssetLoader::~AssetLoader()
{
    {
        // Clearing alive and the slot under one lock means a worker that checks alive while
        // holding it cannot fill the slot afterwards.
        LockScope lock(mShared->lock);
        mShared->alive = false;
        mShared->handOff.reset();
    }
    AssetLoader* self = this;
    // Clears the global only if it still names this loader, so a newer one stays registered. The
    // exchange overwrites its first argument on failure, hence the local copy.
    gLoader.compare_exchange_strong(self, nullptr);
    mAssets.clear();
}

// ---------------------------------------------------------------------------------------------
// Queueing
// ---------------------------------------------------------------------------------------------

AssetLoader::Asset* AssetLoader::Append(unsigned char kind, void* target, String name)
{
    // The list owns the asset and the returned pointer is only borrowed: the sweep drops the
    // list's reference once the asset is done. The target is a plain pointer and must stay valid
    // until its worker has finished.
    AssetRef asset = std::make_shared<Asset>();
    asset->mKind = kind;
    asset->mTarget = target;
    asset->mName = name;
    // The order is not advanced here, so assets added between two barriers share a number and load
    // side by side.
    asset->mOrder = mNextOrder;
    LockScope lock(mShared->lock);
    mAssets.push_back(asset);
    return asset.get();
}

AssetLoader::Asset* AssetLoader::Add(SpriteBundle* bundle)
{
    return Append(kBundle, bundle, String());
}

AssetLoader::Asset* AssetLoader::Add(Sound* sound, String name)
{
    return Append(kSound, sound, name);
}

AssetLoader::Asset* AssetLoader::Add(SoundStream* stream, String name)
{
    return Append(kStream, stream, name);
}

AssetLoader::Asset* AssetLoader::Add(SoundLoop* loop, String name)
{
    return Append(kLoop, loop, name);
}

AssetLoader::Asset* AssetLoader::AddNull()
{
    Asset* asset = Append(kNull, nullptr, String());
    // The barrier takes the number after the current one, and later assets the number after that.
    // Starting from 0, the first assets get 0, the barrier 1 and the next assets 2, so the barrier
    // waits for the first group and the second group waits for the barrier.
    asset->mOrder = mNextOrder + 1;
    mNextOrder += 2;
    return asset;
}

// ---------------------------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------------------------

void AssetLoader::Initialize()
{
    gLoader = this;
    Asset* last = AddNull();
    last->mStatus = String("Let's go!");
    // The highest order makes this final entry wait until the other assets are done and swept. It
    // also keeps the list from being empty when the application queued nothing.
    last->mOrder = INT_MAX;

    int count;
    {
        LockScope lock(mShared->lock);
        mShared->reload = mReloadMode;
        count = static_cast<int>(mAssets.size());
        // The full count goes in before a worker starts; otherwise an early finisher could bring
        // the count to zero while others had yet to start.
        mShared->pending += count;
    }
    for (AssetRef const& asset : mAssets)
        OS_Core::Thread(&AssetLoader::AssetThread, new Work{asset, mShared});
    mTotal = static_cast<float>(count);
}

// ---------------------------------------------------------------------------------------------
// Workers
// ---------------------------------------------------------------------------------------------

void AssetLoader::AssetThread(void* arg)
{
    Work* work = static_cast<Work*>(arg);
    Shared& shared = *work->shared;
    // Both references point into what the work record holds, so they must not be used once the
    // record is deleted.
    Asset& asset = *work->asset;
    // The loader is there to be touched while gLoader is set and this worker's loader lives.
    auto live = [&] { return gLoader.load() != nullptr && shared.alive.load(); };

    // 1. Wait for the asset's stage.
    while (live() && shared.stage.load() < static_cast<uint32_t>(asset.mOrder)) OS_Core::Sleep(10);
    if (!live())
    {
        delete work;
        return;
    }

    // 2, 3. Let this thread create textures; give the caption a value.
    if (gAppPtr) gAppPtr->Graphics().Threading();
    if (asset.mStatus.IsUnset()) asset.mStatus = String("");

    // 4, 5. The load call (skipped in reload mode when the target is in memory already).
    if (live())
    {
        // The end marker and the null asset load nothing; every other kind but the custom one
        // is the loader link's.
        bool linked = asset.mKind != kCustom && asset.mKind != kEndMarker && asset.mKind < kNull;
        AppLoaderLink* link = gAppPtr ? &gAppPtr->Loader() : nullptr;
        // Only linked kinds can be skipped; custom assets run again on a reload.
        bool skip =
            shared.reload && linked && link && link->IsAssetLoaded(asset.mKind, asset.mTarget);
        if (!skip)
        {
            if (asset.mKind == kCustom)
            {
                if (asset.mFlags & kCustomThreaded)
                {
                    gConsole.Out("_   Custom threaded...");
                    if (gAppPtr) gAppPtr->CustomLoad(asset.mName);
                }
                else
                {
                    // 6. Hand the asset to the main thread and wait until it has taken it.
                    OS_Core::ThreadLock(shared.lock);
                    // Another worker's asset may occupy the slot. The lock is dropped around the
                    // sleep so that Update can get in and empty it.
                    while (live() && shared.handOff)
                    {
                        OS_Core::ThreadUnlock(shared.lock);
                        OS_Core::Sleep(25);
                        OS_Core::ThreadLock(shared.lock);
                    }
                    if (live())
                    {
                        shared.handOff = work->asset;
                        do
                        {
                            OS_Core::ThreadUnlock(shared.lock);
                            OS_Core::Sleep(25);
                            // Compares with this asset instead of testing for empty, because
                            // another worker may refill the slot between two polls.
                            OS_Core::ThreadLock(shared.lock);
                        } while (live() && shared.handOff == work->asset);
                    }
                    OS_Core::ThreadUnlock(shared.lock);
                }
            }
            else if (linked && link)
                link->LoadAsset(asset.mKind, asset.mTarget, asset.mName);
        }
    }

    // 7. Done.
    {
        // The flag and the count change under one lock, so a sweep that sees the lower count also
        // finds the asset marked. The scope must close before the record is deleted, since that
        // may drop the last reference and release the lock itself.
        LockScope lock(shared.lock);
        if (live())
        {
            asset.mFlags |= kDone;
            shared.pending--;
        }
    }
    // 8.
    delete work;
}

// ---------------------------------------------------------------------------------------------
// Sweep and completion (main thread)
// ---------------------------------------------------------------------------------------------

void AssetLoader::Update()
{
    App* app = gAppPtr;
    if (!app || app->IsQuit() || app->mLoadComplete) return;

    {
        LockScope lock(mShared->lock);
        if (mShared->handOff)
        {
            String name = String(mShared->handOff->mName.c());
            app->CustomLoad(name);
            // Emptied only after the custom load returns, so the waiting worker does not report
            // the asset done too early.
            mShared->handOff.reset();
        }
    }

    int c, n;
    {
        LockScope lock(mShared->lock);
        c = mShared->pending;
        n = static_cast<int>(mAssets.size());
        // An unchanged count means no worker has finished since the last sweep. The starting value
        // of -100 matches no real count, so the first update always sweeps.
        if (c == mLastSeenPending)
        {
            if (n > 0) return;
        }
        else
        {
            // Starts at the largest 32-bit value so that any order is lower. With orders 2, 2 and
            // 2147483647 left, the stage becomes 2.
            uint32_t stage = 4294967295u;
            if (n > 0)
            {
                for (size_t i = 0; i < mAssets.size();)
                {
                    if (mAssets[i]->mFlags & kDone)
                        mAssets.erase(mAssets.begin() + static_cast<std::ptrdiff_t>(i));
                    else
                        ++i;
                }
                for (AssetRef const& asset : mAssets)
                {
                    uint32_t order = static_cast<uint32_t>(asset->mOrder);
                    if (order < stage) stage = order;
                }
            }
            mShared->stage = stage;
            mLastSeenPending = c;
            // Here n is the length before the sweep. A count of zero means every worker has
            // finished, so control goes on to completion.
            if (c != 0 && n > 0) return;
        }
    }
    Complete();
}

void AssetLoader::Complete()
{
    Kill();
    gAppPtr->FinishLoading();
}

void AssetLoader::Draw()
{
    if (gAppPtr) gAppPtr->DrawLoadingScreen(mDrawPhase);
    // The first draw passes 1 and later ones 0.
    mDrawPhase = 0;
}

// ---------------------------------------------------------------------------------------------
// Progress
// ---------------------------------------------------------------------------------------------

float AssetLoader::GetLoadComplete()
{
    LockScope lock(mShared->lock);
    int n = static_cast<int>(mAssets.size());
    float a = 0.0f;
    // The last ten entries, barriers and end marker included, count as loaded. With 40 queued and
    // 30 left, (30 - 10) / 40 is 0.5 and the result 0.5; with all 40 left it is already 0.25.
    if (n > 9) a = static_cast<float>(n - 10) / mTotal;
    if (a < 0.0f) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    return 1.0f - a;
}

int AssetLoader::GetPendingCount()
{
    LockScope lock(mShared->lock);
    return mShared->pending;
}

uint32_t AssetLoader::GetStage()
{
    return mShared->stage.load();
}

int AssetLoader::GetListLength()
{
    LockScope lock(mShared->lock);
    return static_cast<int>(mAssets.size());
}

// ---------------------------------------------------------------------------------------------
// The application's link
// ---------------------------------------------------------------------------------------------

CPU* AssetLoaderLink::CreateLoader(bool reload)
{
    AssetLoader* loader = new AssetLoader;
    // Must be set before Initialize, which copies it into the state the workers read.
    loader->mReloadMode = reload;
    return loader;
}

float AssetLoaderLink::GetLoadComplete(CPU* loader)
{
    // A null pointer or another kind of CPU gives null here and so a progress of 0.
    AssetLoader* assets = dynamic_cast<AssetLoader*>(loader);
    return assets ? assets->GetLoadComplete() : 0.0f;
}

bool AssetLoaderLink::IsAssetLoaded(int kind, void* target)
{
    switch (kind)
    {
    case AssetLoader::kSound: return SoundAssetLoaded(target);
    case AssetLoader::kStream: return StreamAssetLoaded(target);
    case AssetLoader::kLoop: return LoopAssetLoaded(target);
    default: return AppLoaderLink::IsAssetLoaded(kind, target);
    }
}

void AssetLoaderLink::LoadAsset(int kind, void* target, String name)
{
    switch (kind)
    {
    case AssetLoader::kSound: LoadSoundAsset(target, name); break;
    case AssetLoader::kStream: LoadStreamAsset(target, name); break;
    case AssetLoader::kLoop: LoadLoopAsset(target, name); break;
    default: AppLoaderLink::LoadAsset(kind, target, name); break;
    }
}

void AppLoaderLink::LoadAsset(int kind, void* target, String name)
{
    // Only logs. The worker still marks the asset done afterwards, so an unknown kind does not
    // hold up its stage.
    gConsole.Out("Asset loader: no loader for assets of kind %d; \"%s\" is not loaded", kind, name);
}
