// The world's tick, headless: a 512 x 128 cell world with 400 game objects, half of them near the
// view and half far from it. BM_GameTick uses wandering monsters (they move against the grid
// every tick and turn by the physics generator), so the far half parks itself and the tick's
// cost is what is near the player; BM_GameTickPlainPlayers uses plain Players, which only run
// the base step. Each iteration builds the world and runs 10,000 ticks through the
// application's update pass; the counter us_per_tick is the cost of one tick in the ticking
// thread's CPU time (wall time on a loaded machine would count the time the thread waits for a
// core), wall_us_per_tick the same in wall time.
// Goal: under 10 microseconds per tick (5,000 times real time at 50 ticks a second), so that a
// recording can be verified thousands of times faster than it was played. Measured for BM_GameTick:
// 7.0-7.6 us (means of 10 runs on each of three cores) against 12.0-12.9 before the rework of the
// rectangle queries and the map memory, the two builds alternated on one core under a load of
// 8-10 on 8 cores; about half as much again on a core crowded by other work. The instruction
// count does not depend on the load: under valgrind --tool=callgrind
// --toggle-collect='gametest::TextWorld::Tick*' about 79,800 instructions a tick, from 129,300.
// BM_GameTickPlainPlayers: 2.5-2.6 us against 3.1-3.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/text_world_support.h"  // tests/game

namespace
{

constexpr int kWidth = 512;
constexpr int kHeight = 128;
constexpr int kMonsters = 400;
constexpr int kTicks = 10000;

// Walls around, a floor every 16 rows (with gaps beyond column 100), the robot near the top
// left walking 100 ticks right and 100 left; monsters fill
// open cells: the first half among the 60 x 12 cells around the robot, the second half beyond
// column 200.
std::vector<std::string> WorldRows(char object)
{
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    for (int col = 0; col < kWidth; col++)
    {
        rows[0][col] = '#';
        rows[kHeight - 1][col] = '#';
        for (int row = 16; row < kHeight - 1; row += 16)
            if (col < 100 || col % 20 < 16) rows[row][col] = '#';
    }
    for (int row = 0; row < kHeight; row++)
    {
        rows[row][0] = '#';
        rows[row][kWidth - 1] = '#';
    }
    rows[6][8] = 'R';
    int placed = 0;
    for (int row = 2; row < 14 && placed < kMonsters / 2; row += 2)
        for (int col = 2; col < 60 && placed < kMonsters / 2; col += 2)
            if (rows[row][col] == '.')
            {
                rows[row][col] = object;
                placed++;
            }
    for (int row = 2; row < kHeight - 2 && placed < kMonsters; row += 3)
        for (int col = 200; col < kWidth - 2 && placed < kMonsters; col += 7)
            if (rows[row][col] == '.')
            {
                rows[row][col] = object;
                placed++;
            }
    return rows;
}

double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void RunTicks(benchmark::State& state, char object)
{
    std::vector<std::string> const rows = WorldRows(object);
    double microseconds = 0.0;
    double wallMicroseconds = 0.0;
    int parked = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        gametest::TextWorld t(rows);
        gPhysicsRand.Seed(4242);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        double cpuStart = ThreadMicroseconds();
        for (int i = 0; i < kTicks; i++)
            t.Tick(i % 200 < 100 ? World::kActionRight : World::kActionLeft);
        microseconds += ThreadMicroseconds() - cpuStart;
        auto end = std::chrono::steady_clock::now();
        wallMicroseconds += std::chrono::duration<double, std::micro>(end - start).count();
        parked = t.world->pausedObjects.GetCount();
    }
    state.counters["us_per_tick"] =
        benchmark::Counter(microseconds / kTicks, benchmark::Counter::kAvgIterations);
    state.counters["wall_us_per_tick"] =
        benchmark::Counter(wallMicroseconds / kTicks, benchmark::Counter::kAvgIterations);
    state.counters["parked"] = parked;
}
// 400 wanderers: the far half parks itself.
void BM_GameTick(benchmark::State& state)
{
    RunTicks(state, 'M');
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMillisecond)->Iterations(3);

// 400 plain Players (no monster flag: they never park, each tick runs their base step).
void BM_GameTickPlainPlayers(benchmark::State& state)
{
    RunTicks(state, 'P');
}
BENCHMARK(BM_GameTickPlainPlayers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
