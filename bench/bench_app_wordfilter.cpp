// The word filter on a megabyte of text: one bad word repeated without spaces (every position a
// hit, all inside one word), bad words between spaces, and clean text. The filter reads its text
// once, so each of the three stays well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_wordfilter.h"
#include "engine/zarn_string_std.h"
#include "platform/os_paths.h"

namespace
{

// An application (it reads files for the engine) in a home of its own, with the lists.
struct FilterBench
{
    FilterBench()
    {
        char folder[] = "/tmp/bench_wordfilter_XXXXXX";
        home = mkdtemp(folder) ? folder : "/tmp";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        app = std::make_unique<App>();
        std::ofstream(home + "/badwords.txt") << "shit\nwank\n";
        std::ofstream(home + "/badwholewords.txt") << "ass\n";
        std::ofstream(home + "/goodwords.txt") << "swank\nshitake\n";
        Common::PushAlias("data://filter/", (home + "/").c_str());
        LoadFilter();
    }
    std::string home;
    std::unique_ptr<App> app;
};

FilterBench& Bench()
{
    static FilterBench bench;
    return bench;
}

std::string Repeated(std::string const& piece)
{
    std::string text;
    while (text.size() < (1u << 20)) text += piece;
    return text;
}

void FilterText(benchmark::State& state, std::string const& text, bool wholeWord)
{
    Bench();
    String source = FromStdString(text);
    for (auto _ : state)
    {
        String filtered = ProfanityFilter(source, String("*"), wholeWord);
        benchmark::DoNotOptimize(filtered.Len());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_OneBadWordWithoutSpaces(benchmark::State& state)
{
    FilterText(state, Repeated("shit"), state.range(0) != 0);
}
BENCHMARK(BM_OneBadWordWithoutSpaces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BadWordsBetweenSpaces(benchmark::State& state)
{
    FilterText(state, Repeated("wank ass "), state.range(0) != 0);
}
BENCHMARK(BM_BadWordsBetweenSpaces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CleanText(benchmark::State& state)
{
    FilterText(state, Repeated("a clean sentence of words. "), false);
}
BENCHMARK(BM_CleanText)->Unit(benchmark::kMillisecond);

}  // namespace
