// A stand-in for the platform's HTTP layer behind IOBuffer's transfers: pages
// by URL for the blocking calls, and asynchronous transfers held until the
// test finishes them (on a thread of their own, like the platform's workers).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_links.h"

class FakeTransport : public EnginePlatformLink
{
public:
    // Installs itself as the platform link; the destructor puts the null link back.
    FakeTransport();
    ~FakeTransport() override;

    bool Download(const char* url, char** data, int* size, float* progress) override;
    void DownloadAsync(const char* url, char** data, int* size, float* progress,
                       void (*done)(void*), void* user) override;
    bool Upload(const char* url, char** data, int* length, float* progress, char** reply,
                int* reply_length) override;
    bool UploadAsync(const char* url, char** data, int* length, float* progress, char** reply,
                     int* reply_length, void (*done)(void*), void* user) override;

    struct Pending
    {
        std::string url;
        char** data;  // where the answer goes
        int* size;
        void (*done)(void*);
        void* user;
    };

    // Answers (download bodies or upload replies) by full URL; a URL missing
    // here fails.
    std::map<std::string, std::string> pages;
    std::vector<std::string> urls;  // every URL asked for, in order
    std::vector<std::string> sent;  // the bytes of every upload
    std::vector<Pending> pending;

    size_t PendingCount();
    // Ends pending transfer i with the answer (empty: nothing received) and
    // calls its completion, on a new thread when on_thread is set.
    void Finish(size_t i, const std::string& answer, bool on_thread = true);

private:
    std::mutex mMutex;
};

// An application that runs while `running` is set. Installs itself as the application link;
// the destructor puts the null link back.
class RunningApp : public EngineAppLink
{
public:
    RunningApp() { InstallEngineAppLink(this); }
    ~RunningApp() override { InstallEngineAppLink(nullptr); }
    bool Exists() override { return true; }
    bool IsRunning() override { return running.load(); }

    std::atomic<bool> running{true};
};
