// PNG decoding: every layout of PNG file decodes to the same red, green, blue, alpha bytes that
// SDL2_image's general loader makes of it, whichever decoding path the picture code takes, and
// broken files fail without touching the outputs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/platform_test_home.h"

namespace
{

// Describes one kind of PNG file for WritePng; colourType and interlace take libpng's own
// constants.
struct Layout
{
    char const* name;
    int colourType;
    // Bits per sample, not per pixel.
    int depth;
    int interlace;
    bool transparentEntry;  // palettes: entry 1 gets alpha 0 (a tRNS chunk)
};

// Samples per pixel, from which WritePng works out the length of a row. A palette pixel is a
// single index.
int Channels(int colourType)
{
    switch (colourType)
    {
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;  // grey, palette
    }
}

// Writes a w x h file of the layout whose samples follow a fixed pattern.
bool WritePng(std::string const& path, Layout const& layout, int w, int h)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so a failure in the calls below ends
    // in this cleanup and returns false.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, layout.depth, layout.colourType, layout.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 200, 30}, {40, 50, 250}};
    // Gives alpha to entries 0 and 1 only; palette entries past the end of this list count as
    // opaque.
    png_byte alpha[2] = {255, 0};
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_PLTE(png, info, palette, 4);
        if (layout.transparentEntry) png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_write_info(png, info);
    int bytesPerSample = layout.depth == 16 ? 2 : 1;
    // At depths below 8 this is more than libpng reads: a row of 7 grey samples at depth 4 gets 7
    // bytes, of which 4 are used.
    size_t rowBytes = static_cast<size_t>(w) * Channels(layout.colourType) * bytesPerSample;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers(h);
    for (int y = 0; y < h; y++)
    {
        // Palette bytes stay within 0 to 3, so each one names an existing entry. Other bytes vary
        // along the row and between rows: byte 1 of row 2 is 37 + 22 + 5 = 64.
        for (size_t i = 0; i < rowBytes; i++)
            rows[y][i] = static_cast<png_byte>(layout.colourType == PNG_COLOR_TYPE_PALETTE
                                                   ? (i + y) % 4
                                                   : (i * 37 + y * 11 + 5) % 256);
        // The pointers stay valid because rows is not resized after this.
        pointers[y] = rows[y].data();
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a failed write can show up only here.
    return std::fclose(file) == 0;
}

// What SDL2_image's general loader makes of the file, as packed RGBA rows.
std::vector<unsigned char> GeneralDecode(std::string const& path, int* w, int* h)
{
    // An empty result means that loading or converting failed; w and h are then left unchanged.
    std::vector<unsigned char> out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    // RGBA32 means red, green, blue, alpha in memory order on any byte order, which lets the test
    // compare plain bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    *w = rgba->w;
    *h = rgba->h;
    out.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // Copied row by row because a surface row may be padded: pitch can be larger than four bytes
    // times the width.
    for (int y = 0; y < rgba->h; y++)
        std::memcpy(
            out.data() + static_cast<size_t>(y) * rgba->w * 4,
            static_cast<unsigned char const*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

class PicturePngTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    std::string Path(std::string const& name) const { return home + "/" + name; }
    std::string home;
};

// Writes each layout in each size, decodes it both with GeneralDecode and with LoadImage_PNG, and
// expects identical bytes.
TEST_F(PicturePngTest, EveryLayoutDecodesAsTheGeneralLoaderDoes)
{
    Layout const layouts[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false},
        {"rgba8_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false},
        {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, PNG_INTERLACE_NONE, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, false},
        {"palette_transparent", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, true},
    };
    // The width of 7 leaves a half-used byte at the end of a row at depth 4, and a single pixel
    // leaves most interlace passes empty.
    int const sizes[][2] = {{1, 1}, {7, 5}, {64, 33}};
    for (Layout const& layout : layouts)
        for (auto const& size : sizes)
        {
            std::string path = Path(std::string(layout.name) + "_" + std::to_string(size[0]) + "x" +
                                    std::to_string(size[1]) + ".png");
            SCOPED_TRACE(path);
            ASSERT_TRUE(WritePng(path, layout, size[0], size[1]));
            int ew = 0, eh = 0;
            std::vector<unsigned char> expected = GeneralDecode(path, &ew, &eh);
            ASSERT_FALSE(expected.empty()) << IMG_GetError();
            unsigned char* pixels = nullptr;
            int w = 0, h = 0;
            ASSERT_TRUE(Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h));
            EXPECT_EQ(w, size[0]);
            EXPECT_EQ(h, size[1]);
            // The sizes must agree before the comparison below, whose length comes from the
            // expected picture; a smaller decoded picture would be read past its end.
            ASSERT_EQ(ew, w);
            ASSERT_EQ(eh, h);
            EXPECT_EQ(std::memcmp(pixels, expected.data(), expected.size()), 0);
            // The caller owns the decoded pixels, which are released with the array form of
            // delete.
            delete[] pixels;
        }
}

// Damages a good RGBA file in several ways and uses the general loader as the judge of whether
// each result still counts as readable.
TEST_F(PicturePngTest, BrokenFilesFailAndLeaveTheOutputsAlone)
{
    Layout const rgba = {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE, false};
    Layout const rgb = {"rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false};
    std::string whole = Path("whole.png");
    ASSERT_TRUE(WritePng(whole, rgba, 40, 40));
    std::string wholeRgb = Path("whole_rgb.png");
    ASSERT_TRUE(WritePng(wholeRgb, rgb, 40, 40));
    std::vector<char> bytes, bytesRgb;
    {
        FILE* file = std::fopen(whole.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        int c;
        while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<char>(c));
        std::fclose(file);
    }
    struct Damage
    {
        char const* name;
        size_t keep;  // bytes kept from the start
        long flip;    // byte whose bits are inverted (-1 none)
    };
    // The offsets follow the PNG layout. The signature takes 8 bytes, so keeping 5 cuts into it.
    // The header chunk has 4 bytes of length, 4 of type and 13 of data, so its checksum starts at
    // 8 + 4 + 4 + 13 = 29, and keeping 20 bytes stops inside its data. The closing chunk is 12
    // bytes long, so dropping 12 removes just that chunk.
    Damage const damages[] = {
        {"cut_in_signature", 5, -1},
        {"cut_in_header", 20, -1},
        {"cut_in_pixels", bytes.size() / 2, -1},
        {"cut_before_end", bytes.size() - 12, -1},
        {"header_checksum", bytes.size(), 29},
        {"pixel_data", bytes.size(), static_cast<long>(bytes.size() / 2)},
    };
    for (Damage const& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        std::vector<char> broken(bytes.begin(), bytes.begin() + damage.keep);
        // Inverting all bits guarantees that the byte changes, whatever its value was.
        if (damage.flip >= 0) broken[damage.flip] = static_cast<char>(~broken[damage.flip]);
        std::string path = Path(std::string(damage.name) + ".png");
        ASSERT_TRUE(
            OS_Core::WriteFile(path.c_str(), broken.data(), static_cast<int>(broken.size())));
        int ew = 0, eh = 0;
        // Taken from the loader itself rather than written into the table, because a file that
        // only lacks its end may still be accepted.
        bool generalDecodes = !GeneralDecode(path, &ew, &eh).empty();
        // Its address serves as a recognisable pointer, and the negative sizes below cannot come
        // from a picture, so a write to the outputs on failure is noticed.
        unsigned char sentinel = 0;
        unsigned char* pixels = &sentinel;
        int w = -7, h = -8;
        bool ok = Graphics_Core::LoadImage_PNG(path.c_str(), &pixels, &w, &h);
        // Whatever the general loader accepts decodes here too; what it refuses fails here.
        EXPECT_EQ(ok, generalDecodes);
        // Only a successful load hands over an array; after a failure pixels should still point at
        // the local sentinel, which must not be deleted.
        if (ok)
            delete[] pixels;
        else
        {
            EXPECT_EQ(pixels, &sentinel);
            EXPECT_EQ(w, -7);
            EXPECT_EQ(h, -8);
        }
    }
    // A file that is not RGBA still goes through the general loader after the first look.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(Graphics_Core::LoadImage_PNG(wholeRgb.c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 40);
    // Byte 3 is the alpha of the first pixel. An RGB file stores none, so the decoder has to fill
    // in full opacity.
    EXPECT_EQ(pixels[3], 255);
    delete[] pixels;
}

}  // namespace
