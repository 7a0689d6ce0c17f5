// Throughput of the correctly rounded cr_sinf, cr_cosf and cr_atan2f beside the
// platform's sinf, cosf and atan2f, over the same 10^7 inputs: angles spread
// evenly over [-1000, 1000] radians, and points spread over the plane
// (coordinates in [-1000, 1000], a tenth of them with small or huge
// magnitudes). The goal is to be as fast as the platform functions, and never
// more than 1.5 times slower.
//
//   build/bench/bench_engine_trig
//
// Each benchmark iteration runs all 10^7 calls; compare the times per
// iteration (or the items per second) of each pair.
#include "engine/cr_trig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kInputs = 10000000;

const std::vector<float>& Angles()
{
    static const std::vector<float> angles = [] {
        std::vector<float> v(kInputs);
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
        for (float& a : v) a = dist(rng);
        return v;
    }();
    return angles;
}

struct Point
{
    float y, x;
};

const std::vector<Point>& Points()
{
    static const std::vector<Point> points = [] {
        std::vector<Point> v(kInputs);
        std::mt19937 rng(54321);
        std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
        std::uniform_int_distribution<int> scale(-40, 40);
        for (size_t i = 0; i < v.size(); ++i)
        {
            v[i] = {dist(rng), dist(rng)};
            if (i % 10 == 0) v[i].y = std::ldexp(v[i].y, scale(rng));
        }
        return v;
    }();
    return points;
}

template <float (*F)(float)>
void Unary(benchmark::State& state)
{
    const std::vector<float>& in = Angles();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float a : in) sum += F(a);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

template <float (*F)(float, float)>
void Binary(benchmark::State& state)
{
    const std::vector<Point>& in = Points();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Point& p : in) sum += F(p.y, p.x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

float PlatformSin(float x)
{
    return sinf(x);
}
float PlatformCos(float x)
{
    return cosf(x);
}
float PlatformAtan2(float y, float x)
{
    return atan2f(y, x);
}

void BM_cr_sinf(benchmark::State& state)
{
    Unary<cr_sinf>(state);
}
void BM_glibc_sinf(benchmark::State& state)
{
    Unary<PlatformSin>(state);
}
void BM_cr_cosf(benchmark::State& state)
{
    Unary<cr_cosf>(state);
}
void BM_glibc_cosf(benchmark::State& state)
{
    Unary<PlatformCos>(state);
}
void BM_cr_atan2f(benchmark::State& state)
{
    Binary<cr_atan2f>(state);
}
void BM_glibc_atan2f(benchmark::State& state)
{
    Binary<PlatformAtan2>(state);
}

BENCHMARK(BM_cr_sinf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_glibc_sinf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cr_cosf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_glibc_cosf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cr_atan2f)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_glibc_atan2f)->Unit(benchmark::kMillisecond);

}  // namespace
