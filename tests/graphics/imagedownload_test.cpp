// Picture downloads against a loopback HTTP server: at most three at once, the web cache on a
// second request and on a new version, the blocking and cache-only loads, and the reply rule.
#include <string>
#include <vector>

#include "graphics/imagedownload_test_support.h"

namespace
{

using downloadtest::DownloadFixture;

// Adds nothing to the fixture and only gives these tests their own suite name.
class ImageDownloadTest : public DownloadFixture
{
};

TEST_F(ImageDownloadTest, AtMostThreeTransfersAtOnce)
{
    LoopbackHttp::Route held;
    held.body = png;
    held.hold = true;
    for (char const* path : {"/p1.png", "/p2.png", "/p3.png", "/p4.png"}) server.Set(path, held);
    int done = 0;
    std::vector<SmartPointer<Image>> pictures;
    for (char const* path : {"/p1.png", "/p2.png", "/p3.png", "/p4.png"})
        pictures.push_back(DownloadImage(
            Url(path), String("v1"), nullptr, [&done](void*) { done++; }, nullptr));
    // The fourth picture reports 1 as well, although its request has not been sent yet.
    for (SmartPointer<Image>& p : pictures) EXPECT_EQ(p->mDownloadState, 1);
    ASSERT_TRUE(StepUntil([&] { return server.Busy() == 3; }));
    // Further updates give a fourth transfer the chance to start by mistake.
    for (int i = 0; i < 20; i++) Step();
    EXPECT_EQ(gPendingImageDownloads, 3);
    EXPECT_EQ(server.Requests("/p4.png"), 0);

    // Releasing the second path, not the first, shows that a slot opens whichever transfer ends.
    server.Release("/p2.png");
    ASSERT_TRUE(StepUntil([&] { return server.Requests("/p4.png") == 1; }));
    // By the time the fourth request reaches the server, the picture that made room for it is
    // already loaded.
    EXPECT_NE(pictures[1]->mPixels, nullptr);
    for (char const* path : {"/p1.png", "/p3.png", "/p4.png"}) server.Release(path);
    ASSERT_TRUE(StepUntil([&] { return done == 4; }));
    // The server records its own peak, so this also catches a short excess between two calls of
    // Busy.
    EXPECT_LE(server.MostBusy(), 3);
    EXPECT_EQ(gPendingImageDownloads, 0);
    for (SmartPointer<Image>& p : pictures)
    {
        EXPECT_EQ(p->mDownloadState, 0);
        EXPECT_EQ(p->mWidth, 4);
        EXPECT_EQ(p->mHeight, 3);
    }
    for (int i = 0; i < 3; i++) Step();  // the killed downloaders leave the list
    EXPECT_EQ(app->mBackgroundObjects.GetCount(), 0);
}

TEST_F(ImageDownloadTest, TheSecondRequestIsServedByTheCache)
{
    Serve("/pic.png", png);
    int done = 0;
    SmartPointer<Image> first = DownloadImage(
        Url("/pic.png"), String("v1"), nullptr, [&done](void*) { done++; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return done == 1; }));
    ASSERT_NE(first->mPixels, nullptr);

    SmartPointer<Image> second = DownloadImage(
        Url("/pic.png"), String("v1"), nullptr, [&done](void*) { done++; }, nullptr);
    // No Step has run since the call, so DownloadImage itself filled the picture from the cache.
    EXPECT_NE(second->mPixels, nullptr);
    EXPECT_EQ(second->mDownloadState, 0);
    for (int i = 0; i < 5; i++) Step();
    // A cache hit does not run the completion callback: done still counts the first download only.
    // A caller has to look at the picture after the call.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(server.Requests("/pic.png"), 1);
    EXPECT_TRUE(IsWebImageCached(Url("/pic.png"), String("v1")));

    // A new version fetches again and leaves a second marker beside the first.
    SmartPointer<Image> third = DownloadImage(
        Url("/pic.png"), String("v2"), nullptr, [&done](void*) { done++; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return done == 2; }));
    EXPECT_EQ(server.Requests("/pic.png"), 2);
    EXPECT_TRUE(DoesFileExist(WebImageMarkerFile(Url("/pic.png"), String("v1"))));
    EXPECT_TRUE(DoesFileExist(WebImageMarkerFile(Url("/pic.png"), String("v2"))));
}

TEST_F(ImageDownloadTest, BlockingAndCacheOnlyLoads)
{
    Serve("/sync.png", png);
    Image cacheOnly;
    // Nothing is cached yet, so the load fails and leaves the picture empty. The same object can
    // be loaded later.
    EXPECT_FALSE(cacheOnly.LoadFromWebCache(Url("/sync.png"), String("a")));
    EXPECT_EQ(cacheOnly.mPixels, nullptr);
    Image image;
    image.LoadFromWeb(Url("/sync.png"), String("a"));
    EXPECT_EQ(image.mWidth, 4);
    EXPECT_TRUE(cacheOnly.LoadFromWebCache(Url("/sync.png"), String("a")));
    EXPECT_EQ(cacheOnly.mWidth, 4);
    Image again;
    again.LoadFromWeb(Url("/sync.png"), String("a"));
    // The single request belongs to the first LoadFromWeb. Neither the cache-only loads nor the
    // repeated blocking load reached the server.
    EXPECT_EQ(server.Requests("/sync.png"), 1);
    EXPECT_EQ(again.mHeight, 3);
}

TEST(ImageReplyTest, TheReplyRule)
{
    std::string pad(200, 'x');
    // A reply needs at least 64 bytes. One that starts with "<" is refused when "<html" or "::ZML"
    // follows near the start, in upper or lower case. A tag at offset 101 is too far in to count,
    // a reply starting with "a" is not searched, and "<?xml" alone is no reason to refuse.
    struct Case
    {
        std::string reply;
        bool accepted;
    } const cases[] = {
        {std::string(63, 'a'), false},
        {std::string(64, 'a'), true},
        {"<html>" + pad, false},
        {"<HTML><body>" + pad, false},
        {"<x>::ZML" + pad, false},
        {"<x>::zml" + pad, false},
        {"<" + std::string(100, ' ') + "<html>" + pad, true},
        {"a::ZML<html>" + pad, true},
        {"<?xml version=1.0?>" + pad, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(IsAcceptedImageReply(c.reply.data(), static_cast<int>(c.reply.size())),
                  c.accepted)
            << c.reply.substr(0, 20);
    // The length of 100 would pass, so the null pointer alone causes the refusal.
    EXPECT_FALSE(IsAcceptedImageReply(nullptr, 100));
}

}  // namespace
