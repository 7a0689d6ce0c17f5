// The sheet manifest against the sheets' member tables: every member of every
// sheet at its record position, with its kind and record count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/art/art_manifest.h"

namespace
{

using ArtManifest::Kind;

// Short names for the kinds, so that a table row fits on one line. Index has none, because index
// members are left out of the tables.
constexpr Kind Sprite = Kind::Sprite;
constexpr Kind Array = Kind::Array;
constexpr Kind Arrays = Kind::Arrays;
constexpr Kind Font = Kind::Font;

// One row of a table: a member the sheet must have, in record order. first could be worked out by
// adding up the counts above it, and is written down so that a slip shows at the row where it
// happens. In the FunDialog table mBackArrow starts at 11 and takes 2, so mCheckbox must say 13.
struct Expected
{
    char const* name;
    Kind kind;
    int first;  // first record
    int count;  // records taken
};

ArtManifest::Manifest const& TheManifest()
{
    // The manifest is read on the first call and shared by the tests after that. It is const and
    // lives until the program ends, so pointers to its sheets and members stay valid for a whole
    // test. Should Load throw, the static counts as not yet built and the next caller tries again.
    static ArtManifest::Manifest const m =
        ArtManifest::Load(BRINDLEMARK_SOURCE_DIR "/assets/art/sheets.manifest");
    return m;
}

// Checks the sheet's members, in record order, against the table.
void ExpectSheet(char const* sheetName, std::vector<Expected> const& table, int records)
{
    ArtManifest::Sheet const* sheet = TheManifest().Find(sheetName);
    // A failed ASSERT in a helper leaves the helper and not the test that called it. That is why
    // the tests which go on to look at single members find the sheet again and check the pointer
    // for themselves.
    ASSERT_NE(sheet, nullptr) << sheetName;
    EXPECT_EQ(sheet->Records(), records) << sheetName;
    // Index members are left out because they take up no record: they refer to another member's
    // records and would upset the comparison by position. A test that cares about one looks it up
    // by name, as the Tiles test does with mTileIndex.
    std::vector<ArtManifest::Member const*> members;
    for (ArtManifest::Member const& m : sheet->members)
        if (m.kind != Kind::Index) members.push_back(&m);
    // Equal sizes are required before the loop, since it uses one i for both lists. With a member
    // missing from the manifest, members[i] would otherwise run past the end.
    ASSERT_EQ(members.size(), table.size()) << sheetName;
    // The record at which the next member starts. It is compared with the row's first before the
    // member's own records are added. For the Loader sheet it goes through 0, 1, 2, 3 and 4 and
    // ends at 5.
    int at = 0;
    for (size_t i = 0; i < table.size(); i++)
    {
        // Puts the sheet and the expected member, such as Play.mCoin, into the message of a
        // failure inside this turn of the loop. One misplaced member makes later rows fail as
        // well, so the first name reported is the one to look at.
        SCOPED_TRACE(std::string(sheetName) + "." + table[i].name);
        EXPECT_EQ(members[i]->name, table[i].name);
        EXPECT_EQ(members[i]->kind, table[i].kind);
        EXPECT_EQ(at, table[i].first);
        // The count comes from the manifest and at is advanced by the manifest's figure too, not
        // by the table's. A wrong count therefore fails here once and then again as a wrong first
        // in the rows that follow.
        EXPECT_EQ(members[i]->Records(), table[i].count);
        at += members[i]->Records();
    }
    // Catches a table whose rows agree with the manifest but whose stated total does not. To add a
    // member, put in its row, raise first in the rows behind it and raise the total passed by the
    // test.
    EXPECT_EQ(at, records);
}

// Four sprites at 0 to 3 and one font at 4. A font counts as one record here, however many
// characters it has.
TEST(ArtManifestTest, LoaderSheet)
{
    ExpectSheet("Loader",
                {{"mLoadBar", Sprite, 0, 1},
                 {"mLoadBarBack", Sprite, 1, 1},
                 {"mLoadPicture", Sprite, 2, 1},
                 {"mFill", Sprite, 3, 1},
                 {"mLoadFont", Font, 4, 1}},
                5);
}

TEST(ArtManifestTest, ControlsSheet)
{
    ExpectSheet("Controls",
                {{"mArrowKeysChoice", Sprite, 0, 1},
                 {"mWasdChoice", Sprite, 1, 1},
                 {"mFill", Sprite, 2, 1}},
                3);
}

// Eleven sprites take records 0 to 10, four arrays of two take 11 to 18, and three fonts take 19
// to 21, which makes 22. In this sheet the kinds follow one another as sprites, arrays, fonts, so
// a new sprite moves the arrays and fonts behind it.
TEST(ArtManifestTest, FunDialogSheetInRecordOrder)
{
    ExpectSheet("FunDialog",
                {{"mFrame", Sprite, 0, 1},
                 {"mNextArrow", Sprite, 1, 1},
                 {"mOuterFrame", Sprite, 2, 1},
                 {"mGroupBox", Sprite, 3, 1},
                 {"mRowLine", Sprite, 4, 1},
                 {"mKeyCap", Sprite, 5, 1},
                 {"mTitleBar", Sprite, 6, 1},
                 {"mSliderKnob", Sprite, 7, 1},
                 {"mTextField", Sprite, 8, 1},
                 {"mButtonFace", Sprite, 9, 1},
                 {"mFill", Sprite, 10, 1},
                 {"mBackArrow", Array, 11, 2},
                 {"mCheckbox", Array, 13, 2},
                 {"mDoneButton", Array, 15, 2},
                 {"mSliderParts", Array, 17, 2},
                 {"mTitleFont", Font, 19, 1},
                 {"mTextFont", Font, 20, 1},
                 {"mHeaderFont", Font, 21, 1}},
                22);
    // Only the two sprites the dialog sheet adds are its own; the rest are
    // the dialog toolkit's, declared by the base class.
    ArtManifest::Sheet const* sheet = TheManifest().Find("FunDialog");
    ASSERT_NE(sheet, nullptr);
    // The base class name is part of the manifest, and so is a mark on each member that comes from
    // it. The loop below requires that mark to be false for mOuterFrame and mTitleBar and true for
    // the others, so a member added to either side has to be marked correctly.
    EXPECT_EQ(sheet->base, "DialogWidgetBundle");
    for (ArtManifest::Member const& m : sheet->members)
        EXPECT_EQ(m.inherited, m.name != "mOuterFrame" && m.name != "mTitleBar") << m.name;
    // The group frame draws its corner at all four corners of a group, so a group
    // of one row (44 high) must hold the corner twice, one above the other.
    ArtManifest::Member const* corner = sheet->Find("mGroupBox");
    // Twice the side may not exceed 44, so the corner can be at most 22 in each direction. At 23
    // two corners would need 46 and overlap in a group of one row.
    ASSERT_NE(corner, nullptr);
    EXPECT_LE(2 * corner->height, 44);
    EXPECT_LE(2 * corner->width, 44);
}

// Eight sprites fill 0 to 7. The arrays then start at 8, 19 (8 + 11), 20 (19 + 1) and 94 (20 +
// 74). mTileSets takes 470 records, so mTubes starts at 564, and its 11 records bring the total to
// 575. mBackgroundTiles is an array although it has a single element, and its kind is checked as
// such.
TEST(ArtManifestTest, TilesSheet)
{
    ExpectSheet("Tiles",
                {{"mBelt", Sprite, 0, 1},
                 {"mBeltTreadA", Sprite, 1, 1},
                 {"mBeltTreadB", Sprite, 2, 1},
                 {"mPickupOverlay", Sprite, 3, 1},
                 {"mGlint", Sprite, 4, 1},
                 {"mColumn", Sprite, 5, 1},
                 {"mColumnTop", Sprite, 6, 1},
                 {"mFill", Sprite, 7, 1},
                 {"mPickups", Array, 8, 11},
                 {"mBackgroundTiles", Array, 19, 1},
                 {"mBlocks", Array, 20, 74},
                 {"mTileSets", Arrays, 94, 470},
                 {"mTubes", Array, 564, 11}},
                575);
    ArtManifest::Sheet const* sheet = TheManifest().Find("Tiles");
    ASSERT_NE(sheet, nullptr);
    ArtManifest::Member const* sets = sheet->Find("mTileSets");
    ASSERT_NE(sets, nullptr);
    // An arrays member has two sizes: count is the number of inner arrays and inner the length of
    // each one. 10 times 47 gives the 470 records in the table, but so would 47 times 10, which is
    // why both are checked separately.
    EXPECT_EQ(sets->count, 10);
    EXPECT_EQ(sets->inner, 47);
    // The index does not appear in the table above, since ExpectSheet skips its kind. It has to
    // name the arrays member it belongs to, so renaming mTileSets means changing this source as
    // well.
    ArtManifest::Member const* index = sheet->Find("mTileIndex");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->kind, Kind::Index);
    EXPECT_EQ(index->source, "mTileSets");
}

// Sprites fill 0 to 167, arrays 168 to 677 and nine fonts 678 to 686, 687 records in all. The
// mSpare members take up records like the others and cannot be dropped without moving what
// follows: mSpareStrip alone covers 248 records from 318, so mWumble starts at 566. A changed
// count means a new first in the rows below it and a new total at the end.
TEST(ArtManifestTest, PlaySheet)
{
    ExpectSheet("Play",
                {
                    {"mSpareAcid0", Sprite, 0, 1},
                    {"mAcid", Sprite, 1, 1},
                    {"mAcidBurner", Sprite, 2, 1},
                    {"mAcidSplash", Sprite, 3, 1},
                    {"mAcidBurnerGlow", Sprite, 4, 1},
                    {"mSpareAcid5", Sprite, 5, 1},
                    {"mEye", Sprite, 6, 1},
                    {"mBolt", Sprite, 7, 1},
                    {"mBossEyeMap", Sprite, 8, 1},
                    {"mDebris", Sprite, 9, 1},
                    {"mSpareDebris1", Sprite, 10, 1},
                    {"mSpareDebris2", Sprite, 11, 1},
                    {"mSpareDebris3", Sprite, 12, 1},
                    {"mComputer", Sprite, 13, 1},
                    {"mComputerHappy", Sprite, 14, 1},
                    {"mComputerHappyBlink", Sprite, 15, 1},
                    {"mComputerSad", Sprite, 16, 1},
                    {"mComputerSadBlink", Sprite, 17, 1},
                    {"mComputronOff", Sprite, 18, 1},
                    {"mComputronOn", Sprite, 19, 1},
                    {"mComputronPartA", Sprite, 20, 1},
                    {"mComputronPartB", Sprite, 21, 1},
                    {"mComputronLight", Sprite, 22, 1},
                    {"mComputronLightGlow", Sprite, 23, 1},
                    {"mTouchJump", Sprite, 24, 1},
                    {"mTouchPad", Sprite, 25, 1},
                    {"mTouchRocket", Sprite, 26, 1},
                    {"mTouchRocketUp", Sprite, 27, 1},
                    {"mTouchShoot", Sprite, 28, 1},
                    {"mCrate", Sprite, 29, 1},
                    {"mSpareCrate1", Sprite, 30, 1},
                    {"mSpareCrate2", Sprite, 31, 1},
                    {"mPanelBorder", Sprite, 32, 1},
                    {"mDripBossEye", Sprite, 33, 1},
                    {"mDust", Sprite, 34, 1},
                    {"mSpareDust1", Sprite, 35, 1},
                    {"mSpareDust2", Sprite, 36, 1},
                    {"mExplosion", Sprite, 37, 1},
                    {"mExplodePop", Sprite, 38, 1},
                    {"mExplodePopRing", Sprite, 39, 1},
                    {"mSpareExplode", Sprite, 40, 1},
                    {"mTrail", Sprite, 41, 1},
                    {"mGlow", Sprite, 42, 1},
                    {"mMsgButtonSecond", Sprite, 43, 1},
                    {"mMsgButtonSingle", Sprite, 44, 1},
                    {"mMsgButtonFirst", Sprite, 45, 1},
                    {"mGreenguySide", Sprite, 46, 1},
                    {"mGreenguyStem", Sprite, 47, 1},
                    {"mGreenguyHead", Sprite, 48, 1},
                    {"mGreenguyMark", Sprite, 49, 1},
                    {"mGreenguyBase", Sprite, 50, 1},
                    {"mGunTarget", Sprite, 51, 1},
                    {"mGunTargetArmed", Sprite, 52, 1},
                    {"mPickupGlow", Sprite, 53, 1},
                    {"mPickupShine", Sprite, 54, 1},
                    {"mHeartEmpty", Sprite, 55, 1},
                    {"mHeartFull", Sprite, 56, 1},
                    {"mSpareHeart", Sprite, 57, 1},
                    {"mSmoke", Sprite, 58, 1},
                    {"mWumbleBack", Sprite, 59, 1},
                    {"mWumbleBlink", Sprite, 60, 1},
                    {"mSpareWumble", Sprite, 61, 1},
                    {"mGroundPuff", Sprite, 62, 1},
                    {"mLazor", Sprite, 63, 1},
                    {"mLazorGlow", Sprite, 64, 1},
                    {"mSpareLazor", Sprite, 65, 1},
                    {"mSpeck", Sprite, 66, 1},
                    {"mSpareSpeck1", Sprite, 67, 1},
                    {"mSpareSpeck2", Sprite, 68, 1},
                    {"mSpareSpeck3", Sprite, 69, 1},
                    {"mSpareSpeck4", Sprite, 70, 1},
                    {"mBrowserIconA", Sprite, 71, 1},
                    {"mBrowserIconB", Sprite, 72, 1},
                    {"mSpareBrowser", Sprite, 73, 1},
                    {"mPauseMap", Sprite, 74, 1},
                    {"mMenuButton", Sprite, 75, 1},
                    {"mSpareMenu1", Sprite, 76, 1},
                    {"mSpareMenu2", Sprite, 77, 1},
                    {"mSpareMenu3", Sprite, 78, 1},
                    {"mSpareMenu4", Sprite, 79, 1},
                    {"mSpareMenu5", Sprite, 80, 1},
                    {"mSpareMenu6", Sprite, 81, 1},
                    {"mSpareMenu7", Sprite, 82, 1},
                    {"mSpareMenu8", Sprite, 83, 1},
                    {"mSpareMenu9", Sprite, 84, 1},
                    {"mSpareMenu10", Sprite, 85, 1},
                    {"mSpareMenu11", Sprite, 86, 1},
                    {"mSpareMenu12", Sprite, 87, 1},
                    {"mSpareMenu13", Sprite, 88, 1},
                    {"mSpareMenu14", Sprite, 89, 1},
                    {"mSpareMenu15", Sprite, 90, 1},
                    {"mSpareMenu16", Sprite, 91, 1},
                    {"mSpareMenu17", Sprite, 92, 1},
                    {"mSpareMenu18", Sprite, 93, 1},
                    {"mSpareMenu19", Sprite, 94, 1},
                    {"mSpareMenu20", Sprite, 95, 1},
                    {"mPuff", Sprite, 96, 1},
                    {"mParticle", Sprite, 97, 1},
                    {"mSpareParticle", Sprite, 98, 1},
                    {"mWipeA", Sprite, 99, 1},
                    {"mWipeB", Sprite, 100, 1},
                    {"mSpareWipe", Sprite, 101, 1},
                    {"mPauseLeave", Sprite, 102, 1},
                    {"mRadio", Sprite, 103, 1},
                    {"mSpareRadio1", Sprite, 104, 1},
                    {"mSpareRadio2", Sprite, 105, 1},
                    {"mSpareRadio3", Sprite, 106, 1},
                    {"mSpareRadio4", Sprite, 107, 1},
                    {"mSpareRadio5", Sprite, 108, 1},
                    {"mSpareRadio6", Sprite, 109, 1},
                    {"mSpareRadio7", Sprite, 110, 1},
                    {"mSpareRadio8", Sprite, 111, 1},
                    {"mSpareRadio9", Sprite, 112, 1},
                    {"mSpareRadio10", Sprite, 113, 1},
                    {"mSpareRadio11", Sprite, 114, 1},
                    {"mSpareRadio12", Sprite, 115, 1},
                    {"mSpareRadio13", Sprite, 116, 1},
                    {"mSpareRadio14", Sprite, 117, 1},
                    {"mPauseRestart", Sprite, 118, 1},
                    {"mPauseResume", Sprite, 119, 1},
                    {"mRobotStand", Sprite, 120, 1},
                    {"mRobotStandHelmet", Sprite, 121, 1},
                    {"mRobotShoot", Sprite, 122, 1},
                    {"mRobotShootHelmet", Sprite, 123, 1},
                    {"mRobotJump", Sprite, 124, 1},
                    {"mRobotJumpHelmet", Sprite, 125, 1},
                    {"mRobotJumpShoot", Sprite, 126, 1},
                    {"mRobotJumpShootHelmet", Sprite, 127, 1},
                    {"mRobotDash", Sprite, 128, 1},
                    {"mRobotDashHelmet", Sprite, 129, 1},
                    {"mRobotRocketUp", Sprite, 130, 1},
                    {"mRobotRocketUpHelmet", Sprite, 131, 1},
                    {"mRobotRun", Sprite, 132, 1},
                    {"mRobotRunHelmet", Sprite, 133, 1},
                    {"mRobotRunBase", Sprite, 134, 1},
                    {"mRobotDashFlame", Sprite, 135, 1},
                    {"mRobotRocketUpFlame", Sprite, 136, 1},
                    {"mSpareRobot1", Sprite, 137, 1},
                    {"mSpareRobot2", Sprite, 138, 1},
                    {"mControlsBackdrop", Sprite, 139, 1},
                    {"mSpareControls1", Sprite, 140, 1},
                    {"mSpareControls2", Sprite, 141, 1},
                    {"mPauseSettings", Sprite, 142, 1},
                    {"mSparePause", Sprite, 143, 1},
                    {"mPopupBorder", Sprite, 144, 1},
                    {"mRocketFlame", Sprite, 145, 1},
                    {"mExplosionRing", Sprite, 146, 1},
                    {"mSpareExplosion1", Sprite, 147, 1},
                    {"mSpareExplosion2", Sprite, 148, 1},
                    {"mTelepadBeam", Sprite, 149, 1},
                    {"mTelematic", Sprite, 150, 1},
                    {"mTelematicLampOn", Sprite, 151, 1},
                    {"mTelematicPart", Sprite, 152, 1},
                    {"mTelematicLampOff", Sprite, 153, 1},
                    {"mTelematicSlot", Sprite, 154, 1},
                    {"mTelematicCrystal", Sprite, 155, 1},
                    {"mMarkupBorder", Sprite, 156, 1},
                    {"mBrowserIconC", Sprite, 157, 1},
                    {"mSpareBrowser2", Sprite, 158, 1},
                    {"mBrowserIconD", Sprite, 159, 1},
                    {"mWinBanner", Sprite, 160, 1},
                    {"mRadioWave", Sprite, 161, 1},
                    {"mSpareWave1", Sprite, 162, 1},
                    {"mSpareWave2", Sprite, 163, 1},
                    {"mSpareWave3", Sprite, 164, 1},
                    {"mSpareWave4", Sprite, 165, 1},
                    {"mSpareWave5", Sprite, 166, 1},
                    {"mFill", Sprite, 167, 1},
                    {"mBlueGuy0", Array, 168, 4},
                    {"mBlueGuy1", Array, 172, 4},
                    {"mBlueGuy2", Array, 176, 4},
                    {"mBlueGuy3", Array, 180, 4},
                    {"mBlueGuyBlink", Array, 184, 4},
                    {"mBoss", Array, 188, 8},
                    {"mBoss1", Array, 196, 8},
                    {"mBoss2", Array, 204, 8},
                    {"mBoss3", Array, 212, 8},
                    {"mSpareBossSet", Array, 220, 3},
                    {"mBubble", Array, 223, 2},
                    {"mBuzzoid", Array, 225, 2},
                    {"mBuzzoid1", Array, 227, 2},
                    {"mBuzzoid2", Array, 229, 2},
                    {"mBuzzoid3", Array, 231, 2},
                    {"mSpareBuzzoidSet", Array, 233, 2},
                    {"mCoin", Array, 235, 4},
                    {"mDecals", Array, 239, 2},
                    {"mCrateButton", Array, 241, 2},
                    {"mDrip", Array, 243, 5},
                    {"mDrip1", Array, 248, 5},
                    {"mDrip2", Array, 253, 5},
                    {"mDrip3", Array, 258, 5},
                    {"mDripBoss", Array, 263, 10},
                    {"mDripBoss1", Array, 273, 10},
                    {"mDripBoss2", Array, 283, 10},
                    {"mDripBoss3", Array, 293, 10},
                    {"mDripBossEyeMap", Array, 303, 7},
                    {"mExplosionStrip", Array, 310, 8},
                    {"mSpareStrip", Array, 318, 248},
                    {"mWumble", Array, 566, 3},
                    {"mSpareWumbleSet", Array, 569, 11},
                    {"mLever", Array, 580, 2},
                    {"mSpareLeverSet", Array, 582, 2},
                    {"mPhage", Array, 584, 2},
                    {"mSparePhageSet", Array, 586, 2},
                    {"mRedBoss", Array, 588, 8},
                    {"mRedBoss1", Array, 596, 8},
                    {"mRedBoss2", Array, 604, 8},
                    {"mRedBoss3", Array, 612, 8},
                    {"mRedGuy", Array, 620, 6},
                    {"mRedGuy1", Array, 626, 6},
                    {"mRedGuy2", Array, 632, 6},
                    {"mRedGuy3", Array, 638, 6},
                    {"mRobotBits", Array, 644, 6},
                    {"mRobotPushFrames", Array, 650, 3},
                    {"mWake", Array, 653, 2},
                    {"mSpareWakeSet", Array, 655, 15},
                    {"mTelepad", Array, 670, 4},
                    {"mTelepadGlow", Array, 674, 4},
                    {"mFontMarkup", Font, 678, 1},
                    {"mSpareFont1", Font, 679, 1},
                    {"mFontScore", Font, 680, 1},
                    {"mSpareFont3", Font, 681, 1},
                    {"mFontMenu", Font, 682, 1},
                    {"mFontBig", Font, 683, 1},
                    {"mFontScoreBack", Font, 684, 1},
                    {"mFontMenuBack", Font, 685, 1},
                    {"mFontBigBack", Font, 686, 1},
                },
                687);
}

TEST(ArtManifestTest, PlaySheetAnchorPoints)
{
    // One anchor point as the manifest must hold it. element is -1 for a plain sprite and the
    // position in the array otherwise; index numbers the points within that one picture.
    struct Point
    {
        char const* member;
        int element, index;
        float x, y;
    };
    // The table has 24 points. The two eye maps show both ways of numbering: mDripBossEyeMap is an
    // array whose seven elements have one point each, so element runs from 0 to 6 and index stays
    // 0, while mBossEyeMap is one sprite with eleven points, so element stays -1 and index runs
    // from 0 to 10.
    const Point expected[] = {
        {"mRobotShoot", -1, 0, -28.7f, -6.8f},     {"mRobotShoot", -1, 1, -9.8f, -6.8f},
        {"mRobotJumpShoot", -1, 0, -30.1f, -5.7f}, {"mRobotJumpShoot", -1, 1, -9.1f, -5.7f},
        {"mRobotRun", -1, 0, -39.9f, -5.7f},       {"mRobotRun", -1, 1, -17.9f, -5.7f},
        {"mDripBossEyeMap", 0, 0, -2.3f, -61.8f},  {"mDripBossEyeMap", 1, 0, -45.9f, -42.6f},
        {"mDripBossEyeMap", 2, 0, 43.0f, -43.2f},  {"mDripBossEyeMap", 3, 0, 50.2f, 4.6f},
        {"mDripBossEyeMap", 4, 0, -57.2f, 4.6f},   {"mDripBossEyeMap", 5, 0, -38.3f, 39.7f},
        {"mDripBossEyeMap", 6, 0, 32.8f, 42.7f},   {"mBossEyeMap", -1, 0, -20.2f, -45.8f},
        {"mBossEyeMap", -1, 1, 45.9f, 17.4f},      {"mBossEyeMap", -1, 2, -46.7f, 14.2f},
        {"mBossEyeMap", -1, 3, 1.2f, -38.3f},      {"mBossEyeMap", -1, 4, -23.9f, -24.0f},
        {"mBossEyeMap", -1, 5, -49.4f, -9.1f},     {"mBossEyeMap", -1, 6, -25.7f, 6.0f},
        {"mBossEyeMap", -1, 7, 25.6f, -22.1f},     {"mBossEyeMap", -1, 8, 49.6f, -4.8f},
        {"mBossEyeMap", -1, 9, 24.5f, 8.2f},       {"mBossEyeMap", -1, 10, -0.3f, -8.1f},
    };
    ArtManifest::Sheet const* sheet = TheManifest().Find("Play");
    ASSERT_NE(sheet, nullptr);
    size_t found = 0;
    for (Point const& p : expected)
    {
        ArtManifest::Member const* m = sheet->Find(p.member);
        // m is used in the very next loop, so an unknown member has to end the test here instead
        // of only being reported.
        ASSERT_NE(m, nullptr) << p.member;
        // The points are searched, not compared by position, so their order in the manifest is
        // free. Coordinates must be exactly equal, without a tolerance: a value such as -28.7 in
        // the manifest has to become the same float as the literal -28.7f in the table.
        bool match = false;
        for (ArtManifest::Point const& q : m->points)
            if (q.element == p.element && q.index == p.index && q.x == p.x && q.y == p.y)
                match = true;
        EXPECT_TRUE(match) << p.member << " element " << p.element << " point " << p.index;
        // A bool adds 0 or 1, so found ends at 24 when each row has its match. A missing point
        // does not stop the loop, and the failures for the other rows still appear.
        found += match;
    }
    // No points beyond the table's.
    size_t total = 0;
    // Counts the points the manifest really has on this sheet. A point that is not in the table,
    // or one that is given twice, makes total larger than found, which the search above cannot
    // notice. The loop after it requires the other sheets to have no points at all.
    for (ArtManifest::Member const& m : sheet->members) total += m.points.size();
    EXPECT_EQ(total, found);
    for (ArtManifest::Sheet const& other : TheManifest().sheets)
        if (other.name != "Play")
            for (ArtManifest::Member const& m : other.members)
                EXPECT_TRUE(m.points.empty()) << other.name << "." << m.name;
}

TEST(ArtManifestTest, FontMembersNameFacesAndBackFontsMatchTheirFaces)
{
    ArtManifest::Sheet const* play = TheManifest().Find("Play");
    ASSERT_NE(play, nullptr);
    const std::pair<char const*, char const*> pairs[] = {{"mFontMenu", "mFontMenuBack"},
                                                         {"mFontBig", "mFontBigBack"},
                                                         {"mFontScore", "mFontScoreBack"}};
    // Both fonts of a pair must use the same face at the same pixel size and differ in the
    // outline: 0 for the first, more than 0 for the back font. Whoever changes the size of one in
    // the manifest has to change the other with it.
    for (auto [face, back] : pairs)
    {
        ArtManifest::Member const* f = play->Find(face);
        ArtManifest::Member const* b = play->Find(back);
        // Both pointers are checked together before use, so this stops the test without saying
        // which of the two names was not found.
        ASSERT_TRUE(f && b);
        EXPECT_EQ(f->face, b->face);
        EXPECT_EQ(f->pixels, b->pixels);
        EXPECT_EQ(f->outline, 0);
        EXPECT_GT(b->outline, 0);
    }
}

TEST(ArtManifestTest, MalformedLinesNameTheirLine)
{
    const std::pair<char const*, char const*> bad[] = {
        {"sprite mA 8x8\n", "before the first sheet"},
        {"sheet S C g\nsprite mA 8\n", ":2:"},
        {"sheet S C g\nsprite mA 0x8\n", "out of range"},
        {"sheet S C g\nsprite mA 8x8\nsprite mA 8x8\n", "twice"},
        {"sheet S C g\narray mA x 8x8\n", "not a whole number"},
        {"sheet S C g\npoint mA 0 1 2\n", "unknown member"},
        {"sheet S C g\nsprite mA 8x8\npoint mA[1] 0 1 2\n", "not an array"},
        {"sheet S C g\narray mA 2 8x8\npoint mA[2] 0 1 2\n", "out of range"},
        {"sheet S C g\nsprite mA 8x8\npoint mA 0 1,5 2\n", "not a number"},
        {"sheet S C g\nwidget mA 8x8\n", "unknown line kind"},
        {"sheet S C g\nindex mI mNone\n", "needs an arrays member"},
        {"sheet S C g\nfont mF Face.ttf 12 back=0\n", "outline"},
        {"sheet S C g\nfont mF Face.ttf 12 space=0\n", "space advance"},
        {"sheet S C g\nsprite mA 8x8 space=4\n", "unknown option"},
        {"sheet S C g\n", "no members"},
        {"sheet 1S C g\nsprite mA 8x8\n", "identifiers"},
    };
    for (auto [text, reason] : bad)
    {
        // Parse has to throw for each text. If it returns, the failure is noted with the text and
        // the loop goes on to the next one. An exception that is not a std::runtime_error is not
        // caught here and fails the test as a whole.
        try
        {
            ArtManifest::Parse(text, "test.manifest");
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (std::runtime_error const& e)
        {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
            // The name given as the second argument must appear in the message too, so a reader
            // can tell which manifest is at fault.
            EXPECT_NE(std::string(e.what()).find("test.manifest"), std::string::npos) << e.what();
        }
    }
}

TEST(ArtManifestTest, RecordOrderExpandsArraysElementByElement)
{
    // A small sheet with one member of each kind. The records come to 1 for mA, 3 for mB, 2 times
    // 2 for mC and 1 for mF, which makes 9; the index mI adds none, although it stands between mC
    // and mF.
    ArtManifest::Manifest m = ArtManifest::Parse(
        "sheet S C g\nsprite mA 8x8\narray mB 3 8x8\narrays mC 2 2 8x8\nindex mI mC\nfont mF DejaVuSans.ttf 12\n",
        "t");
    // Each slot points to its member, so m has to stay alive and unchanged for as long as the
    // slots are used.
    std::vector<ArtManifest::RecordSlot> slots = ArtManifest::RecordOrder(m.sheets[0]);
    // Nine slots are required before the loop, because expected has exactly nine rows and is read
    // with the same i.
    ASSERT_EQ(slots.size(), 9u);
    // element is -1 for a member with a single record, here the sprite and the font. Arrays count
    // from 0, and an arrays member is numbered straight through: with inner arrays of 2, the
    // second one holds the elements 2 and 3 instead of starting at 0 again.
    const std::pair<char const*, int> expected[] = {{"mA", -1}, {"mB", 0}, {"mB", 1},
                                                    {"mB", 2},  {"mC", 0}, {"mC", 1},
                                                    {"mC", 2},  {"mC", 3}, {"mF", -1}};
    for (size_t i = 0; i < slots.size(); i++)
    {
        EXPECT_EQ(slots[i].member->name, expected[i].first) << i;
        EXPECT_EQ(slots[i].element, expected[i].second) << i;
    }
}

}  // namespace
