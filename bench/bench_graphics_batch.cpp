// The drawing interface's own cost per frame: 20,000 textured quads from one texture page plus
// 2,000 untextured rectangles.
//
//   BM_BatchBuild      the frame's primitives appended and flushed into a core that does
//                      nothing: the batching alone, no driver.
//   BM_FrameLlvmpipe   the same frame on a real 1280 x 720 OpenGL window (run under xvfb-run,
//                      Mesa llvmpipe). Counters, in milliseconds per frame:
//                        main_cpu_ms   CPU time of the drawing thread from BeginRender to
//                                      EndRender: batching plus handing the batches to the
//                                      driver (buffer uploads, draw calls). llvmpipe rasterises
//                                      on its own threads, so this excludes the rasterisation.
//                        driver_cpu_ms the part of main_cpu_ms spent inside the core's draw,
//                                      clear, frame-start and bind calls (the driver: uploads,
//                                      llvmpipe's vertex stage, the clear).
//                        program_cpu_ms main_cpu_ms less driver_cpu_ms: the program's own
//                                      batching and submission.
//                        present_ms    wall time of Show plus glFinish: the rasterisation and
//                                      the buffer swap.
//                        draws         core draw calls per frame.
//
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_graphics_batch
#include <benchmark/benchmark.h>

#include "platform/os_gl.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_window.h"

namespace
{

constexpr int kQuads = 20000;
constexpr int kRects = 2000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double ThreadMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double WallMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// The scene: positions and texture cells fixed once, so every frame draws the same thing.
struct Scene
{
    std::vector<QuadT<ZarnPoint> > corners;
    std::vector<QuadT<ZarnPoint> > uvs;
    std::vector<ZarnRect> rects;

    Scene()
    {
        unsigned seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        for (int i = 0; i < kQuads; i++)
        {
            float x = static_cast<float>(next() % (kWidth - 16));
            float y = static_cast<float>(next() % (kHeight - 16));
            corners.emplace_back(ZarnPoint(x, y), ZarnPoint(x + 16, y), ZarnPoint(x, y + 16),
                                 ZarnPoint(x + 16, y + 16));
            float u = static_cast<float>(next() % 16) / 16.0f;
            float v = static_cast<float>(next() % 16) / 16.0f;
            float s = 1.0f / 16.0f;
            uvs.emplace_back(ZarnPoint(u, v), ZarnPoint(u + s, v), ZarnPoint(u, v + s),
                             ZarnPoint(u + s, v + s));
        }
        for (int i = 0; i < kRects; i++)
        {
            float x = static_cast<float>(next() % (kWidth - 32));
            float y = static_cast<float>(next() % (kHeight - 32));
            rects.emplace_back(x, y, 24.0f, 12.0f);
        }
    }

    void Draw(Graphics& g, int page)
    {
        g.SetTexture(page);
        g.SetColor(1, 1, 1, 1);
        for (int i = 0; i < kQuads; i++) g.DrawTexturedQuad(corners[i], uvs[i]);
        g.SetColor(0.2f, 0.6f, 1.0f, 0.8f);
        for (const ZarnRect& r : rects) g.FillRect(r.x, r.y, r.w, r.h);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Counts the draws a frame makes and does nothing else.
class CountingCore : public GraphicsCoreLink
{
public:
    int draws = 0;
    void DrawIndexedShape(void*, void*, int, int, int) override { draws++; }
};

// The platform core with the time of each batch draw measured.
class TimedCore : public PlatformGraphicsCoreLink
{
public:
    double drawMs = 0.0;
    int draws = 0;
    void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                          int stride) override
    {
        double t0 = ThreadMs();
        PlatformGraphicsCoreLink::DrawIndexedShape(vertices, indices, vertexCount, triangles,
                                                   stride);
        drawMs += ThreadMs() - t0;
        draws++;
    }
    void Clear(float r, float g, float b, float a) override
    {
        double t0 = ThreadMs();
        PlatformGraphicsCoreLink::Clear(r, g, b, a);
        drawMs += ThreadMs() - t0;
    }
    void BeginRender() override
    {
        double t0 = ThreadMs();
        PlatformGraphicsCoreLink::BeginRender();
        drawMs += ThreadMs() - t0;
    }
    void SetTexture(int texture, char* name) override
    {
        double t0 = ThreadMs();
        PlatformGraphicsCoreLink::SetTexture(texture, name);
        drawMs += ThreadMs() - t0;
    }
};

TimedCore& TheTimedCore()
{
    static TimedCore* core = new TimedCore;
    return *core;
}

class FixedWindowSettings : public GraphicsSettingsLink
{
public:
    bool Exists(const char* key) override { return std::string(key) == "Graphics.Resolution"; }
    IPoint GetIPoint(const char*, IPoint) override { return IPoint(kWidth, kHeight); }
};

void BM_BatchBuild(benchmark::State& state)
{
    CountingCore core;
    FixedWindowSettings settings;
    Graphics g(&core, &settings);
    g.SetPageSize(kWidth, kHeight);
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        core.draws = 0;
        g.BeginRender();
        scene.Draw(g, 0);
        g.EndRender();
        benchmark::DoNotOptimize(g.mVertexCount);
    }
    state.counters["draws"] = core.draws;
    state.counters["quads"] = kQuads + kRects;
}
BENCHMARK(BM_BatchBuild)->Unit(benchmark::kMillisecond)->Iterations(300);

// Opens the window once (under a private HOME, so the real one is never touched).
Graphics* OpenWindow()
{
    static Graphics* graphics = nullptr;
    static bool tried = false;
    if (tried) return graphics;
    tried = true;
    char const* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    char pattern[] = "/tmp/brindlemark-bench-XXXXXX";
    if (char* home = mkdtemp(pattern)) setenv("HOME", home, 1);
    OS_Core::Startup();
    static FixedWindowSettings settings;
    graphics = new Graphics(&TheTimedCore(), &settings);
    graphics->Go();
    graphics->Threading();
    return graphics;
}

void BM_FrameLlvmpipe(benchmark::State& state)
{
    Graphics* g = OpenWindow();
    if (!g)
    {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<unsigned char>(i * 7);
    int page = g->LoadTexture8888(256, 256, pixels.data());
    Scene& scene = TheScene();
    double mainCpu = 0.0;
    double present = 0.0;
    int frames = 0;
    TimedCore& core = TheTimedCore();
    core.drawMs = 0.0;
    core.draws = 0;
    for (auto _ : state)
    {
        g->ThreadLock(true);
        double t0 = ThreadMs();
        g->BeginRender();
        g->Clear(0, 0, 0, 1);
        scene.Draw(*g, page);
        g->EndRender();
        double t1 = ThreadMs();
        double w0 = WallMs();
        g->Show();
        glFinish();
        double w1 = WallMs();
        g->ThreadLock(false);
        mainCpu += t1 - t0;
        present += w1 - w0;
        frames++;
    }
    state.counters["main_cpu_ms"] = mainCpu / frames;
    state.counters["driver_cpu_ms"] = core.drawMs / frames;
    state.counters["program_cpu_ms"] = (mainCpu - core.drawMs) / frames;
    state.counters["draws"] = static_cast<double>(core.draws) / frames;
    state.counters["present_ms"] = present / frames;
    g->UnloadTexture(page);
}
BENCHMARK(BM_FrameLlvmpipe)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
