// Reading recordings into the replay records: the protobuf loader's expansion of segments, its
// header keys and every failure line; the text recording reader's lines and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "replay_test_support.h"

using namespace replaytest;

namespace
{

// A small valid header shared by the cases below, so that each of them varies only its segments or
// the format number.
std::string Header()
{
    return Pb().Bytes(1, "10.0").V(2, 1).Fixed(3, 0xabc).V(4, 1).Bytes(7, "T").V(12, 5).out;
}

// Puts the segments after the header as repeated field 3, in the order given. The format can be
// changed to provoke a refusal or to get the older input fields.
std::string File(std::vector<std::string> const& segments, uint64_t format = 4)
{
    Pb f;
    f.V(1, format).Bytes(2, Header());
    for (std::string const& s : segments) f.Bytes(3, s);
    return f.out;
}

// The contents of a segment's field 11. Reason 1 reads back as "won", 2 as "left" and 3 as
// "saved"; the second number is how many updates the segment expands to.
std::string End(uint64_t reason, uint64_t updates)
{
    return Pb().V(1, reason).V(2, updates).out;
}

// Loads bytes as "x.vzdrec" and returns what was printed.
bool Load(std::string const& bytes, std::string* printed = nullptr)
{
    // The globals are reset before the path is set, so nothing from an earlier load is left. The
    // path has to be there before loading because the failure lines quote it.
    ReplayResetState();
    gReplayPath = "x.vzdrec";
    testing::internal::CaptureStdout();
    bool ok = LoadRecording3(bytes);
    std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return ok;
}

// One letter per record gives the shape of a recording at a glance: "STTX" is a segment start, two
// updates and the end. E is an event, R a restore and D a name record.
std::string Kinds()
{
    std::string k;
    for (ReplayRecord const& r : gReplayRecords) k += r.kind;
    return k;
}

// The counterpart of Load for the text form. It calls the reader directly, so the choice by file
// name plays no part here.
bool ReadText(std::string const& text, std::string* printed = nullptr)
{
    ReplayResetState();
    gReplayPath = "t.rec";
    testing::internal::CaptureStdout();
    bool ok = ReadTextRecording(text);
    std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return ok;
}

}  // namespace

TEST(RecordingLoaderTest, FailureLines)
{
    // A few bytes that claim 2 to the 30th updates. The loader must refuse before expanding them,
    // or it would build over a billion records.
    std::string longSegment = Pb().Bytes(11, End(2, 1u << 30)).out;
    struct Case
    {
        std::string bytes;
        char const* line;
    } cases[] = {
        {"", "REPLAY x.vzdrec: format 0, which this game doesn't read (3 and 4)\n"},
        {File({}, 5), "REPLAY x.vzdrec: format 5, which this game doesn't read (3 and 4)\n"},
        {File({}), "REPLAY x.vzdrec has no recorded play\n"},
        {File({Pb().V(1, 3).Bytes(11, End(2, 1)).out}),
         "REPLAY x.vzdrec begins at the restore of save 3, whose run no recording holds; it "
         "can't be replayed\n"},
        {File({Pb().Bytes(12, "x").Bytes(11, End(2, 1)).out}),
         "REPLAY x.vzdrec has no recorded play\n"},
        {File({Pb().Packed(13, {1, 2}).Packed(14, {1}).out}),
         "REPLAY x.vzdrec: a segment's input or clock lists don't pair up\n"},
        {File({Pb().Packed(7, {1}).out}),
         "REPLAY x.vzdrec: a segment's input or clock lists don't pair up\n"},
        {std::string("\x08\x04\x12\x05", 4),
         "REPLAY x.vzdrec: not a readable recording (end of buffer exception)\n"},
        {std::string("\x00\x01", 2),
         "REPLAY x.vzdrec: not a readable recording (invalid tag exception)\n"},
        {std::string("\x0b\x01", 2),
         "REPLAY x.vzdrec: not a readable recording (unknown pbf field type exception)\n"},
        {std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),
         "REPLAY x.vzdrec: not a readable recording (varint too long exception)\n"},
        {File({longSegment}),
         "REPLAY x.vzdrec: a segment claims 1073741824 updates, more than a file of "},
        {File(std::vector<std::string>(40, Pb().Bytes(11, End(2, 2000)).out)),
         "REPLAY x.vzdrec: a segment claims 2000 updates, more than a file of "},
    };
    // The forty segments of the last case claim 80000 updates together, from a file of well under
    // a thousand bytes.
    for (Case const& c : cases)
    {
        std::string printed;
        EXPECT_FALSE(Load(c.bytes, &printed)) << c.line;
        // Compared as a prefix because the last two lines go on with text that isn't spelled out
        // here; the newline count then makes sure exactly one line was printed.
        EXPECT_EQ(printed.rfind(c.line, 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

TEST(RecordingLoaderTest, ASecondSegmentFailingKeepsTheFirstsRecords)
{
    std::string first = Pb().Bytes(11, End(4, 2)).out;
    // Deltas without masks make this segment fail. Not even its restore record is added, but the
    // first segment's records stay, so a caller has to go by the return value and not by whether
    // records exist.
    std::string second = Pb().V(1, 1).Packed(13, {0}).out;
    EXPECT_FALSE(Load(File({first, second})));
    EXPECT_EQ(Kinds(), "STTX");
}

TEST(RecordingLoaderTest, HeaderKeys)
{
    Pb h;
    // Values outside the known sets are used on purpose: level source 7 has to come out as
    // "unknown". Negative numbers are sign-extended to 64 bits, as a protobuf int32 is.
    h.V(2, 1)
        .Fixed(3, 0x1234abcd)
        .V(4, 7)
        .V(5, static_cast<uint64_t>(int64_t{-3}))
        .V(6, 42)
        .Bytes(7, "title");
    h.Bytes(8, "me").Bytes(9, "data://X.wumble").V(10, 1).V(11, static_cast<uint64_t>(int64_t{-1}));
    // Field 18 is in milliseconds and is cut to whole seconds, so the 999 doesn't round the time
    // up to 22:13:21.
    h.V(12, static_cast<uint64_t>(int64_t{-5}))
        .V(13, 569)
        .V(15, 1)
        .V(18, 1700000000999)
        .Bytes(19, "left");
    std::string file = Pb().V(1, 4).Bytes(2, h.out).Bytes(3, Pb().Bytes(11, End(1, 1)).out).out;
    ASSERT_TRUE(Load(file));
    ReplayHeaderMap expected = {
        {"physics_version", "1"},
        {"level_hash", "1234abcd"},
        {"level_copy", "levels/1234abcd.wumble"},
        {"level_source", "unknown"},
        {"level_id", "-3"},
        {"plaz_id", "42"},
        {"title", "title"},
        {"author", "me"},
        {"level_file", "data://X.wumble"},
        {"level_version", "old"},
        {"game_type", "-1"},
        {"seed", "-5"},
        {"touch_controls", "1"},
        {"started", "2023-11-14T22:13:20+0000"},
        {"format", "4"},
        {"resumed", "0"},
    };
    // The whole map is compared, so an unexpected extra key fails as well as a missing one.
    EXPECT_EQ(gHeader, expected);  // field 13 without 14: no resolution
    EXPECT_TRUE(gReplayActions);

    Pb h2;
    h2.V(4, 2).V(13, 569).V(14, 320);
    // Without a segment the load fails, but the header has been read by then and its keys remain
    // to be checked.
    ASSERT_FALSE(Load(Pb().V(1, 3).Bytes(2, h2.out).out));
    EXPECT_EQ(gHeader["level_source"], "plazzo");
    EXPECT_EQ(gHeader["resolution"], "569x320");
    EXPECT_EQ(gHeader["format"], "3");
}

TEST(RecordingLoaderTest, InputsExpandIntoHeldAndPressedMasks)
{
    // Fields 2 and 3 are the counters just before the segment, so the first update is 99 + 1 = 100
    // and its appUpdates is 100 + 1 = 101.
    std::string seg = Pb().V(2, 99)
                          .V(3, 100)
                          .Packed(13, {2, 0, 3})
                          .Packed(14, {1, 5, 4})
                          .Bytes(11, End(2, 6))
                          .out;
    ASSERT_TRUE(Load(File({seg})));
    ASSERT_EQ(Kinds(), "STTTTTTX");
    // Deltas {2, 0, 3} place masks 1 and 5 both at update 2 and mask 4 at update 5. Bits 1 and 4
    // go down in update 2, so pressed is 5 there. Going from 5 to 4 only releases a bit, so
    // pressed stays 0.
    uint32_t held[6] = {0, 0, 5, 5, 5, 4};
    uint32_t pressed[6] = {0, 0, 5, 0, 0, 0};
    for (int u = 0; u < 6; u++)
    {
        ReplayRecord const& t = gReplayRecords[1 + u];
        EXPECT_EQ(t.update, 100 + u);
        EXPECT_EQ(t.actions, held[u]) << u;
        EXPECT_EQ(t.pressed, pressed[u]) << u;
        EXPECT_EQ(t.appUpdates, 101 + u);
        EXPECT_EQ(RecordLine(t), "T " + std::to_string(100 + u));
    }
    EXPECT_EQ(gReplayRecords.back().Text(), "END left");

    // The same inputs in fields 5 and 6, in a format 3 file: the same records, key masks.
    std::vector<ReplayRecord> four = gReplayRecords;
    std::string old =
        Pb().V(2, 99).V(3, 100).Packed(5, {2, 0, 3}).Packed(6, {1, 5, 4}).Bytes(11, End(2, 6)).out;
    ASSERT_TRUE(Load(File({old}, 3)));
    // Fields 5 and 6 carry key masks and not action masks; the flag tells the two apart, since the
    // numbers alone can't.
    EXPECT_FALSE(gReplayActions);
    ASSERT_EQ(gReplayRecords.size(), four.size());
    for (size_t i = 0; i < four.size(); i++) EXPECT_EQ(gReplayRecords[i].actions, four[i].actions);

    // A first delta of 0: pressed equals held.
    ASSERT_TRUE(Load(File({Pb().Packed(13, {0}).Packed(14, {3}).Bytes(11, End(2, 1)).out})));
    // Nothing is held before the first update, so both bits of mask 3 count as newly pressed.
    EXPECT_EQ(gReplayRecords[1].pressed, 3u);
}

TEST(RecordingLoaderTest, ClockSkipsKeyframesAndZoom)
{
    Pb seg;
    // The first list places the skip at update 4 and the second gives its size. The clock runs 101
    // to 104, then 105 + 2 = 107, and goes on by ones from there.
    seg.V(3, 100).Packed(7, {4}).Packed(8, {4});  // zigzag 4 is +2
    // A keyframe's number counts finished updates, so 10 belongs to the tenth update, u == 9. The
    // segment has 11 updates, so 0 and 12 match none of them and are dropped.
    seg.Bytes(10, Keyframe(10, 7, 1))
        .Bytes(10, Keyframe(10, 8, 2))
        .Bytes(10, Keyframe(0, 1, 1))
        .Bytes(10, Keyframe(12, 1, 1));
    Pb zoom1, zoom2;
    zoom1.V(1, 3).V(2, 7);
    // 0x3f000000 is 0.5f and 0x3f400000 in the second event is 0.75f. Both fall in update 3, and
    // the later one must win.
    zoom1.Fixed(5, 0x3f000000);
    zoom2.V(1, 3).V(2, 7).Fixed(5, 0x3f400000);
    seg.Bytes(9, zoom1.out).Bytes(9, zoom2.out).Bytes(11, End(2, 11));
    // Field 4 is the keyframe of the segment's start and goes to the 'S' record. It is written
    // after the end message here, so the loader can't depend on the order of the fields.
    seg.Bytes(4, Keyframe(0, 33, 0xdead));
    ASSERT_TRUE(Load(File({seg.out})));
    EXPECT_TRUE(gReplayRecords[0].hasKeyframe);
    EXPECT_EQ(gReplayRecords[0].keyframeTimer, 33);
    int32_t app[6] = {101, 102, 103, 104, 107, 108};
    for (int u = 0; u < 6; u++) EXPECT_EQ(gReplayRecords[1 + u].appUpdates, app[u]) << u;
    for (int u = 0; u < 11; u++)
    {
        ReplayRecord const& t = gReplayRecords[1 + u];
        EXPECT_EQ(t.hasKeyframe, u == 9) << u;
        EXPECT_EQ(t.hasZoom, u == 3) << u;
    }
    EXPECT_EQ(gReplayRecords[10].keyframeTimer, 8);  // the later of two keyframes wins
    EXPECT_EQ(gReplayRecords[4].Zoom(), 0.75f);
}

TEST(RecordingLoaderTest, EventsInsideAndBetweenUpdates)
{
    // Zero values are left out, as protobuf writers commonly do, so the reader has to take a
    // missing field as 0. The last argument places the event: 0 inside the update, 1 after it, 2
    // before the first one.
    auto event = [](uint64_t update, uint64_t kind, uint64_t value, uint64_t after) {
        Pb e;
        e.V(1, update).V(2, kind);
        if (value) e.V(3, value);
        if (after) e.V(4, after);
        return e.out;
    };
    Pb seg;
    seg.V(2, 99);
    // The event of update 7 comes first in the file, yet its record must follow T 107: events are
    // placed by their update, not by file order.
    seg.Bytes(9, event(7, 4, 2, 1)).Bytes(9, event(3, 3, 0, 0)).Bytes(9, event(3, 5, 1000, 0));
    // Update 8 lies past the last of the eight updates, 0 to 7, so this event leaves no record.
    // Neither does the event of kind 5 in update 3.
    seg.Bytes(9, event(3, 4, 1, 0)).Bytes(9, event(8, 2, 0, 0)).Bytes(9, event(0, 4, 9, 2));
    seg.Bytes(11, End(3, 8));
    ASSERT_TRUE(Load(File({seg.out})));
    std::vector<std::string> texts;
    // Of the update records only 103 and 107 are kept, enough to show that an inside event stands
    // before its update and a between event after it.
    for (ReplayRecord const& r : gReplayRecords)
        if (r.kind != 'T' || r.update == 103 || r.update == 107) texts.push_back(RecordLine(r));
    EXPECT_EQ(texts, (std::vector<std::string>{"start of segment", "E 100 save 9 between",
                                               "E 103 win", "E 103 save 1 inside", "T 103", "T 107",
                                               "E 107 save 2 between", "END saved"}));
    EXPECT_EQ(gReplayRecords[1].Where(), "between");
    EXPECT_EQ(gReplayRecords[1].saveNumber, 9);
}

TEST(RecordingLoaderTest, SegmentsWithoutUpdatesRestoresAndNames)
{
    // No end message: 'S' then 'X' with reason unknown.
    ASSERT_TRUE(Load(File({Pb().V(2, 1).out})));
    // A missing end message counts as zero updates, and the segment still gets its closing record.
    EXPECT_EQ(Kinds(), "SX");
    EXPECT_EQ(gReplayRecords[1].Text(), "END unknown");
    ASSERT_TRUE(Load(File(
        {Pb().Bytes(11, End(9, 0)).out, Pb().V(1, 3).Bytes(12, "xy").Bytes(11, End(1, 1)).out})));
    // The first segment has no updates and gives "SX". The second gives the restore, the name, and
    // then its own start, update and end.
    EXPECT_EQ(Kinds(), "SXRDSTX");
    EXPECT_EQ(gReplayRecords[2].Text(), "RESTORE 3");
    EXPECT_EQ(gReplayRecords[3].Name(), "xy");
    EXPECT_EQ(gReplayRecords[6].Text(), "END won");
}

TEST(RecordingLoaderTest, TextRecordings)
{
    std::string text =
        "QJTREC 2\r\n"
        "title=a=b\r\n"
        "=x\n"
        "seed=4\n"
        "seed=5\n"
        "no equals sign\n"
        "BEGIN\n"
        "S 1 0 0 a b 2 0\n"
        "key=value\n"
        "T 5 6 1f 3\n"
        "T 5 6 1f\n"
        "T   5  6   1f  3 x  y\n"
        "E 7 save 2 a\n"
        "E 7 save 2 note between\n"
        "END\n"
        "RESTORE\n"
        "RESTORE 2\n"
        "DIRMOD xq\n"
        "t 1 2 3 4\n"
        "\n";
    // The text mixes good lines with ones to pass over: a T line without its pressed mask, a
    // RESTORE without a number and a lower-case t leave no record. The carriage returns on the
    // first two lines must not get into the values.
    ASSERT_TRUE(ReadText(text));
    // A header line is split at its first equals sign, so the rest of the value may contain more.
    // An empty key is accepted, and a repeated key keeps its last value.
    EXPECT_EQ(gHeader["title"], "a=b");
    EXPECT_EQ(gHeader[""], "x");
    EXPECT_EQ(gHeader["seed"], "5");
    EXPECT_EQ(gHeader.count("no equals sign"), 0u);
    EXPECT_EQ(Kinds(), "STTEEXRD");
    EXPECT_EQ(gReplayRecords[0].State(), "1 0 0 a b 2 0");
    ReplayRecord const& t = gReplayRecords[1];
    EXPECT_EQ(t.update, 5);
    EXPECT_EQ(t.appUpdates, 6);
    // The masks are hexadecimal while the counters before them are decimal.
    EXPECT_EQ(t.actions, 0x1fu);
    EXPECT_EQ(t.pressed, 3u);
    EXPECT_EQ(t.State(), "");
    EXPECT_EQ(gReplayRecords[2].State(), "x y");
    // Text() keeps the line as it was written, runs of spaces included, while State() joins the
    // split words with single spaces.
    EXPECT_EQ(gReplayRecords[2].Text(), "T   5  6   1f  3 x  y");
    // The line "E 7 save 2 a" is one word short of a save event. It stays a record, but its number
    // and place are left at their defaults.
    EXPECT_EQ(gReplayRecords[3].saveNumber, 0);
    EXPECT_EQ(gReplayRecords[3].Where(), "");
    EXPECT_EQ(gReplayRecords[4].saveNumber, 2);
    EXPECT_EQ(gReplayRecords[4].Note(), "note");
    EXPECT_EQ(gReplayRecords[4].Where(), "between");
    EXPECT_EQ(gReplayRecords[5].Name(), "");
    EXPECT_EQ(gReplayRecords[6].saveNumber, 2);
    EXPECT_EQ(gReplayRecords[7].Name(), "xq");
    EXPECT_FALSE(gReplayActions);
}

TEST(RecordingLoaderTest, TextRecordingRefusals)
{
    struct Case
    {
        std::string text;
        char const* line;
    } cases[] = {
        {"", "REPLAY t.rec has no recorded play\n"},
        {"QJTREC 2 \nBEGIN\nS x\n", "REPLAY t.rec: not a version 2 recording (\"QJTREC 2 \")\n"},
        {"QJTREC 2\nseed=1\n", "REPLAY t.rec has no recorded play\n"},
        {"QJTREC 2\nBEGIN\nRESTORE 2\nS x\n", "REPLAY t.rec has no recorded play\n"},
        {"QJTREC 2\nresumed=1\nBEGIN\nS x\n",
         "REPLAY t.rec was recorded from a restored save it has no record of; it can't be replayed\n"},
    };
    // A trailing space already spoils the first line. A RESTORE before the S also refuses the
    // file, since a replay has to begin with a segment's start.
    for (Case const& c : cases)
    {
        std::string printed;
        EXPECT_FALSE(ReadText(c.text, &printed)) << c.line;
        EXPECT_EQ(printed, c.line);
    }
}

TEST(RecordingLoaderTest, LongTextLinesAreReadInPieces)
{
    // The letter S, a space and 4093 letters make 4095 characters, one full piece. The rest of the
    // line is then taken as a line of its own, so "END tail" becomes an end record.
    std::string line = "S " + std::string(4093, 'a') + "END tail";
    ASSERT_TRUE(ReadText("QJTREC 2\nBEGIN\n" + line + "\n"));
    ASSERT_EQ(Kinds(), "SX");
    EXPECT_EQ(gReplayRecords[0].State().size(), 4093u);
    EXPECT_EQ(gReplayRecords[1].Name(), "tail");
}

TEST(RecordingLoaderTest, SplitAndJoin)
{
    // Only spaces separate words, and runs of them give no empty words; a tab stays inside its
    // word.
    EXPECT_EQ(Split("  a  b\tc  "), (std::vector<std::string>{"a", "b\tc"}));
    EXPECT_EQ(Split(""), std::vector<std::string>{});
    // The second argument is the index of the first word to join; one past the end gives an empty
    // string.
    EXPECT_EQ(Join({"a", "b", "c"}, 1), "b c");
    EXPECT_EQ(Join({"a"}, 3), "");
}

TEST(RecordingLoaderTest, OpeningChoosesTheReaderByTheName)
{
    Home home;
    mkdir(home.folder.c_str(), 0700);
    std::string text = "QJTREC 2\nlevel_source=editor\nBEGIN\nS x\n";
    WriteFile(home.folder + "/.vzdrec", text);
    // The path ".vzdrec" alone (7 characters) is a text recording's.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The test needs the bare seven-character path, so it moves into the folder for the call and
    // goes back right after it, before any check could end the test early.
    ASSERT_EQ(chdir(home.folder.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReplayOpen(".vzdrec"));
    ASSERT_EQ(chdir(cwd), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // This message depends on level_source=editor from the text header, so seeing it proves that
    // the text reader was chosen.
    EXPECT_NE(
        out.find(
            "is a test play inside the editor, which the game no longer has; it can't be replayed"),
        std::string::npos)
        << out;
    // A path without a slash gets "." as its folder and the whole path as its name.
    EXPECT_EQ(gReplayDir, ".");
    EXPECT_EQ(gReplayName, ".vzdrec");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReplayOpen("missing.vzdrec"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "REPLAY cannot open missing.vzdrec\n");
    EXPECT_EQ(gReplayDir, ".");
    ReplayResetState();
    testing::internal::CaptureStdout();
    // The result is ignored because only the split of the path matters. A file in the root gets an
    // empty folder, so folder, slash and name still join to "/x.rec".
    ReplayOpen("/x.rec");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gReplayDir, "");
    EXPECT_EQ(gReplayName, "x.rec");
}
