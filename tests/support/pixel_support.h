// The real graphics of the pixel tests: a Graphics on the platform's OpenGL 3.2 core context in the
// xvfb-run test's X server, made once for a suite in a fresh home, with its settings in memory.
// The suites differ only in what PixelSetup says: the page size, whether the window is sized
// before the start-up (otherwise the stored resolution opens it), whether the graphics take the
// loading threads' lock, and whether the buffer swap starts held back so that a test reads the
// frame it drew. Also here: reading a pixel of a frame and writing a frame as a PNG into the
// folder named by BRINDLEMARK_ARTEFACTS, when set.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/graphics_recorder.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "graphics/zarn_graphics.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"

namespace pixeltest
{

struct PixelSetup
{
    int width = 800;
    int height = 600;
    bool sizeWindowFirst = false;  // OS_Core::SetResolution(width, height) before the start-up
    bool threading = false;        // Graphics::Threading() after Go()
    bool holdSwap = false;         // the core's Show() starts held back
};

// The platform core, with the buffer swap held back on request so that a test can read what a
// frame drew into the back buffer.
class HeldCore : public PlatformGraphicsCoreLink
{
public:
    bool holdSwap = false;
    void Show() override
    {
        if (!holdSwap) PlatformGraphicsCoreLink::Show();
    }
};

// A started Graphics with its core and settings.
struct PixelGraphics
{
    HeldCore core;
    MemorySettings settings;
    Graphics graphics{&core, &settings};
};

// The graphics of a suite, started on the test display; null without one.
inline PixelGraphics* StartPixelGraphics(PixelSetup const& setup)
{
    if (!HaveTestDisplay()) return nullptr;
    testhome::Enter();
    if (setup.sizeWindowFirst) OS_Core::SetResolution(setup.width, setup.height, false);
    OS_Core::Startup();
    auto* p = new PixelGraphics;
    p->core.holdSwap = setup.holdSwap;
    p->settings.values["Graphics.Resolution"] =
        std::to_string(setup.width) + "," + std::to_string(setup.height);
    p->graphics.Go();
    if (setup.threading) p->graphics.Threading();
    return p;
}

// Stops and forgets the graphics of StartPixelGraphics and closes the window.
inline void StopPixelGraphics(PixelGraphics*& p)
{
    if (!p) return;
    p->graphics.Stop();
    delete p;
    p = nullptr;
    CloseTestWindow();
}

struct Rgba
{
    int r, g, b, a;
};

// The pixel (x, y) of a frame width pixels wide, read back as RGBA rows.
inline Rgba At(std::vector<unsigned char> const& pixels, int width, int x, int y)
{
    unsigned char const* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Writes the frame as <name>.png among the artefacts; opaque makes it what the window shows,
// whatever alpha the blending left behind.
inline void SaveFrame(char const* name, std::vector<unsigned char> const& pixels, int w, int h,
                      bool opaque)
{
    char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
    if (!folder || !*folder) return;
    mkdir(folder, 0755);
    std::string path = std::string(folder) + "/" + name + ".png";
    std::vector<unsigned char> out = pixels;
    if (opaque)
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    Graphics_Core::SaveImage_PNG(path.c_str(), out.data(), w, h);
}

}  // namespace pixeltest
