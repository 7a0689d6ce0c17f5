// trigcheck: exhaustive check of cr_sinf and cr_cosf, and a dense sweep of
// cr_atan2f, against MPFR's correctly rounded results.
//
// Usage: trigcheck [--threads N] [--only sin|cos|atan2] [--from HEX] [--to HEX]
//                  [--grid N] [--random N]
//   --from/--to  bit patterns (inclusive, hexadecimal) of the sine and cosine
//                inputs to check; the default is all 2^32 floats.
//   --grid N     atan2 checks every pair (y, x) of an N-value set that spans
//                every exponent and both signs (default 3000, i.e. 9 million
//                pairs), plus the known hard pairs and N*N random pairs
//                (--random overrides that count).
// Prints the number of mismatches per function and exits with 1 when there
// is any, 0 otherwise. Not part of the tests: a full run takes hours.
#include <mpfr.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/cr_trig.h"
#include "tests/support/mpfr_reference.h"

namespace
{

using mpfrref::Bits;
using mpfrref::FromBits;
using mpfrref::Reference;

bool Same(float got, float want)
{
    if (std::isnan(want)) return std::isnan(got);
    return Bits(got) == Bits(want);
}

struct Counts
{
    std::atomic<uint64_t> checked{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex printLock;
    int printed = 0;

    void Report(const char* what, bool binary, float a, float b, float got, float want)
    {
        mismatches.fetch_add(1);
        std::lock_guard<std::mutex> lock(printLock);
        if (printed++ >= 20) return;
        char args[64];
        if (binary)
            std::snprintf(args, sizeof args, "%a, %a", a, b);
        else
            std::snprintf(args, sizeof args, "%a", a);
        std::printf("MISMATCH %s(%s) = %a (0x%08" PRIx32 "), expected %a (0x%08" PRIx32 ")\n", what,
                    args, got, Bits(got), want, Bits(want));
        std::fflush(stdout);
    }
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every bit pattern from..to (inclusive) through f, in chunks shared by the
// threads.
uint64_t CheckUnary(const char* name, bool cosine, uint64_t from, uint64_t to, int threads)
{
    Counts counts;
    std::atomic<uint64_t> next{from};
    constexpr uint64_t kChunk = 1 << 16;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t total = to - from + 1;
    std::atomic<uint64_t> lastReport{0};
    auto work = [&]() {
        Reference ref;
        for (;;)
        {
            const uint64_t begin = next.fetch_add(kChunk);
            if (begin > to) break;
            const uint64_t end = std::min<uint64_t>(to + 1, begin + kChunk);
            for (uint64_t u = begin; u < end; ++u)
            {
                const float x = FromBits(static_cast<uint32_t>(u));
                const float got = cosine ? cr_cosf(x) : cr_sinf(x);
                const float want = cosine ? ref.Cos(x) : ref.Sin(x);
                if (!Same(got, want)) counts.Report(name, false, x, 0.0f, got, want);
            }
            const uint64_t done = counts.checked.fetch_add(end - begin) + (end - begin);
            // A progress line about every 1/64 of the range.
            const uint64_t step = total / 64 + 1;
            uint64_t last = lastReport.load();
            if (done / step != last / step && lastReport.compare_exchange_strong(last, done))
            {
                std::printf("  %s: %" PRIu64 " of %" PRIu64 " checked, %.0f s\n", name, done, total,
                            Seconds(start));
                std::fflush(stdout);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    std::printf("%s: %" PRIu64 " inputs 0x%08" PRIx64 "..0x%08" PRIx64 ", %" PRIu64
                " mismatches, %.0f s\n",
                name, counts.checked.load(), from, to, counts.mismatches.load(), Seconds(start));
    return counts.mismatches.load();
}

// A set of n values spanning every exponent of both signs: mostly random
// significands at evenly spread exponents, plus the extremes.
std::vector<float> SpreadValues(int n, std::mt19937_64& rng)
{
    std::vector<float> v = {0.0f,
                            -0.0f,
                            INFINITY,
                            -INFINITY,
                            NAN,
                            FromBits(1),
                            FromBits(0x807FFFFF),
                            FromBits(0x00800000),
                            FromBits(0x7F7FFFFF),
                            FromBits(0xFF7FFFFF),
                            1.0f,
                            -1.0f};
    while (static_cast<int>(v.size()) < n)
    {
        const uint32_t exponent = static_cast<uint32_t>(v.size() * 7919u % 255u);
        const uint32_t u = (static_cast<uint32_t>(rng() & 1) << 31) | (exponent << 23) |
                           static_cast<uint32_t>(rng() & 0x7FFFFF);
        v.push_back(FromBits(u));
    }
    return v;
}

// Pairs whose quotient sits where the arc tangent's evaluation changes method
// or is delicate: the diagonal and its neighbours, the table points i/64, the
// threshold of the tiny-quotient path, subnormal results, and the octant
// edges near pi/2 and pi.
std::vector<std::pair<float, float>> HardPairs(std::mt19937_64& rng)
{
    std::vector<std::pair<float, float>> pairs;
    for (int s = 0; s < 4; ++s)
    {
        const float sy = (s & 1) ? -1.0f : 1.0f;
        const float sx = (s & 2) ? -1.0f : 1.0f;
        for (int n = 0; n < 20000; ++n)
        {
            const float x = FromBits(0x00800000u + static_cast<uint32_t>(rng() % 0x7E000000u));
            // Diagonal neighbours.
            const float y = std::nextafter(x, (n & 1) ? INFINITY : 0.0f);
            pairs.push_back({sy * y, sx * x});
            // Quotients near a table point i/64.
            const int i = 1 + static_cast<int>(rng() % 64);
            const float yi = x * (static_cast<float>(i) / 64.0f);
            pairs.push_back({sy * std::nextafter(yi, (n & 2) ? INFINITY : 0.0f), sx * x});
            pairs.push_back({sx * x, sy * std::nextafter(yi, (n & 2) ? INFINITY : 0.0f)});
            // Quotients around 2^-26.
            const float yt = std::ldexp(x, -26 + static_cast<int>(rng() % 3) - 1);
            pairs.push_back({sy * yt, sx * x});
            // Subnormal and underflowing results.
            const float ys = FromBits(1u + static_cast<uint32_t>(rng() % 0x00FFFFFFu));
            const float xs = std::ldexp(1.0f + static_cast<float>(rng() % 1000) / 1000.0f,
                                        static_cast<int>(rng() % 60));
            pairs.push_back({sy * ys, sx * xs});
        }
    }
    // Exact midpoint quotients in the subnormal range: 3*2^-149 / 2 and kin.
    for (uint32_t m = 1; m < 4096; m += 2)
    {
        pairs.push_back({FromBits(m), 2.0f});
        pairs.push_back({-FromBits(m), 2.0f});
        pairs.push_back({FromBits(m), 4.0f});
        pairs.push_back({FromBits(m * 3), 6.0f});
    }
    return pairs;
}

uint64_t CheckAtan2(int grid, uint64_t randomPairs, int threads)
{
    std::mt19937_64 rng(20261216);
    const std::vector<float> values = SpreadValues(grid, rng);
    const std::vector<std::pair<float, float>> hard = HardPairs(rng);
    Counts counts;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<uint64_t> nextRow{0};
    std::atomic<uint64_t> nextHard{0};
    std::atomic<uint64_t> nextRandom{0};
    auto work = [&](int id) {
        Reference ref;
        auto check = [&](float y, float x) {
            const float got = cr_atan2f(y, x);
            const float want = ref.Atan2(y, x);
            if (!Same(got, want)) counts.Report("atan2", true, y, x, got, want);
            counts.checked.fetch_add(1, std::memory_order_relaxed);
        };
        for (;;)
        {
            const uint64_t row = nextRow.fetch_add(1);
            if (row >= values.size()) break;
            for (float x : values) check(values[row], x);
        }
        for (;;)
        {
            const uint64_t i = nextHard.fetch_add(1024);
            if (i >= hard.size()) break;
            for (uint64_t j = i; j < std::min<uint64_t>(hard.size(), i + 1024); ++j)
                check(hard[j].first, hard[j].second);
        }
        std::mt19937_64 local(id * 7777 + 1);
        for (;;)
        {
            const uint64_t i = nextRandom.fetch_add(1 << 14);
            if (i >= randomPairs) break;
            for (uint64_t j = i; j < std::min<uint64_t>(randomPairs, i + (1 << 14)); ++j)
            {
                const uint64_t r = local();
                check(FromBits(static_cast<uint32_t>(r)), FromBits(static_cast<uint32_t>(r >> 32)));
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work, i);
    for (std::thread& t : pool) t.join();
    std::printf("atan2: %" PRIu64 " pairs (%d x %d grid, %zu edge pairs, %" PRIu64
                " random), %" PRIu64 " mismatches, %.0f s\n",
                counts.checked.load(), grid, grid, hard.size(), randomPairs,
                counts.mismatches.load(), Seconds(start));
    return counts.mismatches.load();
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: trigcheck [--threads N] [--only sin|cos|atan2] [--from HEX] [--to HEX]"
                 " [--grid N] [--random N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    if (threads < 1) threads = 1;
    std::string only;
    uint64_t from = 0, to = 0xFFFFFFFFu;
    int grid = 3000;
    int64_t randomPairs = -1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--threads")
            threads = static_cast<int>(std::strtol(value, &end, 10));
        else if (arg == "--only")
            only = value, end = const_cast<char*>(value + std::strlen(value));
        else if (arg == "--from")
            from = std::strtoull(value, &end, 16);
        else if (arg == "--to")
            to = std::strtoull(value, &end, 16);
        else if (arg == "--grid")
            grid = static_cast<int>(std::strtol(value, &end, 10));
        else if (arg == "--random")
            randomPairs = std::strtoll(value, &end, 10);
        else
            Usage();
        if (end == value || *end != '\0') Usage();
    }
    if (threads < 1 || from > to || to > 0xFFFFFFFFu || grid < 16 ||
        (only != "" && only != "sin" && only != "cos" && only != "atan2"))
        Usage();
    if (randomPairs < 0) randomPairs = static_cast<int64_t>(grid) * grid;

    uint64_t bad = 0;
    if (only == "" || only == "sin") bad += CheckUnary("sin", false, from, to, threads);
    if (only == "" || only == "cos") bad += CheckUnary("cos", true, from, to, threads);
    if (only == "" || only == "atan2")
        bad += CheckAtan2(grid, static_cast<uint64_t>(randomPairs), threads);
    std::printf("trigcheck: %" PRIu64 " mismatches\n", bad);
    return bad == 0 ? 0 : 1;
}
