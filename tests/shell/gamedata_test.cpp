// The game data: its defaults, keys and the order of its writing, winning and achievements
// (slots outside 0 to 10 ignored), and the best lists with their files.
#include <gtest/gtest.h>

#include <string>

#include "platform/os_core.h"
#include "shell/zarn_gamedata.h"
#include "shell_fixture.h"

namespace
{

// Takes the game data through defaults, saving, reloading and winning, then tests HighScoreList on
// its own and through its files. The fixture loads the settings store first, because LoadGameData
// and SaveGameData work through it. Tests check the app's fields, its achievement request counts,
// and the text that reaches the sandbox files. This helper frees the buffer it is given and
// returns empty text for a failed read, so a check that a line is absent proves something only
// beside one that a line is present.
std::string ReadFileText(char const* path)
{
    int size = 0;
    char* bytes = OS_Core::ReadFile(path, &size);
    std::string text = bytes ? std::string(bytes, size_t(size)) : std::string();
    delete[] bytes;
    return text;
}

void WriteFileText(char const* path, std::string const& text)
{
    OS_Core::WriteFile(path, text.data(), static_cast<int>(text.size()));
}

// Gives each test an app with a known page size and a loaded settings store, but leaves
// LoadGameData to the test.
class GameDataTest : public ShellAppTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        recorded->g.SetPageSize(569, 320);
        // SaveGameData later writes to this same path, which the tests read back or load again.
        Store().Load(String("sandbox://settings.txt"));
    }
    // Indexing the map adds a zero entry for an id never asked for, so a test that expects no
    // requests must check that the map is empty before calling this.
    int Asked(char const* id) { return app->mAchievementRequests[id]; }
};

TEST_F(GameDataTest, AFreshStartHasTheDefaultsAndSavesThePositionsAsWholeNumbers)
{
    app->LoadGameData();
    EXPECT_TRUE(app->mAutofix);
    EXPECT_TRUE(app->mUseJoypad);
    EXPECT_STREQ(app->mRememberName.c(), "ROBOT");
    EXPECT_EQ(app->mHiliteLevel, 0);
    for (int n = 0; n < 11; n++)
        EXPECT_FALSE(app->mWon[n] || app->mNoDying[n] || app->mKillEverything[n] ||
                     app->mGotEverything[n]);
    EXPECT_EQ(app->mJoypadPosition, ZarnPoint(97.5f, 275.0f));
    EXPECT_EQ(app->mJumpPosition, ZarnPoint(532.0f, 275.0f));
    EXPECT_EQ(app->mShootPosition, ZarnPoint(462.0f, 275.0f));
    EXPECT_EQ(app->mRocketPosition, ZarnPoint(497.0f, 220.0f));
    EXPECT_EQ(app->mRocketUpPosition, ZarnPoint(532.0f, 165.0f));

    app->SaveGameData();
    std::string text = ReadFileText("sandbox://settings.txt");
    // The joypad's 97.5 is stored as 97. The newline that ends each entry pins the whole value, so
    // a longer number or a leftover fraction would not match.
    char const* const lines[] = {"ControlPos_Joypad=97,275\n",
                                 "ControlPos_Jump=532,275\n",
                                 "ControlPos_Shoot=462,275\n",
                                 "ControlPos_Rocket=497,220\n",
                                 "ControlPos_RocketUp=532,165\n",
                                 "Remember_Name=ROBOT\n",
                                 "Autofix=true\n",
                                 "Usejoypad=true\n",
                                 "Hilite_Level=0\n",
                                 "WIN_10=false\n",
                                 "WIN_GOTEVERYTHING_0=false\n"};
    for (char const* line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Every best list has its file, slot 10 included.
    for (int n = 0; n <= 10; n++) EXPECT_TRUE(OS_Core::DoesFileExist(BestListFile(n).c())) << n;
    EXPECT_STREQ(BestListFile(10).c(), "sandbox://HS64_10.HS");
}

TEST_F(GameDataTest, StoredDataComesBackAfterARestart)
{
    app->LoadGameData();
    // 400.9 tells cutting from rounding: it has to come back as 400, not 401.
    app->mJumpPosition = ZarnPoint(400.9f, 200.2f);
    app->mRememberName = String("ADA");
    app->WinLevelNoDying(3);
    app->mBestLists[3].AddScore(String("ADA"), 1234);
    app->SaveGameData();

    // The new app is built before the assignment destroys the old one, so the graphics pointer and
    // the store are set again only after both steps.
    app = std::make_unique<MyApp>();
    gGraphicsPtr = &recorded->g;
    Store().Load(String("sandbox://settings.txt"));
    app->LoadGameData();
    EXPECT_EQ(app->mJumpPosition, ZarnPoint(400.0f, 200.0f));
    EXPECT_STREQ(app->mRememberName.c(), "ADA");
    // Only WinLevelNoDying was called for this level, so that call has to record the plain win
    // too.
    EXPECT_TRUE(app->mWon[3]);
    EXPECT_TRUE(app->mNoDying[3]);
    EXPECT_FALSE(app->mWon[4]);
    EXPECT_EQ(app->mBestLists[3].GetScore(0), 1234);
    EXPECT_STREQ(app->mBestLists[3].GetName(0).c(), "ADA");
}

TEST_F(GameDataTest, WinsGrantTheirAchievementsOnEveryQualifyingWin)
{
    // Five different levels, one short of the six that CatLady needs.
    for (int n : {0, 1, 2, 4, 5}) app->WinLevel(n);
    EXPECT_EQ(Asked("CatLady"), 0);
    app->WinLevel(3);  // the sixth
    EXPECT_EQ(Asked("CatLady"), 1);
    app->WinLevel(6);
    EXPECT_EQ(Asked("CatLady"), 2);
    // Brings the total to nine levels, one short of UltraCatLady.
    for (int n : {7, 8}) app->WinLevel(n);
    EXPECT_EQ(Asked("UltraCatLady"), 0);
    app->WinLevel(9);  // the tenth
    EXPECT_EQ(Asked("UltraCatLady"), 1);

    app->WinLevelNoDying(2);
    app->WinLevelNoDying(2);  // the same level again still asks
    EXPECT_EQ(Asked("SmartAlgorithm"), 2);
    EXPECT_EQ(Asked("ArtificialIntelligence"), 0);
    app->WinLevelKillEverything(4);
    EXPECT_EQ(Asked("Killbot"), 1);
    EXPECT_TRUE(app->mKillEverything[4]);
    // Gatherbot is asked for once in ten calls: the first nine leave the set incomplete.
    for (int n = 0; n < 10; n++) app->WinLevelGotEverything(n);
    EXPECT_EQ(Asked("Gatherbot"), 1);
    for (int n = 0; n < 10; n++) app->WinLevelNoDying(n);
    EXPECT_GE(Asked("ArtificialIntelligence"), 1);
    EXPECT_EQ(Asked("CloudBackup"), 1);
}

TEST_F(GameDataTest, SlotsOutsideTheBuiltInLevelsAreIgnored)
{
    // Both neighbours of the valid range 0 to 10, a far value and the smallest int, written as a
    // subtraction because 2147483648 does not fit an int.
    for (int n : {-1, 11, 1000, -2147483647 - 1})
    {
        app->WinLevel(n);
        app->WinLevelNoDying(n);
        app->WinLevelGotEverything(n);
        app->WinLevelKillEverything(n);
        app->AddBestTime(n, 500);
    }
    EXPECT_TRUE(app->mAchievementRequests.empty());
    for (int n = 0; n < 11; n++)
    {
        EXPECT_FALSE(app->mWon[n] || app->mNoDying[n] || app->mKillEverything[n] ||
                     app->mGotEverything[n]);
        EXPECT_EQ(app->mBestLists[n].GetScore(0), 0);
    }
}

TEST(HighScoreListTest, PlacesTiesAndTheLastPlace)
{
    HighScoreList list;
    list.mLowerIsBetter = true;
    list.SetScoreCount(100);
    // Fills all 100 places with 1000 to 1990. Each time is worse than the one before, so it lands
    // at index i.
    for (int i = 0; i < 100; i++) EXPECT_EQ(list.AddScore(String("A"), 1000 + 10 * i), i);
    EXPECT_EQ(list.AddScore(String("B"), 1990), -1);  // equal to the last: does not qualify
    EXPECT_FALSE(list.IsHighScore(1990));
    // One better than the last time, 1990, so it takes place 99 and pushes that entry out.
    EXPECT_EQ(list.AddScore(String("C"), 1989), 99);
    EXPECT_EQ(list.GetScore(99), 1989);
    EXPECT_EQ(list.GetScore(-1), 0);
    EXPECT_EQ(list.GetScore(100), 0);
    EXPECT_STREQ(list.GetName(100).c(), "");

    HighScoreList times;
    times.mLowerIsBetter = true;
    times.SetScoreCount(100);
    for (int t : {300, 500, 700}) times.AddScore(String("X"), t);
    // A tie goes behind the equal time already there: 500 lands at index 2 and 700 moves to 3.
    EXPECT_EQ(times.AddScore(String("Y"), 500), 2);
    int const want[] = {300, 500, 500, 700, 0};
    for (int i = 0; i < 5; i++) EXPECT_EQ(times.GetScore(i), want[i]) << i;

    // Without SetScoreCount the list has no places, so every score is refused.
    HighScoreList none;
    EXPECT_EQ(none.AddScore(String("Z"), 5), -1);
}

TEST_F(GameDataTest, BestListFilesLoadUpToTheFirstEmptyPlaceAndKeepOtherLines)
{
    // SCORE0 is missing, so place 0 counts as empty and loading stops there: SCORE1=40 is never
    // taken, though the name ANN is.
    WriteFileText("sandbox://HS64_2.HS", "NAME0=ANN\r\nNAME1=BOB\r\nSCORE1=40\r\n");
    HighScoreList list;
    list.mLowerIsBetter = true;
    list.SetScoreCount(100);
    list.Load(String("sandbox://HS64_2.HS"));
    EXPECT_STREQ(list.GetName(0).c(), "ANN");
    EXPECT_EQ(list.GetScore(0), 0);
    EXPECT_EQ(list.GetScore(1), 0);

    // Places 1 to 4 are missing, so OLD at place 5 is not loaded, and B and C then take places 1
    // and 2.
    WriteFileText("sandbox://HS64_3.HS",
                  "// kept\r\nNAME0=A\r\nSCORE0=10\r\nNAME5=OLD\r\nSCORE5=99\r\nOTHER=1\r\n");
    HighScoreList kept;
    kept.mLowerIsBetter = true;
    kept.SetScoreCount(100);
    kept.Load(String("sandbox://HS64_3.HS"));
    kept.AddScore(String("B"), 20);
    kept.AddScore(String("C"), 30);
    // Save takes no path: it writes back to the file that Load was given.
    kept.Save();
    std::string text = ReadFileText("sandbox://HS64_3.HS");
    EXPECT_NE(text.find("SCORE2=30"), std::string::npos) << text;
    // Places that are empty now lose their lines from an older run; other lines stay.
    EXPECT_EQ(text.find("NAME5=OLD"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCORE5=99"), std::string::npos) << text;
    // The file was written with \r\n, but kept lines are saved with a bare \n.
    EXPECT_NE(text.find("// kept\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OTHER=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NAME0=A\nSCORE0=10"), std::string::npos) << text;

    // A missing file is created, empty.
    HighScoreList fresh;
    fresh.SetScoreCount(3);
    // Load itself creates the file; no Save follows.
    fresh.Load(String("sandbox://HS64_9.HS"));
    EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://HS64_9.HS"));
}

}  // namespace
