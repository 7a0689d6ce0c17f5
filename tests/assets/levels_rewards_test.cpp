// The optional rewards of the built-in levels can be had: each run in assets/levels/rewards/ takes
// its level's reward without dying (where the reward sits behind a coin gate, every coin first,
// so that the gate opens). The winning solutions leave the rewards alone; these runs show that a
// player who goes for them can get them.
#include <gtest/gtest.h>

#include <string>

#include "assets/levels/level_play.h"

namespace
{

struct Reward
{
    char const* level;
    bool coinGate;  // the reward waits behind a coin gate
    int maxHearts;  // the robot's hearts once the reward's hearts are taken
    int timeBonus;  // the level's time credit then: 500 ticks a timesaver, 50 a monster shot
                    // (ELECTRICMAYHEM's run shoots three)
};

Reward const kRewards[] = {
    {"EXPERTLEVEL", true, 2, 500}, {"ELECTRICMAYHEM", true, 2, 650}, {"GIRDERLAND", false, 2, 0},
    {"LOVENROCKETS", false, 4, 0}, {"SOCLOSE", false, 5, 0},
};

class LevelRewards : public ::testing::TestWithParam<Reward>
{
};

TEST_P(LevelRewards, TheRewardIsTakenWithoutDying)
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
    if (r.coinGate)
    {
        EXPECT_GT(o.coinsTotal, 0);
        EXPECT_EQ(o.coinsTaken, o.coinsTotal) << "coins taken at the end";
    }
    EXPECT_EQ(o.timeBonus, r.timeBonus) << "the time credit";
    EXPECT_EQ(o.maxHearts, r.maxHearts) << "the hearts";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelRewards, ::testing::ValuesIn(kRewards),
                         [](::testing::TestParamInfo<Reward> const& info) {
                             return std::string(info.param.level);
                         });

}  // namespace
