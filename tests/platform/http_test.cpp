/*
 * Runs the downloads, requests and uploads of Network_Core against a local test server, over plain
 * HTTP and over TLS, and checks what reaches the server and what the caller gets back. Fetch and
 * Send wrap the blocking calls and keep the returned buffers in result structs that free them,
 * while Signal and Request turn the asynchronous calls into something a test can wait for. Time
 * limits and upload form names are shared state inside Network_Core, so the fixtures set limits
 * before each test. Startup has to come before downloads and uploads, which are refused while the
 * layer is stopped.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_test_server.h"
#include "platform/http_test_support.h"
#include "platform/os_http.h"

namespace
{

// One server for the whole suite; every test is its own process under CTest.
TestHttpServer* gServer = nullptr;

// Shares one server between its tests but resets the network settings for each. If the server did
// not start, SetUp stops the test before an address is built from it.
class HttpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Network_Core::Startup();
        Network_Core::SetTransferSettings(ShortLimits());
        gServer = new TestHttpServer;
        if (!gServer->Start()) GTEST_FAIL() << "the test server (python3) did not start";
    }
    static void TearDownTestSuite()
    {
        delete gServer;
        gServer = nullptr;
        Network_Core::Shutdown();
    }
    // Several tests shorten or lengthen the limits, and one replaces the form names. Setting both
    // here keeps the tests independent when they run in one process.
    void SetUp() override
    {
        ASSERT_TRUE(gServer && gServer->Port() > 0);
        Network_Core::SetTransferSettings(ShortLimits());
        Network_Core::SetUploadForms("upload_file", "file.dat");
    }
    static std::string Url(const std::string& path) { return gServer->Url(path); }
};

// Holds the outputs of one download and owns the buffer. The start values are ones a finished call
// does not leave behind, so an output that was not written shows up in the checks. Copying it
// would make two owners of the same buffer.
struct DownloadResult
{
    bool ok = false;
    char* data = reinterpret_cast<char*>(1);  // must be overwritten
    int size = -1;
    int status = -1;
    float progress = -1;
    // Successful empty downloads leave data null, which reads as an empty string here.
    std::string Body() const { return data ? std::string(data, size) : std::string(); }
    ~DownloadResult()
    {
        // The marker value 1 did not come from the allocator and must not reach free. Null may,
        // since free ignores it.
        if (data != reinterpret_cast<char*>(1)) free(data);
    }
};

// Returns the result on the heap so that it has one owner and its buffer is freed exactly once,
// when the test drops the pointer.
std::unique_ptr<DownloadResult> Fetch(const std::string& url)
{
    auto r = std::make_unique<DownloadResult>();
    r->ok = Network_Core::Download(url.c_str(), &r->data, &r->size, &r->progress, &r->status);
    return r;
}

// ---------------------------------------------------------------------------
// Downloads

struct DownloadCase
{
    const char* path;
    bool ok;
    int status;
    const char* body;  // null: no data handed out
};

TEST_F(HttpTest, DownloadHandsOutOnlySuccessfulBodies)
{
    // Covers the three outcomes: a body with its status, success without a buffer, and failure.
    // The failures at the end have status 0 because no complete, valid answer arrived, even where
    // some bytes did.
    const DownloadCase cases[] = {
        {"/hello", true, 200, "hello from the test server"},
        {"/slowbody", true, 200, "slowslowslowslowslowslowslowslowslowslow"},
        {"/empty", true, 200, nullptr},
        {"/nocontent", true, 204, nullptr},
        // Error pages are not content: the caller gets nothing, and the status.
        {"/status/404", false, 404, nullptr},
        {"/status/500", false, 500, nullptr},
        {"/status/503", false, 503, nullptr},
        // Redirects are not followed; a redirect page is no content either.
        {"/redirect", false, 302, nullptr},
        // A body cut off before its announced length, and a reply that is not HTTP.
        {"/drop", false, 0, nullptr},
        {"/garbage", false, 0, nullptr},
    };
    for (const DownloadCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        auto r = Fetch(Url(c.path));
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->status, c.status);
        if (c.body)
        {
            ASSERT_NE(r->data, nullptr);
            EXPECT_EQ(r->Body(), c.body);
            EXPECT_EQ(r->data[r->size], 0) << "a zero byte follows the body";
            EXPECT_EQ(r->progress, 1.0f);
        }
        else
        {
            EXPECT_EQ(r->data, nullptr);
            EXPECT_EQ(r->size, 0);
        }
    }
}

TEST_F(HttpTest, FailedDownloadPrintsItsMessage)
{
    // Capturing has to begin before the transfer and end right after it, since the whole captured
    // text is compared: any extra line printed in between would fail the test.
    testing::internal::CaptureStdout();
    auto r = Fetch(Url("/status/404"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(out, "CURL FAILED TO DOWNLOAD\n");
}

TEST_F(HttpTest, DownloadWithoutStatusPointer)
{
    char* data = nullptr;
    int size = -1;
    ASSERT_TRUE(Network_Core::Download(Url("/hello").c_str(), &data, &size, nullptr));
    EXPECT_EQ(std::string(data, size), "hello from the test server");
    free(data);
}

TEST_F(HttpTest, HugeDownloadArrivesIntact)
{
    // An odd size of 20000007 bytes, so the end does not fall on a round block boundary and a lost
    // or repeated tail would show.
    const size_t n = 20 * 1000 * 1000 + 7;
    auto r = Fetch(Url("/big/" + std::to_string(n)));
    ASSERT_TRUE(r->ok);
    ASSERT_EQ(r->size, static_cast<int>(n));
    // memcmp inside EXPECT_TRUE keeps 20 MB out of the failure message. The size was asserted
    // first, so the read stays inside the buffer.
    EXPECT_TRUE(memcmp(r->data, BigPattern(n).data(), n) == 0);
    EXPECT_EQ(r->data[n], 0);
    EXPECT_EQ(r->progress, 1.0f);
}

// Limits under which only the low-speed abort can end a stalled transfer.
Network_Core::TransferSettings LowSpeedOnly()
{
    Network_Core::TransferSettings s = ShortLimits();
    // Both total limits go up to two minutes, for downloads and for requests, while a transfer
    // that is too slow for one second is ended.
    s.transfer_ms = 120000;
    s.request_ms = 120000;
    s.low_speed_seconds = 1;
    return s;
}

TEST_F(HttpTest, StalledDownloadsEndAsFailures)
{
    Network_Core::SetTransferSettings(LowSpeedOnly());
    // Headers and a few bytes, then silence; and no answer at all. Both run at
    // once on workers.
    const char* paths[] = {"/stall", "/silent"};
    // The workers write into these objects after DownloadA has returned, so they have to live
    // until both signals are set.
    DownloadResult results[2];
    Signal done[2];
    for (int i = 0; i < 2; ++i)
        Network_Core::DownloadA(Url(paths[i]).c_str(), &results[i].data, &results[i].size, nullptr,
                                Signal::Callback, &done[i], &results[i].status);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(done[i].Wait());
        // The bytes that /stall delivered before falling silent are dropped; a failed download
        // hands out no partial body.
        EXPECT_EQ(results[i].data, nullptr);
        EXPECT_EQ(results[i].size, 0);
        EXPECT_EQ(results[i].status, 0);
    }
}

TEST_F(HttpTest, TotalTimeLimitEndsASlowButSteadyDownload)
{
    // /slowbody takes about a second at 40 bytes per second, above the low-speed
    // floor; a total limit below that still ends it.
    Network_Core::TransferSettings s = ShortLimits();
    // 300 ms is well below the second or so that /slowbody needs, so some bytes have arrived when
    // the limit strikes, and they are still not handed out.
    s.transfer_ms = 300;
    Network_Core::SetTransferSettings(s);
    auto r = Fetch(Url("/slowbody"));
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->data, nullptr);
}

TEST_F(HttpTest, RefusedConnectionFails)
{
    auto r = Fetch("http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/hello");
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(r->status, 0);
}

// A listening socket whose accept queue is full: further connection attempts
// get no answer, so connecting hangs until the connect time-out.
class UnansweredPort
{
public:
    // Binds to a port chosen by the kernel and then uses up the accept queue with connections that
    // nobody accepts. The order matters: the port is known only after bind, and the fillers need a
    // listening socket.
    UnansweredPort()
    {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port field is still zero from the initialisation, which asks the kernel for a free
        // port. getsockname below writes the real number into the same struct, and the fillers
        // then connect to it.
        bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // A backlog of 0 requests the shortest queue the system offers, so a few fillers are
        // enough.
        listen(mListener, 0);
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
        mPort = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i)
        {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            // Without non-blocking mode, the connect that finds the queue full would hang this
            // constructor.
            fcntl(s, F_SETFL, O_NONBLOCK);
            connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
            mFillers.push_back(s);
        }
    }
    // The fillers are held for the whole life of the object, so it has to outlive the connection
    // attempts made against its port.
    ~UnansweredPort()
    {
        for (int s : mFillers) close(s);
        close(mListener);
    }
    int Port() const { return mPort; }

private:
    int mListener = -1;
    int mPort = 0;
    std::vector<int> mFillers;
};

TEST_F(HttpTest, UnansweredConnectEndsAsFailure)
{
    UnansweredPort port;
    Network_Core::TransferSettings s = ShortLimits();
    // One second, so that the download and the request below both give up soon.
    s.connect_ms = 1000;
    Network_Core::SetTransferSettings(s);
    std::string url = "http://127.0.0.1:" + std::to_string(port.Port()) + "/hello";
    auto r = Fetch(url);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->data, nullptr);
    RequestResult q = Request("GET", url, {}, "");
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.body, "");
}

TEST_F(HttpTest, NothingHappensWhileStopped)
{
    // Stops the layer inside a running test, so Startup has to be called again further down for
    // the final fetch.
    Network_Core::Shutdown();
    EXPECT_FALSE(Network_Core::IsStarted());
    char* data = reinterpret_cast<char*>(8);
    // Unusual start values show that a stopped Download writes nothing at all. A download that
    // runs and fails would set the pointer to null and the size to 0 instead.
    int size = 77;
    float progress = 0.5f;
    EXPECT_FALSE(Network_Core::Download(Url("/hello").c_str(), &data, &size, &progress));
    EXPECT_EQ(data, reinterpret_cast<char*>(8));
    EXPECT_EQ(size, 77);
    EXPECT_EQ(progress, 0.5f);

    // The asynchronous form still calls its completion, with nothing received.
    Signal done;
    Network_Core::DownloadA(Url("/hello").c_str(), &data, &size, &progress, Signal::Callback,
                            &done);
    ASSERT_TRUE(done.Wait());
    // The same three variables were passed again, so the markers surviving here cover the
    // asynchronous path too.
    EXPECT_EQ(data, reinterpret_cast<char*>(8));
    EXPECT_EQ(size, 77);

    char* reply = reinterpret_cast<char*>(8);
    int reply_length = 77;
    char bytes[] = "abc";
    char* in = bytes;
    int length = 3;
    EXPECT_FALSE(
        Network_Core::Upload(Url("/upload").c_str(), &in, &length, nullptr, &reply, &reply_length));
    EXPECT_EQ(reply, reinterpret_cast<char*>(8));

    // Requests do not look at the flag.
    RequestResult q = Request("GET", Url("/hello"), {}, "");
    // A full answer arrives while IsStarted is false, so stopping the layer does not block
    // requests the way it blocks downloads and uploads.
    EXPECT_EQ(q.status, 200);

    Network_Core::Startup();
    EXPECT_TRUE(Network_Core::IsStarted());
    Network_Core::Startup();  // a second call changes nothing
    EXPECT_TRUE(Network_Core::IsStarted());
    auto r = Fetch(Url("/hello"));
    EXPECT_TRUE(r->ok);
}

// ---------------------------------------------------------------------------
// Asynchronous downloads

TEST_F(HttpTest, DownloadACompletesOnItsWorkerThread)
{
    char* data = nullptr;
    int size = -1;
    int status = -1;
    float progress = -1;
    Signal done;
    Network_Core::DownloadA(Url("/hello").c_str(), &data, &size, &progress, Signal::Callback, &done,
                            &status);
    ASSERT_TRUE(done.Wait());
    // The callback runs on another thread than the test, so whatever it touches needs
    // synchronising. Here the outputs are read only after Wait has returned.
    EXPECT_NE(done.Thread(), std::this_thread::get_id());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), "hello from the test server");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(progress, 1.0f);
    free(data);
}

TEST_F(HttpTest, DownloadAOfAnErrorPageHandsOutNothing)
{
    // Starts as a marker, so the null check proves that the worker wrote to the pointer before it
    // signalled.
    char* data = reinterpret_cast<char*>(8);
    int size = -1;
    int status = -1;
    Signal done;
    Network_Core::DownloadA(Url("/status/404").c_str(), &data, &size, nullptr, Signal::Callback,
                            &done, &status);
    ASSERT_TRUE(done.Wait());
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(status, 404);
}

TEST_F(HttpTest, DownloadAWithoutCompletionStillDelivers)
{
    char* data = nullptr;
    // Negative means not delivered yet, which is what the first polling loop tests. The read goes
    // through atomic_ref because the worker may be writing at that moment.
    int size = -1;
    Network_Core::DownloadA(Url("/hello").c_str(), &data, &size, nullptr, nullptr, nullptr);
    // Wait for the worker through the running count and the delivered size.
    for (int i = 0; i < 6000 && std::atomic_ref<int>(size).load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The size can appear before the worker has finished, so the running count has to drop to zero
    // before the buffer is used. 6000 steps of 10 ms cap the wait at a minute.
    for (int i = 0; i < 6000 && Network_Core::GetPendingCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // 26 is the length of "hello from the test server".
    EXPECT_EQ(std::atomic_ref<int>(size).load(), 26);
    free(data);
}

TEST_F(HttpTest, ManyDownloadsAtOnce)
{
    constexpr int kCount = 8;
    struct Slot
    {
        char* data = nullptr;
        int size = -1;
        int status = -1;
        Signal done;
    };
    // Slots are held through pointers because the workers keep addresses inside them. Storing them
    // by value would move them whenever the vector grows.
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < kCount; ++i)
    {
        slots.push_back(std::make_unique<Slot>());
        Slot& s = *slots.back();
        // Odd slots ask for a missing page.
        std::string path = i % 2 ? "/status/404" : "/big/" + std::to_string(100000 + i);
        Network_Core::DownloadA(Url(path).c_str(), &s.data, &s.size, nullptr, Signal::Callback,
                                &s.done, &s.status);
    }
    for (int i = 0; i < kCount; ++i)
    {
        Slot& s = *slots[i];
        ASSERT_TRUE(s.done.Wait());
        if (i % 2)
        {
            EXPECT_EQ(s.data, nullptr);
            EXPECT_EQ(s.status, 404);
        }
        else
        {
            // Each even slot asks for its own size, for example 100002 bytes in slot 2, so an
            // answer delivered to the wrong slot is noticed.
            ASSERT_EQ(s.size, 100000 + i);
            EXPECT_EQ(std::string(s.data, s.size), BigPattern(100000 + i));
            EXPECT_EQ(s.status, 200);
        }
        // Error slots hold null here, which free accepts.
        free(s.data);
    }
    // The callbacks can fire before their workers have left the running count, so the test polls
    // for zero instead of checking once.
    for (int i = 0; i < 6000 && Network_Core::GetPendingCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Network_Core::GetPendingCount(), 0);
}

TEST_F(HttpTest, CancelEndsARunningDownload)
{
    Network_Core::TransferSettings s = ShortLimits();
    // Both the total limit and the low-speed limit are raised to a minute, so that Cancel comes
    // well before either could end the stalled transfer.
    s.transfer_ms = 60000;
    s.low_speed_seconds = 60;
    Network_Core::SetTransferSettings(s);
    char* data = reinterpret_cast<char*>(8);
    int size = -1;
    Signal done;
    Network_Core::DownloadA(Url("/stall").c_str(), &data, &size, nullptr, Signal::Callback, &done);
    // The download clears the cancel flag as it starts; cancel once it runs.
    for (int i = 0; i < 6000 && Network_Core::GetPendingCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Called only after the count has risen. A cancel sent earlier would be wiped out when the
    // download starts and clears the flag.
    Network_Core::Cancel();
    ASSERT_TRUE(done.Wait());
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

// ---------------------------------------------------------------------------
// Requests

TEST_F(HttpTest, PostSendsHeadersAndBodyExactly)
{
    // The explicit length keeps the inner zero byte, which would otherwise end the text after
    // "binary". The visible parts make 6 + 1 + 4 + 2 + 15 = 28 bytes, so 29 also takes in the
    // closing zero of the literal.
    std::string body("binary\0body\r\nwith everything", 29);
    RequestResult r = Request(
        "POST", Url("/echo"),
        {"Content-Type: application/json", "X-Test: hello there", "Authorization: Bearer abc123"},
        body);
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.thread, std::this_thread::get_id());
    EXPECT_EQ(EchoLine(r.body, "method"), "POST");
    EXPECT_EQ(EchoHeader(r.body, "Content-Type"), "application/json");
    EXPECT_EQ(EchoHeader(r.body, "X-Test"), "hello there");
    EXPECT_EQ(EchoHeader(r.body, "Authorization"), "Bearer abc123");
    // None of the header lines passed above sets this one; the request adds it by itself.
    EXPECT_EQ(EchoHeader(r.body, "User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(EchoLine(r.body, "length"), "29");
    EXPECT_EQ(EchoBody(r.body), body);
}

TEST_F(HttpTest, GetSendsNoBodyAndPostSendsAnEmptyOne)
{
    RequestResult get = Request("GET", Url("/echo"), {}, "this is not sent");
    ASSERT_EQ(get.status, 200);
    EXPECT_EQ(EchoLine(get.body, "method"), "GET");
    EXPECT_EQ(EchoLine(get.body, "length"), "0");
    // A length of 0 in the echo would fit both a missing header and one that says 0, so the header
    // itself is checked. GET sends none, while the empty POST below has to announce 0.
    EXPECT_FALSE(HasEchoHeader(get.body, "Content-Length"));

    RequestResult post = Request("POST", Url("/echo"), {}, "");
    ASSERT_EQ(post.status, 200);
    EXPECT_EQ(EchoLine(post.body, "method"), "POST");
    EXPECT_EQ(EchoHeader(post.body, "Content-Length"), "0");

    RequestResult put = Request("PUT", Url("/echo?x=1"), {}, "new contents");
    ASSERT_EQ(put.status, 200);
    EXPECT_EQ(EchoLine(put.body, "method"), "PUT");
    // The query is part of the path the server sees and arrives unchanged.
    EXPECT_EQ(EchoLine(put.body, "path"), "/echo?x=1");
    EXPECT_EQ(EchoBody(put.body), "new contents");
}

TEST_F(HttpTest, LargeRequestBody)
{
    std::string body = BigPattern(3 * 1000 * 1000);
    RequestResult r =
        Request("POST", Url("/echo"), {"Content-Type: application/octet-stream"}, body);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(EchoLine(r.body, "length"), std::to_string(body.size()));
    // Compared as a plain condition so that a failure does not print 3 MB twice.
    EXPECT_TRUE(EchoBody(r.body) == body);
}

TEST_F(HttpTest, RequestReportsStatusAndBody)
{
    // Unlike downloads, requests hand out the body of error and redirect pages together with the
    // status, so the caller has to look at the status before using the text.
    struct Case
    {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"/hello", 200, "hello from the test server"},
        {"/status/201", 201, "status 201 page"},
        {"/status/404", 404, "status 404 page"},
        {"/status/500", 500, "status 500 page"},
        {"/redirect", 302, "moved"},  // not followed
        {"/empty", 200, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        RequestResult r = Request("GET", Url(c.path), {}, "");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(HttpTest, FailedRequestsReportStatusZeroAndNoBody)
{
    Network_Core::SetTransferSettings(LowSpeedOnly());
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/echo",
        Url("/stall"),   // a few bytes of the body arrive, then nothing
        Url("/silent"),  // no answer
        Url("/drop"),    // connection closed halfway through the body
    };
    constexpr int kCount = 4;
    // The callbacks write into these arrays from worker threads, so the arrays have to stay alive
    // until each signal was waited for.
    RequestResult results[kCount];
    Signal done[kCount];
    for (int i = 0; i < kCount; ++i)
        Network_Core::RequestA("POST", urls[i], {}, "payload",
                               [&results, &done, i](int32_t status, const std::string& body) {
                                   // The index is captured by value because the loop variable
                                   // changes while the workers run. The body is copied since the
                                   // callback only receives a reference to it.
                                   results[i].status = status;
                                   results[i].body = body;
                                   // Set comes last: the test reads the results as soon as Wait
                                   // returns, so both fields must be complete by then.
                                   done[i].Set();
                               });
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(urls[i]);
        ASSERT_TRUE(done[i].Wait());
        EXPECT_EQ(results[i].status, 0);
        // /stall and /drop do send part of a body; that part is discarded, so status 0 goes with
        // an empty text.
        EXPECT_EQ(results[i].body, "");
    }
}

// An answer larger than the request allows is refused: one that announces its length before a
// byte is read, an endless one as soon as it passes the limit (long before the time limit).
TEST_F(HttpTest, AnswersAreCutAtTheirLimit)
{
    Network_Core::TransferSettings s = ShortLimits();
    // Twenty seconds leave the size limit time to act first on /endless. A time-out would report
    // status 0 and fail the check.
    s.request_ms = 20000;
    Network_Core::SetTransferSettings(s);
    constexpr size_t kLimit = 1 << 20;
    // The limit is inclusive: an answer of 1048576 bytes passes whole, one of 1048577 is refused,
    // and a refused answer leaves no partial body.
    struct Case
    {
        std::string path;
        int status;
        size_t length;
    } const cases[] = {
        {"/big/" + std::to_string(kLimit), 200, kLimit},
        {"/big/" + std::to_string(kLimit + 1), Network_Core::kAnswerTooLarge, 0},
        {"/endless", Network_Core::kAnswerTooLarge, 0},
        {"/hello", 200, 26},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        RequestResult r = Request("GET", Url(c.path), {}, "", kLimit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body.size(), c.length);
    }
}

TEST_F(HttpTest, RequestTotalTimeLimit)
{
    Network_Core::TransferSettings s = ShortLimits();
    // request_ms is the total limit for requests, as transfer_ms is for downloads. 300 ms ends
    // /slowbody while it is still sending at a steady rate.
    s.request_ms = 300;
    Network_Core::SetTransferSettings(s);
    RequestResult r = Request("GET", Url("/slowbody"), {}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
}

TEST_F(HttpTest, LineBreaksInHeadersOrMethodAreRefused)
{
    // Covers CR LF, a lone LF, a lone CR and a zero byte. The explicit 11 counts "X-Zero: a", the
    // zero and the "b"; without it the string would stop before the zero. The last entry also
    // shows that a valid line beside a bad one does not save the request.
    const std::vector<std::string> bad_headers[] = {
        {"X-A: 1\r\nX-Injected: 2"},
        {"X-A: 1\nX-Injected: 2"},
        {"X-A: 1\rX"},
        {"X-Good: 1", std::string("X-Zero: a\0b", 11)},
    };
    for (const auto& headers : bad_headers)
    {
        RequestResult r = Request("POST", Url("/echo"), headers, "x");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
    // The method becomes the first word of the request line, so a space or a line break in it
    // would change the meaning of that line. An empty method is refused as well.
    for (const char* method : {"GET /other HTTP/1.1\r\nX: y", "PO ST", "", "GET\n"})
    {
        SCOPED_TRACE(method);
        RequestResult r = Request(method, Url("/echo"), {}, "x");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(HttpTest, RequestCallbackMayBeEmpty)
{
    // The null pointer makes an empty callback, which the worker must not call. Nothing can signal
    // the end, so the test falls back on the running count.
    Network_Core::RequestA("GET", Url("/hello"), {}, "", nullptr);
    // The worker finishes on its own; wait for it so the process ends cleanly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Polling starts only after the pause above, since a zero read too early could mean that the
    // request had not been counted yet.
    for (int i = 0; i < 6000 && Network_Core::GetPendingCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Network_Core::GetPendingCount(), 0);
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreSpoken)
{
    // The file address names a file that most Linux systems have, so its failure points to the
    // refused scheme and not to a missing file.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "dict://127.0.0.1/x",
                            "gopher://127.0.0.1/", "telnet://127.0.0.1/", "ldap://127.0.0.1/"})
    {
        SCOPED_TRACE(url);
        auto r = Fetch(url);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->data, nullptr);
        EXPECT_EQ(Request("GET", url, {}, "").status, 0);
    }
}

// ---------------------------------------------------------------------------
// Uploads

struct UploadPart
{
    // Text fields exactly as the server printed them; percent escapes are not decoded.
    std::string name, filename, type, value;
    size_t length = 0;
    // Hash of the part's content as computed by the server. Comparing it with Fnv1a over the sent
    // bytes checks a large upload without echoing it back.
    unsigned fnv = 0;
};

// Reads the server's reply line by line and turns each line that starts with "part " into one
// entry, in the order sent. Other lines are skipped. It relies on values without line breaks,
// because a break would end the entry early.
std::vector<UploadPart> ParseParts(const std::string& reply)
{
    std::vector<UploadPart> parts;
    size_t at = 0;
    while (at < reply.size())
    {
        size_t end = reply.find('\n', at);
        // A last line without a line break runs to the end of the text; at then moves past the end
        // and the loop stops.
        if (end == std::string::npos) end = reply.size();
        std::string line = reply.substr(at, end - at);
        at = end + 1;
        if (line.rfind("part ", 0) != 0) continue;
        UploadPart p;
        // Finds " key=" with its leading space, so that "name" does not match inside "filename=".
        // In "part name=k filename=" the match is at 4, and adding 4 + 2 skips the space, the key
        // and the equals sign to reach "k" at 10. A missing key gives an empty string.
        auto field = [&](const std::string& key) {
            size_t k = line.find(" " + key + "=");
            if (k == std::string::npos) return std::string();
            k += key.size() + 2;
            // The value stands last on the line and may contain spaces, so it takes everything
            // that remains, whereas other fields end at the next space.
            if (key == "value") return line.substr(k);
            return line.substr(k, line.find(' ', k) - k);
        };
        p.name = field("name");
        p.filename = field("filename");
        p.type = field("type");
        // std::stoul throws on empty text, so a part line without its length or hash fails the
        // test instead of passing as zero.
        p.length = std::stoul(field("length"));
        p.fnv = static_cast<unsigned>(std::stoul(field("fnv"), nullptr, 16));
        p.value = field("value");
        parts.push_back(p);
    }
    return parts;
}

// Upload counterpart of DownloadResult: it owns the reply buffer, and the marker 8 stands for a
// reply that was never written and must not be freed.
struct UploadResult
{
    bool ok = false;
    char* reply = reinterpret_cast<char*>(8);
    int reply_length = -1;
    int status = -1;
    float progress = -1;
    std::string Reply() const { return reply ? std::string(reply, reply_length) : ""; }
    ~UploadResult()
    {
        if (reply != reinterpret_cast<char*>(8)) free(reply);
    }
};

// Uploads the bytes and waits for the end, so the caller's string only has to live for this call.
// The cast is needed because Upload takes a pointer to a non-const pointer.
std::unique_ptr<UploadResult> Send(const std::string& url, const std::string& bytes)
{
    auto r = std::make_unique<UploadResult>();
    char* data = const_cast<char*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    r->ok = Network_Core::Upload(url.c_str(), &data, &length, &r->progress, &r->reply,
                                 &r->reply_length, &r->status);
    return r;
}

TEST_F(HttpTest, UploadSendsOneFilePart)
{
    std::string bytes = BigPattern(1000 * 1000);
    // A zero near the start would cut the part to 10 bytes if the data were handled as C text
    // anywhere on the way.
    bytes[10] = '\0';
    auto r = Send(Url("/upload"), bytes);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->progress, 1.0f);
    ASSERT_NE(r->reply, nullptr);
    EXPECT_EQ(r->reply[r->reply_length], 0);
    auto parts = ParseParts(r->Reply());
    ASSERT_EQ(parts.size(), 1u) << r->Reply();
    EXPECT_EQ(parts[0].name, "upload_file");
    EXPECT_EQ(parts[0].filename, "file.dat");
    EXPECT_EQ(parts[0].type, "application/octet-stream");
    EXPECT_EQ(parts[0].length, bytes.size());
    EXPECT_EQ(parts[0].fnv, Fnv1a(bytes.data(), bytes.size()));
}

TEST_F(HttpTest, UploadTurnsTheQueryIntoFormFields)
{
    // Five query pieces become five fields after the file part. "flag" has no equals sign and gets
    // an empty value, "=empty" gets an empty name, and "x=a=b" is split at its first equals sign
    // only.
    auto r = Send(Url("/upload?level=12&name=Robo%20Run&flag&=empty&x=a=b"), "DATA");
    ASSERT_TRUE(r->ok);
    auto parts = ParseParts(r->Reply());
    ASSERT_EQ(parts.size(), 6u) << r->Reply();
    EXPECT_EQ(parts[0].name, "upload_file");
    EXPECT_EQ(parts[0].value, "DATA");
    const struct
    {
        const char* name;
        const char* value;
    } fields[] = {
        {"level", "12"}, {"name", "Robo%20Run"}, {"flag", ""}, {"", "empty"}, {"x", "a=b"}};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(fields[i].name);
        // Part 0 is the file, so field i is compared with part i + 1.
        EXPECT_EQ(parts[i + 1].name, fields[i].name);
        EXPECT_EQ(parts[i + 1].value, fields[i].value);
        EXPECT_EQ(parts[i + 1].type, "application/x-www-form-urlencoded");
        EXPECT_EQ(parts[i + 1].filename, "");
    }
}

TEST_F(HttpTest, UploadFormNamesCanBeReplaced)
{
    // The names stay in force for later uploads until they are set again, which SetUp does before
    // the next test.
    Network_Core::SetUploadForms("recording", "run.vzdrec");
    auto r = Send(Url("/upload"), "xyz");
    ASSERT_TRUE(r->ok);
    auto parts = ParseParts(r->Reply());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "recording");
    EXPECT_EQ(parts[0].filename, "run.vzdrec");
}

TEST_F(HttpTest, EmptyUploadSendsAnEmptyPart)
{
    // The data pointer is valid and the length is 0: that counts as a real upload with an empty
    // file part, not as a missing argument.
    auto r = Send(Url("/upload"), "");
    ASSERT_TRUE(r->ok);
    auto parts = ParseParts(r->Reply());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].length, 0u);
}

TEST_F(HttpTest, FailedUploadsHandOutNoReply)
{
    // Uploads treat error pages as downloads do: the status is reported, but the server's text is
    // withheld. The last two cases never get a complete answer and report 0.
    struct Case
    {
        std::string url;
        int status;
    } cases[] = {
        {Url("/upload/500"), 500},
        {Url("/upload/404"), 404},
        {Url("/drop"), 0},
        {"http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/upload", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        auto r = Send(c.url, "some bytes");
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->reply, nullptr);
        EXPECT_EQ(r->reply_length, 0);
    }
}

TEST_F(HttpTest, UploadACompletesOnItsWorkerThread)
{
    // The worker reads these bytes after UploadA has returned, so the string, the pointer and the
    // length must stay in place until the signal.
    std::string bytes = "asynchronous upload";
    char* data = bytes.data();
    int length = static_cast<int>(bytes.size());
    char* reply = nullptr;
    int reply_length = -1;
    int status = -1;
    Signal done;
    EXPECT_TRUE(Network_Core::UploadA(Url("/upload?k=v").c_str(), &data, &length, nullptr, &reply,
                                      &reply_length, Signal::Callback, &done, &status));
    ASSERT_TRUE(done.Wait());
    EXPECT_NE(done.Thread(), std::this_thread::get_id());
    EXPECT_EQ(status, 200);
    ASSERT_NE(reply, nullptr);
    auto parts = ParseParts(std::string(reply, reply_length));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].value, bytes);
    EXPECT_EQ(parts[1].name, "k");
    EXPECT_EQ(parts[1].value, "v");
    // The reply belongs to the caller once the upload has completed and is released with free.
    free(reply);
}

// ---------------------------------------------------------------------------
// TLS

class HttpsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Network_Core::Startup();
        gTls = new TestHttpServer;
        if (!gTls->Start(true)) GTEST_FAIL() << "the TLS test server did not start";
    }
    static void TearDownTestSuite()
    {
        delete gTls;
        gTls = nullptr;
        Network_Core::Shutdown();
    }
    // Starts each test without the server's certificate in the settings; a test that wants it
    // accepted has to call TrustServer before its first transfer.
    void SetUp() override
    {
        ASSERT_TRUE(gTls && gTls->Port() > 0);
        Network_Core::SetTransferSettings(ShortLimits());
    }
    // Removes the certificate file again, so that it does not stay in the settings after a test
    // that used it.
    void TearDown() override { Network_Core::SetTransferSettings(ShortLimits()); }
    // Names the server's own certificate as the authority to verify against. Only the source of
    // authority changes: the host name is still checked, as the last test shows.
    void TrustServer()
    {
        Network_Core::TransferSettings s = ShortLimits();
        s.ca_file = gTls->Certificate();
        Network_Core::SetTransferSettings(s);
    }
    static TestHttpServer* gTls;
};
TestHttpServer* HttpsTest::gTls = nullptr;

TEST_F(HttpsTest, UntrustedCertificateIsRefused)
{
    // The host name matches the certificate here, so the missing authority is the only reason to
    // refuse. Download, request and upload are each tried, since each must verify on its own.
    auto r = Fetch(gTls->UrlFor("localhost", "/hello"));
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(Request("GET", gTls->UrlFor("localhost", "/hello"), {}, "").status, 0);
    auto u = Send(gTls->UrlFor("localhost", "/upload"), "x");
    EXPECT_FALSE(u->ok);
    EXPECT_EQ(u->reply, nullptr);
}

TEST_F(HttpsTest, TrustedCertificateForTheRightHostWorks)
{
    // Has to precede the transfers, which otherwise run under the settings from SetUp and fail as
    // in the test above.
    TrustServer();
    auto r = Fetch(gTls->UrlFor("localhost", "/hello"));
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->Body(), "hello from the test server");
    RequestResult q = Request("POST", gTls->UrlFor("localhost", "/echo"), {"X-T: 1"}, "tls body");
    EXPECT_EQ(q.status, 200);
    EXPECT_EQ(EchoBody(q.body), "tls body");
    auto u = Send(gTls->UrlFor("localhost", "/upload"), "secure");
    EXPECT_TRUE(u->ok);
}

TEST_F(HttpsTest, TrustedCertificateForAnotherHostIsRefused)
{
    // The certificate names "localhost"; the address 127.0.0.1 is not on it.
    TrustServer();
    // Server and certificate file are the same as in the passing test and only the host in the
    // address differs, so this failure isolates the name check.
    auto r = Fetch(gTls->UrlFor("127.0.0.1", "/hello"));
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(Request("GET", gTls->UrlFor("127.0.0.1", "/hello"), {}, "").status, 0);
}

}  // namespace
