#include <gtest/gtest.h>

#include "engine/zarn_iobuffer.h"
#include "graphics/image_test_support.h"

using namespace imagetest;
using Bytes = std::vector<unsigned char>;

namespace
{

Array<Color> BlackWhite()
{
    Array<Color> palette;
    palette.Add(Color(0.0f, 0.0f, 0.0f, 1.0f));
    palette.Add(Color(1.0f, 1.0f, 1.0f, 1.0f));
    return palette;
}

// Looks at the first byte of each pixel only, which is enough for the black and white palette,
// whose entries have equal colour bytes.
int CountWhite(Image& image)
{
    int white = 0;
    for (int i = 0; i < image.mWidth * image.mHeight; i++)
        white += image.mPixels[i * 4] == 255 ? 1 : 0;
    return white;
}

// Only errors of pixels lighter than their entry spread (darker ones are clamped to 0), so greys
// darker than the midpoint dither and lighter ones all become white.
TEST(ImageThumbnail, GreysDitherToBlackAndWhiteInProportion)
{
    // Each grey must give more white pixels than the one before, so the greys have to stay in
    // rising order.
    int previous = -1;
    for (int grey : {40, 64, 100})
    {
        Image image;
        Fill(image, 16, 16, static_cast<unsigned char>(grey), static_cast<unsigned char>(grey),
             static_cast<unsigned char>(grey), 10);
        Array<Color> palette = BlackWhite();
        image.Paletteize(palette);
        int white = CountWhite(image);
        for (int i = 0; i < 256; i++)
        {
            unsigned char* p = image.mPixels + i * 4;
            EXPECT_TRUE(p[0] == 0 || p[0] == 255);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            // The source alpha was 10, so the 255 shows that alpha comes from the palette entry.
            EXPECT_EQ(p[3], 255);
        }
        EXPECT_GT(white, 0);
        EXPECT_LT(white, 256);
        EXPECT_GT(white, previous);
        previous = white;
    }
    // 192 is nearest to white and 63 darker than it, so no error spreads and all 8 * 8 = 64 pixels
    // turn white.
    Image light;
    Fill(light, 8, 8, 192, 192, 192, 0);
    Array<Color> palette = BlackWhite();
    light.Paletteize(palette);
    EXPECT_EQ(CountWhite(light), 64);
}

TEST(ImageThumbnail, ExactPaletteColourKeepsAndSpreadsNothing)
{
    Array<Color> palette;
    palette.Add(Color(0.0f, 0.0f, 0.0f, 1.0f));
    palette.Add(Color(1.0f, 0.2f, 0.6f, 1.0f));  // red-first bytes 255, 51, 153
    Image image;
    MakeImage(image, 2, 1, {255, 51, 153, 0, 0, 0, 0, 0});
    image.Paletteize(palette);
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{255, 51, 153, 255}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{0, 0, 0, 255}));
}

TEST(ImageThumbnail, NearestEntryTable)
{
    Array<IntRGBA> palette;
    IntRGBA a, b, c;
    a.v[0] = 10;
    b.v[0] = 30;
    c.v[0] = 20;
    palette.Add(a);
    palette.Add(b);
    palette.Add(c);
    // The entries are 10, 30, 20 in that order, and a tie goes to the lower index: 15 lies midway
    // between entries 0 and 2 and gives 0, 25 lies midway between 1 and 2 and gives 1.
    struct Case
    {
        int value, expected;
    } cases[] = {{0, 0}, {15, 0}, {25, 1}, {20, 2}, {100, 1}, {16, 2}};
    for (Case const& k : cases)
    {
        IntRGBA colour;
        colour.v[0] = k.value;
        EXPECT_EQ(FindClosestPaletteColor(colour, palette), k.expected) << k.value;
    }
    // An empty palette also answers 0, so the result alone does not prove that an entry exists.
    Array<IntRGBA> empty;
    EXPECT_EQ(FindClosestPaletteColor(a, empty), 0);
}

TEST(ImageThumbnail, ExportThumbLayoutAndRoundTrip)
{
    Array<Color> palette;
    palette.Add(Color(1.0f, 0.0f, 0.0f, 1.0f));
    palette.Add(Color(0.0f, 0.0f, 1.0f, 1.0f));
    Image image;
    MakeImage(image, 2, 1, {250, 0, 0, 3, 0, 0, 250, 200});
    IOBuffer out;
    image.ExportThumb(out, palette);
    // 16 header bytes and two pixels of four bytes each.
    ASSERT_EQ(out.GetLength(), 24);
    unsigned char const* d = reinterpret_cast<unsigned char const*>(out.GetData());
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[4], 2);
    EXPECT_EQ(d[8], 1);
    EXPECT_EQ(d[12], 8);
    EXPECT_EQ((Bytes{d + 16, d + 24}), (Bytes{0, 0, 255, 255, 0, 0, 255, 255}));
    // Rewind, so that LoadThumb starts at the header and not behind the exported bytes.
    out.SeekBeginning();
    Image back;
    back.LoadThumb(out);
    EXPECT_EQ(Pixel(back, 0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(back, 1, 0), (Bytes{0, 0, 255, 255}));
}

TEST(ImageThumbnail, ExportThumbFileRoundTripsThroughLoad)
{
    std::string dir = EnterImages();
    Array<Color> palette = BlackWhite();
    Image image;
    MakeImage(image, 1, 2, {255, 255, 255, 255, 0, 0, 0, 0});
    image.ExportThumb("images://pal.thumb", palette);
    Image back;
    // Load is given the name without ".thumb" and still finds the file.
    ASSERT_TRUE(back.Load("images://pal"));
    EXPECT_EQ(Pixel(back, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(back, 0, 1), (Bytes{0, 0, 0, 255}));
}

TEST(ImageThumbnail, ExportPThumbWritesIndexBytes)
{
    Array<Color> palette;
    palette.Add(Color(0.0f, 0.0f, 0.0f, 1.0f));
    palette.Add(Color(0.0f, 1.0f, 0.0f, 1.0f));
    Image image;
    MakeImage(image, 2, 1, {0, 250, 0, 9, 5, 5, 5, 9});
    IOBuffer out;
    image.ExportPThumb(out, palette);
    // 12 header bytes, then one index byte per pixel instead of four colour bytes.
    ASSERT_EQ(out.GetLength(), 14);
    unsigned char const* d = reinterpret_cast<unsigned char const*>(out.GetData());
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[4], 2);
    EXPECT_EQ(d[8], 1);
    EXPECT_EQ(d[12], 1);
    EXPECT_EQ(d[13], 0);
    // The export also changes the source picture: its pixels now hold the palette colours.
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{0, 0, 0, 255}));
}

}  // namespace
