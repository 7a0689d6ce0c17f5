// Runs off the winning path that a level must survive: each key script in
// assets/levels/detours/ plays a route a player may take where a level could leave the robot
// unable to win, and must still win without dying. Before the script's last run (the way to the
// zibble) the robot must be where the detour put it, having lost or kept what the case names, so
// that a script that drifts away from its detour fails too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/levels/level_play.h"

namespace
{

struct Detour
{
    char const* level;
    char const* what;     // the route the script takes
    char const* lostApp;  // an app the robot no longer has when it turns for the zibble
    int highestRow;       // the robot is on this row or above then
};

Detour const kDetours[] = {
    // The pickup in the zibble's room takes the launch app away; turned back, the robot must
    // not drop through the broken hatch into the hall below, where nothing leads back up.
    {"LOVENROCKETS", "takes the loss of the launch app and drives back over the hatch", "rocketup",
     6},
};

// The length of the last run of equal action bits: the script's way to the zibble.
int LastRunLength(std::vector<uint32_t> const& ticks)
{
    int n = 0;
    for (auto it = ticks.rbegin(); it != ticks.rend() && *it == ticks.back(); ++it) n++;
    return n;
}

bool HasApp(std::string const& apps, std::string const& app)
{
    std::string list = "," + apps + ",";
    return list.find("," + app + ",") != std::string::npos;
}

class LevelDetours : public ::testing::TestWithParam<Detour>
{
};

TEST_P(LevelDetours, TheLevelCanStillBeWon)
{
    Detour const& d = GetParam();
    std::string level = std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/" + d.level + ".wumble";
    std::string script =
        std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/detours/" + d.level + ".solution";
    std::vector<uint32_t> ticks = ReadSolutionFile(script);
    ASSERT_FALSE(ticks.empty());

    PlayOptions options;
    options.every = 0;
    options.until = static_cast<int>(ticks.size()) - LastRunLength(ticks);
    PlayOutcome turned = PlayLevel(level, "", ticks, options);
    EXPECT_EQ(turned.deaths, 0) << d.what << ": " << turned.summary;
    EXPECT_FALSE(HasApp(turned.apps, d.lostApp)) << d.what << ": apps " << turned.apps;
    EXPECT_LE(turned.lastCellY, d.highestRow)
        << d.what << ": the robot is at cell " << turned.lastCellX << "," << turned.lastCellY;

    options.until = -1;
    PlayOutcome o = PlayLevel(level, "", ticks, options);
    EXPECT_TRUE(o.Passed()) << d.what << ": " << o.summary;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelDetours, ::testing::ValuesIn(kDetours),
                         [](::testing::TestParamInfo<Detour> const& info) {
                             return std::string(info.param.level);
                         });

}  // namespace
