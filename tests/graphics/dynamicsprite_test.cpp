// Dynamic sprites: the idle release and the fetch on the next draw, the pool's shared sprites and
// its one-entry-per-update countdown, the limit of ten picture loads at once, the sprite record,
// level previews through the online link, downloaded sprites from a loopback HTTP server and the
// sprite folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "graphics/image_test_support.h"
#include "graphics/loopback_http.h"
#include "graphics/sprite_test_support.h"
#include "graphics/zarn_dynamicsprite.h"
#include "graphics/zarn_imagedownload.h"
#include "platform/os_http.h"

namespace
{

// Drives dynamic sprites through their whole life: naming a picture, fetching it with GoLive,
// counting down idle updates and releasing the texture. Time passes only through Step, which
// advances the update count and runs the background objects, so watchers, pools and downloads move
// when a test says so. Work on other threads is awaited with Eventually. The online link, the load
// count and the download count are global, so set-up and tear-down reset them between tests.
class DynamicSpriteTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        images = imagetest::EnterImages();
        SpriteFixture::SetUp();
        // The count is static and shared by all dynamic sprites, so a test that stopped halfway
        // could otherwise leave slots taken for the next one.
        DynamicSprite::mStubbingCount = 0;
        WritePicture("pic", 6, 4);
    }
    void TearDown() override
    {
        // The link points at an object local to a test body, which is already destroyed when this
        // runs.
        InstallGraphicsOnlineLink(nullptr);
        // Downloaders and watchers still listed go while the drawing interface exists.
        app->mBackgroundObjects.Free();
        gPendingImageDownloads = 0;
        SpriteFixture::TearDown();
    }
    void WritePicture(std::string const& name, int w, int h)
    {
        Image image;
        imagetest::Fill(image, w, h, 1, 2, 3, 255);
        image.ExportPNG(FromStdString("images://" + name));
    }
    // One application update. The count goes up first, so the background objects see the new
    // number.
    void Step()
    {
        app->mUpdateCount++;
        app->mBackgroundObjects.Update();
    }
    // Polls every millisecond for up to 60 seconds and tests once more after the deadline, so a
    // slow last sleep does not cause a false failure. The condition runs many times and may do
    // work itself, such as calling Step. The steady clock keeps the limit unaffected by changes to
    // the system time.
    static bool Eventually(std::function<bool()> const& test)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            if (test()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return test();
    }
    std::string images;
};

TEST_F(DynamicSpriteTest, ReleasedAfterAHundredUpdatesWithoutADrawAndFetchedAgain)
{
    DynamicSprite sprite;
    sprite.mPictureName = String("images://pic");
    // Each GoLive starts the countdown again at 100, so the sprite stays loaded however many
    // updates pass between draws, as long as they are fewer than that.
    for (int i = 0; i < 10; i++)
    {
        Step();
        EXPECT_TRUE(sprite.GoLive(false));
    }
    EXPECT_EQ(sprite.mWidth, 6);
    // Saved now because the release sets mTexture to -1, and the test has to name the texture that
    // was unloaded.
    int const texture = sprite.mTexture;
    EXPECT_EQ(core.created.size() + core.textures.size() > 0, true);
    // After 99 updates without a draw the sprite is still loaded; the hundredth releases it.
    for (int i = 0; i < 99; i++) Step();
    EXPECT_TRUE(sprite.mLoaded);
    Step();
    EXPECT_FALSE(sprite.mLoaded);
    EXPECT_EQ(sprite.mTexture, -1);
    EXPECT_EQ(core.unloaded, std::vector<int>{texture});
    EXPECT_EQ(sprite.mWatcherLink, nullptr);
    // The picture name survives the release, so the next draw can fetch the picture again.
    EXPECT_TRUE(sprite.GoLive(false));
    EXPECT_TRUE(sprite.mLoaded);
}

TEST_F(DynamicSpriteTest, WithoutAPictureNameNothingIsFetched)
{
    DynamicSprite sprite;
    EXPECT_FALSE(sprite.GoLive(false));
    // Without a name the countdown is not even started. With a name whose file is absent, below,
    // it starts at 100 although the fetch fails.
    EXPECT_EQ(sprite.mIdleCount, -1);
    DynamicSprite missing;
    missing.mPictureName = String("images://nothing");
    EXPECT_FALSE(missing.GoLive(false));
    EXPECT_EQ(missing.mIdleCount, 100);
}

TEST_F(DynamicSpriteTest, ThePoolSharesSpritesAndVisitsOneEntryPerUpdate)
{
    for (char const* name : {"a", "b", "c", "d"}) WritePicture(name, 2, 2);
    DynamicSpritePool pool;
    std::vector<SmartPointer<DynamicSprite>> sprites;
    for (char const* name : {"images://a", "images://b", "images://c", "images://d"})
        sprites.push_back(pool.GetSprite(String(name), String("")));
    // The pool compares names without regard to case, so this returns the first sprite instead of
    // adding an entry.
    EXPECT_EQ(pool.GetSprite(String("IMAGES://A"), String("")).GetPointer(),
              sprites[0].GetPointer());
    EXPECT_NE(pool.GetSprite(String("images://e"), String("")).GetPointer(),
              sprites[0].GetPointer());
    pool.mList.Remove(4);  // keep the four loaded ones only
    for (auto& s : sprites)
    {
        EXPECT_TRUE(s->GoLive(false));
        EXPECT_EQ(s->mWatcherLink, nullptr);  // the pool ticks them, no watcher
    }
    // Four updates visit each of the four entries once, and the first visit takes one off 100.
    for (int i = 0; i < 4; i++) Step();
    for (auto& s : sprites) EXPECT_EQ(s->mIdleCount, 99);
    for (int round = 1; round <= 3; round++)
    {
        for (int i = 0; i < 4; i++) Step();
        // Each later visit takes off the four updates since the last one, so the counts go 95, 91,
        // 87 and idle time is still measured in updates.
        for (auto& s : sprites) EXPECT_EQ(s->mIdleCount, 99 - 4 * round);
    }
}

TEST_F(DynamicSpriteTest, AtMostTenPictureLoadsAtOnce)
{
    std::vector<std::unique_ptr<DynamicSprite>> sprites;
    for (int i = 0; i < 4; i++)
    {
        sprites.push_back(std::make_unique<DynamicSprite>());
        sprites.back()->mPictureName = String("images://pic");
    }
    DynamicSprite::mStubbingCount = 10;  // every slot taken by loads already running
    for (auto& s : sprites) s->GoLive(true);
    // Loads on other threads set mLoaded, so it is read through an atomic_ref; a plain read here
    // would be a data race.
    auto loaded = [&] {
        int n = 0;
        for (auto& s : sprites) n += std::atomic_ref<bool>(s->mLoaded).load() ? 1 : 0;
        return n;
    };
    // Gives a load that ignored the limit time to finish and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loaded(), 0);
    EXPECT_EQ(DynamicSprite::mStubbingCount.load(), 10);
    // One slot comes free: the four waiting loads pass through it one after another.
    DynamicSprite::mStubbingCount -= 1;
    ASSERT_TRUE(Eventually([&] { return loaded() == 4; }));
    // Waited for separately, since a sprite can show as loaded shortly before its load gives the
    // slot back.
    ASSERT_TRUE(Eventually([&] { return DynamicSprite::mStubbingCount.load() == 9; }));
    // Takes away the nine slots that were only pretended, leaving the shared count at 0.
    DynamicSprite::mStubbingCount -= 9;
    for (auto& s : sprites) EXPECT_TRUE(s->GoLive(true));
}

TEST_F(DynamicSpriteTest, TheRecordGivesGeometryAndTheFetchKeepsIt)
{
    IOBuffer record;
    // The order is fixed: name, four corner points, four texture coordinates, width, height,
    // number of points, then two floats for each point.
    record.WriteString("pic");
    float const quad[8] = {-3, -2, 3, -2, -3, 2, 3, 2};
    float const uv[8] = {0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0.5f};
    for (float v : quad) record.WriteFloat(v);
    for (float v : uv) record.WriteFloat(v);
    record.WriteInt(6);
    record.WriteInt(4);
    record.WriteInt(2);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) record.WriteFloat(v);
    record.SeekBeginning();
    DynamicSprite sprite;
    sprite.ManualLoad(record);
    EXPECT_STREQ(sprite.mPictureName.c(), "images://pic");
    EXPECT_FALSE(sprite.mLoaded);
    EXPECT_EQ(sprite.mWidth, 6);
    EXPECT_EQ(sprite.mPoints.Size(), 2);
    EXPECT_FLOAT_EQ(sprite.mQuad[3].x, 3);
    ASSERT_TRUE(sprite.GoLive(false));
    EXPECT_FLOAT_EQ(sprite.mQuad[0].x, -3);
    EXPECT_FLOAT_EQ(sprite.mQuad[3].y, 2);
    // The saved texture coordinates, moved half a texel in and held inside.
    float const rx = G().KludgeTexels() / 6.0f;
    EXPECT_FLOAT_EQ(sprite.mUV[0].x, rx);
    EXPECT_FLOAT_EQ(sprite.mUV[3].x, 0.5f + rx);

    IOBuffer damaged;
    damaged.WriteString("pic");
    // Eighteen zeros stand in for the 16 floats of the two quads and for width and height, so the
    // next integer is read as the number of points.
    for (int i = 0; i < 18; i++) damaged.WriteInt(0);
    damaged.WriteInt(1000000);
    damaged.WriteFloat(1);
    damaged.SeekBeginning();
    DynamicSprite cut;
    cut.ManualLoad(damaged);
    // One float follows a claim of a million points, which is half a point, so the list must stop
    // growing where the data ends.
    EXPECT_LE(cut.mPoints.Size(), 1);
}

TEST_F(DynamicSpriteTest, PrepClampsAndUnprepRestores)
{
    // Wrapping is switched on first so that both the change made by Prep and its undoing by Unprep
    // can be seen.
    G().WrapTextures();
    DynamicSprite::Prep();
    EXPECT_FALSE(G().IsWrappingTextures());
    DynamicSprite::Unprep();
    EXPECT_TRUE(G().IsWrappingTextures());
}

// A preview request whose answer the test controls. The state is shared through a shared_ptr
// because the request itself is handed over as a unique_ptr and the test can no longer reach it.
class FakePreview : public LevelPreviewRequest
{
public:
    struct State
    {
        bool done = false;
        bool markup = false;
        std::string bytes;
    };
    explicit FakePreview(std::shared_ptr<State> state) : mState(std::move(state)) {}
    bool IsDone() override { return mState->done; }
    bool IsMarkup() override { return mState->markup; }
    std::string Answer() override { return mState->bytes; }
    std::shared_ptr<State> mState;
};

// Stands in for the online service. Each request adds one id and one state, so ids[i] and
// states[i] belong together.
class FakeOnline : public GraphicsOnlineLink
{
public:
    std::unique_ptr<LevelPreviewRequest> RequestLevelPreview(int id) override
    {
        ids.push_back(id);
        states.push_back(std::make_shared<FakePreview::State>());
        return std::make_unique<FakePreview>(states.back());
    }
    std::vector<int> ids;
    std::vector<std::shared_ptr<FakePreview::State>> states;
};

TEST_F(DynamicSpriteTest, LevelPreviewsComeThroughTheOnlineLink)
{
    // Declared before the pool, so it is destroyed after it.
    FakeOnline online;
    InstallGraphicsOnlineLink(&online);
    DynamicSpritePool pool;
    SmartPointer<DynamicSprite> preview = pool.GetSprite(String("pz://42"), String("1"));
    SmartPointer<DynamicSprite> markup = pool.GetSprite(String("pz://43"), String("1"));
    SmartPointer<DynamicSprite> none = pool.GetSprite(String("pz://abc"), String("1"));
    EXPECT_EQ(online.ids, (std::vector<int>{42, 43}));
    EXPECT_EQ(pool.GetSprite(String("PZ://42"), String("1")).GetPointer(), preview.GetPointer());
    Step();
    // Until the answer arrives the sprite exists but has no picture name, so drawing it fetches
    // nothing.
    EXPECT_EQ(preview->mPictureName.Len(), 0);
    online.states[0]->bytes = "THUMBBYTES";
    online.states[0]->done = true;
    online.states[1]->bytes = "->TEXTRESPONSE<-no such level";
    online.states[1]->markup = true;
    online.states[1]->done = true;
    Step();
    // The answer's bytes are stored as a .thumb file in the cache, and the sprite is given that
    // path without the extension.
    EXPECT_STREQ(preview->mPictureName.c(), "cache://plazzo_42");
    EXPECT_TRUE(DoesFileExist(String("cache://plazzo_42.thumb")));
    // A markup answer is a message rather than a picture, so nothing is stored and the sprite
    // stays unnamed; the query is still taken off the pending list.
    EXPECT_EQ(markup->mPictureName.Len(), 0);
    EXPECT_FALSE(DoesFileExist(String("cache://plazzo_43.thumb")));
    EXPECT_TRUE(pool.mPendingQueries.empty());
    EXPECT_EQ(none->mPictureName.Len(), 0);
}

TEST_F(DynamicSpriteTest, DownloadedSpritesAreFilledWhenThePictureArrives)
{
    Network_Core::Startup();
    LoopbackHttp server;
    ASSERT_TRUE(server.Start());
    LoopbackHttp::Route route;
    route.body = imagetest::ReadBytes(images + "pic.png");
    server.Set("/s.png", route);
    server.Set("/d.png", route);
    String const url(server.Url("/s.png").c_str());
    int calls = 0;
    SmartPointer<Sprite> sprite = DownloadSprite(
        url, String("v"), nullptr, [&calls](void*) { calls++; }, nullptr);
    // The sprite is returned empty and filled in place later, so the caller can hold on to it from
    // the start.
    EXPECT_FALSE(sprite->mLoaded);
    // Step runs inside the condition because a finished download is handled during an update;
    // waiting alone would not get there.
    ASSERT_TRUE(Eventually([&] {
        Step();
        return calls == 1;
    }));
    EXPECT_TRUE(sprite->mLoaded);
    EXPECT_EQ(sprite->mWidth, 6);
    // From the web cache the sprite is filled at once.
    SmartPointer<Sprite> cached = DownloadSprite(
        url, String("v"), nullptr, [&calls](void*) { calls++; }, nullptr);
    EXPECT_TRUE(cached->mLoaded);
    // For a cached picture the callback runs before DownloadSprite returns, with no Step in
    // between.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(server.Requests("/s.png"), 1);

    // A second address keeps this part from being served by the picture cached above.
    String const dynamicUrl(server.Url("/d.png").c_str());
    SmartPointer<DynamicSprite> dynamic =
        DownloadDynamicSprite(dynamicUrl, String("v"), nullptr, nullptr, nullptr);
    ASSERT_TRUE(Eventually([&] {
        Step();
        return dynamic->mPictureName.Len() > 0;
    }));
    // Only the name of the cached file is set on arrival; the picture itself is read by GoLive.
    EXPECT_STREQ(dynamic->mPictureName.c(), WebImageLoadName(dynamicUrl).c());
    EXPECT_TRUE(dynamic->GoLive(false));
    EXPECT_EQ(dynamic->mWidth, 6);

    // The pool serves a cached web picture without a download.
    DynamicSpritePool pool;
    SmartPointer<DynamicSprite> pooled = pool.GetSprite(dynamicUrl, String("v"));
    EXPECT_TRUE(pooled->GoLive(false));
    EXPECT_EQ(server.Requests("/d.png"), 1);
    server.Stop();
}

TEST_F(DynamicSpriteTest, TheSpriteFolderLoadsEveryPicture)
{
    // The result is ignored, since the folder may already exist.
    mkdir((images + "NPCs").c_str(), 0700);
    WritePicture("NPCs/one", 3, 3);
    WritePicture("NPCs/two", 5, 2);
    Array<Sprite> sprites;
    // The first argument has no influence: the pictures come from the NPCs folder.
    LoadSpriteFolder(String("ignored"), sprites);
    ASSERT_EQ(sprites.Size(), 2);
    // The widths are added up, 3 + 5 = 8, so the test does not depend on the order in which the
    // folder lists its files.
    int widths = 0;
    for (int i = 0; i < 2; i++)
    {
        EXPECT_TRUE(sprites[i].mLoaded);
        widths += sprites[i].mWidth;
    }
    EXPECT_EQ(widths, 8);
}

}  // namespace
