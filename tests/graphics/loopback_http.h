// A small HTTP server inside the test process, on 127.0.0.1 at a port the system picks, for the
// picture download tests: each path answers from a table (status, body or a generated body of a
// given size, a delay, or a hold until the test releases it), and the server counts requests
// and the answers it is busy with at once. Every loop ends by itself (poll time-outs, a stop
// flag), and Stop joins every thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttp
{
public:
    struct Route
    {
        int status = 200;
        std::string body;
        size_t generatedBytes = 0;  // when non-zero: a body of this many bytes, streamed
        int delayMs = 0;            // waits this long before answering
        bool hold = false;          // waits until Release(path) (or Stop)
    };

    bool Start();
    void Stop();
    ~LoopbackHttp() { Stop(); }

    // "http://127.0.0.1:<port><path>".
    std::string Url(std::string const& path) const;
    void Set(std::string const& path, Route route);
    // The route of every path not in the table (a 404 unless set).
    void SetDefault(Route route);
    void Release(std::string const& path);
    int Requests(std::string const& path);
    int TotalRequests();
    int Busy() const { return mBusy.load(); }
    int MostBusy() const { return mMostBusy.load(); }

private:
    void AcceptLoop();
    void Serve(int connection);

    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mBusy{0};
    std::atomic<int> mMostBusy{0};
    std::mutex mMutex;
    std::condition_variable mReleased;
    std::map<std::string, Route> mRoutes;
    std::map<std::string, int> mRequests;
    std::map<std::string, bool> mReleasedPaths;
    Route mDefault;
    std::thread mAcceptThread;
    std::vector<std::thread> mWorkers;
};
