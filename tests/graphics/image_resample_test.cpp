/*
 * Checks resizing, blurring, bleeding and edge masks of Image through properties of the result:
 * kept uniform colour, symmetry, means and distances. Resize and Resize_Lancoz replace the picture
 * itself unless a target is passed, and then the source stays as it was. Where the exact filter
 * weights matter, the tests allow a small tolerance or accept a family of results. Each test
 * builds its own pictures, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/image_test_support.h"

using namespace imagetest;
using Bytes = std::vector<unsigned char>;

namespace
{

// The match is exact in all four channels: weights that add up to slightly less than 1 would turn
// 40 into 39 once cut. The table covers growing, a single source pixel and an unchanged size.
TEST(ImageResample, ResizeKeepsUniformColourTable)
{
    struct Case
    {
        int w, h, nw, nh;
    } cases[] = {{3, 3, 7, 5}, {2, 2, 9, 9}, {1, 1, 4, 3}, {8, 6, 8, 6}};
    for (Case const& c : cases)
    {
        Image image;
        Fill(image, c.w, c.h, 40, 120, 200, 255);
        image.Resize(c.nw, c.nh);
        ASSERT_EQ(image.mWidth, c.nw);
        ASSERT_EQ(image.mHeight, c.nh);
        for (int y = 0; y < c.nh; y++)
            for (int x = 0; x < c.nw; x++)
                EXPECT_EQ(Pixel(image, x, y), (Bytes{40, 120, 200, 255}))
                    << c.nw << "x" << c.nh << " " << x << "," << y;
    }
}

TEST(ImageResample, ResizeToTargetLeavesSourceAlone)
{
    Image image, other;
    Fill(image, 4, 4, 10, 20, 30, 40);
    Fill(other, 1, 1, 0, 0, 0, 0);
    // The target's old 1 x 1 size does not matter, as it is resized to fit the result.
    image.Resize(8, 2, &other);
    EXPECT_EQ(image.mWidth, 4);
    EXPECT_EQ(image.mHeight, 4);
    EXPECT_EQ(other.mWidth, 8);
    EXPECT_EQ(other.mHeight, 2);
}

// A scale such as (old - 1) / (new - 1) has a zero divisor when a new side is 1. The table puts
// that 1 on either axis, on both, and beside an axis that grows.
TEST(ImageResample, ResizeToOneWideOrHighDoesNotDivideByZero)
{
    struct Case
    {
        int w, h, nw, nh;
    } cases[] = {{5, 5, 1, 5}, {5, 5, 5, 1}, {5, 5, 1, 1},
                 {1, 5, 1, 9}, {5, 1, 9, 1}, {1, 1, 1, 1}};
    for (Case const& c : cases)
    {
        Image image;
        Fill(image, c.w, c.h, 100, 100, 100, 255);
        image.Resize(c.nw, c.nh);
        ASSERT_EQ(image.mWidth, c.nw);
        ASSERT_EQ(image.mHeight, c.nh);
        for (int y = 0; y < c.nh; y++)
            for (int x = 0; x < c.nw; x++) EXPECT_NEAR(image.GetPixelPtr(x, y)[0], 100, 2);
    }
}

TEST(ImageResample, ResizeShrinkAveragesAreas)
{
    // Two columns, black and white, shrunk to one: about the mean.
    Image image;
    MakeImage(image, 2, 1, {0, 0, 0, 255, 254, 254, 254, 255});
    image.Resize(1, 1);
    EXPECT_NEAR(image.GetPixelPtr(0, 0)[0], 127, 2);
    Image empty;
    // A picture without pixels stays without them instead of gaining a 4 x 4 block.
    empty.Resize(4, 4);
    EXPECT_EQ(empty.mPixels, nullptr);
}

TEST(ImageResample, LancozKeepsUniformColour)
{
    Image image;
    Fill(image, 6, 4, 50, 60, 70, 255);
    Image out;
    image.Resize_Lancoz(3, 2, &out);
    ASSERT_EQ(out.mWidth, 3);
    // Each taking-part pixel adds its channel / count truncated, so a uniform channel c comes
    // out as (c / n) * n for the window's count n.
    int const source[4] = {50, 60, 70, 255};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            bool someCount = false;
            // One n has to explain all four channels at once. For n = 3 the colour comes out as
            // 48, 60, 69, 255, because 50 / 3 * 3 is 48 and 70 / 3 * 3 is 69.
            for (int n = 1; n <= 16 && !someCount; n++)
            {
                bool all = true;
                for (int k = 0; k < 4; k++)
                    all = all && out.GetPixelPtr(x, y)[k] == source[k] / n * n;
                someCount = all;
            }
            EXPECT_TRUE(someCount) << x << "," << y;
        }
    image.Resize_Lancoz(12, 8);
    EXPECT_EQ(image.mWidth, 12);
}

TEST(ImageResample, GaussianBlurSpreadsSymmetrically)
{
    Image image;
    Fill(image, 15, 15, 0, 0, 0, 0);
    unsigned char* centre = image.GetPixelPtr(7, 7);
    centre[0] = centre[1] = centre[2] = centre[3] = 255;
    // The centre pixel has seven pixels on each side, so a reach of 3 never meets the border and
    // the result can be compared with its mirror images and its transpose.
    image.GuassianBlur(3, false);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++)
        {
            int v = image.GetPixelPtr(x, y)[3];
            bool inside = std::abs(x - 7) <= 3 && std::abs(y - 7) <= 3;
            if (!inside) EXPECT_EQ(v, 0) << x << "," << y;
            EXPECT_EQ(v, image.GetPixelPtr(14 - x, y)[3]);
            EXPECT_EQ(v, image.GetPixelPtr(x, 14 - y)[3]);
            EXPECT_EQ(v, image.GetPixelPtr(y, x)[3]);
        }
    EXPECT_GT(image.GetPixelPtr(7, 7)[3], image.GetPixelPtr(8, 7)[3]);
    // Spread is checked at distance 2; whether anything is left at distance 3 is not asserted.
    EXPECT_GT(image.GetPixelPtr(9, 7)[3], 0);
}

TEST(ImageResample, GaussianBlurZeroClears)
{
    Image image;
    Fill(image, 3, 3, 9, 8, 7, 255);
    image.GuassianBlur(0, false);
    for (int i = 0; i < 36; i++) EXPECT_EQ(image.mPixels[i], 0);
}

TEST(ImageResample, BleedGivesNeighbourColour)
{
    Image image;
    Fill(image, 4, 1, 9, 9, 9, 0);
    unsigned char* red = image.GetPixelPtr(0, 0);
    red[0] = 255;
    red[1] = red[2] = 0;
    red[3] = 255;
    // A radius of 1 colours just the direct neighbour. The pixel at 2 finds no source and is
    // cleared to 0, dropping its old colour 9.
    image.Bleed(1, static_cast<char>(255));
    EXPECT_EQ(Pixel(image, 0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 1, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 2, 0), (Bytes{0, 0, 0, 0}));

    Image negative;
    Fill(negative, 2, 1, 9, 9, 9, 0);
    negative.GetPixelPtr(1, 0)[3] = 5;
    // A negative radius spreads nothing, yet the transparent pixel is still cleared, while the one
    // with alpha 5 keeps its bytes.
    negative.Bleed(-1, 0);
    EXPECT_EQ(Pixel(negative, 0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(negative, 1, 0), (Bytes{9, 9, 9, 5}));
}

TEST(ImageResample, EdgeMaskOfDisc)
{
    Image image;
    Fill(image, 60, 60, 0, 0, 0, 0);
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 60; x++)
            if ((x - 30) * (x - 30) + (y - 30) * (y - 30) <= 400) image.GetPixelPtr(x, y)[3] = 255;
    Image mask;
    // Alpha rises with the distance from the edge over 10 pixels: the rim pixel at distance 1 gets
    // 1 / 10 * 255 = 25.5, cut to 25.
    image.MakeEdgeMask(mask, 10.0f, 0.5f);
    ASSERT_EQ(mask.mWidth, 60);
    EXPECT_EQ(Pixel(mask, 0, 0), (Bytes{0, 0, 0, 255}));  // outside
    EXPECT_EQ(Pixel(mask, 50, 30),
              (Bytes{255, 255, 255, 25}));  // rim, 1 from the edge point (51, 30)
    EXPECT_EQ(Pixel(mask, 30, 30), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(mask, 40, 30), (Bytes{255, 255, 255, 255}));  // ten inside
}

}  // namespace
