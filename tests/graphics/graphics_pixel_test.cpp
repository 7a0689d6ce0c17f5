// Graphics on a real OpenGL 3.2 core context: known scenes drawn through the drawing interface,
// read back and compared (exact where the values are fixed, a small tolerance where blending or
// interpolation is involved). They run only in the CTest that wraps the test program in xvfb-run
// (it sets BRINDLEMARK_XVFB); elsewhere they are skipped. Each scene is also written as a PNG
// into the folder named by BRINDLEMARK_ARTEFACTS, when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "graphics/zarn_graphics.h"
#include "graphics/internal/zarn_graphics_platformlink.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_picture.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "support/pixel_support.h"

namespace
{

constexpr int kGraphicsPixelWidth = 800;
constexpr int kGraphicsPixelHeight = 600;

using pixeltest::At;
using pixeltest::Rgba;

// Alpha is not compared; scenes that care about it check it on their own. The text in where names
// the sample point when a check fails.
void ExpectNear(Rgba got, Rgba want, int tolerance, char const* where)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

void SaveScene(char const* name, std::vector<unsigned char>& pixels, int w, int h)
{
    pixeltest::SaveFrame(name, pixels, w, h, false);
}

// One started Graphics serves every test here, so margins, filter, view or clip changed by a test
// stay changed for the next unless put back. Each test starts with the lock held, a frame open and
// the page black. A scene that ends the frame to read it back must call BeginRender again, because
// TearDown ends and shows an open frame.
class GraphicsPixelTest : public ::testing::Test
{
protected:
    // The other three pointers lead into the object sPixels points to, so they are valid only
    // between SetUpTestSuite and TearDownTestSuite.
    static pixeltest::PixelGraphics* sPixels;
    static pixeltest::HeldCore* sCore;
    static MemorySettings* sSettings;
    static Graphics* sGraphics;

    static void SetUpTestSuite()
    {
        pixeltest::PixelSetup setup;
        setup.width = kGraphicsPixelWidth;
        setup.height = kGraphicsPixelHeight;
        setup.threading = true;
        sPixels = pixeltest::StartPixelGraphics(setup);
        // A failed start leaves all the pointers null; SetUp then skips the test when there is no
        // display, or fails it when there is one.
        if (!sPixels) return;
        sCore = &sPixels->core;
        sSettings = &sPixels->settings;
        sGraphics = &sPixels->graphics;
    }
    static void TearDownTestSuite()
    {
        pixeltest::StopPixelGraphics(sPixels);
        // These pointed into the graphics just stopped, so they are cleared and cannot be followed
        // afterwards.
        sCore = nullptr;
        sSettings = nullptr;
        sGraphics = nullptr;
    }
    void SetUp() override
    {
        // The display is checked before the pointer, so a run without an X server counts as
        // skipped and not as failed.
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        ASSERT_NE(sGraphics, nullptr);
        // The lock is taken before any drawing and stays held through the whole test body;
        // TearDown releases it after the last Show.
        sGraphics->ThreadLock(true);
        sGraphics->BeginRender();
        sGraphics->Clear(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped or failed, so the same two conditions
        // are tested again before sGraphics is used.
        if (!HaveTestDisplay() || !sGraphics) return;
        sGraphics->EndRender();
        sGraphics->Show();
        sGraphics->ThreadLock(false);
    }
    Graphics& G() { return *sGraphics; }
};

pixeltest::PixelGraphics* GraphicsPixelTest::sPixels = nullptr;
pixeltest::HeldCore* GraphicsPixelTest::sCore = nullptr;
MemorySettings* GraphicsPixelTest::sSettings = nullptr;
Graphics* GraphicsPixelTest::sGraphics = nullptr;

TEST_F(GraphicsPixelTest, StartUpOpensTheStoredWindowWithAPageOfItsSize)
{
    EXPECT_EQ(G().GetResolutionWidth(), kGraphicsPixelWidth);
    EXPECT_EQ(G().GetResolutionHeight(), kGraphicsPixelHeight);
    // Page and window have the same size, so one page unit is one pixel. The other scenes rely on
    // this when they sample window pixels at page coordinates.
    EXPECT_EQ(G().GetPageWidth(), kGraphicsPixelWidth);
    EXPECT_EQ(G().GetPageHeight(), kGraphicsPixelHeight);
    EXPECT_EQ(Graphics_Core::GetPageWidth(), kGraphicsPixelWidth);
    EXPECT_FALSE(Graphics_Core::IsZoomed());
    // The settings variable was registered.
    EXPECT_EQ(sSettings->registered.count("Graphics.SaveVideoMemory"), 1u);
}

TEST_F(GraphicsPixelTest, FillsGradientsAndColours)
{
    G().Clear(0.2f, 0.4f, 0.6f, 1.0f);
    G().SetColor(1, 0, 0, 1);
    G().FillRect(100, 50, 100, 100);
    G().SetColor(1, 1, 1, 1);
    // The gradient is 256 rows high from y = 50, so its brightness falls by about one step of 255
    // per row: row 178 is 128 rows down, close to 128, and row 304 is close to 0.
    G().FillRectGradientV(300, 50, 100, 256, Color(1, 1, 1, 1), Color(0, 0, 0, 1));
    // The clip colour multiplies what is drawn: red 1.0 * 0.5 gives about 127, while green and
    // blue stay at 255. It is set back to white below so that the green fill is not tinted.
    G().SetClipColor(0.5f, 1.0f, 1.0f, 1.0f);
    G().SetColor(1, 1, 1, 1);
    G().FillRect(500, 50, 100, 100);  // white under a half-red clip colour
    G().SetClipColor(1, 1, 1, 1);
    G().SetColor(0, 1, 0, 1);
    G().PushTranslate();
    G().Translate(600, 400);
    G().FillRect(0, 0, 50, 50);
    G().PopTranslate();
    G().SetColor(0, 0, 1, 1);
    // A width of 10 reaches 5 units to each side of y = 500, so row 500 is inside the line and row
    // 510 is back to the clear colour.
    G().DrawLine(ZarnPoint(100, 500), ZarnPoint(300, 500), 10.0f);
    // The frame is ended before the read-back so that fills still waiting in the batch are on the
    // window when its pixels are sampled.
    G().EndRender();

    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_fills", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    ExpectNear(At(window, kGraphicsPixelWidth, 10, 10), {51, 102, 153, 255}, 1, "clear colour");
    ExpectNear(At(window, kGraphicsPixelWidth, 150, 100), {255, 0, 0, 255}, 0, "red fill");
    ExpectNear(At(window, kGraphicsPixelWidth, 150, 45), {51, 102, 153, 255}, 1,
               "above the red fill");
    ExpectNear(At(window, kGraphicsPixelWidth, 350, 52), {255, 255, 255, 255}, 3, "gradient top");
    ExpectNear(At(window, kGraphicsPixelWidth, 350, 178), {128, 128, 128, 255}, 3,
               "gradient middle");
    ExpectNear(At(window, kGraphicsPixelWidth, 350, 304), {0, 0, 0, 255}, 3, "gradient bottom");
    ExpectNear(At(window, kGraphicsPixelWidth, 550, 100), {127, 255, 255, 255}, 1, "clip colour");
    ExpectNear(At(window, kGraphicsPixelWidth, 625, 425), {0, 255, 0, 255}, 0, "translated fill");
    ExpectNear(At(window, kGraphicsPixelWidth, 590, 425), {51, 102, 153, 255}, 1, "left of it");
    ExpectNear(At(window, kGraphicsPixelWidth, 200, 500), {0, 0, 255, 255}, 0, "thick line");
    ExpectNear(At(window, kGraphicsPixelWidth, 200, 510), {51, 102, 153, 255}, 1, "below the line");
    // Opens a frame again for TearDown to end.
    G().BeginRender();
}

TEST_F(GraphicsPixelTest, ClipAndViewScale)
{
    G().PushClip();
    // The clip covers columns 100 to 149 and rows 100 to 139. The samples sit on its first and
    // last pixels and just outside, so an error of one pixel shows.
    G().Clip(100, 100, 50, 40);
    G().SetColor(1, 1, 0, 1);
    G().FillRect(0, 0, kGraphicsPixelWidth, kGraphicsPixelHeight);
    // Without this the next fill at (400, 300) would be cut away, as it lies outside the small
    // clip.
    G().PopClip();
    // Zoomed view: a 10 x 10 fill at (400, 300) scaled by 2 about (400, 300).
    G().ScaleView(2.0f, ZarnPoint(400, 300));
    G().SetColor(1, 0, 1, 1);
    // Scaled by 2 about its own corner, the fill covers (400, 300) to (420, 320), so (415, 315) is
    // inside and (422, 300) is past it.
    G().FillRect(400, 300, 10, 10);
    // A clip under the zoom covers the transformed rectangle.
    G().Clip(500, 100, 10, 10);
    // Under the zoom this fill spans (-400, -300) to (1200, 900), the whole window. If the clip
    // were ignored, every black sample below would turn magenta.
    G().FillRect(0, 0, kGraphicsPixelWidth, kGraphicsPixelHeight);
    // The clip and then the view go back to their defaults, because the next test draws with the
    // same Graphics.
    G().Clip();
    G().SetViewMatrix();
    G().EndRender();

    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_clip_zoom", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    ExpectNear(At(window, kGraphicsPixelWidth, 100, 100), {255, 255, 0, 255}, 0, "clip top-left");
    ExpectNear(At(window, kGraphicsPixelWidth, 149, 139), {255, 255, 0, 255}, 0,
               "clip bottom-right");
    ExpectNear(At(window, kGraphicsPixelWidth, 150, 120), {0, 0, 0, 255}, 0, "right of the clip");
    ExpectNear(At(window, kGraphicsPixelWidth, 120, 140), {0, 0, 0, 255}, 0, "below the clip");
    ExpectNear(At(window, kGraphicsPixelWidth, 99, 120), {0, 0, 0, 255}, 0, "left of the clip");
    ExpectNear(At(window, kGraphicsPixelWidth, 415, 315), {255, 0, 255, 255}, 0, "zoomed fill");
    ExpectNear(At(window, kGraphicsPixelWidth, 422, 300), {0, 0, 0, 255}, 0,
               "past the zoomed fill");
    // Clip (500, 100, 10, 10) through the view: (600, -100) to (620, -80): off the page.
    ExpectNear(At(window, kGraphicsPixelWidth, 610, 5), {0, 0, 0, 255}, 0,
               "zoomed clip is off the page");
    G().BeginRender();
}

TEST_F(GraphicsPixelTest, TexturedQuadsAndBlendModes)
{
    // Four bytes per texel, red first and alpha last: red and green in the top row, blue and
    // half-transparent white in the bottom row.
    unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    int texture = G().LoadTexture8888(2, 2, pixels);
    // A negative handle means the load failed, and nothing below could be drawn without the
    // texture.
    ASSERT_GE(texture, 0);
    EXPECT_EQ(G().GetTextureDimensions(texture).x, 2);
    // Without smoothing, each texel fills its 100 x 100 quarter of the quad with one flat colour,
    // which is why three of the samples can be exact. The setting is switched back at the end of
    // the test.
    G().Filter(false, false);
    G().SetTexture(texture);
    // Corners go top-left, top-right, bottom-left, bottom-right, and the texture coordinates below
    // must follow the same order.
    QuadT<ZarnPoint> corners(ZarnPoint(100, 100), ZarnPoint(300, 100), ZarnPoint(100, 300),
                             ZarnPoint(300, 300));
    QuadT<ZarnPoint> uv(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    G().DrawTexturedQuad(corners, uv);
    // Additive: grey on grey.
    G().SetTexture(-1);
    // 0.25 * 255 is cut to 63. The first fill puts 63 on black, and the additive one adds another
    // 63, giving the 126 expected below.
    G().SetColor(0.25f, 0.25f, 0.25f, 1);
    G().FillRect(400, 100, 100, 100);
    G().RenderAdditive();
    G().FillRect(400, 100, 100, 100);
    // Normal blending must be back before the half-transparent fill, which is meant to test the
    // ordinary alpha blend.
    G().RenderNormal();
    // Half-transparent white over black.
    G().SetColor(1, 1, 1, 0.5f);
    G().FillRect(600, 100, 100, 100);
    G().EndRender();

    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_textures_blend", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    ExpectNear(At(window, kGraphicsPixelWidth, 150, 150), {255, 0, 0, 255}, 0, "top-left texel");
    ExpectNear(At(window, kGraphicsPixelWidth, 250, 150), {0, 255, 0, 255}, 0, "top-right texel");
    ExpectNear(At(window, kGraphicsPixelWidth, 150, 250), {0, 0, 255, 255}, 0, "bottom-left texel");
    // The texel's alpha of 128 over black gives 255 * 128 / 255 = 128.
    ExpectNear(At(window, kGraphicsPixelWidth, 250, 250), {128, 128, 128, 255}, 2,
               "half-alpha white texel");
    ExpectNear(At(window, kGraphicsPixelWidth, 450, 150), {126, 126, 126, 255}, 2, "additive");
    ExpectNear(At(window, kGraphicsPixelWidth, 650, 150), {128, 128, 128, 255}, 2, "alpha blend");
    G().BeginRender();
    G().UnloadTexture(texture);
    G().Filter(true, false);
}

TEST_F(GraphicsPixelTest, ManyQuadsInTwoDraws)
{
    // 2,500 small quads over the page: the batch hands them to the core in two draws; every
    // one lands where it should.
    G().SetColor(1, 1, 1, 1);
    // At 4 vertices each the quads come to 10,000 vertices, the count at which the batch has to be
    // handed over, so one draw cannot hold them all.
    for (int i = 0; i < 2500; i++)
    {
        // The grid has 50 columns 16 apart and 50 rows 12 apart. The last quad, i = 2499, starts
        // at (784, 588), so the grid just fills the 800 x 600 page.
        int x = (i % 50) * 16;
        int y = (i / 50) * 12;
        // The colours cycle red, green, blue with i, so a quad that lands in its neighbour's cell
        // shows the wrong colour.
        G().SetColor((i % 3) == 0 ? 1.0f : 0.0f, (i % 3) == 1 ? 1.0f : 0.0f,
                     (i % 3) == 2 ? 1.0f : 0.0f, 1.0f);
        G().FillRect(static_cast<float>(x), static_cast<float>(y), 8, 6);
    }
    G().EndRender();
    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_many_quads", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    // 37 shares no factor with 3 or 50, so the samples move through all three colours and across
    // the columns instead of repeating one.
    for (int i = 0; i < 2500; i += 37)
    {
        // Adding 4 and 3 hits the middle of the 8 x 6 quad. Another 8 to the right is column 12 of
        // the 16-wide cell, in the gap before the next quad.
        int x = (i % 50) * 16 + 4;
        int y = (i / 50) * 12 + 3;
        Rgba want = {(i % 3) == 0 ? 255 : 0, (i % 3) == 1 ? 255 : 0, (i % 3) == 2 ? 255 : 0, 255};
        ExpectNear(At(window, kGraphicsPixelWidth, x, y), want, 0, "quad");
        ExpectNear(At(window, kGraphicsPixelWidth, x + 8, y), {0, 0, 0, 255}, 0, "gap");
    }
    G().BeginRender();
}

TEST_F(GraphicsPixelTest, ShowPaintsTheLetterboxBars)
{
    // The page keeps 40 units at the top and bottom for the screen edges: the frame's drawing
    // starts 20 units down, and Show paints bars of 20 and 21 units before presenting.
    G().SetReservedMargins(0, 40);
    // The half-margin shift of the origin is applied when a frame begins, so the frame opened by
    // SetUp would still draw without it.
    G().BeginRender();
    G().Clear(1, 1, 1, 1);
    G().SetColor(0, 1, 0, 1);
    G().FillRect(0, 0, 10, 10);  // lands at (0, 20)
    G().EndRender();
    // Show paints the bars and then presents. OpenGL leaves the back buffer undefined after a
    // swap, so the swap is held back and the finished frame, bars included, can be read.
    sCore->holdSwap = true;
    G().Show();
    sCore->holdSwap = false;
    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_letterbox", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 0), {0, 0, 0, 255}, 0, "top bar");
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 19), {0, 0, 0, 255}, 0, "top bar, last row");
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 20), {255, 255, 255, 255}, 0,
               "page below the bar");
    ExpectNear(At(window, kGraphicsPixelWidth, 5, 25), {0, 255, 0, 255}, 0,
               "drawing shifted by the margin");
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 578), {255, 255, 255, 255}, 0,
               "page above the bottom bar");
    // The bottom bar of 21 rows covers 579 to 599, and the top bar of 20 rows covers 0 to 19, so
    // the samples sit on both sides of each edge.
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 579), {0, 0, 0, 255}, 0, "bottom bar");
    ExpectNear(At(window, kGraphicsPixelWidth, 400, 599), {0, 0, 0, 255}, 0,
               "bottom bar, last row");
    // The margins are cleared before the frame is reopened, so the next test draws from an
    // unshifted origin.
    G().SetReservedMargins(0, 0);
    G().BeginRender();
}

TEST_F(GraphicsPixelTest, DrawingIntoARenderTargetAndBack)
{
    RenderToSprite target;
    target.mTexture = G().CreateRenderer(64, 32, true, true);
    target.mLoaded = true;
    G().SetTexture(target.mTexture, true);  // the target goes live before drawing goes into it
    G().SetReservedMargins(0, 40);
    // This frame starts with the origin 20 units down. The target must not inherit that shift: a
    // red fill starting at row 20 would miss the sample at (4, 4).
    G().BeginRender();
    G().Clear(0, 0, 0, 1);
    G().RenderTo(target);
    // Clearing with alpha 0 leaves the two undrawn quarters transparent, which the alpha check at
    // (60, 4) relies on.
    G().Clear(0, 0, 0, 0);
    G().SetColor(1, 0, 0, 1);
    G().FillRect(0, 0, 32, 16);  // top-left quarter red
    G().SetColor(0, 0, 1, 1);
    G().FillRect(32, 16, 32, 16);  // bottom-right quarter blue
    unsigned char* pixels = G().GetRenderToPixels();
    ASSERT_NE(pixels, nullptr);
    // The pixels are copied while the target is still the one being drawn into: 64 * 32 texels of
    // 4 bytes, 8,192 bytes in all.
    std::vector<unsigned char> copy(pixels, pixels + 64 * 32 * 4);
    G().RenderTo();
    // The read-back rows come top row of the drawing first.
    SaveScene("graphics_target", copy, 64, 32);
    ExpectNear(At(copy, 64, 4, 4), {255, 0, 0, 255}, 0, "target top-left");
    EXPECT_EQ(At(copy, 64, 4, 4).a, 255);
    ExpectNear(At(copy, 64, 60, 28), {0, 0, 255, 255}, 0, "target bottom-right");
    EXPECT_EQ(At(copy, 64, 60, 4).a, 0);
    // Back on the window: the margins shift the origin again; the target drawn as a texture.
    EXPECT_EQ(G().GetTranslate().y, 20.0f);
    // The colour is still blue from the last fill. White lets the texture's own colours through
    // unchanged.
    G().SetColor(1, 1, 1, 1);
    G().SetTexture(target.mTexture, true);
    // The quad is 128 x 64, twice the target's size, so each texel covers 2 x 2 pixels on the
    // window.
    QuadT<ZarnPoint> corners(ZarnPoint(100, 100), ZarnPoint(228, 100), ZarnPoint(100, 164),
                             ZarnPoint(228, 164));
    // The target's picture is upright under the render-target camera: v runs up the texture.
    QuadT<ZarnPoint> uv(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    G().DrawTexturedQuad(corners, uv);
    G().EndRender();
    std::vector<unsigned char> window = ReadBack(kGraphicsPixelWidth, kGraphicsPixelHeight);
    SaveScene("graphics_target_on_window", window, kGraphicsPixelWidth, kGraphicsPixelHeight);
    // The quad sits 20 units lower (half the vertical margin).
    ExpectNear(At(window, kGraphicsPixelWidth, 110, 126), {255, 0, 0, 255}, 0,
               "red quarter on the window");
    // With the 20-unit shift the quad starts at (100, 120), so (220, 178) is 120 across and 58
    // down: texel (60, 29), in the blue quarter.
    ExpectNear(At(window, kGraphicsPixelWidth, 220, 178), {0, 0, 255, 255}, 0,
               "blue quarter on the window");
    ExpectNear(At(window, kGraphicsPixelWidth, 110, 110), {0, 0, 0, 255}, 0,
               "above the drawn target");
    G().SetReservedMargins(0, 0);
    G().BeginRender();
    G().UnloadTexture(target.mTexture);
    // The texture is gone, so the sprite must no longer report it as loaded.
    target.mLoaded = false;
}

}  // namespace
