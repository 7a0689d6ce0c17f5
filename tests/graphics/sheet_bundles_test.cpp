// The generated sheet classes loading the sheets the build made: every member filled from its
// record, the anchor points written, the tile index built, and a second load reading nothing.
// The pages load through a recording graphics core; "images://" points at the build's package.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <memory>
#include <string>

#include "graphics/zarn_bundle_controls.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_loader.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "made_sheets_support.h"
#include "platform/os_paths.h"

namespace
{

class SheetBundles : public graphicstest::MadeSheetsTest
{
};

void ExpectLoaded(Sprite const& s, int w, int h, char const* what)
{
    EXPECT_TRUE(s.mLoaded) << what;
    EXPECT_EQ(s.mWidth, w) << what;
    EXPECT_EQ(s.mHeight, h) << what;
    EXPECT_GT(s.mQuadSize.x, 0.0f) << what;
    EXPECT_GT(s.mQuadSize.y, 0.0f) << what;
}

void ExpectFontHasText(Font& f, char const* what)
{
    for (char ch : std::string("AZ09?!:%"))
        EXPECT_GT(f.GetCharacter(ch)->mAdvance, 0.0f) << what << " '" << ch << "'";
}

TEST_F(SheetBundles, PlaySheetFillsEveryMemberInOrder)
{
    Bundle_Play play;
    EXPECT_EQ(gBundle_Play, &play);
    play.Load();
    ASSERT_FALSE(play.mPages.Size() == 0);
    // First, a middle and the last plain sprite, arrays and fonts: a shifted record would
    // give these the wrong sizes.
    ExpectLoaded(play.mSpareAcid0, 16, 20, "mSpareAcid0");
    ExpectLoaded(play.mTouchPad, 160, 160, "mTouchPad");
    ExpectLoaded(play.mRobotRun, 88, 64, "mRobotRun");
    ExpectLoaded(play.mFill, 8, 8, "mFill");
    ASSERT_EQ(play.mBoss3.Size(), 8);
    ExpectLoaded(play.mBoss3[7], 136, 216, "mBoss3[7]");
    ASSERT_EQ(play.mSpareStrip.Size(), 248);
    ExpectLoaded(play.mSpareStrip[247], 32, 32, "mSpareStrip[247]");
    ASSERT_EQ(play.mTelepadGlow.Size(), 4);
    ExpectLoaded(play.mTelepadGlow[3], 40, 40, "mTelepadGlow[3]");
    ExpectFontHasText(play.mFontMenu, "mFontMenu");
    ExpectFontHasText(play.mFontBigBack, "mFontBigBack");

    // The anchor points the loader writes.
    ASSERT_GE(play.mRobotShoot.mPoints.Size(), 2);
    EXPECT_EQ(play.mRobotShoot.mPoints[0].x, -28.7f);
    EXPECT_EQ(play.mRobotShoot.mPoints[1].y, -6.8f);
    ASSERT_GE(play.mBossEyeMap.mPoints.Size(), 11);
    EXPECT_EQ(play.mBossEyeMap.mPoints[10].x, -0.3f);
    EXPECT_EQ(play.mBossEyeMap.mPoints[10].y, -8.1f);
    ASSERT_EQ(play.mDripBossEyeMap.Size(), 7);
    EXPECT_EQ(play.mDripBossEyeMap[6].mPoints[0].x, 32.8f);
    EXPECT_EQ(play.mDripBossEyeMap[6].mPoints[0].y, 42.7f);
    // The stream is dropped once read.
    EXPECT_EQ(play.mData, nullptr);

    // A second load reads nothing.
    play.mRobotRun.mPoints[0] = ZarnPoint(1.0f, 2.0f);
    play.Load();
    EXPECT_EQ(play.mRobotRun.mPoints[0].x, 1.0f);
}

TEST_F(SheetBundles, TileSheetBuildsItsIndex)
{
    Bundle_Tiles tiles;
    tiles.Load();
    ExpectLoaded(tiles.mBelt, 40, 40, "mBelt");
    ASSERT_EQ(tiles.mBlocks.Size(), 74);
    ExpectLoaded(tiles.mBlocks[73], 40, 40, "mBlocks[73]");
    ASSERT_EQ(tiles.mTileSets.Size(), 10);
    ASSERT_EQ(tiles.mTileIndex.Size(), 470);
    EXPECT_EQ(tiles.mTileIndex[0], &tiles.mTileSets[0][0]);
    EXPECT_EQ(tiles.mTileIndex[46], &tiles.mTileSets[0][46]);
    EXPECT_EQ(tiles.mTileIndex[47], &tiles.mTileSets[1][0]);
    EXPECT_EQ(tiles.mTileIndex[469], &tiles.mTileSets[9][46]);
    ExpectLoaded(*tiles.mTileIndex[469], 40, 40, "mTileIndex[469]");
    ASSERT_EQ(tiles.mTubes.Size(), 11);
    ExpectLoaded(tiles.mTubes[10], 40, 40, "mTubes[10]");
    // Loading again appends nothing to the index.
    tiles.Load();
    EXPECT_EQ(tiles.mTileIndex.Size(), 470);

    // A draw index past a loaded array reads an empty sprite and never grows the array, so
    // the pointers already handed out (the tile index) stay valid.
    Sprite* first = &tiles.mBlocks[0];
    EXPECT_FALSE(tiles.mBlocks[500].mLoaded);
    EXPECT_EQ(tiles.mBlocks.Size(), 74);
    EXPECT_EQ(&tiles.mBlocks[0], first);
    EXPECT_FALSE(tiles.mTileSets[3][47].mLoaded);
    EXPECT_EQ(tiles.mTileSets[3].Size(), 47);
    EXPECT_EQ(tiles.mTileIndex[3 * 47], &tiles.mTileSets[3][0]);
}

TEST_F(SheetBundles, SmallSheetsLoad)
{
    Bundle_Loader loader;
    loader.Load();
    ExpectLoaded(loader.mLoadPicture, 256, 160, "mLoadPicture");
    ExpectLoaded(loader.mFill, 8, 8, "Loader mFill");
    ExpectFontHasText(loader.mLoadFont, "mLoadFont");

    Bundle_Controls controls;
    controls.Load();
    ExpectLoaded(controls.mArrowKeysChoice, 240, 180, "mArrowKeysChoice");
    ExpectLoaded(controls.mFill, 8, 8, "Controls mFill");
}

TEST_F(SheetBundles, DialogSheetReadsItsOwnOrderAndSetsItsLayout)
{
    Bundle_FunDialog dialog;
    dialog.Load();
    ExpectLoaded(dialog.mFrame, 96, 96, "mFrame");
    ExpectLoaded(dialog.mOuterFrame, 128, 128, "mOuterFrame");
    ExpectLoaded(dialog.mTitleBar, 128, 105, "mTitleBar");
    ExpectLoaded(dialog.mFill, 8, 8, "mFill");
    ASSERT_EQ(dialog.mSliderParts.Size(), 2);
    ExpectLoaded(dialog.mSliderParts[1], 28, 28, "mSliderParts[1]");
    EXPECT_FALSE(dialog.mSpareWidget.mLoaded);
    EXPECT_EQ(dialog.mNumberButtons.Size(), 0);
    ExpectFontHasText(dialog.mHeaderFont, "mHeaderFont");
    EXPECT_EQ(dialog.mTextFont.mLetterSpacing, -3.0f);
    EXPECT_TRUE(dialog.mFrameAllCorners);
    EXPECT_EQ(dialog.mSpacing, 14.0f);
    EXPECT_EQ(dialog.mHeaderColor.r, 255.0f);
}

// A sheet with a part of its files missing stays empty and names what is missing: its record
// stream beside its picture, or its picture (as a damaged sheet is named).
TEST_F(SheetBundles, ASheetMissingAFileStaysEmptyAndSaysWhich)
{
    struct
    {
        bool withPicture;
        char const* said;
    } const cases[] = {
        {true, "no record stream \"images://Loader.bundle\""},
        {false, "Sheet \"Loader\" has no picture: images://Loader is missing"},
    };
    for (auto const& c : cases)
    {
        char folder[] = "/tmp/sheet-missing-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::string page = std::string(folder) + "/Loader.png";
        std::string copy = "cp '" + PackageImages() + "Loader.png' '" + page + "'";
        if (c.withPicture) ASSERT_EQ(system(copy.c_str()), 0);
        Common::PushAlias("images://", (std::string(folder) + "/").c_str());
        testing::internal::CaptureStdout();
        Bundle_Loader loader;
        loader.Load();
        std::string out = testing::internal::GetCapturedStdout();
        Common::PopAlias("images://");
        unlink(page.c_str());
        rmdir(folder);
        EXPECT_FALSE(loader.mLoadPicture.mLoaded);
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
}

TEST_F(SheetBundles, DialogLayoutIsSetEvenWithoutItsPages)
{
    Common::PushAlias("images://", "/nonexistent-folder/");
    Bundle_FunDialog dialog;
    dialog.Load();
    Common::PopAlias("images://");
    EXPECT_FALSE(dialog.mFrame.mLoaded);
    EXPECT_TRUE(dialog.mFrameAllCorners);
    EXPECT_EQ(dialog.mMargin.x, 10.0f);
}

}  // namespace
