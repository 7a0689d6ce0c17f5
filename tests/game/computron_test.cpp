// The Computron checkpoint: the inside distance, activation under both physics versions,
// healing, one active Computron at a time, and the checkpoint song.
#include <gtest/gtest.h>

#include "goal_test_support.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

// The Computrons stand at (100, 60) and (260, 60). The robot starts at (60, 20), about 57 units
// from the first, so a first tick sees it outside both.
std::vector<std::string> const kComputronRows = {
    "#r.......#",
    "#.C...C..#",
    "##########",
};

// The limit is 80/3 units in a straight line, and the exact limit counts as outside. For (-16, 21)
// the distance is about 26.40, inside; for (-16, 21.4) it is about 26.72, outside.
TEST(ComputronTest, TheRobotIsInsideCloserThanTwentySixAndTwoThirdsUnits)
{
    struct Case
    {
        ZarnPoint offset;
        bool inside;
    };
    Case const cases[] = {
        {ZarnPoint(0.0f, 0.0f), true},         {ZarnPoint(26.666666f, 0.0f), false},
        {ZarnPoint(0.0f, -26.666666f), false}, {ZarnPoint(26.66666f, 0.0f), true},
        {ZarnPoint(-16.0f, 21.0f), true},      {ZarnPoint(-16.0f, 21.4f), false},
    };
    // One world serves all the cases because no tick runs: RobotInside is asked directly, and
    // nothing moves the robot from where it is put. The Computron keeps its default position, so
    // each offset is also the robot's position.
    TextWorld t({"#r#"}, 2, GoalLegend());
    auto* computron = new Computron;
    t.world->objects.Add(computron);
    for (Case const& c : cases)
    {
        t.robot->position = c.offset;
        EXPECT_EQ(computron->RobotInside(), c.inside) << c.offset.x << ", " << c.offset.y;
    }
}

TEST(ComputronTest, ActivatesOnEntryMovesTheCheckpointAndShowsItsMessage)
{
    for (int physics : {1, 2})
    {
        TextWorld t(kComputronRows, physics, GoalLegend());
        Computron* first = t.Placed<Computron>('C');
        // A tick with the robot outside comes first, so that the next one is an entry under
        // physics 2 as well.
        t.Tick();
        EXPECT_FALSE(first->active);
        // One heart of three, so the refill done by the activation can be seen.
        t.robot->hitPoints = 1;
        t.robot->maxHearts = 3;
        t.robot->position = first->position;
        t.Tick();
        EXPECT_TRUE(first->active) << physics;
        EXPECT_EQ(t.world->respawnPoint, first->position);
        EXPECT_EQ(t.robot->hitPoints, 3);
        EXPECT_EQ(first->glow, 1.0f);
        EXPECT_STREQ(t.world->messageText.c(), "ROBOT PATTERN ENCODED");
        EXPECT_STREQ(t.world->messageSubtext.c(), "TRANSMATTER COMPUTRON");
        EXPECT_EQ(first->facePause, 100);
    }
}

// Under physics 1 being inside is enough to activate. Under physics 2 the robot must have been
// outside on the tick before, so a Computron switched off around a standing robot stays off.
TEST(ComputronTest, UnderPhysicsTwoTheRobotMustComeInFromOutside)
{
    struct Case
    {
        int physics;
        bool reactivatesInPlace;
    };
    for (Case c : {Case{1, true}, Case{2, false}})
    {
        TextWorld t(kComputronRows, c.physics, GoalLegend());
        Computron* first = t.Placed<Computron>('C');
        // No tick has run yet, so the robot has not been seen inside, and this counts as an entry
        // under both versions.
        t.robot->position = first->position;
        t.Tick();
        ASSERT_TRUE(first->active);
        // Switched off while the robot stands in it.
        t.world->TurnOffComputrons();
        t.Tick();
        EXPECT_EQ(first->active, c.reactivatesInPlace) << c.physics;
        // Out and back in again activates it under both rule sets.
        t.world->TurnOffComputrons();
        // 60 units is well past the 26.67 limit. The tick spent out here is what makes the return
        // count as coming in.
        t.robot->position = first->position + ZarnPoint(60, 0);
        t.Tick();
        EXPECT_FALSE(first->active);
        t.robot->position = first->position;
        t.Tick();
        EXPECT_TRUE(first->active) << c.physics;
    }
}

// An active Computron goes on healing the robot inside it without a new entry, but acts and shows
// its message just when hearts are missing.
TEST(ComputronTest, KeepsTheHeartsOfARobotStandingInItFull)
{
    TextWorld t(kComputronRows, 2, GoalLegend());
    Computron* first = t.Placed<Computron>('C');
    t.robot->maxHearts = 4;
    t.robot->position = first->position;
    t.Tick();
    ASSERT_TRUE(first->active);
    // Full hearts: nothing is shown.
    t.world->messageText = "";
    t.world->messageSubtext = "";
    t.Tick();
    EXPECT_STREQ(t.world->messageText.c(), "");
    EXPECT_EQ(t.robot->hitPoints, 4);
    // Hurt while inside: refilled on the next tick, with the message.
    t.robot->hitPoints = 2;
    t.Tick();
    EXPECT_EQ(t.robot->hitPoints, 4);
    EXPECT_STREQ(t.world->messageText.c(), "ROBOT PATTERN ENCODED");
    // Hurt outside: nothing until the robot comes back in.
    t.robot->position = first->position + ZarnPoint(100, 0);
    t.robot->hitPoints = 1;
    t.Run(3);
    EXPECT_EQ(t.robot->hitPoints, 1);
    t.robot->position = first->position;
    t.Tick();
    EXPECT_EQ(t.robot->hitPoints, 4);
}

// Activating one switches the other off and moves the respawn point. Going back to the first works
// like any entry, so a checkpoint can be taken again.
TEST(ComputronTest, OnlyOneComputronIsActive)
{
    TextWorld t(kComputronRows, 2, GoalLegend());
    Computron* first = t.Placed<Computron>('C', 0);
    Computron* second = t.Placed<Computron>('C', 1);
    t.robot->position = first->position;
    t.Tick();
    // The robot jumps from one to the other between ticks, so leaving the first and entering the
    // second fall on the same tick.
    t.robot->position = second->position;
    t.Tick();
    EXPECT_FALSE(first->active);
    EXPECT_TRUE(second->active);
    EXPECT_EQ(t.world->respawnPoint, second->position);
    t.robot->position = first->position;
    t.Tick();
    EXPECT_TRUE(first->active);
    EXPECT_FALSE(second->active);
    EXPECT_EQ(t.world->respawnPoint, first->position);
}

// The respawn track is the current track, 2, unless a change is pending; then it is the track
// about to start, 3.
TEST(ComputronTest, TheCheckpointSongIsTheQueuedSongWhenOneIsQueued)
{
    for (bool queued : {false, true})
    {
        TextWorld t(kComputronRows, 2, GoalLegend());
        Computron* first = t.Placed<Computron>('C');
        t.Tick();
        t.world->musicTrack = 2;
        // Without the hold the queued track could become the current one during the tick, and the
        // test could not tell which of the two was saved.
        t.world->musicHold = 100;  // the queued change waits
        t.world->musicChangePending = queued;
        // Set in both cases, so the pending flag alone decides whether it is used.
        t.world->pendingTrack = 3;
        t.robot->position = first->position;
        t.Tick();
        ASSERT_TRUE(first->active);
        EXPECT_EQ(t.world->respawnTrack, queued ? 3 : 2);
    }
}

TEST(ComputronTest, TheFaceSlidesWithinItsRange)
{
    TextWorld t(kComputronRows, 2, GoalLegend());
    Computron* first = t.Placed<Computron>('C');
    t.robot->position = first->position;
    // Runs well past the 100 that activation puts in facePause. Both ends of the face's range are
    // allowed, while the seed must stay below 10000.
    for (int i = 0; i < 1000; i++)
    {
        t.Tick();
        ASSERT_GE(first->faceOffset, -8.0f);
        ASSERT_LE(first->faceOffset, 8.0f);
        ASSERT_GE(first->displaySeed, 0);
        ASSERT_LT(first->displaySeed, 10000);
    }
}

}  // namespace
