// The engine formatter against the C library's snprintf: one iteration is 10^6 calls cycling
// through a mix of conversions (integers, texts, doubles, hexadecimal, characters, padding).
// Both sides produce a finished text per call; BM_snprintfIntoString also copies each result
// into a String, which is what a caller of snprintf would have to do to get the same value.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "engine/zarn_string.h"

namespace
{
constexpr int kCalls = 1000000;

char const* const kNames[] = {"robot", "zibble", "crate", "lazor"};

template <class Emit>
void RunMix(Emit&& emit)
{
    for (int i = 0; i < kCalls; ++i)
    {
        double real = i * 0.37;
        char const* name = kNames[i & 3];
        switch (i % 7)
        {
        case 0: emit("%d", i); break;
        case 1: emit("%s=%d", name, -i); break;
        case 2: emit("%5.2f", real); break;
        case 3: emit("%x %X", i, i * 7); break;
        case 4: emit("%-8s|%04d", name, i & 1023); break;
        case 5: emit("%c%c%c", 'a' + (i % 26), 'A' + (i % 26), '0' + (i % 10)); break;
        default: emit("Level %d: %s (%.1f%%)", i % 11, name, real); break;
        }
    }
}

void BM_Sprintf(benchmark::State& state)
{
    for (auto _ : state)
    {
        RunMix([](char const* format, auto... args) {
            String s = Sprintf(format, args...);
            benchmark::DoNotOptimize(s.c());
        });
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_Sprintf)->Unit(benchmark::kMillisecond);

void BM_snprintf(benchmark::State& state)
{
    char buffer[256];
    for (auto _ : state)
    {
        RunMix([&](char const* format, auto... args) {
            std::snprintf(buffer, sizeof(buffer), format, args...);
            benchmark::DoNotOptimize(buffer);
            benchmark::ClobberMemory();
        });
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_snprintf)->Unit(benchmark::kMillisecond);

void BM_snprintfIntoString(benchmark::State& state)
{
    char buffer[256];
    for (auto _ : state)
    {
        RunMix([&](char const* format, auto... args) {
            std::snprintf(buffer, sizeof(buffer), format, args...);
            String s(buffer);
            benchmark::DoNotOptimize(s.c());
        });
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_snprintfIntoString)->Unit(benchmark::kMillisecond);
}  // namespace
