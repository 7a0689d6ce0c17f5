// Loading and saving a level: a level file of about 1 MB (a 1000 x 840 grid with blocks, paint
// and map bytes, and 2,000 game objects of several kinds) read into a fresh world, and the read
// world written back into a level file.
//   BM_ReadLevel   level file bytes -> ReadLevelFile -> ReadWorld (the world built and set up)
//   BM_ReadWorld   ReadWorld alone (the message already inflated)
//   BM_WriteLevel  WriteWorld -> WriteLevelFile (zlib at the writer's level for its size)
//   BM_WriteWorld  WriteWorld alone (the message, before compression)
//   BM_CompressAtLevel  the world message compressed at each zlib level: time and stream size
// Goal: under 20 ms each for reading and for the world message; writing the whole file (with
// compression) under 100 ms.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "game/devices/crate.h"
#include "game/items/coin.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/phage.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

namespace
{

constexpr int kWidth = 1000;
constexpr int kHeight = 840;
constexpr int kObjects = 2000;

uint32_t Next(uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

template <class T>
T* Place(World& world, int col, int row)
{
    T* object = new T();
    object->position = world.GridToWorld(col, row);
    object->cell = World::WorldToGrid(object->position);
    world.objects.Add(object);
    return object;
}

// The level file of the benchmark, written from a world built by code.
std::string MakeLevelFile(size_t* messageBytes)
{
    ResetGameGlobals();
    auto* world = new World;
    world->physicsVersion = 2;
    world->InitializeGrid(kWidth, kHeight);
    uint32_t s = 12345;
    static constexpr uint8_t kTerrain[] = {0, 0, 0, 0, 1, 1, 2, 3, 54, 59, 60, 63, 64, 66};
    for (int row = 0; row < kHeight; row++)
        for (int col = 0; col < kWidth; col++)
        {
            uint32_t r = Next(s);
            uint32_t word = kTerrain[r % sizeof(kTerrain)];
            if (row == 0 || col == 0 || row == kHeight - 1 || col == kWidth - 1) word = 1;
            if (word == 1 && (r >> 8) % 2 == 0)
                word |= Cell::kPaintedBit | (((r >> 12) % 470) << Cell::kTileIndexShift);
            *world->GetGridPtr(col, row) = word;
            world->mapBytes[world->CellIndex(col, row)] =
                static_cast<uint8_t>((r >> 20) % 3 == 0 ? r >> 24 : 0);
        }
    auto* robot = new Robot();
    robot->position = world->GridToWorld(5, 5);
    world->robot = robot;
    world->objects.Add(robot);
    auto* goal = new Wumble();
    goal->position = world->GridToWorld(kWidth - 5, 5);
    world->goal = goal;
    world->objects.Add(goal);
    for (int i = 0; i < kObjects; i++)
    {
        int col = 2 + static_cast<int>(Next(s) % (kWidth - 4));
        int row = 2 + static_cast<int>(Next(s) % (kHeight - 4));
        switch (i % 6)
        {
        case 0: Place<RedGuy>(*world, col, row)->direction = -1.0f; break;
        case 1: Place<Pickup>(*world, col, row)->kind = i % 21; break;
        case 2: Place<Coin>(*world, col, row); break;
        case 3: Place<Buzzoid>(*world, col, row)->speed = 1.5f; break;
        case 4: Place<Crate>(*world, col, row)->fallSpeed = 2.0f; break;
        default: Place<Phage>(*world, col, row)->heading = 30.0f; break;
        }
    }
    LevelFileParts parts;
    parts.world = WriteWorld(*world, 4242);
    *messageBytes = parts.world.size();
    gWorld = world;
    delete world;
    ResetGameGlobals();
    return WriteLevelFile(parts);
}

std::string const& LevelFile(size_t* messageBytes = nullptr)
{
    static size_t message = 0;
    static std::string const file = MakeLevelFile(&message);
    if (messageBytes) *messageBytes = message;
    return file;
}

void BM_ReadLevel(benchmark::State& state)
{
    size_t message = 0;
    std::string const& file = LevelFile(&message);
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetGameGlobals();
        auto* world = new World;
        state.ResumeTiming();
        LevelFileParts parts;
        std::string error;
        bool ok = ReadLevelFile(file, parts, &error) && ReadWorld(*world, parts.world, &error);
        if (!ok) state.SkipWithError(error.c_str());
        state.PauseTiming();
        gWorld = world;
        delete world;
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["message_bytes"] = static_cast<double>(message);
}
BENCHMARK(BM_ReadLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

// The world message alone (the file already inflated).
void BM_ReadWorld(benchmark::State& state)
{
    LevelFileParts parts;
    std::string error;
    ReadLevelFile(LevelFile(), parts, &error);
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetGameGlobals();
        auto* world = new World;
        state.ResumeTiming();
        if (!ReadWorld(*world, parts.world, &error)) state.SkipWithError(error.c_str());
        state.PauseTiming();
        gWorld = world;
        delete world;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadWorld)->Unit(benchmark::kMillisecond)->Iterations(20);

// A world read from the benchmark's level file, for the writers.
World* ReadWorldOnce()
{
    ResetGameGlobals();
    auto* world = new World;
    LevelFileParts parts;
    std::string error;
    ReadLevelFile(LevelFile(), parts, &error);
    ReadWorld(*world, parts.world, &error);
    return world;
}

void BM_WriteLevel(benchmark::State& state)
{
    World* world = ReadWorldOnce();
    size_t bytes = 0;
    for (auto _ : state)
    {
        LevelFileParts parts;
        parts.world = WriteWorld(*world, static_cast<uint32_t>(world->levelSeed));
        std::string file = WriteLevelFile(parts);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    gWorld = world;
    delete world;
}
BENCHMARK(BM_WriteLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteWorld(benchmark::State& state)
{
    World* world = ReadWorldOnce();
    for (auto _ : state)
    {
        std::string message = WriteWorld(*world, static_cast<uint32_t>(world->levelSeed));
        benchmark::DoNotOptimize(message.data());
    }
    gWorld = world;
    delete world;
}
BENCHMARK(BM_WriteWorld)->Unit(benchmark::kMillisecond)->Iterations(20);

// The trade behind the writer's compression level: the benchmark's world message compressed by
// compress2 at each zlib level, with the stream's size.
void BM_CompressAtLevel(benchmark::State& state)
{
    int level = static_cast<int>(state.range(0));
    LevelFileParts parts;
    std::string error;
    ReadLevelFile(LevelFile(), parts, &error);
    std::string const& message = parts.world;
    uLongf bound = compressBound(static_cast<uLong>(message.size()));
    std::string packed(bound, '\0');
    uLongf size = 0;
    for (auto _ : state)
    {
        size = bound;
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<Bytef const*>(message.data()),
                  static_cast<uLong>(message.size()), level);
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["stream_bytes"] = static_cast<double>(size);
    state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_CompressAtLevel)->DenseRange(1, 9)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
