// Cutting polygons: ear-clipping triangulation and the greedy convex decomposition of random
// star-shaped (simple, strongly concave) outlines of 100 and 1,000 points, and of regular
// (convex) ones. Ear clipping tests every remaining vertex per candidate ear, so it grows
// quadratically at best and cubically at worst: 10 times the points must cost at most about
// 1,000 times as long. Measured: about 80 to 110 times (quadratic) for both cuttings of both
// kinds of outline; the decomposition of a convex outline only finds it convex (linear). On the
// star outlines the greedy decomposition does not cover the outline and falls back to the
// triangulation (the "parts" counter shows it).
//
//   build/bench/bench_collision_poly
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision/poly.h"
#include "engine/zarn_math.h"

namespace
{

void FillStar(Poly& p, int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    p.Clear();
    for (int i = 0; i < n; ++i)
    {
        float a = (float(i) + 0.9f * unit(gen)) / float(n) * 6.2831853f;
        float r = 100.0f * (0.3f + 0.7f * unit(gen));
        p.AddPoint(r * std::cos(a), r * std::sin(a));
    }
}

template <bool kDecompose, bool kStar>
void BM_Cut(benchmark::State& state)
{
    gMath.Go();
    int n = static_cast<int>(state.range(0));
    Poly p;
    if (kStar)
        FillStar(p, n, 58);
    else
        p.MakeRegular(ZarnPoint(), n, 100.0f);
    for (auto _ : state)
    {
        if (kDecompose)
            p.Decompose();
        else
            p.Triangulate();
        benchmark::DoNotOptimize(p.mParts.get());
    }
    state.counters["parts"] = p.mParts ? p.mParts->count : 0;
    state.SetComplexityN(n);
}
BENCHMARK(BM_Cut<false, true>)
    ->Name("Triangulate/star")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut<true, true>)
    ->Name("Decompose/star")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut<false, false>)
    ->Name("Triangulate/convex")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut<true, false>)
    ->Name("Decompose/convex")
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
