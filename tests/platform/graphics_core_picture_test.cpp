// Picture files through the graphics core: PNG writing and reading back, RGB and palette
// pictures widened to 4 bytes with alpha 255, JPEG through any of the three loaders, failures
// that leave the outputs alone, PNG and JPEG decodes running side by side on several threads,
// and the image-load lock that holds back the decodes of other formats.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_links.h"
#include "platform/platform_test_home.h"

namespace
{

// A file that cannot be opened gives an empty string, so callers check the length before they rely
// on the content.
std::string ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written out before the function returns.
void WriteBytes(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test enters the test home before it runs and builds its file names under it with Path, so
// no test writes beside the program.
class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    std::string Path(char const* name) const { return home + "/" + name; }
    // Writes an 8 x 8 JPEG of mid grey (128 in every channel) through SDL_image; false (with
    // IMG_GetError() saying why) when it cannot.
    static bool WriteGreyJpeg(std::string const& path)
    {
        SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        if (!grey) return false;
        // The fill covers whole rows, pitch x 8, padding included. It sets alpha to 128 as well,
        // which a JPEG does not store.
        std::memset(grey->pixels, 128, size_t(grey->pitch) * 8);
        bool const saved = IMG_SaveJPG(grey, path.c_str(), 95) == 0;
        // The answer is kept first, so the surface is released whether or not the save worked.
        SDL_FreeSurface(grey);
        return saved;
    }
    std::string home;
};

TEST_F(PictureTest, SavedPngReadsBackPacked)
{
    unsigned char rgba[3 * 2 * 4];
    // Gives 3, 13, 23 and so on up to 233: 24 different bytes that all fit, so a swapped channel
    // or row shows. The alphas run from 33 to 233, so an alpha forced to 255 would show too.
    for (int i = 0; i < 24; i++) rgba[i] = static_cast<unsigned char>(i * 10 + 3);
    std::string path = Path("three_by_two.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 3, 2);
    EXPECT_FALSE(OS_Core::DoesFileExist((path + ".part").c_str()));

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // One comparison over all 24 bytes also proves that the rows come back without gaps.
    EXPECT_EQ(std::memcmp(pixels, rgba, sizeof(rgba)), 0);
    // The loader hands over an array that the caller owns and releases with delete[].
    delete[] pixels;
}

TEST_F(PictureTest, DamagedAndOversizedPicturesAreRefusedByName)
{
    // A 64 x 64 picture of varied pixels, so that its compressed data is long enough to cut.
    std::vector<unsigned char> rgba(64 * 64 * 4);
    // The product is taken before the shift, and the cast keeps the low 8 bits: i = 1 gives 7919
    // >> 3 = 989, stored as 221.
    for (size_t i = 0; i < rgba.size(); i++) rgba[i] = static_cast<unsigned char>(i * 7919 >> 3);
    std::string whole = Path("whole.png");
    Graphics_Core::SaveImage_PNG(whole.c_str(), rgba.data(), 64, 64);
    std::string png = ReadBytes(whole);
    ASSERT_GT(png.size(), 200u);

    // The header says 20,000 x 20,000: refused before any pixel is decoded (a real file of that
    // size would cost 1.6 GB once decoded).
    std::string hugePng = png;
    // In a PNG, 8 bytes of signature and 8 of chunk length and type come before the width at 16
    // and the height at 20, both with the high byte first. 20000 becomes 0, 0, 78, 32. The
    // header's checksum is not brought up to date, so the size message expected below has to come
    // before any complaint about it.
    for (int at : {16, 20})
    {
        hugePng[at] = 0;
        hugePng[at + 1] = 0;
        hugePng[at + 2] = char(20000 >> 8);
        hugePng[at + 3] = char(20000 & 255);
    }
    // GIF keeps its sizes low byte first, so 20000 is written as 32, 78, the reverse of the PNG
    // and JPEG headers.
    std::string hugeGif = std::string("GIF89a") + char(20000 & 255) + char(20000 >> 8) +
                          char(20000 & 255) + char(20000 >> 8) + std::string(20, '\0');
    // The length of 13 is given because the text has zero bytes; without it the string would end
    // after the first four. It holds the start marker, a small segment of 4 bytes to be stepped
    // over, and the start of the frame header, up to where height and width follow.
    std::string hugeJpg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08", 13) +
                          char(20000 >> 8) + char(20000 & 255) + char(20000 >> 8) +
                          char(20000 & 255) + std::string(20, '\0');
    struct Case
    {
        // reason is compared as the start of the text after the file's name, so a case may give as
        // much or as little of the message as it can foresee.
        char const* name;
        std::string bytes;
        char const* reason;
    };
    Case const cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), "could not be decoded: the file ends early"},
        {"garbage.png", std::string(500, '\x5a'), "could not be decoded: "},
        {"empty.png", "", "could not be decoded: "},
        {"huge.png", hugePng,
         "is refused: 20000 x 20000 pixels is larger than the largest texture"},
        {"huge.gif", hugeGif, "is refused: 20000 x 20000 pixels"},
        {"huge.jpg", hugeJpg, "is refused: 20000 x 20000 pixels"},
        {"missing.png", "", "could not be opened"},
    };
    for (Case const& c : cases)
    {
        std::string path = Path(c.name);
        // This name is the one case without a file on disk, which tells "could not be opened"
        // apart from an empty file.
        if (std::string(c.name) != "missing.png") WriteBytes(path, c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        unsigned char* pixels = nullptr;
        // -1 is a value no picture has, so a width written during a failed load is noticed.
        int w = -1, h = -1;
        bool loaded = Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h);
        // Both captures end before the first check, so that the messages of failing checks reach
        // the console.
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(pixels, nullptr) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        // One line that names the file and says why, ending in a line break.
        EXPECT_EQ(out.rfind("Picture \"" + path + "\" " + c.reason, 0), 0u)
            << c.name << ": " << out;
        // Stops here on empty output, since back() must not be called on an empty string.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << c.name;
        // The PNG library's own complaint must not reach the error stream as well; the single line
        // on standard output is the whole report.
        EXPECT_EQ(err.find("libpng"), std::string::npos) << c.name << ": " << err;
    }
}

TEST_F(PictureTest, RgbPictureGetsOpaqueAlphaAndPackedRows)
{
    // 3 pixels of 3 bytes: the surface's rows are padded to 12 bytes.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    // Makes sure the padding is really there. With rows of exactly 9 bytes, a loader that ignored
    // the pitch would pass unnoticed.
    ASSERT_GT(rgb->pitch, 9);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            // Rows are stepped by the surface's pitch here, but by 3 x 4 bytes in the loaded
            // result below.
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
            // The last pixel, x = 2 and y = 1, is at (3 + 2) x 4 = byte 20 of 24.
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
    // The colours go into the palette the surface already owns; the pixels set below are indexes
    // into it.
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
    unsigned char* row0 = static_cast<unsigned char*>(indexed->pixels);
    // The second row starts one pitch on, which can be more than the 2 bytes a row uses.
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
    // A PNG goes through the JPG loader: the content decides how it is decoded, not the loader's
    // name. The indexes 0, 1 and 1, 0 come out as the two colours and then the same two swapped.
    ASSERT_TRUE(Graphics_Core::LoadImage_JPG(path.c_str(), &pixels, &w, &h));
    unsigned char const expected[16] = {200, 10, 20,  255, 5,   6,  250, 255,
                                        5,   6,  250, 255, 200, 10, 20,  255};
    EXPECT_EQ(std::memcmp(pixels, expected, 16), 0);
    delete[] pixels;
}

TEST_F(PictureTest, JpegLoadsThroughTheGifName)
{
    std::string path = Path("grey.jpg");
    ASSERT_TRUE(WriteGreyJpeg(path)) << IMG_GetError();

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_GIF(path.c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    // JPEG is lossy, so the grey may be off by up to 3. The alpha below must be exactly 255, since
    // the file has none of its own.
    EXPECT_NEAR(pixels[0], 128, 3);
    EXPECT_EQ(pixels[3], 255);
    delete[] pixels;
}

TEST_F(PictureTest, FailuresLeaveTheOutputsAlone)
{
    unsigned char sentinel = 0;
    // Points at a local variable, so a loader that stored a new pointer, or even null, would be
    // noticed. It is not memory to delete.
    unsigned char* pixels = &sentinel;
    int w = -7, h = -8;
    EXPECT_FALSE(Graphics_Core::LoadImage_PNG(Path("missing.png").c_str(), &pixels, &w, &h));
    std::string junk = Path("junk.png");
    // 13 is the length of the text without its closing zero.
    ASSERT_TRUE(OS_Core::WriteFile(junk.c_str(), "not a picture", 13));
    EXPECT_FALSE(Graphics_Core::LoadImage_PNG(junk.c_str(), &pixels, &w, &h));
    unsigned char const bytes[4] = {1, 2, 3, 4};
    // The decode from memory keeps the same rule: four bytes that are no picture leave all three
    // outputs alone.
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
    // size receives the file's length for the memory decode; the buffer belongs to this test and
    // is released with delete[].
    char* file = OS_Core::ReadFile(path.c_str(), &size);
    ASSERT_NE(file, nullptr);

    // Held here, yet the memory decode goes through.
    Graphics_Core::ImageLoadThreadLock();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    bool ok = Graphics_Core::LoadImageMem_PNG(reinterpret_cast<unsigned char*>(file), size, &pixels,
                                              &w, &h);
    // The lock is given back before the first check on the result, since an ASSERT that left the
    // test here would keep it held for the tests that follow.
    Graphics_Core::ImageLoadThreadUnlock();
    delete[] file;
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::memcmp(pixels, rgba, 4), 0);
    delete[] pixels;
}

TEST_F(PictureTest, PngAndJpegDecodesGoThroughWhileTheImageLoadLockIsHeld)
{
    unsigned char rgba[4] = {9, 9, 9, 255};
    std::string png = Path("free.png");
    Graphics_Core::SaveImage_PNG(png.c_str(), rgba, 1, 1);
    std::string jpg = Path("free.jpg");
    ASSERT_TRUE(WriteGreyJpeg(jpg)) << IMG_GetError();

    // Cleared by hand so that the check after the lock shows that taking it turned the flag on.
    Graphics_Core::gThreadsEnabled = false;
    Graphics_Core::ImageLoadThreadLock();
    // Taking the image-load lock also makes the graphics lock usable by threads.
    EXPECT_TRUE(Graphics_Core::gThreadsEnabled);
    // Cleared a second time, so that the last check of the test can be met by the decodes alone.
    Graphics_Core::gThreadsEnabled = false;
    std::atomic<int> decoded{0};
    // Loads one file and counts a success. pixels starts as null, so the delete[] does no harm
    // after a failed load.
    auto decode = [&](std::string const& path) {
        unsigned char* pixels = nullptr;
        int w, h;
        if (Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h)) decoded++;
        delete[] pixels;
    };
    std::thread a(decode, png);
    std::thread b(decode, jpg);
    // Waits up to about five seconds for both decodes while this thread still holds the lock.
    // Joining here would hang the test for good if a decode did wait for the lock; this way it
    // ends with a failed count.
    for (int i = 0; i < 5000 && decoded.load() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(decoded.load(), 2);
    // Released before the joins, so that a thread stuck on the lock can finish.
    Graphics_Core::ImageLoadThreadUnlock();
    a.join();
    b.join();
    // A decode without the lock still makes the graphics lock usable by its thread.
    EXPECT_TRUE(Graphics_Core::gThreadsEnabled);
}

TEST_F(PictureTest, OtherFormatsWaitForTheImageLoadLock)
{
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(bmp, nullptr);
    std::memset(bmp->pixels, 200, size_t(bmp->pitch) * 2);
    std::string path = Path("wait.bmp");
    ASSERT_EQ(SDL_SaveBMP(bmp, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(bmp);

    // Taken before the threads start, so neither can get in first.
    Graphics_Core::ImageLoadThreadLock();
    std::atomic<int> decoded{0};
    auto decode = [&] {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The checks run from left to right, so pixels[0] is read only after a load that worked
        // and gave the right size.
        if (Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h) && w == 2 && h == 2 &&
            pixels[0] == 200)
            decoded++;
        delete[] pixels;
    };
    std::thread a(decode);
    std::thread b(decode);
    // A decode that did not wait for the lock has 60 ms to finish and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(decoded.load(), 0);
    // The joins must come after this: both threads need the lock to finish. The final count of 2
    // shows that they were held back and not refused.
    Graphics_Core::ImageLoadThreadUnlock();
    a.join();
    b.join();
    EXPECT_EQ(decoded.load(), 2);
}

// Decodes on several threads at once give the same pixels as one at a time: pictures of both
// formats that decode without the lock, each decoded over and over by four threads, the hook
// seeing decodes overlap.
std::atomic<int> gDecodesNow{0};
// The highest value gDecodesNow has reached since the test last set both to 0.
std::atomic<int> gDecodesMost{0};
// Called at the start and at the end of a decode. The end just takes one off the count; the start
// adds one, updates the peak and may wait. The wait is at most 200 steps of 1 ms, so a decode with
// no partner goes on by itself.
void CountDecodes(char const*, bool starting)
{
    if (!starting)
    {
        gDecodesNow--;
        return;
    }
    // The increment returns this thread's own new value, which other threads cannot change before
    // it is compared.
    int now = ++gDecodesNow;
    int most = gDecodesMost.load();
    // A failed exchange loads the current peak into most and tries again. With now = 3 and most =
    // 1, if another thread stores 2 first, most becomes 2 and 3 is tried again; had it stored 4,
    // the loop would end.
    while (now > most && !gDecodesMost.compare_exchange_weak(most, now))
    {
    }
    // Until two decodes have been seen at once, wait a moment for a second one, so that
    // decodes that can overlap do overlap.
    for (int i = 0; i < 200 && gDecodesMost.load() < 2 && gDecodesNow.load() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(PictureTest, DecodesOnSeveralThreadsAtOnceMatchOneAtATime)
{
    std::vector<std::string> files;
    for (int f = 0; f < 4; f++)
    {
        // The widths are 96, 104, 112 and 120, so pixels from the wrong file would differ in size
        // as well as in content.
        int const w = 96 + 8 * f, h = 64;
        std::vector<unsigned char> rgba(size_t(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i++)
            rgba[i] = static_cast<unsigned char>((i * 7 + i / 3 * f) & 255);
        // The surface uses the vector's memory without copying it, so it must be freed while rgba
        // still exists, as it is at the end of each round.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        std::string base = Path(("many" + std::to_string(f)).c_str());
        ASSERT_EQ(IMG_SavePNG(surface, (base + ".png").c_str()), 0);
        ASSERT_EQ(IMG_SaveJPG(surface, (base + ".jpg").c_str(), 80), 0);
        SDL_FreeSurface(surface);
        files.push_back(base + ".png");
        files.push_back(base + ".jpg");
    }
    // A load that fails leaves pixels empty and both sizes 0, so it cannot equal a good result.
    struct Decoded
    {
        int w = 0, h = 0;
        std::vector<unsigned char> pixels;
    };
    auto decode = [](std::string const& path) {
        Decoded d;
        unsigned char* pixels = nullptr;
        if (Graphics_Core::LoadImage_JPG(path.c_str(), &pixels, &d.w, &d.h))
        {
            // The pixels are copied into the vector before the loader's array is released.
            d.pixels.assign(pixels, pixels + size_t(d.w) * d.h * 4);
            delete[] pixels;
        }
        return d;
    };
    // The reference results, decoded one after another on this thread before the hook is
    // installed, so the hook neither counts nor delays them.
    std::vector<Decoded> alone;
    for (std::string const& file : files)
    {
        alone.push_back(decode(file));
        ASSERT_FALSE(alone.back().pixels.empty()) << file;
    }

    // Both are globals; the test starts them at 0 so that the peak belongs to the threads below.
    gDecodesNow = 0;
    gDecodesMost = 0;
    struct Counter : PlatformGraphicsLink
    {
        void PictureDecoding(char const* path, bool starting) override
        {
            CountDecodes(path, starting);
        }
    } counter;
    // Installed before the first thread starts and taken out after the last has joined. counter is
    // a local object, so no decode may reach it once the test has returned.
    InstallPlatformGraphicsLink(&counter);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; round++)
                for (size_t i = 0; i < files.size(); i++)
                {
                    // Each thread starts three files further on: with 8 files they begin at 0, 3,
                    // 6 and 1, so different files and both formats are in work at the same time.
                    size_t f = (i + size_t(t) * 3) % files.size();
                    Decoded d = decode(files[f]);
                    // A difference is counted in an atomic and checked once after the joins, which
                    // leaves the threads free of test macros.
                    if (d.w != alone[f].w || d.h != alone[f].h || d.pixels != alone[f].pixels)
                        mismatches++;
                }
        });
    for (std::thread& thread : threads) thread.join();
    InstallPlatformGraphicsLink(nullptr);
    EXPECT_EQ(mismatches.load(), 0);
    // Without this, equal pixels would say nothing about decodes at the same time, as they could
    // all have run in turn.
    EXPECT_GE(gDecodesMost.load(), 2);
}

TEST_F(PictureTest, SaveRefusesBadArgumentsAndWritesNothing)
{
    unsigned char rgba[4] = {};
    std::string path = Path("nothing.png");
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, 0, 1);
    Graphics_Core::SaveImage_PNG(path.c_str(), nullptr, 1, 1);
    // The product of -1 and -1 is 1, so a test of the pixel count alone would let this through;
    // each side has to be checked.
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba, -1, -1);
    EXPECT_FALSE(OS_Core::DoesFileExist(path.c_str()));
    // A folder that does not exist: no file and no leftover.
    std::string nowhere = Path("no/such/folder/x.png");
    Graphics_Core::SaveImage_PNG(nowhere.c_str(), rgba, 1, 1);
    EXPECT_FALSE(OS_Core::DoesFileExist(nowhere.c_str()));
}

}  // namespace
