// Helpers shared by the transfer tests: waiting for completions on worker
// threads, short time limits, and reading the test server's echo answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os_http.h"

// Set once from a worker thread, waited for on the test's thread.
class Signal
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet = true;
        mThread = std::this_thread::get_id();
        mCondition.notify_all();
    }
    // True when set within a minute (a hang guard, not a speed check).
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mCondition.wait_for(lock, std::chrono::seconds(60), [this] { return mSet; });
    }
    std::thread::id Thread()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThread;
    }
    static void Callback(void* user) { static_cast<Signal*>(user)->Set(); }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSet = false;
    std::thread::id mThread;
};

// Limits for the transfer tests.
inline Network_Core::TransferSettings ShortLimits()
{
    // Generous enough that a loaded test machine (parallel builds, tests and a Python
    // server sharing two cores) never ends a healthy transfer; the tests of the limits
    // themselves set their own short values.
    Network_Core::TransferSettings s;
    s.connect_ms = 10000;
    s.request_ms = 30000;
    s.transfer_ms = 60000;
    s.low_speed_bytes = 1;
    s.low_speed_seconds = 15;
    return s;
}

struct RequestResult
{
    int status = -1;
    std::string body;
    std::thread::id thread;
};

// Runs one RequestA and waits for its callback.
inline RequestResult Request(const std::string& method, const std::string& url,
                             const std::vector<std::string>& headers, const std::string& body,
                             size_t max_answer_bytes = 0)
{
    RequestResult result;
    Signal done;
    Network_Core::RequestA(
        method, url, headers, body,
        [&](int32_t status, const std::string& answer) {
            result.status = status;
            result.body = answer;
            result.thread = std::this_thread::get_id();
            done.Set();
        },
        max_answer_bytes);
    if (!done.Wait()) result.status = -2;
    return result;
}

// The value of the echo answer's line "<key> <value>" ("" when missing).
inline std::string EchoLine(const std::string& echo, const std::string& key)
{
    size_t end = echo.find("\n\n");
    std::string head = echo.substr(0, end);
    size_t at = 0;
    while (at < head.size())
    {
        size_t stop = head.find('\n', at);
        if (stop == std::string::npos) stop = head.size();
        std::string line = head.substr(at, stop - at);
        if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
        at = stop + 1;
    }
    return std::string();
}

// The value of request header `name` as the server received it ("" when absent).
inline std::string EchoHeader(const std::string& echo, const std::string& name)
{
    return EchoLine(echo, "header " + name + ":");
}

inline bool HasEchoHeader(const std::string& echo, const std::string& name)
{
    return echo.find("\nheader " + name + ":") != std::string::npos;
}

// The request body the server received.
inline std::string EchoBody(const std::string& echo)
{
    size_t end = echo.find("\n\n");
    return end == std::string::npos ? std::string() : echo.substr(end + 2);
}
