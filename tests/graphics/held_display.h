// The real display of a pixel test suite: the platform started at a resolution, a Graphics on
// the platform's OpenGL core with the buffer swap held back (so that the test reads the frame
// it drew), the game's sheets from the package folder, and the frame saved as a PNG into the
// folder named by BRINDLEMARK_ARTEFACTS. The including test program defines
// BRINDLEMARK_PACKAGE_DIR.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "graphics/graphics_recorder.h"
#include "graphics/image_test_support.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "platform/graphics_core.h"
#include "platform/os_paths.h"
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

    // Points "images://" at the package folder the build made, when it holds the sheet; the
    // reason to skip otherwise ("" when the test can draw). LeaveSheets undoes it.
    std::string EnterSheets(char const* bundle)
    {
        if (!HaveTestDisplay()) return "needs the X server of the xvfb-run test";
        std::string images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
        if (access((images + bundle).c_str(), R_OK) != 0)
            return "the sheets are not made yet (build the art_sheets target)";
        if (!mGraphics) return "the display did not open";
        gMath.Go();
        imagetest::EnterImages();
        Common::PushAlias("images://", images.c_str());
        mEntered = true;
        return "";
    }
    void LeaveSheets()
    {
        if (mEntered) Common::PopAlias("images://");
        mEntered = false;
    }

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
    bool mEntered = false;
};

}  // namespace pixeltest
