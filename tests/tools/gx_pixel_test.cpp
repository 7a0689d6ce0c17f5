// The debug draw list on a real OpenGL 3.2 core context: one record of each kind drawn over a
// 3D camera, read back and checked where each record must show; the frame is written as a PNG
// into the folder named by BRINDLEMARK_ARTEFACTS. Runs only in the CTest that wraps the program
// in xvfb-run; elsewhere it is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_graphics_corelink.h"
#include "platform/graphics_core.h"
#include "platform/platform_test_display.h"
#include "tools/zarn_gx.h"

namespace
{

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Rgb
{
    int r, g, b;
};

Rgb At(std::vector<unsigned char> const& pixels, float x, float y)
{
    int ix = static_cast<int>(x);
    int iy = static_cast<int>(y);
    unsigned char const* p = &pixels[(size_t(iy) * kWidth + ix) * 4];
    return {p[0], p[1], p[2]};
}

void ExpectColour(std::vector<unsigned char> const& pixels, float x, float y, Rgb want,
                  char const* what)
{
    Rgb got = At(pixels, x, y);
    EXPECT_NEAR(got.r, want.r, 8) << what << " at " << x << ", " << y;
    EXPECT_NEAR(got.g, want.g, 8) << what << " at " << x << ", " << y;
    EXPECT_NEAR(got.b, want.b, 8) << what << " at " << x << ", " << y;
}

void SaveFrame(char const* name, std::vector<unsigned char>& pixels)
{
    char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
    if (!folder || !*folder) return;
    mkdir(folder, 0755);
    std::string path = std::string(folder) + "/" + name + ".png";
    Graphics_Core::SaveImage_PNG(path.c_str(), pixels.data(), kWidth, kHeight);
}

Rgb const kBackground{20, 30, 40};

// The temporary font starts without glyphs; the labels get one white 8 x 12 block per letter,
// advancing 10, standing on the pen's line.
void GiveTheTemporaryFontBlockLetters(Graphics& g)
{
    Image block;
    block.MakeBlank(8, 12);
    std::memset(block.mPixels, 255, 8 * 12 * 4);
    int texture = g.LoadTexture(block);
    Font& font = g.TempFont();
    for (int code = 'a'; code <= 'z'; code++)
        font.SetupCharacter(code, 10, ZarnPoint(4, -6), texture, ZarnRect(0, 0, 8, 12), 8, 12, 8,
                            12, 0, 0);
    font.mLineHeight = 12;
    font.mTopOffset = 12;
}

class GXPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kWidth, kHeight, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        graphics = std::make_unique<Graphics>(nullptr, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        graphics->SetPageSize(kWidth, kHeight);
        graphics->BeginRender();
        // A camera 10 units in front of the origin; the list is drawn over the 2D page.
        graphics->RequestZ(1.0f, 100.0f);
        graphics->Go3D(Vector(0, 0, -10), Vector(0, 0, 0), Vector(0, 1, 0), 60.0f);
        graphics->Go2D();
        graphics->Clear(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
    }
    void TearDown() override
    {
        if (!graphics) return;
        gGraphicsPtr = previous;
        graphics.reset();
    }

    // Draws the list, ends the frame and reads the window back.
    std::vector<unsigned char> Frame(GX& gx)
    {
        gx.Draw();
        graphics->EndRender();
        return ReadBack(kWidth, kHeight);
    }

    GraphicsSettingsLink settings;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};

TEST_F(GXPixelTest, EachRecordKindShowsWhereItBelongs)
{
    Graphics& g = *graphics;
    GiveTheTemporaryFontBlockLetters(g);
    GX gx;
    Color const green(0, 1, 0, 1), red(1, 0, 0, 1), yellow(1, 1, 0, 1), cyan(0, 1, 1, 1);
    Color const magenta(1, 0, 1, 1), white(1, 1, 1, 1), blue(0, 0, 1, 1), orange(1, 0.5f, 0, 1);
    // Screen records along the top.
    gx.AddPoint(ZarnPoint(60, 60), green, 16);
    gx.AddLine(ZarnPoint(100, 60), ZarnPoint(200, 60), red, 6);
    gx.AddTri(ZarnPoint(240, 20), ZarnPoint(320, 20), ZarnPoint(240, 100), yellow, 4);
    gx.AddFilledTri(ZarnPoint(360, 20), ZarnPoint(460, 20), ZarnPoint(360, 100), cyan, 1);
    gx.AddText(ZarnPoint(560, 60), String("label"), white, blue);
    // World records below, projected through the camera.
    Vector const point3D(-5, -1, 0);
    gx.AddPoint3D(point3D, green, 16);
    gx.AddLine3D(Vector(-4, -1, 0), Vector(-2, -1, 0), red, 6);
    gx.AddDirLine3D(Vector(-4, -2, 0), Vector(-2, -2, 0), red, blue, 8);
    gx.AddTri3D(Vector(-1, -1, 0), Vector(1, -1, 0), Vector(-1, -3, 0), yellow, 4);
    gx.AddFilledTri3D(Vector(2, -1, 0), Vector(4, -1, 0), Vector(2, -3, 0), cyan, 1);
    gx.AddText3D(Vector(5, -1, 0), String("world"), white, magenta);
    // The plane lies where this core's camera gives depths inside the requested range (its
    // square is drawn at its projected depth).
    gx.AddPlane3D(Vector(3, 3, -20), Vector(0, 0, -1), orange, 3);
    gx.AddCube(CubeT<float>(2, 1, -1, 2, 2, 2), white, 2);
    ASSERT_EQ(gx.mShapes.GetCount(), 12 + 12);  // twelve kinds and the box's edges

    std::vector<unsigned char> frame = Frame(gx);
    SaveFrame("gx_debug_draw", frame);

    ExpectColour(frame, 60, 60, {0, 255, 0}, "point");
    ExpectColour(frame, 150, 60, {255, 0, 0}, "line");
    ExpectColour(frame, 280, 20, {255, 255, 0}, "triangle's top edge");
    ExpectColour(frame, 270, 50, kBackground, "inside the triangle outline");
    ExpectColour(frame, 380, 40, {0, 255, 255}, "filled triangle");
    ExpectColour(frame, 560, 66, {0, 0, 255}, "label box under its text");
    ExpectColour(frame, 560, 54, {255, 255, 255}, "label text, centred on its position");

    auto projected = [&](Vector v) { return g.Project3D(v); };
    Vector p = projected(point3D);
    ExpectColour(frame, p.x, p.y, {0, 255, 0}, "3D point");
    Vector a = projected(Vector(-3, -1, 0));
    ExpectColour(frame, a.x, a.y, {255, 0, 0}, "3D line");
    Vector s = projected(Vector(-3.9f, -2, 0));
    Vector e = projected(Vector(-2.1f, -2, 0));
    Rgb start = At(frame, s.x, s.y), end = At(frame, e.x, e.y);
    EXPECT_GT(start.r, 200) << "direction line starts red";
    EXPECT_GT(end.b, 200) << "direction line ends blue";
    Vector edge = projected(Vector(0, -1, 0));
    ExpectColour(frame, edge.x, edge.y, {255, 255, 0}, "3D triangle's edge");
    Vector inside = projected(Vector(2.5f, -1.5f, 0));
    ExpectColour(frame, inside.x, inside.y, {0, 255, 255}, "3D filled triangle");
    Vector label = projected(Vector(5, -1, 0));
    ExpectColour(frame, label.x, label.y + 8, {255, 0, 255}, "3D label box under its text");
    ExpectColour(frame, label.x, label.y, {255, 255, 255}, "3D label text, 5 below the point");
    // The plane: its square at half alpha over the background, its normal line opaque.
    Vector plane = projected(Vector(3.35f, 3, -20));
    ExpectColour(frame, plane.x, plane.y,
                 {(255 + kBackground.r) / 2, (128 + kBackground.g) / 2, kBackground.b / 2},
                 "plane's square");
    Vector cornerEdge = projected(Vector(3, 1, -1));
    ExpectColour(frame, cornerEdge.x, cornerEdge.y, {255, 255, 255}, "box edge");
}

TEST_F(GXPixelTest, AnEmptyListDrawsNothing)
{
    GX gx;
    std::vector<unsigned char> frame = Frame(gx);
    for (int y = 0; y < kHeight; y += 37)
        for (int x = 0; x < kWidth; x += 41) ExpectColour(frame, x, y, kBackground, "empty list");
}

}  // namespace
