// The crate test's table run on a small world of its own: a level-sized open grid with the
// game's robot in its middle, ticked by the text world of the game's tests. The test carves its
// arena around the robot exactly as it does in the built-in level, so every row's rule is
// checked here without the application, the level file or the save and restore of the closing
// scenario (which the "crates" run of the program covers).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/devices/crate.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "game/crate_test_support.h"
#include "physicscheck/crates_test.h"

namespace
{

// The crate test with the driver's schedule reachable, started past the level's load: each
// Schedule call is one application update of the running test.
class DrivenCrates : public CratesTest
{
public:
    DrivenCrates() { updates = 59; }
    using CratesTest::Schedule;
};

// Hands the test's held bits to the world, as the harness's own link does in the program.
class HeldBits : public GamePhysicsCheckLink
{
public:
    uint32_t GlitchActions() override { return gGlitchActions; }
};

// 41 x 22 cells, open but for a floor row; the robot on (20, 12).
std::vector<std::string> OpenLevel()
{
    std::vector<std::string> rows(22, std::string(41, '.'));
    rows[13] = std::string(41, '#');
    rows[21] = std::string(41, '#');
    rows[12][20] = 'r';
    return rows;
}

struct CrateRun
{
    cratetest::CrateWorld world{OpenLevel()};
    HeldBits link;
    DrivenCrates test;

    CrateRun() { InstallGamePhysicsCheckLink(&link); }
    ~CrateRun()
    {
        InstallGamePhysicsCheckLink(nullptr);
        gGlitchActions = 0;
    }

    // Updates as the program does: the test first, then the world's tick. Stops once the table
    // is done (the closing scenario begins) or after limit updates.
    void Table(int limit)
    {
        for (int i = 0; i < limit && test.phase == 0; i++)
        {
            test.Schedule();
            world.Tick();
        }
    }
};

std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CratesScenarios, EveryRowHoldsOnAnOpenWorld)
{
    CrateRun run;
    testing::internal::CaptureStdout();
    run.Table(20000);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.test.phase, 2) << "the closing scenario's set-up ran";
    EXPECT_EQ(run.test.scenarios.size(), 68u);
    int checks = 0;
    for (std::string const& line : Lines(out))
    {
        if (line.rfind("GLITCHTEST   FAIL", 0) == 0) ADD_FAILURE() << line;
        if (line.rfind("GLITCHTEST   ok", 0) == 0) checks += 1;
    }
    EXPECT_GT(checks, 0);
    // The whole run, lines and dumps, when a row failed.
    if (HasFailure()) std::printf("%s", out.c_str());
}

TEST(CratesScenarios, TheDumpLinePrintsCratesAndTheRobotInCells)
{
    CrateRun run;
    testing::internal::CaptureStdout();
    run.test.home = World::WorldToGrid(run.world.world->robot->position);
    run.test.Arena();
    run.test.CrateAt(0, 0);
    run.test.Dump();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "GLITCHTEST   ..      crate(0.000,0.000 push 0 fall 0 sunk 0 belt 0)"
              " robot(-12.00,-0.08 kill 0)\n");
}

TEST(CratesScenarios, AFailedCheckWithNoCratesDumpsTheRobotAlone)
{
    CrateRun run;
    run.test.home = World::WorldToGrid(run.world.world->robot->position);
    run.test.Arena();
    run.test.Add(
        "one", nullptr, 1, 0, [] { Check(false, "fails"); }, -1);
    run.test.current = 0;
    run.test.step = 1;
    testing::internal::CaptureStdout();
    run.test.Schedule();
    std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GLITCHTEST   FAIL fails");
    EXPECT_EQ(lines[1], "GLITCHTEST   ..      robot(-12.00,-0.08 kill 0)");
}

// The bits each held step of a row holds, as the watcher sees them.
std::vector<uint32_t> HeldWords(CrateRun& run, int updates, int mask, int release)
{
    std::vector<uint32_t> words;
    DrivenCrates& test = run.test;
    test.home = World::WorldToGrid(run.world.world->robot->position);
    test.scenarios.clear();
    test.Add(
        "row", [&] { test.watcher = [&] { words.push_back(gGlitchActions); }; }, updates, mask,
        nullptr, release);
    test.Add("next", nullptr, 1, 0, nullptr, -1);
    test.current = -1;
    testing::internal::CaptureStdout();
    test.Schedule();  // sets the first row up
    for (int i = 0; i < updates; i++)
    {
        run.world.Tick();
        test.Schedule();
    }
    testing::internal::GetCapturedStdout();
    return words;
}

TEST(CratesScenarios, HeldStepsFollowTheMaskTheReleaseAndTheShootPulse)
{
    struct Case
    {
        int updates, mask, release;
        std::vector<uint32_t> expected;
    };
    std::vector<uint32_t> pulse(25, 0);
    pulse[0] = pulse[10] = pulse[20] = 8;
    std::vector<Case> cases = {
        {4, 2, -1, {2, 2, 2, 2}}, {5, 2, 3, {2, 2, 2, 0, 0}},
        {3, 0, -1, {0, 0, 0}},    {25, 8, -1, pulse},
        {1, 2, -1, {2}},
    };
    for (Case const& c : cases)
    {
        CrateRun run;
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " release " << c.release);
        EXPECT_EQ(HeldWords(run, c.updates, c.mask, c.release), c.expected);
    }
}

TEST(CratesScenarios, EveryArenaPutsTheLevelsBeltSpeedBack)
{
    CrateRun run;
    World& world = *run.world.world;
    world.beltSpeed = world.beltTargetSpeed = 0.35f;
    DrivenCrates& test = run.test;
    test.home = World::WorldToGrid(world.robot->position);
    test.Arena();
    EXPECT_EQ(test.savedBeltSpeed, 0.35f);
    test.BeltSpeed(0.6f);
    test.Arena();
    EXPECT_EQ(world.beltSpeed, 0.35f);
    EXPECT_EQ(world.beltTargetSpeed, 0.35f);
}

TEST(CratesScenarios, QueriesIgnoreFallingAndSunkCratesAndAMissingCrate)
{
    CrateRun run;
    DrivenCrates& test = run.test;
    test.home = World::WorldToGrid(run.world.world->robot->position);
    test.Arena();
    EXPECT_FALSE(test.At(0, 0));
    EXPECT_EQ(test.OffCell(nullptr, 3), -999.0f);
    Crate* c = test.CrateAt(0, 0);
    EXPECT_TRUE(test.At(0, 0));
    EXPECT_EQ(test.Moving(), 0);
    c->falling = true;
    EXPECT_FALSE(test.At(0, 0));
    EXPECT_EQ(test.Moving(), 1);
    c->falling = false;
    c->sinkDepth = 0.5f;
    EXPECT_FALSE(test.At(0, 0));
    EXPECT_EQ(test.Moving(), 1);
    c->sinkDepth = 0.0f;
    c->Kill();
    EXPECT_FALSE(test.At(0, 0));
    EXPECT_EQ(test.LiveCount(), 0);
}

}  // namespace
