// Loading levels up to the format's limit: a level file of the older form (what the built-in
// levels and the level maker write) at a constant density of content, one red guy per 200
// cells, one blue guy per 400 and a coin per 100, walled in, loaded through LoadLevelInto
// from a file as the game loads a level (the file read, the container parsed, the grid turned
// into objects). Three sizes:
//
//   cells       grid          objects
//   10,000      100 x 100        ~175
//   100,000     400 x 250      ~1,750
//   1,048,576   1024 x 1024   ~18,300  (the most cells a level may have)
//
// Goal: the largest under 250 ms, and the time growing in proportion to the objects (the
// counter us_per_object stays flat across the sizes).
//
// BM_TickLargeLevel ticks the loaded level as a verification does (World::Tick with the robot
// walking right for 100 ticks and left for 100), 2,000 ticks after 50 that settle the start;
// us_per_tick is the thread's CPU time per tick, parked the objects far from the robot that the
// tick has set aside at the end. Goal: the tick stays linear in the objects,
// near the robot and far from it (the counter us_per_object_tick stays flat across the sizes).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/zarn_links.h"
#include "engine/zarn_string.h"
#include "game/world/game_state.h"
#include "game/world/tick_input.h"
#include "game/world/world.h"
#include "level_build.h"  // assets/levels
#include "level_source.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "platform/os_engine_files.h"

namespace
{

struct LargeLevel
{
    std::string path;
    int objects = 0;
};

// A level of width x height cells written to a temporary file; the content's places come from a
// fixed generator, so every run loads the same file.
LargeLevel MakeLargeLevel(int width, int height)
{
    LevelSource source;
    source.fileName = "large";
    source.name = "large";
    source.version = 16;
    source.legend = DefaultLevelLegend();
    LevelLegendEntry entry;
    entry.code = LevelBlockCodeOfName("redguy");
    source.legend['r'] = entry;
    entry.code = LevelBlockCodeOfName("blueguy");
    source.legend['b'] = entry;
    entry.code = LevelBlockCodeOfName("coin");
    source.legend['c'] = entry;
    entry.code = LevelBlockCodeOfName("solid");
    source.legend['#'] = entry;
    entry.code = 0;
    source.legend['.'] = entry;

    LargeLevel level;
    source.rows.assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++)
            if (row == 0 || col == 0 || row == height - 1 || col == width - 1)
                source.rows[row][col] = '#';
    uint32_t s = 2463534242u;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    int64_t cells = static_cast<int64_t>(width) * height;
    auto place = [&](char kind, int64_t count) {
        for (int64_t i = 0; i < count;)
        {
            int col = 1 + static_cast<int>(next() % static_cast<uint32_t>(width - 2));
            int row = 1 + static_cast<int>(next() % static_cast<uint32_t>(height - 3));
            char& cell = source.rows[row][col];
            if (cell != '.' || source.rows[row + 1][col] != '.') continue;
            cell = kind;
            source.rows[row + 1][col] = '#';  // something to stand on
            level.objects++;
            i++;
        }
    };
    place('c', cells / 100);
    place('r', cells / 200);
    place('b', cells / 400);
    source.rows[1][1] = 'R';
    source.rows[1][width - 2] = 'W';

    std::string bytes = BuildLevelFile(source, {});
    char name[] = "/tmp/bench_levels_large_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    level.path = name;
    std::ofstream(level.path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return level;
}

void BM_LoadLargeLevel(benchmark::State& state)
{
    static OS_Core::EngineLink files;
    InstallEnginePlatformLink(&files);
    InstallLevelsLinks();
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    LargeLevel level = MakeLargeLevel(width, height);
    int loaded = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetGameGlobals();
        auto* world = new World;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        LoadLevelInto(*world, String(level.path.c_str()), false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        loaded = world->objects.GetCount();
        gWorld = world;
        delete world;
        ResetGameGlobals();
        state.ResumeTiming();
    }
    std::filesystem::remove(level.path);
    state.counters["cells"] = static_cast<double>(width) * height;
    state.counters["objects"] = loaded;
    double perLoad = seconds / static_cast<double>(state.iterations());
    state.counters["us_per_object"] = perLoad * 1e6 / (loaded > 0 ? loaded : 1);
    InstallEnginePlatformLink(nullptr);
}
BENCHMARK(BM_LoadLargeLevel)
    ->Args({100, 100})
    ->Args({400, 250})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_TickLargeLevel(benchmark::State& state)
{
    static OS_Core::EngineLink files;
    InstallEnginePlatformLink(&files);
    InstallLevelsLinks();
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    LargeLevel level = MakeLargeLevel(width, height);
    constexpr int kSettleTicks = 50;
    constexpr int kTicks = 2000;
    int loaded = 0;
    int parked = 0;
    double seconds = 0.0;
    auto walk = [](int i) {
        TickInput input;
        input.keyActions = i % 200 < 100 ? World::kActionRight : World::kActionLeft;
        return input;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetGameGlobals();
        auto* world = new World;
        LoadLevelInto(*world, String(level.path.c_str()), false);
        loaded = world->objects.GetCount();
        gWorld = world;
        for (int i = 0; i < kSettleTicks; i++) world->Tick(walk(i));
        state.ResumeTiming();
        double start = ThreadSeconds();
        for (int i = 0; i < kTicks; i++) world->Tick(walk(kSettleTicks + i));
        seconds += ThreadSeconds() - start;
        state.PauseTiming();
        parked = world->pausedObjects.GetCount();
        delete world;
        ResetGameGlobals();
        state.ResumeTiming();
    }
    std::filesystem::remove(level.path);
    double perTick = seconds / (static_cast<double>(state.iterations()) * kTicks);
    state.counters["objects"] = loaded;
    state.counters["parked"] = parked;
    state.counters["us_per_tick"] = perTick * 1e6;
    state.counters["us_per_object_tick"] = perTick * 1e6 / (loaded > 0 ? loaded : 1);
    InstallEnginePlatformLink(nullptr);
}
BENCHMARK(BM_TickLargeLevel)
    ->Args({100, 100})
    ->Args({400, 250})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
