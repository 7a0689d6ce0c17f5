// The loading screen drawn on a real OpenGL 3.2 core context with the Loader sheet the build
// made: the dark blue background, the picture and, once loading is complete, the bar. Runs only
// in the CTest that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere
// it is skipped. The loaded screen is saved as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "levels/levels_links.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/zarn_myapp.h"

namespace
{

constexpr int kWidth = 736;
constexpr int kHeight = 414;

class LoadingScreenPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(800, 600, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        std::string loader = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/Loader.bundle";
        if (access(loader.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the game_data target)";
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        OS_Credentials::ResetForTesting();
        OS_Core::SetPackageFolder(BRINDLEMARK_PACKAGE_DIR);
        gMath.Go();
        // The level layer's link, as the program's composition root installs it.
        InstallLevelsLinks();
        app = std::make_unique<MyApp>();  // installs the drawing interface on the real core
        ASSERT_NE(gGraphicsPtr, nullptr);
        gGraphicsPtr->SetPageSize(kWidth, kHeight);
        gGraphicsPtr->BeginRender();
        app->Resize(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        if (!app) return;
        gGraphicsPtr->EndRender();
        app->mBackgroundObjects.Free();
        app.reset();
    }

    // The loading screen at the given completion, read back from a render target.
    std::vector<unsigned char> Draw(bool complete)
    {
        Graphics& g = *gGraphicsPtr;
        RenderToSprite target;
        target.Go(kWidth, kHeight, true, true);
        EXPECT_TRUE(target.mLoaded);
        target.GoLive(true);
        g.RenderTo(target);
        app->mLoadComplete = complete;
        app->DrawLoadingScreen(1);
        unsigned char* pixels = g.GetRenderToPixels();
        std::vector<unsigned char> copy;
        if (pixels) copy.assign(pixels, pixels + size_t(kWidth) * kHeight * 4);
        g.RenderTo();
        return copy;
    }

    std::unique_ptr<MyApp> app;
};

bool IsBackground(unsigned char const* p)
{
    // (0, 0, 0.32, 1): blue 81 or 82 depending on rounding.
    return p[0] == 0 && p[1] == 0 && (p[2] == 81 || p[2] == 82) && p[3] == 255;
}

int CountNotBackground(std::vector<unsigned char> const& pixels)
{
    int n = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) n += !IsBackground(&pixels[i]);
    return n;
}

TEST_F(LoadingScreenPixelTest, PictureOnDarkBlueAndTheBarOnlyOnceLoaded)
{
    std::vector<unsigned char> empty = Draw(false);
    ASSERT_EQ(empty.size(), size_t(kWidth) * kHeight * 4);
    // The corners are the cleared background.
    for (int corner : {0, kWidth - 1, (kHeight - 1) * kWidth, kHeight * kWidth - 1})
        EXPECT_TRUE(IsBackground(&empty[size_t(corner) * 4]))
            << int(empty[size_t(corner) * 4]) << "," << int(empty[size_t(corner) * 4 + 1]) << ","
            << int(empty[size_t(corner) * 4 + 2]);
    Bundle_Loader& sheet = GetBundleLoader();
    int picture = sheet.mLoadPicture.mWidth * sheet.mLoadPicture.mHeight;
    int inkEmpty = CountNotBackground(empty);
    // The picture (and the bar's back) cover much of their area.
    EXPECT_GT(inkEmpty, picture / 4);

    // Picture and bar are centred on the screen's middle column; the picture's top lies half
    // its height above the point 45 units over the middle.
    int minX = kWidth, maxX = -1, minY = kHeight;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            if (!IsBackground(&empty[(size_t(y) * kWidth + x) * 4]))
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
            }
    EXPECT_NEAR((minX + maxX + 1) / 2.0, kWidth / 2.0, 2.0);
    EXPECT_NEAR(minY, kHeight / 2.0 - 45.0 - sheet.mLoadPicture.mHeight / 2.0, 3.0);

    // The full bar changes the pixels of its 192 units over the bar's back: at least a couple of
    // rows of them.
    std::vector<unsigned char> full = Draw(true);
    ASSERT_EQ(full.size(), empty.size());
    int changed = 0;
    for (size_t i = 0; i < full.size(); i += 4)
        changed +=
            full[i] != empty[i] || full[i + 1] != empty[i + 1] || full[i + 2] != empty[i + 2];
    EXPECT_GT(changed, 2 * 192);
    if (char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS"))
    {
        mkdir(folder, 0755);
        std::string path = std::string(folder) + "/loading_screen.png";
        Graphics_Core::SaveImage_PNG(path.c_str(), full.data(), kWidth, kHeight);
    }
    // Drawn at progress 0 again, the screen is as it was.
    EXPECT_EQ(Draw(false), empty);
}

}  // namespace
