// Coins: the reach, the count over the total, the last coin and the coin gates, coins beyond
// the total, and the rise that ends a taken coin.
#include <gtest/gtest.h>

#include <cmath>

#include "goal_test_support.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

// Goal tests' legend plus 'g', which puts a coin gate block in the grid and, with its null second
// entry, no object.
gametest::Legend CoinLegend()
{
    gametest::Legend legend = GoalLegend();
    legend['g'] = {kBlockCoinGate, nullptr};
    return legend;
}

// The coin's point must lie strictly inside the robot's box grown by 12.5 units at the sides and
// 7.5 above and below. To the right that is 7 + 12.5 = 19.5, upwards 13 + 7.5 = 20.5 and downwards
// 21 + 7.5 = 28.5, so each exact edge value is a miss.
TEST(CoinTest, TheReachIsTheRobotsBoxGrownAndTouchingIsNotEnough)
{
    struct Case
    {
        ZarnPoint coin;  // the robot stands at the origin: its box is (-7, -13, 14, 34)
        bool taken;
    };
    Case const cases[] = {
        {ZarnPoint(19.5f, 0.0f), false},  {ZarnPoint(19.4f, 0.0f), true},
        {ZarnPoint(-19.5f, 0.0f), false}, {ZarnPoint(-19.4f, 0.0f), true},
        {ZarnPoint(0.0f, -20.5f), false}, {ZarnPoint(0.0f, -20.4f), true},
        {ZarnPoint(0.0f, 28.5f), false},  {ZarnPoint(0.0f, 28.4f), true},
    };
    for (Case const& c : cases)
    {
        TextWorld t({"#r#"}, 2, GoalLegend());
        // The map holds no coin, and the count stops at the total, so a total above one is needed
        // for the taken coin to count as 1.
        t.world->coinsTotal = 5;
        auto* coin = new Coin;
        coin->position = c.coin;
        t.world->objects.Add(coin);
        t.robot->position = ZarnPoint(0, 0);
        t.Tick();
        // A waiting coin has a rise of exactly 0; the tick that takes it sets a nonzero one.
        EXPECT_EQ(coin->rise != 0.0f, c.taken) << c.coin.x << ", " << c.coin.y;
        EXPECT_EQ(t.world->coinsTaken, c.taken ? 1 : 0);
    }
}

TEST(CoinTest, CountsToTheTotalAndTheLastOneOpensTheCoinGates)
{
    TextWorld t(
        {
            "#r........#",
            "#.$.$.$..g#",
            "#########g#",
        },
        2, CoinLegend());
    // The map puts the gate blocks in the grid; this list names the cells, column then row, that
    // are to be emptied when the countdown ends.
    t.world->coinGates.Add(new IPoint(9, 1));
    t.world->coinGates.Add(new IPoint(9, 2));
    ASSERT_EQ(t.world->coinsTotal, 3);
    char const* texts[3][2] = {{"1/3", "BITCOIN!"}, {"2/3", "BITCOIN!"}, {"ALL THE BITCOINS!", ""}};
    for (int i = 0; i < 3; i++)
    {
        Coin* coin = t.Placed<Coin>('$', i);
        t.robot->position = coin->position;
        t.Tick();
        EXPECT_EQ(t.world->coinsTaken, i + 1);
        EXPECT_STREQ(t.world->messageText.c(), texts[i][0]);
        EXPECT_STREQ(t.world->messageSubtext.c(), texts[i][1]);
        // The last coin starts the countdown at 50 on the tick it is taken, and the earlier coins
        // leave it at 0.
        EXPECT_EQ(t.world->coinCheckCountdown, i == 2 ? 50 : 0);
    }
    t.robot->position = ZarnPoint(60, 60);
    // Counts 50 down to 1, with the gates still shut; the next tick reaches 0 and clears both
    // cells.
    t.Run(49);
    EXPECT_EQ(t.world->GetGrid(9, 1), kBlockCoinGate);
    t.Tick();
    EXPECT_EQ(t.world->GetGrid(9, 1), 0);
    EXPECT_EQ(t.world->GetGrid(9, 2), 0);
}

TEST(CoinTest, ALevelWithOneCoinShowsOnlyTheLastMessage)
{
    TextWorld t({"#r$#", "####"}, 2, GoalLegend());
    t.robot->position = t.Placed('$')->position;
    t.Tick();
    EXPECT_STREQ(t.world->messageText.c(), "ALL THE BITCOINS!");
    EXPECT_STREQ(t.world->messageSubtext.c(), "");
    EXPECT_EQ(t.world->coinCheckCountdown, 50);
}

TEST(CoinTest, CoinsBeyondTheTotalKeepTheCountAtTheTotal)
{
    TextWorld t({"#r$...#", "#######"}, 2, GoalLegend());
    ASSERT_EQ(t.world->coinsTotal, 1);
    t.robot->position = t.Placed('$')->position;
    t.Tick();
    t.Run(20);
    EXPECT_EQ(t.world->coinCheckCountdown, 30);
    // A coin added after set-up.
    auto* extra = new Coin;
    extra->position = ZarnPoint(180, 60);
    t.world->objects.Add(extra);
    // Cleared so that the check below sees a message written by the extra coin and not the one
    // left from the first.
    t.world->messageText = "";
    t.robot->position = extra->position;
    t.Tick();
    EXPECT_EQ(t.world->coinsTaken, 1);
    EXPECT_STREQ(t.world->messageText.c(), "ALL THE BITCOINS!");
    // The countdown had run down to 30; the extra coin starts it again at 50.
    EXPECT_EQ(t.world->coinCheckCountdown, 50);
}

TEST(CoinTest, ATakenCoinRisesGlowsAndGoesOnTheTenthTick)
{
    TextWorld t({"#r$#", "####"}, 2, GoalLegend());
    // With a total of 4 the count has room to grow, so a coin counted twice while the robot stands
    // on it would show as 2 at the end.
    t.world->coinsTotal = 4;
    Coin* coin = t.Placed<Coin>('$');
    t.robot->position = coin->position;
    t.Tick();
    EXPECT_EQ(coin->rise, -1.0f);
    for (int i = 1; i < 10; i++)
    {
        t.Tick();
        EXPECT_FALSE(coin->IsKilled()) << i;
        // The taking tick gives -1 and each later tick takes off 5 more: -6 after one, -46 after
        // nine. The glow gains a tenth a tick meanwhile, so it is 0.9 here and full on the tick
        // that kills the coin.
        EXPECT_EQ(coin->rise, -1.0f - 5.0f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(coin->glow, 0.9f);
    t.Tick();
    EXPECT_TRUE(coin->IsKilled());
    EXPECT_EQ(coin->glow, 1.0f);
    // Counted once.
    EXPECT_EQ(t.world->coinsTaken, 1);
}

// Valid frames run from 0 up to but not including 4. Anything else becomes 0 and is not wrapped:
// -0.5 gives 0, not 3.5. NaN fails every ordered comparison, so a range check has to be written so
// that it is caught too.
TEST(CoinTest, TheSpinStaysWithinItsStrip)
{
    struct Case
    {
        float in;
        float kept;
    };
    Case const cases[] = {{2.5f, 2.5f},  {0.0f, 0.0f},  {3.99f, 3.99f},       {4.0f, 0.0f},
                          {-0.5f, 0.0f}, {1e30f, 0.0f}, {std::nanf(""), 0.0f}};
    for (Case const& c : cases)
    {
        Coin stored;
        stored.SetSpinFrame(c.in);
        EXPECT_EQ(stored.spinFrame, c.kept) << c.in;
    }

    // The robot starts 80 units from the coin, outside its reach, so the coin is not taken and
    // spins through all 200 ticks.
    TextWorld t({"#r.$#", "#####"}, 2, GoalLegend());
    Coin* coin = t.Placed<Coin>('$');
    for (int i = 0; i < 200; i++)
    {
        t.Tick();
        ASSERT_GE(coin->spinFrame, 0.0f);
        ASSERT_LT(coin->spinFrame, static_cast<float>(Coin::kSpinFrames));
    }
}

}  // namespace
