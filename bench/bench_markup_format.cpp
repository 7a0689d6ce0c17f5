// The markup box on hostile pages at the markup bound (MLBox::kMaxMarkupBytes, 4 MiB): the time
// to format and lay out each, and how long deleting a box takes while its worker formats one.
// Goals: every page under a second; every deletion back within 50 ms (the largest is reported
// as the counter "worst_delete_ms"). Peak memory: run one benchmark at a time under
// /usr/bin/time -v (the process's maximum resident size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "markup/zarn_mlbox.h"

namespace
{

struct MarkupBench
{
    MarkupBench()
    {
        char folder[] = "/tmp/bench_markup_XXXXXX";
        std::string home = mkdtemp(folder) ? folder : "/tmp";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        app = std::make_unique<App>();
        font.mLineHeight = 16;
        font.CreateCharacter(32)->mAdvance = 5;
        for (int code = 33; code <= 126; code++) font.CreateCharacter(code)->mAdvance = 10;
    }
    MLBox* NewBox()
    {
        MLBox* box = new MLBox;
        box->AddFont(&font, "NORMAL");
        box->Resize(0, 0, 800, 600);
        return box;
    }
    std::unique_ptr<App> app;
    Font font;
};

MarkupBench& Bench()
{
    static MarkupBench bench;
    return bench;
}

// A page of the markup bound made of one piece repeated; "#" in the piece becomes a running
// number.
std::string Page(std::string const& open, std::string const& piece, std::string const& close = "")
{
    std::string page = open;
    size_t const bound = static_cast<size_t>(MLBox::kMaxMarkupBytes) - close.size();
    for (int i = 0;; i++)
    {
        std::string next;
        for (char c : piece) next += c == '#' ? std::to_string(i) : std::string(1, c);
        if (page.size() + next.size() > bound) break;
        page += next;
    }
    return page + close;
}

struct HostilePage
{
    char const* name;
    std::function<std::string()> make;
};

std::vector<HostilePage> const& Pages()
{
    static std::vector<HostilePage> const pages = {
        {"flag_names_in_one_tag", [] { return Page("<FLAG ", "f#=1 ", ">"); }},
        {"flag_tags", [] { return Page("", "<FLAG f#>"); }},
        {"links_over_records",
         [] { return Page("<RECORD r>x</RECORD>", "<LINKFROMRECORD r go#>"); }},
        {"records_and_links",
         [] { return Page("", "<RECORD r#>w</RECORD><LINKFROMRECORD r# g>"); }},
        {"nested_records", [] { return Page("", "<RECORD r#>"); }},
        {"custom_from_record", [] { return Page("<RECORD r>x</RECORD>", "<CUSTOMFROMRECORD r>"); }},
        {"words", [] { return Page("", "word "); }},
        {"one_long_word", [] { return std::string(MLBox::kMaxMarkupBytes, 'w'); }},
        {"linked_words", [] { return Page("", "<LINK CMD=x>a"); }},
        {"tabs_and_cursor_moves", [] { return Page("", "<TAB 50%>a<MOVECURSOR end>"); }},
        {"confines", [] { return Page("", "<CONFINE 10 20>n"); }},
        {"text_fields", [] { return Page("", "<TEXTBOX ID=t# WIDTH=100>"); }},
        {"local_pictures", [] { return Page("", "<IMG ::icons/none#.png>"); }},
        {"unknown_tags", [] { return Page("", "<WHAT a b c>"); }},
    };
    return pages;
}

void BM_FormatHostilePage(benchmark::State& state)
{
    HostilePage const& page = Pages()[static_cast<size_t>(state.range(0))];
    state.SetLabel(page.name);
    String markup = FromStdString(page.make());
    for (auto _ : state)
    {
        MLBox* box = Bench().NewBox();
        box->Preload(markup);
        benchmark::DoNotOptimize(box->mItems.GetCount());
        state.PauseTiming();
        delete box;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(markup.Len()));
}
BENCHMARK(BM_FormatHostilePage)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->Iterations(2);

// Deletes a box at several moments while its worker formats the page, and reports the longest
// deletion.
void BM_DeleteWhileFormatting(benchmark::State& state)
{
    HostilePage const& page = Pages()[static_cast<size_t>(state.range(0))];
    state.SetLabel(page.name);
    String markup = FromStdString(page.make());
    double worst = 0, last = 0;
    for (auto _ : state)
    {
        for (int after : {0, 5, 20, 50, 100, 200, 400})
        {
            MLBox* box = Bench().NewBox();
            box->LoadFromString(markup);
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            auto start = std::chrono::steady_clock::now();
            delete box;
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            worst = std::max(worst, ms);
            last = ms;
            if (getenv("BENCH_MARKUP_EACH")) fprintf(stderr, "after %d ms: %.1f ms\n", after, ms);
        }
    }
    state.counters["worst_delete_ms"] = worst;
    if (getenv("BENCH_MARKUP_EACH")) state.counters["last_delete_ms"] = last;
}
BENCHMARK(BM_DeleteWhileFormatting)
    ->DenseRange(0, 13)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
