// Hostile recordings: a real recording mutated byte by byte, cut, spliced and inflated goes
// through the loader; whatever loads is replayed on the level it claims to be of. Nothing may
// read outside its input, allocate from an unchecked count or crash; every refusal is one line.
#include <gtest/gtest.h>

#include <random>

#include "replay_test_support.h"

using namespace replaytest;

namespace
{

bool LoadQuietly(std::string const& bytes, std::string* printed)
{
    // Clears what the previous round loaded, so the checks on gReplayRecords see only this input.
    // The path set next is the name that a refusal prints.
    ReplayResetState();
    gReplayPath = "m.vzdrec";
    testing::internal::CaptureStdout();
    bool ok = LoadRecording3(bytes);
    *printed = testing::internal::GetCapturedStdout();
    return ok;
}

}  // namespace

TEST(RecordingRobustTest, MutatedRecordingsAreReadOrRefusedInOneLine)
{
    Home home;
    std::string original = ReadFile(replaytest::Record(home, WalkScript(620)));
    ASSERT_FALSE(original.empty());
    // A fixed seed gives the same sequence of draws on every run.
    std::mt19937 rng(20261216);
    int loaded = 0;
    for (int round = 0; round < 3000; round++)
    {
        std::string bytes = original;
        // Each of the five kinds of damage gets 600 of the 3000 rounds.
        int kind = round % 5;
        if (kind == 0)
        {
            // The limit is drawn again on every pass: the first pass always runs and a fifth never
            // can, so one to four bytes are overwritten.
            for (int i = 0; i < 1 + static_cast<int>(rng() % 4); i++)
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
        }
        else if (kind == 1)
        {
            // The new length runs from 0 to one less than the old, so an empty input can come up
            // too.
            bytes.resize(rng() % bytes.size());
        }
        else if (kind == 2)
        {
            size_t at = rng() % bytes.size();
            // Copies up to 40 bytes from elsewhere in the recording; substr stops at the end, so
            // the piece may be shorter.
            bytes.insert(at, bytes.substr(rng() % bytes.size(), 1 + rng() % 40));
        }
        else if (kind == 3)
        {
            // A huge varint somewhere: counts, lengths, update numbers.
            size_t at = rng() % bytes.size();
            bytes.insert(at, std::string("\xff\xff\xff\xff\x0f", 5));
        }
        else
        {
            // Flipping a bit always changes the byte, whereas the random overwrite of kind 0 may
            // put the same value back.
            bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
        }
        std::string printed;
        bool ok = LoadQuietly(bytes, &printed);
        if (!ok)
        {
            // rfind with position 0 matches only at the very start, so nothing may be printed
            // before the refusal.
            EXPECT_EQ(printed.rfind("REPLAY m.vzdrec", 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
            continue;
        }
        loaded++;
        // An ASSERT, since the next checks read the first and last record and need the list not to
        // be empty.
        ASSERT_FALSE(gReplayRecords.empty());
        EXPECT_EQ(gReplayRecords[0].kind, 'S');
        EXPECT_EQ(gReplayRecords.back().kind, 'X');
        // Ties the number of records to the size of the input, so a forged count in a small file
        // cannot grow the list without limit.
        EXPECT_LE(gReplayRecords.size(), 4 * MaxSegmentUpdates(bytes.size()) + 64);
    }
    // If every mutation were refused, the checks on loaded records would never have run.
    EXPECT_GT(loaded, 0);
}

TEST(RecordingRobustTest, LoadedMutationsReplayToAVerdict)
{
    Home home;
    std::string path = replaytest::Record(home, WalkScript(300));
    std::string original = ReadFile(path);
    std::mt19937 rng(7);
    int verdicts = 0;
    for (int round = 0; round < 40; round++)
    {
        std::string bytes = original;
        bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
        std::string mutated = home.folder + "/mutated.vzdrec";
        WriteFile(mutated, bytes);
        // Output is captured only to keep it out of the test log; the verdict comes from the
        // return value. Each capture has to be ended before the next one starts.
        testing::internal::CaptureStdout();
        std::string report = Replay(mutated, 400);
        testing::internal::GetCapturedStdout();
        if (report == "open failed") continue;
        // Either a verdict, or a replay still waiting (a stretch that asks for a save).
        if (!report.empty())
        {
            verdicts++;
            EXPECT_TRUE(report.rfind("REPLAY PASSED", 0) == 0 ||
                        report.rfind("REPLAY FAILED", 0) == 0)
                << report;
        }
        setenv("VZD_RECORDINGS", home.folder.c_str(), 1);
    }
    EXPECT_GT(verdicts, 0);
}

TEST(RecordingRobustTest, HostileTextRecordings)
{
    std::mt19937 rng(11);
    // Record words are mixed with numbers that do not fit 32 bits, such as -2147483649, one below
    // the smallest int32_t.
    std::string words[] = {
        "S",           "T",           "E",  "RESTORE", "DIRMOD",     "END", "save", "between",
        "-2147483649", "99999999999", "0x", "-",       "ffffffffff", "\r",  "=",    " "};
    for (int round = 0; round < 500; round++)
    {
        // The opening is well formed, so the random lines after it are what gets tested, and the
        // text is expected to load in every round.
        std::string text = "QJTREC 2\nseed=1\nBEGIN\nS\n";
        for (int line = 0; line < 20; line++)
        {
            int n = static_cast<int>(rng() % 8);
            for (int w = 0; w < n; w++) text += words[rng() % std::size(words)] + " ";
            text += rng() % 3 ? "\n" : "\r\n";
        }
        // Ten of the 500 rounds end in a line of at least 9000 characters with no line break.
        if (round % 50 == 0) text += std::string(9000, 'x');
        ReplayResetState();
        gReplayPath = "t.rec";
        testing::internal::CaptureStdout();
        bool ok = ReadTextRecording(text);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        EXPECT_EQ(gReplayRecords[0].kind, 'S');
    }
    ReplayResetState();
}
