// Appending to Array one element at a time, the growth pattern of most of the engine's lists.
#include "engine/zarn_array.h"

#include <benchmark/benchmark.h>

// Times three ways of filling an array from empty: Add, writing through an index one past the end,
// and growing an outer array whose elements are arrays themselves. Each iteration builds a fresh
// array, so the reallocations on the way up and the final destruction are part of the time.
static void BM_ArrayAddInts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Array<int> a;
        for (int i = 0; i < count; i++) a.Add(i);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAddInts)->Arg(1000)->Arg(200000);

static void BM_ArrayGrowByIndex(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        CleanArray<float> a;
        for (int i = 0; i < count; i++) a[i] = static_cast<float>(i);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayGrowByIndex)->Arg(200000);

static void BM_ArrayAddNested(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Array<Array<int>> a;
        // Indexing creates the inner array at i, which then receives its single element, so
        // growing the outer array must carry along inner arrays already filled.
        for (int i = 0; i < count; i++) a[i].Add(i);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAddNested)->Arg(20000);
