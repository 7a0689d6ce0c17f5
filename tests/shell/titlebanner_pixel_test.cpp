// The title box and the notice banner drawn with the Play sheet the build made on a real OpenGL
// 3.2 core context; each frame is read back, checked and written as a PNG into the folder named
// by BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest that wraps the test program in
// xvfb-run; elsewhere it is skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "platform/os_core.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "shell/pixel_frame.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_popup.h"
#include "shell/zarn_titlebox.h"
#include "ui/ui_test_support.h"

namespace
{

constexpr int kWidth = 569;
constexpr int kHeight = 320;

class TitleBannerPixelTest : public ::testing::Test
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
        std::string play = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/Play.bundle";
        if (access(play.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the game_data target)";
        testhome::Enter();
        OS_Core::SetPackageFolder(BRINDLEMARK_PACKAGE_DIR);
        gMath.Go();
        app = std::make_unique<MyApp>();
        ASSERT_NE(gGraphicsPtr, nullptr);
        app->SetPlatformLink(&platform);
        gGraphicsPtr->SetPageSize(kWidth, kHeight);
        app->Resize(0, 0, kWidth, kHeight);
        app->mBundlePlay.Load();
        ASSERT_GT(app->mBundlePlay.mPages.Size(), 0) << "the Play sheet did not load";
        app->mLoadComplete = true;
    }
    void TearDown() override
    {
        if (!app) return;
        delete app->mChildren;
        app->mChildren = nullptr;
        app->SetPlatformLink(nullptr);
        app.reset();
        gShowingPopup = nullptr;
    }
    void Step(int n)
    {
        for (int i = 0; i < n; i++) app->ThrottleUpdate();
    }
    std::vector<unsigned char> Frame(char const* name, float r, float g, float b)
    {
        return RenderAppFrame(*app, kWidth, kHeight, r, g, b, name);
    }
    static int CountNot(std::vector<unsigned char> const& p, int x0, int y0, int x1, int y1, int r,
                        int g, int b)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                size_t i = (size_t(y) * kWidth + x) * 4;
                n += std::abs(p[i] - r) > 6 || std::abs(p[i + 1] - g) > 6 || std::abs(p[i + 2] - b) > 6;
            }
        return n;
    }

    uitest::QuietPlatform platform;
    std::unique_ptr<MyApp> app;
};

TEST_F(TitleBannerPixelTest, TheTitleBoxFillsThePageWithItsCard)
{
    TitleBox* box = new TitleBox;
    box->mTitle = "THE GOO CAVERNS OF THE NORTHERN REACHES";
    box->mByline = "Robo the Builder";
    box->Go([](CPU* cpu) { cpu->Kill(); });
    Step(2);
    std::vector<unsigned char> frame = Frame("title_box", 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight * 4);
    // Dark blue round the card (no red of the clear colour left), the card and its texts inside.
    size_t corner = (size_t(5) * kWidth + 5) * 4;
    EXPECT_LT(frame[corner], 10);
    EXPECT_NEAR(frame[corner + 2], 82, 3);
    EXPECT_GT(CountNot(frame, 60, 50, kWidth - 60, kHeight - 50, 0, 0, 82), (kWidth - 120) * (kHeight - 100) / 2);
    EXPECT_FALSE(box->IsKilled());
}

TEST_F(TitleBannerPixelTest, TheBannerHangsFromTheTopEdge)
{
    new GCPopup(String("ACHIEVEMENT"), String("You won every built-in level"));
    Step(40);
    ASSERT_NE(gShowingPopup, nullptr);
    EXPECT_TRUE(gShowingPopup->mDown);
    std::vector<unsigned char> frame = Frame("notice_banner", 0.2f, 0.3f, 0.45f);
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight * 4);
    float half = gShowingPopup->mWidth / 2.0f + 20.0f;
    int left = static_cast<int>(kWidth / 2.0f - half);
    int right = static_cast<int>(kWidth / 2.0f + half);
    // The frame and texts in the band at the top; nothing below it.
    EXPECT_GT(CountNot(frame, left, 0, right, 60, 51, 77, 115), (right - left) * 60 / 4);
    EXPECT_EQ(CountNot(frame, 0, 120, kWidth, kHeight, 51, 77, 115), 0);
}

}  // namespace
