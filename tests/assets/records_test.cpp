// The ".bundle" record writers: exact bytes of sprite and font records.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"

using namespace AssetRecords;

namespace
{

// Pins the byte layout of sprite and font records by writing known fields into an IOBuffer and
// reading the raw bytes back at fixed offsets. The fields are packed without padding, so most
// numbers sit at unaligned offsets. A font record embeds whole sprite records, which is why
// SampleSprite, with its two points and 62 bytes, serves both groups of tests. Refused records
// must leave the buffer empty, so a caller never ends up with half a record.
SpriteRecordFields SampleSprite()
{
    SpriteRecordFields s;
    s.page = 3;
    s.srcX = 1.5f;
    s.srcY = 2.0f;
    s.srcW = 30.0f;
    s.srcH = 40.0f;
    s.width = 32;
    s.height = 44;
    s.drawW = 30.0f;
    s.drawH = 40.0f;
    s.offsetX = -1.0f;
    s.offsetY = 0.5f;
    s.rotated = true;
    s.points = {{1.0f, 2.0f}, {-3.0f, 4.5f}};
    return s;
}

// Copies the bytes out, since a float at an offset such as 1 or 5 may not be read through a float
// pointer. The caller keeps at + 4 within the buffer.
float FloatAt(IOBuffer const& b, int at)
{
    float v;
    std::memcpy(&v, b.GetData() + at, 4);
    return v;
}

int IntAt(IOBuffer const& b, int at)
{
    int v;
    std::memcpy(&v, b.GetData() + at, 4);
    return v;
}

short ShortAt(IOBuffer const& b, int at)
{
    short v;
    std::memcpy(&v, b.GetData() + at, 2);
    return v;
}

}  // namespace

TEST(SpriteRecordWriter, SizeIs46PlusEightPerPoint)
{
    struct Case
    {
        size_t points;
        // 46 fixed bytes and two floats a point: ten points give 46 + 80 = 126.
        int bytes;
    } const cases[] = {{0, 46}, {1, 54}, {2, 62}, {10, 126}};
    for (Case const& c : cases)
    {
        SpriteRecordFields s;
        s.points.resize(c.points);
        IOBuffer b;
        AppendSpriteRecord(b, s);
        EXPECT_EQ(b.GetLength(), c.bytes) << c.points;
        EXPECT_EQ(SpriteRecordSize(c.points), static_cast<size_t>(c.bytes));
    }
}

TEST(SpriteRecordWriter, FieldsAtTheirOffsets)
{
    IOBuffer b;
    AppendSpriteRecord(b, SampleSprite());
    ASSERT_EQ(b.GetLength(), 62);
    EXPECT_EQ(static_cast<signed char>(b.GetData()[0]), 3);
    // The page takes a single byte, so the first float starts at offset 1.
    EXPECT_EQ(FloatAt(b, 1), 1.5f);
    EXPECT_EQ(FloatAt(b, 5), 2.0f);
    EXPECT_EQ(FloatAt(b, 9), 30.0f);
    EXPECT_EQ(FloatAt(b, 13), 40.0f);
    EXPECT_EQ(IntAt(b, 17), 32);
    EXPECT_EQ(IntAt(b, 21), 44);
    EXPECT_EQ(FloatAt(b, 25), 30.0f);
    EXPECT_EQ(FloatAt(b, 29), 40.0f);
    EXPECT_EQ(FloatAt(b, 33), -1.0f);
    EXPECT_EQ(FloatAt(b, 37), 0.5f);
    // The rotated flag is one byte as well, which puts the point count at 42 and the first point
    // at 46.
    EXPECT_EQ(b.GetData()[41], 1);
    EXPECT_EQ(IntAt(b, 42), 2);
    EXPECT_EQ(FloatAt(b, 46), 1.0f);
    EXPECT_EQ(FloatAt(b, 50), 2.0f);
    EXPECT_EQ(FloatAt(b, 54), -3.0f);
    EXPECT_EQ(FloatAt(b, 58), 4.5f);
}

TEST(SpriteRecordWriter, ReadsBackThroughTheBufferReaders)
{
    IOBuffer b;
    AppendSpriteRecord(b, SampleSprite());
    // A second record with default fields follows directly, starting at byte 62.
    AppendSpriteRecord(b, SpriteRecordFields{});
    b.Seek(0);
    EXPECT_EQ(b.ReadChar(), 3);
    EXPECT_EQ(b.ReadFloat(), 1.5f);
    b.Seek(62);
    EXPECT_EQ(b.ReadChar(), 0);
    EXPECT_EQ(b.GetLength(), 62 + 46);
}

TEST(SpriteRecordWriter, RefusesPagesOutsideThePageByte)
{
    // The page is stored in a signed byte: -1 is refused although it would fit, and 128 is the
    // first value too large.
    for (int page : {-1, 128, 1000})
    {
        SpriteRecordFields s;
        s.page = page;
        IOBuffer b;
        EXPECT_THROW(AppendSpriteRecord(b, s), std::invalid_argument) << page;
        EXPECT_EQ(b.GetLength(), 0);
    }
    SpriteRecordFields s;
    s.page = 127;
    IOBuffer b;
    AppendSpriteRecord(b, s);
    EXPECT_EQ(static_cast<signed char>(b.GetData()[0]), 127);
}

TEST(FontRecordWriter, LayoutOfHeaderKerningAndGlyphs)
{
    FontRecordFields f;
    f.lineHeight = 16.0f;
    f.spaceAdvance = 5.0f;
    f.reserved = 7.0f;
    f.kerning = {{'A', 'V', -2.0f}};
    GlyphEntry g;
    g.code = 'A';
    g.advance = 9.0f;
    g.xOffset = 4.5f;
    g.yOffset = -6.0f;
    g.sprite = SampleSprite();
    f.glyphs = {g};
    IOBuffer b;
    AppendFontRecord(b, f);
    // 12 header + 8 kerning + 4 terminator + (2 + 12 + 62) glyph + 2 terminator
    ASSERT_EQ(b.GetLength(), 12 + 8 + 4 + 76 + 2);
    EXPECT_EQ(FloatAt(b, 0), 16.0f);
    EXPECT_EQ(FloatAt(b, 4), 5.0f);
    EXPECT_EQ(FloatAt(b, 8), 7.0f);
    EXPECT_EQ(ShortAt(b, 12), 'A');
    EXPECT_EQ(ShortAt(b, 14), 'V');
    EXPECT_EQ(FloatAt(b, 16), -2.0f);
    // A pair of zero codes ends the kerning list, so zero can't serve as a real code.
    EXPECT_EQ(ShortAt(b, 20), 0);
    EXPECT_EQ(ShortAt(b, 22), 0);
    EXPECT_EQ(ShortAt(b, 24), 'A');
    EXPECT_EQ(FloatAt(b, 26), 9.0f);
    EXPECT_EQ(FloatAt(b, 30), 4.5f);
    EXPECT_EQ(FloatAt(b, 34), -6.0f);
    // The glyph starts at 24 with a 2-byte code and three floats, so its sprite record begins at
    // 24 + 14 = 38.
    EXPECT_EQ(static_cast<signed char>(b.GetData()[38]), 3);
    // The sprite's 62 bytes run to offset 99; the zero code at 100 ends the glyph list.
    EXPECT_EQ(ShortAt(b, 100), 0);
}

TEST(FontRecordWriter, EmptyFontIsHeaderAndTerminators)
{
    IOBuffer b;
    AppendFontRecord(b, FontRecordFields{});
    // 12 bytes of header, 4 for the kerning terminator and 2 for the glyph terminator.
    ASSERT_EQ(b.GetLength(), 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(b.GetData()[i], 0) << i;
}

TEST(FontRecordWriter, RefusesCodesTheRecordCannotHold)
{
    struct Case
    {
        // Codes must lie in 1 to 32767, the positive range of a short. The first three cases break
        // the glyph code, the last two a kerning code.
        int glyphCode;
        int kernFirst;
        int kernSecond;
    } const cases[] = {
        {0, 'A', 'B'}, {32768, 'A', 'B'}, {-5, 'A', 'B'}, {'A', 0, 'B'}, {'A', 'A', 40000}};
    for (Case const& c : cases)
    {
        FontRecordFields f;
        f.kerning = {{c.kernFirst, c.kernSecond, 1.0f}};
        GlyphEntry g;
        g.code = c.glyphCode;
        f.glyphs = {g};
        IOBuffer b;
        EXPECT_THROW(AppendFontRecord(b, f), std::invalid_argument);
        // The bad glyph code comes after the header and a valid kerning pair in the layout, so an
        // empty buffer shows that checking precedes writing.
        EXPECT_EQ(b.GetLength(), 0) << "nothing is written for a refused record";
    }
    FontRecordFields f;
    GlyphEntry g;
    g.code = 32767;
    f.glyphs = {g};
    IOBuffer b;
    AppendFontRecord(b, f);
    // Without kerning the first glyph follows the 12-byte header and the 4-byte terminator.
    EXPECT_EQ(ShortAt(b, 16), 32767);
}
