// The renderer and the graphics core on a real OpenGL 3.2 core context: known scenes drawn into
// the window and into render targets, read back and compared with the values they must give.
// These run only in the CTest that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB;
// Mesa's software rasteriser gives a real core context); elsewhere they are skipped. Each scene
// is also written as a PNG into the folder named by BRINDLEMARK_ARTEFACTS, when set.
#include "platform/os_gl.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "engine/zarn_vertex.h"
#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_core.h"
#include "platform/os_events.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "platform/internal/render.h"

namespace
{

// SetUp passes this same size to Set2DCamera, so in a scene that keeps that camera a page
// coordinate is also a window pixel. ReadWindow and At index by it too, so a test that resizes the
// window must put this size back before it ends.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// 0xAABBGGRR from bytes.
uint32_t Pack(int r, int g, int b, int a)
{
    // Each byte is widened to uint32_t before its shift, because 255 << 24 does not fit a signed
    // int. Nothing is masked, so the arguments must lie in 0 to 255. Pack(255, 0, 0, 128) gives
    // 0x800000FF, which a little-endian machine stores as the bytes r, g, b, a.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

struct Rgba
{
    int r, g, b, a;
};

// A rectangle as two triangles (6 vertices), page units, u and v from 0 to 1.
std::vector<Vertex2D> Quad(float x1, float y1, float x2, float y2, uint32_t color)
{
    // The corners are a top left, b top right, c bottom left and d bottom right. The result
    // repeats b and c, so entries 0, 1, 2 and 4 are the four distinct corners; the indexed scenes
    // pick exactly those.
    Vertex2D a{x1, y1, 0, color, 0, 0};
    Vertex2D b{x2, y1, 0, color, 1, 0};
    Vertex2D c{x1, y2, 0, color, 0, 1};
    Vertex2D d{x2, y2, 0, color, 1, 1};
    return {a, b, c, b, d, c};
}

// The 2 passed on counts triangles, not vertices. The quad takes whatever texture, blend mode,
// clip and camera are set at the time of the call, so a scene sets those first.
void DrawQuad(float x1, float y1, float x2, float y2, uint32_t color)
{
    std::vector<Vertex2D> v = Quad(x1, y1, x2, y2, color);
    Graphics_Core::DrawShape(v.data(), 2, sizeof(Vertex2D));
}

// The whole window, top row first.
std::vector<unsigned char> ReadWindow()
{
    // ReadBack reads whichever framebuffer is bound, so a scene that used a render target must go
    // back to the window before it calls this.
    return ReadBack(kWidth, kHeight);
}

// One window pixel at page position (x, y) (page and window share their size here).
Rgba At(std::vector<unsigned char> const& window, int x, int y)
{
    // The offset is the row times the width plus the column, times 4 bytes: (150, 100) gives (100
    // * 800 + 150) * 4 = 320600. There is no bounds check, so x must stay below kWidth and y below
    // kHeight.
    unsigned char const* p = &window[(size_t(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Compares red, green and blue only. The alpha written in an expected colour is never checked
// here; tests that care about alpha read the bytes of the target themselves. The tolerance is
// inclusive and applies to each channel by itself, so 0 asks for the exact value.
void ExpectNear(Rgba got, Rgba want, int tolerance, char const* where)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// Writes the window as a PNG artefact.
void SaveScene(char const* name, std::vector<unsigned char>& window)
{
    // An unset and an empty variable both mean that no picture is written; the scene's comparisons
    // do not depend on it.
    char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
    if (!folder || !*folder) return;
    // The result is ignored because the folder usually exists already from an earlier scene. mkdir
    // makes one level only, so the parent folder has to exist.
    mkdir(folder, 0755);
    std::string path = std::string(folder) + "/" + name + ".png";
    Graphics_Core::SaveImage_PNG(path.c_str(), window.data(), kWidth, kHeight);
}

// One window and one context serve the whole suite, so state set by one test is still there in the
// next. SetUp therefore puts the camera, matrices, filter and picture into a known state, and
// TearDown undoes what a scene may have left behind, even after a failed ASSERT. Textures, shapes
// and a changed resolution remain each test's own to give back.
class RenderPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The display is checked here as well as in SetUp because this runs before any SetUp can
        // skip; without the check a window would open on an ordinary desktop. The true turns on
        // thread graphics, for the test that loads and releases textures on worker threads.
        if (HaveTestDisplay()) OpenTestWindow(kWidth, kHeight, true);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        // The skip ends SetUp and the test body does not run, but GoogleTest still calls TearDown,
        // which is why TearDown checks for the display again.
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        ASSERT_NE(Render::gProgram, 0u);
        // Every expected pixel position assumes this window size. If an earlier test left another
        // one, the next test stops here instead of failing on many unrelated pixels.
        ASSERT_EQ(OS_Core::gResolutionWidth, kWidth);
        ASSERT_EQ(OS_Core::gResolutionHeight, kHeight);
        Graphics_Core::Set2DCamera(kWidth, kHeight);
        Graphics_Core::SetMatrix(Graphics_Core::MATRIX_WORLD, const_cast<float*>(kIdentity));
        Graphics_Core::SetMatrix(Graphics_Core::MATRIX_VIEW, const_cast<float*>(kIdentity));
        // Scenes enlarge textures of a few texels and often compare with tolerance 0, so
        // neighbouring texels must not be mixed.
        Graphics_Core::Filter(false);
        Graphics_Core::Clear(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // A skipped test has no OpenGL context, so none of the calls below may run for it.
        if (!HaveTestDisplay()) return;
        Graphics_Core::SetRenderTarget(-1);
        Graphics_Core::Clip();
        Graphics_Core::SetRenderDefaults();
        Graphics_Core::SetMultiTexture(1, -1, nullptr);
        Graphics_Core::Filter(true);
        // OpenGL keeps an error until it is read, so this one check covers the calls of SetUp, the
        // test body and the resets above. It tells that something failed, not which call.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

TEST_F(RenderPixelTest, ClearAndColouredQuads)
{
    // In 8 bits the clear colour becomes 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153. The
    // comparisons with it allow a difference of 1 for rounding, while channels of 0 and 255 must
    // match exactly.
    Graphics_Core::Clear(0.2f, 0.4f, 0.6f, 1.0f);
    DrawQuad(100, 50, 200, 150, Pack(255, 0, 0, 255));
    // Two triangles that share an edge: indices over four vertices.
    std::vector<Vertex2D> v = Quad(300, 50, 400, 150, Pack(0, 255, 0, 255));
    // These are the corners a, b, c and d of Quad. The indices 0, 1, 2 and 1, 3, 2 then build the
    // same two triangles as Quad's own list, with b and c shared instead of repeated.
    Vertex2D four[4] = {v[0], v[1], v[2], v[4]};
    short indices[6] = {0, 1, 2, 1, 3, 2};
    Graphics_Core::DrawIndexedShape(four, indices, 4, 2, sizeof(Vertex2D));
    // Without indices the vertex count decides: both triangles of this quad are drawn.
    std::vector<Vertex2D> w = Quad(500, 50, 600, 150, Pack(0, 0, 255, 255));
    // The triangle count of 1 disagrees with the 6 vertices on purpose. If the count decided, only
    // the upper-left triangle would be drawn and pixel (590, 140), which lies beyond the diagonal,
    // would keep the clear colour.
    Graphics_Core::DrawIndexedShape(w.data(), nullptr, 6, 1, sizeof(Vertex2D));

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("clear_and_quads", window);
    ExpectNear(At(window, 10, 10), {51, 102, 153, 255}, 1, "clear colour");
    ExpectNear(At(window, 150, 100), {255, 0, 0, 255}, 0, "red quad");
    // Page (0, 0) is the top-left corner: the quad covers rows 50 to 150 from the top.
    ExpectNear(At(window, 150, 40), {51, 102, 153, 255}, 1, "above the red quad");
    ExpectNear(At(window, 150, 160), {51, 102, 153, 255}, 1, "below the red quad");
    ExpectNear(At(window, 95, 100), {51, 102, 153, 255}, 1, "left of the red quad");
    ExpectNear(At(window, 390, 60), {0, 255, 0, 255}, 0, "indexed quad, first triangle");
    ExpectNear(At(window, 310, 140), {0, 255, 0, 255}, 0, "indexed quad, second triangle");
    ExpectNear(At(window, 590, 140), {0, 0, 255, 255}, 0, "unindexed quad, second triangle");
}

TEST_F(RenderPixelTest, TexturedQuadKeepsItsRowsUpright)
{
    unsigned char pixels[16] = {255, 0, 0,   255, 0,   255, 0,   255,   // top row: red, green
                                0,   0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
    int handle = Graphics_Core::LoadTexture(2, 2, pixels, 0);
    // Loading only stores the pixels; -1 marks a slot that has no OpenGL texture yet. The first
    // SetTexture on the thread that owns the context makes the upload, which is why the checks
    // below change after that call.
    EXPECT_EQ(Graphics_Core::gTextureList[handle].texture, -1);
    Graphics_Core::SetTexture(handle, nullptr);
    EXPECT_GT(Graphics_Core::gTextureList[handle].texture, 0);
    EXPECT_EQ(Graphics_Core::gTextureList[handle].pixels, nullptr);  // freed after the upload
    EXPECT_EQ(Graphics_Core::gTextureList[handle].flags, Graphics_Core::SLOT_LIVE);
    // Two texels stretched over 200 pixels make each one 100 pixels wide, so the points 150 and
    // 250 checked below fall into the middle of a texel, away from its edges.
    DrawQuad(100, 100, 300, 300, Pack(255, 255, 255, 255));
    // Half-strength vertex colour multiplies the texel.
    DrawQuad(400, 100, 600, 300, Pack(128, 128, 128, 255));

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("textured_quad", window);
    ExpectNear(At(window, 150, 150), {255, 0, 0, 255}, 0, "top left texel");
    ExpectNear(At(window, 250, 150), {0, 255, 0, 255}, 0, "top right texel");
    ExpectNear(At(window, 150, 250), {0, 0, 255, 255}, 0, "bottom left texel");
    ExpectNear(At(window, 250, 250), {255, 255, 255, 255}, 0, "bottom right texel");
    ExpectNear(At(window, 550, 250), {128, 128, 128, 255}, 1, "modulated white texel");
    ExpectNear(At(window, 450, 150), {128, 0, 0, 255}, 1, "modulated red texel");

    // Starting from -1 keeps a query that wrote nothing from passing for a real 0 or 1. The flag
    // is read from the program itself, so this checks what the shader sees.
    GLint has = -1;
    glGetUniformiv(Render::gProgram, Render::gUHasTexture0, &has);
    EXPECT_EQ(has, 1);
    // Unbinding sets the flag to 0: untextured drawing again.
    Graphics_Core::SetTexture(-1, nullptr);
    glGetUniformiv(Render::gProgram, Render::gUHasTexture0, &has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(Render::gBoundTexture[0], 0u);
    Graphics_Core::UnloadTexture(handle);
}

// A block of a texture replaced in place, before its first upload and once it is live: the
// handle and the OpenGL name stay, the rest of the picture is kept, and the block's rows may lie
// further apart than its width (a part cut from a larger picture).
TEST_F(RenderPixelTest, TextureBlockReplacedInPlace)
{
    // The packed words are handed over as bytes below. That gives r, g, b, a order only because
    // Pack puts red into the lowest byte and the machine is little-endian.
    auto const red = Pack(255, 0, 0, 255), green = Pack(0, 255, 0, 255),
               blue = Pack(0, 0, 255, 255);
    std::vector<uint32_t> reds(4 * 4, red);
    int handle = Graphics_Core::LoadTexture(4, 4, reinterpret_cast<unsigned char*>(reds.data()), 0);
    // Waiting for its upload: the block lands in the waiting pixels (top-left 2 x 1, blue).
    uint32_t blues[2] = {blue, blue};
    // The last argument is the distance between rows in bytes: 2 pixels of 4 bytes make 8.
    EXPECT_TRUE(Graphics_Core::UpdateTexture(handle, 0, 0, 2, 1,
                                             reinterpret_cast<unsigned char*>(blues), 8));
    Graphics_Core::SetTexture(handle, nullptr);
    int name = Graphics_Core::gTextureList[handle].texture;
    ASSERT_GT(name, 0);
    // Live: the bottom-right 2 x 2 block turns green, from rows 3 pixels apart.
    uint32_t block[6] = {green, green, 0, green, green, 0};
    EXPECT_TRUE(Graphics_Core::UpdateTexture(handle, 2, 2, 2, 2,
                                             reinterpret_cast<unsigned char*>(block), 12));
    EXPECT_EQ(Graphics_Core::gTextureList[handle].texture, name);
    // Refused: outside the texture, rows closer than the block is wide, no pixels.
    EXPECT_FALSE(Graphics_Core::UpdateTexture(handle, 3, 3, 2, 2,
                                              reinterpret_cast<unsigned char*>(block), 12));
    EXPECT_FALSE(Graphics_Core::UpdateTexture(handle, 0, 0, 2, 2,
                                              reinterpret_cast<unsigned char*>(block), 4));
    EXPECT_FALSE(Graphics_Core::UpdateTexture(handle, 0, 0, 2, 2, nullptr, 8));
    Graphics_Core::SetTexture(handle, nullptr);
    DrawQuad(100, 100, 500, 500, Pack(255, 255, 255, 255));

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("texture_block_replaced", window);
    // The quad gives every texel 100 pixels, starting at 100. So (150, 150) shows texel (0, 0),
    // (350, 350) shows (2, 2), the first of the green block, and (250, 350) shows (1, 2), just
    // left of it.
    ExpectNear(At(window, 150, 150), {0, 0, 255, 255}, 0, "block given before the upload");
    ExpectNear(At(window, 350, 150), {255, 0, 0, 255}, 0, "kept");
    ExpectNear(At(window, 150, 450), {255, 0, 0, 255}, 0, "kept");
    ExpectNear(At(window, 350, 350), {0, 255, 0, 255}, 0, "block given once live");
    ExpectNear(At(window, 450, 450), {0, 255, 0, 255}, 0, "block given once live");
    ExpectNear(At(window, 250, 350), {255, 0, 0, 255}, 0, "kept beside the block");
    Graphics_Core::SetTexture(-1, nullptr);
    Graphics_Core::UnloadTexture(handle);
}

TEST_F(RenderPixelTest, SixteenBitTexturesShowThePicturesColours)
{
    // Red, green, blue and half-transparent white pictures, uploaded in both 16-bit formats.
    unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 136};
    // The last argument selects the stored format by its bits per channel, where the other scenes
    // pass 0 for 8 bits each. The test colours use only 0 and 255, which survive 5, 6 or 4 bits
    // unchanged, and the alpha of 136 is 0x88, which 4 bits also hold exactly (8 * 17).
    int opaque = Graphics_Core::LoadTexture(4, 1, pixels, 565);
    int withAlpha = Graphics_Core::LoadTexture(4, 1, pixels, 4444);
    Graphics_Core::SetTexture(opaque, nullptr);
    DrawQuad(0, 0, 400, 100, Pack(255, 255, 255, 255));
    Graphics_Core::SetTexture(withAlpha, nullptr);
    DrawQuad(0, 200, 400, 300, Pack(255, 255, 255, 255));
    Graphics_Core::SetTexture(-1, nullptr);

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("sixteen_bit_textures", window);
    ExpectNear(At(window, 50, 50), {255, 0, 0, 255}, 0, "565 red");
    ExpectNear(At(window, 150, 50), {0, 255, 0, 255}, 0, "565 green");
    ExpectNear(At(window, 250, 50), {0, 0, 255, 255}, 0, "565 blue");
    ExpectNear(At(window, 350, 50), {255, 255, 255, 255}, 0, "565 white, alpha dropped");
    ExpectNear(At(window, 50, 250), {255, 0, 0, 255}, 0, "4444 red");
    ExpectNear(At(window, 150, 250), {0, 255, 0, 255}, 0, "4444 green");
    ExpectNear(At(window, 250, 250), {0, 0, 255, 255}, 0, "4444 blue");
    // White at alpha 136 over the black window gives 255 * 136 / 255 = 136. The 565 copy of the
    // same pixel has no alpha and stays full white.
    ExpectNear(At(window, 350, 250), {136, 136, 136, 255}, 1, "4444 white at alpha 0x88");
    Graphics_Core::UnloadTexture(opaque);
    Graphics_Core::UnloadTexture(withAlpha);
}

TEST_F(RenderPixelTest, TargetThatIsNotLiveChangesNothing)
{
    int target = Graphics_Core::CreateRenderer(16, 16, true, true);
    Graphics_Core::SetRenderTarget(target);  // never bound: no framebuffer yet
    EXPECT_FALSE(Graphics_Core::gIsRenderToTexture);
    EXPECT_EQ(Graphics_Core::GetRenderTargetPixels(), nullptr);
    // The viewport must still be the window's. Had the refused target changed it to 16 x 16,
    // everything drawn afterwards would shrink into a corner of the window.
    int viewport[4];
    Render::GetViewport(viewport, nullptr);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    // A plain texture is no target either.
    unsigned char pixel[4] = {1, 2, 3, 4};
    int plain = Graphics_Core::LoadTexture(1, 1, pixel, 0);
    // Binding makes the plain texture live first, so the refusal below comes from its not being a
    // render target and not from a missing upload.
    Graphics_Core::SetTexture(plain, nullptr);
    Graphics_Core::SetRenderTarget(plain);
    EXPECT_FALSE(Graphics_Core::gIsRenderToTexture);
    Graphics_Core::SetTexture(-1, nullptr);
    Graphics_Core::UnloadTexture(plain);
    Graphics_Core::UnloadTexture(target);
}

TEST_F(RenderPixelTest, BlendModes)
{
    Graphics_Core::Clear(0, 0, 1, 1);
    Graphics_Core::RenderNormal();
    DrawQuad(0, 0, 100, 100, Pack(255, 0, 0, 128));
    Graphics_Core::RenderAdditive();
    DrawQuad(100, 0, 200, 100, Pack(255, 0, 0, 128));
    Graphics_Core::RenderNormal();
    DrawQuad(200, 0, 300, 100, Pack(200, 200, 200, 255));
    Graphics_Core::RenderMultiply();
    DrawQuad(200, 0, 300, 100, Pack(128, 255, 64, 255));
    Graphics_Core::RenderNormal();

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("blend_modes", window);
    // Red gives 255 * 128 / 255 = 128, and the blue behind it keeps 127 of 255. The additive mode
    // below leaves the blue whole, so it stays 255.
    ExpectNear(At(window, 50, 50), {128, 0, 127, 255}, 1, "normal: half red over blue");
    ExpectNear(At(window, 150, 50), {128, 0, 255, 255}, 1, "additive: half red plus blue");
    // The grey of 200 drawn first is scaled by each channel: 200 * 128 / 255 is about 100, 200 *
    // 255 / 255 is 200 and 200 * 64 / 255 is about 50.
    ExpectNear(At(window, 250, 50), {100, 200, 50, 255}, 1, "multiply");
}

TEST_F(RenderPixelTest, WhiteModeAndSaturation)
{
    unsigned char texels[8] = {255, 255, 255, 255, 0, 0, 0, 255};  // white, black
    int handle = Graphics_Core::LoadTexture(2, 1, texels, 0);
    Graphics_Core::SetTexture(handle, nullptr);
    float green[4] = {0, 1, 0, 1};
    Graphics_Core::SetRenderWhiteColor(green);
    // The null must leave green in place; both the drawing and the check of gWhiteColor at the end
    // depend on that.
    Graphics_Core::SetRenderWhiteColor(nullptr);  // ignored
    Graphics_Core::RenderWhite(true);
    // The colour moves towards the white colour by the texel's own colour.
    DrawQuad(0, 0, 200, 100, Pack(255, 0, 0, 255));
    Graphics_Core::RenderWhite(false);
    Graphics_Core::SetTexture(-1, nullptr);
    Graphics_Core::RenderSaturation(0.0f);
    DrawQuad(0, 200, 100, 300, Pack(255, 0, 0, 255));
    Graphics_Core::RenderSaturation(0.5f);
    DrawQuad(100, 200, 200, 300, Pack(255, 0, 0, 255));
    Graphics_Core::RenderSaturation(1.0f);

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("white_and_saturation", window);
    ExpectNear(At(window, 50, 50), {0, 255, 0, 255}, 0, "white texel: the white colour");
    // Ordinary drawing would multiply the red by the black texel and give black. Red shows that
    // the texel only chooses how far to move towards the white colour: 0 keeps the vertex colour,
    // 1 replaces it.
    ExpectNear(At(window, 150, 50), {255, 0, 0, 255}, 0, "black texel: the vertex colour");
    // The grey is the plain average of the channels, 255 / 3 = 85. Half saturation lies midway
    // between grey and red: (85 + 255) / 2 = 170 and (85 + 0) / 2 = 42.5, hence the tolerance of
    // 1.
    ExpectNear(At(window, 50, 250), {85, 85, 85, 255}, 1, "no saturation: grey");
    ExpectNear(At(window, 150, 250), {170, 42, 42, 255}, 1, "half saturation");
    EXPECT_EQ(Render::gWhiteColor[1], 1.0f);
    Graphics_Core::UnloadTexture(handle);
}

TEST_F(RenderPixelTest, ClipCutsToThePageRectangle)
{
    // The arguments are left, top, right and bottom, with right and bottom excluded: columns 10 to
    // 109 and rows 20 to 69 are drawn. Were the last two a width and a height, pixel (110, 30)
    // would be yellow as well.
    Graphics_Core::Clip(10, 20, 110, 70);
    DrawQuad(0, 0, 800, 600, Pack(255, 255, 0, 255));
    Graphics_Core::Clip();
    DrawQuad(700, 500, 800, 600, Pack(0, 255, 255, 255));

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("clip", window);
    ExpectNear(At(window, 10, 20), {255, 255, 0, 255}, 0, "clip top-left corner");
    ExpectNear(At(window, 109, 69), {255, 255, 0, 255}, 0, "clip bottom-right corner");
    ExpectNear(At(window, 9, 30), {0, 0, 0, 255}, 0, "left of the clip");
    ExpectNear(At(window, 50, 19), {0, 0, 0, 255}, 0, "above the clip");
    ExpectNear(At(window, 110, 30), {0, 0, 0, 255}, 0, "right of the clip");
    ExpectNear(At(window, 50, 70), {0, 0, 0, 255}, 0, "below the clip");
    ExpectNear(At(window, 750, 550), {0, 255, 255, 255}, 0, "unclipped after Clip()");
}

TEST_F(RenderPixelTest, ZoomedPageScalesDrawingAndClipping)
{
    // A page of 400 x 300 on the 800 x 600 window: multipliers 2.
    Graphics_Core::Set2DCamera(400, 300);
    EXPECT_TRUE(Graphics_Core::IsZoomed());
    // Doubled, the clip covers window columns 20 to 119 and rows 20 to 79, so (119, 79) is the
    // last pixel inside. The green quad starts at page (200, 150), which is window (400, 300).
    Graphics_Core::Clip(10, 10, 60, 40);
    DrawQuad(0, 0, 400, 300, Pack(255, 0, 255, 255));
    Graphics_Core::Clip();
    DrawQuad(200, 150, 400, 300, Pack(0, 255, 0, 255));

    std::vector<unsigned char> window = ReadWindow();
    SaveScene("zoomed_page", window);
    ExpectNear(At(window, 20, 20), {255, 0, 255, 255}, 0, "clip scaled: top-left");
    ExpectNear(At(window, 119, 79), {255, 0, 255, 255}, 0, "clip scaled: bottom-right");
    ExpectNear(At(window, 121, 81), {0, 0, 0, 255}, 0, "outside the scaled clip");
    ExpectNear(At(window, 410, 310), {0, 255, 0, 255}, 0, "lower-right quarter");
    ExpectNear(At(window, 390, 290), {0, 0, 0, 255}, 0, "before the lower-right quarter");
}

TEST_F(RenderPixelTest, RenderTargetReadBackAndDrawnUpright)
{
    int target = Graphics_Core::CreateRenderer(64, 32, true, true);
    Graphics_Core::SetTexture(target, nullptr);  // its owner binds it once: now it is live
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[target];
    ASSERT_EQ(t.flags, Graphics_Core::SLOT_LIVE | Graphics_Core::SLOT_RENDER_TARGET);
    ASSERT_GT(t.framebuffer, 0);
    // The texture is unbound before it becomes the target, because OpenGL leaves the result
    // undefined when a picture is sampled while it is being drawn into.
    Graphics_Core::SetTexture(-1, nullptr);

    int savedViewport[4];
    Render::GetViewport(savedViewport, nullptr);
    Graphics_Core::SetRenderTarget(target);
    EXPECT_TRUE(Graphics_Core::gIsRenderToTexture);
    // From here one page unit is one pixel of the target. The window's camera has to be set again
    // after the target is left, as is done further down.
    Graphics_Core::Set2DRenderToCamera(64, 32, 64, 32);
    Graphics_Core::Clear(0, 0, 0, 0);
    Graphics_Core::RenderNormal();  // the separate alpha blend inside a target
    DrawQuad(0, 0, 32, 16, Pack(255, 0, 0, 255));
    DrawQuad(32, 16, 64, 32, Pack(0, 255, 0, 128));
    unsigned char* pixels = Graphics_Core::GetRenderTargetPixels();
    // The pixels live in the texture slot's own buffer, so the caller does not free them.
    ASSERT_EQ(pixels, t.readback);
    // Row 0 of the read-back is the top row of what was drawn.
    unsigned char const* topLeft = pixels + (4 * 64 + 4) * 4;
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topLeft[3], 255);
    unsigned char const* bottomRight = pixels + (28 * 64 + 60) * 4;
    EXPECT_NEAR(bottomRight[1], 128, 1);
    // Alpha is blended with its own factors: 128 * 1 + 0 = 128. With the colour's factors it would
    // be 128 * 128 / 255, about 64, and the target would later be drawn too faintly.
    EXPECT_NEAR(bottomRight[3], 128, 1);  // alpha one, one minus source alpha over 0
    unsigned char const* empty = pixels + (28 * 64 + 4) * 4;
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[3], 0);

    // Back to the window: the viewport drawing went in with is restored.
    Graphics_Core::SetRenderTarget(-1);
    EXPECT_FALSE(Graphics_Core::gIsRenderToTexture);
    EXPECT_EQ(Graphics_Core::GetRenderTargetPixels(), nullptr);
    int viewport[4];
    Render::GetViewport(viewport, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(viewport[i], savedViewport[i]);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The window's framebuffer is compared with the recorded name and not with 0, since the core
    // does not assume that the window uses 0.
    EXPECT_EQ(bound, Render::gScreenFramebuffer);

    Graphics_Core::Set2DCamera(kWidth, kHeight);
    Graphics_Core::Clear(0, 0, 1, 1);
    Graphics_Core::SetTexture(target, nullptr);
    // 256 x 128 window pixels show 64 x 32, so window (330, 210) is target pixel (57, 27), in the
    // green quarter, and (120, 210) is (5, 27), which was never drawn.
    DrawQuad(100, 100, 356, 228, Pack(255, 255, 255, 255));  // the target at 4x
    Graphics_Core::SetTexture(-1, nullptr);
    std::vector<unsigned char> window = ReadWindow();
    SaveScene("render_target", window);
    ExpectNear(At(window, 120, 120), {255, 0, 0, 255}, 0, "target's top-left stays top-left");
    // The target holds green 128 with alpha 128; drawn over blue with the normal blend.
    ExpectNear(At(window, 330, 210), {0, 64, 127, 255}, 2, "half green over blue");
    ExpectNear(At(window, 120, 210), {0, 0, 255, 255}, 0, "transparent target pixels");
    Graphics_Core::UnloadTexture(target);
}

TEST_F(RenderPixelTest, OpaqueTargetReadsBack565Words)
{
    // The third argument asks for alpha; without it the read-back holds one 16-bit word per pixel
    // instead of four bytes.
    int target = Graphics_Core::CreateRenderer(8, 4, false, true);
    Graphics_Core::SetTexture(target, nullptr);
    Graphics_Core::SetTexture(-1, nullptr);
    Graphics_Core::SetRenderTarget(target);
    Graphics_Core::Set2DRenderToCamera(8, 4, 8, 4);
    Graphics_Core::Clear(1, 0, 0, 1);
    uint16_t* words = reinterpret_cast<uint16_t*>(Graphics_Core::GetRenderTargetPixels());
    ASSERT_NE(words, nullptr);
    // Full red fills the top five bits: 31 << 11 is 0xF800. The other channels are 0.
    for (int i = 0; i < 8 * 4; i++) EXPECT_EQ(words[i], 0xF800) << i;
    Graphics_Core::SetRenderTarget(-1);
    Graphics_Core::UnloadTexture(target);
}

TEST_F(RenderPixelTest, TexturesFromAWorkerGoLiveOnTheDrawingThread)
{
    int handle = -1;
    std::thread loader([&handle] {
        // This array is gone once the thread ends, yet the drawing thread uploads the colour
        // later, so the slot has to hold its own copy.
        unsigned char pixels[4] = {10, 200, 30, 255};
        Graphics_Core::ThreadLock();
        handle = Graphics_Core::LoadTexture(1, 1, pixels, 0);
        // No context on this thread: binding keeps the slot pending.
        Graphics_Core::SetTexture(handle, nullptr);
        Graphics_Core::ThreadUnlock();
    });
    // The join also makes handle safe to read here, as the worker writes it through a reference.
    loader.join();
    ASSERT_GE(handle, 0);
    EXPECT_EQ(Graphics_Core::gTextureList[handle].texture, -1);
    EXPECT_NE(Graphics_Core::gTextureList[handle].pixels, nullptr);

    Graphics_Core::ThreadLock();
    Graphics_Core::SetTexture(handle, nullptr);
    DrawQuad(0, 0, 50, 50, Pack(255, 255, 255, 255));
    Graphics_Core::SetTexture(-1, nullptr);
    Graphics_Core::ThreadUnlock();
    // The name is copied out now because the slot no longer serves to find it once the handle is
    // unloaded.
    unsigned name = static_cast<unsigned>(Graphics_Core::gTextureList[handle].texture);
    EXPECT_GT(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    std::vector<unsigned char> window = ReadWindow();
    ExpectNear(At(window, 25, 25), {10, 200, 30, 255}, 0, "worker's texture");

    // Released on a worker: the name waits for the drawing thread's next frame.
    std::thread releaser([handle] {
        Graphics_Core::ThreadLock();
        Graphics_Core::UnloadTexture(handle);
        Graphics_Core::ThreadUnlock();
    });
    releaser.join();
    // The worker has no context and cannot delete the OpenGL texture, so it must still exist here.
    // BeginRender on the drawing thread then deletes the names that are waiting.
    EXPECT_TRUE(glIsTexture(name));
    Graphics_Core::BeginRender();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(RenderPixelTest, StaticShapeGoesLiveAtItsFirstDraw)
{
    std::vector<Vertex2D> v = Quad(0, 0, 100, 100, Pack(255, 128, 0, 255));
    Vertex2D four[4] = {v[0], v[1], v[2], v[4]};
    short indices[6] = {0, 1, 2, 1, 3, 2};
    int shape = Graphics_Core::CreateShape(four, 4, indices, 6, sizeof(Vertex2D));
    Graphics_Core::DrawShape(shape);
    // The reference stays on the slot, so that the last line can see its flags cleared after
    // UnloadShape.
    Graphics_Core::ShapeStruct& s = Graphics_Core::gShapeList[shape];
    EXPECT_EQ(s.flags, Graphics_Core::SLOT_LIVE);
    EXPECT_EQ(s.vertexCopy, nullptr);
    EXPECT_GT(s.vertexBuffer, 0);
    std::vector<unsigned char> window = ReadWindow();
    SaveScene("static_shape", window);
    // The diagonal runs where x + y is 100, so (80, 80) lies in the second triangle and is
    // coloured only if the indices 1, 3, 2 were used.
    ExpectNear(At(window, 80, 80), {255, 128, 0, 255}, 0, "static shape");
    Graphics_Core::UnloadShape(shape);
    EXPECT_EQ(s.flags, 0);
}

TEST_F(RenderPixelTest, SecondTextureUnitMultipliesWithItsOwnCoordinates)
{
    // A single white texel leaves the colour to unit 1 alone, whatever coordinates unit 0 uses.
    unsigned char base[4] = {255, 255, 255, 255};
    unsigned char tint[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    int first = Graphics_Core::LoadTexture(1, 1, base, 0);
    int second = Graphics_Core::LoadTexture(2, 1, tint, 0);
    Graphics_Core::SetTexture(first, nullptr);
    Graphics_Core::SetMultiTexture(1, second, nullptr);
    Vertex2DMT v[6];
    float corners[6][2] = {{0, 0}, {200, 0}, {0, 100}, {200, 0}, {200, 100}, {0, 100}};
    for (int i = 0; i < 6; i++)
    {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].color = Pack(255, 255, 255, 255);
        // The second coordinates run from 0 to 1 across 200 pixels, so unit 1 changes from red to
        // blue at x = 100.
        v[i].u2 = corners[i][0] / 200.0f;
        v[i].v2 = corners[i][1] / 100.0f;
    }
    Graphics_Core::DrawShapeMT(v, 2, sizeof(Vertex2DMT));
    Graphics_Core::SetMultiTexture(1, -1, nullptr);
    Graphics_Core::SetTexture(-1, nullptr);
    std::vector<unsigned char> window = ReadWindow();
    SaveScene("second_unit", window);
    ExpectNear(At(window, 50, 50), {255, 0, 0, 255}, 0, "unit 1, left texel");
    ExpectNear(At(window, 150, 50), {0, 0, 255, 255}, 0, "unit 1, right texel");
    GLint has = -1;
    glGetUniformiv(Render::gProgram, Render::gUHasTexture1, &has);
    EXPECT_EQ(has, 0);
    Graphics_Core::UnloadTexture(first);
    Graphics_Core::UnloadTexture(second);
}

TEST_F(RenderPixelTest, NormalFormatDrawsWithConstantWhite)
{
    // Only positions are filled in, and no colour is given. The white pixel on the black window
    // must therefore come from the constant colour used for this format.
    Vertex2DN v[3];
    float corners[3][2] = {{0, 0}, {300, 0}, {0, 300}};
    for (int i = 0; i < 3; i++)
    {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
    }
    Graphics_Core::DrawShapeN(v, 1, sizeof(Vertex2DN));
    std::vector<unsigned char> window = ReadWindow();
    ExpectNear(At(window, 20, 20), {255, 255, 255, 255}, 0, "format 1 colour");
}

TEST_F(RenderPixelTest, SecondStartupChangesNothing)
{
    unsigned program = Render::gProgram;
    unsigned vertexArray = Render::gVertexArray;
    // An unusual value serves as a marker: a second start-up that set the state again would
    // overwrite it. 0.25 is exact in a float, so it can be compared for equality.
    Render::SetSaturation(0.25f);
    Render::Startup();
    EXPECT_EQ(Render::gProgram, program);
    EXPECT_EQ(Render::gVertexArray, vertexArray);
    EXPECT_EQ(Render::gSaturation, 0.25f);
    GLfloat saturation = 0;
    glGetUniformfv(Render::gProgram, Render::gUSaturation, &saturation);
    EXPECT_EQ(saturation, 0.25f);
    Render::SetSaturation(1.0f);

    // A texture-matrix reset of unit 1 gives the identity back.
    float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Render::SetTextureMatrix(1, scale);
    EXPECT_EQ(Render::GetTextureMatrix(1)[0], 2.0f);
    Render::SetTextureMatrix(1, nullptr);
    for (int i = 0; i < 16; i++) EXPECT_EQ(Render::GetTextureMatrix(1)[i], kIdentity[i]);
    GLfloat uploaded[16];
    // The element was 2 after the scale above, so a 1 read from the program shows that the reset
    // reached the shader and not only the stored matrix.
    glGetUniformfv(Render::gProgram, Render::gUTexture1, uploaded);
    EXPECT_EQ(uploaded[0], 1.0f);
}

TEST_F(RenderPixelTest, WindowFramebufferIsTheOneRecordedAtStartup)
{
    int saved = Render::gScreenFramebuffer;
    unsigned texture = Render::CreateTexture(4, 4, 0, nullptr);
    unsigned other = Render::CreateFramebuffer(texture);
    // Passing 0 to BindFramebuffer means the window, and it must turn into the recorded name. A
    // framebuffer on a small throwaway texture plays the window's part here.
    Render::gScreenFramebuffer = static_cast<int>(other);  // as if the window's were not 0
    Render::BindFramebuffer(0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(other));
    // The recorded name is put back and bound before the other framebuffer is deleted; otherwise
    // later tests would be sent to a framebuffer that no longer exists.
    Render::gScreenFramebuffer = saved;
    Render::BindFramebuffer(0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, saved);
    Render::DeleteFramebuffer(other);
    Render::DeleteTexture(texture);
}

TEST_F(RenderPixelTest, ReadPixelsIgnoresOtherFormats)
{
    // The 7s mark untouched bytes. A refused format must write nothing, and 4444 is refused here
    // although LoadTexture accepts it.
    unsigned char out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    Render::ReadPixels(1, 1, 2, out);
    Render::ReadPixels(1, 1, 4444, out);
    for (unsigned char byte : out) EXPECT_EQ(byte, 7);
    // An unknown texture format makes a texture without storage.
    unsigned texture = Render::CreateTexture(4, 4, 3, nullptr);
    EXPECT_TRUE(glIsTexture(texture));
    // The size query below asks about the texture bound to the active unit, so the new one has to
    // be bound first. OpenGL reports a width of 0 for a level without storage.
    Render::BindTexture(0, texture, false);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    Render::BindTexture(0, 0, false);
    Render::DeleteTexture(texture);
}

TEST_F(RenderPixelTest, ViewportAndDepthQueries)
{
    float viewport[6];
    // Six floats come back: x, y, width, height and then the two ends of the depth range, so the
    // array must not be shorter.
    Graphics_Core::GetViewport(viewport);
    EXPECT_EQ(viewport[0], 0.0f);
    EXPECT_EQ(viewport[1], 0.0f);
    EXPECT_EQ(viewport[2], float(kWidth));
    EXPECT_EQ(viewport[3], float(kHeight));
    EXPECT_EQ(viewport[4], 0.0f);
    EXPECT_EQ(viewport[5], 1.0f);
    // No depth range was requested: the depth test stays off.
    Graphics_Core::EnableZBuffer();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(Graphics_Core::gZBuffer);
    Graphics_Core::CullCW();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    // Culling clockwise triangles means that counter-clockwise ones count as the front, given
    // OpenGL's default of dropping back faces. CullCCW is the reverse.
    EXPECT_EQ(front, GL_CCW);
    Graphics_Core::CullCCW();
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
    Graphics_Core::CullNone();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(RenderPixelTest, ShowSwapsWithoutErrors)
{
    DrawQuad(0, 0, 10, 10, Pack(255, 255, 255, 255));
    Graphics_Core::Show();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Drops the OS messages queued by window changes (and frees their texts).
void DrainMessages()
{
    OS_Core::OS_MessageData m;
    // The next message is fetched only after the body has freed the current one's text, which
    // belongs to whoever took the message. Deleting a null pointer does nothing, so messages
    // without a text need no special case.
    for (bool more = OS_Core::GetFirstOSMessage(&m); more; more = OS_Core::GetNextOSMessage(&m))
        delete[] static_cast<char*>(m.data);
}

TEST_F(RenderPixelTest, SetResolutionKeepsTheContextAndItsTextures)
{
    unsigned char pixel[4] = {1, 2, 3, 255};
    int handle = Graphics_Core::LoadTexture(1, 1, pixel, 0);
    Graphics_Core::SetTexture(handle, nullptr);
    Graphics_Core::SetTexture(-1, nullptr);
    // The name and the context are noted before the resize. A new context would have lost the
    // texture, so the two checks after it together show that the window was resized without one.
    unsigned name = static_cast<unsigned>(Graphics_Core::gTextureList[handle].texture);
    void* context = OS_Core::GetGLContext();

    Graphics_Core::SetResolution(640, 480, false);
    EXPECT_EQ(OS_Core::gResolutionWidth, 640);
    EXPECT_EQ(OS_Core::gResolutionHeight, 480);
    EXPECT_FALSE(OS_Core::gFullscreen);
    EXPECT_EQ(OS_Core::GetGLContext(), context);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_NE(Graphics_Core::gSDLScreen, nullptr);

    // The page camera at the new size: multipliers 0.8, and the frame covers the new window.
    Graphics_Core::Set2DCamera(kWidth, kHeight);
    // The window is 640 wide for a page of 800: 640 / 800 = 0.8.
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 0.8f);
    Graphics_Core::Clear(0, 1, 0, 1);
    DrawQuad(0, 0, 400, 300, Pack(255, 0, 0, 255));
    unsigned char read[4];
    // ReadWindow cannot be used because it reads the fixed 800 x 600. glReadPixels counts rows
    // from the bottom, so row 100 from the top is 480 - 1 - 100 = 379. Window 100 divided by 0.8
    // is page 125.
    glReadPixels(100, 480 - 1 - 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(read[0], 255);  // page (125, 125) lies inside the quad
    glReadPixels(400, 480 - 1 - 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(read[1], 255);  // page (500, 375) does not

    // The size goes back for the next test's SetUp, and the messages caused by both changes are
    // dropped so that they do not turn up in a later test.
    Graphics_Core::SetResolution(kWidth, kHeight, false);
    EXPECT_EQ(OS_Core::gResolutionWidth, kWidth);
    DrainMessages();
    Graphics_Core::UnloadTexture(handle);
}

TEST_F(RenderPixelTest, FullscreenTakesTheDesktopAndBack)
{
    Graphics_Core::SetResolution(kWidth, kHeight, true);
    EXPECT_TRUE(OS_Core::gFullscreen);
    EXPECT_TRUE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_FULLSCREEN);
    // The requested 800 x 600 is not used in fullscreen: the resolution becomes that of the
    // desktop, here the 1280 x 1024 screen of the test server.
    EXPECT_EQ(OS_Core::gResolutionWidth, 1280);
    EXPECT_EQ(OS_Core::gResolutionHeight, 1024);
    // The frame's viewport follows the new resolution. (The test server has no window manager,
    // so the X window itself keeps its size: the pixels are not read here.)
    Graphics_Core::BeginRender();
    int viewport[4];
    Render::GetViewport(viewport, nullptr);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 1024);

    Graphics_Core::SetResolution(kWidth, kHeight, false);
    EXPECT_FALSE(OS_Core::gFullscreen);
    EXPECT_FALSE(SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(OS_Core::gResolutionWidth, kWidth);
    EXPECT_EQ(OS_Core::gResolutionHeight, kHeight);
    // Pump takes in the events that SDL still holds from the two switches; draining first would
    // miss the messages they produce.
    OS_Core::Pump();
    DrainMessages();
}

TEST_F(RenderPixelTest, WindowSizeEventsReachTheCore)
{
    OS_Core::SetResolution(700, 500, false);
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The event names the core's own window, as a real size change would.
    event.window.windowID = SDL_GetWindowID(OS_Core::gWindow);
    event.window.data1 = 700;
    event.window.data2 = 500;
    SDL_PushEvent(&event);
    OS_Core::Pump();
    EXPECT_EQ(OS_Core::gResolutionWidth, 700);
    EXPECT_EQ(OS_Core::gResolutionHeight, 500);
    // The page is still the 800 x 600 of SetUp, so the multipliers follow the event's size: 700 /
    // 800 = 0.875 and 500 / 600, about 0.833.
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 700.0f / kWidth);
    EXPECT_EQ(Graphics_Core::gTouchHeightMultiplier, 500.0f / kHeight);

    Graphics_Core::SetResolution(kWidth, kHeight, false);
    // Size events still waiting are handled now, and the width is checked after that, so a late
    // 700 cannot slip into the next test.
    OS_Core::Pump();
    DrainMessages();
    EXPECT_EQ(OS_Core::gResolutionWidth, kWidth);
}

TEST_F(RenderPixelTest, DesktopAndFullscreenSizes)
{
    int w = 0, h = 0;
    Graphics_Core::GetDesktopSize(&w, &h);
    EXPECT_EQ(w, 1280);  // the test server's screen
    EXPECT_EQ(h, 1024);
    // The full screen width still fits, but the height may be at most 924, which is 100 less than
    // the screen's 1024.
    EXPECT_TRUE(Graphics_Core::IsTooBigForWindowed(1280, 925));
    EXPECT_FALSE(Graphics_Core::IsTooBigForWindowed(1280, 924));
    Array<Array<int> >& first = Graphics_Core::GetAvailableResolutions();
    ASSERT_GE(first.Size(), 1);
    EXPECT_EQ(first[0][0], 1280);
    EXPECT_EQ(first[0][1], 1024);
    int size = first.Size();
    Array<Array<int> >& second = Graphics_Core::GetAvailableResolutions();
    // The second call must return the same array with the same size; a list filled again on each
    // call would grow.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Size(), size);
}

TEST_F(RenderPixelTest, PackageIconIsDecodedAndSet)
{
    // A start-up with an icon beside the package: decoded under the image-load lock and set.
    std::string home = testhome::Enter();
    std::string folder = home + "/package";
    mkdir(folder.c_str(), 0755);
    unsigned char rgba[16 * 16 * 4];
    std::memset(rgba, 200, sizeof(rgba));
    Graphics_Core::SaveImage_PNG((folder + "/icon.png").c_str(), rgba, 16, 16);
    OS_Core::SetPackageFolder((folder + "/").c_str());
    void* context = OS_Core::GetGLContext();
    // The core is already running from the suite's set-up, so this second start must keep the
    // context. The test checks that and the absence of OpenGL errors, not how the icon looks.
    Graphics_Core::Startup();
    EXPECT_EQ(OS_Core::GetGLContext(), context);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
