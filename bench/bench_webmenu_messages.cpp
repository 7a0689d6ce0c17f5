// Page messages at the bounds the bridge reads them to, through WebMenuBridge::Handle with the
// null host, game and level library: a level's bytes at the largest size a level command reads,
// a setting at its command's bound, as many tiny values as any message may hold, and messages
// refused unread (a long list of values, a setting past its bound, the old 32 MiB list). Goal:
// no message costs more than 0.5 s. Peak memory: run one benchmark at a time under
// /usr/bin/time -v. BM_ParseWithoutBounds shows what the parser alone spent on the 32 MiB list
// that used to be read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_json.h"
#include "webmenu/internal/webmenu_commands.h"
#include "webmenu/webmenu_bridge.h"

namespace
{

std::string Filled(std::string const& open, std::string const& piece, std::string const& close,
                   size_t bytes)
{
    std::string text = open;
    while (text.size() + piece.size() + close.size() <= bytes) text += piece;
    return text + close;
}

struct Message
{
    char const* name;
    std::string text;
};

Message MakeMessage(int which)
{
    size_t const level = webmenu::kLevelMessageBytes - 64;
    switch (which)
    {
    case 0:
        return {"level_bytes_accepted",
                Filled(R"({"cmd":"mine.write","id":1,"args":{"name":"x","file":")", "QUJD",
                       R"("}})", level)};
    case 1:
        return {"setting_at_its_bound",
                Filled(R"({"cmd":"settings.set","id":2,"args":{"tagFilter":")", "a", R"("}})",
                       webmenu::kSmallMessageBytes)};
    case 2:
    {
        std::string values = R"({"cmd":"state","id":3,"args":[)";
        for (size_t i = 0; i + 10 < webmenu::kMaxMessageValues; i++) values += "0,";
        return {"most_values_accepted", values + "0]}"};
    }
    case 3:
        return {"level_command_list_refused", Filled(R"({"cmd":"mine.write","id":4,"args":[)", "0,",
                                                     "0]}", WebMenuBridge::kMaxMessageBytes - 64)};
    case 4:
        return {"setting_past_its_bound",
                Filled(R"({"cmd":"settings.set","id":5,"args":{"tagFilter":")", "a", R"("}})",
                       WebMenuBridge::kMaxMessageBytes - 64)};
    default:
        return {"log_text_at_its_bound", Filled(R"({"cmd":"log","id":6,"args":{"text":")", "a",
                                                R"("}})", webmenu::kTextMessageBytes)};
    }
}

struct BridgeBench
{
    BridgeBench()
    {
        app = std::make_unique<App>();
        bridge = std::make_unique<WebMenuBridge>();
    }
    std::unique_ptr<App> app;
    std::unique_ptr<WebMenuBridge> bridge;
};

BridgeBench& Bench()
{
    static BridgeBench bench;
    return bench;
}

void BM_HandleMessage(benchmark::State& state)
{
    Message message = MakeMessage(static_cast<int>(state.range(0)));
    state.SetLabel(message.name);
    for (auto _ : state) Bench().bridge->Handle(message.text);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.text.size()));
}
BENCHMARK(BM_HandleMessage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseWithoutBounds(benchmark::State& state)
{
    std::string list = Filled(R"({"cmd":"mine.write","id":4,"args":[)", "0,", "0]}",
                              WebMenuBridge::kMaxMessageBytes - 64);
    for (auto _ : state)
    {
        Json root;
        benchmark::DoNotOptimize(ParseJson(list, root));
    }
}
BENCHMARK(BM_ParseWithoutBounds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
