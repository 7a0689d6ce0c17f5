// Level-script commands that rewrite a region of N cells (1, 10, 100, 1000, 10000) in a
// 128 x 100 world, headless: a wall placed, painted and erased, and blocks that become red guys
// and pickups once the scripts are done. The region is the w x h cells at the grid's top left,
// w = min(width, N), h = min(height, max(1, N / w)). Each iteration times one command and the
// promotion of placed blocks that follows it; the set-up before it (the wall to paint, the
// objects to clear) is not timed. The counter cells is the region's real cell count.
// Goal: a command costs about n log n in its cells plus one pass over the objects, so 10000
// cells stay within a few milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/text_world_support.h"  // tests/game
#include "game/world/world.h"
#include "levels/script.h"
#include "levels/script_world.h"

namespace
{

constexpr int kWidth = 128;
constexpr int kHeight = 100;

enum Kind
{
    kWall,
    kPaint,
    kErase,
    kRedGuys,
    kPickups
};

// One command over the region, built by hand as the test harness builds its programs.
Script::Program One(int kind, int number, int w, int h)
{
    Script::Program program;
    program.ok = true;
    Script::Command command;
    command.kind = kind;
    command.firstNumber = number;
    command.x2 = w - 1;
    command.y2 = h - 1;
    command.singleCell = w == 1 && h == 1;
    program.commands.push_back(command);
    return program;
}

void BM_ScriptCommand(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    int n = static_cast<int>(state.range(1));
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    rows[kHeight - 1] = std::string(kWidth, '#');
    rows[kHeight - 2][kWidth - 2] = 'R';
    gametest::TextWorld t(rows);
    World& world = *t.world;
    int w = std::min(kWidth, n);
    int h = std::min(kHeight, std::max(1, n / w));
    Script::Program const wall = One(Script::kBaseBlock, 1, w, h);
    Script::Program const paint = One(Script::kPaint, 1, w, h);
    Script::Program const erase = One(Script::kErase, 0, w, h);
    Script::Program const redGuys = One(Script::kBaseBlock, 21, w, h);
    Script::Program const pickups = One(Script::kBaseBlock, 4, w, h);
    auto run = [&world](Script::Program const& program) {
        RunScript(world, program);
        PromoteScriptBlocks(world);
    };
    auto clear = [&]() {
        run(erase);
        world.objects.Update();
    };
    for (auto _ : state)
    {
        clear();
        if (kind == kPaint || kind == kErase) run(wall);
        if (kind == kErase) run(paint);
        Script::Program const& timed = kind == kWall      ? wall
                                       : kind == kPaint   ? paint
                                       : kind == kErase   ? erase
                                       : kind == kRedGuys ? redGuys
                                                          : pickups;
        auto start = std::chrono::steady_clock::now();
        run(timed);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    clear();
    state.counters["cells"] = w * h;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int kind = kWall; kind <= kPickups; kind++)
        for (int n : {1, 10, 100, 1000, 10000}) b->Args({kind, n});
    b->ArgNames({"kind", "n"});
}

BENCHMARK(BM_ScriptCommand)->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
