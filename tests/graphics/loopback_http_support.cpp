/*
 * Accepts connections on one thread and answers each on a worker thread of its own, which reads
 * the request head, picks a route, waits as the route asks, sends the reply and closes. The mutex
 * guards the tables shared by the test and the workers, while the stop flag and the busy counters
 * are atomic. Start has to come before Url, because the port is known only then. Stop is final,
 * since nothing clears the stop flag.
 */
#include "graphics/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace
{

// send may take only part of the data, so the rest is sent in a loop. MSG_NOSIGNAL turns a client
// that hung up early into a false result instead of a SIGPIPE that would end the test process.
bool SendAll(int connection, char const* data, size_t size)
{
    while (size > 0)
    {
        ssize_t sent = send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

bool LoopbackHttp::Start()
{
    // Start overwrites the default route, so SetDefault takes effect only when called after it.
    mDefault.status = 404;
    mDefault.body = "not here";
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    if (mListener < 0) return false;
    int yes = 1;
    setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return false;
    socklen_t size = sizeof(address);
    // The port was left at 0 for bind, so the number the system chose has to be read back.
    getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
    mPort = ntohs(address.sin_port);
    if (listen(mListener, 64) != 0) return false;
    mAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void LoopbackHttp::Stop()
{
    // The destructor calls Stop again after a test did, and the second call returns here.
    if (mStop.exchange(true)) return;
    mReleased.notify_all();
    // Join the accepting thread first, so that no worker can be added after the list is taken.
    if (mAcceptThread.joinable()) mAcceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(mMutex);
        // The workers lock the same mutex, so joining them while holding it would deadlock.
        workers.swap(mWorkers);
    }
    for (std::thread& t : workers) t.join();
    if (mListener >= 0) close(mListener);
    mListener = -1;
}

std::string LoopbackHttp::Url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

void LoopbackHttp::Set(std::string const& path, Route route)
{
    std::lock_guard<std::mutex> hold(mMutex);
    mRoutes[path] = std::move(route);
}

void LoopbackHttp::SetDefault(Route route)
{
    std::lock_guard<std::mutex> hold(mMutex);
    mDefault = std::move(route);
}

void LoopbackHttp::Release(std::string const& path)
{
    std::lock_guard<std::mutex> hold(mMutex);
    // The release is remembered, so a held request that arrives later on this path is answered at
    // once.
    mReleasedPaths[path] = true;
    mReleased.notify_all();
}

int LoopbackHttp::Requests(std::string const& path)
{
    std::lock_guard<std::mutex> hold(mMutex);
    auto found = mRequests.find(path);
    return found == mRequests.end() ? 0 : found->second;
}

int LoopbackHttp::TotalRequests()
{
    std::lock_guard<std::mutex> hold(mMutex);
    int n = 0;
    for (auto const& entry : mRequests) n += entry.second;
    return n;
}

void LoopbackHttp::AcceptLoop()
{
    while (!mStop)
    {
        pollfd watch{mListener, POLLIN, 0};
        // The 50 ms time-out lets the loop notice the stop flag when no client connects.
        if (poll(&watch, 1, 50) <= 0) continue;
        int connection = accept(mListener, nullptr, nullptr);
        if (connection < 0) continue;
        std::lock_guard<std::mutex> hold(mMutex);
        mWorkers.emplace_back([this, connection] { Serve(connection); });
    }
}

void LoopbackHttp::Serve(int connection)
{
    std::string request;
    char chunk[4096];
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reading ends at the blank line after the headers, at 64 KiB, after 10 seconds or on Stop.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !mStop &&
           std::chrono::steady_clock::now() < end)
    {
        pollfd watch{connection, POLLIN, 0};
        if (poll(&watch, 1, 50) <= 0) continue;
        ssize_t got = recv(connection, chunk, sizeof(chunk), 0);
        if (got <= 0) break;
        request.append(chunk, static_cast<size_t>(got));
    }
    // "GET /p1.png HTTP/1.1" has spaces at 3 and 11, which gives the 7 characters "/p1.png". A
    // request without two spaces counts under the empty path.
    size_t first = request.find(' ');
    size_t second = first == std::string::npos ? std::string::npos : request.find(' ', first + 1);
    std::string path =
        second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
    Route route;
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mRequests[path]++;
        auto found = mRoutes.find(path);
        // The route is copied, so the waits and the sending below run without the lock.
        route = found == mRoutes.end() ? mDefault : found->second;
    }
    int busy = ++mBusy;
    int most = mMostBusy.load();
    // A failed exchange reloads most, so the loop ends once this value is stored or another worker
    // has stored one at least as high.
    while (busy > most && !mMostBusy.compare_exchange_weak(most, busy))
    {
    }
    if (route.hold)
    {
        std::unique_lock<std::mutex> hold(mMutex);
        // The wait gives up the mutex, so Release can take it. After 60 seconds the answer goes
        // out even without a release.
        mReleased.wait_for(hold, std::chrono::seconds(60),
                           [&] { return mStop || mReleasedPaths[path]; });
    }
    if (route.delayMs > 0)
    {
        for (int waited = 0; waited < route.delayMs && !mStop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Lowered before sending, because a client that has its reply may start the next transfer at
    // once, and both would then count as busy.
    --mBusy;  // answering now
    size_t length = route.generatedBytes ? route.generatedBytes : route.body.size();
    std::string head = "HTTP/1.1 " + std::to_string(route.status) +
                       " X\r\nContent-Length: " + std::to_string(length) +
                       "\r\nConnection: close\r\n\r\n";
    bool ok = SendAll(connection, head.data(), head.size());
    if (ok && route.generatedBytes)
    {
        std::string block(65536, 'z');
        // For 100000 bytes this sends 65536 and then 34464. It ends early when the client hangs up
        // or the server stops.
        for (size_t sent = 0; ok && sent < length && !mStop; sent += block.size())
            ok = SendAll(connection, block.data(), std::min(block.size(), length - sent));
    }
    else if (ok)
    {
        SendAll(connection, route.body.data(), route.body.size());
    }
    shutdown(connection, SHUT_RDWR);
    close(connection);
}
