// The JPEG encoder: quality scaling of the quantisation tables, the segments of the file and
// their order, empty output for an empty size, and files that a real decoder (SDL2_image) reads
// back close to the source with the colours in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_codec_test_support.h"
#include "platform/os_jpeg_writer.h"

using namespace codectest;

namespace
{

Bytes gOut;

void Collect(unsigned char b)
{
    gOut.push_back(b);
}

Bytes Encode(Bytes const& pixels, int w, int h, bool rgb = true, unsigned char quality = 90,
             bool downsample = false, char const* comment = nullptr)
{
    gOut.clear();
    TooJpeg::writeJpeg(Collect, pixels.data(), static_cast<unsigned short>(w),
                       static_cast<unsigned short>(h), rgb, quality, downsample, comment);
    return gOut;
}

// Three bytes a pixel from four.
Bytes Packed(Bytes const& rgba)
{
    Bytes out;
    for (size_t i = 0; i < rgba.size(); i += 4)
        out.insert(out.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return out;
}

// The quantisation table of the given id, in zigzag order as the file holds it.
Bytes QuantTable(Bytes const& file, int id)
{
    for (Segment const& s : JpegSegments(file))
        if (s.marker == 0xdb && s.payload.size() == 65 && s.payload[0] == id)
            return Bytes(s.payload.begin() + 1, s.payload.end());
    return {};
}

struct QualityCase
{
    int quality;
    int luma0, luma1;      // first two luminance entries in zigzag order (16 and 11 unscaled)
    int chroma0, chroma1;  // first two chrominance entries (17 and 18 unscaled)
};

TEST(JpegWriterTest, QualityScalesTheAnnexTables)
{
    Bytes pixels = Packed(Gradient(8, 8, 40));
    QualityCase const cases[] = {
        {1, 255, 255, 255, 255},  // scale 5000
        {10, 80, 55, 85, 90},     // scale 500
        {25, 32, 22, 34, 36},     // scale 200
        {50, 16, 11, 17, 18},     // scale 100: the tables as they are
        {75, 8, 6, 9, 9},         // scale 50
        {90, 3, 2, 3, 4},         // scale 20
        {100, 1, 1, 1, 1},        // scale 0: every entry 1
    };
    for (QualityCase const& c : cases)
    {
        Bytes file = Encode(pixels, 8, 8, true, static_cast<unsigned char>(c.quality));
        Bytes luma = QuantTable(file, 0), chroma = QuantTable(file, 1);
        ASSERT_EQ(luma.size(), 64u) << c.quality;
        ASSERT_EQ(chroma.size(), 64u) << c.quality;
        EXPECT_EQ(luma[0], c.luma0) << "quality " << c.quality;
        EXPECT_EQ(luma[1], c.luma1) << "quality " << c.quality;
        EXPECT_EQ(chroma[0], c.chroma0) << "quality " << c.quality;
        EXPECT_EQ(chroma[1], c.chroma1) << "quality " << c.quality;
    }
    // Quality 50 writes K.1 itself: the last zigzag entry is the bottom-right 99, the third is
    // the 12 below the first.
    Bytes luma50 = QuantTable(Encode(pixels, 8, 8, true, 50), 0);
    EXPECT_EQ(luma50[2], 12);
    EXPECT_EQ(luma50[63], 99);
}

TEST(JpegWriterTest, QualityIsLimitedToOneToHundred)
{
    Bytes pixels = Packed(Gradient(16, 16, 90));
    EXPECT_EQ(Encode(pixels, 16, 16, true, 0), Encode(pixels, 16, 16, true, 1));
    Bytes best = Encode(pixels, 16, 16, true, 100);
    EXPECT_EQ(Encode(pixels, 16, 16, true, 101), best);
    EXPECT_EQ(Encode(pixels, 16, 16, true, 255), best);
    for (int id = 0; id < 2; id++)
        for (unsigned char entry : QuantTable(best, id)) EXPECT_EQ(entry, 1);
}

TEST(JpegWriterTest, ColourFileHoldsItsSegmentsInOrder)
{
    Bytes file = Encode(Packed(Gradient(20, 12, 10)), 20, 12);
    std::vector<Segment> segments = JpegSegments(file);
    EXPECT_EQ(Markers(segments),
              (std::vector<int>{0xd8, 0xe0, 0xdb, 0xdb, 0xc0, 0xc4, 0xc4, 0xc4, 0xc4, 0xda, 0xd9}));
    ASSERT_EQ(segments.size(), 11u);
    // JFIF 1.01, no units, 1:1, no thumbnail.
    EXPECT_EQ(segments[1].payload, (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(segments[2].payload[0], 0);
    EXPECT_EQ(segments[3].payload[0], 1);
    // Baseline frame: 8 bits, height then width, three components at full resolution with
    // tables 0, 1, 1.
    EXPECT_EQ(segments[4].payload, (Bytes{8, 0, 12, 0, 20, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // Huffman tables: luminance DC, AC, chrominance DC, AC, of 12, 162, 12 and 162 symbols.
    int const ids[] = {0x00, 0x10, 0x01, 0x11};
    size_t const sizes[] = {1 + 16 + 12, 1 + 16 + 162, 1 + 16 + 12, 1 + 16 + 162};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(segments[5 + i].payload[0], ids[i]);
        EXPECT_EQ(segments[5 + i].payload.size(), sizes[i]);
    }
    // One scan of all three components over coefficients 0..63.
    EXPECT_EQ(segments[9].payload, (Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    EXPECT_EQ(file[file.size() - 2], 0xff);
    EXPECT_EQ(file.back(), 0xd9);
}

TEST(JpegWriterTest, CommentAndHalvedColourAndGreyFiles)
{
    Bytes colour = Packed(Gradient(20, 12, 10));
    std::vector<Segment> withComment =
        JpegSegments(Encode(colour, 20, 12, true, 90, false, "made here"));
    ASSERT_GE(withComment.size(), 3u);
    EXPECT_EQ(withComment[2].marker, 0xfe);
    EXPECT_EQ(std::string(withComment[2].payload.begin(), withComment[2].payload.end()),
              "made here");
    // An empty comment writes no segment.
    EXPECT_EQ(Markers(JpegSegments(Encode(colour, 20, 12, true, 90, false, ""))),
              Markers(JpegSegments(Encode(colour, 20, 12))));

    std::vector<Segment> halved = JpegSegments(Encode(colour, 20, 12, true, 90, true));
    ASSERT_EQ(halved.size(), 11u);
    EXPECT_EQ(halved[4].payload[7], 0x22);  // luminance sampled 2 x 2
    EXPECT_EQ(halved[4].payload[10], 0x11);
    EXPECT_EQ(halved[4].payload[13], 0x11);

    Bytes grey(20 * 12, 128);
    std::vector<Segment> g = JpegSegments(Encode(grey, 20, 12, false));
    EXPECT_EQ(Markers(g), (std::vector<int>{0xd8, 0xe0, 0xdb, 0xc0, 0xc4, 0xc4, 0xda, 0xd9}));
    EXPECT_EQ(g[3].payload, (Bytes{8, 0, 12, 0, 20, 1, 1, 0x11, 0}));
    EXPECT_EQ(g[6].payload, (Bytes{1, 1, 0x00, 0, 63, 0}));
}

TEST(JpegWriterTest, EmptySizeOrMissingInputWritesNothing)
{
    Bytes pixels(3 * 16, 200);
    gOut.clear();
    EXPECT_FALSE(TooJpeg::writeJpeg(Collect, pixels.data(), 0, 4, true, 90, false, nullptr));
    EXPECT_FALSE(TooJpeg::writeJpeg(Collect, pixels.data(), 4, 0, true, 90, false, nullptr));
    EXPECT_FALSE(TooJpeg::writeJpeg(Collect, nullptr, 4, 4, true, 90, false, nullptr));
    EXPECT_FALSE(TooJpeg::writeJpeg(nullptr, pixels.data(), 4, 4, true, 90, false, nullptr));
    EXPECT_TRUE(gOut.empty());
    EXPECT_TRUE(TooJpeg::writeJpeg(Collect, pixels.data(), 4, 4, true, 90, false, nullptr));
    EXPECT_FALSE(gOut.empty());
}

TEST(JpegWriterTest, DecoderReadsTheFileBackCloseToTheSource)
{
    struct Case
    {
        int w, h;
        unsigned char quality;
        bool downsample;
        double tolerance;  // mean absolute colour error
    };
    Case const cases[] = {
        {40, 24, 95, false, 2.5}, {40, 24, 90, false, 3.5}, {40, 24, 90, true, 4.5},
        {17, 9, 90, false, 4.0},  {1, 1, 90, false, 3.0},   {33, 65, 75, true, 6.0},
    };
    for (Case const& c : cases)
    {
        Bytes source = Gradient(c.w, c.h, 60);
        Bytes file = Encode(Packed(source), c.w, c.h, true, c.quality, c.downsample);
        Decoded d;
        ASSERT_TRUE(Decode(file, d)) << c.w << "x" << c.h << ": " << IMG_GetError();
        ASSERT_EQ(d.width, c.w);
        ASSERT_EQ(d.height, c.h);
        EXPECT_LT(MeanColourError(source, d.rgba), c.tolerance)
            << c.w << "x" << c.h << " quality " << int(c.quality) << " halved " << c.downsample;
    }
}

TEST(JpegWriterTest, PlainColoursKeepTheirPlace)
{
    struct Case
    {
        unsigned char r, g, b;
    };
    Case const cases[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 30}, {20, 40, 200}};
    for (Case const& c : cases)
    {
        Bytes pixels;
        for (int i = 0; i < 16 * 16; i++) pixels.insert(pixels.end(), {c.r, c.g, c.b});
        Decoded d;
        ASSERT_TRUE(Decode(Encode(pixels, 16, 16), d));
        unsigned char const* p = d.At(8, 8);
        EXPECT_NEAR(p[0], c.r, 4) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(p[1], c.g, 4) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(p[2], c.b, 4) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(JpegWriterTest, GreyFileDecodesToItsGreys)
{
    int const w = 24, h = 8;
    Bytes grey(w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) grey[y * w + x] = static_cast<unsigned char>(x * 10);
    Decoded d;
    ASSERT_TRUE(Decode(Encode(grey, w, h, false, 95), d));
    ASSERT_EQ(d.width, w);
    for (int x = 0; x < w; x += 5)
    {
        EXPECT_NEAR(d.At(x, 4)[0], x * 10, 6) << x;
        EXPECT_EQ(d.At(x, 4)[0], d.At(x, 4)[2]) << x;
    }
}

}  // namespace
