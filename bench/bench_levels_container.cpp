// The level file and SaveGame containers at the sizes the game meets.
//
//   build/bench/bench_levels_container
//
// Level file: a 2 MB world part (a 1024 x 512 grid's block, paint, map and object-map layers
// and a run of object messages, as the world writer lays them down) written with
// WriteLevelFile (compressed) and read back with ReadLevelFile, each beside raw zlib on exactly
// the same bytes: compress2 at level 9 of the encoded message, and uncompress of the stored
// stream into a buffer of the known size. The container should add under 20% to zlib's time.
// All rates are megabytes of world part per second.
//
// SaveGame: a tree of 100,000 values (1,000 chunks of 40 ints, 40 floats and 20 texts, with
// two nested containers) written by Sync calls and committed to memory, and loaded and synced
// back; rates are megabytes of the committed file per second.
#include "levels/level_file.h"
#include "levels/proto_wire.h"
#include "engine/zarn_savegame.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr size_t kWorldBytes = 2 * 1024 * 1024;

// A world message of kWorldBytes: rows of repeating terrain with random detail, a sparse
// paint layer, map and object-map layers, then object messages to fill up.
std::string MakeWorld()
{
    std::mt19937 rng(2024);
    const int cells = kWidth * kHeight;
    std::string blocks(cells, '\0');
    std::string map(cells, '\0');
    std::string markers(cells, '\0');
    std::vector<uint32_t> paint(cells, 0);
    for (int row = 0; row < kHeight; ++row)
    {
        const int ground = kHeight / 2 + static_cast<int>(rng() % 40);
        for (int col = 0; col < kWidth; ++col)
        {
            const int i = col + row * kWidth;
            int code = row > ground ? 1 + (col / 7 + row / 5) % 4 : 0;
            if (rng() % 23 == 0) code = static_cast<int>(rng() % 80);
            blocks[i] = static_cast<char>(code);
            map[i] = static_cast<char>(code != 0 && rng() % 3 != 0 ? 1 : 0);
            if (rng() % 97 == 0) markers[i] = static_cast<char>(rng() % 14);
            if (code != 0 && rng() % 11 == 0) paint[i] = 1 + static_cast<uint32_t>(rng() % 512);
        }
    }
    std::string world;
    ProtoWriter w(world);
    w.UInt32(1, 1);
    w.UInt32(2, 2);
    w.Fixed32(3, 0x1234567u);
    {
        ProtoWriter grid(w, 6);
        grid.UInt32(1, kWidth);
        grid.UInt32(2, kHeight);
        grid.Bytes(3, blocks);
        grid.PackedUInt32(4, paint);
        grid.Bytes(5, map);
        grid.Bytes(9, markers);
    }
    while (world.size() + 64 < kWorldBytes)
    {
        ProtoWriter object(w, 9);
        object.UInt32(1, static_cast<uint32_t>(rng() % 30));
        object.Int32(2, static_cast<int32_t>(rng() % 5));
        ProtoWriter pos(object, 3);
        pos.Float(1, static_cast<float>(rng() % (kWidth * 40)));
        pos.Float(2, static_cast<float>(rng() % (kHeight * 40)));
    }
    world.resize(kWorldBytes, '\0');  // the tail of the last message; opaque to the container
    return world;
}

struct LevelData
{
    LevelFileParts parts;
    std::string encoded;  // the LevelFileParts message
    std::string file;     // WriteLevelFile's result
    LevelData()
    {
        parts.world = MakeWorld();
        ProtoWriter w(encoded);
        w.Bytes(1, parts.world);
        file = WriteLevelFile(parts);
    }
};

LevelData const& Level()
{
    static LevelData const data;
    return data;
}

void BM_LevelFileWrite(benchmark::State& state)
{
    LevelData const& d = Level();
    for (auto _ : state)
    {
        std::string file = WriteLevelFile(d.parts);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * d.parts.world.size());
    state.counters["ratio"] = static_cast<double>(d.parts.world.size()) / d.file.size();
}
BENCHMARK(BM_LevelFileWrite)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress2Raw(benchmark::State& state)
{
    LevelData const& d = Level();
    std::vector<Bytef> out(compressBound(d.encoded.size()));
    for (auto _ : state)
    {
        uLongf n = out.size();
        compress2(out.data(), &n, reinterpret_cast<Bytef const*>(d.encoded.data()),
                  d.encoded.size(), 9);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * d.parts.world.size());
}
BENCHMARK(BM_ZlibCompress2Raw)->Unit(benchmark::kMillisecond);

void BM_LevelFileRead(benchmark::State& state)
{
    LevelData const& d = Level();
    for (auto _ : state)
    {
        LevelFileParts parts;
        std::string message;
        if (!ReadLevelFile(d.file, parts, &message)) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(parts.world.data());
    }
    state.SetBytesProcessed(state.iterations() * d.parts.world.size());
}
BENCHMARK(BM_LevelFileRead)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressRaw(benchmark::State& state)
{
    LevelData const& d = Level();
    std::vector<Bytef> out(d.encoded.size());
    for (auto _ : state)
    {
        uLongf n = out.size();
        if (uncompress(out.data(), &n, reinterpret_cast<Bytef const*>(d.file.data() + 5),
                       d.file.size() - 5) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * d.parts.world.size());
}
BENCHMARK(BM_ZlibUncompressRaw)->Unit(benchmark::kMillisecond);

// --- SaveGame ---------------------------------------------------------------------------------

constexpr int kChunks = 1000;

// 100 values in each of kChunks chunks: 40 ints, 40 floats, 20 texts; every 500th chunk also
// syncs through a nested container.
void SyncTree(SaveGame& s, String* texts)
{
    for (int c = 0; c < kChunks; ++c)
    {
        s.StartChunk();
        for (int k = 0; k < 40; ++k)
        {
            int v = c * 40 + k;
            s.Sync(&v);
            float f = v * 0.5f;
            s.Sync(&f);
        }
        for (int k = 0; k < 20; ++k) s.Sync(&texts[k]);
        s.EndChunk();
        if (c % 500 == 0)
        {
            int v = c;
            s.GetNestedSaveGame(String("Object") + c)->Sync(&v);
        }
    }
}

struct TreeTexts
{
    String texts[20];
    TreeTexts()
    {
        for (int k = 0; k < 20; ++k) texts[k] = String("value ") + k;
    }
};

void BM_SaveGameWrite(benchmark::State& state)
{
    TreeTexts t;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        SaveGame s;
        s.SetVersion(16);
        s.Saving("unused");
        SyncTree(s, t.texts);
        IOBuffer file;
        file.WriteInt(16);
        s.Commit(file);
        bytes += file.GetLength();
        benchmark::DoNotOptimize(file.GetData());
    }
    state.SetBytesProcessed(bytes);
    state.counters["values"] = kChunks * 100;
}
BENCHMARK(BM_SaveGameWrite)->Unit(benchmark::kMillisecond);

void BM_SaveGameRead(benchmark::State& state)
{
    TreeTexts t;
    IOBuffer file;
    {
        SaveGame s;
        s.SetVersion(16);
        s.Saving("unused");
        SyncTree(s, t.texts);
        file.WriteInt(16);
        s.Commit(file);
    }
    for (auto _ : state)
    {
        file.SeekBeginning();
        SaveGame s;
        s.SetVersion(16);
        if (!s.Loading(file)) state.SkipWithError("refused");
        TreeTexts back;
        SyncTree(s, back.texts);
        benchmark::DoNotOptimize(back.texts[0].c());
    }
    state.SetBytesProcessed(state.iterations() * file.GetLength());
}
BENCHMARK(BM_SaveGameRead)->Unit(benchmark::kMillisecond);

}  // namespace
