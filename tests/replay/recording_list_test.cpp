// The player's own recordings: the summary of a recorded run, the folder's order and limit, the
// level lookup and which recorded level paths may be read at all.
#include <gtest/gtest.h>

#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "levels/level_loading.h"
#include "replay/recording_list.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{
// Writes through the platform, which makes the missing folders.
void Put(std::string const& path, std::string const& bytes)
{
    ASSERT_TRUE(
        EnginePlatform().WriteFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size())))
        << path;
}

// Older-form level bytes: version 16, an empty root chunk with an empty header child, then the
// payload (the part the content hash covers).
std::string OlderLevel(std::string const& payload)
{
    std::string out;
    for (uint32_t v : {16u, 0u, 1u, 0u, 0u})
        out += std::string(reinterpret_cast<char const*>(&v), 4);
    return out + payload;
}
}  // namespace

TEST(RecordingListTest, ARecordedRunIsSummedUpFromItsHeaderAndLastSegmentEnd)
{
    Home home;
    Rec3SetClockForTesting(int64_t{1767614400123} * 1000);
    std::string path = Record(home, WalkScript(300));
    Rec3SetClockForTesting(0);
    RecordingSummary s;
    ASSERT_TRUE(ReadRecordingSummary(ReadFile(path), s));
    EXPECT_EQ(s.title, "TESTLEVEL");
    EXPECT_EQ(s.levelFile, kLevelPath);
    EXPECT_TRUE(s.hasLevelHash);
    EXPECT_EQ(s.started, 1767614400123);
    EXPECT_FALSE(s.won);
    EXPECT_EQ(s.deaths, 0);
}

TEST(RecordingListTest, TheRunsTimeIsTheLevelTimerTheWonScreenShows)
{
    // A won run of 1168 updates on the level's timer that took 2276 updates with its pauses:
    // the list shows the level's own time, as the won screen and the best times do.
    std::string const header = Pb().Bytes(7, "SHORTBOSSY").Fixed(3, 0x1234).out;
    struct Case
    {
        char const* what;
        std::string end;
        int32_t time;
    };
    Case const cases[] = {
        {"timer and updates", Pb().V(1, 1).V(3, 1168).V(5, 1).V(6, 2276).out, 1168},
        {"a file without a timer", Pb().V(1, 1).V(5, 1).V(6, 2276).out, 2276},
        {"a file without updates", Pb().V(1, 1).V(3, 1168).V(5, 1).out, 1168},
    };
    for (Case const& c : cases)
    {
        std::string bytes = Pb().V(1, 4).Bytes(2, header).Bytes(3, Pb().Bytes(11, c.end).out).out;
        RecordingSummary s;
        ASSERT_TRUE(ReadRecordingSummary(bytes, s)) << c.what;
        EXPECT_EQ(s.ticks, c.time) << c.what;
        EXPECT_TRUE(s.won) << c.what;
    }
}

TEST(RecordingListTest, AnOwnLevelsRunIsTitledWithTheLevelsNameAsWritten)
{
    Home home;
    {
        gametest::TextWorld t(LevelRows(), 2);
        gPhysicsRand.Seed(kSeed);
        InstallRecorder();
        RecorderLevelStarted(t.world, String("sandbox://EXTRALEVELS64\\My level 1.zibble"), false);
        for (int i = 0; i < 10; i++) t.Tick();
    }
    std::string file = Rec3LastFinished().c();
    EXPECT_NE(file.find("_My_level_1.vzdrec"), std::string::npos) << file;
    RecordingSummary s;
    ASSERT_TRUE(ReadRecordingSummary(ReadFile(home.folder + "/" + file), s));
    EXPECT_EQ(s.title, "My level 1");
}

TEST(RecordingListTest, NewestFirstAtMostTheLimitAndTheLevelFoundBesideOrWhereRecorded)
{
    Home home;
    std::string bytes = ReadFile(Record(home, WalkScript(60)));
    RecordingSummary s;
    ASSERT_TRUE(ReadRecordingSummary(bytes, s));
    std::string folder = home.home + "/mine";
    for (char const* name : {"20250101-000000-000_a.vzdrec", "20270101-000000-000_c.vzdrec",
                             "20260101-000000-000_b.vzdrec", "20240101-000000-000_z.vzdrec"})
        Put(folder + "/" + name, bytes);
    std::vector<RecordingSummary> list = ListRecordings(FromStdString(folder), 3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].file, "20270101-000000-000_c.vzdrec");
    EXPECT_EQ(list[1].file, "20260101-000000-000_b.vzdrec");
    EXPECT_EQ(list[2].file, "20250101-000000-000_a.vzdrec");
    EXPECT_FALSE(list[0].watchable) << "the text world's level is no file";
    EXPECT_TRUE(ListRecordings(String("")).empty()) << "recording off";
    EXPECT_TRUE(ListRecordings(FromStdString(home.home + "/none")).empty());

    // The level copy beside the recording counts only while it still has the recorded hash.
    char copy[64];
    std::snprintf(copy, sizeof copy, "/levels/%08x.wumble", s.levelHash);
    Put(folder + copy, OlderLevel("another level now"));
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "");
    // A recorded sandbox path whose content has the recorded hash is found.
    Put("sandbox://lv/x.wumble", OlderLevel("the level"));
    int hash = HashLevelContent(String("sandbox://lv/x.wumble"));
    ASSERT_NE(static_cast<uint32_t>(hash), s.levelHash);
    s.levelFile = "sandbox://lv/x.wumble";
    s.levelHash = static_cast<uint32_t>(hash);
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "sandbox://lv/x.wumble");
    s.levelFile = "sandbox://lv/../lv/x.wumble";
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "");
}

// An own level renamed after the run keeps the run watchable while its content is unchanged:
// the level is found by its content beside the recorded path; changed content is not taken.
TEST(RecordingListTest, ARenamedOwnLevelIsFoundByItsContent)
{
    Home home;
    std::string bytes = ReadFile(Record(home, WalkScript(20)));
    RecordingSummary s;
    ASSERT_TRUE(ReadRecordingSummary(bytes, s));
    std::string folder = home.home + "/runs";
    Put("sandbox://own/Castle.wumble", OlderLevel("castle"));
    Put("sandbox://own/Other.wumble", OlderLevel("another"));
    s.levelFile = "sandbox://own/Castle.wumble";
    s.levelHash = static_cast<uint32_t>(HashLevelContent(String("sandbox://own/Castle.wumble")));
    ASSERT_EQ(RecordingLevelPath(FromStdString(folder), s), "sandbox://own/Castle.wumble");

    ASSERT_TRUE(
        EnginePlatform().RenameFile("sandbox://own/Castle.wumble", "sandbox://own/Keep.wumble"));
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "sandbox://own/Keep.wumble");
    // Edited after the rename: no longer the level the run was played on.
    Put("sandbox://own/Keep.wumble", OlderLevel("castle, changed"));
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "");
    // Only the own levels' folders are searched: a data:// path is never looked beside.
    s.levelFile = "data://own/Castle.wumble";
    EXPECT_EQ(RecordingLevelPath(FromStdString(folder), s), "");
}

TEST(RecordingListTest, OnlyDataAndSandboxPathsOfPlainNamesAreRead)
{
    struct Case
    {
        std::string path;
        bool ok;
    };
    for (Case const& c : std::vector<Case>{
             {"data://NOVICELEVEL.wumble", true},
             {"sandbox://EXTRALEVELS64\\My level.zibble", true},
             {"sandbox://EXTRALEVELS64/My level.zibble", true},
             {"sandbox://downloaded.zibble", true},
             {"", false},
             {"data://", false},
             {"/etc/passwd", false},
             {"levels/x.wumble", false},
             {"home://x.wumble", false},
             {"cache://x.wumble", false},
             {"DATA://x.wumble", false},
             {"sandbox://../x.wumble", false},
             {"sandbox://a/../../x.wumble", false},
             {"sandbox://EXTRALEVELS64\\..\\x.zibble", false},
             {"sandbox://./x.wumble", false},
             {"sandbox:///etc/passwd", false},
             {"sandbox://a//x.wumble", false},
             {"sandbox://x.wumble/", false},
             {"sandbox://c:x.wumble", false},
             {"sandbox://data://x.wumble", false},
             {"sandbox://x\n.wumble", false},
             {std::string("sandbox://x\0y.wumble", 20), false},
         })
        EXPECT_EQ(IsReadableLevelPath(c.path), c.ok) << c.path;
}

TEST(RecordingListTest, TheListedFolderStaysWhileTheViewerPlaysButNotWhileAReplayIsVerified)
{
    Home home;
    unsetenv("VZD_RECORDINGS");
    EXPECT_STREQ(Rec3ListFolder().c(), "sandbox://recordings");
    gReplayOn = true;
    gViewer = true;
    EXPECT_STREQ(Rec3ListFolder().c(), "sandbox://recordings");
    EXPECT_STREQ(Rec3Folder().c(), "") << "nothing is recorded meanwhile";
    gViewer = false;
    EXPECT_STREQ(Rec3ListFolder().c(), "");
    setenv("VZD_RECORDINGS", home.folder.c_str(), 1);
    EXPECT_STREQ(Rec3ListFolder().c(), home.folder.c_str());
    ReplayResetState();
}
