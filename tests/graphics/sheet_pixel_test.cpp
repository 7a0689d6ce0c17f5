// Every sprite and font of every sheet drawn on a real OpenGL 3.2 core context: each sprite is
// drawn into a render target, read back and must have left ink; each font draws a line of text.
// These run only in the CTest that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB);
// elsewhere they are skipped. A page of the first sprites of each sheet is saved as a PNG into
// the folder named by BRINDLEMARK_ARTEFACTS, when set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "graphics/image_test_support.h"
#include "graphics/zarn_bundle_visit.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/os_picture.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"

namespace
{

constexpr int kSheetPixelWidth = 800;
constexpr int kSheetPixelHeight = 600;
constexpr int kTarget = 256;  // every sprite of the sheets fits a target this size

class SheetPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kSheetPixelWidth, kSheetPixelHeight, true);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        std::string images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
        if (access((images + "Play.bundle").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the game_data target)";
        gMath.Go();
        imagetest::EnterImages();
        Common::PushAlias("images://", images.c_str());
        graphics = std::make_unique<Graphics>(nullptr, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        graphics->SetPageSize(kSheetPixelWidth, kSheetPixelHeight);
        graphics->BeginRender();
        app = std::make_unique<App>();
    }
    void TearDown() override
    {
        if (!HaveTestDisplay() || !graphics) return;
        graphics->EndRender();
        gGraphicsPtr = previous;
        Common::PopAlias("images://");
    }

    // Pixels with any alpha in the target after the draw.
    template <typename DrawFn>
    int InkAfter(RenderToSprite& target, DrawFn draw)
    {
        Graphics& g = *graphics;
        g.RenderTo(target);
        g.Clear(0, 0, 0, 0);
        g.SetColor(1, 1, 1, 1);
        draw();
        unsigned char* pixels = g.GetRenderToPixels();
        int ink = 0;
        if (pixels)
            for (int i = 0; i < kTarget * kTarget; i++) ink += pixels[i * 4 + 3] != 0;
        g.RenderTo();
        return ink;
    }

    template <typename Bundle>
    void DrawEverything(Bundle& bundle, char const* sheet)
    {
        bundle.Load();
        ASSERT_GT(bundle.mPages.Size(), 0) << sheet << ": no page loaded";
        RenderToSprite target;
        target.Go(kTarget, kTarget, true, true);
        ASSERT_TRUE(target.mLoaded);
        target.GoLive(true);  // binds the target, which makes its framebuffer
        int sprites = 0;
        VisitSprites(bundle, [&](char const* name, int element, Sprite& s) {
            std::string what = std::string(sheet) + "." + name +
                               (element >= 0 ? "[" + std::to_string(element) + "]" : "");
            int ink = InkAfter(target, [&] { s.Center(kTarget / 2.0f, kTarget / 2.0f); });
            EXPECT_GT(ink, 0) << what << " drew nothing";
            sprites++;
        });
        EXPECT_GT(sprites, 0);
        VisitFonts(bundle, [&](char const* name, Font& f) {
            int ink = InkAfter(target, [&] { f.Draw("SCORE 100%!", 20.0f, kTarget / 2.0f); });
            EXPECT_GT(ink, 0) << sheet << "." << name << " drew no text";
        });
    }

    GraphicsSettingsLink settings;
    std::unique_ptr<App> app;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};

TEST_F(SheetPixelTest, LoaderSheetDraws)
{
    Bundle_Loader b;
    DrawEverything(b, "Loader");
}

TEST_F(SheetPixelTest, ControlsSheetDraws)
{
    Bundle_Controls b;
    DrawEverything(b, "Controls");
}

TEST_F(SheetPixelTest, FunDialogSheetDraws)
{
    Bundle_FunDialog b;
    DrawEverything(b, "FunDialog");
}

TEST_F(SheetPixelTest, TilesSheetDraws)
{
    Bundle_Tiles b;
    DrawEverything(b, "Tiles");
}

TEST_F(SheetPixelTest, PlaySheetDraws)
{
    Bundle_Play b;
    DrawEverything(b, "Play");
}

}  // namespace
