// The cloud-save queue: copies of files committed to the player's sandbox and cloud folders,
// collected per cloud key and sent to the cloud store together once no new save has come in
// for a while (on a thread of its own), or at once at the application's final save.
//
// The queue object lives on the application's background object list and is updated once per
// application update. The engine does not know that list: it asks the application, through its
// link (engine/zarn_links.h), to carry the queue and to drop it again. The cloud store and
// threads come from the platform's link.
#pragma once

#include <cstdint>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

namespace CloudQueue
{

class CloudQueue;

// One queued copy: the key's hash, the key and the latest bytes.
struct Entry
{
    uint64_t hash = 0;
    String key;
    IOBuffer data;
};

class CloudQueue
{
public:
    CloudQueue() = default;
    virtual ~CloudQueue();
    CloudQueue(CloudQueue const&) = delete;
    CloudQueue& operator=(CloudQueue const&) = delete;

    // Countdown = max(countdown, 100); replaces the bytes of the entry with the same key (same
    // case-sensitive hash, keys equal by the stored key's case rule) or appends a new entry.
    void Push(String& key, IOBuffer* data);
    // Once per application update: counts down and, at the end, takes the queue off the
    // background list and sends it on a thread of its own.
    virtual void Update();

    int GetCountdown() const { return mCountdown; }
    int GetEntryCount() const { return mEntries.GetCount(); }
    Entry* GetEntry(int i) { return mEntries[i]; }

    PointerList<Entry*> mEntries;  // owned; in the order keys were first queued
    int mCountdown = 500;
};

// The queue collecting copies now (null when nothing waits), and whether a sender is writing
// to the cloud store at this moment.
CloudQueue* Queued();
bool IsSending();

// Queues a copy of the bytes under the key (nothing while disabled or without an application).
void Put(String& key, IOBuffer* data);
// Sends what is queued now, on a new thread or before returning. Sending on the calling thread
// first waits for a sender that is still running, so the final save's copies are written after
// (and never interleaved with) an earlier queue's.
void Dispatch(bool onThread);
// The sender: writes every entry to the cloud store, then deletes the queue.
void SendCloudQueue(void* queue);
void Enable();
void Disable();
// Deletes the queue without sending anything.
void Kill();

}  // namespace CloudQueue
