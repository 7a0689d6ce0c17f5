// Recorded runs replayed through the verifier: a faithful replay passes, a changed keyframe,
// a changed level or a cut file fail with the verifier's report lines and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "levels/level_loading.h"
#include "replay/replay.h"
#include "replay/replay_driver.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

// The offset of the state hash of the keyframe with this update in the file's first segment.
size_t KeyframeHashOffset(std::string const& file, uint64_t update)
{
    // Each Field offset counts from the start of the message it was parsed from, so the position
    // in the file is a sum over three levels: the segment (top field 3), the keyframe within it
    // (field 10) and the hash within that (field 3).
    std::vector<Field> top = Fields(file);
    Field seg = All(top, 3)[0];
    for (Field const& k : All(Fields(seg.bytes), 10))
    {
        std::vector<Field> kf = Fields(k.bytes);
        // The hash is a fixed32, so its offset points straight at four raw bytes that can be
        // patched without changing any enclosing length. Both fields are dereferenced without a
        // null check, so a keyframe lacking either would crash here.
        if (One(kf, 1)->value == update) return seg.offset + k.offset + One(kf, 3)->offset;
    }
    // Callers must test for npos before they index the file with the result.
    return std::string::npos;
}

// Reads the four bytes lowest first, the order Pb::Fixed writes them: 78 56 34 12 gives
// 0x12345678. There is no bounds check, so at + 4 must lie within the string.
uint32_t Le32(std::string const& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}

}  // namespace

TEST(ReplayVerifyTest, AFaithfulReplayPasses)
{
    Home home;
    // The walk script changes its action every 37 updates, so 1100 updates go through right, jump,
    // left and stand several times.
    std::string path = Record(home, WalkScript(1100));
    std::string report = Replay(path);
    std::string name = path.substr(path.rfind('/') + 1);
    // The whole report is compared, so any added, lost or reordered line fails here. The seed is
    // printed as the signed kSeed, and the level as its file name without prefix and extension.
    EXPECT_EQ(report, "REPLAY PASSED " + name +
                          "\n"
                          "REPLAY   level: TESTLEVEL, seed -123456789\n"
                          "REPLAY   1100 updates matched in 1 segment(s)\n"
                          "REPLAY   deaths: 0\n"
                          "REPLAY   physics: 2\n");
}

TEST(ReplayVerifyTest, TheLevelLineLeavesOutAnAbsentAuthorAndServiceNumber)
{
    struct Case
    {
        char const* author;
        char const* plaz;
        char const* line;
    };
    // The four combinations of present and absent. An absent part must take its own separator with
    // it, leaving no double space and no empty brackets.
    Case const cases[] = {
        {"", "", "REPLAY   level: Castle, seed 7\n"},
        {"ann", "", "REPLAY   level: Castle by ann, seed 7\n"},
        {"", "42", "REPLAY   level: Castle (plaz 42), seed 7\n"},
        {"ann", "42", "REPLAY   level: Castle by ann (plaz 42), seed 7\n"},
    };
    for (Case const& c : cases) EXPECT_EQ(ReplayLevelLine("Castle", c.author, c.plaz, "7"), c.line);
}

TEST(ReplayVerifyTest, AFaithfulReplayOfPhysicsOnePasses)
{
    Home home;
    std::string path = Record(home, WalkScript(700), 1);
    // The update limit is spelled out only to reach the physics argument behind it. The replay's
    // world has to be built with the same physics version as the recorded one.
    EXPECT_NE(Replay(path, 1000000, 1).find("REPLAY PASSED"), std::string::npos);
}

TEST(ReplayVerifyTest, ACorruptKeyframeHashFailsWithTheExactMessage)
{
    Home home;
    std::string path = Record(home, WalkScript(1100));
    std::string file = ReadFile(path);
    size_t at = KeyframeHashOffset(file, 1000);
    ASSERT_NE(at, std::string::npos);
    // The original hash is read before the byte is changed. As the run itself is replayed
    // faithfully, this is also the value the verifier must compute and print as replayed.
    uint32_t real = Le32(file, at);
    // XOR with a nonzero value is certain to change the byte. It is the lowest byte of the hash,
    // so the last two of its eight hex digits differ.
    file[at] ^= 0x5a;
    uint32_t corrupt = Le32(file, at);
    WriteFile(path, file);

    std::string report = Replay(path);
    char expected[512];
    // The timer line is expected although both timers are 1000: a differing keyframe is reported
    // with both of its values, not just the one that failed.
    std::snprintf(
        expected, sizeof expected,
        "REPLAY   the keyframe after update 1000 differs (the 999 updates before it ran):\n"
        "REPLAY     state hash: recorded %08x, replayed %08x\n"
        "REPLAY     timer: recorded %d, replayed %d\n",
        corrupt, real, 1000, 1000);
    EXPECT_NE(report.find("REPLAY FAILED"), std::string::npos) << report;
    EXPECT_NE(report.find(expected), std::string::npos) << report;
}

TEST(ReplayVerifyTest, AnotherSeedFailsAtTheLevelStart)
{
    Home home;
    std::string path = Record(home, WalkScript(20));
    unsetenv("VZD_RECORDINGS");
    ReplayResetState();
    gReplayNoExit = true;
    ASSERT_TRUE(ReplayOpen(path.c_str()));
    gametest::TextWorld t(LevelRows(), 2);
    // StartLevel would seed with kSeed, so its steps are repeated here with another seed. The seed
    // must be set before RecorderLevelStarted, where the mismatch is found; no update has to run.
    gPhysicsRand.Seed(7);
    InstallRecorder();
    RecorderLevelStarted(t.world, String(kLevelPath), false);
    EXPECT_NE(gReplayOutcome.find(
                  "REPLAY   the level loads with seed 7, the recording has -123456789 (wrong level "
                  "copy?)\n"),
              std::string::npos)
        << gReplayOutcome;
}

// A recording named by a prefixed path is read through the platform like every other file.
TEST(ReplayVerifyTest, ARecordingInTheSandboxIsReadByItsPrefixedPath)
{
    Home home;
    std::string path = Record(home, WalkScript(20));
    IOBuffer copy;
    std::string const bytes = ReadFile(path);
    copy.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    // CommitFile stores the buffer under the prefixed path, giving ReplayOpen a file it has to
    // resolve through the platform rather than open directly.
    ASSERT_TRUE(copy.CommitFile("sandbox://runs/copy.vzdrec"));
    unsetenv("VZD_RECORDINGS");
    ReplayResetState();
    gReplayNoExit = true;
    ASSERT_TRUE(ReplayOpen("sandbox://runs/copy.vzdrec"));
    // The name used in reports is the last part of the path, for prefixed paths too.
    EXPECT_EQ(gReplayName, "copy.vzdrec");
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        // The limit of 100 is well above the 20 recorded updates. It is there to end the test if
        // the replay neither passes nor stops.
        for (int i = 0; i < 100 && !gViewerDone && gViewerStopped.empty(); i++) t.Tick();
    }
    EXPECT_NE(gReplayOutcome.find("REPLAY PASSED"), std::string::npos) << gReplayOutcome;
}

TEST(ReplayVerifyTest, ATimerDifferenceFailsUnlessTheVerifiersSwitchSaysOtherwise)
{
    Home home;
    std::string path = Record(home, WalkScript(600));
    unsetenv("VZD_RECORDINGS");
    // The strict round comes first, while the switch is still unset; the second round sets it and
    // expects the same run to pass.
    for (bool ignore : {false, true})
    {
        if (ignore) setenv("QJT_REPLAY_IGNORE_TIMER", "1", 1);
        // The recordings folder being set no longer changes what is compared.
        setenv("VZD_RECORDINGS", (home.folder + "/other").c_str(), 1);
        ReplayResetState();
        gReplayNoExit = true;
        ASSERT_TRUE(ReplayOpen(path.c_str()));
        {
            gametest::TextWorld t(LevelRows(), 2);
            StartLevel(t);
            // This must follow StartLevel, which starts the level the bonus is applied to. The
            // difference shows at the keyframe with timer 500, where the replay has 499.
            t.world->timeBonus = 1;  // the shown timer runs one update behind
            for (int i = 0; i < 700 && !gViewerDone && gViewerStopped.empty(); i++) t.Tick();
        }
        if (ignore)
            EXPECT_NE(gReplayOutcome.find("REPLAY PASSED"), std::string::npos) << gReplayOutcome;
        else
            EXPECT_NE(gReplayOutcome.find("REPLAY     timer: recorded 500, replayed 499"),
                      std::string::npos)
                << gReplayOutcome;
        // Cleared inside the loop because Home's destructor does not clear this switch.
        unsetenv("QJT_REPLAY_IGNORE_TIMER");
        unsetenv("VZD_RECORDINGS");
    }
}

TEST(ReplayVerifyTest, ExitCodesOfTheVerifier)
{
    // In this style the child process starts the test program again and runs this test up to the
    // death statement, so the recording above each statement is made anew in the child. The codes
    // 8 and 9 mark a replay that did not end the process and a recording that did not open, so
    // neither can pass for an expected code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Home home;
    std::string path = Record(home, WalkScript(300));
    std::string file = ReadFile(path);

    // Passed: 0, with the report on standard output (sent to the error stream here).
    EXPECT_EXIT(
        {
            dup2(2, 1);
            unsetenv("VZD_RECORDINGS");
            ReplayResetState();
            if (!ReplayOpen(path.c_str())) _exit(9);
            gametest::TextWorld t(LevelRows(), 2);
            StartLevel(t);
            for (int i = 0; i < 1000; i++) t.Tick();
            _exit(8);
        },
        testing::ExitedWithCode(0), "REPLAY PASSED");

    // A corrupt keyframe: 1.
    std::string bad = file;
    // Update 300 is the last one of the script, so this keyframe is the one at the end of the
    // recording.
    size_t at = KeyframeHashOffset(bad, 300);
    ASSERT_NE(at, std::string::npos);
    // Flipping a single bit is enough to make the hash differ.
    bad[at] ^= 1;
    std::string badPath = home.folder + "/bad.vzdrec";
    WriteFile(badPath, bad);
    // gReplayNoExit is left unset, so the failed replay must end the process itself. EXPECT_EXIT
    // matches the error stream, hence the dup2 of standard output onto it.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            unsetenv("VZD_RECORDINGS");
            ReplayResetState();
            if (!ReplayOpen(badPath.c_str())) _exit(9);
            gametest::TextWorld t(LevelRows(), 2);
            StartLevel(t);
            for (int i = 0; i < 1000; i++) t.Tick();
            _exit(8);
        },
        testing::ExitedWithCode(1),
        "REPLAY FAILED bad.vzdrec(.|\n)*the keyframe after update 300 differs");

    // A truncated file: 2, without a report.
    std::string cut = home.folder + "/cut.vzdrec";
    // Five missing bytes leave a length in the file that promises more data than there is, which
    // the reader reports as the end of the buffer.
    WriteFile(cut, file.substr(0, file.size() - 5));
    // This case goes through StartReplay and the QJT_REPLAY variable instead of ReplayOpen,
    // because an unreadable file must end the process before any level starts.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            setenv("QJT_REPLAY", cut.c_str(), 1);
            StartReplay();
            _exit(8);
        },
        testing::ExitedWithCode(2),
        "REPLAY .*cut.vzdrec: not a readable recording \\(end of buffer exception\\)");
}

TEST(ReplayVerifyTest, ADifferentEventFailsTheUpdate)
{
    Home home;
    std::string path = Record(home, WalkScript(100));
    unsetenv("VZD_RECORDINGS");
    ReplayResetState();
    gReplayNoExit = true;
    ASSERT_TRUE(ReplayOpen(path.c_str()));
    gametest::TextWorld t(LevelRows(), 2);
    StartLevel(t);
    t.Run(10);
    // One more update by hand, in which the world reports a death the recording does not have.
    t.world->tick += 1;
    // The event has to fall between the start and the end of the update to be counted to it, and
    // the comparison shows its result after ReplayEndTick. Ten updates have run, so this one is
    // update 11.
    ReplayWorldUpdateStart(t.world);
    ReplayEvent(t.world, "die");
    ReplayEndTick(t.world);
    EXPECT_NE(gReplayOutcome.find(
                  "REPLAY   events of update 11 differ: recorded [ ], replayed [ die ]\n"),
              std::string::npos)
        << gReplayOutcome;
}

TEST(ReplayVerifyTest, StateDifferencesNameTheirFields)
{
    EXPECT_EQ(DescribeStateDifference("1 2 3 a b 4 5", "1 2 3 a b 4 5"), "");
    // Values are matched by their position among the words: the second is the robot's x, the fifth
    // belongs to the objects. Each difference begins with its own newline, so the text can be
    // appended to a report line.
    EXPECT_EQ(
        DescribeStateDifference("1 2 3 a b 4 5", "1 9 3 a c 4 5"),
        "\nREPLAY     robot x: recorded 2, replayed 9\nREPLAY     objects: recorded b, replayed c");
    // States with different numbers of words are not compared word by word; the result is empty.
    EXPECT_EQ(DescribeStateDifference("1 2", "1 2 3"), "");
}

TEST(ReplayVerifyTest, LevelCopyPathsAreCheckedBeforeTheyAreJoined)
{
    Home home;
    ReplayResetState();
    gReplayNoExit = true;
    gReplayDir = home.folder;
    // Nothing is recorded in this test, so the folders have to be made by hand before files can be
    // written into them.
    mkdir(home.folder.c_str(), 0700);
    mkdir((home.folder + "/levels").c_str(), 0700);
    WriteFile(home.folder + "/levels/0badf00d.zibble", "VZDL....");
    gHeader["level_hash"] = "0badf00d";
    // Without a level_copy header the copy is looked up by its hash, and the file with the other
    // extension is found.
    EXPECT_EQ(LevelCopyPath(), home.folder + "/levels/0badf00d.zibble");
    gHeader["level_hash"] = "../../x";
    gHeader["level_copy"] = "levels/0badf00d.wumble";
    // The header's path is returned although no such file exists yet, and the unusable hash does
    // not matter once level_copy is given.
    EXPECT_EQ(LevelCopyPath(), home.folder + "/levels/0badf00d.wumble");
    // Refused are a path that climbs out, an absolute one, one that climbs out after a good
    // beginning, a folder without a file name, and a path not directly inside levels.
    for (char const* bad : {"../secret", "/etc/passwd", "levels/../../x", "levels/", "a/b/c"})
    {
        gHeader["level_copy"] = bad;
        EXPECT_EQ(LevelCopyPath(), "") << bad;
    }
    // A missing or empty copy fails the replay.
    gHeader["level_copy"] = "levels/00000000.wumble";
    WriteFile(home.folder + "/levels/00000000.wumble", "");
    EXPECT_EQ(ReplayLevelCopy(), "");
    EXPECT_NE(gReplayOutcome.find("REPLAY   level copy " + home.folder +
                                  "/levels/00000000.wumble is missing"),
              std::string::npos)
        << gReplayOutcome;
    // The replay's level has a fixed place of its own, whatever the recording names.
    gHeader["level_file"] = "sandbox://../../.bashrc";
    EXPECT_STREQ(ReplayLevelAtRecordedPlace("bytes").c(), "sandbox://replay_level.wumble");
    EXPECT_STREQ(ReplaySaveFileName(3).c(), "replay_3.sav");
}

TEST(ReplayVerifyTest, WithoutACopyTheUnchangedLevelAtTheRecordedPathIsPlayedAndNamed)
{
    Home home;
    ReplayResetState();
    gReplayNoExit = true;
    gReplayDir = home.folder;  // no level copies beside the recording (as for a built-in level)
    // Older-form level bytes: version 16, an empty root chunk, then the hashed payload.
    auto level = [](std::string const& payload) {
        // Five 32-bit values make a 20-byte head in front of the payload, so two levels built here
        // differ in their payload alone.
        std::string out;
        for (uint32_t v : {16u, 0u, 1u, 0u, 0u})
            out += std::string(reinterpret_cast<char const*>(&v), 4);
        return out + payload;
    };
    std::string const bytes = level("the level as recorded");
    ASSERT_TRUE(EnginePlatform().WriteFile("sandbox://mine/L.wumble", bytes.data(),
                                           static_cast<int>(bytes.size())));
    char hash[16];
    // The hash is taken from the file while it still holds the recorded bytes. Eight hex digits
    // and the terminator need 9 of the 16 characters.
    std::snprintf(hash, sizeof hash, "%08x",
                  static_cast<uint32_t>(HashLevelContent(String("sandbox://mine/L.wumble"))));
    gHeader["level_hash"] = hash;
    gHeader["level_copy"] = std::string("levels/") + hash + ".wumble";
    gHeader["level_file"] = "sandbox://mine/L.wumble";
    testing::internal::CaptureStdout();
    // The copy named in the header does not exist, so the level at level_file is hashed and, as it
    // matches level_hash, its bytes are returned.
    EXPECT_EQ(ReplayLevelCopy(), bytes);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("REPLAY   level: sandbox://mine/L.wumble (no copy beside the recording; "
                       "unchanged since)"),
              std::string::npos)
        << out;
    EXPECT_TRUE(gReplayOutcome.empty()) << gReplayOutcome;

    // A level changed since, or a path outside the game's own files, is not played.
    std::string const changed = level("the level changed since");
    // The header keeps the old hash, so the same path now fails the comparison.
    ASSERT_TRUE(EnginePlatform().WriteFile("sandbox://mine/L.wumble", changed.data(),
                                           static_cast<int>(changed.size())));
    EXPECT_EQ(ReplayLevelCopy(), "");
    EXPECT_NE(gReplayOutcome.find("is missing"), std::string::npos) << gReplayOutcome;
    // Without this the message of the first refusal would satisfy the second check.
    gReplayOutcome.clear();
    gHeader["level_file"] = home.home + "/mine/L.wumble";
    EXPECT_EQ(ReplayLevelCopy(), "");
    EXPECT_NE(gReplayOutcome.find("is missing"), std::string::npos) << gReplayOutcome;
}

TEST(ReplayVerifyTest, FilesLargerThanAnyLevelOrRecordingAreRefusedUnread)
{
    Home home;
    ReplayResetState();
    gReplayNoExit = true;
    // Sparse files: reading them would cost hundreds of megabytes.
    std::string bigLevel = home.home + "/big.wumble";
    std::string bigRecording = home.home + "/big.vzdrec";
    for (std::string const& path : {bigLevel, bigRecording})
    {
        WriteFile(path, "x");
        // 300 << 20 is 314572800 bytes, far above both limits. The cast to off_t makes the shift
        // happen in the file size's own type.
        ASSERT_EQ(truncate(path.c_str(), off_t{300} << 20), 0);
    }
    setenv("QJT_REPLAY_LEVEL", bigLevel.c_str(), 1);
    EXPECT_EQ(ReplayLevelCopy(), "");
    // Home does not clear this variable, so left set it would redirect the level of later tests in
    // this process.
    unsetenv("QJT_REPLAY_LEVEL");
    EXPECT_NE(gReplayOutcome.find("REPLAY   level copy " + bigLevel +
                                  " is larger than any level (16777221 bytes at most)"),
              std::string::npos)
        << gReplayOutcome;

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReplayOpen(bigRecording.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    // The refusal is printed, not added to gReplayOutcome, and the equality also proves that
    // nothing else was printed.
    EXPECT_EQ(
        out, "REPLAY " + bigRecording + " is larger than any recording (16777216 bytes at most)\n");
}

TEST(ReplayVerifyTest, ResolutionHeaders)
{
    struct Case
    {
        char const* text;
        float width;
    } cases[] = {{"569x0", 0.0f}, {"569x320", 569.0f}, {"", 0.0f}, {"x", 0.0f}, {"-5x3", 0.0f}};
    for (Case const& c : cases)
    {
        // Resetting each round matters after 569x320: a rejected text would otherwise be checked
        // against the width left by the case before.
        ReplayResetState();
        ApplyReplayResolution(c.text);
        EXPECT_EQ(gReplayCameraWidth, c.width) << c.text;
    }
    ReplayResetState();
}

TEST(ReplayVerifyTest, AStallFailsAfter1201UpdatesWithoutProgress)
{
    ReplayResetState();
    // Must be set before the second check, or the failure would end the test process.
    gReplayNoExit = true;
    ReplayRecord t;
    t.kind = 'T';
    t.SetText("T 5");
    gReplayRecords.push_back(t);
    gReplayDriverFrame = 1200;
    // 1200 updates without progress are still allowed; the next one fails. The message quotes the
    // text of the pending record, and nothing was matched, hence the 0.
    ReplayCheckStall();
    EXPECT_TRUE(gReplayOutcome.empty());
    gReplayDriverFrame = 1201;
    ReplayCheckStall();
    EXPECT_NE(
        gReplayOutcome.find(
            "REPLAY   the replay stalled after 0 matched updates; the recording continues with "
            "\"T 5\""),
        std::string::npos);
    // There is no Home here to reset the shared replay state on leaving.
    ReplayResetState();
}
