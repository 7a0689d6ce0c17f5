// A sheet of several pages loaded through the asset loader: its pages decode on several threads
// at once (a decode hook holds each decode until a second one is under way, so the overlap is
// seen rather than timed), every page and record arrives in its place, and a page that fails to
// decode is reported as a missing texture while the others load.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_math.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "image_test_support.h"
#include "platform/os_links.h"
#include "platform/os_picture.h"
#include "sheet_loader_app_support.h"
#include "sprite_test_support.h"
#include "graphics/internal/zarn_sprite_graphics.h"

using spritetest::Piece;
using spritetest::Record;
using spritetest::WriteRecord;

namespace
{

constexpr int kPages = 6;
constexpr int kRecords = 60;

// Watches the picture decodes: how many run at once, the most seen, and which files. A decode
// that starts is held until `atOnce` decodes are under way or every one of `expected` has
// started, or until `hold` has passed; with `atOnce` 2, two decodes that can overlap always do.
class DecodeWatch : public PlatformGraphicsLink
{
public:
    static DecodeWatch* sWatch;

    DecodeWatch(int expected, int atOnce = 2,
                std::chrono::milliseconds hold = std::chrono::milliseconds(3000))
        : mExpected(expected), mAtOnce(atOnce), mHold(hold)
    {
        sWatch = this;
        InstallPlatformGraphicsLink(this);
    }
    ~DecodeWatch()
    {
        InstallPlatformGraphicsLink(nullptr);
        sWatch = nullptr;
    }

    int MostAtOnce()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mMost;
    }
    std::multiset<std::string> Files()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mFiles;
    }

private:
    void PictureDecoding(char const* path, bool starting) override { Note(path, starting); }
    void Note(char const* path, bool starting)
    {
        std::unique_lock<std::mutex> hold(mLock);
        if (!starting)
        {
            mNow--;
            return;
        }
        std::string name(path);
        mFiles.insert(name.substr(name.find_last_of('/') + 1));
        mNow++;
        mStarted++;
        mMost = std::max(mMost, mNow);
        mChanged.notify_all();
        mChanged.wait_for(hold, mHold, [&] { return mNow >= mAtOnce || mStarted >= mExpected; });
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    int mExpected;
    int mAtOnce;
    std::chrono::milliseconds mHold;
    int mNow = 0;
    int mStarted = 0;
    int mMost = 0;
    std::multiset<std::string> mFiles;
};

DecodeWatch* DecodeWatch::sWatch = nullptr;

// Page i: (16 + 8i) x 16 pixels of one colour of its own.
int PageWidth(int page)
{
    return 16 + 8 * page;
}
unsigned char PageRed(int page)
{
    return static_cast<unsigned char>(20 + 40 * page);
}
unsigned char PageGreen(int page)
{
    return static_cast<unsigned char>(250 - 30 * page);
}

std::string PageFile(int page, std::string const& sheet = "Pages")
{
    return page == 0 ? sheet : sheet + "-" + std::to_string(page);
}

// Record k: page k % kPages, a 4 x 4 piece at x = k / kPages, with two anchor points on every
// third record.
Record RecordOf(int k)
{
    Record r = Piece(static_cast<signed char>(k % kPages), static_cast<float>(k / kPages), 2, 4, 4);
    r.width = 4 + k % 3;
    if (k % 3 == 0) r.points = {ZarnPoint(static_cast<float>(k), 1), ZarnPoint(-2, 0.5f)};
    return r;
}

// A sheet of the generated kind: its records read in a fixed order into one array.
class PagesSheet : public SpriteBundle
{
public:
    explicit PagesSheet(char const* name = "Pages") : mName(name) {}
    void Load() override
    {
        OverrideTextureSize();
        if (!SpriteBundle::Load(mName, true)) return;
        LoadData(mName);
        if (!mData) return;
        for (int i = 0; i < kRecords; i++) mSprites[i].BundleLoad(0, mPages, *mData);
        mReadToTheEnd = mData->GetCursor() == mData->GetLength() && !mData->IsError();
        UnloadData();
        mLoadedOn = std::this_thread::get_id();
    }
    String mName;
    Array<Sprite> mSprites;
    bool mReadToTheEnd = false;
    std::thread::id mLoadedOn;
};

class PagesApp : public graphicstest::SheetLoaderApp
{
public:
    ~PagesApp() override { FinishLoading(); }
    void Load() override
    {
        static_cast<AssetLoader*>(mAssetLoader)->Add(&mSheet);
        if (mWithSecondSheet) static_cast<AssetLoader*>(mAssetLoader)->Add(&mSecondSheet);
    }
    void LoadComplete() override { mCompleteCalls++; }

    bool RunUntilComplete() { return SheetLoaderApp::RunUntilComplete(20000); }

    PagesSheet mSheet;
    PagesSheet mSecondSheet{"More"};
    bool mWithSecondSheet = false;
    int mCompleteCalls = 0;
};

class SpriteBundlePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gMath.Go();
        gOverrideTextureSize = IPoint(0, 0);
        mImages = imagetest::EnterImages();
        mGraphics = std::make_unique<Graphics>(&mCore, &mSettings);
        mPrevious = gGraphicsPtr;
        gGraphicsPtr = mGraphics.get();
    }
    void TearDown() override { gGraphicsPtr = mPrevious; }

    void WritePages(std::string const& sheet = "Pages")
    {
        for (int page = 0; page < kPages; page++)
        {
            Image image;
            imagetest::Fill(image, PageWidth(page), 16, PageRed(page), PageGreen(page),
                            static_cast<unsigned char>(page), 255);
            image.ExportPNG(FromStdString("images://" + PageFile(page, sheet)));
        }
    }
    void WriteStream(std::string const& sheet = "Pages")
    {
        IOBuffer data;
        for (int k = 0; k < kRecords; k++) WriteRecord(data, RecordOf(k));
        data.CommitFile(FromStdString("images://" + sheet + ".bundle"));
    }

    // The page's texture holds the page's pixels.
    void ExpectPage(int page, int texture)
    {
        ASSERT_TRUE(mCore.Alive(texture)) << "page " << page;
        RecordedTexture const& t = mCore.textures[texture];
        EXPECT_EQ(t.w, PageWidth(page)) << "page " << page;
        EXPECT_EQ(t.h, 16) << "page " << page;
        ASSERT_EQ(t.pixels.size(), static_cast<size_t>(t.w) * t.h * 4) << "page " << page;
        for (size_t i = 0; i < t.pixels.size(); i += 4)
        {
            if (t.pixels[i] != PageRed(page) || t.pixels[i + 1] != PageGreen(page) ||
                t.pixels[i + 2] != page || t.pixels[i + 3] != 255)
            {
                ADD_FAILURE() << "page " << page << ": pixel " << i / 4 << " differs";
                return;
            }
        }
    }

    RecordingCore mCore;
    GraphicsSettingsLink mSettings;
    std::unique_ptr<Graphics> mGraphics;
    Graphics* mPrevious = nullptr;
    std::string mImages;
};

TEST_F(SpriteBundlePagesTest, PagesDecodeTogetherAndEveryPageAndRecordArrives)
{
    WritePages();
    WriteStream();
    DecodeWatch watch(kPages);
    PagesApp app;
    app.Go(false);
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(app.mCompleteCalls, 1);

    PagesSheet& sheet = app.mSheet;
    EXPECT_TRUE(sheet.mLoaded);
    EXPECT_NE(sheet.mLoadedOn, std::this_thread::get_id());  // on the loader's worker
    EXPECT_GE(watch.MostAtOnce(), 2);
    std::multiset<std::string> expected;
    for (int page = 0; page < kPages; page++) expected.insert(PageFile(page) + ".png");
    EXPECT_EQ(watch.Files(), expected);  // each page decoded once

    ASSERT_EQ(sheet.mPages.Size(), kPages);
    std::set<int> distinct;
    for (int page = 0; page < kPages; page++)
    {
        ExpectPage(page, sheet.mPages[page]);
        distinct.insert(sheet.mPages[page]);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kPages));

    // Every record cut from its own page, read in order to the end of the stream.
    EXPECT_TRUE(sheet.mReadToTheEnd);
    EXPECT_EQ(sheet.mData, nullptr);
    ASSERT_EQ(sheet.mSprites.Size(), kRecords);
    for (int k = 0; k < kRecords; k++)
    {
        Sprite& s = sheet.mSprites[k];
        Record r = RecordOf(k);
        ASSERT_TRUE(s.mLoaded) << k;
        EXPECT_EQ(s.mTexture, sheet.mPages[r.page]) << k;
        EXPECT_EQ(s.mWidth, r.width) << k;
        float w = static_cast<float>(PageWidth(r.page));
        EXPECT_FLOAT_EQ(s.mUV[0].x, (r.srcX + 0.5f) / w) << k;
        EXPECT_FLOAT_EQ(s.mUV[3].y, (r.srcY + 0.5f + 3.75f) / 16.0f) << k;
        ASSERT_EQ(s.mPoints.Size(), static_cast<int>(r.points.size())) << k;
        for (size_t p = 0; p < r.points.size(); p++)
        {
            EXPECT_EQ(s.mPoints[static_cast<int>(p)].x, r.points[p].x) << k;
            EXPECT_EQ(s.mPoints[static_cast<int>(p)].y, r.points[p].y) << k;
        }
    }
}

TEST_F(SpriteBundlePagesTest, APageThatFailsToDecodeIsAMissingTextureAndTheOthersLoad)
{
    WritePages();
    // Page 2 exists but is no picture.
    imagetest::WriteBytes(mImages + PageFile(2) + ".png", "not a picture at all");
    WriteStream();
    DecodeWatch watch(kPages);
    PagesApp app;
    app.Go(false);
    ASSERT_TRUE(app.RunUntilComplete());  // the asset still counts as done
    EXPECT_EQ(app.mCompleteCalls, 1);

    PagesSheet& sheet = app.mSheet;
    EXPECT_TRUE(sheet.mLoaded);
    // The scan went on past the broken page, as it does one page at a time.
    ASSERT_EQ(sheet.mPages.Size(), kPages);
    EXPECT_EQ(sheet.mPages[2], -1);
    for (int page = 0; page < kPages; page++)
        if (page != 2) ExpectPage(page, sheet.mPages[page]);
    EXPECT_EQ(mCore.textures.size(), static_cast<size_t>(kPages - 1));
    // The records stay in step: those of the other pages are cut as usual.
    EXPECT_TRUE(sheet.mReadToTheEnd);
    for (int k = 0; k < kRecords; k++)
        if (k % kPages != 2)
        {
            EXPECT_TRUE(sheet.mSprites[k].mLoaded) << k;
            EXPECT_EQ(sheet.mSprites[k].mTexture, sheet.mPages[k % kPages]) << k;
        }
}

TEST_F(SpriteBundlePagesTest, SheetsLoadingTogetherShareOneLimitOnPageDecodes)
{
    // Two sheets of 6 pages on two loader workers: at most the machine's hardware threads (2 to
    // 8) of their 12 page decodes run at once. Each decode is held until all 12 have started or
    // a moment has passed, so without a shared limit all 12 would be seen at once.
    WritePages("Pages");
    WriteStream("Pages");
    WritePages("More");
    WriteStream("More");
    int limit = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    DecodeWatch watch(2 * kPages, 2 * kPages + 1, std::chrono::milliseconds(300));
    PagesApp app;
    app.mWithSecondSheet = true;
    app.Go(false);
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_LE(watch.MostAtOnce(), limit);
    EXPECT_GE(watch.MostAtOnce(), 2);
    EXPECT_EQ(watch.Files().size(), static_cast<size_t>(2 * kPages));
    for (PagesSheet* sheet : {&app.mSheet, &app.mSecondSheet})
    {
        ASSERT_EQ(sheet->mPages.Size(), kPages);
        for (int page = 0; page < kPages; page++) ExpectPage(page, sheet->mPages[page]);
        EXPECT_TRUE(sheet->mReadToTheEnd);
    }
}

TEST_F(SpriteBundlePagesTest, ASheetLoadsOnAThreadThatHoldsTheGraphicsLock)
{
    // The drawing thread holds the graphics lock for a whole frame and may load a sheet then (the
    // loading screen's). Its pages still decode on helpers, and the load ends.
    WritePages();
    WriteStream();
    DecodeWatch watch(kPages);
    PagesSheet sheet;
    std::atomic<bool> done{false};
    std::thread drawing([&] {
        mGraphics->ThreadLock(true);
        sheet.Load();
        mGraphics->ThreadLock(false);
        done = true;
    });
    for (int i = 0; i < 20000 && !done; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done)
    {
        // The load is stuck for good; nothing can be cleaned up.
        ADD_FAILURE() << "the load on the thread that holds the graphics lock never ended";
        std::fflush(stdout);
        std::_Exit(1);
    }
    drawing.join();
    EXPECT_GE(watch.MostAtOnce(), 2);
    ASSERT_EQ(sheet.mPages.Size(), kPages);
    for (int page = 0; page < kPages; page++) ExpectPage(page, sheet.mPages[page]);
    // Created one after another on the loading thread: the handles follow the pages.
    for (int page = 1; page < kPages; page++) EXPECT_GT(sheet.mPages[page], sheet.mPages[page - 1]);
    EXPECT_TRUE(sheet.mReadToTheEnd);
}

}  // namespace
