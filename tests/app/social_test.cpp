// The local score boards and achievements under "social://": order, the 25-entry cut, case of
// board names, ignored scores, the high-score test, achievements that only rise, and reloading.
#include <gtest/gtest.h>

#include <string>

#include "app/zarn_app.h"
#include "app/zarn_social.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_core.h"
#include "platform/os_social.h"
#include "platform/platform_test_home.h"

namespace
{

// Runs one Social over fresh local files. SetUp enters the test home, then builds the App, then
// starts social; TearDown goes the other way, so social stops while the App still exists.
class SocialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<App>();
        social.Go();
    }
    void TearDown() override
    {
        social.Stop();
        app.reset();
    }
    std::vector<int> Scores(char const* board)
    {
        Array<String> names;
        Array<int> scores;
        social.GetAllScores(String(board), names, scores);
        std::vector<int> out;
        for (int i = 0; i < scores.Size(); i++) out.push_back(scores[i]);
        return out;
    }
    std::unique_ptr<App> app;
    Social social;
};

TEST_F(SocialTest, ABoardKeepsTheBestTwentyFiveBestFirst)
{
    // The scores rise from 10 to 300, so each one lands in first place. Of the 30 the five lowest,
    // 10 to 50, fall off the end, which leaves 60 as the last.
    for (int i = 1; i <= 30; i++) social.SubmitScore(String("Speed"), String("P"), i * 10);
    std::vector<int> scores = Scores("Speed");
    ASSERT_EQ(scores.size(), 25u);
    EXPECT_EQ(scores.front(), 300);
    EXPECT_EQ(scores.back(), 60);
    IOBuffer file;
    // The file name uses the board name in lower case, while the name stored inside keeps its
    // capitals. The number of entries follows it.
    file.SetFileSource("social://_scores.speed.dat");
    EXPECT_STREQ(file.ReadString().c(), "Speed");
    EXPECT_EQ(file.ReadInt(), 25);
}

TEST_F(SocialTest, NewScoresGoAheadOfEqualOnesAndNamesIgnoreCase)
{
    social.SubmitScore(String("Level1"), String("A"), 100);
    social.SubmitScore(String("Level1"), String("B"), 90);
    // LEVEL1 goes to the existing board, which keeps its first spelling, Level1. The new 100 is
    // placed before the old one, so the order is C, A, B.
    social.SubmitScore(String("LEVEL1"), String("C"), 100);
    Array<String> names;
    Array<int> scores;
    social.GetAllScores(String("level1"), names, scores);
    ASSERT_EQ(names.Size(), 3);
    EXPECT_STREQ(names[0].c(), "C");
    EXPECT_STREQ(names[1].c(), "A");
    EXPECT_EQ(social.mBoards.size(), 1u);
    EXPECT_STREQ(social.mBoards[0].name.c(), "Level1");
    EXPECT_TRUE(OS_Core::DoesFileExist("social://_scores.level1.dat"));
}

TEST_F(SocialTest, ScoresBelowOneAreIgnored)
{
    social.SubmitScore(String("Zero"), String("A"), 0);
    social.SubmitScore(String("Zero"), String("A"), -5);
    EXPECT_FALSE(social.DoesLeaderboardExist(String("Zero")));
    EXPECT_FALSE(OS_Core::DoesFileExist("social://_scores.zero.dat"));
}

TEST_F(SocialTest, IsHighScoreLooksAtTheTopPlaces)
{
    EXPECT_TRUE(social.IsHighScore(String("None"), 1, 3));
    social.SubmitScore(String("Two"), String("A"), 50);
    social.SubmitScore(String("Two"), String("A"), 40);
    // Two entries leave the third place free, so even a score of 1 gets in. With 0 places asked
    // for, nothing does.
    EXPECT_TRUE(social.IsHighScore(String("Two"), 1, 3));
    EXPECT_FALSE(social.IsHighScore(String("Two"), 1, 0));
    for (int i = 1; i <= 10; i++) social.SubmitScore(String("Ten"), String("A"), i * 10);
    // The third of the ten scores is 80. An equal score passes, since it would be placed ahead of
    // the old one; 79 does not.
    EXPECT_TRUE(social.IsHighScore(String("Ten"), 80, 3));
    EXPECT_FALSE(social.IsHighScore(String("Ten"), 79, 3));
}

TEST_F(SocialTest, AchievementsOnlyRiseAndTheFileIsRewrittenAnyway)
{
    EXPECT_TRUE(social.SubmitLocalAchievement(String("CatLady"), 0.8f));
    // With the file gone, finding it again below proves that the refused 0.5 still caused a write.
    OS_Core::DeleteFile("social://_achievements.dat");
    EXPECT_FALSE(social.SubmitLocalAchievement(String("catlady"), 0.5f));
    EXPECT_FLOAT_EQ(social.GetAchievement(String("CATLADY")), 0.8f);
    EXPECT_TRUE(OS_Core::DoesFileExist("social://_achievements.dat"));
    // Progress above 1 is cut to 1, and an unknown name reads as 0.
    social.SubmitAchievement(String("Killbot"), 7.0f);
    EXPECT_FLOAT_EQ(social.GetAchievement(String("Killbot")), 1.0f);
    EXPECT_FLOAT_EQ(social.GetAchievement(String("Nothing")), 0.0f);
}

TEST_F(SocialTest, ReloadingGivesTheSameBoardsAndAchievements)
{
    social.SubmitScore(String("One"), String("ANN"), 30);
    social.SubmitScore(String("One"), String("BOB"), 20);
    social.SubmitLocalAchievement(String("Gatherbot"), 0.25f);
    // The first Social has not been stopped yet, so what the second one reads must have been
    // written when it was submitted, not at Stop.
    Social again;
    again.Go();
    Array<String> names;
    Array<int> scores;
    again.GetAllScores(String("one"), names, scores);
    ASSERT_EQ(names.Size(), 2);
    EXPECT_STREQ(names[0].c(), "ANN");
    EXPECT_EQ(scores[1], 20);
    EXPECT_FLOAT_EQ(again.GetAchievement(String("Gatherbot")), 0.25f);
    again.Stop();
}

TEST_F(SocialTest, ADamagedFileIsCutShort)
{
    IOBuffer bad;
    bad.WriteString("Broken");
    // The count promises a million entries but the data ends after one. Reading must stop there;
    // the test accepts one entry or none.
    bad.WriteInt(1000000);
    bad.WriteString("X");
    bad.WriteInt(5);
    bad.CommitFile(String("social://_scores.broken.dat"));
    Social again;
    again.Go();
    Array<String> names;
    Array<int> scores;
    again.GetAllScores(String("Broken"), names, scores);
    EXPECT_LE(names.Size(), 1);
    again.Stop();
}

TEST(SocialCoreTest, AnswersAreFixed)
{
    Social_Core::Startup();
    Social_Core::Pump();
    EXPECT_FALSE(Social_Core::IsConnected());
    EXPECT_FALSE(Social_Core::IsConnecting());
    ASSERT_NE(Social_Core::GetPlayerName(), nullptr);
    EXPECT_STREQ(Social_Core::GetPlayerName(), "");
    Social_Core::SignOut();
    Social_Core::Shutdown();
}

TEST_F(SocialTest, NeverReachesTheServiceWithoutAConnection)
{
    // The counter is compared with its value beforehand, so calls made earlier in the same process
    // do not matter.
    int before = Social_Core::CallsNeedingConnection();
    social.SubmitScore(String("Board"), String("ANN"), 10);
    social.SubmitAchievement(String("Gatherbot"), 0.5f);
    EXPECT_FALSE(social.ShowScores());
    EXPECT_FALSE(social.ShowAchievements());
    social.Pump();
    social.SignOut();
    EXPECT_EQ(Social_Core::CallsNeedingConnection(), before);
    // The local files still took the score and the achievement.
    EXPECT_EQ(Scores("board"), std::vector<int>{10});
    EXPECT_FLOAT_EQ(social.GetAchievement(String("gatherbot")), 0.5f);
}

}  // namespace
