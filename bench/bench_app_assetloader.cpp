// The asset loader on a large sheet: 8 texture pages of 2048 x 2048 and 2,000 sprite records,
// loaded through the loader's workers into textures of a real OpenGL context. Reported (times are
// the medians of the iterations):
//   wall_ms          from App::Go to the LoadComplete callback (pages decoded, their textures
//                    created, records read); the textures are still pending then: no OpenGL
//                    context on the workers
//   upload_ms        the first draw of each page afterwards, on the drawing thread (the
//                    textures' upload to OpenGL)
//   page_max_ms      the reference: the slowest single page's decode, texture creation and
//                    upload, on its own (a second pass over the pages, the process warmed up)
//   decode_max_ms    the slowest single page's decode alone (Image::Load)
//   decode_all_ms    the 8 pages decoded by 8 plain threads at once, no loader: what this
//                    machine gives for parallel decoding at the moment
//   ratio            (wall_ms + upload_ms) / page_max_ms, the goal being below 1.5
//   load_peak_mb     the peak resident memory while loading and uploading (the high-water mark
//                    is reset before each load), and rss_before_mb the resident memory before
//   peak_rss_mb      the process's peak resident memory since it started
//   load_avg         the machine's one-minute load average when the benchmark started (the
//                    machine may be shared: parallel decoding needs free cores)
// The same is measured for the 8 pages as 8 one-page sheets (8 workers at once).
// Needs an X server: run under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_app_assetloader
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_picture.h"
#include "platform/os_window.h"
#include "tests/graphics/sheet_loader_app_support.h"
#include "tests/platform/platform_test_home.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kPages = 8;
constexpr int kPageSize = 2048;
constexpr int kRecords = 2000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A field of /proc/self/status in MB ("VmHWM", "VmRSS"); -1 when it cannot be read.
double StatusMb(char const* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string key = std::string(field) + ":";
    while (std::getline(status, line))
    {
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t digits = line.find_first_of("0123456789", key.size());
        long long kb = -1;
        if (digits != std::string::npos)
            std::from_chars(line.data() + digits, line.data() + line.size(), kb);
        return kb < 0 ? -1.0 : static_cast<double>(kb) / 1024.0;
    }
    return -1.0;
}

// Resets the resident high-water mark to the current resident size (Linux "clear_refs" 5);
// false when the kernel does not allow it.
bool ResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The one-minute load average ("/proc/loadavg" starts with it, e.g. "3.52 ..."), read without
// the process locale.
double LoadAverage()
{
    std::ifstream load("/proc/loadavg");
    std::string first;
    load >> first;
    double average = -1.0;
    std::from_chars(first.data(), first.data() + first.size(), average);
    return average;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

class ResolutionSettings : public GraphicsSettingsLink
{
public:
    bool Exists(const char* key) override { return std::string(key) == "Graphics.Resolution"; }
    IPoint GetIPoint(const char*, IPoint) override { return IPoint(800, 600); }
};

// A page: blocks of varied colour with some noise, so that it compresses like drawn art.
void WritePage(std::string const& path, int seed)
{
    std::vector<unsigned char> rgba(size_t(kPageSize) * kPageSize * 4);
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int y = 0; y < kPageSize; ++y)
        for (int x = 0; x < kPageSize; ++x)
        {
            unsigned char* p = &rgba[(size_t(y) * kPageSize + x) * 4];
            int block = (x / 64) * 31 + (y / 64) * 17 + seed * 7;
            p[0] = static_cast<unsigned char>(block * 13 + (rng() & 15));
            p[1] = static_cast<unsigned char>(block * 29 + (rng() & 15));
            p[2] = static_cast<unsigned char>(block * 7);
            p[3] = static_cast<unsigned char>(((x / 64 + y / 64) & 3) ? 255 : (rng() & 255));
        }
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba.data(), kPageSize, kPageSize);
}

void WriteStream(std::string const& path, int pages, int records)
{
    IOBuffer b;
    for (int i = 0; i < records; ++i)
    {
        AssetRecords::SpriteRecordFields s;
        s.page = i % pages;
        s.srcX = static_cast<float>((i * 40) % 2000);
        s.srcY = static_cast<float>((i / 50) * 40 % 2000);
        s.srcW = s.srcH = 40.0f;
        s.width = s.height = 40;
        s.drawW = s.drawH = 40.0f;
        if (i % 5 == 0) s.points = {{1, 2}, {3, 4}};
        AssetRecords::AppendSpriteRecord(b, s);
    }
    b.CommitFile(FromStdString(path));
}

class Sheet : public SpriteBundle
{
public:
    Sheet(std::string name, int records) : mName(std::move(name)), mRecords(records) {}
    void Load() override
    {
        OverrideTextureSize();
        if (!SpriteBundle::Load(FromStdString(mName), true)) return;
        LoadData(FromStdString(mName));
        if (!mData) return;
        for (int i = 0; i < mRecords; ++i) mSprites[i].BundleLoad(0, mPages, *mData);
        UnloadData();
    }
    std::string mName;
    int mRecords;
    Array<Sprite> mSprites;
};

class BenchApp : public graphicstest::SheetLoaderApp
{
public:
    explicit BenchApp(std::vector<Sheet*> sheets) : mSheets(std::move(sheets)) {}
    ~BenchApp() override { FinishLoading(); }
    void Load() override
    {
        for (Sheet* sheet : mSheets) static_cast<AssetLoader*>(mAssetLoader)->Add(sheet);
    }
    void LoadComplete() override { mDone = Clock::now(); }

    std::vector<Sheet*> mSheets;
    Clock::time_point mDone;
};

struct World
{
    bool ready = false;
    std::string images;
    Graphics* graphics = nullptr;
};

World& Setup()
{
    static World world;
    if (world.ready || !std::getenv("DISPLAY")) return world;
    OS_Core::Startup();
    // After the start-up, which points the package folder at the program's own.
    std::string home = testhome::Enter();
    OS_Core::InstallEngineLink();
    mkdir((home + "/package").c_str(), 0700);
    mkdir((home + "/package/images").c_str(), 0700);
    world.images = home + "/package/images/";
    world.graphics = new Graphics(nullptr, new ResolutionSettings);
    gGraphicsPtr = world.graphics;
    world.graphics->Go();
    world.graphics->Threading();
    for (int i = 0; i < kPages; ++i)
    {
        std::string page = i == 0 ? "Big.png" : "Big-" + std::to_string(i) + ".png";
        WritePage(world.images + page, i);
        WritePage(world.images + "One" + std::to_string(i) + ".png", i);
        WriteStream("images://One" + std::to_string(i) + ".bundle", 1, kRecords / kPages);
    }
    WriteStream("images://Big.bundle", kPages, kRecords);
    world.ready = true;
    return world;
}

// Binds and draws every texture once, so that the graphics core uploads it.
double Upload(Graphics& g, std::vector<int> const& textures)
{
    auto start = Clock::now();
    g.ThreadLock(true);
    g.BeginRender();
    for (int texture : textures)
    {
        QuadT<ZarnPoint> q(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
        g.SetTexture(texture, true);
        g.DrawTexturedQuad(q, q);
        g.FlushDrawBuffer();
    }
    g.EndRender();
    g.ThreadLock(false);
    return Ms(Clock::now() - start);
}

String OnePage(int i)
{
    return FromStdString("images://One" + std::to_string(i));
}

// The reference: each page on its own, decoded, made a texture and uploaded; the slowest of a
// second pass. The first pass warms the process up as the timed loads are (the renderer's first
// texture and draw, the memory the decoders and textures take): on its own a first page can cost
// twice what it does later, which would flatter the ratio.
double SlowestPage(Graphics& g)
{
    double slowest = 0.0;
    for (int pass = 0; pass < 2; ++pass)
    {
        slowest = 0.0;
        for (int i = 0; i < kPages; ++i)
        {
            auto start = Clock::now();
            int texture = g.LoadTexture(OnePage(i));
            Upload(g, {texture});
            slowest = std::max(slowest, Ms(Clock::now() - start));
            g.UnloadTexture(texture);
        }
    }
    return slowest;
}

// Each page's decode alone; the slowest.
double SlowestDecode()
{
    double slowest = 0.0;
    for (int i = 0; i < kPages; ++i)
    {
        auto start = Clock::now();
        Image image;
        image.Load(OnePage(i));
        slowest = std::max(slowest, Ms(Clock::now() - start));
    }
    return slowest;
}

// All pages decoded at once by a thread each.
double AllDecodesAtOnce()
{
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < kPages; ++i)
        threads.emplace_back([i] {
            Image image;
            image.Load(OnePage(i));
        });
    for (std::thread& thread : threads) thread.join();
    return Ms(Clock::now() - start);
}

void Run(benchmark::State& state, bool onePageSheets)
{
    double loadAverage = LoadAverage();
    World& world = Setup();
    if (!world.ready)
    {
        state.SkipWithError("needs an X server: run under xvfb-run");
        return;
    }
    Graphics& g = *world.graphics;
    double pageMax = SlowestPage(g);
    double decodeMax = SlowestDecode();
    double decodeAll = AllDecodesAtOnce();
    std::vector<double> walls, uploads, ratios, peaks, before;
    for (auto _ : state)
    {
        std::vector<Sheet*> sheets;
        if (onePageSheets)
            for (int i = 0; i < kPages; ++i)
                sheets.push_back(new Sheet("One" + std::to_string(i), kRecords / kPages));
        else
            sheets.push_back(new Sheet("Big", kRecords));
        before.push_back(StatusMb("VmRSS"));
        bool peakReset = ResetPeakRss();
        {
            BenchApp app(sheets);
            auto start = Clock::now();
            app.Go(false);
            while (!app.mLoadComplete)
            {
                app.ThrottleUpdate();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            double wall = Ms(app.mDone - start);
            std::vector<int> textures;
            for (Sheet* sheet : sheets)
                for (int i = 0; i < sheet->mPages.Size(); ++i) textures.push_back(sheet->mPages[i]);
            double upload = Upload(g, textures);
            peaks.push_back(peakReset ? StatusMb("VmHWM") : PeakRssMb());
            walls.push_back(wall);
            uploads.push_back(upload);
            ratios.push_back((wall + upload) / pageMax);
            state.SetIterationTime((wall + upload) / 1000.0);
            for (Sheet* sheet : sheets) sheet->Unload(true);  // while the application exists
        }
        for (Sheet* sheet : sheets) delete sheet;
    }
    state.counters["wall_ms"] = Median(walls);
    state.counters["upload_ms"] = Median(uploads);
    state.counters["page_max_ms"] = pageMax;
    state.counters["decode_max_ms"] = decodeMax;
    state.counters["decode_all_ms"] = decodeAll;
    state.counters["ratio"] = Median(ratios);
    state.counters["load_peak_mb"] = *std::max_element(peaks.begin(), peaks.end());
    state.counters["rss_before_mb"] = Median(before);
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["load_avg"] = loadAverage;
}

void BM_LoaderOneSheetOf8Pages(benchmark::State& state)
{
    Run(state, false);
}
void BM_LoaderEightOnePageSheets(benchmark::State& state)
{
    Run(state, true);
}

BENCHMARK(BM_LoaderOneSheetOf8Pages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderEightOnePageSheets)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
