// The main loop's own cost: one update and one frame of a tree of 10,000 idle CPUs, with a
// drawing link that does nothing, so only the framework's walk over the tree is measured.
// Each iteration is one update and one frame, so the reported time is the cost per update.
// The goal is well under 500 microseconds per update: the loop must never be what limits a
// frame.
#include <benchmark/benchmark.h>

#include "app/zarn_app.h"
#include "app/zarn_headless.h"
#include "app/zarn_cpu.h"

namespace
{

// An application on the shared headless links: a clock that never moves, a 1280 x 720 page.
class LoopApp : public App
{
public:
    LoopApp() { links.Install(*this); }
    ~LoopApp() override { links.Remove(); }
    HeadlessLinks links{1280, 720};
};

// parents x children CPUs (children == 0: a flat list of `parents` CPUs).
void BuildTree(App& app, int parents, int children)
{
    for (int p = 0; p < parents; p++)
    {
        CPU* parent = new CPU;
        parent->Resize(static_cast<float>(p % 32) * 40.0f, static_cast<float>(p / 32 % 18) * 40.0f,
                       40.0f, 40.0f);
        app.AddCPU(parent);
        for (int c = 0; c < children; c++)
        {
            CPU* child = new CPU;
            child->Resize(static_cast<float>(c % 8) * 5.0f, static_cast<float>(c / 8 % 8) * 5.0f,
                          5.0f, 5.0f);
            parent->AddCPU(child);
        }
    }
}

void RunLoop(benchmark::State& state, int parents, int children)
{
    LoopApp app;
    BuildTree(app, parents, children);
    // The first pass initialises every CPU; the measured passes are steady-state ones.
    app.ThrottleUpdate();
    app.ThrottleDraw();
    for (auto _ : state)
    {
        app.ThrottleUpdate();
        app.ThrottleDraw();
        app.mUpdateCount++;
    }
}

void BM_FlatTree10000(benchmark::State& state)
{
    RunLoop(state, 10000, 0);
}
void BM_NestedTree100x100(benchmark::State& state)
{
    RunLoop(state, 100, 99);
}

BENCHMARK(BM_FlatTree10000)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedTree100x100)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
