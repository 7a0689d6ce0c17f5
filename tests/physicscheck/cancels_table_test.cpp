// The cancel test's table run on a small world of its own: each pickup dropped onto the game's
// robot and judged four ticks later, as in the built-in level (the save and restore that ends
// the test is left to the "cancels" run of the program).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/robot/robot.h"
#include "game/world/world.h"
#include "game/crate_test_support.h"
#include "physicscheck/cancels_test.h"

namespace
{

// The cancel test with the driver's schedule reachable, started past the level's load.
class DrivenCancels : public CancelsTest
{
public:
    DrivenCancels() { updates = 59; }
    using CancelsTest::Schedule;
};

TEST(CancelsTable, EveryStepHoldsOnAPlainFloor)
{
    cratetest::CrateWorld t({
        "###########",
        "#.........#",
        "#.........#",
        "#....r....#",
        "###########",
    });
    Robot* robot = t.bot();
    for (bool& app : robot->apps) app = false;
    robot->maxHearts = 1;
    robot->hitPoints = 1;

    DrivenCancels test;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && test.phase == 0; i++)
    {
        test.Schedule();
        t.Tick();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(test.phase, 1);
    EXPECT_EQ(test.table.size(), 37u);
    std::istringstream in(out);
    int checks = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("GLITCHTEST   FAIL", 0) == 0) ADD_FAILURE() << line;
        if (line.rfind("GLITCHTEST   ok", 0) == 0) checks += 1;
    }
    EXPECT_GT(checks, 0);
    // The whole run, lines and dumps, when a row failed.
    if (HasFailure()) std::printf("%s", out.c_str());
}

}  // namespace
