// Sprites on a real OpenGL 3.2 core context: sprites drawn into a render target through Graphics,
// read back and compared; RenderToSprite exports that write the target's real pixels; a sheet
// written to files, loaded through the asset loader on its worker threads, drawn and read back.
// These run only in the CTest that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB);
// elsewhere they are skipped. Each scene is also written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/image_test_support.h"
#include "graphics/sprite_test_support.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_rendertosprite.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "tests/app/loading_app_support.h"

namespace
{

constexpr int kSpritePixelWidth = 800;
constexpr int kSpritePixelHeight = 600;

struct SpritePixelRgba
{
    int r, g, b, a;
};

// A picture of four w x h quadrants: red, green (top), blue, white (bottom).
void Quadrants(Image& image, int w, int h)
{
    image.MakeBlank(w * 2, h * 2);
    for (int y = 0; y < h * 2; y++)
    {
        for (int x = 0; x < w * 2; x++)
        {
            unsigned char* p = image.GetPixelPtr(x, y);
            bool right = x >= w, bottom = y >= h;
            p[0] =
                static_cast<unsigned char>(!bottom && !right ? 255 : (bottom && right ? 255 : 0));
            p[1] = static_cast<unsigned char>(!bottom && right ? 255 : (bottom && right ? 255 : 0));
            p[2] = static_cast<unsigned char>(bottom ? 255 : 0);
            p[3] = 255;
        }
    }
}

// Target pixels as the platform hands them over (top row first).
struct Readback
{
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    SpritePixelRgba At(int x, int y) const
    {
        unsigned char const* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Readback FromTarget(unsigned char const* pixels, int w, int h)
{
    Readback r;
    r.w = w;
    r.h = h;
    r.px.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    return r;
}

void Save(char const* name, Readback const& r)
{
    char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
    if (!folder || !*folder) return;
    mkdir(folder, 0755);
    std::string path = std::string(folder) + "/" + name + ".png";
    Graphics_Core::SaveImage_PNG(path.c_str(), const_cast<unsigned char*>(r.px.data()), r.w, r.h);
}

void ExpectColour(SpritePixelRgba got, SpritePixelRgba want, int tolerance,
                  std::string const& where)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

constexpr SpritePixelRgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

// A platform link that never asks to quit and sleeps for real.
class QuietPlatform : public AppPlatformLink
{
public:
    void Pump() override {}
    bool WantShutdown() override { return false; }
    void RequestShutdown() override {}
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class SpritePixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kSpritePixelWidth, kSpritePixelHeight, true);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        gMath.Go();
        dir = imagetest::EnterImages();
        graphics = std::make_unique<Graphics>(nullptr, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        graphics->SetPageSize(kSpritePixelWidth, kSpritePixelHeight);
        graphics->BeginRender();
    }
    void TearDown() override
    {
        if (!HaveTestDisplay()) return;
        graphics->EndRender();
        gGraphicsPtr = previous;
    }

    Graphics& G() { return *graphics; }

    GraphicsSettingsLink settings;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
    std::string dir;
};

TEST_F(SpritePixelTest, SpritesDrawnIntoATargetReadBack)
{
    App app;
    Image picture;
    Quadrants(picture, 4, 4);  // 8 x 8
    Sprite whole;
    whole.Load(picture, 8888, true);

    // A page whose right half holds the quadrant picture at 2x: a piece cut from it.
    Image pageImage;
    Quadrants(pageImage, 16, 16);  // 32 x 32
    int page = G().LoadTexture(pageImage);
    Sprite piece;
    piece.ManualLoad(page, ZarnRect(16, 0, 16, 16), 16, 16, 16, 16, 0, 0, false);  // green

    RenderToSprite target;
    target.Go(64, 48, true, true);
    ASSERT_TRUE(target.mLoaded);
    target.GoLive(true);
    G().RenderTo(target);
    G().Clear(0, 0, 0, 0);
    G().SetColor(1, 1, 1, 1);
    whole.Draw(0, 0);                  // 0..8 x 0..8
    whole.DrawScaled(32, 24, 2.0f);    // centred: 24..40 x 16..32
    piece.Draw(44, 0);                 // 44..60 x 0..16
    whole.DrawFlipped(56, 40, -1, 1);  // mirrored: 52..60 x 36..44
    unsigned char* pixels = G().GetRenderToPixels();
    ASSERT_NE(pixels, nullptr);
    Readback r = FromTarget(pixels, 64, 48);
    G().RenderTo();
    Save("sprites_into_target", r);

    ExpectColour(r.At(1, 1), kRed, 2, "plain draw, top-left quadrant");
    ExpectColour(r.At(6, 1), kGreen, 2, "plain draw, top-right quadrant");
    ExpectColour(r.At(1, 6), kBlue, 2, "plain draw, bottom-left quadrant");
    ExpectColour(r.At(6, 6), kWhite, 2, "plain draw, bottom-right quadrant");
    ExpectColour(r.At(10, 10), kClear, 0, "outside every sprite");
    ExpectColour(r.At(26, 18), kRed, 2, "scaled draw, top-left");
    ExpectColour(r.At(38, 30), kWhite, 2, "scaled draw, bottom-right");
    ExpectColour(r.At(23, 18), kClear, 0, "left of the scaled draw");
    ExpectColour(r.At(46, 2), kGreen, 2, "page piece");
    ExpectColour(r.At(58, 14), kGreen, 2, "page piece, far corner");
    ExpectColour(r.At(53, 37), kGreen, 2, "mirrored: green on the left");
    ExpectColour(r.At(59, 37), kRed, 2, "mirrored: red on the right");
    G().UnloadTexture(page);
}

TEST_F(SpritePixelTest, RenderToSpriteExportsWriteTheRealPixels)
{
    App app;
    Image picture;
    Quadrants(picture, 8, 8);  // 16 x 16
    RenderToSprite target;
    target.Go(16, 16, true, true);
    target.Import(picture);

    Image exported;
    ASSERT_TRUE(target.Export(exported));
    ASSERT_EQ(exported.mWidth, 16);
    ASSERT_EQ(exported.mHeight, 16);
    auto at = [&](Image& im, int x, int y) {
        unsigned char* p = im.GetPixelPtr(x, y);
        return SpritePixelRgba{p[0], p[1], p[2], p[3]};
    };
    ExpectColour(at(exported, 2, 2), kRed, 2, "export, top-left");
    ExpectColour(at(exported, 13, 2), kGreen, 2, "export, top-right");
    ExpectColour(at(exported, 2, 13), kBlue, 2, "export, bottom-left");
    ExpectColour(at(exported, 13, 13), kWhite, 2, "export, bottom-right");

    target.ExportPNG("images://exported_target");
    Image back;
    ASSERT_TRUE(back.Load("images://exported_target"));
    ASSERT_EQ(back.mWidth, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(std::memcmp(back.GetPixelPtr(x, y), exported.GetPixelPtr(x, y), 4), 0)
                << x << "," << y;

    // The GIF holds the same four colours exactly.
    target.ExportGIF("images://exported_target.gif");
    Image gif;
    ASSERT_TRUE(gif.Load("images://exported_target.gif"));
    ASSERT_EQ(gif.mWidth, 16);
    ASSERT_EQ(gif.mHeight, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(std::memcmp(gif.GetPixelPtr(x, y), exported.GetPixelPtr(x, y), 4), 0)
                << "gif " << x << "," << y;

    // The JPEG (quality 90) holds them within the loss of the format, red still red.
    target.ExportJPG("images://exported_target.jpg");
    Image jpg;
    ASSERT_TRUE(jpg.Load("images://exported_target.jpg"));
    ASSERT_EQ(jpg.mWidth, 16);
    ASSERT_EQ(jpg.mHeight, 16);
    ExpectColour(at(jpg, 2, 2), kRed, 12, "jpeg, top-left");
    ExpectColour(at(jpg, 13, 2), kGreen, 12, "jpeg, top-right");
    ExpectColour(at(jpg, 2, 13), kBlue, 12, "jpeg, bottom-left");
    ExpectColour(at(jpg, 13, 13), kWhite, 12, "jpeg, bottom-right");

    // A target made without a read-back copy has no pixels to export: no file is written.
    RenderToSprite blind;
    blind.Go(4, 4, true, false);
    blind.ExportPNG("images://blind_target");
    blind.ExportGIF("images://blind_target.gif");
    blind.ExportJPG("images://blind_target.jpg");
    EXPECT_FALSE(imagetest::FileExists(dir + "blind_target.png"));
    EXPECT_FALSE(imagetest::FileExists(dir + "blind_target.gif"));
    EXPECT_FALSE(imagetest::FileExists(dir + "blind_target.jpg"));
}

// The sheet the loader test loads: two pages, a sprite from each and an array of four.
class PixelSheet : public SpriteBundle
{
public:
    void Load() override
    {
        OverrideTextureSize();
        if (!SpriteBundle::Load("PixelSheet", true)) return;
        LoadData("PixelSheet");
        if (!mData) return;
        mRed.BundleLoad(0, mPages, *mData);
        mBlue.BundleLoad(0, mPages, *mData);
        mQuarters.GuaranteeSize(4, true);
        for (int i = 0; i < 4; i++) mQuarters[i].BundleLoad(0, mPages, *mData);
        UnloadData();
        loaderThread = std::this_thread::get_id();
    }
    Sprite mRed;
    Sprite mBlue;
    Array<Sprite> mQuarters;
    std::thread::id loaderThread;
};

class LoadingApp : public apptest::LoadingApp<App>
{
public:
    LoadingApp()
    {
        SetPlatformLink(&platform);
        SetLoaderLink(&link);
    }
    ~LoadingApp() override
    {
        FinishLoading();
        SetPlatformLink(nullptr);
    }
    void Load() override { static_cast<AssetLoader*>(mAssetLoader)->Add(sheet); }
    void LoadComplete() override { progressAtCompletion = GetLoadComplete(); }

    QuietPlatform platform;
    GraphicsAssetLoaderLink link;
    PixelSheet* sheet = nullptr;
    float progressAtCompletion = -1.0f;
};

TEST_F(SpritePixelTest, SheetLoadedThroughTheAssetLoaderDrawsItsPixels)
{
    // Page 0: the quadrant picture (32 x 32); page 1: solid blue (8 x 8).
    Image page0, page1;
    Quadrants(page0, 16, 16);
    imagetest::Fill(page1, 8, 8, 0, 0, 255, 255);
    page0.ExportPNG("images://PixelSheet");
    page1.ExportPNG("images://PixelSheet-1");
    IOBuffer stream;
    spritetest::WriteRecord(stream, spritetest::Piece(0, 0, 0, 16, 16));  // red
    spritetest::WriteRecord(stream, spritetest::Piece(1, 0, 0, 8, 8));    // blue
    for (int i = 0; i < 4; i++)
        spritetest::WriteRecord(stream,
                                spritetest::Piece(0, 16.0f * (i % 2), 16.0f * (i / 2), 16, 16));
    stream.CommitFile("images://PixelSheet.bundle");

    PixelSheet sheet;
    {
        LoadingApp app;
        app.sheet = &sheet;
        app.Go(false);
        ASSERT_TRUE(app.RunUntilComplete());
        EXPECT_EQ(app.progressAtCompletion, 1.0f);
        EXPECT_NE(sheet.loaderThread, std::this_thread::get_id());  // a worker loaded it
        ASSERT_EQ(sheet.mPages.Size(), 2);
        ASSERT_TRUE(sheet.mRed.mLoaded);
        ASSERT_TRUE(sheet.mBlue.mLoaded);
        EXPECT_EQ(sheet.mQuarters.Size(), 4);

        RenderToSprite target;
        target.Go(80, 20, true, true);
        target.GoLive(true);
        G().RenderTo(target);
        G().Clear(0, 0, 0, 0);
        sheet.mRed.Draw(0, 0);
        sheet.mBlue.Draw(20, 0);
        for (int i = 0; i < 4; i++) sheet.mQuarters[i].Draw(32.0f + 12.0f * i, 0);
        // Drawing past the array's end draws nothing and does not grow it.
        sheet.mQuarters[9].Draw(0, 0);
        unsigned char* pixels = G().GetRenderToPixels();
        ASSERT_NE(pixels, nullptr);
        Readback r = FromTarget(pixels, 80, 20);
        G().RenderTo();
        Save("sheet_through_loader", r);

        EXPECT_EQ(sheet.mQuarters.Size(), 4);
        ExpectColour(r.At(8, 8), kRed, 2, "red sprite");
        ExpectColour(r.At(24, 4), kBlue, 2, "blue sprite of page 1");
        ExpectColour(r.At(18, 18), kClear, 0, "between the sprites");
        // The quarters overlap by 4 pixels; sample the part each keeps on top.
        ExpectColour(r.At(34, 8), kRed, 2, "quarter 0");
        ExpectColour(r.At(46, 8), kGreen, 2, "quarter 1");
        ExpectColour(r.At(58, 8), kBlue, 2, "quarter 2");
        ExpectColour(r.At(75, 8), kWhite, 2, "quarter 3");
        sheet.Unload(true);
    }
}

}  // namespace
