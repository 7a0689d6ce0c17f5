// Random pictures through the JPEG and GIF writers and through Image's exports: random sizes,
// noise, few-colour and smooth content, random qualities, depths, pitches, settings and frame
// lists. Every file must be whole and readable by SDL2_image at the right size, few-colour GIF
// frames must come back exactly, and nothing may be read or written outside its buffer (this
// program also runs under AddressSanitizer and UBSan).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "graphics/image_test_support.h"
#include "platform/os_gif_writer.h"
#include "platform/os_jpeg_writer.h"
#include "platform/picture_codec_test_support.h"

using codectest::Bytes;
using codectest::Decoded;

namespace
{

// Feeds generated pictures to the encoders and reads the results back with an independent decoder,
// plus parsers that check the file structure. RandomPicture supplies the pixels for all three
// tests, and each test has its own fixed seed, so a round number in a failure message is enough to
// find the case again. The draws within a test form one sequence: adding, removing or reordering
// one changes all the cases after it. JPEG output gathers in this global, which has to be cleared
// before each picture.
Bytes gJpeg;

// The writer's callback receives a byte and nothing else, so the destination has to be a global.
void Collect(unsigned char b)
{
    gJpeg.push_back(b);
}

// Random content of the given kind: 0 noise, 1 a few colours, 2 smooth; alpha random.
Bytes RandomPicture(std::mt19937& random, int w, int h, int kind, size_t pixelBytes)
{
    Bytes p(static_cast<size_t>(w) * h * pixelBytes);
    // Between 1 and 40 colours, as the remainder runs from 0 to 39.
    std::vector<uint32_t> few(1 + random() % 40);
    for (uint32_t& c : few) c = random();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            // Smooth content at x = 10, y = 20 gives the bytes 50, 60, 30. Its top byte stays 0,
            // so with four bytes a pixel its alpha is 0.
            uint32_t v =
                kind == 0 ? static_cast<uint32_t>(random())
                : kind == 1
                    ? few[random() % few.size()]
                    : static_cast<uint32_t>((x * 5) | ((y * 3) << 8) | (((x + y) & 255) << 16));
            // Shifting takes the low byte first on any machine. One byte a pixel keeps only the
            // lowest, three drop the top one.
            for (size_t b = 0; b < pixelBytes; b++)
                p[(static_cast<size_t>(y) * w + x) * pixelBytes + b] =
                    static_cast<unsigned char>(v >> (8 * b));
        }
    return p;
}

TEST(ImageExportRobustTest, RandomPicturesMakeWholeJpegFiles)
{
    // The standard fixes the output of mt19937 for a given seed, and plain remainders avoid the
    // distributions, whose results differ between libraries.
    std::mt19937 random(20261216);
    for (int round = 0; round < 120; round++)
    {
        // 1 to 70 on each side, so many pictures end partway through an 8 or 16 pixel block and
        // the writer has to fill up the edge.
        int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 70);
        bool rgb = random() % 4 != 0;
        bool halve = random() % 2 == 0;
        // The whole byte range, so values above 100 and 0 reach the writer's own limiting.
        unsigned char quality = static_cast<unsigned char>(random());
        Bytes pixels = RandomPicture(random, w, h, static_cast<int>(random() % 3), rgb ? 3 : 1);
        gJpeg.clear();
        // Every fifth round, from round 0, also writes a comment; the others pass null for none.
        ASSERT_TRUE(TooJpeg::writeJpeg(Collect, pixels.data(), static_cast<unsigned short>(w),
                                       static_cast<unsigned short>(h), rgb, quality, halve,
                                       round % 5 == 0 ? "comment" : nullptr));
        std::vector<codectest::Segment> segments = codectest::JpegSegments(gJpeg);
        ASSERT_FALSE(segments.empty()) << "round " << round;
        // 0xd9 is the end-of-image marker; a file cut short would not finish with it.
        EXPECT_EQ(segments.back().marker, 0xd9);
        Decoded d;
        ASSERT_TRUE(codectest::Decode(gJpeg, d)) << "round " << round << ": " << IMG_GetError();
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
    }
}

TEST(ImageExportRobustTest, RandomFramesMakeReadableGifFiles)
{
    std::mt19937 random(77);
    for (int round = 0; round < 80; round++)
    {
        int w = 1 + static_cast<int>(random() % 90), h = 1 + static_cast<int>(random() % 60);
        // 0 stands for tightly packed rows. Otherwise a row has 0 to 8 spare pixels: w = 10 gives
        // a pitch from 40 to 72 bytes.
        int pitch = random() % 3 == 0 ? 0 : w * 4 + static_cast<int>(random() % 9) * 4;
        // From -1 to 10, which goes past both ends of the 1 to 8 bits that a GIF colour table can
        // use.
        int depth = static_cast<int>(random() % 12) - 1;
        int kind = static_cast<int>(random() % 3);
        int frames = 1 + static_cast<int>(random() % 3);
        // These two settings are globals of the writer and stay in force for all frames of the
        // file, so they are set before it begins.
        qgf_gif_alpha_threshold = random() % 3 == 0 ? static_cast<int>(random() % 256) : 0;
        qgf_gif_bgra_flag = static_cast<int>(random() % 2);
        QgfGifState state;
        ASSERT_EQ(qgf_gif_begin(&state, w, h), 1);
        std::vector<Bytes> pictures;
        for (int f = 0; f < frames; f++)
        {
            // The rows at their pitch; the bytes between rows stay random.
            int rowPitch = pitch ? pitch : w * 4;
            // The picture is generated as wide as the pitch, so the spare pixels hold content too.
            // With w = 10 and a pitch of 48 it is 12 wide, and a writer that ignored the pitch
            // would shift the rows.
            Bytes rows = RandomPicture(random, rowPitch / 4, h, kind, 4);
            pictures.push_back(rows);
            ASSERT_EQ(
                qgf_gif_frame(&state, rows.data(), static_cast<int>(random() % 500), depth, pitch),
                1);
        }
        QgfGifResult result = qgf_gif_end(&state);
        // Copied out because the result's memory is released on the next line.
        Bytes file(static_cast<unsigned char*>(result.data),
                   static_cast<unsigned char*>(result.data) + result.dataSize);
        qgf_gif_free(result);
        // The comparison below still needs both values, but the globals go back to 0 before the
        // following asserts, which could leave the test early and pass the settings on to later
        // tests.
        int threshold = qgf_gif_alpha_threshold;
        int bgra = qgf_gif_bgra_flag;
        qgf_gif_alpha_threshold = 0;
        qgf_gif_bgra_flag = 0;

        codectest::GifFile g = codectest::ParseGif(file);
        ASSERT_TRUE(g.ok) << "round " << round;
        ASSERT_EQ(static_cast<int>(g.frames.size()), frames);
        Decoded d;
        ASSERT_TRUE(codectest::Decode(file, d)) << "round " << round << ": " << IMG_GetError();
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);

        // A first frame of a few colours, all opaque, comes back exactly when its table can
        // hold them.
        if (kind != 1 || threshold != 0) continue;
        Bytes const& first = pictures[0];
        int rowPitch = pitch ? pitch : w * 4;
        // Counts distinct colours without alpha, so two that differ only in alpha are one entry.
        // At most 40 can occur, which keeps the linear search cheap.
        std::vector<uint32_t> colours;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                unsigned char const* p = &first[static_cast<size_t>(y) * rowPitch + x * 4];
                uint32_t c = (p[0] << 16) | (p[1] << 8) | p[2];
                if (std::find(colours.begin(), colours.end(), c) == colours.end())
                    colours.push_back(c);
            }
        // Table size for the depth limited to 1 to 8: -1 gives 2 colours, 5 gives 32, 10 gives
        // 256. From depth 6 on, the 40 possible colours always fit.
        int limit = 1 << std::min(std::max(depth, 1), 8);
        if (static_cast<int>(colours.size()) > limit) continue;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                unsigned char const* p = &first[static_cast<size_t>(y) * rowPitch + x * 4];
                unsigned char const* q = d.At(x, y);
                // The decoded pixel is in red, green, blue order, while the source has blue first
                // when the flag is set, so its outer bytes are swapped for the comparison.
                int r = bgra ? p[2] : p[0], b = bgra ? p[0] : p[2];
                ASSERT_EQ(q[0], r) << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(q[1], p[1]) << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(q[2], b) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(ImageExportRobustTest, RandomPicturesAndFrameListsThroughTheExports)
{
    std::string dir = imagetest::EnterImages();
    std::string jpg = dir + "r.jpg", gif = dir + "r.gif";
    std::mt19937 random(4242);
    for (int round = 0; round < 60; round++)
    {
        int w = 1 + static_cast<int>(random() % 64), h = 1 + static_cast<int>(random() % 64);
        Image image;
        image.MakeBlank(w, h);
        Bytes content = RandomPicture(random, w, h, static_cast<int>(random() % 3), 4);
        std::copy(content.begin(), content.end(), image.mPixels);
        image.ExportJPG(FromStdString(jpg), static_cast<unsigned char>(random()));
        Decoded d;
        ASSERT_TRUE(codectest::Decode(imagetest::ReadBytes(jpg), d)) << "round " << round;
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);

        // A frame list of random pictures, some missing or of other sizes, and a delay list
        // of random length: either refused (no file) or a whole animation of the first size.
        int n = static_cast<int>(random() % 4);
        // The array below holds bare pointers, so this list keeps the frames alive until the round
        // ends. Growing it moves the pointers, not the images.
        std::vector<std::unique_ptr<Image>> owned;
        Array<Image*> frames;
        for (int i = 0; i < n; i++)
        {
            // 0 is a missing frame, 1 is one pixel wider, 2 one pixel taller, and 3 to 5 have the
            // common size.
            int pick = static_cast<int>(random() % 6);
            if (pick == 0)
            {
                frames.Add(nullptr);
                continue;
            }
            auto frame = std::make_unique<Image>();
            int fw = pick == 1 ? w + 1 : w, fh = pick == 2 ? h + 1 : h;
            frame->MakeBlank(fw, fh);
            Bytes c = RandomPicture(random, fw, fh, static_cast<int>(random() % 3), 4);
            std::copy(c.begin(), c.end(), frame->mPixels);
            frames.Add(frame.get());
            owned.push_back(std::move(frame));
        }
        // Sizes are compared with the first frame and not with w and h: a single frame of w + 1 is
        // a valid list. The null test comes before any size is read.
        bool sound = n > 0 && frames[0] != nullptr;
        for (int i = 0; sound && i < n; i++)
            sound = frames[i] && frames[i]->mWidth == frames[0]->mWidth &&
                    frames[i]->mHeight == frames[0]->mHeight;
        Array<int> delays;
        int known = static_cast<int>(random() % 5);
        // -100 to 899, so negative delays occur; the list has 0 to 4 entries against at most 3
        // frames.
        for (int i = 0; i < known; i++) delays.Add(static_cast<int>(random() % 1000) - 100);
        // The name is reused, so a file from an earlier round would make a refused list look as if
        // it had been written.
        std::remove(gif.c_str());
        Image::ExportGIF(FromStdString(gif), frames, delays);
        if (!sound)
        {
            EXPECT_FALSE(imagetest::FileExists(gif)) << "round " << round;
            continue;
        }
        std::string file = imagetest::ReadBytes(gif);
        codectest::GifFile g = codectest::ParseGif(Bytes(file.begin(), file.end()));
        ASSERT_TRUE(g.ok) << "round " << round;
        EXPECT_EQ(static_cast<int>(g.frames.size()), n);
        // Compared with the first frame, which may be one pixel larger than the w and h of this
        // round.
        EXPECT_EQ(g.width, frames[0]->mWidth);
        EXPECT_EQ(g.height, frames[0]->mHeight);
    }
}

}  // namespace
