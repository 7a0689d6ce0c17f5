// The computer: the hack distance and conditions, the 50-tick countdown, and what it opens or
// fires.
#include <gtest/gtest.h>

#include "goal_test_support.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

// Adds 'D', a computer door block with no object, to the goal tests' legend.
gametest::Legend ComputerLegend()
{
    gametest::Legend legend = GoalLegend();
    legend['D'] = {kBlockComputerDoor, nullptr};
    return legend;
}

// The computer is centred at (100, 60) and the robot starts at (340, 20), far outside the hack
// distance, so nothing is hacked until a test moves the robot. The door fills columns 8 and 9 of
// row 1.
std::vector<std::string> const kRows = {
    "#.......r....#",
    "#.H.....DD...#",
    "##############",
};

// A world with one computer and a robot that already has the haxxor app, so a test need only place
// the robot. The two door checks are not opposites: a door with one cell cleared is neither open
// nor shut, and fails whichever a test asks for.
struct ComputerWorld
{
    ComputerWorld() : t(kRows, 2, ComputerLegend())
    {
        computer = t.Placed<Computer>('H');
        t.robot->apps[Robot::kAppHaxxor] = true;
    }
    bool DoorOpen() const { return t.world->GetGrid(8, 1) == 0 && t.world->GetGrid(9, 1) == 0; }
    bool DoorShut() const
    {
        return t.world->GetGrid(8, 1) == kBlockComputerDoor &&
               t.world->GetGrid(9, 1) == kBlockComputerDoor;
    }

    // Owns the world that the computer pointer below points into.
    TextWorld t;
    Computer* computer = nullptr;
};

// The distance is measured in a straight line between the two positions and must be under 60. For
// (36, 47.9) the squares add up to 3590.41, below 3600, so it hacks, though 47.9 and 36 together
// exceed 60.
TEST(ComputerTest, AHaxxorRobotCloserThanSixtyUnitsHacksIt)
{
    struct Case
    {
        ZarnPoint offset;
        bool haxxor;
        bool hacked;
    };
    Case const cases[] = {
        {ZarnPoint(60.0f, 0.0f), true, false},  {ZarnPoint(59.9f, 0.0f), true, true},
        {ZarnPoint(0.0f, -60.0f), true, false}, {ZarnPoint(36.0f, 47.9f), true, true},
        {ZarnPoint(0.0f, 0.0f), true, true},    {ZarnPoint(0.0f, 0.0f), false, false},
    };
    for (Case const& c : cases)
    {
        ComputerWorld w;
        w.t.robot->apps[Robot::kAppHaxxor] = c.haxxor;
        w.t.robot->position = w.computer->position + c.offset;
        w.t.Tick();
        EXPECT_EQ(w.computer->hacked, c.hacked) << c.offset.x << ", " << c.offset.y;
        // The hacking tick already counts as one of the fifty, so 49 remain after it.
        EXPECT_EQ(w.computer->hackCountdown, c.hacked ? 49 : 0);
        EXPECT_EQ(w.computer->glow, c.hacked ? 1.0f : 0.0f);
    }
}

TEST(ComputerTest, NotHackedOutsideTheActiveWindow)
{
    ComputerWorld w;
    w.computer->position = ZarnPoint(40000.0f, 60.0f);
    w.t.Tick();
    ASSERT_FALSE(w.computer->hacked);
    // At distance 0 and with the app, the active window is the one condition left that can stop
    // the hack.
    w.t.robot->position = w.computer->position;
    w.t.Tick();
    ASSERT_FALSE(w.t.world->activeRect.ContainsPoint(w.computer->position));
    EXPECT_FALSE(w.computer->hacked);
}

TEST(ComputerTest, WithoutASwitchIdItOpensTheNearestComputerDoorFiftyTicksAfterTheHack)
{
    ComputerWorld w;
    w.t.robot->position = w.computer->position;
    w.t.Tick();
    ASSERT_TRUE(w.computer->hacked);
    // Losing the haxxor app or walking away changes nothing now.
    w.t.robot->apps[Robot::kAppHaxxor] = false;
    w.t.robot->position = ZarnPoint(60.0f, 60.0f);
    // Takes the countdown from 49 to 1, the last tick on which the door is still shut.
    w.t.Run(48);
    EXPECT_TRUE(w.DoorShut());
    EXPECT_EQ(w.computer->hackCountdown, 1);
    w.t.Tick();
    EXPECT_EQ(w.computer->hackCountdown, 0);
    EXPECT_TRUE(w.DoorOpen());
    EXPECT_TRUE(w.computer->hacked);
    // Hacked once: it stays happy and does nothing more.
    w.t.robot->apps[Robot::kAppHaxxor] = true;
    w.t.robot->position = w.computer->position;
    w.t.Run(60);
    EXPECT_EQ(w.computer->hackCountdown, 0);
}

TEST(ComputerTest, WithASwitchIdItFiresTheIdInsteadOfOpeningADoor)
{
    ComputerWorld w;
    w.computer->switchId = 7;
    // The belts for id 7 are set up before the hack, so that firing the id has something visible
    // to change: it flips their target speed from 0.5 to -0.5.
    World::KeyedBelts* belts = w.t.world->BeltsFor(7, true);
    ASSERT_NE(belts, nullptr);
    w.t.robot->position = w.computer->position;
    w.t.Tick();
    w.t.Run(48);
    // One tick before the countdown ends the id has not fired yet.
    EXPECT_EQ(w.t.world->BeltsFor(7, false)->targetSpeed, 0.5f);
    w.t.Tick();
    // The set holds the ids of the current tick, so it is read straight after the tick that fires.
    EXPECT_EQ(w.t.world->firedThisTick.count(7), 1u);
    EXPECT_EQ(w.t.world->BeltsFor(7, false)->targetSpeed, -0.5f);
    EXPECT_TRUE(w.DoorShut());
}

}  // namespace
