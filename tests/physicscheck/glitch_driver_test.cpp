// The physics test harness's driver without the built-in levels: the table of tests, the
// report lines and exit codes, finding objects, placing the robot, the guards against a
// missing object and a test that never ends, and the held input reaching the world's tick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "game/text_world_support.h"
#include "physicscheck/glitch_test.h"
#include "physicscheck/glitch_tests.h"
#include "physicscheck/physicscheck_links.h"
#include "shell/zarn_shell_links.h"

namespace
{

using gametest::TextWorld;

// Works by wrapping the call in GoogleTest's standard output capture, so the lines come back as a
// string instead of reaching the terminal. Captures cannot nest, so the callable must not start
// one of its own.
std::string Captured(std::function<void()> const& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

TEST(GlitchDriver, EveryTestOfTheTableIsMadeByItsExactName)
{
    char const* names[] = {"bossdoor",  "bosses2",  "energy",       "checkpoints", "virus",
                           "dripcrash", "slamwall", "velcrospikes", "leftedge",    "map",
                           "keys",      "goosense", "redbelts",     "crates",      "cancels",
                           "teleoff",   "scripts",  "scriptbench"};
    for (char const* name : names)
    {
        CPU* test = CreateGlitchTest(name);
        ASSERT_NE(test, nullptr) << name;
        delete test;
    }
    // Near misses of a real name: other capitals, a trailing space and the empty string each have
    // to give null, so the lookup neither trims nor folds case.
    for (char const* name : {"BossDoor", "bossdoor ", "", "nothing"})
        EXPECT_EQ(CreateGlitchTest(name), nullptr) << name;
    EXPECT_EQ(CreateGlitchTest(nullptr), nullptr);
}

// The whole line is compared, so adding, renaming or reordering a listed test changes this text
// too. The name scriptbench can still be created, as the test above shows; it is just not
// advertised here.
TEST(GlitchDriver, TheUnknownTestLineListsSeventeenNamesWithoutScriptbench)
{
    EXPECT_STREQ(UnknownGlitchTestLine("xyz").c(),
                 "GLITCHTEST unknown test \"xyz\" (known: bossdoor, bosses2, energy, checkpoints, "
                 "virus, dripcrash, slamwall, velcrospikes, leftedge, map, keys, teleoff, "
                 "goosense, redbelts, crates, cancels, scripts)");
}

TEST(GlitchDriver, CheckLinesAndTheirCount)
{
    // The failure count belongs to the process and earlier tests may have raised it, so only the
    // difference is checked.
    int before = GlitchFailures();
    std::string out = Captured([] {
        Check(true, "held %d", 1);
        Check(false, "broke %s", "here");
    });
    EXPECT_EQ(out, "GLITCHTEST   ok   held 1\nGLITCHTEST   FAIL broke here\n");
    EXPECT_EQ(GlitchFailures(), before + 1);
}

// The limit applies to the formatted text alone: the 18 characters of prefix and the closing
// newline come on top of the 1023, so an overlong message cannot run into the next report line.
TEST(GlitchDriver, ALongCheckTextIsCutAt1023BytesAndTheLineStillEnds)
{
    std::string text(3000, 'x');
    std::string out = Captured([&] { Check(true, "%s", text.c_str()); });
    EXPECT_EQ(out, "GLITCHTEST   ok   " + std::string(1023, 'x') + "\n");
}

// EXPECT_EXIT runs each statement in a child process, so the exit and the failed checks leave this
// process and its failure count alone. GoogleTest runs suites whose names end in DeathTest before
// the others, which matters for the first case: exit code 0 needs a child that starts without
// failures counted by CheckLinesAndTheirCount.
TEST(GlitchDriverDeathTest, TheVerdictEndsTheProcess)
{
    EXPECT_EXIT(GlitchVerdict("solo"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            Check(false, "one");
            Check(false, "two");
            GlitchVerdict("solo");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(GlitchNeedsPhysics2("keys"), testing::ExitedWithCode(2), "");
}

TEST(GlitchDriverDeathTest, TheVerdictLines)
{
    // Death tests match standard error, so the child sends its standard output there.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            GlitchVerdict("energy");
        },
        testing::ExitedWithCode(0), "GLITCHTEST energy PASSED\n");
    // The pattern spans both lines, so it also fixes their order: the failed check first, then the
    // verdict.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Check(false, "x");
            GlitchVerdict("energy");
        },
        testing::ExitedWithCode(1), "GLITCHTEST   FAIL x\nGLITCHTEST energy FAILED\n");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            GlitchNeedsPhysics2("scripts");
        },
        testing::ExitedWithCode(2), "GLITCHTEST scripts needs QJT_PHYSICS=2\n");
}

TEST(GlitchDriverDeathTest, StartUpReadsTheEnvironment)
{
    // No name, or an empty one: the application runs as usual.
    unsetenv("QJT_GLITCHTEST");
    // Called in the test process itself: coming back at all is the check, since an exit here would
    // end the whole test run.
    StartGlitchTest();
    setenv("QJT_GLITCHTEST", "", 1);
    StartGlitchTest();
    // An unknown name: the line and exit code 2, before anything else.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            setenv("QJT_GLITCHTEST", "nothing", 1);
            StartGlitchTest();
        },
        testing::ExitedWithCode(2), "GLITCHTEST unknown test \"nothing\" \\(known: bossdoor");
    // The child's setenv did not reach this process, where the variable is still set to the empty
    // string; it is removed so that later tests start without it.
    unsetenv("QJT_GLITCHTEST");
}

TEST(GlitchDriver, ThePhysicsOverrideTakesANumberAndIgnoresTheRest)
{
    struct Case
    {
        char const* value;
        int expected;
    } const cases[] = {{"2", 2}, {"1", 1}, {"0", 0}, {"abc", 0}};
    for (Case const& c : cases)
    {
        // Each case starts from reset globals and a new world. The last two cases both expect 0,
        // so a value carried over from one could otherwise hide a fault in the next.
        ResetGameGlobals();
        TextWorld t({"R"});  // an application for the test object to join
        setenv("QJT_GLITCHTEST", "energy", 1);
        setenv("QJT_PHYSICS", c.value, 1);
        StartGlitchTest();
        EXPECT_EQ(gPhysicsVersionOverride, c.expected) << c.value;
        // The override alone does not prove that a test was started; the object in the
        // application's list does.
        EXPECT_GT(t.app.mBackgroundObjects.GetCount(), 0);
    }
    unsetenv("QJT_GLITCHTEST");
    unsetenv("QJT_PHYSICS");
    ResetGameGlobals();
}

TEST(GlitchDriver, FindPlayerTakesKilledObjectsAndLooksInThePausedList)
{
    TextWorld t({
        "#######",
        "#R.P..#",
        "#######",
    });
    Player* p = t.Placed('P');
    p->typeId = 17;
    p->Kill();
    EXPECT_EQ(FindPlayer(17), p);
    // Type 10 must be absent at first, so that the later hit can only come from the object put in
    // the paused list.
    EXPECT_EQ(FindPlayer(10), nullptr);
    Player* parked = new Player();
    parked->typeId = 10;
    t.world->pausedObjects.Add(parked);
    EXPECT_EQ(FindPlayer(10), parked);
    // The test made this object and deletes it, so it has to leave the list first, or the world
    // would keep a dangling pointer.
    t.world->pausedObjects.Remove(parked);
    delete parked;
}

TEST(GlitchDriver, PlaceRobotNearStandsItTwoColumnsLeftFirst)
{
    TextWorld t({
        "##########",
        "#........#",
        "#........#",
        "#........#",
        "#R...P...#",
        "##########",
    });
    Player* p = t.Placed('P');
    PlaceRobotNear(p);
    // Column 5 - 2 = 3; the first row from r - 3 that stands on a blocking cell is row 4.
    ZarnPoint centre = t.world->GridToWorld(3, 4);
    EXPECT_EQ(t.robot->position.x, centre.x);
    // The offsets add up to 3 units less than the cell centre's y, the same resting height that
    // HeldInputReachesTheWorldsTick uses for a robot standing on the floor.
    EXPECT_EQ(t.robot->position.y, centre.y + 20.0f - 23.0f);
    EXPECT_EQ(t.robot->verticalSpeed, 0.0f);
}

TEST(GlitchDriver, PlaceRobotNearCountsGooAsGroundAndSkipsTheNearColumns)
{
    // Column c - 2 has no floor in reach, column c + 2 is wall, and c - 3 has goo below row 5:
    // goo counts as ground.
    TextWorld t({
        "###########",
        "#........##",
        "#........##",
        "#........##",
        "#R.....P.##",
        "#........##",
        "#...~....##",
        "#........##",
        "#........##",
        "#........##",
        "#........##",
        "###########",
    });
    PlaceRobotNear(t.Placed('P'));
    IPoint at = World::WorldToGrid(t.robot->position);
    // P is at column 7, row 4. Column 5 has its only floor in row 11, which would put the robot in
    // row 10, six rows below P; column 9 is wall; column 4 has goo in row 6, so the robot stands
    // in row 5.
    EXPECT_EQ(at.x, 4);
    EXPECT_EQ(at.y, 5);
}

TEST(GlitchDriver, PlaceRobotNearWithWallsAllAroundLeavesTheRobot)
{
    TextWorld t({
        "###############",
        "###############",
        "###############",
        "###############",
        "#R####P########",
        "###############",
        "###############",
        "###############",
        "###############",
    });
    ZarnPoint before = t.robot->position;
    // A successful placement sets the vertical speed to 0, so a speed of 3 that survives shows
    // that the failed search changed nothing, not merely that the position came out the same.
    t.robot->verticalSpeed = 3.0f;
    PlaceRobotNear(t.Placed('P'));
    EXPECT_EQ(t.robot->position.x, before.x);
    EXPECT_EQ(t.robot->position.y, before.y);
    EXPECT_EQ(t.robot->verticalSpeed, 3.0f);
}

// A test that only counts its steps, for the schedule and the guards.
class CountingTest : public GlitchTest
{
public:
    CountingTest() : GlitchTest("counting", "NOLEVEL", false) {}
    int UpdateCap() const override { return cap; }
    int steps = 0;
    // Stays -1 until the first step runs, so update 0 could be told apart from no step at all.
    int firstStepUpdate = -1;
    int cap = 30000;
    bool needSomething = false;

protected:
    void Schedule() override
    {
        // The common schedule without the level: the world of the text fixture stands in.
        int n = updates;
        // The counter must still advance on these two updates, or it would stay at 29 and no later
        // update would reach the base schedule.
        if (n == 29 || n == 49)
        {
            updates++;
            return;
        }
        GlitchTest::Schedule();
    }
    void Step() override
    {
        // The counter has already been raised when a step runs, so the update in progress is one
        // less.
        if (firstStepUpdate < 0) firstStepUpdate = updates - 1;
        steps++;
        if (needSomething) Need(FindPlayer(99), "an object of type 99");
        // Each step asks for another and none gives a verdict, so this test ends only through a
        // missing object or the update cap.
        Next(step + 1, 3);
    }
};

TEST(GlitchDriver, TheScheduleWaitsForLoadingAndRunsTheFirstStepAtUpdate59)
{
    TextWorld t({"#R#", "###"});
    CountingTest test;
    t.app.mLoadComplete = false;
    // Updates made while loading must not count. The 60 that follow are therefore numbers 0 to 59,
    // and the last of them runs the first step.
    for (int i = 0; i < 10; i++) test.Update();
    EXPECT_EQ(test.updates, 0);
    t.app.mLoadComplete = true;
    for (int i = 0; i < 60; i++) test.Update();
    EXPECT_EQ(test.firstStepUpdate, 59);
    EXPECT_EQ(test.steps, 1);
    // A wait of 3: three updates only count down, the step runs on the fourth.
    for (int i = 0; i < 3; i++) test.Update();
    EXPECT_EQ(test.steps, 1);
    test.Update();
    EXPECT_EQ(test.steps, 2);
}

// The missing object must end the process with a verdict inside Need, before the step could go on
// to use a null pointer. The first step comes at update 59, well within the 100 updates made here.
TEST(GlitchDriverDeathTest, AMissingObjectFailsInsteadOfCrashing)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            TextWorld t({"#R#", "###"});
            t.app.mLoadComplete = true;
            CountingTest test;
            test.needSomething = true;
            for (int i = 0; i < 100; i++) test.Update();
        },
        testing::ExitedWithCode(1),
        "GLITCHTEST   FAIL an object of type 99 is in the level\nGLITCHTEST counting FAILED\n");
}

// Steps keep running every fourth update from 59 on, so activity does not put off the cap. The
// loop goes far beyond 200 to make sure that the cap, not the end of the loop, stops the child.
TEST(GlitchDriverDeathTest, ATestThatNeverEndsFailsAtItsCap)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            TextWorld t({"#R#", "###"});
            t.app.mLoadComplete = true;
            CountingTest test;
            test.cap = 200;
            for (int i = 0; i < 1000; i++) test.Update();
        },
        testing::ExitedWithCode(1),
        "GLITCHTEST   FAIL the test ended within 200 updates\nGLITCHTEST counting FAILED\n");
}

TEST(GlitchDriver, HeldInputReachesTheWorldsTick)
{
    InstallPhysicsCheckLinks();
    TextWorld t({
        "########",
        "#R.....#",
        "########",
    });
    InstallPhysicsCheckLinks();  // the fixture put the null link back
    ZarnPoint centre = t.world->GridToWorld(1, 1);
    t.robot->position = ZarnPoint(centre.x, centre.y + 20.0f - 23.0f);  // standing on the floor
    float x = t.robot->position.x;
    // The held bits travel from this global through the installed link to the world's tick, which
    // moves the robot; the next line checks the link by itself, so a failure shows which half
    // broke.
    gGlitchActions = World::kActionRight;
    EXPECT_EQ(GamePhysicsCheck().GlitchActions(), World::kActionRight);
    t.Run(20);
    // The bits are global and stay held until cleared, as do the links removed below; left in
    // place they would act on the worlds of later tests.
    gGlitchActions = 0;
    EXPECT_GT(t.robot->position.x, x + 10.0f);
    InstallGamePhysicsCheckLink(nullptr);
    InstallShellPhysicsCheckLink(nullptr);
}

// The expected width is n limited to the grid's width, and the height is n divided by that width,
// rounded down and limited to the grid's height. For 10000 cells on 30 x 400 that is 30 wide and
// 10000 / 30 = 333 high, which covers 9990 cells, so a region may hold fewer than asked for.
TEST(GlitchDriver, TheScriptBenchRegionIsClippedToTheGrid)
{
    struct Case
    {
        int n, width, height, w, h;
    } const cases[] = {
        {1, 100, 50, 1, 1},        {10, 100, 50, 10, 1},      {1000, 100, 50, 100, 10},
        {10000, 100, 50, 100, 50}, {10000, 30, 400, 30, 333}, {100, 7, 3, 7, 3},
    };
    for (Case const& c : cases)
    {
        IPoint r = ScriptBench::Region(c.n, c.width, c.height);
        EXPECT_EQ(r.x, c.w) << c.n << " on " << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.h) << c.n << " on " << c.width << "x" << c.height;
    }
}

TEST(GlitchDriver, ScriptCellsAreWrittenAsTheScriptLanguageWritesThem)
{
    // The column comes before the row, without spaces, and a negative coordinate keeps its sign,
    // as the rectangle's first corner shows.
    EXPECT_EQ(ScriptsTest::At(IPoint(3, 17)), "@(3,17)");
    EXPECT_EQ(ScriptsTest::Rect2(IPoint(-1, 0), IPoint(4, 2)), "@(-1,0)..@(4,2)");
}

}  // namespace
