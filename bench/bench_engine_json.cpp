// Parses a 1 MB JSON document shaped like the web menu's and the level-sharing
// service's traffic (level lists, settings, best-time tables) with the engine's
// reader and, for comparison, with nlohmann-json and RapidJSON's DOM. Each
// iteration builds and destroys the whole tree, so all three pay for allocation.
//
//   build/bench/bench_engine_json
//
// Compare the times of BM_ZarnJson with BM_NlohmannJson and BM_RapidJsonDom; the goal is at
// most 1.2 times RapidJSON's, which BM_ZarnJsonOverRapidJson measures directly as a ratio.
// BM_ZarnJsonTreeOnly shows how much of BM_ZarnJson the tree alone costs: every value holds its
// own text and member vectors, each allocated and freed through malloc, where RapidJSON keeps its
// whole tree in one pool of blocks.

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

class Lcg
{
public:
    uint32_t Next(uint32_t n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33) % n;
    }

private:
    uint64_t state_ = 42;
};

std::string Word(Lcg& rng)
{
    static const char* const kSyllables[] = {"zib", "ble", "goo", "bot", "lor", "tek",
                                             "ra",  "mun", "spi", "ke",  "vor", "ax"};
    std::string w;
    const uint32_t n = 2 + rng.Next(3);
    for (uint32_t i = 0; i < n; ++i) w += kSyllables[rng.Next(12)];
    return w;
}

std::string Level(Lcg& rng, int index)
{
    std::string s = "{\"id\":" + std::to_string(1000 + index) + ",\"name\":";
    s += JsonQuote(Word(rng) + " " + Word(rng) + (rng.Next(4) == 0 ? " caf\xC3\xA9" : ""));
    s += ",\"file\":" + JsonQuote("sandbox://EXTRALEVELS64/" + Word(rng) + ".zibble");
    s += ",\"author\":" + JsonQuote(Word(rng));
    s += ",\"published\":" + std::string(rng.Next(2) ? "true" : "false");
    s += ",\"stars\":" + std::to_string(rng.Next(50) / 10.0).substr(0, 4);
    s += ",\"tags\":[";
    const uint32_t tags = rng.Next(4);
    for (uint32_t t = 0; t < tags; ++t) s += (t ? "," : "") + JsonQuote(Word(rng));
    s += "],\"settings\":{\"music\":0.500000,\"sound\":0.750000,\"tagFilter\":\"goo,belts\","
         "\"noFlashes\":false,\"restartConfirm\":true,\"touch\":false,\"fullscreen\":null},";
    s += "\"wins\":[";
    const uint32_t wins = 1 + rng.Next(6);
    for (uint32_t w = 0; w < wins; ++w)
    {
        s += w ? "," : "";
        s += "{\"player\":" + JsonQuote(Word(rng)) +
             ",\"ticks\":" + std::to_string(1500 + rng.Next(90000)) +
             ",\"deaths\":" + std::to_string(rng.Next(9)) + ",\"run\":\"" +
             std::to_string(rng.Next(1000000)) + "-" + std::to_string(rng.Next(1000000)) +
             "\",\"time\":\"1:0" + std::to_string(rng.Next(10)) + "\"}";
    }
    s += "],\"message\":\"Won in \\u00e9tape " + std::to_string(index) +
         "\\nwith a \\\"perfect\\\" run\"}";
    return s;
}

const std::string& Document()
{
    static const std::string doc = []
    {
        Lcg rng;
        std::string s = "{\"id\":17,\"result\":{\"count\":0,\"levels\":[";
        int i = 0;
        while (s.size() < 1024 * 1024 - 1024)
        {
            s += i ? ",\n  " : "\n  ";
            s += Level(rng, i);
            ++i;
        }
        s += "\n]}}";
        return s;
    }();
    return doc;
}

void BM_ZarnJson(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Json v;
        if (!ParseJson(doc, v)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v.items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ZarnJson)->Unit(benchmark::kMillisecond);

// The floor of the engine's tree: copying an already parsed document and destroying the copy
// allocates and frees exactly what a parse does (every value's vectors and long texts), without
// reading a byte of JSON.
void BM_ZarnJsonTreeOnly(benchmark::State& state)
{
    const std::string& doc = Document();
    Json parsed;
    if (!ParseJson(doc, parsed)) state.SkipWithError("parse failed");
    for (auto _ : state)
    {
        Json v = parsed;
        benchmark::DoNotOptimize(v.items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ZarnJsonTreeOnly)->Unit(benchmark::kMillisecond);

void BM_NlohmannJson(benchmark::State& state)
{
    const std::string& doc = Document();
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
    const std::string& doc = Document();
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
    const std::string& doc = Document();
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
                benchmark::DoNotOptimize(v.items.data());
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
    Lcg rng;
    std::string text;
    while (text.size() < 64 * 1024)
        text += Word(rng) + (rng.Next(8) ? " " : "\n\"caf\xC3\xA9\"\\ ");
    for (auto _ : state)
    {
        std::string q = JsonQuote(text);
        benchmark::DoNotOptimize(q.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ZarnJsonQuote);

}  // namespace
