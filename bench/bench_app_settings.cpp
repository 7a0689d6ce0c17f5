// Settings store: loading a file of n keys and setting n new keys. Both look every key up, so
// they show whether lookups stay constant-time as the store grows: from 1,000 to 100,000 keys the
// time per key (items_per_second) may fall by at most half.
#include <benchmark/benchmark.h>

#include <string>

#include "app/zarn_settings.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"

namespace
{

std::string SettingsText(int keys)
{
    std::string text;
    for (int i = 0; i < keys; i++)
        text += "Section.Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
    return text;
}

void BM_LoadKeys(benchmark::State& state)
{
    int keys = static_cast<int>(state.range(0));
    std::string text = SettingsText(keys);
    for (auto _ : state)
    {
        IOBuffer buffer;
        buffer.SetMemorySource(text.data(), static_cast<int>(text.size()));
        Settings store;
        store.Load(buffer);
        benchmark::DoNotOptimize(store.mEntries.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * keys);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SetNewKeys(benchmark::State& state)
{
    int keys = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Settings store;
        for (int i = 0; i < keys; i++) store.SetInt(FromStdString("Key" + std::to_string(i)), i);
        benchmark::DoNotOptimize(store.mEntries.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_SetNewKeys)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
