// Triangle-triangle overlap on random pairs: 4096 pairs of triangles in the unit cube (about
// half of them overlapping), tested round-robin. items_per_second is calls per second. The
// intersection form, which also builds the crossing segment, is measured beside it.
//
//   build/bench/bench_collision_tritri
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "collision/tri_tri.h"

namespace
{

using Tri = std::array<float, 9>;

std::vector<Tri> RandomTriangles(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> coord(0.0f, 1.0f);
    std::vector<Tri> out(n);
    for (Tri& t : out)
        for (float& v : t) v = coord(gen);
    return out;
}

void BM_OverlapTest(benchmark::State& state)
{
    auto a = RandomTriangles(4096, 1);
    auto b = RandomTriangles(4096, 2);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state)
    {
        Tri const& p = a[i & 4095];
        Tri const& q = b[i & 4095];
        hits += SomeoneElse_TriangleTriangleCollision::tri_tri_overlap_test_3d(&p[0], &p[3], &p[6],
                                                                               &q[0], &q[3], &q[6]);
        ++i;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["overlapping"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_OverlapTest);

void BM_IntersectionTest(benchmark::State& state)
{
    auto a = RandomTriangles(4096, 1);
    auto b = RandomTriangles(4096, 2);
    size_t i = 0;
    int hits = 0;
    float source[3], target[3];
    for (auto _ : state)
    {
        Tri const& p = a[i & 4095];
        Tri const& q = b[i & 4095];
        int coplanar = 0;
        hits += SomeoneElse_TriangleTriangleCollision::tri_tri_intersection_test_3d(
            &p[0], &p[3], &p[6], &q[0], &q[3], &q[6], &coplanar, source, target);
        ++i;
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(source);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IntersectionTest);

}  // namespace
