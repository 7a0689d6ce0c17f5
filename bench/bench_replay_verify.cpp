// Verifying a long recording headless: a run of 100,000 updates (33 minutes of play) on a
// 96 x 24 text level with 24 wandering monsters, belts and goo is recorded once, then replayed
// through the verifier with every keyframe (each 500 updates) checked. The figure is updates
// per second of the replay loop; opening the recording and building the level are left out.
// Goal: at least 100,000 updates a second (2,000 times real time).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "replay/replay_test_support.h"

using namespace replaytest;

namespace
{

constexpr int kUpdates = 100000;

std::vector<std::string> BenchRows()
{
    std::vector<std::string> rows;
    rows.push_back(std::string(96, '#'));
    for (int r = 1; r < 23; r++)
    {
        std::string row(96, '.');
        row[0] = row[95] = '#';
        if (r % 4 == 0)
            for (int c = 8; c < 88; c++)
                row[c] = (c / 8) % 3 == 0 ? '>' : (c / 8) % 3 == 1 ? '#' : '<';
        if (r % 4 == 2)
            for (int c = 6; c < 90; c += 14) row[c] = 'M';
        if (r == 21) row[50] = row[51] = '~';
        rows.push_back(row);
    }
    rows[22][3] = 'R';
    rows.push_back(std::string(96, '#'));
    return rows;
}

std::string RecordLongRun(Home& home)
{
    ScriptBot bot(WalkScript(kUpdates));
    RecorderSetBot(&bot);
    {
        gametest::TextWorld t(BenchRows(), 2);
        StartLevel(t);
        for (int i = 0; i < kUpdates; i++) t.Tick();
    }
    RecorderSetBot(nullptr);
    return home.folder + "/" + std::string(Rec3LastFinished().c());
}

void BM_VerifyLongRecording(benchmark::State& state)
{
    Home home;
    std::string path = RecordLongRun(home);
    unsetenv("VZD_RECORDINGS");
    int64_t updates = 0;
    bool passed = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        ReplayResetState();
        gReplayNoExit = true;
        if (!ReplayOpen(path.c_str())) state.SkipWithError("the recording did not open");
        {
            gametest::TextWorld t(BenchRows(), 2);
            StartLevel(t);
            state.ResumeTiming();
            int n = 0;
            while (!gViewerDone && gViewerStopped.empty() && n < kUpdates + 10)
            {
                t.Tick();
                n++;
            }
            state.PauseTiming();
            updates += n;
        }
        passed = passed && gViewerDone;
        state.ResumeTiming();
    }
    if (!passed) state.SkipWithError("the replay did not pass");
    state.counters["updates_per_s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

// The same level and script without the recorder or the replay: what the world itself costs.
void BM_PlainTicks(benchmark::State& state)
{
    int64_t updates = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            gametest::TextWorld t(BenchRows(), 2);
            gPhysicsRand.Seed(kSeed);
            std::vector<uint32_t> script = WalkScript(kUpdates);
            state.ResumeTiming();
            for (int i = 0; i < kUpdates; i++) t.Tick(script[i]);
            state.PauseTiming();
        }
        updates += kUpdates;
        state.ResumeTiming();
    }
    state.counters["updates_per_s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_VerifyLongRecording)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainTicks)->Unit(benchmark::kMillisecond)->Iterations(3);
