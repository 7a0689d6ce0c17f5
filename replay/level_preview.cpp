// The level preview tool: starting it from the environment, waiting for the moment to capture,
// drawing the world off-screen, cropping and scaling the picture, and the culling diagnostic.
#include "levels/level_loading.h"
#include "replay/level_preview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_rendertosprite.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "replay/internal/replay_state.h"

namespace
{

// The driver copies the level here, and the game loads the copy instead of the file named in the
// environment.
constexpr char const* kPreviewLevelPath = "sandbox://preview_level.wumble";

// The watcher of a tick-mode run, null otherwise. StartPreview sets it, the watcher's destructor
// clears it, and PreviewReplayEnded reads it.
PreviewTickWatcher* gWatcher = nullptr;

// An empty variable counts as unset.
char const* Env(char const* name)
{
    char const* v = std::getenv(name);
    return v && v[0] ? v : nullptr;
}

// The render width: the visible page, at least 480.
int RenderWidth()
{
    int w = 480;
    if (gGraphicsPtr)
        w = static_cast<int>(static_cast<float>(gGraphicsPtr->GetPageWidth()) -
                             gGraphicsPtr->GetReservedMargins().x);
    return w < 481 ? 480 : w;
}

// Draws the world into a W x 320 target and copies the pixels out; false when they cannot be read.
bool RenderWorld(World& world, int w, std::vector<unsigned char>& out, bool reseed)
{
    Graphics& g = *gGraphicsPtr;
    RenderToSprite target;
    target.Go(w, 320, true, true);
    target.GoLive(true);
    g.RenderTo(target);
    g.Clear(0.0f, 0.0f, 0.0f, 1.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The same seed before each draw gives the world the same random numbers, so two pictures of
    // one view can be compared.
    if (reseed) gRand->Seed(1);
    world.Draw();
    // The pixels are copied out while the target is still the one drawn to, before RenderTo()
    // switches back.
    unsigned char* pixels = g.GetRenderToPixels();
    if (pixels) out.assign(pixels, pixels + static_cast<size_t>(w) * 320 * 4);
    g.RenderTo();
    return pixels != nullptr;
}

// The largest difference in any one channel byte. If the lengths differ, the longer one's tail is
// ignored.
int LargestDifference(std::vector<unsigned char> const& a, std::vector<unsigned char> const& b)
{
    int worst = 0;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// _exit runs no exit handlers and flushes no streams, so stdout is flushed by hand and the
// application object is not destroyed.
void Wrote(String const& path)
{
    std::printf("PREVIEW WROTE %s\n", path.c());
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

// Does not return; the callers go on as if the condition they checked holds.
void PreviewFail(char const* text)
{
    std::printf("PREVIEW FAILED %s\n", text);
    std::fflush(stdout);
    _exit(1);
}

// w and h are written only on success, so a caller's defaults survive a bad text. Both numbers
// must be positive.
bool ParsePreviewSize(char const* text, int& w, int& h)
{
    int a = 0;
    int b = 0;
    if (!text || std::sscanf(text, "%dx%d", &a, &b) != 2 || a <= 0 || b <= 0) return false;
    w = a;
    h = b;
    return true;
}

// Finds the largest centred part of the 480 x 320 page with the shape w:h. The shapes are compared
// by cross-multiplying: 100x100 gives 32000 < 48000, so the full height is kept and the crop is
// 320 x 320 at x 80; 300x100 keeps the full width and gets 480 x 160 at y 80.
void PreviewCrop(int w, int h, int& x, int& y, int& cropW, int& cropH)
{
    unsigned uw = static_cast<unsigned>(w);
    unsigned uh = static_cast<unsigned>(h);
    if (uw * 320u < uh * 480u)
    {
        cropW = static_cast<int>(uw * 320u / uh);
        cropH = 320;
    }
    else
    {
        cropW = 480;
        cropH = static_cast<int>(uh * 480u / uw);
    }
    x = (480 - cropW) / 2;
    y = (320 - cropH) / 2;
}

// Averages by area: each new pixel takes the source pixels it covers, weighted by how much of each
// it covers. From 480 to 200 wide the step is 2.4, so column 1 spans 2.4 to 4.8 and weighs source
// columns 2, 3 and 4 by 0.6, 1 and 0.8.
void ScaleDown(Image& image, int w, int h)
{
    int ws = image.mWidth;
    int hs = image.mHeight;
    if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0 || !image.mPixels) return;
    double sx = static_cast<double>(ws) / w;
    double sy = static_cast<double>(hs) / h;
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < h; i++)
    {
        double y0 = i * sy;
        double y1 = (i + 1) * sy;
        for (int j = 0; j < w; j++)
        {
            double x0 = j * sx;
            double x1 = (j + 1) * sx;
            double sum[4] = {0, 0, 0, 0};
            double weights = 0;
            // The test against hs keeps the last row inside the image when rounding puts y1
            // slightly past its end.
            for (int r = static_cast<int>(y0); r < hs && r < y1; r++)
            {
                double wy = std::min(y1, r + 1.0) - std::max(y0, static_cast<double>(r));
                for (int c = static_cast<int>(x0); c < ws && c < x1; c++)
                {
                    double wx = std::min(x1, c + 1.0) - std::max(x0, static_cast<double>(c));
                    double weight = wx * wy;
                    unsigned char const* p = image.mPixels + (static_cast<size_t>(r) * ws + c) * 4;
                    for (int k = 0; k < 4; k++) sum[k] += p[k] * weight;
                    weights += weight;
                }
            }
            unsigned char* q = out.data() + (static_cast<size_t>(i) * w + j) * 4;
            // Adding 0.5 rounds to the nearest value instead of down.
            for (int k = 0; k < 4; k++)
                q[k] = weights > 0 ? static_cast<unsigned char>(sum[k] / weights + 0.5) : 0;
        }
    }
    // The image is resized only now, because the loops above still read its old pixels.
    image.MakeBlank(w, h);
    std::copy(out.begin(), out.end(), image.mPixels);
}

// Does nothing unless one of the two mode variables is set; tick mode wins if both are. An unset
// size leaves width and height at 0, which Draw takes as no cropping or scaling.
void StartPreview()
{
    bool tickMode = Env("VZD_PREVIEW_TICK") != nullptr;
    if (!tickMode && !Env("VZD_PREVIEW_LEVEL")) return;
    char const* out = Env("VZD_PREVIEW_OUT");
    if (!out) PreviewFail("VZD_PREVIEW_OUT is not set");
    int width = 0;
    int height = 0;
    char const* size = Env("VZD_PREVIEW_SIZE");
    CPU* tool = nullptr;
    if (tickMode)
    {
        if (!Env("QJT_REPLAY")) PreviewFail("VZD_PREVIEW_TICK needs a recording in QJT_REPLAY");
        if (size && !ParsePreviewSize(size, width, height))
            PreviewFail("VZD_PREVIEW_SIZE must be <width>x<height>");
        PreviewTickWatcher* watcher = new PreviewTickWatcher();
        watcher->tick = std::atoi(Env("VZD_PREVIEW_TICK"));
        watcher->outPath = String(out);
        watcher->width = width;
        watcher->height = height;
        gWatcher = watcher;
        tool = watcher;
    }
    else
    {
        if (size && !ParsePreviewSize(size, width, height))
            PreviewFail("VZD_PREVIEW_SIZE must be <width>x<height>");
        PreviewDriver* driver = new PreviewDriver();
        driver->levelPath = String(Env("VZD_PREVIEW_LEVEL"));
        driver->outPath = String(out);
        char const* format = std::getenv("VZD_PREVIEW_FORMAT");
        driver->oldFormat = format && std::string(format) == "old";
        driver->width = width;
        driver->height = height;
        tool = driver;
    }
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(tool);
}

void PreviewReplayEnded()
{
    // Once the watcher has fired, the capture has its world and the end of the recording is no
    // failure.
    if (!gWatcher || gWatcher->fired) return;
    char text[96];
    std::snprintf(text, sizeof text, "the recording ended before update %d", gWatcher->tick);
    PreviewFail(text);
}

// Counts updates only after loading is complete and does its work on the tenth. The test is for
// exactly 10, so later updates don't load the level a second time.
void PreviewDriver::Update()
{
    if (!gAppPtr || !gAppPtr->mLoadComplete) return;
    updates += 1;
    if (updates != 10) return;
    // A copy of a file larger than any level needs no more than one byte past the largest
    // level for the game to refuse it by its size.
    std::string bytes;
    if (!ReadWholeFile(levelPath, bytes, kLevelFileMaxBytes + 1))
        PreviewFail("can't open the level");
    if (bytes.empty()) PreviewFail("the level is empty");
    IOBuffer buffer;
    buffer.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    buffer.CommitFile(kPreviewLevelPath);

    // A fixed seed before the world is built makes random choices during loading the same in every
    // run.
    gRand->Seed(1);
    Game* game = new Game();
    game->levelPath = String(kPreviewLevelPath);
    World* world = new World();
    game->AddCPU(world);
    LoadLevelInto(*world, String(kPreviewLevelPath), oldFormat);
    world->mPauseCount += 1;  // stays as loaded
    gAppPtr->AddCPU(game);

    PreviewCapture* capture = new PreviewCapture();
    capture->world = world;
    capture->outPath = outPath;
    capture->width = width;
    capture->height = height;
    // Makes Draw set the fade, zoom and update count to fixed values for a level that has just
    // been loaded.
    capture->levelStart = true;
    gAppPtr->AddCPU(capture);
}

PreviewTickWatcher::~PreviewTickWatcher()
{
    // The check keeps a watcher that goes away late from clearing the pointer to another one.
    if (gWatcher == this) gWatcher = nullptr;
}

void PreviewTickWatcher::Update()
{
    // Fires at the first update that finds the world at or past the watched tick, so a tick that
    // falls between two updates is not missed: watching 500 and seeing 498, then 501, it fires at
    // 501.
    if (fired || !gWorld || gWorld->tick < tick || !gAppPtr) return;
    fired = true;
    PreviewCapture* capture = new PreviewCapture();
    capture->world = gWorld;
    capture->outPath = outPath;
    capture->width = width;
    capture->height = height;
    capture->levelStart = false;
    capture->freezeAtFirstUpdate = true;
    gAppPtr->AddCPU(capture);
}

// The capture's first update comes right after the world's update that follows the watched tick,
// which is the moment an unhurried machine draws. The world and the animation clock stop there:
// updates that a busy machine catches up on before the next frame must not change the picture.
void PreviewCapture::Update()
{
    // A count of 0 or more means the moment has been taken, so this happens once.
    if (!freezeAtFirstUpdate || updateCountAtTick >= 0 || !world || !gAppPtr) return;
    updateCountAtTick = gAppPtr->mUpdateCount;
    world->mPauseCount = 1;
}

// Draws one picture and ends the process, through Wrote or PreviewFail, so the world's changed
// fields are not put back.
void PreviewCapture::Draw()
{
    if (!world || !gGraphicsPtr) return;
    // CullCheck ends the process itself, so nothing below runs after it.
    if (std::getenv("VZD_CULL_CHECK")) CullCheck();
    World& w = *world;
    w.paused = true;
    w.messageTime = 0.0f;
    int updateCount = gAppPtr ? gAppPtr->mUpdateCount : 0;
    // The frozen update count stands in during the drawing, and the real one is put back after it.
    if (gAppPtr && updateCountAtTick >= 0) gAppPtr->mUpdateCount = updateCountAtTick;
    if (levelStart)
    {
        w.fade = 0.0f;
        w.zoom = 0.9f;
        if (gAppPtr) gAppPtr->mUpdateCount = 0;
    }
    char const* zibble = Env("VZD_PREVIEW_ZIBBLE");
    if (zibble && w.goal)
    {
        // The value is used as the zoom, replacing the 0.9 of a level start. Since lookOffset is
        // the camera minus the wanted point, the view lands on the goal's position plus 8 in y.
        w.zoom = static_cast<float>(std::atof(zibble));
        w.cameraOffset = ZarnPoint(0.0f, 0.0f);
        w.lookOffset = w.camera - (w.goal->position + ZarnPoint(0.0f, 8.0f));
    }
    int renderWidth = RenderWidth();
    std::vector<unsigned char> pixels;
    bool read = RenderWorld(w, renderWidth, pixels, false);
    Image image;
    if (read)
    {
        image.MakeBlank(480, 320);
        // Cuts the middle 480 columns out of a wider page: 568 wide skips 44 on the left.
        // RenderWidth never answers less than 480, so left is not negative.
        int left = (renderWidth - 480) / 2;
        for (int row = 0; row < 320; row++)
            std::copy_n(pixels.data() + (static_cast<size_t>(row) * renderWidth + left) * 4,
                        480 * 4, image.mPixels + static_cast<size_t>(row) * 480 * 4);
    }
    if (gAppPtr) gAppPtr->mUpdateCount = updateCount;
    if (!read) PreviewFail("can't read the frame back");
    if (width > 0 && height > 0)
    {
        int x = 0;
        int y = 0;
        int cw = 480;
        int ch = 320;
        PreviewCrop(width, height, x, y, cw, ch);
        image.Crop(x, y, cw, ch);
        ScaleDown(image, width, height);
    }
    // Makes every pixel opaque, whatever alpha the drawing left in the target.
    if (zibble)
        for (int i = 0; i < image.mWidth * image.mHeight; i++)
            image.mPixels[static_cast<size_t>(i) * 4 + 3] = 255;
    image.ExportPNG(outPath);
    Wrote(outPath);
}

// Draws each view once with gDrawEverything on and once with it off, and compares the two: a
// difference means that culling dropped something visible. It then tests the particle limit,
// prints a summary and ends the process.
void PreviewCapture::CullCheck()
{
    World& w = *world;
    gDrawCheck = true;
    w.paused = true;
    w.messageTime = 0.0f;
    w.fade = 0.0f;
    int enemies = 0;
    for (int i = 0; i < w.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w.objects[i]);
        p->Energize();
        if (p->monster) enemies += 1;
    }
    int renderWidth = RenderWidth();
    std::vector<unsigned char> first;
    std::vector<unsigned char> again;
    int views = 0;
    int differ = 0;
    int worst = 0;
    int twice = 0;
    long skipped = 0;
    float const zooms[4] = {0.5f, 0.9f, 1.0f, 1.3f};
    for (float zoom : zooms)
    {
        // The steps are half of the 480 x 320 page, so neighbouring views overlap at zoom 1. A
        // grid 30 cells wide is 1200 units, which gives six columns of views from 0 to 1200.
        for (int x = 0; x <= w.gridWidth * 40; x += 240)
        {
            for (int y = 0; y <= w.gridHeight * 40; y += 160)
            {
                w.zoom = zoom;
                // Every third view has a camera offset, and the next line subtracts it again, so
                // the offset is exercised without moving the point looked at.
                w.cameraOffset = views % 3 == 0 ? ZarnPoint(30.0f, -20.0f) : ZarnPoint(0.0f, 0.0f);
                w.lookOffset = w.camera - w.cameraOffset -
                               ZarnPoint(static_cast<float>(x), static_cast<float>(y));
                gDrawEverything = true;
                if (!RenderWorld(w, renderWidth, first, true))
                    PreviewFail("can't read the frame back");
                // The same frame drawn twice differs by the rasteriser's noise at most: measured
                // on every eighth view for the report (a full frame costs as much as the check).
                if (views % 8 == 0)
                {
                    if (!RenderWorld(w, renderWidth, again, true))
                        PreviewFail("can't read the frame back");
                    twice = std::max(twice, LargestDifference(first, again));
                }
                gDrawEverything = false;
                if (!RenderWorld(w, renderWidth, again, true))
                    PreviewFail("can't read the frame back");
                int d = LargestDifference(first, again);
                worst = std::max(worst, d);
                // Counted after the culled drawing, for each object in each view. The total must
                // not be zero at the end, since a check in which nothing was skipped proves
                // nothing.
                for (int i = 0; i < w.objects.GetCount(); i++)
                    if (!static_cast<Player*>(w.objects[i])->CanDraw()) skipped += 1;
                // Up to 8 of 255 levels passes as drawing noise.
                if (d > 8)
                {
                    differ += 1;
                    std::printf("CULLCHECK differs by %d at view %d,%d zoom %.1f\n", d, x, y, zoom);
                }
                views += 1;
            }
        }
    }

    int alive = 0;
    int count = 0;
    {
        // The inner block ends the manager's life before the last count is taken, so that count
        // shows whether its particles were freed.
        ObjectManager manager;
        std::vector<Anim_Particle*> made;
        Sprite* sprite = gBundle_Play ? &gBundle_Play->mWake[0] : nullptr;
        for (int i = 0; i < 5000; i++)
        {
            Anim_Particle* particle = new Anim_Particle(sprite);
            manager.Add(particle);
            made.push_back(particle);
        }
        // Killed particles are still read here, so they must stay allocated until the manager
        // goes.
        for (Anim_Particle* particle : made)
            if (!particle->IsKilled()) alive += 1;
        count = Anim_Particle::Count();
    }
    int after = Anim_Particle::Count();
    std::printf(
        "CULLCHECK %d views, %d enemies, %ld times skipped, %d differ (worst %d, drawing twice "
        "%d); "
        "particles %d of 5000, %d after freeing\n",
        views, enemies, skipped, differ, worst, twice, alive, after);
    std::fflush(stdout);
    // Of the 5000 particles added, 1000 must be alive and counted, and none may be left once the
    // manager is gone.
    bool particlesOk = alive == 1000 && count == 1000 && after == 0;
    _exit(differ > 0 || !particlesOk || skipped == 0 ? 1 : 0);
}
