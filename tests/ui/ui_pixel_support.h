// The pixel tests' fixture: a real OpenGL 3.2 core context in the xvfb-run test's X server with
// the buffer swap held back (tests/support/pixel_support.h), the game's sheets from the package
// folder the build made, and frames read back and written as PNGs into the folder named by
// BRINDLEMARK_ARTEFACTS, when set. Elsewhere, or before the sheets are made, the tests skip. The
// including test program defines BRINDLEMARK_PACKAGE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "graphics/image_test_support.h"
#include "platform/os_paths.h"
#include "support/pixel_support.h"

namespace uitest
{

using pixeltest::Rgba;

template <int Width, int Height>
class PixelFixture : public ::testing::Test
{
public:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

protected:
    static void SetUpTestSuite()
    {
        pixeltest::PixelSetup setup;
        setup.width = kWidth;
        setup.height = kHeight;
        setup.sizeWindowFirst = true;
        setup.holdSwap = true;
        sPixels = pixeltest::StartPixelGraphics(setup);
        sGraphics = sPixels ? &sPixels->graphics : nullptr;
        sSettings = sPixels ? &sPixels->settings : nullptr;
    }
    static void TearDownTestSuite()
    {
        pixeltest::StopPixelGraphics(sPixels);
        sGraphics = nullptr;
        sSettings = nullptr;
    }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        std::string images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
        if (access((images + "FunDialog.bundle").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the art_sheets target)";
        ASSERT_NE(sGraphics, nullptr);
        gMath.Go();
        imagetest::EnterImages();
        Common::PushAlias("images://", images.c_str());
        mEntered = true;
    }
    void TearDown() override
    {
        if (mEntered) Common::PopAlias("images://");
        mEntered = false;
    }

    // Renders the application over the clear colour and reads the frame back; saved as
    // <name>.png among the artefacts.
    template <class A>
    std::vector<unsigned char> Frame(A& app, char const* name, float r, float g, float b)
    {
        Graphics& gr = *sGraphics;
        gr.ThreadLock(true);
        gr.BeginRender();
        gr.Clear(r, g, b, 1.0f);
        app.Render();
        gr.EndRender();
        std::vector<unsigned char> frame = ReadBack(kWidth, kHeight);
        gr.ThreadLock(false);
        Save(name, frame);
        return frame;
    }
    static Rgba At(std::vector<unsigned char> const& pixels, int x, int y)
    {
        return pixeltest::At(pixels, kWidth, x, y);
    }
    // Pixels in the rectangle that differ from the colour by more than the tolerance.
    static int CountDifferent(std::vector<unsigned char> const& pixels, int x0, int y0, int x1,
                              int y1, Rgba c, int tolerance)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                Rgba p = At(pixels, x, y);
                n += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) > tolerance;
            }
        return n;
    }
    static void Save(char const* name, std::vector<unsigned char>& pixels)
    {
        pixeltest::SaveFrame(name, pixels, kWidth, kHeight, true);
    }

    static pixeltest::PixelGraphics* sPixels;
    static MemorySettings* sSettings;
    static Graphics* sGraphics;

private:
    bool mEntered = false;
};

template <int W, int H>
pixeltest::PixelGraphics* PixelFixture<W, H>::sPixels = nullptr;
template <int W, int H>
MemorySettings* PixelFixture<W, H>::sSettings = nullptr;
template <int W, int H>
Graphics* PixelFixture<W, H>::sGraphics = nullptr;

}  // namespace uitest
