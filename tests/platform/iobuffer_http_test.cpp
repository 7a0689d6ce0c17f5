// IOBuffer's transfers over the real HTTP layer, against the local test server.
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "platform/os_core.h"
#include "platform/http_test_server.h"
#include "platform/http_test_support.h"
#include "platform/os_http.h"

namespace
{

// Runs IOBuffer downloads and uploads against a child server process and checks the resulting
// bytes and error state. The suite setup installs the engine links and starts one server, which
// the tests share through this pointer. Blocking calls are checked as soon as they return. The
// worker variants report through Finished, which fills the Completion that gCompletion points to,
// so a test sets that pointer before starting a transfer and waits before reading results.
TestHttpServer* gBufferServer = nullptr;

// A running application, so that transfers finish.
class RunningApp : public EngineAppLink
{
public:
    bool Exists() override { return true; }
    bool IsRunning() override { return true; }
};
RunningApp gRunningApp;

class IOBufferHttpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        OS_Core::InstallEngineLink();
        Network_Core::Startup();
        InstallEngineAppLink(&gRunningApp);
        gBufferServer = new TestHttpServer;
        // A failed Start leaves the pointer set but the port at 0, which is why SetUp checks both
        // before a test runs.
        if (!gBufferServer->Start()) GTEST_FAIL() << "the test server (python3) did not start";
    }
    static void TearDownTestSuite()
    {
        delete gBufferServer;
        gBufferServer = nullptr;
        InstallEngineAppLink(nullptr);
        Network_Core::Shutdown();
    }
    void SetUp() override
    {
        ASSERT_TRUE(gBufferServer && gBufferServer->Port() > 0);
        Network_Core::SetTransferSettings(ShortLimits());
    }
    static String Url(const std::string& path) { return gBufferServer->Url(path).c_str(); }
};

std::string Contents(IOBuffer& b)
{
    // The explicit length keeps zero bytes, which BigPattern has at 0, 251, 502 and so on; a plain
    // C string would end at the first.
    return b.GetData() ? std::string(b.GetData(), b.GetLength()) : std::string();
}

struct Completion
{
    Signal signal;
    bool ok = false;
};
Completion* gCompletion = nullptr;

void Finished(void* buffer)
{
    // Stored before Set, whose mutex makes the value visible to the thread returning from Wait.
    gCompletion->ok = static_cast<IOBuffer*>(buffer)->IsDownloadOK();
    gCompletion->signal.Set();
}

TEST_F(IOBufferHttpTest, DownloadIntoABuffer)
{
    IOBuffer b;
    b.Download(Url("/hello"), nullptr);
    EXPECT_EQ(Contents(b), "hello from the test server");
    EXPECT_FALSE(b.IsError());
    EXPECT_FALSE(b.IsInFlight());

    // Without a scheme the address is asked for over plain HTTP.
    std::string bare = "127.0.0.1:" + std::to_string(gBufferServer->Port()) + "/hello";
    IOBuffer c;
    c.Download(bare.c_str(), nullptr);
    EXPECT_EQ(Contents(c), "hello from the test server");
}

TEST_F(IOBufferHttpTest, AnErrorPageNeverBecomesTheContents)
{
    for (const char* path : {"/status/404", "/status/500", "/redirect", "/drop"})
    {
        SCOPED_TRACE(path);
        IOBuffer b;
        // Old contents make the zero length below meaningful: the failed download must discard
        // them, not just add nothing.
        b.WriteRaw("old", 3);
        b.Download(Url(path), nullptr);
        EXPECT_EQ(b.GetLength(), 0);
        EXPECT_TRUE(b.IsError());
        EXPECT_FALSE(b.IsInFlight());
    }
}

TEST_F(IOBufferHttpTest, DownloadAOnAWorker)
{
    Completion done;
    gCompletion = &done;
    IOBuffer b;
    float progress = 0;
    b.DownloadA(Url("/big/1000000"), &progress, Finished);
    ASSERT_TRUE(done.signal.Wait());
    EXPECT_TRUE(done.ok);
    // The pattern repeats after 251 bytes, so a lost 4096-byte block would shift what follows by
    // 80 and fail the comparison.
    EXPECT_EQ(Contents(b), BigPattern(1000000));
    EXPECT_EQ(progress, 1.0f);
    EXPECT_FALSE(b.IsError());

    Completion failed;
    gCompletion = &failed;
    IOBuffer c;
    c.DownloadA(Url("/status/404"), nullptr, Finished);
    ASSERT_TRUE(failed.signal.Wait());
    // IsDownloadOK is expected to be true even for a 404; the failure shows only in IsError and
    // the empty buffer.
    EXPECT_TRUE(failed.ok);
    EXPECT_EQ(c.GetLength(), 0);
    EXPECT_TRUE(c.IsError());
    gCompletion = nullptr;
}

TEST_F(IOBufferHttpTest, UploadsIntoAReply)
{
    IOBuffer data;
    data.WriteRaw("level bytes", 11);
    IOBuffer reply;
    data.Upload(Url("/upload?id=5"), &reply, nullptr);
    std::string answer = Contents(reply);
    EXPECT_NE(answer.find("part name=upload_file filename=file.dat"), std::string::npos);
    EXPECT_NE(answer.find("value=level bytes"), std::string::npos);
    // The query's id is expected as a form part; the trailing space rules out longer names that
    // begin with id.
    EXPECT_NE(answer.find("part name=id "), std::string::npos);

    Completion done;
    gCompletion = &done;
    IOBuffer reply2;
    data.UploadA(Url("/upload"), &reply2, nullptr, Finished);
    ASSERT_TRUE(done.signal.Wait());
    EXPECT_TRUE(done.ok);
    EXPECT_NE(Contents(reply2).find("value=level bytes"), std::string::npos);
    gCompletion = nullptr;
}

}  // namespace
