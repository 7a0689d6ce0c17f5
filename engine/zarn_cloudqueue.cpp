// The cloud-save queue.
#include "engine/zarn_cloudqueue.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/zarn_links.h"

namespace CloudQueue
{

namespace
{

std::atomic<bool> gEnabled{false};
// Raised while a sender writes to the cloud store.
std::atomic<bool> gQueueSending{false};
// The queue collecting copies; null until the next Put (main thread).
CloudQueue* gCloudQueue = nullptr;
// Senders handed to a thread that have not finished yet (a thread may not have begun, and so
// not yet raised gQueueSending, when Dispatch looks).
std::atomic<int> gSendersStarted{0};

void SenderThread(void* queue)
{
    SendCloudQueue(queue);
    gSendersStarted.fetch_sub(1);
}

void TakeOffBackground(CloudQueue* queue)
{
    EngineApp().RemoveCloudQueue(queue);
}

void StartSender(CloudQueue* queue)
{
    gSendersStarted.fetch_add(1);
    if (!EnginePlatform().StartThread(SenderThread, queue)) SenderThread(queue);
}

bool AppExists()
{
    return EngineApp().Exists();
}

}  // namespace

CloudQueue* Queued()
{
    return gCloudQueue;
}

bool IsSending()
{
    return gQueueSending.load();
}

CloudQueue::~CloudQueue()
{
    for (Entry* entry : mEntries) delete entry;
}

void CloudQueue::Push(String& key, IOBuffer* data)
{
    if (mCountdown < 100) mCountdown = 100;
    uint64_t hash = key.GetHash();
    for (Entry* entry : mEntries)
    {
        if (entry->hash != hash) continue;
        bool same = entry->key.IsCaseSensitive() ? entry->key.CompareS(key.c()) == 0
                                                 : entry->key.CompareI(key.c()) == 0;
        if (!same) continue;
        if (data)
            entry->data.Copy(data);
        else
            entry->data.Reset(true);
        return;
    }
    Entry* entry = new Entry;
    entry->hash = hash;
    entry->key = key;
    if (data) entry->data.Copy(data);
    mEntries.Add(entry);
}

void CloudQueue::Update()
{
    if (gQueueSending.load())
    {
        mCountdown = 499;
        return;
    }
    int before = mCountdown--;
    if (before <= 1 && gEnabled.load() && AppExists() && gCloudQueue)
    {
        CloudQueue* queue = gCloudQueue;
        TakeOffBackground(queue);
        gCloudQueue = nullptr;
        StartSender(queue);
    }
}

void Put(String& key, IOBuffer* data)
{
    if (!gEnabled.load() || !AppExists()) return;
    if (!gCloudQueue)
    {
        gCloudQueue = new CloudQueue;
        EngineApp().AddCloudQueue(gCloudQueue);
    }
    gCloudQueue->Push(key, data);
}

void Dispatch(bool onThread)
{
    if (!gEnabled.load() || !AppExists() || !gCloudQueue) return;
    CloudQueue* queue = gCloudQueue;
    TakeOffBackground(queue);
    gCloudQueue = nullptr;
    if (onThread)
    {
        StartSender(queue);
        return;
    }
    // A sender started earlier may still be writing: let it finish, so that this (newer) queue
    // lands last and is complete before the caller goes on (at shutdown, before the exit).
    while (gQueueSending.load() || gSendersStarted.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SendCloudQueue(queue);
}

void SendCloudQueue(void* q)
{
    CloudQueue* queue = static_cast<CloudQueue*>(q);
    if (!queue) return;
    if (!gEnabled.load() || !AppExists())
    {
        // Taken off every list already: nobody else would ever release it.
        delete queue;
        return;
    }
    gQueueSending.store(true);
    EnginePlatformLink& platform = EnginePlatform();
    for (Entry* entry : queue->mEntries)
    {
        platform.PutCloud(entry->key.c(), entry->data.GetData(), entry->data.GetLength(), false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    delete queue;
    gQueueSending.store(false);
}

void Enable()
{
    gEnabled.store(true);
}

void Disable()
{
    gEnabled.store(false);
}

void Kill()
{
    if (!gCloudQueue) return;
    CloudQueue* queue = gCloudQueue;
    TakeOffBackground(queue);
    gCloudQueue = nullptr;
    delete queue;
}

}  // namespace CloudQueue
