/*
 * Runs IOBuffer's blocking and asynchronous transfers against the fixture's fake transport.
 * Blocking calls get their answer from a table of pages keyed by the full url, while DownloadA and
 * UploadA leave a pending entry until the test calls Finish with a body. The tests then compare
 * the contents, the error flag and the in-flight flag, and look at the recorded urls to see what
 * was requested. Completions report through one shared global, so a test that uses it resets it
 * first and reads it after Finish has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/iobuffer_transfer_support.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"

namespace
{

class IOBufferTransferTest : public ::testing::Test
{
protected:
    FakeTransport fake;
    RunningApp app;
};

// A buffer without storage gives an empty string. The explicit length keeps zero bytes inside the
// contents.
std::string Contents(IOBuffer& b)
{
    return b.GetData() ? std::string(b.GetData(), b.GetLength()) : std::string();
}

// Completions record what they saw; they run on the transfer's thread.
struct Seen
{
    std::atomic<int> calls{0};
    std::atomic<bool> ok{false};
    // Not atomic: the completion writes it before it increments calls, so a reader that has seen
    // the new count also sees the id.
    std::thread::id thread;
};
Seen gSeen;

// The transfer hands its buffer over as an untyped pointer. The count goes up last, once the other
// two fields are in place.
void RecordingCompletion(void* buffer)
{
    gSeen.ok = static_cast<IOBuffer*>(buffer)->IsDownloadOK();
    gSeen.thread = std::this_thread::get_id();
    gSeen.calls++;
}

void ResetSeen()
{
    gSeen.calls = 0;
    gSeen.ok = false;
    gSeen.thread = std::thread::id();
}

TEST_F(IOBufferTransferTest, SchemeGoesInFrontUnlessTheUrlBeginsWithHttp)
{
    struct Case
    {
        const char* url;
        bool case_sensitive;
        const char* requested;
    } cases[] = {
        {"example.org/level.zibble", false, "http://example.org/level.zibble"},
        {"http://a/b", false, "http://a/b"},
        {"https://a/b", false, "https://a/b"},
        {"HTTPS://a/b", false, "HTTPS://a/b"},
        {"HtTp://a/b", false, "HtTp://a/b"},
        {"HTTPS://a/b", true, "http://HTTPS://a/b"},
        {"https://a/b", true, "https://a/b"},
        {"www.example.org", false, "http://www.example.org"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        String url(c.url);
        url.SetCaseSensitive(c.case_sensitive);
        IOBuffer b;
        // No page is registered, so the answer does not matter here; the test looks at the
        // requested url alone.
        b.Download(url, nullptr);
        ASSERT_FALSE(fake.urls.empty());
        EXPECT_EQ(fake.urls.back(), c.requested);
    }
}

TEST_F(IOBufferTransferTest, DownloadFillsTheBuffer)
{
    fake.pages["http://host/page"] = "page contents";
    IOBuffer b;
    // Old contents make the difference between replacing and appending visible.
    b.WriteRaw("old", 3);
    float progress = 0;
    b.Download("host/page", &progress);
    EXPECT_EQ(Contents(b), "page contents");
    // The block is sized to the answer, with no spare room.
    EXPECT_EQ(b.GetCapacity(), b.GetLength());
    EXPECT_FALSE(b.IsError());
    EXPECT_FALSE(b.IsInFlight());
    EXPECT_EQ(progress, 1.0f);
}

TEST_F(IOBufferTransferTest, FailedOrEmptyDownloadLeavesAnEmptyBufferWithError)
{
    // One url is unknown and the other has an empty page. Both must end alike: an answer without
    // bytes counts as a failure, and the old contents are gone.
    fake.pages["http://host/empty"] = "";
    for (const char* url : {"host/missing", "host/empty"})
    {
        SCOPED_TRACE(url);
        IOBuffer b;
        b.WriteRaw("old", 3);
        b.Download(url, nullptr);
        EXPECT_EQ(b.GetLength(), 0);
        EXPECT_TRUE(b.IsError());
        EXPECT_FALSE(b.IsInFlight());
    }
}

TEST_F(IOBufferTransferTest, DownloadWhileQuittingIsNotFinished)
{
    fake.pages["http://host/page"] = "late";
    // The page exists, so the unfinished state comes from the application having stopped, not from
    // the transport.
    app.running = false;
    IOBuffer b;
    b.Download("host/page", nullptr);
    EXPECT_TRUE(b.IsInFlight());
    EXPECT_TRUE(b.IsError());
    EXPECT_FALSE(b.IsDownloadOK());
}

TEST_F(IOBufferTransferTest, WithoutAnApplicationNothingFinishes)
{
    // EngineApp() can still be called without a link and reports that it is not running, which
    // leaves the transfer in flight just as quitting does.
    InstallEngineAppLink(nullptr);
    EXPECT_FALSE(EngineApp().IsRunning());
    fake.pages["http://host/page"] = "x";
    IOBuffer b;
    b.Download("host/page", nullptr);
    EXPECT_TRUE(b.IsInFlight());
}

// With nothing to fetch, the completion runs on the caller's thread before DownloadA returns. No
// request is sent and the buffer keeps its contents.
TEST_F(IOBufferTransferTest, DownloadAWithAnEmptyUrlCompletesAtOnce)
{
    ResetSeen();
    IOBuffer b;
    b.WriteRaw("keep", 4);
    float progress = 0;
    b.DownloadA(String(), &progress, RecordingCompletion);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.thread, std::this_thread::get_id());
    EXPECT_TRUE(gSeen.ok);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(Contents(b), "keep");
    EXPECT_FALSE(b.IsInFlight());
    EXPECT_EQ(fake.urls.size(), 0u);
}

TEST_F(IOBufferTransferTest, DownloadADeliversOnTheWorker)
{
    ResetSeen();
    IOBuffer b;
    b.WriteRaw("old", 3);
    b.DownloadA("https://host/run", nullptr, RecordingCompletion);
    // Between start and answer the buffer is already emptied and carries the error flag, so code
    // that looks too early cannot take the old bytes for the result.
    EXPECT_TRUE(b.IsInFlight());
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetLength(), 0);
    // Must stop the test on failure, since pending[0] is indexed next.
    ASSERT_EQ(fake.PendingCount(), 1u);
    EXPECT_EQ(fake.pending[0].url, "https://host/run");
    fake.Finish(0, "the recording");
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_NE(gSeen.thread, std::this_thread::get_id());
    EXPECT_TRUE(gSeen.ok);
    EXPECT_EQ(Contents(b), "the recording");
    EXPECT_FALSE(b.IsError());
    EXPECT_FALSE(b.IsInFlight());
}

// With a null completion the transfer still has to leave the in-flight state by itself.
TEST_F(IOBufferTransferTest, DownloadADefaultCompletionFinishes)
{
    IOBuffer b;
    b.DownloadA("host/x", nullptr, nullptr);
    fake.Finish(0, "abc");
    EXPECT_FALSE(b.IsInFlight());
    EXPECT_EQ(Contents(b), "abc");
}

void RetryBlocking(void* buffer)
{
    auto* b = static_cast<IOBuffer*>(buffer);
    // The result is ignored; the call is there for what it does to the first transfer's state
    // before the second one begins.
    b->IsDownloadOK();
    b->Download("host/retry", nullptr);
    // Here ok means that the nested blocking download has ended by the time it returns.
    gSeen.ok = !b->IsInFlight();
    gSeen.calls++;
}

TEST_F(IOBufferTransferTest, CompletionMayStartAnotherTransferOnItsBuffer)
{
    ResetSeen();
    fake.pages["http://host/retry"] = "second try";
    IOBuffer b;
    b.DownloadA("host/first", nullptr, RetryBlocking);
    // The empty body makes the first transfer fail. The completion's retry then succeeds, and its
    // contents and cleared error flag must survive the end of the first transfer.
    fake.Finish(0, "");
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_TRUE(gSeen.ok);
    EXPECT_EQ(Contents(b), "second try");
    EXPECT_FALSE(b.IsError());
}

TEST_F(IOBufferTransferTest, FailedDownloadAKeepsTheErrorFlag)
{
    ResetSeen();
    IOBuffer b;
    b.DownloadA("host/x", nullptr, RecordingCompletion);
    fake.Finish(0, "");
    // IsDownloadOK tells that the transfer has finished, not that data came: it is true here
    // although the error flag stays set.
    EXPECT_TRUE(gSeen.ok);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_TRUE(b.IsError());
    EXPECT_FALSE(b.IsInFlight());
}

TEST_F(IOBufferTransferTest, ResetOrReloadInFlightDiscardsTheResult)
{
    ResetSeen();
    IOBuffer a;
    a.DownloadA("host/a", nullptr, RecordingCompletion);
    a.Reset(true);
    EXPECT_FALSE(a.IsInFlight());
    fake.Finish(0, "dropped");
    // This holds whether the completion was skipped or ran and found IsDownloadOK false; the call
    // count is deliberately not part of the check.
    EXPECT_FALSE(gSeen.ok);
    EXPECT_EQ(a.GetLength(), 0);

    ResetSeen();
    IOBuffer b;
    b.DownloadA("host/b", nullptr, RecordingCompletion);
    b.SetMemorySource(const_cast<char*>("mine"), 4);
    // Finished entries keep their place in the list: the first buffer's request was 0, so this one
    // is 1.
    fake.Finish(1, "dropped");
    EXPECT_FALSE(gSeen.ok);
    EXPECT_EQ(Contents(b), "mine");
}

TEST_F(IOBufferTransferTest, SetDownloadingPutsOnAndTakesOff)
{
    IOBuffer b;
    b.SetDownloading(true);
    b.SetDownloading(true);  // already on: nothing changes
    EXPECT_TRUE(b.IsInFlight());
    EXPECT_TRUE(b.GetFlags() & IOBuffer::kInFlight);
    b.SetDownloading(false);
    EXPECT_FALSE(b.IsInFlight());
    // A buffer that is not in flight has no finished download to report.
    EXPECT_FALSE(b.IsDownloadOK());
}

TEST_F(IOBufferTransferTest, UploadPutsTheAnswerIntoTheReply)
{
    fake.pages["host/up?a=1"] = "stored";
    IOBuffer data;
    data.WriteRaw("payload", 7);
    IOBuffer reply;
    data.Upload("host/up?a=1", &reply, nullptr);  // no scheme is added here
    EXPECT_EQ(fake.urls.back(), "host/up?a=1");
    EXPECT_EQ(fake.sent.back(), "payload");
    EXPECT_EQ(Contents(reply), "stored");
    EXPECT_FALSE(data.IsError());

    // Without a reply buffer the answer replaces the data.
    data.Upload("host/up?a=1", nullptr, nullptr);
    EXPECT_EQ(Contents(data), "stored");

    // A failed upload leaves the reply empty.
    reply.WriteRaw("stale", 5);
    data.Upload("host/nowhere", &reply, nullptr);
    EXPECT_EQ(reply.GetLength(), 0);

    // An empty buffer sends nothing.
    size_t before = fake.urls.size();
    IOBuffer empty;
    empty.Upload("host/up?a=1", &reply, nullptr);
    EXPECT_EQ(fake.urls.size(), before);
}

TEST_F(IOBufferTransferTest, UploadADeliversTheAnswerToTheReply)
{
    ResetSeen();
    IOBuffer data;
    data.WriteRaw("run bytes", 9);
    IOBuffer reply;
    data.UploadA("host/runs", &reply, nullptr, RecordingCompletion);
    // The sending buffer is the one in flight, not the reply. Its bytes have already reached the
    // transport at this point, before Finish supplies the answer.
    EXPECT_TRUE(data.IsInFlight());
    ASSERT_EQ(fake.PendingCount(), 1u);
    EXPECT_EQ(fake.pending[0].url, "http://host/runs");
    EXPECT_EQ(fake.sent.back(), "run bytes");
    fake.Finish(0, "{\"stored\":true}");
    EXPECT_TRUE(gSeen.ok);
    EXPECT_EQ(Contents(reply), "{\"stored\":true}");
    EXPECT_EQ(Contents(data), "run bytes");
    EXPECT_FALSE(data.IsInFlight());
}

TEST_F(IOBufferTransferTest, UploadAOfNothingCompletesAtOnce)
{
    ResetSeen();
    IOBuffer empty;
    IOBuffer reply;
    float progress = 0;
    empty.UploadA("host/runs", &reply, &progress, RecordingCompletion);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(fake.urls.size(), 0u);
}

TEST_F(IOBufferTransferTest, WithoutTransportTransfersFailButComplete)
{
    InstallEnginePlatformLink(nullptr);
    ResetSeen();
    IOBuffer b;
    b.DownloadA("host/x", nullptr, RecordingCompletion);
    // Nothing can call Finish without a transport, so the completion has to have run by the time
    // DownloadA returns, or its owner would wait forever.
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_TRUE(b.IsError());
    b.Download("host/x", nullptr);
    EXPECT_TRUE(b.IsError());
    EXPECT_FALSE(b.IsInFlight());
}

}  // namespace
