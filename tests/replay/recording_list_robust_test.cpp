// Hostile recordings through the list's summary reader: a real recording mutated, cut and
// crafted with wrong wire types and lengths is read or refused, never read outside its bytes,
// and the replay module's shared state (a running viewer's or verifier's) is never touched. A
// folder holding a pipe, a device and a folder under recording names is listed without
// blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "engine/zarn_string_std.h"
#include "replay/recording_list.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

// The callers pass the same summary to one read after another, so a refused read must also clear
// what an earlier successful one left in it.
void ExpectEmpty(RecordingSummary const& s, std::string const& what)
{
    EXPECT_TRUE(s.title.empty() && s.levelFile.empty() && !s.hasLevelHash && s.started == 0 &&
                !s.won && s.ticks == 0 && s.deaths == 0)
        << what;
}

}  // namespace

// Marker values are put into the replay globals first. Then every prefix of a real recording, 3000
// random mutations and a table of crafted files go through ReadRecordingSummary, and the markers
// are compared at the end.
TEST(RecordingListRobustTest, HostileBytesAreReadOrRefusedAndLeaveTheReplayStateAlone)
{
    Home home;
    std::string original = ReadFile(replaytest::Record(home, WalkScript(620)));
    // The mutations below take random numbers modulo the size, so an empty file would mean a
    // division by zero.
    ASSERT_FALSE(original.empty());
    RecordingSummary s;
    ASSERT_TRUE(ReadRecordingSummary(original, s));
    EXPECT_EQ(s.levelFile, kLevelPath);

    // What a viewer or the verifier holds while the list is read.
    ReplayResetState();
    gHeader["title"] = "the viewer's";
    gReplayRecords.resize(3);
    gReplayPath = "watched.vzdrec";

    // Tries every proper prefix, the empty one included. A cut that falls between two fields can
    // still be a readable file, so success is accepted and only a refusal is checked.
    for (size_t cut = 0; cut < original.size(); cut++)
    {
        std::string bytes = original.substr(0, cut);
        if (!ReadRecordingSummary(bytes, s)) ExpectEmpty(s, "cut at " + std::to_string(cut));
    }
    // The standard fixes the output of mt19937, so a constant seed repeats the same rounds and a
    // failing round number can be run again.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 3000; round++)
    {
        std::string bytes = original;
        switch (round % 4)
        {
        case 0:
            // The bound is drawn anew on each pass, which gives one to four changed bytes. These
            // draws are part of the sequence, so altering them alters all later rounds.
            for (int i = 0; i < 1 + static_cast<int>(rng() % 4); i++)
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
            break;
        case 1:
        {
            // A length or count claimed far past the end.
            size_t at = rng() % bytes.size();
            // The five bytes are the varint for 0xffffffff, put in place of one byte; where a
            // length stood, it now claims 4294967295 bytes.
            bytes.replace(at, 1, std::string("\xff\xff\xff\xff\x0f", 5));
            break;
        }
        case 2:
        {
            size_t from = rng() % bytes.size();
            // Joins a front part to a tail taken from another random place, so a stretch is
            // skipped or repeated and lengths no longer fit their contents.
            bytes = bytes.substr(0, from) + bytes.substr(rng() % bytes.size());
            break;
        }
        default:
            // Pure noise of 1 to 64 bytes, with nothing of the recording left.
            bytes.resize(1 + rng() % 64);
            for (char& c : bytes) c = static_cast<char>(rng());
            break;
        }
        if (!ReadRecordingSummary(bytes, s)) ExpectEmpty(s, "round " + std::to_string(round));
    }

    struct Case
    {
        char const* name;
        std::string bytes;
        bool ok;
    };
    std::string const header = Pb().Bytes(7, "T").Bytes(9, "data://L.wumble").Fixed(3, 0x1234).out;
    // Each refused entry breaks one rule: a 64-bit varint has at most ten bytes, a fixed32 needs
    // four bytes and gets two, and field numbers 19000 to 19999 are reserved by protobuf. The last
    // entry stores -1 as ~0ull and must be read without letting a negative number out.
    std::vector<Case> const cases = {
        {"empty", "", false},
        {"no header", Pb().V(1, 4).out, false},
        {"format 5", Pb().V(1, 5).Bytes(2, header).out, false},
        {"no format", Pb().Bytes(2, header).out, false},
        {"format 3", Pb().V(1, 3).Bytes(2, header).out, true},
        {"header as a number", Pb().V(1, 4).V(2, 7).out, false},
        {"title as a number", Pb().V(1, 4).Bytes(2, Pb().V(7, 1).out).out, false},
        {"segment as a number", Pb().V(1, 4).Bytes(2, header).V(3, 1).out, false},
        {"segment end as a number", Pb().V(1, 4).Bytes(2, header).Bytes(3, Pb().V(11, 2).out).out,
         false},
        {"hash cut short", Pb().V(1, 4).Bytes(2, Pb().Key(3, 5).out + "ab").out, false},
        {"field 0", Pb().V(1, 4).Bytes(2, header).Key(0, 0).Varint(1).out, false},
        {"reserved field", Pb().V(1, 4).Bytes(2, header).V(19500, 1).out, false},
        {"wire type 3", Pb().V(1, 4).Bytes(2, header).Key(4, 3).out, false},
        {"eleven-byte varint",
         Pb().V(1, 4).Bytes(2, header).out + "\x20" + std::string(10, '\xff') + "\x01", false},
        {"header claims more than the file", Pb().V(1, 4).Key(2, 2).Varint(1000).out + header,
         false},
        {"negative start and counts",
         Pb().V(1, 4)
             .Bytes(2, header + Pb().V(18, ~0ull).out)
             .Bytes(3, Pb().Bytes(11, Pb().V(4, ~0ull).V(6, ~0ull).out).out)
             .out,
         true},
    };
    for (Case const& c : cases)
    {
        // The summary is reused from case to case, so a refusal right after the accepted "format
        // 3" also shows that old values are cleared.
        EXPECT_EQ(ReadRecordingSummary(c.bytes, s), c.ok) << c.name;
        if (!c.ok) ExpectEmpty(s, c.name);
        if (c.ok) EXPECT_TRUE(s.started >= 0 && s.ticks >= 0 && s.deaths >= 0) << c.name;
    }

    EXPECT_EQ(gHeader["title"], "the viewer's");
    EXPECT_EQ(gReplayRecords.size(), 3u);
    EXPECT_EQ(gReplayPath, "watched.vzdrec");
}

TEST(RecordingListRobustTest, PipesDevicesAndFoldersUnderRecordingNamesAreSkipped)
{
    Home home;
    std::string good = ReadFile(replaytest::Record(home, WalkScript(100)));
    std::string folder = home.home + "/odd";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Opening a pipe for reading blocks until a writer comes, and none ever does, so the lister
    // must find out the file type without a blocking open.
    ASSERT_EQ(mkfifo((folder + "/20260103-000000-000_pipe.vzdrec").c_str(), 0600), 0);
    // Reading /dev/zero to its end would never finish. The link gives the device a recording's
    // name.
    ASSERT_EQ(symlink("/dev/zero", (folder + "/20260102-000000-000_zero.vzdrec").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/20260104-000000-000_dir.vzdrec").c_str(), 0700), 0);
    // The good file has the oldest date of the four, so a newest-first listing has to get past all
    // three odd entries to reach it.
    WriteFile(folder + "/20260101-000000-000_good.vzdrec", good);
    std::vector<RecordingSummary> list = ListRecordings(FromStdString(folder));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].file, "20260101-000000-000_good.vzdrec");
    LocalRun run;
    // The same entries asked for by name must be refused too, not only left out of the list.
    EXPECT_EQ(FindLocalRun(FromStdString(folder), "20260103-000000-000_pipe.vzdrec", run),
              LocalRunFound::kNoSuchRecording);
    EXPECT_EQ(FindLocalRun(FromStdString(folder), "20260102-000000-000_zero.vzdrec", run),
              LocalRunFound::kNoSuchRecording);
}
