// Hostile and random inputs for the HTTP layer: random bodies and header
// lines, forged header lines, malformed addresses, out-of-range arguments and
// oversized form fields. Every transfer goes to a local test server or to a
// closed local port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/http_test_server.h"
#include "platform/http_test_support.h"
#include "platform/os_http.h"

namespace
{

// Owned by the suite: SetUpTestSuite creates it, TearDownTestSuite deletes it. It can be non-null
// although Start failed, which is why SetUp looks at the port as well.
TestHttpServer* gRobustServer = nullptr;

class HttpRobustTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Network_Core::Startup();
        gRobustServer = new TestHttpServer;
        if (!gRobustServer->Start()) GTEST_FAIL() << "the test server (python3) did not start";
    }
    static void TearDownTestSuite()
    {
        delete gRobustServer;
        gRobustServer = nullptr;
        Network_Core::Shutdown();
    }
    // Limits and form names live in Network_Core rather than in the fixture, so they are set again
    // before each test and no test depends on what an earlier one left behind.
    void SetUp() override
    {
        ASSERT_TRUE(gRobustServer && gRobustServer->Port() > 0);
        Network_Core::SetTransferSettings(ShortLimits());
        Network_Core::SetUploadForms("upload_file", "file.dat");
    }
    static std::string Url(const std::string& path) { return gRobustServer->Url(path); }
};

// The generator is taken by reference, so successive calls yield different bytes, while the fixed
// seeds in the tests make each run repeat the same inputs. The mask lets through all 256 byte
// values, zero included.
std::string RandomBytes(std::mt19937& rng, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

TEST_F(HttpRobustTest, RandomBodiesArriveExactly)
{
    std::mt19937 rng(1234);
    const char* methods[] = {"POST", "PUT", "PATCH", "DELETE"};
    for (int i = 0; i < 24; ++i)
    {
        // Mixes three size classes: i = 0, 6, 12 and 18 send nothing, i = 3, 9, 15 and 21 send up
        // to 199999 bytes, and the rest send up to 1999.
        size_t n = i % 6 == 0 ? 0 : rng() % (i % 3 == 0 ? 200000 : 2000);
        std::string body = RandomBytes(rng, n);
        const char* method = methods[rng() % 4];
        SCOPED_TRACE(std::string(method) + " " + std::to_string(n));
        RequestResult r = Request(method, Url("/echo"), {}, body);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(EchoLine(r.body, "method"), method);
        EXPECT_EQ(EchoLine(r.body, "length"), std::to_string(n));
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to 200 KB of binary
        // data.
        EXPECT_TRUE(EchoBody(r.body) == body);
    }
}

TEST_F(HttpRobustTest, RandomHeaderLinesAreSentOrRefusedWhole)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 40; ++i)
    {
        // Visible ASCII values, sometimes with a forged second line or a zero byte.
        std::string value;
        size_t n = 1 + rng() % 60;
        // 0x21 plus 0 to 93 gives 0x21 to 0x7e, so no value contains a space. Blanks at either end
        // could be trimmed in transit and would spoil the exact comparison below.
        for (size_t k = 0; k < n; ++k) value += static_cast<char>(0x21 + rng() % 94);
        int hostile = rng() % 4;
        // The insertion position is below value.size(), so at least one character follows the
        // inserted bytes and a break never stands at the very end of the line.
        if (hostile == 1) value.insert(rng() % value.size(), "\r\nX-Forged: yes");
        if (hostile == 2) value.insert(rng() % value.size(), "\n");
        // Built with an explicit count, because a plain "\0" literal would convert to an empty
        // string and insert nothing.
        if (hostile == 3) value.insert(rng() % value.size(), std::string(1, '\0'));
        std::string line = "X-Random-" + std::to_string(i) + ": " + value;
        SCOPED_TRACE(line);
        RequestResult r = Request("POST", Url("/echo"), {"X-First: 1", line}, "b");
        if (hostile)
        {
            // One bad line refuses the whole request: the valid X-First line is not sent on its
            // own, and the callback sees status 0 with no body.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.body, "");
        }
        else
        {
            ASSERT_EQ(r.status, 200);
            EXPECT_EQ(EchoHeader(r.body, "X-Random-" + std::to_string(i)), value);
            EXPECT_FALSE(HasEchoHeader(r.body, "X-Forged"));
        }
    }
}

TEST_F(HttpRobustTest, MalformedAddressesFailCleanly)
{
    std::mt19937 rng(7);
    // Nothing listens on this port, so an odd address that still parses fails at connecting and
    // the expectations hold either way.
    std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLocalPort());
    std::vector<std::string> urls = {
        "",
        "http://",
        "http://127.0.0.1:99999/",
        "http://127.0.0.1:-1/",
        "http://[::1/",
        "http://127.0.0.1:" + std::to_string(gRobustServer->Port()) + "/\x01\x02",
        closed + "/" + std::string(100000, 'a'),
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "scp://127.0.0.1/x",
        "ldap://127.0.0.1/",
        "smb://127.0.0.1/share",
    };
    for (int i = 0; i < 20; ++i) urls.push_back(closed + "/" + RandomBytes(rng, rng() % 300));
    for (const std::string& url : urls)
    {
        // A non-null marker that is never dereferenced. Finding null afterwards shows that the
        // failed call wrote the output itself.
        char* data = reinterpret_cast<char*>(8);
        int size = -1;
        int status = -1;
        // Download receives the text only up to its first zero byte, while Request below gets the
        // full string, so random addresses containing a zero exercise two different inputs.
        EXPECT_FALSE(Network_Core::Download(url.c_str(), &data, &size, nullptr, &status));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Request("GET", url, {}, "").status, 0);
    }
}

TEST_F(HttpRobustTest, OverlongRequestLineIsAnErrorNotContent)
{
    // The server answers 414 to a request line of this size.
    std::string url = Url("/hello?" + std::string(100000, 'q'));
    char* data = reinterpret_cast<char*>(8);
    int size = -1;
    int status = -1;
    EXPECT_FALSE(Network_Core::Download(url.c_str(), &data, &size, nullptr, &status));
    EXPECT_EQ(data, nullptr);
    // A completed HTTP answer keeps its code even though the download fails; status 0 is what the
    // tests expect when no usable answer came.
    EXPECT_EQ(status, 414);
    EXPECT_EQ(Request("GET", url, {}, "").status, 414);
}

TEST_F(HttpRobustTest, MissingArgumentsAreRefused)
{
    char* data = nullptr;
    int size = 0;
    // Each of the three calls lacks exactly one required argument: the address, the data place or
    // the size place.
    EXPECT_FALSE(Network_Core::Download(nullptr, &data, &size, nullptr));
    EXPECT_FALSE(Network_Core::Download(Url("/hello").c_str(), nullptr, &size, nullptr));
    EXPECT_FALSE(Network_Core::Download(Url("/hello").c_str(), &data, nullptr, nullptr));

    char bytes[] = "abc";
    char* in = bytes;
    char* none = nullptr;
    // A negative length is refused even with valid data; the next call pairs a positive length
    // with a null data pointer.
    int length = -5;
    char* reply = reinterpret_cast<char*>(8);
    int reply_length = -1;
    EXPECT_FALSE(
        Network_Core::Upload(Url("/upload").c_str(), &in, &length, nullptr, &reply, &reply_length));
    length = 10;
    EXPECT_FALSE(Network_Core::Upload(Url("/upload").c_str(), &none, &length, nullptr, &reply,
                                      &reply_length));
    EXPECT_FALSE(Network_Core::Upload(nullptr, &in, &length, nullptr, &reply, &reply_length));
    // Refused uploads leave the reply place alone, unlike a failed transfer, which sets it to
    // null.
    EXPECT_EQ(reply, reinterpret_cast<char*>(8));

    // Without reply places the answer is dropped, not leaked.
    length = 3;
    EXPECT_TRUE(
        Network_Core::Upload(Url("/upload").c_str(), &in, &length, nullptr, nullptr, nullptr));

    // A null address to the asynchronous form still completes, as a failure.
    Signal done;
    data = reinterpret_cast<char*>(8);
    Network_Core::DownloadA(nullptr, &data, &size, nullptr, Signal::Callback, &done);
    ASSERT_TRUE(done.Wait());
    EXPECT_EQ(data, nullptr);
}

TEST_F(HttpRobustTest, OversizedQueryFieldsAreCut)
{
    // Both texts exceed what is kept: 3000 name characters come back as 2047 and 20000 value
    // characters as 16383, one below 2048 and 16384.
    std::string name(3000, 'n');
    std::string value(20000, 'v');
    std::string url = Url("/upload?" + name + "=" + value + "&short=1");
    char bytes[] = "payload";
    char* in = bytes;
    int length = 7;
    char* reply = nullptr;
    int reply_length = 0;
    ASSERT_TRUE(Network_Core::Upload(url.c_str(), &in, &length, nullptr, &reply, &reply_length));
    std::string answer(reply, reply_length);
    free(reply);
    // The server describes each part on one line: "part name=<n> ... length=<l> ...".
    EXPECT_NE(answer.find("part name=" + std::string(2047, 'n') +
                          " filename= type=application/x-www-form-urlencoded length=16383 "),
              std::string::npos);
    EXPECT_NE(answer.find("part name=short "), std::string::npos);
    // Together with the match above this pins the cut exactly: 2047 characters are present and a
    // run of 2048 is not.
    EXPECT_EQ(answer.find(std::string(2048, 'n')), std::string::npos);
}

TEST_F(HttpRobustTest, RandomSizedDownloads)
{
    std::mt19937 rng(42);
    for (int i = 0; i < 12; ++i)
    {
        // Size 0 comes first, i = 4 and 8 go up to 2999999 bytes, and the others stay below 70000.
        size_t n = i == 0 ? 0 : rng() % (i % 4 == 0 ? 3000000 : 70000);
        SCOPED_TRACE(n);
        char* data = reinterpret_cast<char*>(8);
        int size = -1;
        float progress = -1;
        ASSERT_TRUE(Network_Core::Download(Url("/big/" + std::to_string(n)).c_str(), &data, &size,
                                           &progress));
        EXPECT_EQ(progress, 1.0f);
        if (n == 0)
        {
            // An empty body counts as success yet hands out no buffer, so callers have to test the
            // pointer or the size before reading.
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
            continue;
        }
        ASSERT_EQ(size, static_cast<int>(n));
        EXPECT_TRUE(std::string(data, size) == BigPattern(n));
        // The buffer holds one byte more than size reports, a closing zero; with n = 5 that is
        // data[5].
        EXPECT_EQ(data[n], 0);
        free(data);
    }
}

}  // namespace
