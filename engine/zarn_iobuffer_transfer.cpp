// IOBuffer's HTTP transfers and the global list of buffers with a transfer in
// flight.
//
// A buffer is on the list exactly while its in-flight flag is set. Every step
// that decides whether a transfer's result may touch a buffer (delivering the
// received block, finishing the transfer, a buffer leaving the list because it
// is destroyed, reset or reloaded) runs under the list's lock, so a transfer
// whose buffer has gone never writes to freed memory.
//
// Each time a buffer goes on the list it gets a fresh serial number. A worker
// delivers its result only while the serial it started with is still the
// buffer's, and a completion running on that worker finishes only its own
// transfer: a buffer destroyed in flight and another one built at the same
// address get nothing from the old transfer.
#include "engine/internal/iobuffer_transfers.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_pointerlist.h"

namespace
{

// Never destroyed: worker threads may still finish while the program exits.
std::recursive_mutex& ListLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

PointerList<IOBuffer*>& DownloadingBuffers()
{
    static auto* list = new PointerList<IOBuffer*>;
    return *list;
}

std::unordered_map<const IOBuffer*, uint64_t>& Serials()
{
    static auto* serials = new std::unordered_map<const IOBuffer*, uint64_t>;
    return *serials;
}

uint64_t gNextSerial = 1;  // under the list lock

// The transfer whose completion runs on this thread, while it runs.
thread_local const IOBuffer* tCompletingBuffer = nullptr;
thread_local uint64_t tCompletingSerial = 0;

void StoreProgress(float* progress, float value)
{
    if (progress) std::atomic_ref<float>(*progress).store(value, std::memory_order_relaxed);
}

// "http://" in front unless the URL begins with "http" (the String's case rule).
String WithScheme(String const& url)
{
    if (url.StartsWith("http")) return url;
    return String("http://") + url;
}

void DefaultCompletion(void* buffer)
{
    IOBuffer::IsDownloadOK(buffer);
}

}  // namespace

// The members of IOBuffer the transfer code reaches, and the workers' records.
struct IOBufferTransfers
{
    // One asynchronous transfer: where its result lands and whom to tell.
    struct Record
    {
        Record(IOBuffer* in_flight, IOBuffer* receiver, IOBuffer::TransferDone done)
            : buffer(in_flight), target(receiver), completion(done)
        {
        }
        IOBuffer* buffer;  // the buffer in flight, passed to the completion
        IOBuffer* target;  // receives the result (the reply of an upload)
        uint64_t serial = 0;
        IOBuffer::TransferDone completion;
        std::string send;  // a copy of the bytes to upload
        char* send_data = nullptr;
        int send_length = 0;
        char* data = nullptr;
        int size = 0;
    };

    static bool IsOnList(const IOBuffer* buffer, uint64_t serial)
    {
        auto found = Serials().find(buffer);
        return found != Serials().end() && found->second == serial;
    }

    // Puts the buffer on the list with a fresh serial (lock held).
    static uint64_t Enter(IOBuffer* buffer)
    {
        if (DownloadingBuffers().FindPtr(buffer) < 0)
        {
            DownloadingBuffers().Add(buffer);
            Serials()[buffer] = gNextSerial++;
        }
        buffer->mInFlight.store(true, std::memory_order_release);
        return Serials()[buffer];
    }

    // Takes the buffer off the list; its flag is cleared last.
    static void Release(IOBuffer* buffer)
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        DownloadingBuffers().Remove(buffer);
        Serials().erase(buffer);
        buffer->mInFlight.store(false, std::memory_order_release);
    }

    // A worker's result: delivered only to a buffer still in flight with this
    // transfer; otherwise the block is released. Then the completion runs.
    static void Deliver(void* user)
    {
        auto* record = static_cast<Record*>(user);
        {
            std::lock_guard<std::recursive_mutex> lock(ListLock());
            if (IsOnList(record->buffer, record->serial) && record->target)
            {
                record->target->ReleaseData();
                record->target->AdoptBlock(record->data, record->data ? record->size : 0);
            }
            else
            {
                free(record->data);
            }
        }
        tCompletingBuffer = record->buffer;
        tCompletingSerial = record->serial;
        record->completion(record->buffer);
        tCompletingBuffer = nullptr;
        tCompletingSerial = 0;
        delete record;
    }

    // The finishing steps; `buffer` may be a buffer that no longer exists, so
    // nothing of it is touched before it is found on the list.
    // With a serial, only that transfer is finished; without one, a completion
    // running on its worker finishes only its own transfer.
    static bool Finish(IOBuffer* buffer, uint64_t serial)
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        if (!EngineApp().IsRunning()) return false;
        auto found = Serials().find(buffer);
        if (found == Serials().end()) return false;
        if (serial == 0 && tCompletingBuffer == buffer) serial = tCompletingSerial;
        if (serial != 0 && serial != found->second) return false;
        buffer->mCapacity = buffer->mLength;
        if (buffer->mData && buffer->mLength > 0) buffer->mError = false;
        DownloadingBuffers().Remove(buffer);
        Serials().erase(found);
        buffer->mInFlight.store(false, std::memory_order_release);
        return true;
    }
};

void LeaveTransferList(IOBuffer* buffer)
{
    IOBufferTransfers::Release(buffer);
}

int TransferListCount()
{
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    return DownloadingBuffers().GetCount();
}

void IOBuffer::SetDownloading(bool on)
{
    if (on)
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        IOBufferTransfers::Enter(this);
    }
    else if (IsInFlight())
    {
        IOBufferTransfers::Release(this);
    }
}

bool IOBuffer::IsDownloadOK()
{
    return IOBufferTransfers::Finish(this, 0);
}

bool IOBuffer::IsDownloadOK(void* buffer)
{
    return IOBufferTransfers::Finish(static_cast<IOBuffer*>(buffer), 0);
}

void IOBuffer::Download(String const& url, float* progress)
{
    Reset(true);
    String full = WithScheme(url);
    mError = true;
    uint64_t serial;
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        serial = IOBufferTransfers::Enter(this);
    }
    char* data = nullptr;
    int size = 0;
    if (!EnginePlatform().Download(full.c(), &data, &size, progress))
    {
        free(data);
        data = nullptr;
        size = 0;
    }
    std::lock_guard<std::recursive_mutex> lock(ListLock());
    if (!IOBufferTransfers::IsOnList(this, serial))
    {
        free(data);
        return;
    }
    ReleaseData();
    AdoptBlock(data, data ? size : 0);
    IOBufferTransfers::Finish(this, serial);
}

void IOBuffer::DownloadA(String const& url, float* progress, TransferDone completion)
{
    if (!completion) completion = DefaultCompletion;
    if (url.Len() == 0)
    {
        SetDownloading(true);
        StoreProgress(progress, 1.0f);
        completion(this);
        return;
    }
    Reset(true);
    String full = WithScheme(url);
    mError = true;
    auto* record = new IOBufferTransfers::Record(this, this, completion);
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        record->serial = IOBufferTransfers::Enter(this);
    }
    EnginePlatform().DownloadAsync(full.c(), &record->data, &record->size, progress,
                                   IOBufferTransfers::Deliver, record);
}

void IOBuffer::Upload(String const& url, IOBuffer* reply, float* progress)
{
    if (!mData || mLength <= 0) return;
    mError = true;
    char* data = mData;
    int length = mLength;
    char* answer = nullptr;
    int answer_length = 0;
    EnginePlatform().Upload(url.c(), &data, &length, progress, &answer, &answer_length);
    IOBuffer* target = reply ? reply : this;
    if (answer && answer_length > 0)
    {
        target->SetMemoryPointerSource(answer, answer_length, true);
    }
    else
    {
        free(answer);
        target->Reset(true);
    }
    mError = false;
}

void IOBuffer::UploadA(String const& url, IOBuffer* reply, float* progress, TransferDone completion)
{
    if (!completion) completion = DefaultCompletion;
    if (url.Len() == 0 || !mData || mLength <= 0)
    {
        SetDownloading(true);
        StoreProgress(progress, 1.0f);
        completion(this);
        return;
    }
    String full = WithScheme(url);
    mError = true;
    auto* record = new IOBufferTransfers::Record(this, reply, completion);
    // The worker sends a copy: the buffer may be destroyed while in flight.
    record->send.assign(mData, mLength);
    record->send_data = record->send.data();
    record->send_length = mLength;
    {
        std::lock_guard<std::recursive_mutex> lock(ListLock());
        record->serial = IOBufferTransfers::Enter(this);
    }
    EnginePlatform().UploadAsync(full.c(), &record->send_data, &record->send_length, progress,
                                 &record->data, &record->size, IOBufferTransfers::Deliver, record);
}
