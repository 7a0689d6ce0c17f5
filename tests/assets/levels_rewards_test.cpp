// The optional rewards of the built-in levels can be had: each run in assets/levels/rewards/ takes
// every coin of its level, so the coin gates open, and then the timesaver and the heart of the
// room behind them, without dying. The winning solutions leave the rewards alone; these runs show
// that a player who goes for them can get them.
#include <gtest/gtest.h>

#include <string>

#include "assets/levels/level_play.h"

namespace
{

struct Reward
{
    char const* level;
    int maxHearts;  // the robot's hearts once the reward's heart is taken
    int timeBonus;  // the level's time credit then: the timesaver's 500 ticks and what the run
                    // earned on the way (50 a monster shot: ELECTRICMAYHEM's run shoots three)
};

Reward const kRewards[] = {
    {"EXPERTLEVEL", 2, 500},
    {"ELECTRICMAYHEM", 2, 650},
};

class LevelRewards : public ::testing::TestWithParam<Reward>
{
};

TEST_P(LevelRewards, EveryCoinOpensTheGateToTheTimesaverAndTheHeart)
{
    Reward const& r = GetParam();
    std::string level = std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/" + r.level + ".wumble";
    std::string run =
        std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/rewards/" + r.level + ".solution";
    PlayOptions options;
    options.every = 0;
    options.grace = 0;
    PlayOutcome o = PlayLevel(level, "", ReadSolutionFile(run), options);
    EXPECT_EQ(o.deaths, 0) << o.summary;
    EXPECT_GT(o.coinsTotal, 0);
    EXPECT_EQ(o.coinsTaken, o.coinsTotal) << "coins taken at the end";
    EXPECT_EQ(o.timeBonus, r.timeBonus) << "the timesaver";
    EXPECT_EQ(o.maxHearts, r.maxHearts) << "the heart";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelRewards, ::testing::ValuesIn(kRewards),
                         [](::testing::TestParamInfo<Reward> const& info)
                         { return std::string(info.param.level); });

}  // namespace
