// Levers: one toggle per arrival of the robot, belts reversed without a switch id, the id fired
// with one.
#include <gtest/gtest.h>

#include "goal_test_support.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

std::vector<std::string> const kLeverRows = {
    "#r.........#",
    "#.....L....#",
    "#>>>>>>>>>>#",
};

TEST(LeverTest, TheReachIsWiderThanACoins)
{
    struct Case
    {
        ZarnPoint lever;  // the robot stands at the origin: its box is (-7, -13, 14, 34)
        bool reached;
    };
    Case const cases[] = {
        {ZarnPoint(39.5f, 0.0f), false}, {ZarnPoint(39.4f, 0.0f), true},
        {ZarnPoint(-39.4f, 0.0f), true}, {ZarnPoint(0.0f, -20.5f), false},
        {ZarnPoint(0.0f, 28.4f), true},  {ZarnPoint(0.0f, 28.5f), false},
    };
    for (Case const& c : cases)
    {
        TextWorld t({"#r#"}, 2, GoalLegend());
        auto* lever = new Lever;
        lever->position = c.lever;
        t.world->objects.Add(lever);
        t.robot->position = ZarnPoint(0, 0);
        t.Tick();
        EXPECT_EQ(lever->on, c.reached) << c.lever.x << ", " << c.lever.y;
        EXPECT_EQ(lever->touched, c.reached);
    }
}

TEST(LeverTest, WalkingThroughToggleOnceAndComingBackTogglesAgain)
{
    TextWorld t(kLeverRows, 2, GoalLegend());
    Lever* lever = t.Placed<Lever>('L');
    std::vector<bool> states;
    // Across the lever from left to right in steps of 4 units, then back.
    for (float x = 60.0f; x <= 400.0f; x += 4.0f)
    {
        t.robot->position = ZarnPoint(x, lever->position.y);
        t.Tick();
        states.push_back(lever->on);
    }
    EXPECT_TRUE(lever->on);
    EXPECT_EQ(t.world->beltTargetSpeed, -0.5f);
    for (float x = 400.0f; x >= 60.0f; x -= 4.0f)
    {
        t.robot->position = ZarnPoint(x, lever->position.y);
        t.Tick();
    }
    EXPECT_FALSE(lever->on);
    // Pulled twice, the belts run as before the first pull.
    EXPECT_EQ(t.world->beltTargetSpeed, 0.5f);
    int toggles = 0;
    for (size_t i = 1; i < states.size(); i++) toggles += states[i] != states[i - 1];
    EXPECT_EQ(toggles + (states.front() ? 1 : 0), 1);
}

TEST(LeverTest, ABeltReversalSlowsTheBeltsAndRunsThemTheOtherWay)
{
    TextWorld t(kLeverRows, 2, GoalLegend());
    Lever* lever = t.Placed<Lever>('L');
    t.robot->position = lever->position;
    t.Tick();
    ASSERT_EQ(t.world->beltTargetSpeed, -0.5f);
    float previous = t.world->beltSpeed;
    for (int i = 0; i < 100; i++)
    {
        t.Tick();
        ASSERT_LE(t.world->beltSpeed, previous);
        previous = t.world->beltSpeed;
    }
    EXPECT_EQ(t.world->beltSpeed, -0.5f);
}

TEST(LeverTest, WithASwitchIdItFiresTheIdAndLeavesTheBeltsAlone)
{
    TextWorld t(kLeverRows, 2, GoalLegend());
    Lever* lever = t.Placed<Lever>('L');
    lever->switchId = 9;
    t.world->BeltsFor(9, true);
    t.robot->position = lever->position;
    t.Tick();
    EXPECT_TRUE(lever->on);
    EXPECT_EQ(t.world->firedThisTick.count(9), 1u);
    EXPECT_EQ(t.world->BeltsFor(9, false)->targetSpeed, -0.5f);
    EXPECT_EQ(t.world->beltTargetSpeed, 0.5f);
    // Staying in reach fires nothing more.
    t.Run(5);
    EXPECT_EQ(t.world->firedThisTick.count(9), 0u);
    EXPECT_TRUE(lever->on);
}

}  // namespace
