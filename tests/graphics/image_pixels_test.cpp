/*
 * Checks the drawing, border, bounds, alpha and turning operations of Image by running them on
 * mostly small pictures and comparing the stored bytes. The tests build a picture with Fill,
 * MakeImage or MakeBlank, call the operation and read the result back through Pixel or
 * GetPixelPtr. A pixel is four bytes, and the drawing calls that take a Color store blue at byte
 * 0, green at 1, red at 2 and alpha at 3. Images are local to their tests, while gNullPixel is a
 * global they share. Expected values rely on float channels being cut, not rounded, to bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/image_test_support.h"

using namespace imagetest;
using Bytes = std::vector<unsigned char>;

namespace
{

// Clear stores its arguments in the order given, so the red row puts 255 at byte 0, where SetPixel
// would put blue. Channels are scaled by 255 and cut: 0.5 gives 127.5 and so 127, and 0.2 gives
// 51.
TEST(ImagePixels, ClearTable)
{
    struct Case
    {
        float r, g, b, a;
        Bytes expected;
    } cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, {127, 127, 127, 127}},
        {1, 0, 0, 1, {255, 0, 0, 255}},
        {0, 0.2f, 1, 0, {0, 51, 255, 0}},
    };
    for (Case const& c : cases)
    {
        Image image;
        image.MakeBlank(3, 2);
        image.Clear(c.r, c.g, c.b, c.a);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++) EXPECT_EQ(Pixel(image, x, y), c.expected);
    }
}

TEST(ImagePixels, SetPixelWritesBlueFirstAndBlends)
{
    Image image;
    Fill(image, 2, 1, 0, 0, 0, 0);
    image.SetPixel(0, 0, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 127, 255, 255}));
    // Over a transparent pixel any colour is written unblended.
    image.SetPixel(1, 0, Color(1.0f, 0.0f, 0.0f, 0.2f));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{0, 0, 255, 51}));
    // Half alpha over opaque blue-first (0, 0, 200): f = 127 / 255 * 0.5.
    Fill(image, 1, 1, 0, 0, 200, 255);
    image.SetPixel(0, 0, Color(0.0f, 0.0f, 1.0f, 0.5f));
    // Alpha counts twice in f, once as the byte 127 and once as the factor 0.5, which makes about
    // 0.249.
    float f = 127 / 255.0f * 0.5f;
    // Both halves get their own 0.5 before the sum is cut, so a channel that is 0 on both sides
    // becomes 1. Blue gives 63.5 + 0.5 + 0.5 = 64.5, so 64; red gives 0.5 + 150.2 + 0.5 = 151.2,
    // so 151. The cap is needed because two full channels add up to 256.
    auto blend = [f](float s, int d) {
        float sum = (s * f + 0.5f) + (d * (1.0f - f) + 0.5f);
        return static_cast<unsigned char>(sum > 255 ? 255 : static_cast<int>(sum));
    };
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{blend(255 * 1.0f, 0), blend(0, 0), blend(0, 200), 255}));
    // Outside: ignored.
    image.SetPixel(-1, 0, Color(1.0f, 1.0f, 1.0f, 1.0f));
    image.SetPixel(0, 1, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(ImagePixels, FillRectAndChannels)
{
    Image image;
    Fill(image, 4, 4, 0, 0, 0, 0);
    // The rect starts one column left of the picture, so of columns -1 to 1 just 0 and 1 are
    // painted, in rows 1 and 2.
    image.FillRect(-1, 1, 3, 2, Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(Pixel(image, 0, 1), (Bytes{153, 102, 51, 255}));
    EXPECT_EQ(Pixel(image, 1, 2), (Bytes{153, 102, 51, 255}));
    EXPECT_EQ(Pixel(image, 2, 1), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 0, 0, 0}));
    // The getters return pointers into the pixel, red at byte 2 and blue at byte 0, so they hide
    // the blue-first order from the caller.
    EXPECT_EQ(*image.GetR(0, 1), 51);
    EXPECT_EQ(*image.GetG(0, 1), 102);
    EXPECT_EQ(*image.GetB(0, 1), 153);
    EXPECT_EQ(*image.GetA(0, 1), 255);
    // Outside the picture the getter points into gNullPixel at the channel's own offset, so the
    // result can be read without a null check.
    EXPECT_EQ(image.GetA(9, 9), gNullPixel + 3);
    image.FillRect(0, 0, 0, 4, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 0, 0, 0}));
}

// Steps run along the longer axis. For (0, 0) to (4, 2) the error starts at 2 * 2 - 4 = 0, so the
// row moves at once to (1, 1); the error drops to -4, is back at 0 at (2, 1), and the row moves
// again to (3, 2). The reversed line must light the same pixels, though stepping from its own
// start would pass (3, 1) and (1, 0).
TEST(ImagePixels, BresenhamLinePoints)
{
    struct Case
    {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> points;
    } cases[] = {
        // By columns the row steps when the error is 0 or more.
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (Case const& c : cases)
    {
        Image image;
        Fill(image, 5, 5, 0, 0, 0, 0);
        image.BresenhamLine(c.x1, c.y1, c.x2, c.y2, Color(1.0f, 1.0f, 1.0f, 1.0f));
        int lit = 0;
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 5; x++) lit += image.GetPixelPtr(x, y)[3] ? 1 : 0;
        // The count and the check of each point together prove that the lit set equals the list,
        // since the listed points are distinct. The point check alone would miss extra pixels.
        EXPECT_EQ(lit, static_cast<int>(c.points.size()));
        for (auto [x, y] : c.points) EXPECT_EQ(image.GetPixelPtr(x, y)[3], 255) << x << "," << y;
    }
}

TEST(ImagePixels, FloodFillFillsRegionBoundedByOpaquePixels)
{
    Image image;
    Fill(image, 5, 5, 0, 0, 0, 0);
    for (int y = 0; y < 5; y++) image.GetPixelPtr(2, y)[3] = 255;  // a wall
    // The wall was given alpha only, so it stays black and alpha is what stops the fill.
    image.FloodFill(0, 0, Color(0.0f, 1.0f, 0.0f, 1.0f));
    for (int y = 0; y < 5; y++)
    {
        EXPECT_EQ(Pixel(image, 0, y), (Bytes{0, 255, 0, 255}));
        EXPECT_EQ(Pixel(image, 1, y), (Bytes{0, 255, 0, 255}));
        EXPECT_EQ(Pixel(image, 3, y), (Bytes{0, 0, 0, 0}));
    }
    // Starting on an opaque pixel or outside does nothing.
    image.FloodFill(2, 2, Color(1.0f, 0.0f, 0.0f, 1.0f));
    image.FloodFill(-1, 2, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Pixel(image, 2, 2), (Bytes{0, 0, 0, 255}));
}

TEST(ImagePixels, FloodFillEndsWithTransparentColourOnLargePicture)
{
    // A colour of alpha 0 leaves filled pixels transparent; the fill still ends, and a region of
    // a million pixels does not exhaust the call stack.
    Image image;
    Fill(image, 1000, 1000, 0, 0, 0, 0);
    // A pixel filled with alpha 0 looks as fillable as an untouched one, so alpha alone cannot
    // show which pixels are done.
    image.FloodFill(500, 500, Color(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Pixel(image, 999, 999), (Bytes{0, 0, 255, 0}));
    // The region is still transparent after the first fill, so a second one can start in it and
    // reach the far corner.
    image.FloodFill(0, 0, Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel(image, 999, 0), (Bytes{255, 0, 0, 255}));
}

TEST(ImagePixels, StampImageAlphaRules)
{
    Image src;
    MakeImage(src, 3, 1, {10, 10, 10, 2, 100, 100, 100, 254, 50, 60, 70, 255});
    Image dest;
    Fill(dest, 3, 1, 200, 200, 200, 255);
    dest.StampImage(src, 0, 0, ZarnRect(0, 0, 3, 1), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel(dest, 0, 0), (Bytes{200, 200, 200, 255}));  // alpha 2: skipped
    // Worked through: 100 * 0.996 + 0.5 = 100.1 and 200 * 0.004 + 0.5 = 1.3 add up to 101.4, so
    // 101. The destination keeps its own alpha.
    float f = 254 / 255.0f;
    unsigned char blended =
        static_cast<unsigned char>(static_cast<int>((100 * f + 0.5f) + (200 * (1.0f - f) + 0.5f)));
    EXPECT_EQ(Pixel(dest, 1, 0), (Bytes{blended, blended, blended, 255}));  // alpha 254: blended
    EXPECT_EQ(Pixel(dest, 2, 0), (Bytes{50, 60, 70, 255}));                 // alpha 255: copied
}

TEST(ImagePixels, StampImageClipsAndTints)
{
    Image src;
    Fill(src, 2, 2, 100, 100, 100, 255);
    Image dest;
    Fill(dest, 3, 3, 0, 0, 0, 0);
    // At (-1, 2) just the source pixel (1, 0) lands inside, at (0, 2). The tint multiplies by
    // channel: red 100 * 0.5 = 50, green stays 100 and blue drops to 0.
    dest.StampImage(src, -1, 2, ZarnRect(0, 0, 2, 2), Color(0.5f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Pixel(dest, 0, 2), (Bytes{0, 100, 50, 255}));
    EXPECT_EQ(Pixel(dest, 1, 2), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(dest, 0, 1), (Bytes{0, 0, 0, 0}));
    dest.StampImage(src, 3, 0, ZarnRect(0, 0, 2, 2), Color(1.0f, 1.0f, 1.0f, 1.0f));
    dest.StampImage(src, 0, 0, ZarnRect(0, 0, 2, 0), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel(dest, 0, 0), (Bytes{0, 0, 0, 0}));
}

TEST(ImagePixels, AddBorderAndTilingBorder)
{
    Image image;
    MakeImage(image, 2, 1, {1, 2, 3, 255, 4, 5, 6, 1});
    image.AddBorder(1);
    ASSERT_EQ(image.mWidth, 4);
    ASSERT_EQ(image.mHeight, 3);
    EXPECT_EQ(Pixel(image, 1, 1), (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(Pixel(image, 2, 1), (Bytes{0, 0, 0, 0}));  // alpha 1 became transparent black
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 0, 0, 0}));

    Image tile;
    MakeImage(tile, 2, 2, {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255});
    tile.MakeTilingBorder();
    ASSERT_EQ(tile.mWidth, 4);
    // The border repeats the nearest edge pixel and does not wrap: the top left corner holds 1,
    // where wrapping would put 4.
    int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(tile.GetPixelPtr(x, y)[0], expected[y][x]) << x << "," << y;
}

TEST(ImagePixels, MakeTileSafeExtendsEdgesOfTheRect)
{
    Image image;
    Fill(image, 4, 4, 0, 0, 0, 0);
    image.GetPixelPtr(1, 1)[0] = 1;
    image.GetPixelPtr(2, 1)[0] = 2;
    image.GetPixelPtr(1, 2)[0] = 3;
    image.GetPixelPtr(2, 2)[0] = 4;
    // The ring is written inside the existing picture, which keeps its size, so whatever lay one
    // pixel around the rect is overwritten.
    image.MakeTileSafe(ZarnRect(1, 1, 2, 2));
    int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(image.GetPixelPtr(x, y)[0], expected[y][x]) << x << "," << y;
    image.MakeTileSafe(ZarnRect(0, 0, 4, 4));  // the ring lies outside: nothing happens
}

// Alpha 1 is enough to count as visible, and a picture with nothing visible gives a 1 x 1 rect,
// not an empty one. Points (3, 4) and (6, 1) give width 6 - 3 + 1 = 4 and height 4 - 1 + 1 = 4.
TEST(ImagePixels, BoundsTable)
{
    Image image;
    Fill(image, 8, 8, 0, 0, 0, 0);
    ZarnRect none = image.GetBounds();
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.w, 1);
    EXPECT_EQ(none.h, 1);
    image.GetPixelPtr(3, 4)[3] = 1;
    ZarnRect one = image.GetBounds();
    EXPECT_EQ(one.x, 3);
    EXPECT_EQ(one.y, 4);
    EXPECT_EQ(one.w, 1);
    EXPECT_EQ(one.h, 1);
    image.GetPixelPtr(6, 1)[3] = 9;
    ZarnRect two = image.GetBounds();
    EXPECT_EQ(two.x, 3);
    EXPECT_EQ(two.y, 1);
    EXPECT_EQ(two.w, 4);
    EXPECT_EQ(two.h, 4);

    Image coloured;
    Fill(coloured, 5, 5, 0, 0, 255, 0);  // red, blue-first
    image.GetPixelPtr(0, 0)[0] = 0;
    coloured.GetPixelPtr(1, 2)[1] = 5;
    // The bounds cover pixels whose colour differs from the given one. Alpha is left out: the
    // remaining pixels have alpha 0 against the colour's 1 and still count as equal.
    ZarnRect fromColor = coloured.GetBoundsFromColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(fromColor.x, 1);
    EXPECT_EQ(fromColor.y, 2);
    EXPECT_EQ(fromColor.w, 1);
}

TEST(ImagePixels, EraseColorAndImageToAlpha)
{
    Image image;
    MakeImage(image, 2, 1, {0, 0, 255, 255, 1, 0, 255, 255});
    // The match is exact, so blue 1 instead of 0 saves the second pixel. Erasing sets alpha to 0
    // and leaves the colour bytes.
    image.EraseColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{1, 0, 255, 255}));

    Image mask;
    MakeImage(mask, 2, 1, {0, 0, 0, 0, 0, 0, 77, 0});
    Image copy;
    copy.CopyFrom(image);
    // The new alpha is the mask's byte 2, not its alpha byte. With true, a pixel whose mask value
    // is 0 loses its colour too, which removes the red left by EraseColor.
    copy.ImageToAlpha(mask, true);
    EXPECT_EQ(Pixel(copy, 0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(copy, 1, 0), (Bytes{1, 0, 255, 77}));

    Image area;
    MakeImage(area, 2, 1, {9, 9, 9, 9, 9, 9, 9, 9});
    area.ImageToAlpha(mask, ZarnRect(1, 0, 1, 1), false);
    EXPECT_EQ(Pixel(area, 0, 0), (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(Pixel(area, 1, 0), (Bytes{9, 9, 9, 77}));

    Image other;
    Fill(other, 3, 1, 0, 0, 0, 0);
    area.ImageToAlpha(other, false);  // size mismatch: nothing
    EXPECT_EQ(Pixel(area, 1, 0), (Bytes{9, 9, 9, 77}));
}

TEST(ImagePixels, SetNullPixelColorClamps)
{
    Image image;
    image.SetNullPixelColor(Color(2.0f, 0.5f, -1.0f, 1.0f));
    EXPECT_EQ(gNullPixel[0], 0);
    EXPECT_EQ(gNullPixel[1], 127);
    EXPECT_EQ(gNullPixel[2], 255);
    EXPECT_EQ(gNullPixel[3], 255);
    // gNullPixel outlives this test, so without this call later tests would start with the clamped
    // colour in it.
    image.SetNullPixelColor(Color(1.0f / 255, 1.0f / 255, 1.0f / 255, 0.0f));
}

TEST(ImagePixels, RotateAndFlip)
{
    // 3 x 2, pixel byte 0 = index.
    Image image;
    MakeImage(image, 3, 2,
              {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0});
    Image flipH, flipV;
    flipH.CopyFrom(image);
    flipV.CopyFrom(image);
    image.RotateCW();
    ASSERT_EQ(image.mWidth, 2);
    ASSERT_EQ(image.mHeight, 3);
    // New (x, y) comes from old (y, 1 - x), so the old bottom left, index 3, ends at the top left.
    int rotated[3][2] = {{3, 0}, {4, 1}, {5, 2}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2; x++) EXPECT_EQ(image.GetPixelPtr(x, y)[0], rotated[y][x]);
    flipH.FlipH();
    EXPECT_EQ(flipH.GetPixelPtr(0, 0)[0], 2);
    EXPECT_EQ(flipH.GetPixelPtr(2, 1)[0], 3);
    flipV.FlipV();
    EXPECT_EQ(flipV.GetPixelPtr(0, 0)[0], 3);
    EXPECT_EQ(flipV.GetPixelPtr(2, 1)[0], 2);
}

}  // namespace
