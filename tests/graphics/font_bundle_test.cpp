// A sheet made by the test (a page picture and its ".bundle" stream with a sprite record and a
// font record) loaded through the asset loader on worker threads, then drawn on a real OpenGL
// 3.2 core context, read back and compared. Runs only in the CTest that wraps the test program
// in xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere it is skipped. The scene is also written as
// a PNG into the folder named by BRINDLEMARK_ARTEFACTS, when set.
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
#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "graphics_recorder.h"
#include "image_test_support.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_picture.h"
#include "platform/os_window.h"
#include "platform/platform_test_display.h"
#include "sheet_loader_app_support.h"
#include "support/pixel_support.h"

namespace
{

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSheets = 12;

// The page: a white 6 x 10 glyph block for 'A' at (0, 0), a white 4 x 4 block for '?' at
// (8, 0), a green 16 x 16 square at (16, 0); everything else clear.
void WritePage(std::string const& path)
{
    int const w = 64, h = 32;
    std::vector<unsigned char> rgba(size_t(w) * h * 4, 0);
    auto fill = [&](int x0, int y0, int fw, int fh, unsigned char r, unsigned char g,
                    unsigned char b) {
        for (int y = y0; y < y0 + fh; ++y)
            for (int x = x0; x < x0 + fw; ++x)
            {
                unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
    };
    fill(0, 0, 6, 10, 255, 255, 255);
    fill(8, 0, 4, 4, 255, 255, 255);
    fill(16, 0, 16, 16, 0, 255, 0);
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba.data(), w, h);
}

AssetRecords::SpriteRecordFields FontBundlePiece(float x, float y, int w, int h)
{
    AssetRecords::SpriteRecordFields s;
    s.srcX = x;
    s.srcY = y;
    s.srcW = static_cast<float>(w);
    s.srcH = static_cast<float>(h);
    s.width = w;
    s.height = h;
    s.drawW = static_cast<float>(w);
    s.drawH = static_cast<float>(h);
    return s;
}

void WriteStream(std::string const& path)
{
    IOBuffer b;
    AssetRecords::AppendSpriteRecord(b, FontBundlePiece(16, 0, 16, 16));
    AssetRecords::FontRecordFields font;
    font.lineHeight = 12.0f;
    font.spaceAdvance = 4.0f;
    AssetRecords::GlyphEntry a;
    a.code = 'A';
    a.advance = 8.0f;
    a.xOffset = 3.0f;   // the 6-wide block starts at the pen
    a.yOffset = -5.0f;  // and ends on the pen's line
    a.sprite = FontBundlePiece(0, 0, 6, 10);
    AssetRecords::GlyphEntry q;
    q.code = '?';
    q.advance = 6.0f;
    q.xOffset = 2.0f;
    q.yOffset = -2.0f;
    q.sprite = FontBundlePiece(8, 0, 4, 4);
    font.glyphs = {a, q};
    AssetRecords::AppendFontRecord(b, font);
    imagetest::WriteBytes(path, std::string(b.GetData(), size_t(b.GetLength())));
}

// A sheet as the generated sheet classes make them: one sprite and one font.
class TestSheet : public SpriteBundle
{
public:
    void Load() override
    {
        OverrideTextureSize();
        if (!SpriteBundle::Load(String("FontSheet"), true)) return;
        LoadData(String("FontSheet"));
        if (!mData) return;
        mGreen.BundleLoad(0, mPages, *mData);
        mFont.BundleLoad(0, mPages, *mData);
        UnloadData();
        loadedOn = std::this_thread::get_id();
    }
    Sprite mGreen;
    Font mFont;
    std::thread::id loadedOn;
};

class SheetApp : public graphicstest::SheetLoaderApp
{
public:
    ~SheetApp() override { FinishLoading(); }
    void Load() override
    {
        auto* loader = static_cast<AssetLoader*>(mAssetLoader);
        for (TestSheet& sheet : sheets) loader->Add(&sheet);
    }
    void DrawLoadingScreen(int stage) override { stages.push_back(stage); }
    void LoadComplete() override { completeCalls++; }

    TestSheet sheets[kSheets];
    std::vector<int> stages;
    int completeCalls = 0;
};

int Green(std::vector<unsigned char> const& p, int x, int y)
{
    return p[(size_t(y) * kWidth + x) * 4 + 1];
}
int Red(std::vector<unsigned char> const& p, int x, int y)
{
    return p[(size_t(y) * kWidth + x) * 4];
}

class FontBundlePixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pixeltest::PixelSetup setup;
        setup.threading = true;
        sPixels = pixeltest::StartPixelGraphics(setup);
        if (!sPixels) return;
        sGraphics = &sPixels->graphics;
        // After the start-up, which points the package folder at the program's own.
        std::string images = imagetest::EnterImages();
        WritePage(images + "FontSheet.png");
        WriteStream(images + "FontSheet.bundle");
    }
    static void TearDownTestSuite()
    {
        pixeltest::StopPixelGraphics(sPixels);
        sGraphics = nullptr;
    }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        mSaved = gGraphicsPtr;
        gGraphicsPtr = sGraphics;
    }
    void TearDown() override
    {
        if (HaveTestDisplay()) gGraphicsPtr = mSaved;
    }

    static pixeltest::PixelGraphics* sPixels;
    static Graphics* sGraphics;
    Graphics* mSaved = nullptr;
};

pixeltest::PixelGraphics* FontBundlePixelTest::sPixels = nullptr;
Graphics* FontBundlePixelTest::sGraphics = nullptr;

TEST_F(FontBundlePixelTest, SheetsLoadOnWorkersAndDraw)
{
    SheetApp app;
    app.Go(false);
    auto* loader = static_cast<AssetLoader*>(app.mAssetLoader);
    ASSERT_NE(loader, nullptr);

    // Progress: 12 sheets and the closing null asset make 13; with n of them still listed the
    // bar stands at 1 - (n - 10) / 13 (full once ten or fewer remain), never goes back, and
    // ends full.
    std::vector<std::pair<int, float>> progress;
    float total = 0.0f;
    for (int i = 0; i < 20000 && !app.mLoadComplete; ++i)
    {
        sGraphics->ThreadLock(true);
        sGraphics->BeginRender();
        app.ThrottleUpdate();
        if (app.mAssetLoader)
        {
            progress.push_back({loader->GetListLength(), app.GetLoadComplete()});
            total = loader->mTotal;
        }
        if (app.mAssetLoader) loader->Draw();
        sGraphics->EndRender();
        sGraphics->ThreadLock(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(app.mLoadComplete);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(total, 13.0f);
    for (size_t i = 0; i < progress.size(); ++i)
    {
        int n = progress[i].first;
        float expected = n > 10 ? 1.0f - static_cast<float>(n - 10) / 13.0f : 1.0f;
        EXPECT_FLOAT_EQ(progress[i].second, expected) << n;
        if (i > 0) EXPECT_GE(progress[i].second, progress[i - 1].second);
    }
    EXPECT_EQ(app.GetLoadComplete(), 1.0f);
    EXPECT_EQ(app.completeCalls, 1);
    ASSERT_FALSE(app.stages.empty());
    EXPECT_EQ(app.stages.front(), 1);
    EXPECT_EQ(app.stages.back(), 2);

    for (TestSheet& sheet : app.sheets)
    {
        EXPECT_TRUE(sheet.mLoaded);
        EXPECT_NE(sheet.loadedOn, std::this_thread::get_id());  // loaded on a worker
        EXPECT_TRUE(sheet.mGreen.mLoaded);
        EXPECT_EQ(sheet.mFont.mLineHeight, 12.0f);
    }

    // Draw the first sheet's sprite and a text in its font, read back and compare.
    TestSheet& sheet = app.sheets[0];
    sGraphics->ThreadLock(true);
    sGraphics->BeginRender();
    sGraphics->Clear(0, 0, 0, 1);
    sGraphics->SetColor(1, 1, 1, 1);
    sheet.mGreen.Center(100, 100);
    sheet.mFont.Draw(StringUTF8("AZA"), 200, 300);
    sGraphics->FlushDrawBuffer();
    std::vector<unsigned char> pixels = ReadBack(kWidth, kHeight);
    sGraphics->EndRender();
    sGraphics->Show();
    sGraphics->ThreadLock(false);

    if (char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS"))
    {
        mkdir(folder, 0755);
        Graphics_Core::SaveImage_PNG((std::string(folder) + "/font_sheet.png").c_str(),
                                     pixels.data(), kWidth, kHeight);
    }

    // The green square: 16 x 16 centred on (100, 100).
    EXPECT_EQ(Green(pixels, 100, 100), 255);
    EXPECT_EQ(Red(pixels, 100, 100), 0);
    EXPECT_EQ(Green(pixels, 93, 93), 255);
    EXPECT_EQ(Green(pixels, 106, 106), 255);
    EXPECT_EQ(Green(pixels, 90, 100), 0);
    EXPECT_EQ(Green(pixels, 109, 100), 0);
    // 'A' from x 200 to 206, rows 290 to 300; then 'Z' draws the default glyph '?' (4 x 4,
    // x 208 to 212, rows 296 to 300); then the second 'A' at x 214.
    EXPECT_EQ(Red(pixels, 201, 291), 255);
    EXPECT_EQ(Red(pixels, 204, 298), 255);
    EXPECT_EQ(Red(pixels, 207, 295), 0);
    EXPECT_EQ(Red(pixels, 200, 288), 0);
    EXPECT_EQ(Red(pixels, 209, 298), 255);
    EXPECT_EQ(Red(pixels, 209, 294), 0);
    EXPECT_EQ(Red(pixels, 215, 295), 255);
    EXPECT_EQ(Red(pixels, 221, 295), 0);
    EXPECT_EQ(GetLastFontDrawPos().x, 222.0f);
}

}  // namespace
