// Image's JPEG and GIF exports: the files they write (read back with SDL2_image), the JPEG
// quality and colour order, empty files for empty sizes, the animation forms with their
// delays, and the frame lists they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "graphics/image_test_support.h"
#include "platform/picture_codec_test_support.h"

using namespace imagetest;
using codectest::Bytes;
using codectest::Decoded;
using codectest::GifFile;

namespace
{

// Exports small known pictures and checks the files in two ways: SDL2_image gives back the pixels,
// while the segment and GIF parsers show what a decoded picture cannot, such as table entries,
// delays and local colour tables. Quarters gives content in which a swapped channel or a flipped
// axis is visible; Fill gives plain frames. Tests about empty or refused input first put known
// text in the target file, so that an emptied file can be told from an untouched one.
class ImageExportTest : public ::testing::Test
{
protected:
    void SetUp() override { dir = EnterImages(); }

    // Converts to unsigned bytes so that values such as 0xff compare as expected; as a signed char
    // it would be -1.
    Bytes Read(std::string const& file)
    {
        std::string s = ReadBytes(dir + file);
        return Bytes(s.begin(), s.end());
    }

    // A picture of a different colour in each quarter, alpha varying (dropped by JPEG).
    static void Quarters(Image& image, int w, int h)
    {
        image.MakeBlank(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                unsigned char* p = image.GetPixelPtr(x, y);
                // Odd sizes give the extra column and row to the right and lower parts: width 9
                // splits into 4 and 5. A 1x1 picture is wholly right and low.
                bool right = x >= w / 2, low = y >= h / 2;
                p[0] = right ? 230 : 20;
                p[1] = low ? 200 : 40;
                // Blue is 30 in the upper left and lower right and 220 in the other two, so all
                // four quarters differ: (20,40,30), (230,40,220), (20,200,220), (230,200,30).
                p[2] = right == low ? 30 : 220;
                // The cast wraps the value from x = 37 on: 259 becomes 3.
                p[3] = static_cast<unsigned char>(x * 7);
            }
    }

    std::string dir;
};

TEST_F(ImageExportTest, JpegKeepsRedGreenBlueInPlace)
{
    Image image;
    Quarters(image, 32, 32);
    image.ExportJPG(FromStdString(dir + "q.jpg"), 90);
    Bytes file = Read("q.jpg");
    Decoded d;
    ASSERT_TRUE(codectest::Decode(file, d)) << IMG_GetError();
    ASSERT_EQ(d.width, 32);
    ASSERT_EQ(d.height, 32);
    // One point well inside each quarter, away from the borders where JPEG blends neighbouring
    // colours.
    int const points[][2] = {{4, 4}, {28, 4}, {4, 28}, {28, 28}};
    for (auto const& pt : points)
    {
        unsigned char const* want = image.GetPixelPtr(pt[0], pt[1]);
        unsigned char const* got = d.At(pt[0], pt[1]);
        // JPEG is lossy, hence the tolerance. It must stay below 10, the smallest gap between red
        // and blue in Quarters (20 against 30), or swapped channels would pass.
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(got[c], want[c], 6) << "(" << pt[0] << "," << pt[1] << ") byte " << c;
    }
    // Quality 90: scale 20, the first luminance entries in zigzag order are 3 and 2.
    std::vector<codectest::Segment> segments = codectest::JpegSegments(file);
    // Start, JFIF header, two quantisation tables, frame, four Huffman tables, scan, end. The two
    // 0xdb segments put the luminance table at index 2.
    EXPECT_EQ(codectest::Markers(segments),
              (std::vector<int>{0xd8, 0xe0, 0xdb, 0xdb, 0xc0, 0xc4, 0xc4, 0xc4, 0xc4, 0xda, 0xd9}));
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[2].payload[0], 0);
    // The standard table starts with 16 and 11. Scaled by 20: (16 * 20 + 50) / 100 = 3 and (11 *
    // 20 + 50) / 100 = 2, rounded down.
    EXPECT_EQ(segments[2].payload[1], 3);
    EXPECT_EQ(segments[2].payload[2], 2);
}

TEST_F(ImageExportTest, JpegQualityIsLimited)
{
    Image image;
    Quarters(image, 16, 16);
    image.ExportJPG(FromStdString(dir + "1.jpg"), 1);
    image.ExportJPG(FromStdString(dir + "0.jpg"), 0);
    image.ExportJPG(FromStdString(dir + "100.jpg"), 100);
    image.ExportJPG(FromStdString(dir + "200.jpg"), 200);
    // Identical bytes mean that 0 is treated as 1 and, on the next line, 200 as 100.
    EXPECT_EQ(Read("0.jpg"), Read("1.jpg"));
    EXPECT_EQ(Read("200.jpg"), Read("100.jpg"));
    // Without this, a writer that ignored the quality would pass both comparisons above.
    EXPECT_NE(Read("1.jpg"), Read("100.jpg"));
}

TEST_F(ImageExportTest, SmallPicturesGiveWholeJpegFiles)
{
    // Pictures of 60 pixels or fewer need more room than ten bytes a pixel.
    int const sizes[][2] = {{1, 1}, {2, 3}, {7, 8}, {60, 1}};
    for (auto const& s : sizes)
    {
        Image image;
        Quarters(image, s[0], s[1]);
        image.ExportJPG(FromStdString(dir + "s.jpg"), 100);
        Bytes file = Read("s.jpg");
        // The headers and tables alone take more than this, whatever the picture's size. Ten bytes
        // a pixel would give 600 even for the largest size here, and only 10 for 1x1.
        ASSERT_GT(file.size(), 600u);
        EXPECT_EQ(file[0], 0xff);
        EXPECT_EQ(file[1], 0xd8);
        EXPECT_EQ(file.back(), 0xd9);
        Decoded d;
        ASSERT_TRUE(codectest::Decode(file, d));
        EXPECT_EQ(d.width, s[0]);
        EXPECT_EQ(d.height, s[1]);
    }
}

TEST_F(ImageExportTest, JpegOfEmptySizeIsAnEmptyFile)
{
    Image wide;
    Fill(wide, 65536, 1, 1, 2, 3, 255);  // 65536 cut to 16 bits is 0
    Image high;
    Fill(high, 2, 65536, 1, 2, 3, 255);
    Image none;
    Image* const pictures[] = {&wide, &high, &none};
    for (Image* image : pictures)
    {
        // Written anew for each picture, so the empty result must come from this export and not
        // from the one before.
        WriteBytes(dir + "e.jpg", "old contents");
        image->ExportJPG(FromStdString(dir + "e.jpg"), 90);
        EXPECT_TRUE(FileExists(dir + "e.jpg"));
        EXPECT_EQ(ReadBytes(dir + "e.jpg"), "") << image->mWidth << "x" << image->mHeight;
    }
}

TEST_F(ImageExportTest, OneFrameGifIsExactAndReplacesTheFile)
{
    Image image;
    Quarters(image, 30, 20);
    // Quarters varies alpha, but opaque GIF pixels decode with alpha 255, so the source is made
    // opaque for the four-byte comparison.
    for (int i = 0; i < 30 * 20; i++) image.mPixels[i * 4 + 3] = 255;
    // Much longer than the GIF, so a writer that did not cut the old file would leave a tail of x
    // bytes.
    WriteBytes(dir + "one.gif", std::string(100000, 'x'));
    image.ExportGIF(FromStdString(dir + "one.gif"));
    Bytes file = Read("one.gif");
    GifFile g = codectest::ParseGif(file);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.version, "GIF89a");
    EXPECT_TRUE(g.loops);
    EXPECT_EQ(g.width, 30);
    EXPECT_EQ(g.height, 20);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].delay, 0);
    Decoded d;
    ASSERT_TRUE(codectest::Decode(file, d));
    // Checked first because the comparison reads as many bytes from mPixels as the decoded picture
    // holds.
    ASSERT_EQ(d.rgba.size(), static_cast<size_t>(30 * 20 * 4));
    EXPECT_TRUE(std::equal(d.rgba.begin(), d.rgba.end(), image.mPixels));
}

TEST_F(ImageExportTest, AnimationTakesTheFirstFrameSizeAndTheDelays)
{
    Image a, b, c;
    Fill(a, 9, 7, 255, 0, 0, 255);
    Fill(b, 9, 7, 0, 255, 0, 255);
    Quarters(c, 9, 7);
    Array<Image*> frames;
    frames.Add(&a);
    frames.Add(&b);
    frames.Add(&c);

    Image::ExportGIF(FromStdString(dir + "all.gif"), frames, 8);
    GifFile g = codectest::ParseGif(Read("all.gif"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 9);
    EXPECT_EQ(g.height, 7);
    ASSERT_EQ(g.frames.size(), 3u);
    for (auto const& f : g.frames)
    {
        // The form with a single number applies it to every frame.
        EXPECT_EQ(f.delay, 8);
        EXPECT_TRUE(f.localTable);
    }
    // The first frame is the red one.
    Decoded d;
    ASSERT_TRUE(codectest::Decode(Read("all.gif"), d));
    EXPECT_EQ(Bytes(d.At(3, 3), d.At(3, 3) + 4), (Bytes{255, 0, 0, 255}));

    struct Case
    {
        std::vector<int> delays;
        std::vector<int> expected;
    };
    // A list shorter than the frames gives 0 to the frames without an entry.
    Case const cases[] = {
        {{4, 5, 6}, {4, 5, 6}}, {{4}, {4, 0, 0}}, {{}, {0, 0, 0}}, {{1, 2, 3, 4}, {1, 2, 3}}};
    // Entries beyond the last frame are ignored: {1, 2, 3, 4} gives 1, 2, 3 for three frames.
    for (Case const& k : cases)
    {
        Array<int> delays;
        for (int v : k.delays) delays.Add(v);
        Image::ExportGIF(FromStdString(dir + "each.gif"), frames, delays);
        GifFile e = codectest::ParseGif(Read("each.gif"));
        ASSERT_EQ(e.frames.size(), 3u);
        for (int i = 0; i < 3; i++) EXPECT_EQ(e.frames[i].delay, k.expected[i]) << i;
    }
}

TEST_F(ImageExportTest, AnimationRefusesListsItCannotRead)
{
    Image a, other, empty;
    Fill(a, 9, 7, 255, 0, 0, 255);
    Fill(other, 9, 8, 0, 255, 0, 255);
    struct Case
    {
        char const* what;
        std::vector<Image*> frames;
    };
    // The heights differ by one row, in both orders, because either frame may be the one too short
    // for the size taken from the first.
    Case const cases[] = {
        {"no frames", {}},
        {"a taller second frame", {&a, &other}},
        {"a taller first frame", {&other, &a}},
        {"a missing frame", {&a, nullptr}},
        {"a frame without pixels", {&a, &empty}},
        {"an empty first frame", {&empty}},
    };
    for (Case const& c : cases)
    {
        Array<Image*> frames;
        for (Image* f : c.frames) frames.Add(f);
        Array<int> delays;
        delays.Add(3);
        // Opening the file for writing would already empty it, so finding "kept" shows that the
        // list is checked before the file is touched.
        WriteBytes(dir + "r.gif", "kept");
        Image::ExportGIF(FromStdString(dir + "r.gif"), frames, 5);
        EXPECT_EQ(ReadBytes(dir + "r.gif"), "kept") << c.what;
        Image::ExportGIF(FromStdString(dir + "r.gif"), frames, delays);
        EXPECT_EQ(ReadBytes(dir + "r.gif"), "kept") << c.what;
        // A name that is never written, to show that a refusal does not leave a new file behind
        // either.
        Image::ExportGIF(FromStdString(dir + "new.gif"), frames, 5);
        EXPECT_FALSE(FileExists(dir + "new.gif")) << c.what;
    }
}

// Unlike a refused frame list, which leaves the old file alone, the single-picture form replaces
// it with an empty one.
TEST_F(ImageExportTest, GifOfAnEmptyPictureIsAnEmptyFile)
{
    Image none;
    WriteBytes(dir + "n.gif", "old");
    none.ExportGIF(FromStdString(dir + "n.gif"));
    EXPECT_TRUE(FileExists(dir + "n.gif"));
    EXPECT_EQ(ReadBytes(dir + "n.gif"), "");
}

}  // namespace
