// The level drawing's own cost per frame: a 200 x 100 cell level in which every cell animates
// (belts, one-way walls, bounce columns with their tops, rising specks, platforms) or shows a
// painted terrain tile, with tubes over a third of the cells and crack marks, drawn with the
// made sheets on a real 1280 x 720 OpenGL window (run under xvfb-run, Mesa llvmpipe), 300
// frames with the camera sweeping across the level and the animation clock running.
//
//   BM_DrawLevel      the play screen's page (569 x 320 on the 1280 x 720 window), zoom 1
//   BM_DrawLevelWide  the same at zoom 0.5, the widest view a player can choose (four times
//                     the cells)
//
// Counters, in milliseconds per frame, as the graphics benchmark measures them:
//   program_cpu_ms  the program's own CPU: the world's drawing, batching and submission
//                   (main_cpu_ms less driver_cpu_ms). Goal: under 1.5 ms at zoom 1.
//   main_cpu_ms     CPU time of the drawing thread from BeginRender to EndRender
//   driver_cpu_ms   the part spent inside the core's draw, clear, clip, frame-start and bind
//                   calls (the driver: uploads, llvmpipe's vertex stage)
//   draws           core draw calls per frame
//
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_game_draw
#include <benchmark/benchmark.h>

#include "platform/os_gl.h"
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "engine/zarn_math.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"

namespace
{

constexpr int kWindowW = 1280;
constexpr int kWindowH = 720;
constexpr int kPageW = 569;
constexpr int kPageH = 320;
constexpr int kGridW = 200;
constexpr int kGridH = 100;

double ThreadMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// The platform core with the time of each driver call measured.
class TimedCore : public PlatformGraphicsCoreLink
{
public:
    double drawMs = 0.0;
    int draws = 0;
    template <class F>
    void Timed(F f)
    {
        double t0 = ThreadMs();
        f();
        drawMs += ThreadMs() - t0;
    }
    void DrawIndexedShape(void* v, void* i, int n, int triangles, int stride) override
    {
        Timed([&] { PlatformGraphicsCoreLink::DrawIndexedShape(v, i, n, triangles, stride); });
        draws++;
    }
    void DrawShape(void* v, int triangles, int stride) override
    {
        Timed([&] { PlatformGraphicsCoreLink::DrawShape(v, triangles, stride); });
        draws++;
    }
    void Clear(float r, float g, float b, float a) override
    {
        Timed([&] { PlatformGraphicsCoreLink::Clear(r, g, b, a); });
    }
    void BeginRender() override
    {
        Timed([&] { PlatformGraphicsCoreLink::BeginRender(); });
    }
    void SetTexture(int texture, char* name) override
    {
        Timed([&] { PlatformGraphicsCoreLink::SetTexture(texture, name); });
    }
    void Clip() override
    {
        Timed([&] { PlatformGraphicsCoreLink::Clip(); });
    }
    void Clip(float x1, float y1, float x2, float y2) override
    {
        Timed([&] { PlatformGraphicsCoreLink::Clip(x1, y1, x2, y2); });
    }
    void SetMatrix(int kind, void* m) override
    {
        Timed([&] { PlatformGraphicsCoreLink::SetMatrix(kind, m); });
    }
};

class FixedWindowSettings : public GraphicsSettingsLink
{
public:
    bool Exists(const char* key) override { return std::string(key) == "Graphics.Resolution"; }
    IPoint GetIPoint(const char*, IPoint) override { return IPoint(kWindowW, kWindowH); }
};

// What the application reads of its Graphics: the page and its margins.
class PageLink : public AppGraphicsLink
{
public:
    explicit PageLink(Graphics& g) : g(g) {}
    int PageWidth() override { return g.GetPageWidth(); }
    int PageHeight() override { return g.GetPageHeight(); }
    float ReservedMarginX() override { return g.GetReservedMargins().x; }
    float ReservedMarginY() override { return g.GetReservedMargins().y; }
    Graphics& g;
};

struct Stage
{
    TimedCore core;
    FixedWindowSettings settings;
    Graphics* graphics = nullptr;
    App* app = nullptr;
    PageLink* link = nullptr;
    Bundle_Tiles* tiles = nullptr;
    Bundle_Play* play = nullptr;
    World* world = nullptr;
    std::string error;
};

void BuildLevel(World& world)
{
    world.InitializeGrid(kGridW, kGridH);
    world.tubes.assign(world.cells.size(), 0);
    uint32_t s = Cell::kSurfaceBit;
    static const uint32_t kAnimated[] = {kBlockOneWayLeft | s, kBlockOneWayRight | s,
                                         kBlockBeltRight | s,  kBlockBeltLeft | s,
                                         kBlockWater | s,      kBlockSlow | s};
    for (int row = 0; row < kGridH; row++)
    {
        for (int col = 0; col < kGridW; col++)
        {
            uint32_t& w = world.cells[world.CellIndex(col, row)];
            int pick = (col * 7 + row * 3) % 8;
            if (pick < 6)
                w = kAnimated[pick];
            else if (pick == 6)
                w = kBlockZoing | s | ((row % 4 == 0) ? Cell::kColumnTop : 0u);
            else
                w = Cell::kPaintedBit | (static_cast<uint32_t>((col + row * 47) % 470) << 7);
            if ((col + row) % 3 == 0)
                world.tubes[world.CellIndex(col, row)] = static_cast<int8_t>(1 + (col % 11));
        }
    }
    for (int i = 0; i < 200; i++)
    {
        struct World::Crack* crack = new struct World::Crack;
        crack->cell = IPoint((i * 13) % kGridW, (i * 7) % kGridH);
        crack->hits = i % 2;
        world.crackedBricks.Add(crack);
    }
    for (int i = 0; i < 16; i++)
    {
        SmartPointer<ZoingTimer> timer(new ZoingTimer);
        timer->cell = IPoint(6 + i * 8, 0);
        timer->stamp = 0;
        world.zoingTimers.Add(timer);
    }
    world.fade = 0.0f;
    world.fadeRate = 0.0f;
}

// Opens the window and loads the sheets once (under a private HOME).
Stage* TheStage()
{
    static Stage* stage = nullptr;
    if (stage) return stage;
    stage = new Stage;
    char const* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        stage->error = "needs an X display (run under xvfb-run)";
        return stage;
    }
    std::string images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
    if (access((images + "Tiles.bundle").c_str(), R_OK) != 0)
    {
        stage->error = "the sheets are not made yet (build the art_sheets target)";
        return stage;
    }
    char pattern[] = "/tmp/brindlemark-bench-XXXXXX";
    if (char* home = mkdtemp(pattern)) setenv("HOME", home, 1);
    OS_Core::Startup();
    OS_Core::InstallEngineLink();
    gMath.Go();
    Common::PushAlias("images://", images.c_str());
    stage->graphics = new Graphics(&stage->core, &stage->settings);
    stage->graphics->Go();
    gGraphicsPtr = stage->graphics;
    stage->graphics->SetPageSize(kPageW, kPageH);
    stage->app = new App;
    stage->link = new PageLink(*stage->graphics);
    stage->app->SetGraphicsLink(stage->link);
    stage->app->Resize(0, 0, kPageW, kPageH);
    stage->tiles = new Bundle_Tiles;
    stage->play = new Bundle_Play;
    stage->tiles->Load();
    stage->play->Load();
    ResetGameGlobals();
    gPhysicsVersionOverride = 2;
    stage->world = new World;
    BuildLevel(*stage->world);
    return stage;
}

void DrawFrames(benchmark::State& state, float zoom)
{
    Stage* stage = TheStage();
    if (!stage->error.empty())
    {
        state.SkipWithError(stage->error.c_str());
        return;
    }
    Graphics& g = *stage->graphics;
    World& world = *stage->world;
    world.zoom = zoom;
    TimedCore& core = stage->core;
    core.drawMs = 0.0;
    core.draws = 0;
    double mainCpu = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        // The camera sweeps across the middle of the level; the clock and the belts run on.
        world.camera = ZarnPoint(1000.0f + static_cast<float>(frames % 300) * 20.0f, 2000.0f);
        stage->app->mUpdateCount += 1;
        world.beltPhase += 2.5f;
        g.ThreadLock(true);
        double t0 = ThreadMs();
        g.BeginRender();
        g.Clear(0, 0, 0, 1);
        world.Draw();
        g.EndRender();
        double t1 = ThreadMs();
        g.Show();
        glFinish();
        g.ThreadLock(false);
        mainCpu += t1 - t0;
        frames++;
    }
    state.counters["main_cpu_ms"] = mainCpu / frames;
    state.counters["driver_cpu_ms"] = core.drawMs / frames;
    state.counters["program_cpu_ms"] = (mainCpu - core.drawMs) / frames;
    state.counters["draws"] = static_cast<double>(core.draws) / frames;
}

void BM_DrawLevel(benchmark::State& state)
{
    DrawFrames(state, 1.0f);
}
BENCHMARK(BM_DrawLevel)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_DrawLevelWide(benchmark::State& state)
{
    DrawFrames(state, 0.5f);
}
BENCHMARK(BM_DrawLevelWide)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
