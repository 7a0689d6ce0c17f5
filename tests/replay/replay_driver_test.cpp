// The replay driver's timeline between updates: idling at update 30, starting the level at 90
// from the level copy written to its own sandbox file, naming saves, redoing saves made between
// updates, restoring saves 29 updates after the game ended, and the stall watch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/zarn_files.h"
#include "replay/replay_driver.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

// A driver whose running game is a log of what was asked of it.
class LogDriver : public ReplayDriver
{
public:
    bool HasGame() override { return game; }
    void SetGameSaveName(String const& name) override { saveName = name.c(); }
    // The number logged is the one the recorder hands out, not one the test picks, so the log
    // shows which save number a redone save really gets.
    void SaveRunningGame() override
    {
        int number = 0;
        RecorderSaveIdentity(&number);
        log.push_back("save " + saveName + " as " + std::to_string(number));
    }
    // Clearing game makes HasGame answer false from here on, until StartGame or ResumeGame sets it
    // again. The logged frames value is what lets the tests pin down the timeline.
    void GoIdle() override
    {
        game = false;
        log.push_back("idle at " + std::to_string(frames));
    }
    void StartGame(String levelPath, String save, String levelFile, bool oldVersion) override
    {
        game = true;
        saveName = save.c();
        log.push_back(std::string("start ") + levelPath.c() + " " + save.c() + " " + levelFile.c() +
                      (oldVersion ? " old" : "") + " at " + std::to_string(frames));
    }
    void ResumeGame(String levelPath, String save) override
    {
        game = true;
        log.push_back(std::string("resume ") + save.c() + " at " + std::to_string(frames));
    }
    bool game = false;
    std::string saveName;
    std::vector<std::string> log;
};

// The text is built from kind and update alone, so Rec('T', 1) reads "T 1", which is the form the
// stall test expects to see quoted in the outcome.
ReplayRecord Rec(char kind, int32_t update = 0, int32_t save = 0, char const* name = "",
                 char const* where = "")
{
    ReplayRecord r;
    r.kind = kind;
    r.update = update;
    r.saveNumber = save;
    r.SetName(name);
    r.SetWhere(where);
    r.SetText(std::string(1, kind) + " " + std::to_string(update));
    return r;
}

class ReplayDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The replay state is global and outlives a test, so it is reset first and the settings
        // below are made on top of it.
        ReplayResetState();
        gReplayNoExit = true;
        gReplayOn = true;
        gAppPtr->mLoadComplete = true;
        gReplayDir = home.folder;
        mkdir(home.folder.c_str(), 0700);
        mkdir((home.folder + "/levels").c_str(), 0700);
        WriteFile(home.folder + "/levels/0000abcd.zibble", "VZDL level bytes");
        // level_hash matches the file name just written under levels. level_file points out of the
        // sandbox, so a test can check that it is not used, and level_version is what puts "old"
        // into the start entry.
        gHeader = {{"level_hash", "0000abcd"},
                   {"level_file", "sandbox://../../elsewhere.wumble"},
                   {"level_version", "old"}};
    }
    // One pass is one driver update, and the tests add up their calls: 91 + 1 + 28 + 1 updates end
    // at frame 121.
    void Run(int n)
    {
        for (int i = 0; i < n; i++) driver.Update();
    }

    Home home;
    apptest::TestApp app;
    LogDriver driver;
};

}  // namespace

TEST_F(ReplayDriverTest, StartsTheLevelFromItsOwnCopy)
{
    // No world runs behind LogDriver, so the 'T' record is never matched; only the driver's own
    // schedule moves.
    gReplayRecords = {Rec('S'), Rec('T', 1), Rec('X', 0, 0, "won")};
    Run(91);
    EXPECT_EQ(
        driver.log,
        (std::vector<std::string>{
            "idle at 30",
            "start sandbox://replay_level.wumble replay_1.sav sandbox://replay_level.wumble old at 90"}));
    // The bytes equal those of levels/0000abcd.zibble, which shows the copy was found through the
    // hash in the header.
    EXPECT_EQ(std::string(FileToString(String("sandbox://replay_level.wumble")).c()),
              "VZDL level bytes");
    // The recorded path is not written to.
    EXPECT_FALSE(DoesFileExist(String("sandbox://../../elsewhere.wumble")));
    EXPECT_EQ(driver.saveName, "replay_1.sav");
}

TEST_F(ReplayDriverTest, RedoesBetweenSavesAndRestores)
{
    // Two stretches of play: the first ends at save 1, the 'R' record asks for that save back, and
    // the second runs on to the win.
    gReplayRecords = {Rec('S'),
                      Rec('T', 1),
                      Rec('E', 1, 1, "save", "between"),
                      Rec('X', 0, 0, "saved"),
                      Rec('R', 0, 1),
                      Rec('S'),
                      Rec('T', 2),
                      Rec('X', 0, 0, "won")};
    Run(91);
    // Steps over 'S' and 'T' by hand, as no world is there to consume them, so that LookAhead
    // starts at the 'E' record at index 2.
    gReplayNext = 2;
    LookAhead();
    EXPECT_TRUE(gReplayWantBetweenSave);
    Run(1);  // update 92: the save is redone; the look-ahead then finds the 'X' and asks for save
             // 1, so the same update ends the game without a save
    ASSERT_GE(driver.log.size(), 2u);
    EXPECT_EQ(driver.log[driver.log.size() - 2], "save replay_1.sav as 1");
    EXPECT_EQ(driver.log.back(), "idle at 92");
    EXPECT_EQ(driver.saveName, "");
    // The 'E' at index 2 and the 'X' at index 3 are used up; the 'R' at index 4 comes next.
    EXPECT_EQ(gReplayNext, 4u);
    Run(28);
    EXPECT_EQ(driver.log.back(), "idle at 92");
    Run(1);  // 29 updates after ending the game
    EXPECT_EQ(driver.log.back(), "resume replay_1.sav at 121");
    EXPECT_EQ(gReplayWantRestore, 0);
    // A restore counts as progress, so the stall watch measures from frame 121 afterwards.
    EXPECT_EQ(gReplayLastProgressFrame, 121);
}

TEST_F(ReplayDriverTest, ARedoneSaveWithAnotherNumberFails)
{
    // The 'E' record claims save 2, but the recorder gives the first save of this run number 1, so
    // the two disagree.
    gReplayRecords = {Rec('S'), Rec('T', 1), Rec('E', 1, 2, "save", "between"),
                      Rec('X', 0, 0, "saved")};
    Run(91);
    gReplayNext = 2;
    gReplayWantBetweenSave = true;
    Run(1);
    EXPECT_NE(gReplayOutcome.find("REPLAY   save 2 was redone as save 1\n"), std::string::npos)
        << gReplayOutcome;
}

TEST_F(ReplayDriverTest, AMissingLevelCopyFailsAndTheStallWatchRuns)
{
    // SetUp wrote only the copy for 0000abcd, so neither this hash nor the path in level_copy
    // leads to a file. The expected message shows that level_copy is taken relative to gReplayDir.
    gHeader["level_hash"] = "ffffffff";
    gHeader["level_copy"] = "levels/ffffffff.wumble";
    gReplayRecords = {Rec('S'), Rec('T', 1), Rec('X', 0, 0, "won")};
    Run(90);
    EXPECT_NE(gReplayOutcome.find("REPLAY   level copy " + home.folder +
                                  "/levels/ffffffff.wumble is missing"),
              std::string::npos)
        << gReplayOutcome;

    // With QJT_REPLAY_LEVEL only its file is tried.
    ReplayResetState();
    gReplayNoExit = true;
    gReplayDir = home.folder;
    // This hash does have a copy in the folder, so getting "other" back proves that the file named
    // by the variable wins over it.
    gHeader = {{"level_hash", "0000abcd"}};
    WriteFile(home.folder + "/other.zibble", "other");
    setenv("QJT_REPLAY_LEVEL", (home.folder + "/other.zibble").c_str(), 1);
    EXPECT_EQ(ReplayLevelCopy(), "other");
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // for later tests.
    unsetenv("QJT_REPLAY_LEVEL");
}

TEST_F(ReplayDriverTest, NoProgressForTooLongFails)
{
    gReplayRecords = {Rec('S'), Rec('T', 1), Rec('X', 0, 0, "won")};
    gReplayNext = 1;
    // The level starts at 90 and the watch allows 1200 updates without progress from there: update
    // 1290 is still quiet and 1291 fails.
    Run(90 + 1200);
    EXPECT_TRUE(gReplayOutcome.empty());
    Run(1);
    EXPECT_NE(
        gReplayOutcome.find(
            "the replay stalled after 0 matched updates; the recording continues with \"T 1\""),
        std::string::npos)
        << gReplayOutcome;
}
