// Loading levels up to the format's limit: a level file of the older form (what the built-in
// levels and the level maker write) at a constant density of content, one red guy per 200
// cells, one blue guy per 400 and a coin per 100, walled in, loaded through World::LoadLevel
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
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/zarn_links.h"
#include "engine/zarn_string.h"
#include "game/game_state.h"
#include "game/world.h"
#include "level_build.h"  // assets/levels
#include "level_source.h"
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
        world->LoadLevel(String(level.path.c_str()), false);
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

}  // namespace
