// The GIF writer: the file's header and loop block, per-frame blocks (delay, local colour
// table, colour depth), exact colours for frames of few colours, a close median cut for
// frames of many, LZW data that a real decoder (SDL2_image) reads back, the two global
// settings and refused input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "picture_codec_test_support.h"
#include "platform/os_gif_writer.h"
#include "platform/platform_test_home.h"

using namespace codectest;

namespace
{

// Writes the frames (all w x h) and returns the file.
Bytes Write(int w, int h, std::vector<Bytes> const& frames, std::vector<int> const& delays,
            int maxBitDepth = 32)
{
    // The calls go begin, one frame call per picture, end, free. A failed call is recorded with
    // EXPECT, which does not stop the helper, so it still hands back whatever bytes the writer
    // produced.
    QgfGifState state;
    EXPECT_EQ(qgf_gif_begin(&state, w, h), 1);
    // delays is read with the frame's index, so it needs at least as many entries as frames. The
    // last argument is the length of a row in bytes; w * 4 means rows without gaps.
    for (size_t i = 0; i < frames.size(); i++)
        EXPECT_EQ(qgf_gif_frame(&state, frames[i].data(), delays[i], maxBitDepth, w * 4), 1);
    QgfGifResult result = qgf_gif_end(&state);
    Bytes file(static_cast<unsigned char*>(result.data),
               static_cast<unsigned char*>(result.data) + result.dataSize);
    // The bytes were copied into file above, so the writer's buffer can go now; freeing it any
    // earlier would leave the copy reading released memory.
    qgf_gif_free(result);
    return file;
}

// A picture of the given colours (0xRRGGBB) repeated over its pixels in order.
Bytes Palette(int w, int h, std::vector<uint32_t> const& colours)
{
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; i++)
    {
        // The list starts over when it runs out, so it must not be empty. A list longer than the
        // picture is cut: 300 colours on 12 x 10 pixels use just the first 120.
        uint32_t c = colours[i % colours.size()];
        p[i * 4] = static_cast<unsigned char>(c >> 16);
        p[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
        p[i * 4 + 2] = static_cast<unsigned char>(c);
        p[i * 4 + 3] = 255;
    }
    return p;
}

// Gives n different colours, the same ones for the same seed. A repeated draw is dropped by the
// set, so the count is exact, which the table-size checks rely on. n must stay within the
// 16,777,216 values of 24 bits, or the loop would not end.
std::vector<uint32_t> SomeColours(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::set<uint32_t> seen;
    std::vector<uint32_t> out;
    while (static_cast<int>(out.size()) < n)
    {
        uint32_t c = random() & 0xffffffu;
        if (seen.insert(c).second) out.push_back(c);
    }
    return out;
}

// Stops at the first differing byte, so a bad picture gives one message and not thousands. The
// sizes are compared first because the loop indexes d.rgba by the source's length. That ASSERT
// leaves this helper, not the test that called it.
void ExpectSamePixels(Bytes const& source, Decoded const& d, char const* what)
{
    ASSERT_EQ(d.rgba.size(), source.size()) << what;
    for (size_t i = 0; i < source.size(); i++)
        if (d.rgba[i] != source[i])
        {
            // Byte 30, for example, is reported as pixel 7, byte 2, which is its blue.
            ADD_FAILURE() << what << ": pixel " << i / 4 << " byte " << i % 4 << " is "
                          << int(d.rgba[i]) << ", not " << int(source[i]);
            return;
        }
}

// The width of 300 does not fit in one byte (it is 1 x 256 + 44), so both bytes of the size fields
// are exercised.
TEST(GifWriterTest, OneFrameFileHasHeaderLoopAndDelayZero)
{
    Bytes file = Write(300, 2, {Palette(300, 2, {0xff0000, 0x00ff00})}, {0});
    // 13 bytes are the 6 of the signature and the 7 of the screen descriptor; the signature check
    // below reads from them.
    ASSERT_GE(file.size(), 13u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    GifFile g = ParseGif(file);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 2);
    EXPECT_EQ(g.screenFlags & 0x80, 0);  // no global colour table
    EXPECT_TRUE(g.loops);
    EXPECT_EQ(g.loopCount, 0);  // without end
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].delay, 0);
    EXPECT_TRUE(g.frames[0].localTable);
    EXPECT_EQ(g.frames[0].width, 300);
    EXPECT_EQ(g.frames[0].height, 2);
    EXPECT_EQ(g.frames[0].controlFlags & 1, 0);  // nothing transparent
    EXPECT_TRUE(g.trailer);
}

TEST(GifWriterTest, ColourDepthFollowsTheFrameUpToTheMaximum)
{
    struct Case
    {
        int colours;
        int maxBitDepth;
        int entries;  // size of the written colour table
    };
    // The table has the smallest power of two that holds the colours, at least 2, and at most 2 to
    // the power of maxBitDepth. So 17 colours need 32 entries, 200 colours at 4 bits are held to
    // 16, and a depth of 0 still gives 2. A maximum of 32 goes no further than 256 entries.
    Case const cases[] = {
        {1, 32, 2},     {2, 32, 2},     {3, 32, 4}, {5, 32, 8},   {16, 32, 16}, {17, 32, 32},
        {200, 32, 256}, {256, 32, 256}, {5, 2, 4},  {200, 4, 16}, {40, 0, 2},   {256, 8, 256},
    };
    for (Case const& c : cases)
    {
        // 32 x 16 is 512 pixels, so even the list of 256 colours appears in full.
        GifFile g = ParseGif(
            Write(32, 16, {Palette(32, 16, SomeColours(c.colours, 7))}, {0}, c.maxBitDepth));
        ASSERT_EQ(g.frames.size(), 1u);
        EXPECT_EQ(g.frames[0].tableEntries, c.entries)
            << c.colours << " colours, at most " << c.maxBitDepth << " bits";
        // For a power of two, the count of trailing zero bits is its number of bits: 32 entries
        // give 5. Two entries would give 1, but GIF's LZW codes start from at least 2, hence the
        // max.
        EXPECT_EQ(g.frames[0].minCodeSize, std::max(2, __builtin_ctz(c.entries)));
    }
}

TEST(GifWriterTest, FewColoursDecodeExactly)
{
    // No case has more than 256 colours, the most one table can hold, so nothing has to be
    // approximated and the comparison can be exact.
    struct Case
    {
        int w, h, colours;
    };
    // Sizes from one pixel to pictures whose LZW table fills and restarts many times.
    Case const cases[] = {{1, 1, 1},     {3, 2, 2},       {7, 5, 5},     {64, 64, 3},
                          {50, 40, 256}, {200, 150, 256}, {257, 3, 100}, {640, 8, 16}};
    for (Case const& c : cases)
    {
        Bytes source = Palette(c.w, c.h, SomeColours(c.colours, 11));
        // Shuffle the pixels so the LZW coder sees little repetition.
        std::mt19937 random(5);
        // A shuffle from the back: i counts the pixels not yet placed, and the last of them
        // changes places with one of the first i. It stops at 1, so the 1 x 1 picture is left as
        // it is.
        for (size_t i = source.size() / 4; i > 1; i--)
        {
            size_t j = random() % i;
            // All four bytes move together, so pixels stay whole and the set of colours does not
            // change.
            for (int b = 0; b < 4; b++) std::swap(source[(i - 1) * 4 + b], source[j * 4 + b]);
        }
        Decoded d;
        ASSERT_TRUE(Decode(Write(c.w, c.h, {source}, {0}), d)) << IMG_GetError();
        ASSERT_EQ(d.width, c.w);
        ASSERT_EQ(d.height, c.h);
        ExpectSamePixels(source, d, "few colours");
    }
}

// 7,680 colours have to share 256 entries, about 30 to each, so the check is on the mean error and
// not on equal bytes.
TEST(GifWriterTest, ManyColoursAreCutToAClosePalette)
{
    int const w = 96, h = 80;
    Bytes source = Gradient(w, h, 128);  // 96 x 80 different colours
    Bytes file = Write(w, h, {source}, {0});
    GifFile g = ParseGif(file);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].tableEntries, 256);
    Decoded d;
    ASSERT_TRUE(Decode(file, d));
    EXPECT_LT(MeanColourError(source, d.rgba), 3.0);
    for (size_t i = 0; i < source.size(); i += 4) ASSERT_EQ(d.rgba[i + 3], 255);

    // A tighter budget is still close, only less so.
    Decoded few;
    // At 4 bits, 16 entries stand for the same 7,680 colours, about 480 to each.
    ASSERT_TRUE(Decode(Write(w, h, {source}, {0}, 4), few));
    double err = MeanColourError(source, few.rgba);
    EXPECT_LT(err, 20.0);
    // The larger error shows that the limit took effect: if maxBitDepth were ignored, both files
    // would decode alike and this strict comparison would fail.
    EXPECT_GT(err, MeanColourError(source, d.rgba));
}

TEST(GifWriterTest, AnimationHasOneBlockAndTablePerFrame)
{
    int const w = 12, h = 10;
    // One, two and nine colours: the tables get 2, 2 and 16 entries, since a single colour still
    // takes a table of two and nine do not fit in eight.
    std::vector<Bytes> frames = {Palette(w, h, {0xff0000}), Palette(w, h, {0x00ff00, 0x0000ff}),
                                 Palette(w, h, SomeColours(9, 3))};
    GifFile g = ParseGif(Write(w, h, frames, {5, 12, 300}));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    ASSERT_EQ(g.frames.size(), 3u);
    int const delays[] = {5, 12, 300};
    int const entries[] = {2, 2, 16};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(g.frames[i].delay, delays[i]);
        EXPECT_TRUE(g.frames[i].localTable);
        EXPECT_EQ(g.frames[i].tableEntries, entries[i]);
        EXPECT_EQ(g.frames[i].left, 0);
        EXPECT_EQ(g.frames[i].width, w);
        EXPECT_EQ(g.frames[i].height, h);
    }
    // The first frame's table holds red; the second's green and blue.
    EXPECT_EQ(Bytes(g.frames[0].table.begin(), g.frames[0].table.begin() + 3), (Bytes{255, 0, 0}));
    // The two entries are compared as a set because their order in the table is the writer's
    // choice; each entry is 3 bytes.
    std::set<Bytes> second = {Bytes(g.frames[1].table.begin(), g.frames[1].table.begin() + 3),
                              Bytes(g.frames[1].table.begin() + 3, g.frames[1].table.begin() + 6)};
    EXPECT_EQ(second, (std::set<Bytes>{{0, 255, 0}, {0, 0, 255}}));
}

TEST(GifWriterTest, DelayIsLimitedToSixteenBits)
{
    // The delay is clamped, not wrapped: -5 becomes 0, and 70000 becomes 65535, where keeping its
    // low 16 bits would give 4464.
    GifFile g = ParseGif(Write(2, 2, {Palette(2, 2, {1}), Palette(2, 2, {1})}, {-5, 70000}));
    ASSERT_EQ(g.frames.size(), 2u);
    EXPECT_EQ(g.frames[0].delay, 0);
    EXPECT_EQ(g.frames[1].delay, 65535);
}

TEST(GifWriterTest, PitchSkipsBytesBetweenRows)
{
    // A row uses 12 of its 20 bytes, which leaves a gap of 8. A writer that took the rows as
    // packed would start the second one at byte 12, inside the gap.
    int const w = 3, h = 2, pitch = 20;
    Bytes rows(pitch * h, 0xee);  // the gap bytes must not show
    Bytes expected = Palette(w, h, {0x102030, 0x405060, 0x708090, 0xa0b0c0, 0xd0e0f0, 0x010203});
    for (int y = 0; y < h; y++)
        std::copy(expected.begin() + y * w * 4, expected.begin() + (y + 1) * w * 4,
                  rows.begin() + y * pitch);
    // These calls are made by hand because Write passes w * 4 as the pitch.
    QgfGifState state;
    ASSERT_EQ(qgf_gif_begin(&state, w, h), 1);
    ASSERT_EQ(qgf_gif_frame(&state, rows.data(), 0, 32, pitch), 1);
    QgfGifResult r = qgf_gif_end(&state);
    Decoded d;
    ASSERT_TRUE(Decode(r.data, r.dataSize, d));
    // Decode reads straight from the writer's buffer, so the buffer is released after it.
    qgf_gif_free(r);
    ExpectSamePixels(expected, d, "pitch");
}

TEST(GifWriterTest, GlobalSettingsSwapBytesAndMakeClearPixels)
{
    // Four pixels in the order blue, green, red, alpha. Their alphas are 255, 0, 255 and 100; with
    // the threshold at 128 the second and the fourth become clear.
    Bytes bgra = {30, 20, 10, 255, 0, 0, 200, 0, 60, 50, 40, 255, 0, 0, 200, 100};
    qgf_gif_bgra_flag = 1;
    qgf_gif_alpha_threshold = 128;
    Bytes file = Write(2, 2, {bgra}, {0});
    // The settings are globals that any later test would inherit, so they go back to 0 before the
    // first ASSERT that could leave this test.
    qgf_gif_bgra_flag = 0;
    qgf_gif_alpha_threshold = 0;

    GifFile g = ParseGif(file);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].controlFlags & 1, 1);
    Decoded d;
    ASSERT_TRUE(Decode(file, d));
    EXPECT_EQ(Bytes(d.At(0, 0), d.At(0, 0) + 4), (Bytes{10, 20, 30, 255}));
    // For a clear pixel just the alpha is checked, not the colour under it.
    EXPECT_EQ(d.At(1, 0)[3], 0);
    EXPECT_EQ(Bytes(d.At(0, 1), d.At(0, 1) + 4), (Bytes{40, 50, 60, 255}));
    EXPECT_EQ(d.At(1, 1)[3], 0);

    // With the settings at 0 the same bytes are red, green, blue and all opaque.
    GifFile plain = ParseGif(Write(2, 2, {bgra}, {0}));
    // With the threshold at 0, even the pixel whose alpha is 0 counts as opaque.
    EXPECT_EQ(plain.frames[0].controlFlags & 1, 0);
}

TEST(GifWriterTest, RefusedInputAndEmptyResults)
{
    QgfGifState state;
    // After a refused begin the same state is still passed on: a frame must answer 0, and end must
    // give an empty result.
    EXPECT_EQ(qgf_gif_begin(&state, 0, 5), 0);
    Bytes pixels(4 * 4 * 4, 9);
    EXPECT_EQ(qgf_gif_frame(&state, pixels.data(), 0, 32, 0), 0);
    QgfGifResult r = qgf_gif_end(&state);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.dataSize, 0u);
    // GIF keeps width and height in 16 bits, so 70000 cannot be stored.
    EXPECT_EQ(qgf_gif_begin(&state, 70000, 5), 0);
    EXPECT_EQ(qgf_gif_end(&state).data, nullptr);

    // The state that was refused twice is used again, which shows that a new begin sets it up
    // afresh.
    ASSERT_EQ(qgf_gif_begin(&state, 4, 4), 1);
    EXPECT_EQ(qgf_gif_frame(&state, nullptr, 0, 32, 0), 0);
    // A row of 4 pixels is 16 bytes, so 15 is one short. The next call has the right length but a
    // negative sign.
    EXPECT_EQ(qgf_gif_frame(&state, pixels.data(), 0, 32, 15), 0);  // shorter than a row
    EXPECT_EQ(qgf_gif_frame(&state, pixels.data(), 0, 32, -16), 0);
    EXPECT_EQ(qgf_gif_frame(&state, pixels.data(), 0, 32, 0), 1);  // 0: width x 4
    r = qgf_gif_end(&state);
    GifFile g = ParseGif(Bytes(static_cast<unsigned char*>(r.data),
                               static_cast<unsigned char*>(r.data) + r.dataSize));
    qgf_gif_free(r);
    EXPECT_TRUE(g.ok);
    // The three refused frames left no block behind and did not end the animation.
    EXPECT_EQ(g.frames.size(), 1u);
}

}  // namespace

namespace
{

// Reads in binary so that no byte is translated; a file that cannot be opened gives an empty
// result.
Bytes GifFileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent.
bool GifFileExists(std::string const& path)
{
    return std::ifstream(path).good();
}

TEST(GifWriterTest, WritingToAFileGivesTheSameBytesAsInMemory)
{
    std::string const path = testhome::Enter() + "/anim.gif";
    int const w = 12, h = 10;
    // The third list has 300 colours for 120 pixels, so that frame shows 120 of them and still
    // fits one table exactly.
    std::vector<Bytes> frames = {Palette(w, h, {0xff0000}), Palette(w, h, {0x00ff00, 0x0000ff}),
                                 Palette(w, h, SomeColours(300, 3))};
    std::vector<int> const delays = {5, 12, 300};
    QgfGifState state;
    ASSERT_EQ(qgf_gif_begin_to_file(&state, path.c_str(), w, h), 1);
    for (size_t i = 0; i < frames.size(); i++)
    {
        // A pitch of 0 stands for w * 4, the value Write passes below, so both routes get the same
        // input.
        EXPECT_EQ(qgf_gif_frame_to_file(&state, frames[i].data(), delays[i], 32, 0), 1);
        EXPECT_EQ(state.size, 0u);  // each frame went out to the file at once
    }
    // Until it ends, the file is only the part file beside the path.
    EXPECT_FALSE(GifFileExists(path));
    EXPECT_EQ(qgf_gif_end_to_file(&state), 1);
    EXPECT_FALSE(GifFileExists(path + ".part"));
    Bytes file = GifFileBytes(path);
    // Compares whole files byte for byte, so the frame-by-frame route must make the same choices
    // of table and codes as the one in memory.
    EXPECT_EQ(file, Write(w, h, frames, delays));
    Decoded d;
    ASSERT_TRUE(Decode(file, d));
    EXPECT_EQ(d.width, w);
    // Ending clears both fields, so the state no longer refers to a file or a path.
    EXPECT_EQ(state.file, nullptr);
    EXPECT_EQ(state.path, nullptr);
}

TEST(GifWriterTest, AFileThatCannotBeWrittenWholeLeavesTheOldOneAlone)
{
    std::string const home = testhome::Enter();
    std::string const path = home + "/keep.gif";
    // The stream is a temporary that closes at the end of the statement, so the old content is on
    // disk before the writer starts.
    std::ofstream(path) << "old";
    QgfGifState state;
    // Refused sizes and folders that do not exist make no file.
    EXPECT_EQ(qgf_gif_begin_to_file(&state, path.c_str(), 0, 5), 0);
    // The temporary picture lives until the end of this whole statement, long enough for the call
    // to read it.
    EXPECT_EQ(qgf_gif_frame_to_file(&state, Palette(1, 1, {1}).data(), 0, 8, 0), 0);
    EXPECT_EQ(qgf_gif_end_to_file(&state), 0);
    std::string const nowhere = home + "/no/such/folder/x.gif";
    EXPECT_EQ(qgf_gif_begin_to_file(&state, nowhere.c_str(), 2, 2), 0);
    EXPECT_EQ(qgf_gif_end_to_file(&state), 0);
    EXPECT_FALSE(GifFileExists(nowhere));
    // A frame the writer refuses (missing pixels) leaves the animation going; a writer that
    // failed leaves the old file as it was and no part file.
    ASSERT_EQ(qgf_gif_begin_to_file(&state, path.c_str(), 2, 2), 1);
    EXPECT_EQ(qgf_gif_frame_to_file(&state, nullptr, 0, 8, 0), 0);
    // Set by hand, the flag takes the place of a real write error; end must then answer 0 and not
    // move the part file over the old one.
    state.failed = true;
    EXPECT_EQ(qgf_gif_end_to_file(&state), 0);
    EXPECT_EQ(GifFileBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(GifFileExists(path + ".part"));
}

}  // namespace
