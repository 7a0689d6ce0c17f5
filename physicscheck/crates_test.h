// The crate test ("crates"): the rules of pushable crates under physics 2, one short scenario
// after another, in a walled arena carved out of the built-in level around the robot's start.
//
// Each scenario is a row of a table: a name, a set-up, a number of updates during which the
// robot's input is held, the held action bits, and a check that judges the world afterwards
// with Check. A row whose name begins with a blank continues the row before it in the world
// that row left; every other row starts from a freshly cleared arena. After the last row a
// closing scenario saves the game in the middle of a push and of a fall, restores it, and
// checks that both go on; then the verdict ends the process.
//
// Cells in the scenarios are relative to `home`, the robot's cell when the table is built:
// cell (dx, dy) is home + (dx, dy), dx growing to the right and dy downwards. The arena is an
// open room from dy = -10 to 0 between wall columns at dx = -14 and +14, on a floor two cells
// thick (dy = +1 and +2).
//
// Its sources:
//   crates_runner.cpp        the update loop, the arena, the query helpers, the watchers, the
//                            dump line and the closing save-and-restore
//   crates_scenarios_a.cpp   rows 1-34: pushing, ledges and holes, landings, columns, goo,
//                            crushing, belts and stacks
//   crates_scenarios_b.cpp   rows 35-68: springs, one-way walls, slow fall, nukes, pushing on
//                            belts, monsters at a crate held on a belt, buttons, keys, shots
//
// Main thread only; the test lives in the application's background object list until the
// process ends.
#pragma once

#include <functional>
#include <vector>

#include "engine/zarn_point.h"
#include "physicscheck/glitch_test.h"

class Crate;
class Player;
class World;

class CratesTest : public GlitchTest
{
public:
    using Action = std::function<void()>;

    // One row of the table.
    struct Scenario
    {
        // Printed when the row starts; a leading blank marks a continuation.
        char const* name = "";
        Action setup;
        // Held updates before the check.
        int updates = 0;
        // The action bits held: 0, 2 (RIGHT) or 8 (SHOOT, pressed on every tenth step).
        int mask = 0;
        Action check;
        // The step from which the mask is no longer held; negative: held on every step.
        int release = -1;
    };

    // Every field 0, the lists and the watcher empty; the saved belt speed -999 (not taken).
    CratesTest();
    ~CratesTest() override;

    // Appends the 68 rows in order.
    void Build();
    // Appends one row.
    void Add(char const* name, Action setup, int heldUpdates, int mask, Action check, int release);
    // Clears the arena and resets the robot and the counters.
    void Arena();

    // A live crate stands exactly on the centre of (dx, dy), not falling and not sunk at all.
    bool At(int dx, int dy);
    // Live crates pushed, falling, sinking or on a belt.
    int Moving();
    // c's x minus the x of the centre of (dx, 0); -999 without a crate.
    float OffCell(Crate* c, int dx);
    // A new object of the type id on the centre of (dx, dy), in the main list and in `made`.
    Player* Make(int type, int dx, int dy);

    // Watchers, each replacing `watcher`; they reset nothing.
    void WatchPush(float s);
    void WatchStill(int k);
    void WatchKey(int key);

    // The dump line: every live crate, then the robot, in cells from the centre of (0, 0).
    void Dump();
    // The closing scenario's current phase; false (doing nothing) outside phases 1 to 5.
    bool Restore();

    // --- Helpers of the set-ups and checks ---
    // The centre of (dx, dy).
    ZarnPoint Centre(int dx, int dy) const;
    // Block code k at (dx, dy), bits 16-22 of the cell word cleared.
    void Block(int k, int dx, int dy);
    // Belt code k at (dx, dy), bits 16-22 of the cell word set to 1.
    void Belt(int k, int dx, int dy);
    // A crate on the centre of (dx, dy), ox units further right.
    Crate* CrateAt(int dx, int dy, float ox = 0.0f);
    // The robot at rest on (dx, dy), facing right, 3 units above the cell's centre.
    void PlaceRobot(int dx, int dy);
    // A crate button made at (dx, dy) with its key.
    Player* Button(int dx, int dy, int key);
    // The block code at (dx, dy).
    int GridAt(int dx, int dy) const;
    // The world's belt speed and belt target speed.
    void BeltSpeed(float speed);
    // The live crates, in list order.
    std::vector<Crate*> LiveCrates() const;
    Crate* FirstLive() const;
    int LiveCount() const;
    // A crate's x minus the x of the centre of (0, 0), -999 without a crate.
    float Offset(Crate* c) const;
    // The first made object is gone from the main list, dying or killed (false with none made).
    bool MadeGone() const;
    // The first made object is in the main list, neither dying nor killed.
    bool MadeLives() const;
    // An object is in the world's main object list.
    static bool InMainList(Player* p);

    // --- State, in declaration order (the update count, the step and the wait count are the
    // driver's: step counts the held updates of the running row, or the updates of the closing
    // scenario's phase; wait is used by the closing scenario only) ---
    int current = 0;
    IPoint home;
    std::vector<Player*> made;
    std::vector<Scenario> scenarios;
    Action watcher;
    int deaths = 0;
    float mark = 0.0f;
    float mark2 = 0.0f;
    float savedBeltSpeed = -999.0f;
    float lastX = 0.0f;
    float widestGap = 0.0f;
    int steps = 0;
    int others = 0;
    int watchTicks = 0;
    bool seen = false;
    bool seen2 = false;
    int keySends = 0;
    int phase = 0;

protected:
    // The driver's schedule calls these after the level is loaded: the wait count and the
    // closing scenario's phases 3 and 4 before the world gate, then (past the gate and the
    // physics-2 requirement) the phases 1, 2 and 5 or the table.
    bool RestoreStep() override;
    void Step() override;

private:
    // The table's update (phase 0).
    void RunTable();
    // Ends the running row and sets up the next one (or starts the closing scenario).
    void NextRow();
    // The rows of each group, in order.
    void AddPushing();
    void AddLedges();
    void AddLandings();
    void AddCrushing();
    void AddSpecialBlocks();
    void AddBeltPushes();
    void AddMonsters();
    void AddButtons();
};
