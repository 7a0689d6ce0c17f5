/*
 * Plays the platform's side of a transfer from memory. Blocking calls look their URL up in pages
 * and answer at once, while asynchronous ones only record where the answer goes until Finish
 * delivers it. One mutex guards the lists, as calls may come from several threads.
 */
#include "engine/iobuffer_transfer_support.h"

#include <cstdlib>
#include <cstring>

namespace
{

char* Block(const std::string& text)
{
    // Empty text becomes null with size 0. Otherwise the receiver takes over a malloc block whose
    // extra zero byte is not counted in the size.
    if (text.empty()) return nullptr;
    char* block = static_cast<char*>(malloc(text.size() + 1));
    memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
    return block;
}

}  // namespace

FakeTransport::FakeTransport()
{
    InstallEnginePlatformLink(this);
}

FakeTransport::~FakeTransport()
{
    InstallEnginePlatformLink(nullptr);
}

bool FakeTransport::Download(const char* url, char** data, int* size, float* progress)
{
    std::lock_guard<std::mutex> lock(mMutex);
    urls.push_back(url);
    auto found = pages.find(url);
    if (found == pages.end())
    {
        *data = nullptr;
        *size = 0;
        return false;
    }
    *data = Block(found->second);
    *size = static_cast<int>(found->second.size());
    if (progress) *progress = 1.0f;
    return true;
}

void FakeTransport::DownloadAsync(const char* url, char** data, int* size, float*,
                                  void (*done)(void*), void* user)
{
    std::lock_guard<std::mutex> lock(mMutex);
    urls.push_back(url);
    // Only the pointers are kept, so their targets must stay valid until Finish.
    pending.push_back({url, data, size, done, user});
}

bool FakeTransport::Upload(const char* url, char** data, int* length, float*, char** reply,
                           int* reply_length)
{
    std::lock_guard<std::mutex> lock(mMutex);
    urls.push_back(url);
    sent.push_back(std::string(*data, *length));
    auto found = pages.find(url);
    if (found == pages.end())
    {
        *reply = nullptr;
        *reply_length = 0;
        return false;
    }
    *reply = Block(found->second);
    *reply_length = static_cast<int>(found->second.size());
    return true;
}

bool FakeTransport::UploadAsync(const char* url, char** data, int* length, float*, char** reply,
                                int* reply_length, void (*done)(void*), void* user)
{
    std::lock_guard<std::mutex> lock(mMutex);
    urls.push_back(url);
    // Copied at the start, so the sender may be gone before Finish.
    sent.push_back(std::string(*data, *length));
    pending.push_back({url, reply, reply_length, done, user});
    return true;
}

size_t FakeTransport::PendingCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return pending.size();
}

void FakeTransport::Finish(size_t i, const std::string& answer, bool on_thread)
{
    Pending p;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied so that the lock is released before the completion runs, which may itself call
        // the transport. The index is not checked.
        p = pending[i];
    }
    // Data and size are set before the completion, which may read them.
    auto run = [p, answer] {
        *p.data = Block(answer);
        *p.size = static_cast<int>(answer.size());
        if (p.done) p.done(p.user);
    };
    if (on_thread)
        std::thread(run).join();
    else
        run();
}
