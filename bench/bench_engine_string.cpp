// String against std::string on 10^5 texts: hashing, case-insensitive
// comparison and concatenation. Each pair of benchmarks does the same work;
// the program ends with a summary line of the String / std::string time ratios
// (above 1 means String is slower).
#include "engine/zarn_string.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

// Both the corpus size and the divisor in Measure, so timings come out per text, not per pass.
constexpr int kTexts = 100000;

// Four parallel lists: index i names the same text in all of them, as written and in upper case,
// once as std::string and once as String. The comparison benchmarks rely on that pairing.
struct Corpus
{
    Corpus()
    {
        // The fixed seed and the plain remainders below give the same texts on each run, so
        // timings of separate runs can be compared.
        std::mt19937 rng(7);
        char const kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_/.";
        for (int i = 0; i < kTexts; ++i)
        {
            // Lengths run from 8 (remainder 0) to 32 (remainder 24).
            int length = 8 + int(rng() % 25);
            std::string text;
            // sizeof counts the terminating NUL, so the 1 taken off keeps it out of the texts; the
            // c_str() conversions below therefore see each text whole.
            for (int k = 0; k < length; ++k)
                text.push_back(kLetters[rng() % (sizeof(kLetters) - 1)]);
            std::string upper = text;
            for (char& b : upper)
                if (b >= 'a' && b <= 'z') b = char(b - 32);
            std.push_back(text);
            stdUpper.push_back(upper);
            zarn.emplace_back(text.c_str());
            zarnUpper.emplace_back(upper.c_str());
        }
    }
    // The member named std does not hide the namespace: a name before :: is looked up only among
    // namespaces and types, so std::string still works inside this struct.
    std::vector<std::string> std, stdUpper;
    std::vector<String> zarn, zarnUpper;
};

Corpus& TheCorpus()
{
    static Corpus corpus;
    return corpus;
}

// Nanoseconds per text of each benchmark, for the closing summary.
std::map<std::string, double>& Timings()
{
    static std::map<std::string, double> timings;
    return timings;
}

// Runs body once per iteration, where one body call must handle all kTexts texts. The key must be
// an operation name plus ".String" or ".std", since Summary looks up exactly those.
template <class Body>
void Measure(benchmark::State& state, char const* key, Body body)
{
    // Builds the corpus before the clock starts; otherwise the first benchmark to run would pay
    // for it.
    TheCorpus();
    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    state.SetItemsProcessed(state.iterations() * kTexts);
    // The library may call a benchmark several times with growing iteration counts; each call
    // overwrites the entry, so the last one stays. For example, 2,000,000 ns over 4 iterations
    // gives 5 ns per text.
    if (state.iterations() > 0) Timings()[key] = ns / (double(state.iterations()) * kTexts);
}

bool StdEqualsIgnoringCase(std::string const& a, std::string const& b)
{
    // Also keeps b[i] in range below. Paired corpus texts have equal lengths, so this never cuts
    // the benchmark's work short.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAZ(a[i]) != FoldAZ(b[i])) return false;
    return true;
}

void BM_Hash_String(benchmark::State& state)
{
    Measure(state, "hash.String", [] {
        uint64_t sum = 0;
        for (String const& s : TheCorpus().zarn) sum += s.GetHash();
        benchmark::DoNotOptimize(sum);
    });
}

void BM_Hash_StdString(benchmark::State& state)
{
    Measure(state, "hash.std", [] {
        size_t sum = 0;
        std::hash<std::string> hash;
        for (std::string const& s : TheCorpus().std) sum += hash(s);
        benchmark::DoNotOptimize(sum);
    });
}

void BM_CompareI_String(benchmark::State& state)
{
    Measure(state, "compareI.String", [] {
        Corpus& corpus = TheCorpus();
        int equal = 0;
        for (int i = 0; i < kTexts; ++i) equal += corpus.zarn[i] == corpus.zarnUpper[i];
        benchmark::DoNotOptimize(equal);
    });
}

void BM_CompareI_StdString(benchmark::State& state)
{
    Measure(state, "compareI.std", [] {
        Corpus& corpus = TheCorpus();
        int equal = 0;
        for (int i = 0; i < kTexts; ++i)
            equal += StdEqualsIgnoringCase(corpus.std[i], corpus.stdUpper[i]);
        benchmark::DoNotOptimize(equal);
    });
}

void BM_Concat_String(benchmark::State& state)
{
    Measure(state, "concat.String", [] {
        Corpus& corpus = TheCorpus();
        String prefix("data://levels/");
        size_t total = 0;
        for (int i = 0; i < kTexts; ++i)
        {
            // The prefix is built once per pass, but each text gets a fresh result. At 14 + 8 + 7
            // = 29 characters or more, it outgrows the inline buffer of the common std::string
            // implementations, so allocation is part of the cost.
            String joined = prefix + corpus.zarn[i];
            joined += ".zibble";
            total += joined.Len();
        }
        benchmark::DoNotOptimize(total);
    });
}

void BM_Concat_StdString(benchmark::State& state)
{
    Measure(state, "concat.std", [] {
        Corpus& corpus = TheCorpus();
        std::string prefix("data://levels/");
        size_t total = 0;
        for (int i = 0; i < kTexts; ++i)
        {
            std::string joined = prefix + corpus.std[i];
            joined += ".zibble";
            total += joined.size();
        }
        benchmark::DoNotOptimize(total);
    });
}

BENCHMARK(BM_Hash_String)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hash_StdString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareI_String)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareI_StdString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_String)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concat_StdString)->Unit(benchmark::kMillisecond);

// Prints the ratios once every benchmark has run.
struct Summary
{
    // Building the table first makes it outlive this object.
    Summary() { Timings(); }
    // Runs during static destruction, after main has returned.
    ~Summary()
    {
        auto& t = Timings();
        std::string line = "String/std::string time ratio per text:";
        bool any = false;
        for (char const* op : {"hash", "compareI", "concat"})
        {
            auto mine = t.find(std::string(op) + ".String");
            auto theirs = t.find(std::string(op) + ".std");
            // A benchmark filter can leave out one or both halves of a pair; that operation is
            // then skipped, and with no complete pair nothing is printed.
            if (mine == t.end() || theirs == t.end() || theirs->second <= 0) continue;
            char part[128];
            // With 3 ns against 2 ns for hash this adds " hash 1.50 (3.0 ns vs 2.0 ns)".
            std::snprintf(part, sizeof(part), " %s %.2f (%.1f ns vs %.1f ns)", op,
                          mine->second / theirs->second, mine->second, theirs->second);
            line += part;
            any = true;
        }
        if (any) std::printf("%s\n", line.c_str());
    }
} gSummary;

}  // namespace
