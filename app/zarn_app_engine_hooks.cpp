// What the engine asks of the application, installed while an application object exists:
// the facts the file layer needs (does an application exist, its "AutoCloud" setting, whether
// its final shutdown has run, its cloud store and storage locations), the background list
// that carries the cloud-save queue and the background downloaders, and whether the
// application is still running (asked by transfer completions on worker threads).
#include "app/zarn_app_engine_hooks.h"

#include <atomic>

#include "app/zarn_app.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer_transfer.h"
#include "engine/zarn_wad.h"

namespace
{

// Set while an application object exists and has not begun to quit. Worker threads read it,
// so it is an atomic of its own rather than a look at gAppPtr and the virtual IsQuit.
std::atomic<bool> gAppRunning{false};

bool AppRunning()
{
    return gAppRunning.load(std::memory_order_acquire);
}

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

void AddCloudQueue(CloudQueue::CloudQueue* queue)
{
    App* app = gAppPtr;
    if (!app || !queue || FindCarrier(app, queue)) return;
    app->mBackgroundObjects.Add(new CloudQueueCarrier(queue));
}

void RemoveCloudQueue(CloudQueue::CloudQueue* queue)
{
    App* app = gAppPtr;
    if (!app) return;
    if (CloudQueueCarrier* carrier = FindCarrier(app, queue))
    {
        carrier->mQueue = nullptr;
        carrier->Kill();
    }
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

void AddDownloader(BufferDownloader* downloader)
{
    App* app = gAppPtr;
    if (!downloader) return;
    if (!app)
    {
        // Without an application nothing would ever run or free it.
        delete downloader;
        return;
    }
    app->mBackgroundObjects.Add(new DownloaderCarrier(downloader));
}

bool FactExists()
{
    return gAppPtr != nullptr;
}

bool FactAutoCloud()
{
    App* app = gAppPtr;
    return app && app->mAutoCloud;
}

bool FactStopped()
{
    App* app = gAppPtr;
    return app && app->mStopped;
}

bool FactHasCloud()
{
    App* app = gAppPtr;
    return app && app->HasCloud();
}

String FactStorageLocation(String const& name)
{
    App* app = gAppPtr;
    return app ? app->GetStorageLocation(name) : name;
}

}  // namespace

void InstallAppEngineHooks()
{
    FileAppFacts facts;
    facts.exists = FactExists;
    facts.autoCloud = FactAutoCloud;
    facts.stopped = FactStopped;
    facts.hasCloud = FactHasCloud;
    facts.storageLocation = FactStorageLocation;
    SetFileAppFacts(&facts);

    CloudQueue::CloudQueueHost host;
    host.addBackground = AddCloudQueue;
    host.removeBackground = RemoveCloudQueue;
    CloudQueue::SetCloudQueueHost(&host);

    SetBufferDownloaderHost(AddDownloader);
    gAppRunning.store(true, std::memory_order_release);
    SetAppRunningHook(AppRunning);
}

void MarkAppQuitting()
{
    gAppRunning.store(false, std::memory_order_release);
}

void RemoveAppEngineHooks()
{
    gAppRunning.store(false, std::memory_order_release);
    SetAppRunningHook(nullptr);
    SetBufferDownloaderHost(nullptr);
    CloudQueue::SetCloudQueueHost(nullptr);
    SetFileAppFacts(nullptr);
}
