// The application's side of the engine's link (EngineAppLink, engine/zarn_links.h), installed
// while an application object exists: the facts the file layer needs (does an application
// exist, its "AutoCloud" setting, whether its final shutdown has run, its cloud store and
// storage locations), the background list that carries the cloud-save queue and the
// background downloaders, whether the application is still running (asked by transfer
// completions on worker threads), its clocks and its page.
#include "app/zarn_app_engine_hooks.h"

#include <atomic>

#include "app/zarn_app.h"
#include "app/zarn_cloud.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_links.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_wad.h"
#include "platform/os_core.h"

namespace
{

// Set while an application object exists and has not begun to quit. Worker threads read it,
// so it is an atomic of its own rather than a look at gAppPtr and the virtual IsQuit.
std::atomic<bool> gAppRunning{false};

// The cloud-save queue on the background list. The queue belongs to the engine (its sender
// deletes it), so the carrier only forwards updates and never deletes it.
class CloudQueueCarrier : public Object
{
public:
    explicit CloudQueueCarrier(CloudQueue::CloudQueue* queue) : mQueue(queue) {}

    void Update() override
    {
        // The queue may take itself off the list (and be handed to its sender) inside Update;
        // the carrier is then killed and must not touch it again.
        if (mQueue) mQueue->Update();
    }

    CloudQueue::CloudQueue* mQueue;
};

CloudQueueCarrier* FindCarrier(App* app, CloudQueue::CloudQueue* queue)
{
    ObjectManager& list = app->mBackgroundObjects;
    for (int i = 0; i < list.GetCount(); i++)
    {
        auto* carrier = dynamic_cast<CloudQueueCarrier*>(list[i]);
        if (carrier && carrier->mQueue == queue && !carrier->IsKilled()) return carrier;
    }
    return nullptr;
}

// A background download on the background list. The downloader is owned by its carrier and
// deleted once it has killed itself (its work and completion call are done) or when the list
// is freed at shutdown.
class DownloaderCarrier : public Object
{
public:
    explicit DownloaderCarrier(BufferDownloader* downloader) : mDownloader(downloader) {}
    ~DownloaderCarrier() override { delete mDownloader; }

    void Update() override
    {
        if (!mDownloader) return;
        mDownloader->Update();
        if (mDownloader->IsKilled())
        {
            delete mDownloader;
            mDownloader = nullptr;
            Kill();
        }
    }

    BufferDownloader* mDownloader;
};

class AppEngineLink : public EngineAppLink
{
public:
    bool Exists() override { return gAppPtr != nullptr; }
    bool IsRunning() override { return gAppRunning.load(std::memory_order_acquire); }

    bool AutoCloud() override
    {
        App* app = gAppPtr;
        return app && app->mAutoCloud;
    }

    bool Stopped() override
    {
        App* app = gAppPtr;
        return app && app->mStopped;
    }

    bool HasCloud() override
    {
        App* app = gAppPtr;
        return app && app->HasCloud();
    }

    // The cloud key through the conversion table (app/zarn_cloud.h).
    String CloudKey(String const& name) override { return CloudKeyOfFilename(name); }

    String StorageLocation(String const& name) override
    {
        App* app = gAppPtr;
        return app ? app->GetStorageLocation(name) : name;
    }

    void AddCloudQueue(CloudQueue::CloudQueue* queue) override
    {
        App* app = gAppPtr;
        if (!app || !queue || FindCarrier(app, queue)) return;
        app->mBackgroundObjects.Add(new CloudQueueCarrier(queue));
    }

    void RemoveCloudQueue(CloudQueue::CloudQueue* queue) override
    {
        App* app = gAppPtr;
        if (!app) return;
        if (CloudQueueCarrier* carrier = FindCarrier(app, queue))
        {
            carrier->mQueue = nullptr;
            carrier->Kill();
        }
    }

    void AddDownloader(BufferDownloader* downloader) override
    {
        App* app = gAppPtr;
        if (!downloader) return;
        // Without an application nothing would ever run or free it.
        if (!app) return EngineAppLink::AddDownloader(downloader);
        app->mBackgroundObjects.Add(new DownloaderCarrier(downloader));
    }

    int32_t Tick() override { return static_cast<int32_t>(OS_Core::Tick()); }

    int32_t UpdateCount() override
    {
        App* app = gAppPtr;
        return app ? app->mUpdateCount : 0;
    }

    bool GetPage(AppPage& page) override
    {
        App* app = gAppPtr;
        if (!app) return false;
        AppGraphicsLink& g = app->Graphics();
        page.width = g.PageWidth();
        page.height = g.PageHeight();
        page.marginX = g.ReservedMarginX();
        page.marginY = g.ReservedMarginY();
        return true;
    }

    int ObjectSortKey(void const* object) override
    {
        return static_cast<Object const*>(object)->mSortKey;
    }
};

// Never destroyed: a static application object may still reach the engine in its destructor.
AppEngineLink& Link()
{
    static auto* link = new AppEngineLink;
    return *link;
}

}  // namespace

void InstallAppEngineLink()
{
    gAppRunning.store(true, std::memory_order_release);
    InstallEngineAppLink(&Link());
}

void MarkAppQuitting()
{
    gAppRunning.store(false, std::memory_order_release);
}

void RemoveAppEngineLink()
{
    gAppRunning.store(false, std::memory_order_release);
    InstallEngineAppLink(nullptr);
}
