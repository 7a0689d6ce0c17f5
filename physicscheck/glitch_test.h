// The physics test harness: headless scenarios that play on a built-in level and judge what the
// world simulation did.
//
// When QJT_GLITCHTEST names a test, StartGlitchTest (called once by the application's start-up
// through the shell's physics-check link) creates the test object and adds it to the
// application's background objects, so it is updated once per application update, before the
// CPU tree, whatever screen is up. The test waits until loading is done, ends whatever the
// start-up opened (update 29), loads its level (update 49) and from update 59 runs its steps: it
// builds little arenas by rewriting cells, creates or finds objects, holds inputs through
// gGlitchActions, saves and restores the game, and prints one line per judgement:
//
//   GLITCHTEST   ok   <text>        a check that held
//   GLITCHTEST   FAIL <text>        a check that failed (counted)
//   GLITCHTEST   ..   <values>      progress, judging nothing
//   GLITCHTEST <name> PASSED|FAILED the verdict; the process ends with exit code 0 or 1
//
// Misuse (a name no test has, a physics-2 test under physics 1) ends with exit code 2. Every
// line is flushed when printed, because the process ends with _exit and nothing is shut down.
//
// Two guards keep a broken level or a broken world from hanging or crashing a run: a test that
// needs an object the level does not hold fails with a FAIL line and exit code 1 (Need), and a
// test that is still running after its update cap fails the same way.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "app/zarn_cpu.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

class Game;
class Player;
class Robot;
class World;

// The action bits the running test holds down (the world's bits: 1 LEFT, 2 RIGHT, 4 JUMP,
// 8 SHOOT, 0x10 ROCKET, 0x20 ROCKETUP, 0x40 zoom in, 0x80 zoom out). The world ORs them into
// every tick's bits through the game's physics-check link; a held JUMP presses on every tick.
extern uint32_t gGlitchActions;

// --- Start-up and the table of tests ---

// Reads QJT_GLITCHTEST and QJT_PHYSICS and, when a test is named, adds it to the application's
// background objects. An unknown name prints the known ones and ends the process with code 2.
void StartGlitchTest();
// The test object for a name (exact, case-sensitive), or null when no test has it.
CPU* CreateGlitchTest(char const* name);
// The line printed for an unknown test name (without the newline).
String UnknownGlitchTestLine(char const* name);

// --- Services every test uses ---

// Starts the built-in level name ("data://NAME.wumble") in a new Game with the save name
// "glitchtest.sav", added to the application. Nothing is resumed.
void LoadBuiltInLevel(char const* name);
// The first object of the type id in the world's main list (killed ones included), else in
// its paused list; null when neither holds one or there is no world.
Player* FindPlayer(int type);
// Moves the robot onto a free standing place two to six columns beside p, rows -3 to +3;
// leaves it where it is when none of those 70 cells qualifies.
void PlaceRobotNear(Player* p);
// Prints "GLITCHTEST   ok   <text>" or "GLITCHTEST   FAIL <text>" (the text cut at 1023 bytes)
// and counts a failure when ok is false.
void Check(bool ok, char const* fmt, ...) __attribute__((format(printf, 2, 3)));
// A line of its own ("GLITCHTEST ..." as formatted), flushed at once.
void GlitchPrint(char const* fmt, ...) __attribute__((format(printf, 1, 2)));
// The number of failed checks so far.
int GlitchFailures();
// Prints the verdict of the named test and ends the process: code 0 when no check failed,
// else 1.
[[noreturn]] void GlitchVerdict(char const* name);
// Prints "GLITCHTEST <name> needs QJT_PHYSICS=2" and ends the process with code 2.
[[noreturn]] void GlitchNeedsPhysics2(char const* name);

// Saving and restoring the running game as the tests do it: Game::Save on gGame, then
// MyApp::GoIdle; and later gTempSaveName = "glitchtest.sav", MyApp::GoNewGame on the built-in
// level's path and the returned game added to the application (the save is resumed).
void GlitchSave();
void GlitchRestore(char const* level);
// MyApp::GoIdle on the application, when it is a MyApp.
void GlitchGoIdle();

// The running world and its robot, or null.
World* GlitchWorld();
Robot* GlitchRobot();
// Whether the object's position lies in the cell.
bool InCell(Player const* p, IPoint cell);

// --- The base of every test ---

// A test: a CPU with no children that draws nothing and takes no input. Update runs the common
// schedule and calls the test's steps; a test whose schedule differs overrides Schedule.
class GlitchTest : public CPU
{
public:
    // name is the test's name for its lines; level the built-in level it plays.
    GlitchTest(char const* name, char const* level, bool needsPhysics2);

    // Once per application update: nothing until loading is done; then the update cap, then
    // Schedule.
    void Update() override;

    // The updates after which a test that has not ended fails (counted from the end of
    // loading).
    virtual int UpdateCap() const { return 30000; }

    char const* Name() const { return mName; }

    // Test helpers: the verdict of this test, and the guard for an object the scenario needs:
    // null prints "FAIL <what> is in the level" and ends with the verdict (exit code 1).
    [[noreturn]] void Verdict() { GlitchVerdict(mName); }
    template <class T>
    T* Need(T* p, char const* what)
    {
        if (!p) MissingObject(what);
        return p;
    }
    [[noreturn]] void MissingObject(char const* what);

    // The fields every test has, zero at start: the update count (updates since loading was
    // done), the step and the wait count.
    int updates = 0;
    int step = 0;
    int wait = 0;

protected:
    // The common schedule: n = updates (then counted up); n < 29 nothing; n = 29 GoIdle;
    // n = 49 the level; RestoreStep (for the tests that restore a game, before the world gate);
    // n < 59 or no world or no robot: nothing; the physics-2 requirement; Duties; the wait
    // count; Step.
    virtual void Schedule();
    // The fixed start-up every schedule shares, for the update count n: nothing before 29, the
    // running game ended at 29, the level loaded at 49; true when it took this update.
    bool StartUpStep(int n);
    // The restore step of the tests that save and restore: true when it handled this update.
    virtual bool RestoreStep() { return false; }
    // Every update past the world gate, before the wait count (most keep the robot's safety
    // timer at 1000).
    virtual void Duties() {}
    // The current step.
    virtual void Step() = 0;
    // Chooses the next step and the wait count: the next wait updates only count down.
    void Next(int nextStep, int waitCount)
    {
        step = nextStep;
        wait = waitCount;
    }

    char const* mName;
    char const* mLevel;
    bool mNeedsPhysics2;
};

// Tests built by another part of the harness: the crate scenarios and the cancel scenarios.
CPU* NewCratesTest();
CPU* NewCancelsTest();
