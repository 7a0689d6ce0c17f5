// Picture downloads facing hostile answers and addresses: a missing picture, a slow answer, a
// damaged picture, markup, an answer far larger than any picture, and cache names built from
// hostile addresses. Runs under AddressSanitizer and UBSan with the robustness tests.
#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "graphics/imagedownload_test_support.h"

namespace
{

using downloadtest::DownloadFixture;

// Adds a download that is driven to its end in one call, and a listing of the cache folder to show
// what a download left on disk.
class ImageDownloadRobustTest : public DownloadFixture
{
protected:
    // Downloads the URL and updates until its completion ran.
    SmartPointer<Image> Fetch(String url)
    {
        // The callback holds this local by reference, so it has to run before Fetch returns.
        int done = 0;
        SmartPointer<Image> picture = DownloadImage(
            url, String("v"), nullptr, [&done](void*) { done++; }, nullptr);
        EXPECT_TRUE(StepUntil([&] { return done == 1; }));
        return picture;
    }
    // A folder that cannot be opened gives an empty set, the same as a folder without files.
    std::set<std::string> CacheFiles()
    {
        std::set<std::string> names;
        if (DIR* dir = opendir(CacheFolder().c_str()))
        {
            // Skipping names that start with a dot drops "." and "..", and with them any hidden
            // file.
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }
};

TEST_F(ImageDownloadRobustTest, AMissingPictureEndsEmptyAndFailed)
{
    // The text has 69 bytes and no markup, enough to pass IsAcceptedImageReply, so its length is
    // not what makes this download fail.
    Serve("/gone.png", "no such picture here, sorry, none at all, not one, nothing whatsoever",
          404);
    SmartPointer<Image> picture = Fetch(Url("/gone.png"));
    EXPECT_EQ(picture->mPixels, nullptr);
    // mDownloadState is 1 while a download waits or runs, 0 once the picture is loaded and 2 after
    // a failure.
    EXPECT_EQ(picture->mDownloadState, 2);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(ImageDownloadRobustTest, ASlowAnswerNeverHoldsTheMainThread)
{
    LoopbackHttp::Route slow;
    slow.body = png;
    slow.hold = true;
    server.Set("/slow.png", slow);
    int done = 0;
    SmartPointer<Image> picture = DownloadImage(
        Url("/slow.png"), String("v"), nullptr, [&done](void*) { done++; }, nullptr);
    // Wait until the server holds the request, otherwise the steps below could run before any
    // transfer is under way.
    ASSERT_TRUE(StepUntil([&] { return server.Busy() == 1; }));
    // The server has not answered: every update returns while the transfer waits.
    for (int i = 0; i < 50; i++) Step();
    // A step that blocked on the transfer would have sat there until the server's 60 second hold
    // ran out.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(picture->mDownloadState, 1);
    server.Release("/slow.png");
    ASSERT_TRUE(StepUntil([&] { return done == 1; }));
    EXPECT_EQ(picture->mWidth, 4);
}

TEST_F(ImageDownloadRobustTest, ADownloaderFreedMidTransferLeavesTheWorkerAPlaceToWrite)
{
    LoopbackHttp::Route held;
    held.body = png;
    held.hold = true;
    server.Set("/held.png", held);
    SmartPointer<Image> picture =
        DownloadImage(Url("/held.png"), String("v"), nullptr, nullptr, nullptr);
    ASSERT_TRUE(StepUntil([&] { return server.Busy() == 1; }));
    EXPECT_EQ(gPendingImageDownloads, 1);
    // Frees the downloader while its transfer is still held by the server. The pending count must
    // drop at once, without waiting for the answer.
    app->mBackgroundObjects.Free();
    EXPECT_EQ(gPendingImageDownloads, 0);
    server.Release("/held.png");
    // The worker now receives its answer with no downloader left. A write into freed memory would
    // show up here under AddressSanitizer.
    ASSERT_TRUE(StepUntil([&] { return Network_Core::GetPendingCount() == 0; }));
    // The test's own pointer keeps the picture alive, but nobody is left to fill it.
    EXPECT_EQ(picture->mPixels, nullptr);
}

TEST_F(ImageDownloadRobustTest, DamagedPicturesAndMarkupLeaveItEmpty)
{
    // The bodies fail for different reasons. The first two begin as a real PNG and then break off,
    // the noise is long enough and free of markup but is no picture, the page is HTML, and the
    // last has 63 bytes, one below the accepted minimum of 64.
    struct Case
    {
        char const* path;
        std::string body;
    } const cases[] = {
        {"/damaged.png", png.substr(0, 40) + std::string(200, '\x07')},
        {"/cut.png", png.substr(0, png.size() / 2) + std::string(64, '\0')},
        {"/noise", std::string(500, '\x5a')},
        {"/page.png", "<html><body>" + std::string(300, 'x') + "</body></html>"},
        {"/tiny.png", png.substr(0, 63)},
    };
    for (Case const& c : cases)
    {
        Serve(c.path, c.body);
        SmartPointer<Image> picture = Fetch(Url(c.path));
        EXPECT_EQ(picture->mPixels, nullptr) << c.path;
        EXPECT_EQ(picture->mDownloadState, 2) << c.path;
        // The blocking load must refuse the same answer. Its version "w" differs from the "v" used
        // by Fetch, so the two do not share a cache marker.
        Image blocking;
        blocking.LoadFromWeb(Url(c.path), String("w"));
        EXPECT_EQ(blocking.mPixels, nullptr) << c.path;
    }
}

TEST_F(ImageDownloadRobustTest, AnAnswerFarLargerThanAPictureIsRefused)
{
    // The answer is 64 times this limit. The limit is global, and TearDown sets it back.
    SetWebImageByteLimit(1024 * 1024);
    LoopbackHttp::Route huge;
    huge.generatedBytes = 64u * 1024 * 1024;
    server.Set("/huge.png", huge);
    SmartPointer<Image> picture = Fetch(Url("/huge.png"));
    EXPECT_EQ(picture->mPixels, nullptr);
    EXPECT_EQ(picture->mDownloadState, 2);
    Image blocking;
    blocking.LoadFromWeb(Url("/huge.png"), String("w"));
    EXPECT_EQ(blocking.mPixels, nullptr);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(ImageDownloadRobustTest, HostileAddressesStayInsideTheCache)
{
    // The default route answers whatever path arrives, so the test need not know how the client
    // rewrites an address before sending it.
    LoopbackHttp::Route any;
    any.body = png;
    server.SetDefault(any);
    std::string const longPath = "/" + std::string(3000, 'q') + ".png";
    std::vector<std::string> const paths = {
        "/../../../../tmp/evil.png",
        "/a.png/../../../../escape",
        "/%2e%2e/%2e%2e/x.png?name=../../y",
        "/back\\slash\\..\\..\\z.gif",
        "/dots/.../..../.png",
        longPath,
        "/colon:cache://x.png",
    };
    for (std::string const& path : paths)
    {
        String url = Url(path);
        std::string load = WebImageLoadName(url).c();
        ASSERT_EQ(load.compare(0, 8, "cache://"), 0) << path;
        std::string rest = load.substr(8);
        // Without dots, slashes, backslashes and colons the name cannot climb to a parent folder
        // or carry a second scheme.
        EXPECT_EQ(rest.find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos)
            << path;
        EXPECT_LE(rest.size(), 160u) << path;
        Fetch(url);
    }
    // One request per address shows that none was answered from the cache entry of another.
    EXPECT_EQ(server.TotalRequests(), static_cast<int>(paths.size()));
    // Every file landed directly in the cache folder, nothing anywhere else.
    std::set<std::string> files = CacheFiles();
    // An empty set would let the loop below pass without checking anything.
    EXPECT_FALSE(files.empty());
    for (std::string const& name : files) EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_FALSE(imagetest::FileExists("/tmp/evil.png"));
    // Two addresses that differ only past the cut keep their own files.
    EXPECT_NE(WebImageLoadName(Url(longPath)).c(),
              std::string(WebImageLoadName(Url(longPath + "x")).c()));
}

}  // namespace
