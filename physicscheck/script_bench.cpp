// "scriptbench": how many microseconds the world needs for one script command that changes N
// cells (N = 1, 10, 100, 1000, 10000) and turns the placed blocks into objects, for five kinds
// of change, on GIRDERLAND. It prints the worst of 20 repetitions and judges nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "game/world/world.h"
#include "levels/script.h"
#include "levels/script_world.h"
#include "physicscheck/glitch_tests.h"

// Times one-command scripts on the loaded world, prints a table with a row for each size and then
// ends the process. Region turns a wanted cell count into a rectangle, filling the grid's width
// first, and Schedule runs the kinds of change over it in a fixed order, clearing up between
// timings. A row shows the rectangle's real cell count, which can be below the size asked for: on
// a grid 300 wide and at least 3 high, 1000 cells become 300 x 3 = 900.
IPoint ScriptBench::Region(int n, int width, int height)
{
    int w = std::min(width, n);
    if (w < 1) return IPoint(0, 0);
    int h = std::min(height, std::max(1, n / w));
    return IPoint(w, h);
}

void ScriptBench::Schedule()
{
    int n = updates++;
    if (StartUpStep(n)) return;
    World* world = GlitchWorld();
    // The counter also advances on calls that StartUpStep takes. The whole benchmark then runs
    // inside a single call, the first one past this test.
    if (n < 79 || !world || !world->robot) return;

    GlitchPrint(
        "GLITCHTEST scriptbench: microseconds for a script that changes N cells (the "
        "worst of 20)\n");
    GlitchPrint("GLITCHTEST %8s %10s %10s %10s %10s %10s\n", "cells", "wall", "paint", "erase",
                "red guys", "pickups");
    int const sizes[] = {1, 10, 100, 1000, 10000};
    for (int size : sizes)
    {
        IPoint region = Region(size, world->gridWidth, world->gridHeight);
        int w = region.x;
        int h = region.y;
        auto build = [w, h](int kind, int value) {
            Script::Program program;
            program.ok = true;
            Script::Command command;
            command.kind = kind;
            command.firstNumber = value;
            command.secondNumber = 0;
            command.x1 = 0;
            command.y1 = 0;
            // Corners are inclusive, so a width of 100 covers columns 0 to 99.
            command.x2 = w - 1;
            command.y2 = h - 1;
            command.singleCell = false;
            program.commands.push_back(command);
            return program;
        };
        double worst[5] = {0, 0, 0, 0, 0};
        for (int rep = 0; rep < 20; rep++)
        {
            Script::Program wall = build(Script::kBaseBlock, 1);
            Script::Program paint = build(Script::kPaint, 1);
            Script::Program erase = build(Script::kErase, 0);
            Script::Program guys = build(Script::kBaseBlock, 21);
            Script::Program pickups = build(Script::kBaseBlock, 4);
            auto timed = [world](Script::Program const& program) {
                auto start = std::chrono::steady_clock::now();
                RunScript(*world, program);
                PromoteScriptBlocks(*world);
                auto end = std::chrono::steady_clock::now();
                return static_cast<double>(
                           std::chrono::duration_cast<std::chrono::nanoseconds>(end - start)
                               .count()) /
                       1000.0;
            };
            double times[5];
            times[0] = timed(wall);
            // Untimed: it makes sure that paint is measured on a region of walls.
            RunScript(*world, wall);
            times[1] = timed(paint);
            times[2] = timed(erase);
            times[3] = timed(guys);
            // Untimed, so that clearing away the red guys is not charged to the pickups.
            RunScript(*world, erase);
            world->objects.Update();
            times[4] = timed(pickups);
            RunScript(*world, erase);
            world->objects.Update();
            for (int i = 0; i < 5; i++) worst[i] = std::max(worst[i], times[i]);
        }
        GlitchPrint("GLITCHTEST %8d %10.0f %10.0f %10.0f %10.0f %10.0f\n", w * h, worst[0],
                    worst[1], worst[2], worst[3], worst[4]);
    }
    GlitchPrint("GLITCHTEST scriptbench PASSED\n");
    // Ends the process at once, without static destructors or stdio flushing.
    _exit(0);
}
