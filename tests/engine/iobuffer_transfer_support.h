// A stand-in for the platform's HTTP layer behind IOBuffer's transfers: pages
// by URL for the blocking calls, and asynchronous transfers held until the
// test finishes them (on a thread of their own, like the platform's workers).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_iobuffer_transfer.h"

class FakeTransport
{
public:
    // Installs itself as the transport; the destructor removes it.
    FakeTransport();
    ~FakeTransport();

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
    static FakeTransport* sCurrent;
    IOBufferTransport mTransport{};
    std::mutex mMutex;
};
