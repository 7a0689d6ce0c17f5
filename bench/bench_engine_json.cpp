// Parses a 1 MB JSON document shaped like the web menu's and the level-sharing
// service's traffic (level lists, settings, best-time tables; bench/json_document.h) with the
// engine's reader and, for comparison, with nlohmann-json and RapidJSON's DOM. Each
// iteration builds and destroys the whole tree, so all three pay for allocation.
//
//   build/bench/bench_engine_json
//
// Compare the times of BM_ZarnJson with BM_NlohmannJson and BM_RapidJsonDom; the goal is at
// most 1.2 times RapidJSON's, which BM_ZarnJsonOverRapidJson measures directly as a ratio.
// BM_ZarnJsonTreeOnly shows how much of BM_ZarnJson the tree alone costs. Like RapidJSON, the
// engine keeps a whole tree in a few blocks (values of 24 bytes, strings decoded in place in the
// tree's own copy of the text); unlike it, numbers keep their text and are converted only when
// read, so a parse converts none.

#include "bench/json_document.h"
#include "engine/zarn_json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace
{

void BM_ZarnJson(benchmark::State& state)
{
    const std::string& doc = JsonBenchDocument();
    for (auto _ : state)
    {
        Json v;
        if (!ParseJson(doc, v)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v.Items().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ZarnJson)->Unit(benchmark::kMillisecond);

// The floor of the engine's tree: copying an already parsed document and destroying the copy
// writes and frees the same tree a parse does (its values, keys and texts, in one block), without
// reading a byte of JSON.
void BM_ZarnJsonTreeOnly(benchmark::State& state)
{
    const std::string& doc = JsonBenchDocument();
    Json parsed;
    if (!ParseJson(doc, parsed)) state.SkipWithError("parse failed");
    for (auto _ : state)
    {
        Json v = parsed;
        benchmark::DoNotOptimize(v.Items().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ZarnJsonTreeOnly)->Unit(benchmark::kMillisecond);

void BM_NlohmannJson(benchmark::State& state)
{
    const std::string& doc = JsonBenchDocument();
    for (auto _ : state)
    {
        nlohmann::json v = nlohmann::json::parse(doc, nullptr, false);
        if (v.is_discarded()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_NlohmannJson)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State& state)
{
    const std::string& doc = JsonBenchDocument();
    for (auto _ : state)
    {
        rapidjson::Document v;
        v.Parse(doc.c_str(), doc.size());
        if (v.HasParseError()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v.MemberCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The goal in one figure: each iteration parses the document with the engine's reader and with
// RapidJSON's DOM back to back (in alternating order) and times both by the thread's CPU, so
// the load of a shared machine falls on both alike. "ratio" is the median over the iterations of
// the engine's CPU time over RapidJSON's (goal: at most 1.2); "ratio_best" the ratio of each
// one's fastest parse.
void BM_ZarnJsonOverRapidJson(benchmark::State& state)
{
    const std::string& doc = JsonBenchDocument();
    double zarnBest = 1e9, rapidBest = 1e9;
    std::vector<double> ratios;
    bool zarnFirst = true;
    for (auto _ : state)
    {
        double zarn = 0, rapid = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            const double start = ThreadCpuSeconds();
            if ((pass == 0) == zarnFirst)
            {
                Json v;
                if (!ParseJson(doc, v)) state.SkipWithError("parse failed");
                benchmark::DoNotOptimize(v.Items().data());
                const double t = ThreadCpuSeconds() - start;
                zarn = t;
                zarnBest = std::min(zarnBest, t);
            }
            else
            {
                rapidjson::Document v;
                v.Parse(doc.c_str(), doc.size());
                if (v.HasParseError()) state.SkipWithError("parse failed");
                benchmark::DoNotOptimize(v.MemberCount());
                const double t = ThreadCpuSeconds() - start;
                rapid = t;
                rapidBest = std::min(rapidBest, t);
            }
        }
        zarnFirst = !zarnFirst;
        if (rapid > 0) ratios.push_back(zarn / rapid);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["ratio_best"] = rapidBest > 0 ? zarnBest / rapidBest : 0;
    state.counters["goal"] = 1.2;
}
BENCHMARK(BM_ZarnJsonOverRapidJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The other half of the traffic: quoting texts for the page.
void BM_ZarnJsonQuote(benchmark::State& state)
{
    JsonBenchRandom rng;
    std::string text;
    while (text.size() < 64 * 1024)
        text += JsonBenchWord(rng) + (rng.Next(8) ? " " : "\n\"caf\xC3\xA9\"\\ ");
    for (auto _ : state)
    {
        std::string q = JsonQuote(text);
        benchmark::DoNotOptimize(q.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ZarnJsonQuote);

}  // namespace
