// Fonts rasterised from the DejaVu faces: metrics, pictures, "Back" fonts and
// the record made from the packer's placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "assets/common/asset_fonts.h"
#include "engine/zarn_iobuffer.h"

using namespace AssetFonts;

namespace
{

// Rasterises small fonts and checks what the rest of the asset pipeline relies on: codes in rising
// order, whole-pixel advances, offsets that give the picture's centre, and outline fonts that line
// up with their face. The last steps follow a font from RasterizeFont through PlaceGlyph and
// MakeFontRecord to the bytes of AppendFontRecord. Find returns a pointer into the font's own
// glyph list, so the font must outlive it, and nullptr when the code has no glyph.
GlyphPicture const* Find(RasterFont const& f, int code)
{
    for (GlyphPicture const& g : f.glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

// Pixels are four bytes with alpha last, so the walk starts at byte 3 and steps by 4. An empty
// picture gives 0.
int MaxAlpha(GlyphPicture const& g)
{
    int m = 0;
    for (size_t i = 3; i < g.rgba.size(); i += 4) m = std::max(m, static_cast<int>(g.rgba[i]));
    return m;
}

}  // namespace

TEST(FontRaster, FindsTheDejaVuFaces)
{
    EXPECT_NE(FindDejaVuFont("DejaVuSans.ttf").find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_THROW(FindDejaVuFont("NoSuchFace.ttf"), std::runtime_error);
}

TEST(FontRaster, GameTextCodesHoldTheGamesPunctuation)
{
    std::vector<int> codes = GameTextCodes();
    for (int c : {'A', 'Z', '0', '9', ':', '\'', '!', '?', '%', '.', '-'})
        EXPECT_NE(std::find(codes.begin(), codes.end(), c), codes.end()) << char(c);
    // A space has no picture; its width travels separately as the font's spaceAdvance.
    EXPECT_EQ(std::find(codes.begin(), codes.end(), ' '), codes.end());
}

TEST(FontRaster, GlyphsHaveInkMetricsAndWhitePixels)
{
    FontStyle style;
    style.face = "DejaVuSans-Bold.ttf";
    style.pixelSize = 20;
    RasterFont f = RasterizeFont(style, GameTextCodes());
    EXPECT_TRUE(f.missing.empty());
    EXPECT_EQ(f.glyphs.size(), GameTextCodes().size());
    EXPECT_GT(f.ascent, 0.0f);
    EXPECT_GT(f.descent, 0.0f);
    EXPECT_EQ(f.lineHeight, f.ascent + f.descent);
    EXPECT_GT(f.spaceAdvance, 0.0f);
    // Strictly rising codes also rule out duplicates.
    for (size_t i = 1; i < f.glyphs.size(); ++i) EXPECT_LT(f.glyphs[i - 1].code, f.glyphs[i].code);

    GlyphPicture const* a = Find(f, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rgba.size(), static_cast<size_t>(a->width * a->height * 4));
    EXPECT_EQ(MaxAlpha(*a), 255);
    // The red byte of the corner pixel is full whatever its alpha: shape lives in alpha, not in
    // colour.
    EXPECT_EQ(a->rgba[0], 255);
    // The round trip through int changes nothing when the advance is a whole number of pixels.
    EXPECT_EQ(a->advance, static_cast<float>(static_cast<int>(a->advance)));
    // A capital sits on the baseline: its picture's bottom is the baseline,
    // which lies `descent` above the pen.
    float bottom = a->yOffset + a->height * 0.5f;
    // y grows downwards and yOffset is the picture's centre, so adding half the height gives the
    // bottom edge. One pixel of slack allows for rounding.
    EXPECT_NEAR(bottom, -f.descent, 1.0f);
    // ... and its top is below the top of the line.
    EXPECT_GE(a->yOffset - a->height * 0.5f, -f.lineHeight);
}

TEST(FontRaster, BoldIsWiderThanPlain)
{
    FontStyle plain;
    plain.pixelSize = 24;
    FontStyle bold = plain;
    bold.face = "DejaVuSans-Bold.ttf";
    RasterFont p = RasterizeFont(plain, {'M'});
    RasterFont b = RasterizeFont(bold, {'M'});
    ASSERT_EQ(p.glyphs.size(), 1u);
    ASSERT_EQ(b.glyphs.size(), 1u);
    EXPECT_GT(b.glyphs[0].advance, p.glyphs[0].advance);
}

TEST(FontRaster, BackFontMatchesItsFaceMetrics)
{
    FontStyle face;
    face.face = "DejaVuSans-Bold.ttf";
    face.pixelSize = 18;
    FontStyle back = face;
    back.outline = 2;
    RasterFont f = RasterizeFont(face, GameTextCodes());
    RasterFont b = RasterizeFont(back, GameTextCodes());
    EXPECT_EQ(b.lineHeight, f.lineHeight);
    EXPECT_EQ(b.spaceAdvance, f.spaceAdvance);
    ASSERT_EQ(b.kerning.size(), f.kerning.size());
    // The loop below indexes both lists with one i, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(b.glyphs.size(), f.glyphs.size());
    for (size_t i = 0; i < f.glyphs.size(); ++i)
    {
        GlyphPicture const& g = f.glyphs[i];
        GlyphPicture const& h = b.glyphs[i];
        EXPECT_EQ(h.code, g.code);
        EXPECT_EQ(h.advance, g.advance);
        EXPECT_EQ(h.xOffset, g.xOffset) << char(g.code);
        EXPECT_EQ(h.yOffset, g.yOffset) << char(g.code);
        // An outline of 2 adds two pixels on both sides, hence 4 in all. Since the offsets name
        // the centre, they stay equal and the two fonts can be drawn at the same pen position.
        EXPECT_EQ(h.width, g.width + 4);
        EXPECT_EQ(h.height, g.height + 4);
    }
    // The outline covers every pixel the face covers.
    GlyphPicture const* g = Find(f, 'O');
    GlyphPicture const* h = Find(b, 'O');
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x)
        {
            int fa = g->rgba[(static_cast<size_t>(y) * g->width + x) * 4 + 3];
            // Face pixel (x, y) lies at (x + 2, y + 2) in the outlined picture, past its border of
            // two.
            int ba = h->rgba[(static_cast<size_t>(y + 2) * h->width + x + 2) * 4 + 3];
            EXPECT_GE(ba, fa);
        }
}

TEST(FontRaster, RecordFromPlacementsCarriesEveryGlyph)
{
    FontStyle style;
    style.pixelSize = 12;
    RasterFont f = RasterizeFont(style, {'?', 'A', 'B', ' ', 'A'});
    ASSERT_EQ(f.glyphs.size(), 3u);  // the space and the duplicate fold away
    std::vector<AssetRecords::SpriteRecordFields> placed;
    int x = 0;
    for (GlyphPicture const& g : f.glyphs)
    {
        placed.push_back(PlaceGlyph(g, 1, x, 4));
        // Leaves one free pixel between neighbours, as a packed page might.
        x += g.width + 1;
    }
    AssetRecords::FontRecordFields record = MakeFontRecord(f, placed);
    EXPECT_EQ(record.lineHeight, f.lineHeight);
    EXPECT_EQ(record.spaceAdvance, f.spaceAdvance);
    ASSERT_EQ(record.glyphs.size(), 3u);
    // The glyphs come out sorted by code, '?' (63), 'A' (65), 'B' (66), so index 1 is 'A' whatever
    // the order asked for.
    EXPECT_EQ(record.glyphs[1].code, 'A');
    EXPECT_EQ(record.glyphs[1].sprite.page, 1);
    EXPECT_EQ(record.glyphs[1].sprite.srcY, 4.0f);
    EXPECT_EQ(record.glyphs[1].sprite.width, f.glyphs[1].width);
    EXPECT_EQ(record.glyphs[1].sprite.drawH, static_cast<float>(f.glyphs[1].height));

    IOBuffer b;
    AssetRecords::AppendFontRecord(b, record);
    // Header, 8 bytes a kerning pair, the pair list's terminator, three glyphs of 14 bytes plus a
    // 46-byte sprite without points, and the closing code. Without kerning that is 12 + 4 + 180 +
    // 2 = 198.
    int expected = 12 + static_cast<int>(record.kerning.size()) * 8 + 4 + 3 * (14 + 46) + 2;
    EXPECT_EQ(b.GetLength(), expected);

    // Two placements for three glyphs: the counts must match.
    placed.pop_back();
    EXPECT_THROW(MakeFontRecord(f, placed), std::invalid_argument);
}

TEST(FontRaster, RefusesBadStyles)
{
    FontStyle s;
    s.pixelSize = 0;
    EXPECT_THROW(RasterizeFont(s, {'A'}), std::invalid_argument);
    // Each bad value is put right before the next is tried, so a throw has one cause.
    s.pixelSize = 12;
    s.outline = -1;
    EXPECT_THROW(RasterizeFont(s, {'A'}), std::invalid_argument);
    s.outline = 0;
    EXPECT_THROW(RasterizeFont(s, {0}), std::invalid_argument);
    s.face = "NoSuchFace.ttf";
    EXPECT_THROW(RasterizeFont(s, {'A'}), std::runtime_error);
}
