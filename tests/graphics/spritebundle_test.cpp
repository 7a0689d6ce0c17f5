// SpriteBundle: page discovery, reference-counted loads, the record stream, and a sheet written
// to files and read back through a loader of the generated kind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "image_test_support.h"
#include "platform/os_core.h"
#include "sprite_test_support.h"
#include "graphics/internal/zarn_sprite_graphics.h"

using spritetest::Piece;
using spritetest::Record;
using spritetest::WriteRecord;

namespace
{

class SpriteBundleTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; dir is filled after it, so a test body can use both.
        SpriteFixture::SetUp();
        dir = imagetest::EnterImages();
    }

    // A w x h picture file under images://.
    void Page(std::string const& name, int w, int h)
    {
        // The pages are plain opaque white: the tests tell them apart by width and height, not by
        // pixels, so each page in a test that checks order needs a size of its own.
        Image image;
        imagetest::Fill(image, w, h, 255, 255, 255, 255);
        image.ExportPNG(FromStdString("images://" + name));
    }
    void Stream(std::string const& file, IOBuffer& data)
    {
        data.CommitFile(FromStdString("images://" + file));
    }
    // mPages holds texture handles, not pixel data. The handle indexes core.textures, so page must
    // be below mPages.Size(); tests that depend on the page count assert it first.
    int PageWidth(SpriteBundle& b, int page) { return core.textures[b.mPages[page]].w; }

    std::string dir;
};

// A sheet with two sprites and an array of three, read in that order, as a generated loader
// reads its members.
class SpritebundleTestSheet : public SpriteBundle
{
public:
    // The order matters. The pages must be loaded before the records, since BundleLoad gets mPages
    // to resolve a record's page number. SpriteBundle::Load answers false both for a missing page
    // and for a sheet that is already loaded, and either way the members are left as they are. The
    // records carry no names here: each BundleLoad takes the next one from mData, so the calls
    // must follow the order in which the stream was written.
    void Load() override
    {
        // Without arguments this sets the override back to (0, 0), so a size set earlier does not
        // carry over into this sheet.
        OverrideTextureSize();
        String name = IsRetina("Sheet") ? String("Sheet@2X") : String("Sheet");
        if (!SpriteBundle::Load(name, true)) return;
        LoadData(name);
        if (!mData) return;
        mFirst.BundleLoad(0, mPages, *mData);
        mSecond.BundleLoad(0, mPages, *mData);
        // mRow has no elements until this loop indexes them, which is why a sheet without a stream
        // ends with mRow.Size() at 0.
        for (int i = 0; i < 3; i++) mRow[i].BundleLoad(0, mPages, *mData);
        UnloadData();
    }
    Sprite mFirst;
    Sprite mSecond;
    Array<Sprite> mRow;
};

// The widths 16, 32 and 64 tie each index to its file: no suffix is page 0, "-1" is page 1 and
// "-2" is page 2. A scan that found them in another order would fail on the widths, not on the
// count.
TEST_F(SpriteBundleTest, PagesAreFoundInOrderUntilOneIsMissing)
{
    Page("Play", 16, 16);
    Page("Play-1", 32, 32);
    Page("Play-2", 64, 64);
    SpriteBundle b;
    EXPECT_TRUE(b.Load("Play", true));
    ASSERT_EQ(b.mPages.Size(), 3);
    EXPECT_EQ(PageWidth(b, 0), 16);
    EXPECT_EQ(PageWidth(b, 1), 32);
    EXPECT_EQ(PageWidth(b, 2), 64);
    EXPECT_TRUE(b.mLoaded);
    EXPECT_EQ(b.mLoadCount, 1);
}

// "-1" is absent, so the scan stops after page 0 and never gets to "-2", although that file
// exists. With false as its second argument Load still answers true for the page it found, but
// leaves mLoaded clear.
TEST_F(SpriteBundleTest, AMissingPageEndsTheScan)
{
    Page("Play", 16, 16);
    Page("Play-2", 64, 64);
    SpriteBundle b;
    EXPECT_TRUE(b.Load("Play", false));
    EXPECT_EQ(b.mPages.Size(), 1);
    EXPECT_FALSE(b.mLoaded);
}

// Only the file with the "4444-" prefix exists, so both the existence check and the page scan have
// to try that prefix as well as the bare name. A handle of 0 or more means that a texture was made
// from it.
TEST_F(SpriteBundleTest, SixteenBitPageCountsAsPresent)
{
    Page("4444-Play", 8, 8);
    EXPECT_TRUE(DoesPrefixedImageExist("images://Play"));
    SpriteBundle b;
    EXPECT_TRUE(b.Load("Play", true));
    ASSERT_EQ(b.mPages.Size(), 1);
    EXPECT_GE(b.mPages[0], 0);
}

// Only lower-case files are written, while the caller asks for "Play". Both the page scan and
// LoadData have to fall back to the lower-case name. The 46 bytes are the length of one record
// without points.
TEST_F(SpriteBundleTest, LowerCaseNamesAreTriedSecond)
{
    Page("play", 8, 8);
    IOBuffer data;
    WriteRecord(data, Piece(0, 0, 0, 4, 4));
    Stream("play.bundle", data);
    SpriteBundle b;
    EXPECT_TRUE(b.Load("Play", true));
    EXPECT_EQ(b.mPages.Size(), 1);
    b.LoadData("Play");
    ASSERT_NE(b.mData, nullptr);
    EXPECT_EQ(b.mData->GetLength(), 46);
}

TEST_F(SpriteBundleTest, NoPageAnywhere)
{
    SpriteBundle b;
    EXPECT_FALSE(b.Load("Nothing", true));
    EXPECT_TRUE(b.mLoaded);  // marked whatever the result
    // The page is written between the two calls so that a second scan, if there were one, would
    // find it and change both the result and mPages.
    Page("Nothing", 8, 8);
    EXPECT_FALSE(b.Load("Nothing", true));  // the count was raised: no second look
    EXPECT_EQ(b.mPages.Size(), 0);
    EXPECT_EQ(b.mLoadCount, 2);
}

// The count goes 1, 2, then 1, 0 and stays 0. The false from the second Load means "already
// loaded", not a failure. The first Unload drops the record stream at once but keeps the textures,
// because one user is left; the second releases them. A surplus Unload must not take the count
// below 0, or the next Load would not start from a clean count.
TEST_F(SpriteBundleTest, ReferenceCountedLoadsAndUnloads)
{
    Page("Play", 8, 8);
    IOBuffer data;
    WriteRecord(data, Piece(0, 0, 0, 4, 4));
    Stream("Play.bundle", data);
    SpriteBundle b;
    EXPECT_TRUE(b.Load("Play", true));
    EXPECT_FALSE(b.Load("Play", true));
    // Kept in a local because the last Unload empties mPages, and the texture must still be looked
    // up afterwards.
    int page = b.mPages[0];
    b.LoadData("Play");
    ASSERT_NE(b.mData, nullptr);
    b.Unload(false);
    EXPECT_TRUE(core.Alive(page));
    EXPECT_EQ(b.mData, nullptr);
    EXPECT_TRUE(b.mLoaded);
    b.Unload(false);
    EXPECT_FALSE(core.Alive(page));
    EXPECT_EQ(b.mPages.Size(), 0);
    EXPECT_FALSE(b.mLoaded);
    EXPECT_EQ(b.mLoadCount, 0);
    b.Unload(false);  // nothing more to release
    EXPECT_EQ(b.mLoadCount, 0);
}

// Two loads put the count at 2. A forced unload takes it straight to 0 and releases the texture,
// without waiting for the second user's Unload.
TEST_F(SpriteBundleTest, ForcedUnloadDropsThePagesAtOnce)
{
    Page("Play", 8, 8);
    SpriteBundle b;
    b.Load("Play", true);
    b.Load("Play", true);
    int page = b.mPages[0];
    b.Unload(true);
    EXPECT_FALSE(core.Alive(page));
    EXPECT_EQ(b.mLoadCount, 0);
}

// Once the application is quitting, even a forced Unload returns without touching the count or the
// textures.
TEST_F(SpriteBundleTest, UnloadWhileQuittingLeavesEverything)
{
    Page("Play", 8, 8);
    SpriteBundle b;
    b.Load("Play", true);
    int page = b.mPages[0];
    // A platform link that reports a shutdown request.
    struct Quitting : AppPlatformLink
    {
        bool WantShutdown() override { return true; }
    } quitting;
    app->SetPlatformLink(&quitting);
    ASSERT_TRUE(app->IsQuit());
    b.Unload(true);
    EXPECT_TRUE(core.Alive(page));
    EXPECT_EQ(b.mLoadCount, 1);
    // The link is a local object, so the application must let go of it before this scope ends, or
    // it would keep a dangling pointer.
    app->SetPlatformLink(nullptr);
}

// A bundle has one stream at a time. While mData is set, LoadData leaves it alone, whatever name
// is asked for: pointer, cursor 10 and length 46 stay those of A, where B with its two records
// would give 92. To read another stream, call UnloadData first. A name without a file then leaves
// mData null.
TEST_F(SpriteBundleTest, LoadDataKeepsAnOpenStream)
{
    IOBuffer one, two;
    WriteRecord(one, Piece(0, 0, 0, 4, 4));
    WriteRecord(two, Piece(0, 0, 0, 4, 4));
    WriteRecord(two, Piece(0, 0, 0, 4, 4));
    Stream("A.bundle", one);
    Stream("B.bundle", two);
    SpriteBundle b;
    b.LoadData("A");
    ASSERT_NE(b.mData, nullptr);
    b.mData->Seek(10);
    IOBuffer* open = b.mData;
    b.LoadData("B");
    EXPECT_EQ(b.mData, open);
    EXPECT_EQ(b.mData->GetCursor(), 10);
    EXPECT_EQ(b.mData->GetLength(), 46);
    b.UnloadData();
    b.LoadData("Missing");
    EXPECT_EQ(b.mData, nullptr);
}

// The manual calls take a whole path instead of a sheet name, and LoadDataManual adds ".bundle"
// itself. A repeated LoadManual answers false, as Load does. A failed LoadManual leaves mLoaded
// clear, where a failed Load with true sets it.
TEST_F(SpriteBundleTest, ManualLoads)
{
    Page("solo", 12, 6);
    IOBuffer data;
    WriteRecord(data, Piece(0, 0, 0, 4, 4));
    data.CommitFile(FromStdString(dir + "solo.bundle"));
    SpriteBundle b;
    EXPECT_TRUE(b.LoadManual("images://solo"));
    EXPECT_EQ(PageWidth(b, 0), 12);
    EXPECT_FALSE(b.LoadManual("images://solo"));
    b.LoadDataManual(FromStdString(dir + "solo"));
    ASSERT_NE(b.mData, nullptr);

    SpriteBundle missing;
    EXPECT_FALSE(missing.LoadManual("images://none"));
    EXPECT_FALSE(missing.mLoaded);
}

// Asking for page 1 before page 0 must not mix up the cached entries. Index 5 is past the two
// pages: it gives (0, 0) and must not grow the cache, which stays at 2.
TEST_F(SpriteBundleTest, PageSizesAreCachedAndChecked)
{
    Page("Play", 16, 8);
    Page("Play-1", 4, 2);
    SpriteBundle b;
    b.Load("Play", true);
    EXPECT_EQ(b.GetSize(1), IPoint(4, 2));
    EXPECT_EQ(b.GetSize(0), IPoint(16, 8));
    EXPECT_EQ(b.GetSize(5), IPoint(0, 0));
    EXPECT_EQ(b.mPageSizes.Size(), 2);
}

TEST_F(SpriteBundleTest, TextureSizeOverride)
{
    SpriteBundle::OverrideTextureSize(512, 256);
    EXPECT_EQ(gOverrideTextureSize, IPoint(512, 256));
    SpriteBundle::OverrideTextureSize();
    EXPECT_EQ(gOverrideTextureSize, IPoint(0, 0));
}

// Case sensitivity belongs to each entry's name, not to the lookup. "Hero" fits both entries and
// gives the first one added; "HERO" fails against the exact entry and is taken by the second. A
// name that no entry fits gives null.
TEST_F(SpriteBundleTest, NameListLookups)
{
    SpriteBundle b;
    Sprite s1, s2;
    auto add = [&](char const* name, Sprite* s, bool exact) {
        SpriteBundle::NameToSprite* entry = new SpriteBundle::NameToSprite();
        entry->mName = name;
        entry->mName.SetCaseSensitive(exact);
        entry->mSprite = s;
        b.mNameList.Add(SmartPointer<SpriteBundle::NameToSprite>(entry));
    };
    add("Hero", &s1, true);
    add("hero", &s2, false);
    EXPECT_EQ(b.GetSpriteByName("Hero"), &s1);
    EXPECT_EQ(b.GetSpriteByName("HERO"), &s2);
    EXPECT_EQ(b.GetSpriteByName("villain"), nullptr);
}

TEST_F(SpriteBundleTest, SheetWrittenAndReadBack)
{
    Page("Sheet", 64, 64);
    Page("Sheet-1", 128, 32);
    IOBuffer data;
    Record first = Piece(0, 2, 4, 10, 12);
    // The points make this record longer than one without them, so mSecond is read correctly only
    // if the first record's points are consumed to the end.
    first.points = {ZarnPoint(1, 2), ZarnPoint(-3, 4.5f)};
    Record second = Piece(1, 40, 0, 20, 30);
    second.rotated = 1;
    second.width = 34;  // trimmed: logical size larger than the piece
    second.height = 24;
    second.drawW = 30;
    second.drawH = 20;
    second.offsetX = 1;
    second.offsetY = -2;
    WriteRecord(data, first);
    WriteRecord(data, second);
    for (int i = 0; i < 3; i++) WriteRecord(data, Piece(1, 8.0f * i, 8, 8, 8));
    Stream("Sheet.bundle", data);

    SpritebundleTestSheet sheet;
    sheet.Load();
    EXPECT_EQ(sheet.mData, nullptr);  // dropped after the last record
    ASSERT_TRUE(sheet.mFirst.mLoaded);
    EXPECT_EQ(sheet.mFirst.mTexture, sheet.mPages[0]);
    EXPECT_EQ(sheet.mFirst.mWidth, 10);
    // Texture coordinates start half a texel inside the piece and span its size less a quarter
    // texel. For x = 2 the left edge is 2.5 / 64; for y = 4 and height 12 the bottom is 4.5 +
    // 11.75 = 16.25, again over 64.
    EXPECT_FLOAT_EQ(sheet.mFirst.mUV[0].x, 2.5f / 64);
    EXPECT_FLOAT_EQ(sheet.mFirst.mUV[3].y, (4.5f + 11.75f) / 64);
    ASSERT_EQ(sheet.mFirst.mPoints.Size(), 2);
    EXPECT_FLOAT_EQ(sheet.mFirst.mPoints[1].y, 4.5f);

    ASSERT_TRUE(sheet.mSecond.mLoaded);
    EXPECT_EQ(sheet.mSecond.mTexture, sheet.mPages[1]);
    EXPECT_EQ(sheet.mSecond.mWidth, 34);
    // Turned piece: 20 wide (drawH) and 30 high (drawW), moved by (offsetY, offsetX).
    EXPECT_FLOAT_EQ(sheet.mSecond.mQuadSize.x, 20);
    EXPECT_FLOAT_EQ(sheet.mSecond.mQuadSize.y, 30);
    // The quad is centred and then moved: -20 / 2 + (-2) = -12 across and -30 / 2 + 1 = -14 down.
    EXPECT_FLOAT_EQ(sheet.mSecond.mQuad[0].x, -12);
    EXPECT_FLOAT_EQ(sheet.mSecond.mQuad[0].y, -14);
    // On a turned piece corner 0 samples the right edge of the area on the page: x = 40 and width
    // 20 give 40.5 + 19.75 over the page width of 128.
    EXPECT_FLOAT_EQ(sheet.mSecond.mUV[0].x, (40.5f + 19.75f) / 128);

    for (int i = 0; i < 3; i++)
    {
        EXPECT_TRUE(sheet.mRow[i].mLoaded);
        EXPECT_FLOAT_EQ(sheet.mRow[i].mUV[0].x, (8.0f * i + 0.5f) / 128);
    }

    // A second load of the same sheet reads nothing again.
    sheet.mFirst.mWidth = 99;
    sheet.Load();
    EXPECT_EQ(sheet.mFirst.mWidth, 99);
}

// Five records without points make 230 bytes, one for each sprite of the sheet. Half of that, 115
// bytes, holds two whole records and 23 bytes of a third. In the bad page case the first byte is
// read as signed: 0x87 is 135, and 135 - 256 = -121. In the last case 240 bytes leave 10 over. An
// intact stream prints nothing, and in every case mData is null afterwards.
TEST_F(SpriteBundleTest, DamagedStreamsAreReportedWithTheFileName)
{
    Page("Sheet", 64, 64);
    Page("Sheet-1", 64, 64);
    IOBuffer records;
    for (int i = 0; i < 5; i++) WriteRecord(records, Piece(i % 2, 0, 0, 4, 4));
    // Built with an explicit length, since the records contain zero bytes.
    std::string whole(records.GetData(), records.GetLength());
    std::string badPage = whole;
    badPage[0] = '\x87';  // page -121
    std::string const name = "\"images://Sheet.bundle\"";
    struct Case
    {
        char const* what;
        std::string bytes;
        std::string printed;
    };
    Case const cases[] = {
        {"whole", whole, ""},
        {"empty", "", "Sheet data " + name + " is empty: the sheet's sprites stay empty\n"},
        {"cut short", whole.substr(0, whole.size() / 2),
         "Sheet data " + name + " is damaged: its " + std::to_string(whole.size() / 2) +
             " bytes hold fewer good records than the sheet has sprites; the sprites without "
             "one stay empty\n"},
        {"bad page", badPage,
         "Sheet data " + name +
             ": sprite record at byte 0 names page -121 of 2: the rest of the stream is "
             "refused\n"},
        {"too long", whole + std::string(10, '\0'),
         "Sheet data " + name + " does not match its sheet: 10 of its " +
             std::to_string(whole.size() + 10) + " bytes are left after the last record\n"},
    };
    for (Case const& c : cases)
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Load opens it. Opening it also cuts off what the previous case wrote.
        std::ofstream(dir + "Sheet.bundle", std::ios::binary) << c.bytes;
        // A new sheet for each case: one that is already loaded would return from Load before
        // reading the stream.
        SpritebundleTestSheet sheet;
        testing::internal::CaptureStdout();
        sheet.Load();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(sheet.mData, nullptr) << c.what;
    }
}

// The page is found, so SpriteBundle::Load succeeds, but LoadData leaves mData null and the loader
// returns before its first BundleLoad.
TEST_F(SpriteBundleTest, SheetWithoutItsStreamKeepsItsMembersEmpty)
{
    Page("Sheet", 64, 64);
    SpritebundleTestSheet sheet;
    sheet.Load();
    EXPECT_EQ(sheet.mPages.Size(), 1);
    EXPECT_FALSE(sheet.mFirst.mLoaded);
    EXPECT_EQ(sheet.mRow.Size(), 0);
}

TEST_F(SpriteBundleTest, ThreadedLoadRunsTheLoaderOnItsOwnThread)
{
    Page("Sheet", 64, 64);
    IOBuffer data;
    for (int i = 0; i < 5; i++) WriteRecord(data, Piece(0, 0, 0, 4, 4));
    Stream("Sheet.bundle", data);
    SpritebundleTestSheet sheet;
    sheet.LoadThreaded();
    // A load from another thread waits for the threaded one and answers its result.
    for (int i = 0; i < 2000 && !sheet.mLoaded; i++) OS_Core::Sleep(1);
    sheet.Unload(false);
    EXPECT_FALSE(sheet.mThreadedLoading.load());
    EXPECT_EQ(sheet.mLoadCount, 0);
}

}  // namespace
