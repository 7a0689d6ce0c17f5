// The recording on disk while the run goes on: what a crash at any moment leaves behind is a
// whole recording of the run so far, written when the level starts, every 250 updates, at
// every save and at the end of the update that wins; a resume whose recording is gone or was
// cut before its save goes on in a new recording, and says so.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/zarn_string_std.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

std::string OpenPath(Home const& home)
{
    return home.folder + "/" + Rec3OpenName().c();
}

// The segments of the file at path (none when it is missing).
std::vector<Field> Segments(std::string const& path)
{
    std::string bytes = ReadFile(path);
    return bytes.empty() ? std::vector<Field>() : All(Fields(bytes), 3);
}

// A segment end's field (1 reason, 2 updates, 5 won).
uint64_t EndField(Field const& segment, int number)
{
    std::vector<Field> fields = Fields(segment.bytes);
    Field const* end = One(fields, 11);
    if (!end) return ~uint64_t{0};
    std::vector<Field> endFields = Fields(end->bytes);
    Field const* f = One(endFields, number);
    return f ? f->value : 0;
}

// A field of the open recording's first segment end as the disk has it (all ones when the file
// or its segment is missing).
uint64_t OnDisk(Home const& home, int number)
{
    std::vector<Field> s = Segments(OpenPath(home));
    return s.empty() ? ~uint64_t{0} : EndField(s[0], number);
}

// The save numbers of a segment's save events.
std::vector<uint64_t> SaveEvents(Field const& segment)
{
    std::vector<uint64_t> saves;
    for (Field const& e : All(Fields(segment.bytes), 9))
    {
        std::vector<Field> ev = Fields(e.bytes);
        if (One(ev, 2) && One(ev, 2)->value == 4) saves.push_back(One(ev, 3)->value);
    }
    return saves;
}

// A bot that walks and, at one update, reports a win from inside the tick, as the goal item
// does.
class WinningBot : public RecorderBot
{
public:
    explicit WinningBot(int winAt) : winAt(winAt) {}
    uint32_t Actions(World* world) override
    {
        if (at++ == winAt) RecorderEvent(world, "win");
        return 2;
    }
    bool TakesWins() override { return false; }
    int winAt;
    int at = 0;
};

}  // namespace

TEST(RecordingOnDiskTest, TheFileStandsFromTheFirstUpdateAndGrowsWithPlayAndSaves)
{
    Home home;
    std::string crashCopy = home.home + "/crash/20250101-000000-000_TESTLEVEL.vzdrec";
    {
        ScriptBot bot(WalkScript(600));
        RecorderSetBot(&bot);
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        std::vector<Field> s = Segments(OpenPath(home));
        ASSERT_EQ(s.size(), 1u) << "written as the level starts";
        EXPECT_EQ(EndField(s[0], 2), 0u);

        t.Run(249);
        EXPECT_EQ(OnDisk(home, 2), 0u);
        t.Run(1);
        EXPECT_EQ(OnDisk(home, 2), 250u);
        EXPECT_EQ(OnDisk(home, 1), 2u) << "closed as though the player had left";
        // What a crash now would leave behind.
        std::filesystem::create_directories(home.home + "/crash");
        WriteFile(crashCopy, ReadFile(OpenPath(home)));
        t.Run(120);
        EXPECT_EQ(OnDisk(home, 2), 250u);

        // A save between updates reaches the disk with it.
        int number = 0;
        RecorderSaveIdentity(&number);
        RecorderSaved(String("sandbox://s1.sav"));
        s = Segments(OpenPath(home));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(EndField(s[0], 2), 370u);
        EXPECT_EQ(SaveEvents(s[0]), (std::vector<uint64_t>{1}));
        RecorderSetBot(nullptr);
    }
    // What the crash would have left verifies for what it holds.
    std::string report = Replay(crashCopy);
    EXPECT_NE(report.find("REPLAY PASSED"), std::string::npos) << report;
    EXPECT_NE(report.find("250 updates matched"), std::string::npos) << report;
}

TEST(RecordingOnDiskTest, TheUpdateThatWinsWritesTheWonRun)
{
    Home home;
    WinningBot bot(40);
    RecorderSetBot(&bot);
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        t.Run(40);
        EXPECT_EQ(OnDisk(home, 5), 0u);
        t.Run(1);
        EXPECT_EQ(OnDisk(home, 5), 1u) << "won, on disk at the end of the winning update";
        EXPECT_EQ(OnDisk(home, 1), 1u);
        EXPECT_EQ(OnDisk(home, 2), 41u);
    }
    RecorderSetBot(nullptr);
}

TEST(RecordingOnDiskTest, AResumeAfterACrashGoesOnInTheFileTheSaveNames)
{
    Home home;
    std::string name;
    std::string atCrash;
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        t.Run(30);
        int number = 0;
        RecorderSaveIdentity(&number);
        RecorderSaved(String("sandbox://s.sav"));
        t.Run(100);
        name = Rec3OpenName().c();
        atCrash = ReadFile(OpenPath(home));
    }
    // The crash: the process ends without ending the segment.
    WriteFile(home.folder + "/" + name, atCrash);
    Rec3ResetForTesting();
    {
        gametest::TextWorld t(LevelRows(), 2);
        InstallRecorder();
        RecorderLoadedIdentity(FromStdString(name), 1);
        RecorderLevelResumed(t.world);
        EXPECT_EQ(std::string(Rec3OpenName().c()), name);
        std::vector<Field> s = Segments(home.folder + "/" + name);
        ASSERT_EQ(s.size(), 2u) << "the resumed segment is on disk at once";
        EXPECT_EQ(One(Fields(s[1].bytes), 1)->value, 1u);
        int number = 0;
        EXPECT_EQ(std::string(RecorderSaveIdentity(&number).c()), name);
        EXPECT_EQ(number, 2);
    }
}

TEST(RecordingOnDiskTest, AResumeWithoutItsRecordingStartsANewOneAndSaysSo)
{
    struct Case
    {
        char const* what;
        bool remove;  // else the file is cut back to before the save
    };
    Case const cases[] = {{"the recording is gone", true},
                          {"the recording was cut before the save", false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Home home;
        std::string name;
        std::string beforeSave;
        {
            gametest::TextWorld t(LevelRows(), 2);
            Rec3SetClockForTesting(int64_t{1700000000000000});
            StartLevel(t);
            t.Run(20);
            beforeSave = ReadFile(OpenPath(home));
            int number = 0;
            RecorderSaveIdentity(&number);
            RecorderSaved(String("sandbox://s.sav"));
            name = Rec3OpenName().c();
        }
        if (c.remove)
            std::filesystem::remove(home.folder + "/" + name);
        else
            WriteFile(home.folder + "/" + name, beforeSave);
        Rec3ResetForTesting();
        Rec3SetClockForTesting(int64_t{1700000100000000});
        {
            gametest::TextWorld t(LevelRows(), 2);
            InstallRecorder();
            RecorderLoadedIdentity(FromStdString(name), 1);
            testing::internal::CaptureStdout();
            RecorderLevelResumed(t.world);
            std::string out = testing::internal::GetCapturedStdout();
            std::string fresh = Rec3OpenName().c();
            ASSERT_FALSE(fresh.empty());
            EXPECT_NE(fresh, name);
            EXPECT_NE(out.find("Level: recording " + name +
                               " does not hold save 1; the rest of "
                               "the run is recorded in " +
                               fresh),
                      std::string::npos)
                << out;
            // Its first segment begins at the restore of that save.
            std::vector<Field> s = Segments(home.folder + "/" + fresh);
            ASSERT_EQ(s.size(), 1u);
            EXPECT_EQ(One(Fields(s[0].bytes), 1)->value, 1u);
            // Later saves name it and number on from the restored save.
            int number = 0;
            EXPECT_EQ(std::string(RecorderSaveIdentity(&number).c()), fresh);
            EXPECT_EQ(number, 2);
            RecorderSaved(String("sandbox://s.sav"));
            t.Run(10);
        }
        Rec3SetClockForTesting(0);
    }
}

TEST(RecordingOnDiskTest, AFolderThatCannotBeWrittenIsSaidOnceAndAskedByTheWonScreen)
{
    Home home;
    // The recordings folder's place is taken by a file: nothing can be written there.
    WriteFile(home.folder, "not a folder");
    gametest::TextWorld t(LevelRows(), 2);
    testing::internal::CaptureStdout();
    StartLevel(t);
    t.Run(600);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Rec3WriteFailed());
    std::string line =
        "Recording: " + OpenPath(home) + " could not be written; this run is not being recorded";
    size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "said once";
    // Once the folder can be written again, the next write puts the whole run there.
    std::filesystem::remove(home.folder);
    t.Run(250);
    EXPECT_FALSE(Rec3WriteFailed());
    EXPECT_EQ(OnDisk(home, 2), 750u);
}
