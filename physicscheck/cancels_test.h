// The cancel test ("cancels"): the physics-2 pickups that take back what another pickup gave.
//
// On the built-in level it drops one pickup after another right onto the robot, lets the robot
// collect it, and checks the robot's state and what the pause screen would list; then it saves
// the game, restores it, and checks that what was collected and what was cancelled is still so.
// It holds no input.
//
// Main thread only; the test lives in the application's background object list until the
// process ends.
#pragma once

#include <functional>
#include <vector>

#include "physicscheck/glitch_test.h"

class CancelsTest : public GlitchTest
{
public:
    using Judge = std::function<void()>;

    // One step of the table: the pickup dropped onto the robot and the check run four world
    // ticks later.
    struct Entry
    {
        char const* name = "";
        int kind = 0;
        Judge check;
    };

    CancelsTest();
    ~CancelsTest() override;

    // Fills the table (37 steps).
    void Build();
    void Add(char const* name, int kind, Judge check);
    // Two steps: the app picked up (the robot has it and the pause screen lists it), then
    // cancelled (gone, from the pause screen too). has tells whether the robot owns the app.
    void Pair(char const* name, int kind, int cancelKind, std::function<bool()> has);
    // Two steps: a keycard (index 0 red, 1 green, 2 blue) picked up, then cancelled.
    void Key(char const* name, int kind, int cancelKind, int index);
    // Whether the pause screen lists what a pickup of this kind gives.
    static bool Listed(int kind);
    // The save and restore, by phase.
    void Restore();

    // --- State, in declaration order (the update count and the wait count are the driver's) ---
    int current = 0;
    int phase = 0;
    std::vector<Entry> table;

protected:
    // The driver's schedule calls these after the level is loaded: the wait count and the
    // save and restore before the world gate, then (past the gate and the physics-2
    // requirement) the table's step.
    bool RestoreStep() override;
    void Step() override;
};
