// The web menu host's cost to the game's frame on the main thread: one pump of the GTK main
// context per frame (plus, while the page is shown, reading the part of it the page painted),
// with the test page animating a block on every animation frame. Needs an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_webmenu_host
// The goal: at most 2 ms per frame while the menu is hidden.
//
// BM_PicturesTaken* count the animating page's pictures the game takes a second: pumped once per
// game update (20 ms) as the loop once did, and resting on the engine between updates
// (PageEngine::Wait) as it does now. The web process paints its next picture only once the last
// one was taken.
//
// BM_MenuPageReloadAfterItsWebProcessEnded is what giving the page's web process up while a
// level runs would cost the pause screen: the built menu page loaded afresh, from the moment its
// web process ended until the document finished loading (its scripts' first work and the
// game's answers come on top), wall time in ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "webmenu/page_engine/webmenu_gtk.h"

namespace
{
WebKitMenuHost* Host()
{
    static WebKitMenuHost* host = [] {
        if (!WebKitMenuHost::Available()) return (WebKitMenuHost*)nullptr;
        WebKitMenuHost::Options options;
        options.folder = BRINDLEMARK_WEBMENU_PAGE;
        auto* h = new WebKitMenuHost(options);
        InstallWebMenuHost(h);
        h->Open();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!h->Loaded() && std::chrono::steady_clock::now() < until)
        {
            h->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h->Call("startSpinner", "", false);
        return h;
    }();
    return host;
}

// One game frame at 50 per second: the pump, then the rest of the frame's 20 ms elsewhere.
void Frame(benchmark::State& state, bool visible)
{
    WebKitMenuHost* host = Host();
    if (!host)
    {
        state.SkipWithError("no X display");
        return;
    }
    host->Show(visible);
    std::vector<uint8_t> pixels;
    PageRect painted;
    for (auto _ : state)
    {
        host->Pump();
        if (visible) host->TakePainted(painted, pixels);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(18));
        state.ResumeTiming();
    }
}

void BM_FrameMenuHidden(benchmark::State& state)
{
    Frame(state, false);
}
void BM_FrameMenuShown(benchmark::State& state)
{
    Frame(state, true);
}
// Two seconds of game updates 20 ms apart, the page shown and animating; between updates the
// game sleeps or (resting) waits on the engine, taking each picture as it comes.
void PicturesTaken(benchmark::State& state, bool resting)
{
    WebKitMenuHost* host = Host();
    if (!host)
    {
        state.SkipWithError("no X display");
        return;
    }
    host->Show(true);
    std::vector<uint8_t> pixels;
    PageRect painted;
    for (auto _ : state)
    {
        int taken = 0;
        auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        {
            next += std::chrono::milliseconds(20);
            host->Pump();
            if (host->TakePainted(painted, pixels)) ++taken;
            for (;;)
            {
                auto now = std::chrono::steady_clock::now();
                if (now >= next) break;
                int ms =
                    (int)std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
                if (!resting)
                    std::this_thread::sleep_until(next);
                else if (host->Wait(ms) && host->TakePainted(painted, pixels))
                    ++taken;
            }
        }
        state.counters["pictures/s"] = taken / 2.0;
    }
}

void BM_PicturesTakenPumpedOncePerUpdate(benchmark::State& state)
{
    PicturesTaken(state, false);
}
void BM_PicturesTakenRestingOnTheEngine(benchmark::State& state)
{
    PicturesTaken(state, true);
}

template <typename Done>
bool PumpUntil(WebKitMenuHost& host, Done done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done(host) && std::chrono::steady_clock::now() < until)
    {
        host.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done(host);
}

void BM_MenuPageReloadAfterItsWebProcessEnded(benchmark::State& state)
{
    if (!WebKitMenuHost::Available())
    {
        state.SkipWithError("no X display");
        return;
    }
    WebKitMenuHost::Options options;
    options.folder = BRINDLEMARK_MENU_PAGE;
    WebKitMenuHost host(options);
    host.Open();
    if (!PumpUntil(host, [](WebKitMenuHost& h) { return h.Loaded(); }))
    {
        state.SkipWithError("the menu page did not load (build the webmenu_page target)");
        return;
    }
    for (auto _ : state)
    {
        int reloads = host.Reloads();
        auto start = std::chrono::steady_clock::now();
        host.CrashWebProcess();
        auto back = [reloads](WebKitMenuHost& h) { return h.Reloads() > reloads && h.Loaded(); };
        bool ok = PumpUntil(host, back);
        std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        if (!ok)
        {
            state.SkipWithError("the page did not come back");
            break;
        }
        state.SetIterationTime(taken.count());
    }
}

BENCHMARK(BM_FrameMenuHidden)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMenuShown)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicturesTakenPumpedOncePerUpdate)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesTakenRestingOnTheEngine)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPageReloadAfterItsWebProcessEnded)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace
