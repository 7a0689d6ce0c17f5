// The recording file: its bytes read back through the hand-written protobuf reader of the test
// support, the state hash and state line recomputed independently, the file names and the
// writer's segment rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/zarn_random.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "replay/internal/writer_state.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

// Copies the object representation with memcpy, which is defined behaviour where a pointer cast
// would break strict aliasing. Bits(1.0f) is 0x3f800000, and 0.0f and -0.0f give different results
// although they compare equal.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The state hash written out from its definition.
uint32_t ExpectedStateHash(World& w)
{
    // A NaN can carry any sign and payload, so each one is folded into 0x7fc00000. Without this,
    // two machines producing different NaN bits for the same state would disagree on the hash.
    auto uniform = [](float f) { return std::isnan(f) ? 0x7fc00000u : Bits(f); };
    uint32_t h = 0x811c9dc5u;
    // Zoom takes part only up to physicsVersion 1. In later worlds it may differ between two runs
    // without changing the hash.
    if (w.physicsVersion <= 1) h = Fnv(h, uniform(w.zoom));
    // A world without a robot hashes 0.0f for both coordinates, so the number of hashed words
    // stays the same.
    h = Fnv(h, uniform(w.robot ? w.robot->position.x : 0.0f));
    h = Fnv(h, uniform(w.robot ? w.robot->position.y : 0.0f));
    h = Fnv(h, static_cast<uint32_t>(gPhysicsRand.j));
    h = Fnv(h, static_cast<uint32_t>(gPhysicsRand.k));
    // The generator's whole state goes in, both indices and all 55 table words, so one extra or
    // missing random draw shows up even before it moves an object.
    for (int i = 0; i < 55; i++) h = Fnv(h, gPhysicsRand.table[i]);
    // Objects are hashed one by one and the results added with unsigned wraparound. The sum
    // doesn't depend on the order of the lists, so reordering the same objects leaves it
    // unchanged.
    uint32_t sum = 0;
    std::vector<Player*> all;
    for (int i = 0; i < w.objects.GetCount(); i++)
        all.push_back(static_cast<Player*>(w.objects[i]));
    for (int i = 0; i < w.pausedObjects.GetCount(); i++) all.push_back(w.pausedObjects[i]);
    for (Player* p : all)
    {
        // Each object starts again from the same basis; chaining from the previous object's result
        // would bring the list order back into the sum.
        uint32_t o = Fnv(0x811c9dc5u, static_cast<uint32_t>(p->typeId));
        o = Fnv(o, uniform(p->position.x));
        o = Fnv(o, uniform(p->position.y));
        sum += o;
    }
    h = Fnv(h, sum);
    // The counts are hashed apart from the sum because an object moving from objects to
    // pausedObjects leaves the sum as it was but changes both counts.
    h = Fnv(h, static_cast<uint32_t>(w.objects.GetCount()));
    return Fnv(h, static_cast<uint32_t>(w.pausedObjects.GetCount()));
}

}  // namespace

TEST(RecordingFormatTest, HeaderBytesAreTheFormatsByteForByte)
{
    RecHeader h;
    h.levelHash = 0x01020304;
    h.levelSource = 1;
    h.title = "NOVICELEVEL";
    h.levelFile = "data://NOVICELEVEL.wumble";
    h.gameType = 0;
    h.seed = -2;
    h.camera = true;
    h.cameraWidth = 569;
    h.cameraHeight = 320;
    h.started = 1700000000123;
    std::string file;
    EncodeRecordingHeader(file, h);

    Pb header;
    // The test sets neither the version text nor field 2, so "10.0" and 1 have to come from the
    // recorder's own side.
    header.Bytes(1, "10.0").V(2, 1).Fixed(3, 0x01020304).V(4, 1).Bytes(7, "NOVICELEVEL");
    // Going through int64_t sign-extends -2 to 0xfffffffffffffffe, as protobuf does for a negative
    // int32. A plain cast to uint32_t would give a five-byte varint instead. Field 11 is expected
    // although its value is 0, so the encoder must not drop a zero game type.
    header.Bytes(9, "data://NOVICELEVEL.wumble").V(11, 0).V(12, static_cast<uint64_t>(int64_t{-2}));
    header.V(13, 569).V(14, 320).V(18, 1700000000123);
    for (char const* n :
         {"left", "right", "jump", "shoot", "rocket", "rocketup", "zoomin", "zoomout"})
        header.Bytes(19, n);
    // The outer message is the format number in field 1, then the header as a length-prefixed
    // field 2.
    std::string expected = Pb().V(1, 4).Bytes(2, header.out).out;
    EXPECT_EQ(Hex(file), Hex(expected));

    // The landmarks, spelled out: format 4 first, the version text, a negative seed in ten
    // varint bytes, two-byte keys for fields 18 and 19.
    EXPECT_EQ(Hex(file.substr(0, 2)), "08 04");
    // The literal is split because a hex escape takes every hex digit after it: written together,
    // "\x0410" would be a single escape. The bytes are key 0x0a (field 1, length-delimited),
    // length 4 and the text, 6 in all.
    EXPECT_NE(file.find(std::string("\x0a\x04"
                                    "10.0",
                                    6)),
              std::string::npos);
    // Key 0x60 is 12 * 8 + 0, field 12 as a varint. The low seven bits of -2 are 0x7e, which
    // become 0xfe with the continuation bit; eight 0xff and a last 0x01 follow.
    EXPECT_NE(file.find(std::string("\x60\xfe\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)),
              std::string::npos);
    // 18 * 8 + 0 is 144, which needs two varint bytes: 0x90 0x01. In the same way 19 * 8 + 2 is
    // 154, or 0x9a 0x01.
    EXPECT_NE(file.find(std::string("\x90\x01", 2)), std::string::npos);
    EXPECT_NE(file.find(std::string("\x9a\x01\x04left", 7)), std::string::npos);
}

TEST(RecordingFormatTest, ARecordedRunReadsBackFieldByField)
{
    Home home;
    // The clock counts microseconds while header field 18 holds milliseconds, so the trailing 456
    // is cut off and 1700000000123 is expected below.
    Rec3SetClockForTesting(int64_t{1700000000123456});
    std::vector<uint32_t> script = WalkScript(1203);
    std::string path = Record(home, script);
    std::string file = ReadFile(path);
    ASSERT_FALSE(file.empty()) << path;

    std::vector<Field> top = Fields(file);
    // The format, the header and at least one segment must be there before top is indexed.
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0].number, 1);
    EXPECT_EQ(top[0].value, 4u);
    EXPECT_EQ(top[1].number, 2);
    std::vector<Field> header = Fields(top[1].bytes);
    EXPECT_EQ(One(header, 1)->bytes, "10.0");
    EXPECT_EQ(One(header, 2)->value, 1u);
    EXPECT_EQ(One(header, 4)->value, 1u);  // data:// is a built-in level
    EXPECT_EQ(One(header, 7)->bytes, "TESTLEVEL");
    EXPECT_EQ(One(header, 9)->bytes, kLevelPath);
    // The seed was stored as a 64-bit varint; narrowing it to int32_t brings a negative value
    // back.
    EXPECT_EQ(static_cast<int32_t>(One(header, 12)->value), kSeed);
    EXPECT_EQ(One(header, 13), nullptr);  // physics 2: no camera
    EXPECT_EQ(One(header, 18)->value, 1700000000123u);
    EXPECT_EQ(All(header, 19).size(), 8u);
    EXPECT_EQ(One(header, 17), nullptr);

    std::vector<Field> segments = All(top, 3);
    ASSERT_EQ(segments.size(), 1u);
    std::vector<Field> seg = Fields(segments[0].bytes);
    EXPECT_EQ(One(seg, 1), nullptr);    // not a restore
    EXPECT_EQ(One(seg, 2)->value, 0u);  // mix counter at the start
    std::vector<Field> end = Fields(One(seg, 11)->bytes);
    EXPECT_EQ(One(end, 1)->value, 2u);  // left
    EXPECT_EQ(One(end, 2)->value, 1203u);

    // The action masks expand back into the script.
    std::vector<uint64_t> deltas = Packed(One(seg, 13)->bytes);
    std::vector<uint64_t> masks = Packed(One(seg, 14)->bytes);
    ASSERT_EQ(deltas.size(), masks.size());
    std::vector<uint32_t> replayed;
    uint64_t u = 0, mask = 0;
    size_t i = 0;
    for (uint32_t step = 0; step < script.size(); step++)
    {
        // This has to be a loop, since a delta of 0 puts a second change into the same update and
        // the last mask wins. With a single check that entry would no longer match at the next
        // step, and every later change would be lost.
        while (i < deltas.size() && u + deltas[i] == step)
        {
            u = step;
            mask = masks[i++];
        }
        replayed.push_back(static_cast<uint32_t>(mask));
    }
    EXPECT_EQ(replayed, script);

    // Keyframes at 500, 1000 and the closing one at 1203, in order.
    std::vector<uint64_t> updates;
    for (Field const& k : All(seg, 10)) updates.push_back(One(Fields(k.bytes), 1)->value);
    EXPECT_EQ(updates, (std::vector<uint64_t>{500, 1000, 1203}));
    Rec3SetClockForTesting(0);
}

TEST(RecordingFormatTest, StateHashAndStateLineFollowTheirDefinitions)
{
    gametest::TextWorld t(LevelRows(), 1);
    // A fixed seed makes the generator words in the hash the same on each run.
    gPhysicsRand.Seed(99);
    t.Run(40);
    EXPECT_EQ(Rec3StateHash(t.world), ExpectedStateHash(*t.world));
    // Exercises the NaN folding, which reaches the hash only where zoom is hashed at all.
    t.world->zoom = NAN;
    EXPECT_EQ(Rec3StateHash(t.world), ExpectedStateHash(*t.world));

    // An empty world: zoom 1, no robot, no objects.
    gametest::TextWorld e({"###"}, 2);
    uint32_t rng = 0x811c9dc5u;
    rng = Fnv(rng, static_cast<uint32_t>(gPhysicsRand.j));
    rng = Fnv(rng, static_cast<uint32_t>(gPhysicsRand.k));
    for (int i = 0; i < 55; i++) rng = Fnv(rng, gPhysicsRand.table[i]);
    char expected[64];
    // The words are zoom, robot x and y, the generator hash, the object sum and the two list
    // counts. The generator is global, so its hash is taken after the empty world has been built;
    // with no objects the sum stays 00000000.
    std::snprintf(expected, sizeof expected, "1 0 0 %08x 00000000 0 0", rng);
    EXPECT_STREQ(RecorderStateString(e.world).c(), expected);

    std::string line = RecorderStateString(t.world).c();
    Robot* r = t.world->robot;
    char head[128];
    // Nine significant digits are enough to tell any two floats apart, so the printed position
    // identifies the exact value.
    std::snprintf(head, sizeof head, "nan %.9g %.9g ", static_cast<double>(r->position.x),
                  static_cast<double>(r->position.y));
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
}

TEST(RecordingFormatTest, FileNamesAndBaseNames)
{
    // The scheme, the folders of either slash and the last extension go, and spaces and inner dots
    // become underscores, while hyphens and underscores stay. RecordingLevelName below keeps the
    // name as written, spaces included.
    EXPECT_STREQ(RecordingBaseName(String("data://NOVICELEVEL.wumble")).c(), "NOVICELEVEL");
    EXPECT_STREQ(RecordingBaseName(String("sandbox://my levels/a b.c.zibble")).c(), "a_b_c");
    EXPECT_STREQ(RecordingBaseName(String("C:\\x\\level-1_z")).c(), "level-1_z");
    EXPECT_STREQ(RecordingLevelName(String("sandbox://EXTRALEVELS64\\My level 1.zibble")).c(),
                 "My level 1");

    // The name shows the time of day in the process's zone, so the zone is fixed and tzset makes
    // the C library reread it. 1700000000 seconds is then 2023-11-14 22:13:20, and 123 is the
    // millisecond part.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_STREQ(RecordingFileName(int64_t{1700000000123456}, String("NOVICELEVEL")).c(),
                 "20231114-221320-123_NOVICELEVEL.vzdrec");
    // A long base name is shortened; the extension survives within 255 characters.
    std::string longName =
        RecordingFileName(int64_t{1700000000123456}, FromStdString(std::string(400, 'a'))).c();
    // The time stamp and its underscore take 20 characters and the extension 7, which leaves 228
    // of the 400 letters.
    EXPECT_EQ(longName.size(), 255u);
    EXPECT_EQ(longName.substr(longName.size() - 7), ".vzdrec");

    EXPECT_TRUE(IsPlainFileName(String("x.vzdrec")));
    for (char const* bad : {"", ".", "..", "a/b.vzdrec", "..\\x.vzdrec", "sandbox://x.vzdrec"})
        EXPECT_FALSE(IsPlainFileName(String(bad))) << bad;
}

// An object that hurts the robot in its third update and kills it in its fifth.
class Killer : public Player
{
public:
    void Update() override
    {
        // Counts from 1 while recorded updates count from 0, so n == 3 is update 2 and n == 5 is
        // update 4.
        n += 1;
        Robot* r = gWorld->robot;
        if (n == 3) r->Die(false, false);
        if (n == 5)
        {
            // Cleared right before the second Die, so that whatever the first hit left in
            // safetyTicks can't keep this one from killing.
            r->safetyTicks = 0;
            r->Die(false, true);
        }
    }
    int n = 0;
};

TEST(RecordingFormatTest, ADeathRecordsItsEventFastTimeAndKeyframe)
{
    Home home;
    gametest::TextWorld t({"#####", "#R.K#", "#####"}, 1, {{'K', {0, [] { return new Killer; }}}});
    StartLevel(t);
    t.Run(6);
    RecSegment const& s = Rec3CurrentSegment();
    // The kill yields two events, the death and its fast time, so with the hurt there are three.
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].kind, 1);  // hurt in update 2
    EXPECT_EQ(s.events[0].update, 2u);
    EXPECT_EQ(s.events[1].kind, 2);  // die in update 4, then its fast time
    EXPECT_EQ(s.events[1].update, 4u);
    EXPECT_EQ(s.events[2].kind, 6);
    EXPECT_EQ(s.events[2].value, 125);
    ASSERT_EQ(s.keyframes.size(), 1u);
    EXPECT_EQ(s.keyframes[0].update, 5u);  // after the update of the death
}

TEST(RecordingFormatTest, SavesBetweenUpdatesAndSegmentEnds)
{
    Home home;
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        // A save before the first update is placed where readers find it.
        int number = 0;
        // The two calls go in pairs: RecorderSaveIdentity hands out the number the save will
        // carry, and RecorderSaved then records the event.
        RecorderSaveIdentity(&number);
        EXPECT_EQ(number, 1);
        RecorderSaved(String("sandbox://s1.sav"));
        // The reference follows the live segment, so the checks after Run see the events and
        // keyframes added meanwhile.
        RecSegment const& s = Rec3CurrentSegment();
        ASSERT_EQ(s.events.size(), 1u);
        // No update has finished yet, so the save gets update 0 with afterTick 2. The save after
        // 500 updates names the last finished one, 499, with afterTick 1.
        EXPECT_EQ(s.events[0].update, 0u);
        EXPECT_EQ(s.events[0].afterTick, 2u);

        t.Run(500);
        RecorderSaveIdentity(&number);
        RecorderSaved(String("sandbox://s2.sav"));
        EXPECT_EQ(s.events.back().update, 499u);
        EXPECT_EQ(s.events.back().afterTick, 1u);
        // The keyframe of update 500 stands already: no second one.
        EXPECT_EQ(s.keyframes.back().update, 500u);
        EXPECT_EQ(s.keyframes.size(), 2u);  // the save before the first update, then 500
    }
    // Ended right after a save: reason 3.
    std::string file = ReadFile(home.folder + "/" + Rec3LastFinished().c());
    std::vector<Field> seg = Fields(All(Fields(file), 3)[0].bytes);
    EXPECT_EQ(One(Fields(One(seg, 11)->bytes), 1)->value, 3u);
}

TEST(RecordingFormatTest, TwoLevelStartsEndTheFirstRecordingAsARestart)
{
    Home home;
    gametest::TextWorld t(LevelRows(), 2);
    Rec3SetClockForTesting(int64_t{1700000000000000});
    StartLevel(t);
    t.Run(5);
    // Copied out now, because the next level start replaces the open name.
    std::string first = Rec3OpenName().c();
    // The file name starts with the time in milliseconds, so moving the clock one second gives the
    // second recording a name of its own.
    Rec3SetClockForTesting(int64_t{1700000001000000});
    RecorderLevelStarted(t.world, String(kLevelPath), false);
    EXPECT_STREQ(Rec3LastFinished().c(), first.c_str());
    std::string file = ReadFile(home.folder + "/" + first);
    std::vector<Field> seg = Fields(All(Fields(file), 3)[0].bytes);
    EXPECT_EQ(One(Fields(One(seg, 11)->bytes), 1)->value, 4u);
    EXPECT_NE(std::string(Rec3OpenName().c()), first);
    Rec3SetClockForTesting(0);
}

TEST(RecordingFormatTest, ResumingContinuesTheFileAndRefusesUnsafeNames)
{
    Home home;
    std::string name;
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        t.Run(10);
        int number = 0;
        RecorderSaveIdentity(&number);
        RecorderSaved(String("sandbox://s.sav"));
        // Taken while the recording is still open; once the world is gone there is no open name to
        // ask for.
        name = Rec3OpenName().c();
    }
    Rec3ResetForTesting();  // as a new run of the program: the file is read back
    {
        gametest::TextWorld t(LevelRows(), 2);
        InstallRecorder();
        RecorderLoadedIdentity(FromStdString("../" + name), 1);
        RecorderLevelResumed(t.world);
        EXPECT_STREQ(Rec3OpenName().c(), "");  // a path from a save is not followed
        // The refused attempt left nothing open, so the identity is given again, this time as a
        // plain name, before resuming.
        RecorderLoadedIdentity(FromStdString(name), 1);
        RecorderLevelResumed(t.world);
        EXPECT_STREQ(Rec3OpenName().c(), name.c_str());
        t.Run(7);
    }
    std::vector<Field> segments = All(Fields(ReadFile(home.folder + "/" + name)), 3);
    // Resuming appends to the same file. The new segment names save 1 in field 1 and counts only
    // its own 7 updates, not the 10 before it.
    ASSERT_EQ(segments.size(), 2u);
    std::vector<Field> second = Fields(segments[1].bytes);
    EXPECT_EQ(One(second, 1)->value, 1u);
    EXPECT_EQ(One(Fields(One(second, 11)->bytes), 2)->value, 7u);
}
