// The won-run upload queue over simulated time with a fake upload: the pending file, the
// sorting of every kind of answer, retries, the login, dropping waiting wins, replaced wins
// whose late answers are ignored, and the messages after a win with a fake font measure.
#include "online/highscores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/zarn_files.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "online/backend_plazzo.h"
#include "online/plazzo.h"
#include "online/online_test_support.h"
#include "replay/recording_writer.h"
#include "levels/level_world_support.h"

using namespace onlinetest;

namespace
{

// Uploads that wait until the test answers them.
struct FakeUploads
{
    struct Upload
    {
        long long level;
        std::string bytes;
        BackendSendDone done;
    };
    // The returned function holds a pointer to this object and must not outlive it. It keeps a
    // copy of done and returns without calling it, so an upload stays open for as long as the test
    // wants.
    HighscoreSendRun Sender()
    {
        return [this](long long level, std::string const& bytes, BackendSendDone done) {
            uploads.push_back({level, bytes, done});
        };
    }
    // Calls the kept callback directly on the test's thread. A wrong index makes at() throw
    // instead of answering some other upload.
    void Answer(size_t i, int status, bool stored, std::string const& error = std::string())
    {
        uploads.at(i).done(status, stored, error);
    }
    // Answered uploads stay in the list, so an index keeps its meaning through a test and the size
    // counts all uploads taken so far.
    std::vector<Upload> uploads;
};

class HighscoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = home.home + "/recordings";
        MakeDirectory(FromStdString(folder));
        setenv("VZD_RECORDINGS", folder.c_str(), 1);
        // The queue needs a configured client, but the uploads go to the fake, so nothing has to
        // listen at this address.
        setenv("VZD_API_URL", "http://127.0.0.1:9/api/v1", 1);
        ResetBackendPlazzoForTesting();
        StartBackendPlazzo();
        ResetHighscoresForTesting();
        Rec3ResetForTesting();
    }
    void TearDown() override
    {
        Rec3ResetForTesting();
        ResetHighscoresForTesting();
        ResetBackendPlazzoForTesting();
        unsetenv("VZD_RECORDINGS");
        unsetenv("VZD_API_URL");
    }
    void Recording(std::string const& name, std::string const& bytes)
    {
        WriteFile((folder + "/" + name).c_str(), bytes);
    }
    void LogIn(char const* token) { home.app->mSessionToken = String(token); }
    std::string Log() { return GameLogTail(1 << 20); }

    LibraryHome home;
    std::string folder;
    FakeUploads fake;
};

TEST_F(HighscoresTest, TimesAsText)
{
    // Times are counted in ticks of 1/50 second. 1234 ticks are 24 seconds and 34 ticks, and 34 *
    // 2 gives 68 hundredths. The hours appear from 180000 ticks on; one tick less is 59:59 and 49
    // ticks, shown as 98.
    EXPECT_STREQ(HighscoreTime(1234).c(), "0:24:68");
    EXPECT_STREQ(HighscoreTime(180000).c(), "1:00:00:00");
    EXPECT_STREQ(HighscoreTime(0).c(), "0:00:00");
    EXPECT_STREQ(HighscoreTime(179999).c(), "59:59:98");
    EXPECT_STREQ(HighscoreTime(3000).c(), "1:00:00");
}

TEST_F(HighscoresTest, ThePendingFileComesBackAtStartUp)
{
    // Of the two wins of level 7 the faster one, 1400, is kept. Level 0 and the line without a
    // file name are skipped, and so are names that hold a path, since a recording must lie
    // directly in the recordings folder.
    WriteFile(
        "sandbox://highscores.pending",
        "7 1500 a.vzdrec\n7 1400 b.vzdrec\n0 5 c.vzdrec\n8 9\n9 100 ../evil.vzdrec\n10 5 /etc/passwd\n");
    HighscoresStart();
    EXPECT_EQ(HighscoresWaiting(), 1);
    EXPECT_EQ(HighscoreState(7), 0);
    EXPECT_EQ(HighscoreState(9), -1);
    EXPECT_EQ(HighscoreState(10), -1);
    EXPECT_NE(
        Log().find(
            "Highscores: the win of level 7 (1400 ticks, b.vzdrec) from an earlier session is still "
            "to be sent"),
        std::string::npos);
    SavePending();
    EXPECT_EQ(ReadFile("sandbox://highscores.pending"), "7 1400 b.vzdrec\n");
}

TEST_F(HighscoresTest, AnswersAreSortedAndRetriedOverTime)
{
    struct Case
    {
        int status;
        bool stored;
        char const* error;
        // 0 waits to be sent, now or again later; 1 is being sent; 2 was stored; 3 is done without
        // being stored; 4 was refused. A level without a win gives -1.
        int state;
        char const* message;
    };
    Case const cases[] = {
        {200, true, "", 2, "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
        {202, true, "", 2, "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
        {200, false, "", 3, ""},
        {202, false, "", 3, ""},
        {201, true, "", 4, "THE LEVEL SERVER DIDN'T TAKE YOUR TIME"},
        {403, false, "", 4, "THE LEVEL SERVER DIDN'T TAKE YOUR TIME"},
        {404, false, "no such level", 4, "THE LEVEL SERVER DIDN'T TAKE YOUR TIME"},
        {0, false, "", 0, "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
        {401, false, "", 0, "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
        {429, false, "slow down", 0,
         "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
        {503, false, "", 0, "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED"},
    };
    LogIn("token");
    Recording("run.vzdrec", "RECORDING");
    int level = 1;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.status);
        // Each case gets a level of its own, starting with 2, so that states and log lines of
        // different cases can't be mixed up.
        ++level;
        WriteFile("sandbox://highscores.pending", std::to_string(level) + " 1400 run.vzdrec\n");
        // The reset forgets the win of the case before, which may still wait for its retry.
        // HighscoresStart then reads the file just written.
        ResetHighscoresForTesting();
        HighscoresStart();
        size_t sent = fake.uploads.size();
        HighscoresUpdate(100, fake.Sender());
        ASSERT_EQ(fake.uploads.size(), sent + 1);
        EXPECT_EQ(fake.uploads.back().level, level);
        EXPECT_EQ(fake.uploads.back().bytes, "RECORDING");
        EXPECT_EQ(HighscoreState(level), 1);
        EXPECT_EQ(HighscoresWaiting(), 1);
        fake.Answer(sent, c.status, c.stored, c.error);
        // The wait of 3000 ticks, one minute, runs from this update and not from the sending at
        // 100. Counted from 100, the retry would already go out at 3100, which is 101 + 2999.
        HighscoresUpdate(101, fake.Sender());
        EXPECT_EQ(HighscoreState(level), c.state);
        EXPECT_STREQ(HighscoreMessage(level).c(), c.message);
        if (c.state == 0)
        {
            // Again in a minute: not one update earlier.
            HighscoresUpdate(101 + 2999, fake.Sender());
            EXPECT_EQ(fake.uploads.size(), sent + 1);
            HighscoresUpdate(101 + 3000, fake.Sender());
            EXPECT_EQ(fake.uploads.size(), sent + 2);
            EXPECT_TRUE(Exists("sandbox://highscores.pending"));
        }
        else
        {
            EXPECT_FALSE(Exists("sandbox://highscores.pending"));
        }
    }
    // The levels follow from the order of the cases: 403 is the sixth and has level 7, 503 is the
    // eleventh and has level 12. Moving a case changes both texts.
    EXPECT_NE(Log().find("Highscores: sent the win of level 7: 403 : refused"), std::string::npos);
    EXPECT_NE(Log().find("Highscores: sent the win of level 12: 503 : again in a minute"),
              std::string::npos);
}

TEST_F(HighscoresTest, NothingIsSentLoggedOutAndUnreadableRecordingsAreDropped)
{
    WriteFile("sandbox://highscores.pending",
              "4 100 here.vzdrec\n5 200 gone.vzdrec\n6 300 kept.vzdrec\n");
    Recording("here.vzdrec", "A");
    Recording("kept.vzdrec", "B");
    HighscoresStart();
    HighscoresUpdate(1, fake.Sender());
    EXPECT_TRUE(fake.uploads.empty());
    EXPECT_STREQ(HighscoreMessage(4).c(), "LOG IN TO KEEP YOUR TIME");
    EXPECT_STREQ(HighscoreMessage(99).c(), "");
    LogIn("token");
    HighscoresUpdate(2, fake.Sender());
    // One update sends all wins that are ready, without waiting for the first answer. Level 5 is
    // given up here and not at start-up, as its recording is looked for when it is to be sent.
    ASSERT_EQ(fake.uploads.size(), 2u);
    EXPECT_EQ(HighscoreState(5), 3);
    EXPECT_NE(
        Log().find(
            "Highscores: the win of level 5 isn't sent: its recording gone.vzdrec can't be read"),
        std::string::npos);
    // Wins being sent still count as waiting and stay in the file, so they aren't lost if the game
    // ends before the answer.
    EXPECT_EQ(HighscoresWaiting(), 2);
    EXPECT_EQ(ReadFile("sandbox://highscores.pending"), "4 100 here.vzdrec\n6 300 kept.vzdrec\n");
}

TEST_F(HighscoresTest, DroppingLeavesAWinBeingSent)
{
    WriteFile("sandbox://highscores.pending", "4 100 here.vzdrec\n");
    Recording("here.vzdrec", "A");
    HighscoresStart();
    LogIn("token");
    HighscoresUpdate(1, fake.Sender());
    WriteFile("sandbox://highscores.pending", "4 100 here.vzdrec\n5 100 later.vzdrec\n");
    // Forgets that level 4 is being sent. The file still names it, so the next start queues it
    // again.
    ResetHighscoresForTesting();
    HighscoresStart();
    HighscoresUpdate(1, fake.Sender());  // 4 goes out again; 5 has no recording yet
    EXPECT_EQ(HighscoreState(4), 1);
    EXPECT_EQ(HighscoreState(5), 3);
    WriteFile("sandbox://highscores.pending", "4 100 here.vzdrec\n5 100 later.vzdrec\n");
    ResetHighscoresForTesting();
    HighscoresStart();
    Recording("later.vzdrec", "L");
    LogIn("");
    EXPECT_EQ(HighscoresWaiting(), 2);
    LogIn("token");
    // Level 5 is taken but its callback is thrown away, so no answer for it can ever arrive.
    HighscoresUpdate(2, [&](long long level, std::string const& bytes, BackendSendDone done) {
        if (level == 4) fake.Sender()(level, bytes, done);
    });
    // Level 5 was offered too but the fake left it unanswered: both are being sent.
    EXPECT_EQ(HighscoresWaiting(), 2);
    // Both wins are with the sender by now, so there is nothing left to drop and the count stays
    // at 2.
    HighscoresDropWaiting();
    EXPECT_EQ(HighscoresWaiting(), 2);
}

TEST_F(HighscoresTest, AWinQueuesItsOpenRecordingAndALateAnswerForAReplacedWinIsIgnored)
{
    LogIn("token");
    Plazzo context;
    levelstest::FreshWorld world;
    levelstest::FillEveryKind(*world);

    // Not queued: not a community level, a test play, not recorded.
    HighscoreWon(world.world);
    EXPECT_NE(Log().find("Highscores: the win of level -1 isn't sent: not a community level"),
              std::string::npos);
    context.communityLevelID = 9;
    context.testPlayLevel = String("mine");
    HighscoreWon(world.world);
    EXPECT_NE(Log().find("Highscores: the win of level 9 isn't sent: a test play"),
              std::string::npos);
    context.testPlayLevel = String("");
    HighscoreWon(world.world);
    EXPECT_NE(Log().find("Highscores: the win of level 9 isn't sent: not recorded"),
              std::string::npos);

    Rec3LevelStarted(world.world, String("sandbox://downloaded.zibble"), false);
    std::string first = Rec3OpenName().c();
    ASSERT_FALSE(first.empty());
    world->shownTime = 1200;
    HighscoreWon(world.world);
    EXPECT_EQ(HighscoreState(9), 0);
    EXPECT_EQ(ReadFile("sandbox://highscores.pending"), "9 1200 " + first + "\n");
    // 1300 ticks are slower than the 1200 already queued, so the first win and its recording stay.
    world->shownTime = 1300;
    HighscoreWon(world.world);
    EXPECT_NE(Log().find("Highscores: the win of level 9 isn't sent: a faster one waits"),
              std::string::npos);

    // The recording is still being written: the sender waits for it.
    HighscoresUpdate(1, fake.Sender());
    EXPECT_TRUE(fake.uploads.empty());
    Rec3LevelEnded(world.world);
    ASSERT_STREQ(Rec3LastFinished().c(), first.c_str());
    HighscoresUpdate(2, fake.Sender());
    ASSERT_EQ(fake.uploads.size(), 1u);
    EXPECT_EQ(HighscoreState(9), 1);

    // A faster run replaces the win being sent; the old upload's answer then changes nothing.
    Rec3LevelStarted(world.world, String("sandbox://downloaded.zibble"), false);
    world->shownTime = 1100;
    HighscoreWon(world.world);
    EXPECT_EQ(HighscoreState(9), 0);
    // This answers the upload of the 1200 tick win. Taken for the new one it would set state 2 and
    // empty the pending file, and the faster time would never be sent.
    fake.Answer(0, 200, true);
    HighscoresUpdate(3, fake.Sender());
    EXPECT_EQ(HighscoreState(9), 0);
    EXPECT_EQ(HighscoresWaiting(), 1);
    EXPECT_EQ(ReadFile("sandbox://highscores.pending"),
              "9 1100 " + std::string(Rec3OpenName().c()) + "\n");
    // Ends the open recording while the world still exists; the test's locals are gone by the time
    // TearDown runs.
    Rec3LevelEnded(world.world);
}

TEST_F(HighscoresTest, MessageLinesWrapAtWordsWithTheFontsMeasure)
{
    // Ten units a character, so a width of 160 holds 16 characters. "BEST TIMES ONCE" has 15 and
    // fits, while "APPEAR IN THE BEST" would need 18 and is broken before the last word.
    auto measure = [](std::string const& text) { return 10.0f * static_cast<float>(text.size()); };
    std::vector<std::string> lines = HighscoreMessageLines(
        "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED", 160.0f, measure);
    EXPECT_EQ(lines, (std::vector<std::string>{"YOUR TIME WILL", "APPEAR IN THE", "BEST TIMES ONCE",
                                               "IT HAS BEEN", "CHECKED"}));
    // Five characters fit. The word of 15 is wider than a line but isn't split: it gets a line to
    // itself, with no empty line before it.
    lines = HighscoreMessageLines("A UNBREAKABLEWORD B", 50.0f, measure);
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "UNBREAKABLEWORD", "B"}));
    EXPECT_TRUE(HighscoreMessageLines("", 50.0f, measure).empty());
}

}  // namespace
