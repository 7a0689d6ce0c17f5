// The X display of the pixel tests: they run only in the CTests that wrap their program in
// xvfb-run (which sets BRINDLEMARK_XVFB), never on a developer's desktop, open their window on
// the real graphics core once per test suite and read the drawn window back top row first.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_core.h"
#include "platform/os_window.h"
#include "platform/platform_test_home.h"
#include "platform/internal/render.h"

// True inside the test's own Xvfb.
inline bool HaveTestDisplay()
{
    char const* display = std::getenv("DISPLAY");
    return display && *display && std::getenv("BRINDLEMARK_XVFB");
}

// The window (or the bound render target) of w x h pixels as RGBA, top row first.
inline std::vector<unsigned char> ReadBack(int w, int h)
{
    std::vector<unsigned char> bottomUp(size_t(w) * h * 4);
    Render::ReadPixels(w, h, 0, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    for (int y = 0; y < h; y++)
        std::memcpy(&topDown[size_t(y) * w * 4], &bottomUp[size_t(h - 1 - y) * w * 4],
                    size_t(w) * 4);
    return topDown;
}

// Opens the test suite's window of w x h pixels with the graphics core started on it, in the
// test's own home folder; with threadGraphics the core also serves other threads.
inline void OpenTestWindow(int w, int h, bool threadGraphics)
{
    testhome::Enter();
    OS_Core::SetResolution(w, h, false);
    OS_Core::Startup();
    Graphics_Core::Startup();
    if (threadGraphics) Graphics_Core::EnableThreadGraphics();
}

// Closes the test suite's window, when one was opened.
inline void CloseTestWindow()
{
    if (OS_Core::gWindow) OS_Core::Shutdown();
}
