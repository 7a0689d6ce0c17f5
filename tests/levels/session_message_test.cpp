// The session message of a resume save: what a world writes, how a world reads it back, and
// the identity reader the resume check uses.
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/zarn_random.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "levels/proto_wire.h"
#include "levels/session_message.h"

namespace
{

using gametest::TextWorld;

// Each test builds its own TextWorld from these rows, so what one test writes into a world never
// reaches the next. The rows are all 14 characters wide and closed in by #.
std::vector<std::string> MessageLevel()
{
    return {
        "##############",
        "#R....M....M.#",
        "#..##......###",
        "##############",
    };
}

// The fields of a message: number -> each occurrence's raw wire type.
std::map<int, int> FieldsOf(std::string const& bytes)
{
    std::map<int, int> fields;
    // The reader walks a view of bytes, not a copy, so bytes must stay unchanged until the loop
    // ends.
    ProtoReader r{std::string_view(bytes)};
    while (r.Next()) fields[r.Field()]++;
    // The mapped value counts how often a field number occurs, so a field written twice shows up
    // as 2 and not as a second entry.
    return fields;
}

// A session message with a random-state field of the given packed runs.
std::string RandomMessage(std::vector<int> const& runs)
{
    std::string out;
    ProtoWriter w(out);
    w.Fixed32(3, 7);
    {
        // The nested writer lives in its own block so that it is gone before w.Close() runs: the
        // submessage has to be complete before the message around it is closed.
        ProtoWriter random(w, 5);
        random.UInt32(1, 99);
        // Counts on across the runs instead of restarting, so each value tells its place in the
        // whole sequence: runs of 30 and 27 give 1 to 30, then 31 to 57.
        uint32_t next = 1;
        for (int n : runs)
        {
            std::vector<uint32_t> values;
            for (int i = 0; i < n; i++) values.push_back(next++);
            // One call per run, so field 2 occurs as many times as there are runs, and the reader
            // has to join the pieces before it counts them.
            random.PackedUInt32(2, values);
        }
    }
    w.Close();
    return out;
}

TEST(SessionMessageTest, AFreshWorldWritesTheGameTypeHashAndRandomState)
{
    TextWorld t(MessageLevel());
    // The view state is cleared by hand because the expected field list below has no room for it:
    // any of these values left non-zero could add a field of its own.
    t.world->camera = ZarnPoint(0, 0);
    t.world->cameraRate = 0.0f;
    t.world->cameraSettled = false;
    t.world->viewRect = t.world->activeRect = t.world->wakeRect = ZarnRect();
    t.world->wakeCountdown = 0;
    // The level path and recording name are unset and the save number is 0, and none of the three
    // may leave a field behind.
    std::string bytes = WriteSession(*t.world, 0, String(), 0x1234, String(), 0);
    std::map<int, int> fields = FieldsOf(bytes);
    // Field 1 is written also for game type 0, so a resume sets the game type back to 0.
    EXPECT_EQ(fields, (std::map<int, int>{{1, 1}, {3, 1}, {5, 1}}));

    LevelSession session;
    ASSERT_TRUE(ReadSessionIdentity(bytes, session));
    EXPECT_EQ(session.gameType, 0);
    EXPECT_EQ(session.contentHash, 0x1234u);
    EXPECT_EQ(session.levelPath.Len(), 0);
}

TEST(SessionMessageTest, RunningStateRoundTripsIntoAFreshWorld)
{
    TextWorld a(MessageLevel());
    // The physics generator is a global, not part of the world, so it is seeded here to give the
    // save a known random state that the run then advances.
    gPhysicsRand.Seed(4242);
    a.Run({2, 2, 2, 6, 2, 0, 1, 1, 5, 0});
    a.Run(80);
    World& w = *a.world;
    w.shownTime = 111;
    w.rawTime = 222;
    w.timePenalty = 1000;
    w.timeBonus = 50;
    w.timeCatchUp = 3;
    w.hasDied = true;
    w.won = true;
    // Negative zero compares equal to 0.0f, so a writer that skipped values with a plain == 0 test
    // would drop it and lose the sign.
    w.cameraRate = -0.0f;
    std::string bytes =
        WriteSession(w, 7, String("data://LEVEL.wumble"), 0x3abcdef1u, String("run-17"), 4);
    // The copy is taken before the second world exists, since both worlds share the one global
    // generator and ReadSession overwrites it.
    ZarnRandom saved = gPhysicsRand;
    EXPECT_EQ(FieldsOf(bytes).count(15), 1u);  // -0.0 is written

    TextWorld b(MessageLevel());
    World& v = *b.world;
    // A value no run here reaches, so that lastMainTick equalling tick afterwards shows that the
    // read itself set it.
    v.lastMainTick = 12345;
    LevelSession session;
    std::string message;
    ASSERT_TRUE(ReadSession(v, bytes, session, &message)) << message;
    EXPECT_EQ(session.gameType, 7);
    EXPECT_STREQ(session.levelPath.c(), "data://LEVEL.wumble");
    EXPECT_EQ(session.contentHash, 0x3abcdef1u);
    EXPECT_STREQ(session.recordingName.c(), "run-17");
    EXPECT_EQ(session.saveNumber, 4);

    EXPECT_EQ(v.tick, w.tick);
    EXPECT_EQ(v.lastMainTick, v.tick);
    EXPECT_EQ(v.updateCount, w.updateCount);
    EXPECT_EQ(v.shownTime, 111);
    EXPECT_EQ(v.rawTime, 222);
    EXPECT_EQ(v.timePenalty, 1000);
    EXPECT_EQ(v.timeBonus, 50);
    EXPECT_EQ(v.timeCatchUp, 3);
    EXPECT_TRUE(v.hasDied);
    EXPECT_TRUE(v.won);
    EXPECT_EQ(v.camera, w.camera);
    // EXPECT_EQ would accept +0.0 here as well; only the sign bit tells the two zeros apart.
    EXPECT_TRUE(std::signbit(v.cameraRate));
    EXPECT_EQ(v.cameraSettled, w.cameraSettled);
    EXPECT_EQ(v.wakeCountdown, w.wakeCountdown);
    EXPECT_EQ(v.viewRect, w.viewRect);
    EXPECT_EQ(v.activeRect, w.activeRect);
    EXPECT_EQ(v.wakeRect, w.wakeRect);
    EXPECT_EQ(gPhysicsRand.seed, saved.seed);
    EXPECT_EQ(gPhysicsRand.j, saved.j);
    EXPECT_EQ(gPhysicsRand.k, saved.k);
    EXPECT_EQ(std::memcmp(gPhysicsRand.table, saved.table, sizeof saved.table), 0);
}

TEST(SessionMessageTest, ReadingResetsWhatTheMessageLeavesOut)
{
    TextWorld t(MessageLevel());
    World& w = *t.world;
    // Every value starts away from its default, so one that the read forgets to reset shows up in
    // the sums below.
    w.updateCount = w.tick = w.timeCatchUp = w.wakeCountdown = 9;
    w.shownTime = w.rawTime = w.timePenalty = w.timeBonus = 9;
    w.hasDied = w.won = w.cameraSettled = true;
    w.cameraRate = 0.25f;
    ZarnPoint camera = w.camera = ZarnPoint(5, 6);
    std::string bytes;
    {
        ProtoWriter m(bytes);
        m.Fixed32(3, 1);
        m.Close();
    }
    LevelSession session;
    // The null message pointer also covers callers that do not want the refusal text.
    ASSERT_TRUE(ReadSession(w, bytes, session, nullptr));
    EXPECT_EQ(w.updateCount + w.tick + w.timeCatchUp + w.wakeCountdown, 0);
    EXPECT_EQ(w.shownTime + w.rawTime + w.timePenalty + w.timeBonus, 0);
    EXPECT_FALSE(w.hasDied || w.won || w.cameraSettled);
    EXPECT_EQ(w.cameraRate, 0.0f);
    EXPECT_EQ(w.camera, camera);      // kept
    EXPECT_EQ(session.gameType, -1);  // absent: the prepared value stays
}

TEST(SessionMessageTest, TheRandomStateMustHoldExactly57Values)
{
    struct Case
    {
        std::vector<int> runs;
        bool ok;
    };
    // The total decides, not the number of runs: 30 + 27 = 57 passes, 30 + 28 = 58 fails, and a
    // single empty run counts as 0 values.
    for (Case const& c : std::vector<Case>{{{57}, true},
                                           {{56}, false},
                                           {{58}, false},
                                           {{30, 27}, true},
                                           {{30, 28}, false},
                                           {{0}, false}})
    {
        TextWorld t(MessageLevel());
        LevelSession session;
        std::string message;
        bool ok = ReadSession(*t.world, RandomMessage(c.runs), session, &message);
        EXPECT_EQ(ok, c.ok) << c.runs.size() << " runs, first " << c.runs[0];
        if (!c.ok) EXPECT_EQ(message, "the save's random numbers are damaged");
        if (c.ok)
        {
            // The seed comes from field 1 of the submessage. Of the 57 values the first two are j
            // and k, and the other 55 fill the table, so table[54] holds value 2 + 55 = 57.
            EXPECT_EQ(gPhysicsRand.seed, 99);
            EXPECT_EQ(gPhysicsRand.j, 1);
            EXPECT_EQ(gPhysicsRand.k, 2);
            EXPECT_EQ(gPhysicsRand.table[54], 57u);
        }
    }
}

TEST(SessionMessageTest, DamagedMessagesAreRefused)
{
    TextWorld t(MessageLevel());
    std::string good = WriteSession(*t.world, 3, String("data://A.wumble"), 5, String(), 0);
    // A camera point whose length runs past the end, after the identity fields.
    std::string damaged = good + std::string("\x72\x09\x0d\x00\x00", 5);
    LevelSession session;
    EXPECT_TRUE(ReadSessionIdentity(good, session));
    // The identity fields in front are intact, yet the identity reader must still refuse: it has
    // to check the message to its end, or it would accept a save that ReadSession then turns down.
    EXPECT_FALSE(ReadSessionIdentity(damaged, session));
    std::string message;
    EXPECT_FALSE(ReadSession(*t.world, damaged, session, &message));
    EXPECT_EQ(message, "the save is damaged");
    // A point whose float has fewer than 4 bytes left.
    std::string shortFloat = good + std::string("\x72\x03\x0d\x00\x00", 5);
    EXPECT_FALSE(ReadSessionIdentity(shortFloat, session));
    // Truncated anywhere: both readers agree, and neither reads past the end.
    for (size_t n = 1; n < good.size(); n++)
    {
        std::string cut = good.substr(0, n);
        LevelSession s;
        // A cut may fall exactly between two fields and leave a well-formed shorter message, so
        // the test asks for the same answer from both readers, not for a refusal.
        EXPECT_EQ(ReadSessionIdentity(cut, s), ReadSession(*t.world, cut, s, nullptr)) << n;
    }
}

}  // namespace
