// The real display of a pixel test suite: the platform started at a resolution, a Graphics on
// the platform's OpenGL core with the buffer swap held back (so that the test reads the frame
// it drew), and the frame saved as a PNG into the folder named by BRINDLEMARK_ARTEFACTS.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/graphics_recorder.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "platform/graphics_core.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"

namespace pixeltest
{

class HeldCore : public PlatformGraphicsCoreLink
{
public:
    void Show() override {}
};

class HeldDisplay
{
public:
    // Starts the platform and the Graphics; nothing without the test's X server.
    void Open(int width, int height)
    {
        if (!HaveTestDisplay()) return;
        mWidth = width;
        mHeight = height;
        testhome::Enter();
        OS_Core::SetResolution(width, height, false);
        OS_Core::Startup();
        mSettings = new MemorySettings;
        mSettings->values["Graphics.Resolution"] =
            std::to_string(width) + "," + std::to_string(height);
        mCore = new HeldCore;
        mGraphics = new Graphics(mCore, mSettings);
        mGraphics->Go();
    }
    void Close()
    {
        if (!mGraphics) return;
        mGraphics->Stop();
        delete mGraphics;
        mGraphics = nullptr;
        delete mSettings;
        mSettings = nullptr;
        delete mCore;
        mCore = nullptr;
        CloseTestWindow();
    }
    Graphics* GetGraphics() const { return mGraphics; }

    // Writes the pixels as name.png into the artefacts folder, when one is named.
    void SaveFrame(char const* name, std::vector<unsigned char>& pixels) const
    {
        char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
        if (!folder || !*folder) return;
        mkdir(folder, 0755);
        std::string path = std::string(folder) + "/" + name + ".png";
        Graphics_Core::SaveImage_PNG(path.c_str(), pixels.data(), mWidth, mHeight);
    }

private:
    int mWidth = 0;
    int mHeight = 0;
    HeldCore* mCore = nullptr;
    MemorySettings* mSettings = nullptr;
    Graphics* mGraphics = nullptr;
};

}  // namespace pixeltest
