// RectComplex under a stream of random edits: N random rectangles added and N random
// rectangles cut out (alternating, on a 2000 by 2000 field, sizes 4 to 63 units), then N point
// queries and N rectangle-overlap queries. The counter "pieces" is the region's piece count at
// the end. Growing N from 1,000 to 10,000 must cost at most 100 times as long.
//
// On the fixed field the region grows denser with N (about 2,000 pieces at 1,000 edits, 42,000
// at 10,000), so each edit meets more pieces and the result alone is 21 times larger: no method
// can grow like N log N there. Each edit and query only looks at the pieces near its rect, and a
// cut replaces a piece without moving the others, so at a steady density
// (BM_RectComplexEditSameDensity, the field growing with N) the cost grows as N log N: 10 times
// the edits take 12 to 14 times as long (N log N gives 13).
//
//   build/bench/bench_engine_rectcomplex
#include "engine/zarn_rectcomplex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr float kField = 2000.0f;

std::vector<ZarnRect> RandomRects(int n, unsigned seed, float field = kField)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pos(0, static_cast<int>(field) - 64);
    std::uniform_int_distribution<int> size(4, 63);
    std::vector<ZarnRect> out;
    out.reserve(n);
    for (int i = 0; i < n; i++)
    {
        out.emplace_back(static_cast<float>(pos(gen)), static_cast<float>(pos(gen)),
                         static_cast<float>(size(gen)), static_cast<float>(size(gen)));
    }
    return out;
}

std::vector<ZarnPoint> RandomPoints(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> coord(0.0f, kField);
    std::vector<ZarnPoint> out;
    out.reserve(n);
    for (int i = 0; i < n; i++) out.emplace_back(coord(gen), coord(gen));
    return out;
}

void BM_RectComplexEditAndQuery(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<ZarnRect> adds = RandomRects(n, 1);
    std::vector<ZarnRect> cuts = RandomRects(n, 2);
    std::vector<ZarnRect> probes = RandomRects(n, 3);
    std::vector<ZarnPoint> points = RandomPoints(n, 4);
    int pieces = 0;
    int hits = 0;
    for (auto _ : state)
    {
        RectComplex region;
        for (int i = 0; i < n; i++)
        {
            region.Add(adds[i]);
            region.Subtract(cuts[i]);
        }
        hits = 0;
        for (ZarnPoint const& p : points) hits += region.ContainsPoint(p.x, p.y);
        for (ZarnRect const& r : probes) hits += region.Intersects(r);
        pieces = region.GetCount();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pieces"] = pieces;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RectComplexEditAndQuery)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// N random adds and cuts on a square field of the given side.
void EditOnField(benchmark::State& state, float field)
{
    int n = static_cast<int>(state.range(0));
    std::vector<ZarnRect> adds = RandomRects(n, 1, field);
    std::vector<ZarnRect> cuts = RandomRects(n, 2, field);
    int pieces = 0;
    for (auto _ : state)
    {
        RectComplex region;
        for (int i = 0; i < n; i++)
        {
            region.Add(adds[i]);
            region.Subtract(cuts[i]);
        }
        pieces = region.GetCount();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = pieces;
}

// The editing alone, for the growth figure without the queries.
void BM_RectComplexEdit(benchmark::State& state)
{
    EditOnField(state, kField);
}
BENCHMARK(BM_RectComplexEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The editing on a field whose area grows with N, as dense at 10,000 edits as the fixed field is
// at 1,000.
void BM_RectComplexEditSameDensity(benchmark::State& state)
{
    EditOnField(state, kField * std::sqrt(static_cast<float>(state.range(0)) / 1000.0f));
}
BENCHMARK(BM_RectComplexEditSameDensity)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
