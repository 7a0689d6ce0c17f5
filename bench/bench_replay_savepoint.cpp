// The cost of a save point with the recording written out: a run of 30,000 updates (10 minutes
// of play, its keys changing every few updates) is played on a text level, then each iteration
// makes a save between updates, which writes the whole recording (finished segments and the
// segment in progress) through a temporary file, synced and renamed into place. The same write
// happens every 250 updates of play. Goal: under 2 ms a save point.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "replay/replay_test_support.h"

using namespace replaytest;

namespace
{

constexpr int kUpdates = 30000;

void BM_SavePointWithTheRecordingWritten(benchmark::State& state)
{
    Home home;
    ScriptBot bot(WalkScript(kUpdates));
    RecorderSetBot(&bot);
    {
        gametest::TextWorld t(LevelRows(), 2);
        StartLevel(t);
        for (int i = 0; i < kUpdates; i++) t.Tick();
        std::string path = home.folder + "/" + std::string(Rec3OpenName().c());
        for (auto _ : state)
        {
            int number = 0;
            RecorderSaveIdentity(&number);
            RecorderSaved(String("sandbox://bench.sav"));
        }
        struct stat info = {};
        stat(path.c_str(), &info);
        state.counters["recording_bytes"] = static_cast<double>(info.st_size);
    }
    RecorderSetBot(nullptr);
}

}  // namespace

BENCHMARK(BM_SavePointWithTheRecordingWritten)->Unit(benchmark::kMillisecond)->Iterations(200);
