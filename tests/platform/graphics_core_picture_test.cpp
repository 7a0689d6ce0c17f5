// Picture files through the graphics core: PNG writing and reading back, RGB and palette
// pictures widened to 4 bytes with alpha 255, JPEG through any of the three loaders, failures
// that leave the outputs alone, and the image-load lock that serialises decoding.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/graphics_core.h"
#include "platform/platform_test_home.h"

namespace
{

class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    std::string Path(char const* name) const { return home + "/" + name; }
    std::string home;
};

TEST_F(PictureTest, SavedPngReadsBackPacked)
{
    unsigned char rgba[3 * 2 * 4];
    for (int i = 0; i < 24; i++) rgba[i] = static_cast<unsigned char>(i * 10 + 3);
    std::string path = Path("three_by_two.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 3, 2);
    EXPECT_FALSE(OS_Core::DoesFileExist((path + ".part").c_str()));

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(pixels, rgba, sizeof(rgba)), 0);
    delete[] pixels;
}

TEST_F(PictureTest, RgbPictureGetsOpaqueAlphaAndPackedRows)
{
    // 3 pixels of 3 bytes: the surface's rows are padded to 12 bytes.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    ASSERT_GT(rgb->pitch, 9);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            unsigned char* p = static_cast<unsigned char*>(rgb->pixels) + y * rgb->pitch + x * 3;
            p[0] = static_cast<unsigned char>(10 * x + 1);
            p[1] = static_cast<unsigned char>(20 * y + 2);
            p[2] = 99;
        }
    std::string path = Path("rgb.png");
    ASSERT_EQ(IMG_SavePNG(rgb, path.c_str()), 0);
    SDL_FreeSurface(rgb);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            unsigned char const* p = pixels + (y * 3 + x) * 4;
            EXPECT_EQ(p[0], 10 * x + 1);
            EXPECT_EQ(p[1], 20 * y + 2);
            EXPECT_EQ(p[2], 99);
            EXPECT_EQ(p[3], 255);
        }
    delete[] pixels;
}

TEST_F(PictureTest, PalettePictureComesOutAsRgba)
{
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(indexed, nullptr);
    SDL_Color colours[2] = {{200, 10, 20, 255}, {5, 6, 250, 255}};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
    unsigned char* row0 = static_cast<unsigned char*>(indexed->pixels);
    unsigned char* row1 = row0 + indexed->pitch;
    row0[0] = 0;
    row0[1] = 1;
    row1[0] = 1;
    row1[1] = 0;
    std::string path = Path("palette.png");
    ASSERT_EQ(IMG_SavePNG(indexed, path.c_str()), 0);
    SDL_FreeSurface(indexed);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_JPG(path.c_str(), &pixels, &w, &h));
    unsigned char const expected[16] = {200, 10, 20,  255, 5,   6,  250, 255,
                                        5,   6,  250, 255, 200, 10, 20,  255};
    EXPECT_EQ(std::memcmp(pixels, expected, 16), 0);
    delete[] pixels;
}

TEST_F(PictureTest, JpegLoadsThroughTheGifName)
{
    SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(grey, nullptr);
    std::memset(grey->pixels, 128, size_t(grey->pitch) * 8);
    std::string path = Path("grey.jpg");
    ASSERT_EQ(IMG_SaveJPG(grey, path.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(grey);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_GIF(path.c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_NEAR(pixels[0], 128, 3);
    EXPECT_EQ(pixels[3], 255);
    delete[] pixels;
}

TEST_F(PictureTest, FailuresLeaveTheOutputsAlone)
{
    unsigned char sentinel = 0;
    unsigned char* pixels = &sentinel;
    int w = -7, h = -8;
    EXPECT_FALSE(Graphics_Core::LoadImage_PNG(Path("missing.png").c_str(), &pixels, &w, &h));
    std::string junk = Path("junk.png");
    ASSERT_TRUE(OS_Core::WriteFile(junk.c_str(), "not a picture", 13));
    EXPECT_FALSE(Graphics_Core::LoadImage_PNG(junk.c_str(), &pixels, &w, &h));
    unsigned char const bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Graphics_Core::LoadImageMem_PNG(bytes, 4, &pixels, &w, &h));
    EXPECT_EQ(pixels, &sentinel);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -8);
}

TEST_F(PictureTest, MemoryImageDecodesWithoutTheLock)
{
    unsigned char rgba[4] = {1, 2, 3, 4};
    std::string path = Path("one.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 1, 1);
    int size = 0;
    char* file = OS_Core::ReadFile(path.c_str(), &size);
    ASSERT_NE(file, nullptr);

    // Held here, yet the memory decode goes through.
    Graphics_Core::ImageLoadThreadLock();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    bool ok = Graphics_Core::LoadImageMem_PNG(reinterpret_cast<unsigned char*>(file), size, &pixels,
                                              &w, &h);
    Graphics_Core::ImageLoadThreadUnlock();
    delete[] file;
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::memcmp(pixels, rgba, 4), 0);
    delete[] pixels;
}

TEST_F(PictureTest, FileDecodesWaitForTheImageLoadLock)
{
    unsigned char rgba[4] = {9, 9, 9, 255};
    std::string path = Path("wait.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 1, 1);

    Graphics_Core::ImageLoadThreadLock();
    // Taking the image-load lock also makes the graphics lock usable by threads.
    EXPECT_TRUE(Graphics_Core::gThreadsEnabled);
    std::atomic<int> decoded{0};
    std::thread a(
        [&]
        {
            unsigned char* pixels = nullptr;
            int w, h;
            if (Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h)) decoded++;
            delete[] pixels;
        });
    std::thread b(
        [&]
        {
            unsigned char* pixels = nullptr;
            int w, h;
            if (Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h)) decoded++;
            delete[] pixels;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(decoded.load(), 0);
    Graphics_Core::ImageLoadThreadUnlock();
    a.join();
    b.join();
    EXPECT_EQ(decoded.load(), 2);
}

TEST_F(PictureTest, SaveRefusesBadArgumentsAndWritesNothing)
{
    unsigned char rgba[4] = {};
    std::string path = Path("nothing.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 0, 1);
    Graphics_Core::SaveImage_PNG(path.c_str(), nullptr, 1, 1);
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, -1, -1);
    EXPECT_FALSE(OS_Core::DoesFileExist(path.c_str()));
    // A folder that does not exist: no file and no leftover.
    std::string nowhere = Path("no/such/folder/x.png");
    Graphics_Core::SaveImage_PNG(nowhere.c_str(), rgba, 1, 1);
    EXPECT_FALSE(OS_Core::DoesFileExist(nowhere.c_str()));
}

}  // namespace
