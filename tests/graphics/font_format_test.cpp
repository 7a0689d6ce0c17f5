// Inline format codes (the EX operations), removing codes and hot areas.
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_rectcomplex.h"
#include "font_test_support.h"

using fonttest::FontFixture;

namespace
{

// Feeds texts with inline codes to the font's EX methods and checks that the codes change the
// layout or colour without being drawn or measured as letters. A code is an underscore and a
// letter, some with an argument in brackets, and it acts on the glyphs after it. The tests go from
// measuring and removing codes, through drawing with the recorder, to wrapping, bounding
// rectangles and hot areas. They share one font built in SetUp, which then empties the recorder so
// that vertex counts cover only the test's own drawing.
class FontFormatTest : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        font = TestFont();
        rg.core.Clear();
    }
    // Returns a std::string so that EXPECT_EQ compares characters, not pointers.
    std::string WrapEX(char const* text, float width)
    {
        return std::string(font->WrapEX(String(text), width).c());
    }
    std::unique_ptr<Font> font;
};

TEST_F(FontFormatTest, CodesTakeNoWidthAndScaleMultipliesAdvancesAndKerning)
{
    // In "A_s(2)V" the first 'A' keeps its advance of 10, while the kerning of -2 and the advance
    // of 'V' are both doubled: 10 - 4 + 20 = 26. An offset code moves glyphs but adds no width.
    struct Case
    {
        char const* text;
        float width;
    } const cases[] = {
        {"A_c[3]B_iB_bA", 36}, {"_s(2)A", 20},        {"A_s(2)V", 10 - 4 + 20},
        {"_S(2)A", 20},                                              // letters ignore case here
        {"_o(3,4)AB", 18},     {"_c(1,0,0)A_cB", 18}, {"_s()A", 0},  // an empty scale is 0
        {"_sA", 10},                                                 // no "(": just the two bytes
        {"_s(2)AB\nA", 36},
    };
    for (auto const& c : cases) EXPECT_EQ(font->WidthEX(String(c.text)), c.width) << c.text;
}

TEST_F(FontFormatTest, JustifyWidthEXKnowsOnlyLowerCaseCodes)
{
    int index;
    EXPECT_EQ(font->GetJustifyWidthEX(String("_s(2)A"), index), 20.0f);
    // The index is the position of the line break that ended the measuring, or -1 if the text has
    // none.
    EXPECT_EQ(index, -1);
    // "_S" is a code without effect; its argument is measured as text ('(' '2' ')' as '?').
    EXPECT_EQ(font->GetJustifyWidthEX(String("_S(2)A"), index), 31.0f);
    // Measuring stops at the first break, so the wider second line (30) does not count.
    EXPECT_EQ(font->GetJustifyWidthEX(String("AB\nAAA"), index), 18.0f);
    EXPECT_EQ(index, 2);
}

TEST_F(FontFormatTest, UnformatRemovesEveryCode)
{
    // The two kinds of bracket end differently when left open: "_c[4B" loses only the code and its
    // digit and keeps the 'B', while "_s(unclosed" loses everything to the end. A lone underscore
    // at the end goes too.
    struct Case
    {
        char const* text;
        char const* plain;
    } const cases[] = {
        {"plain text", "plain text"}, {"A_c[3]B_i_s(2)C_", "ABC"}, {"_o(1,2)X_c(1,0,0)Y_cZ", "XYZ"},
        {"_c[3]A_c[4B", "AB"},        {"_S(2)A_B", "A"},           {"_s(unclosed", ""},
    };
    for (auto const& c : cases)
        EXPECT_STREQ(font->Unformat(StringUTF8(c.text)).c(), c.plain) << c.text;
}

TEST_F(FontFormatTest, PresetColourAppliesAndTheStartColourReturns)
{
    rg.g.SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    // Packing through the same Graphics gives the expected vertex colour without repeating the
    // packing here.
    uint32_t grey = rg.g.GetPackedColor();
    font->DrawEX(String("A_c[3]B_cA_c[3]A"), 0, 20);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 16u);
    Color third = Color::GetSpectrum(3);
    rg.g.SetColor(third.r, third.g, third.b, third.a);
    uint32_t spectrum3 = rg.g.GetPackedColor();
    EXPECT_EQ(v[0].color, grey);
    EXPECT_EQ(v[4].color, spectrum3);
    EXPECT_EQ(v[8].color, grey);  // the reset code
    EXPECT_EQ(v[12].color, spectrum3);
    EXPECT_EQ(rg.g.GetColor().r, 0.5f);  // the colour before the text returns at its end
}

TEST_F(FontFormatTest, ScaleTwoDoublesTheGlyphItsAdvanceAndItsOffsets)
{
    font->DrawEX(String("_s(2)A"), 10, 50);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    // Centre at (10 + 5 * 2, 50 - 8 * 2); the quad doubled: from (-10, -16).
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 18.0f);
    // Vertices 0 and 1 are the top corners, 2 and 3 the bottom ones. The centre is at x = 20, so
    // the right edge is 20 + 10.
    EXPECT_EQ(v[3].x, 30.0f);
    EXPECT_EQ(GetLastFontDrawPos().x, 30.0f);
}

TEST_F(FontFormatTest, ItalicShearsTheQuadByLineHeightTimesTheSlant)
{
    font->DrawEX(String("_iA"), 10, 50);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    // Upright corners: x from 10 to 20. Slant 16 * 0.125 = 2.
    EXPECT_EQ(v[0].x, 12.0f);
    EXPECT_EQ(v[1].x, 22.0f);
    // The bottom edge moves left by as much as the top edge moves right; the heights stay as they
    // were.
    EXPECT_EQ(v[2].x, 8.0f);
    EXPECT_EQ(v[3].x, 18.0f);
    EXPECT_EQ(v[0].y, 34.0f);
}

TEST_F(FontFormatTest, TwoItalicCodesCancel)
{
    // The code is a switch: the second one turns the slant off, so the top and bottom left corners
    // share one x again.
    font->DrawEX(String("_i_iA"), 10, 50);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[2].x, 10.0f);
}

TEST_F(FontFormatTest, BoldDrawsEachGlyphTwiceOneUnitApart)
{
    font->DrawEX(String("_bA"), 10, 50);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[4].x, 11.0f);
    EXPECT_EQ(GetLastFontDrawPos().x, 20.0f);  // the pen advance is unchanged
}

TEST_F(FontFormatTest, OffsetMovesLaterGlyphs)
{
    font->DrawEX(String("A_o(3,4)A"), 10, 50);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    // The second 'A' starts at 10 + 10 + 3 = 23, and its top is 50 - 16 + 4 = 38.
    EXPECT_EQ(v[4].x, 23.0f);
    EXPECT_EQ(v[4].y, 38.0f);
}

TEST_F(FontFormatTest, WrapEXTable)
{
    // "AA AA" measures 20 + 5 + 20 = 45, which is over 35, so its space becomes the line feed. The
    // code stays in the result.
    struct Case
    {
        char const* text;
        float width;
        char const* wrapped;
    } const cases[] = {
        {"AB AB", 100, "AB AB"},
        {"_c[1]AA AA", 35, "_c[1]AA\nAA"},  // the colour code takes no room
        {"AA  AA", 25, "AA\nAA"},           // spaces right after a break go
    };
    for (auto const& c : cases) EXPECT_EQ(WrapEX(c.text, c.width), c.wrapped) << c.text;
}

TEST_F(FontFormatTest, WrapEXEndsForAnyWidth)
{
    // Some of these widths are below a single glyph's advance (8 for 'B'), so wrapping must move
    // on even when nothing fits.
    for (float width : {-5.0f, 0.0f, 3.0f, 9.0f, 15.0f})
        for (char const* text : {"AB AB", "ABAB", "A-B", "\n\nAB", "_c[2]AAA_c(1,1,1)BB"})
        {
            std::string wrapped = WrapEX(text, width);
            // Only 'A' and 'B' are compared, because wrapping may change spaces, hyphens and
            // breaks. The codes hold neither letter.
            std::string letters;
            for (char ch : wrapped)
                if (ch == 'A' || ch == 'B') letters += ch;
            std::string original;
            for (char const* p = text; *p; ++p)
                if (*p == 'A' || *p == 'B') original += *p;
            EXPECT_EQ(letters, original) << text << " at " << width;
        }
}

TEST_F(FontFormatTest, BoundingRectEXCountsScaledAdvances)
{
    ZarnRect r = font->GetBoundingRectEX(StringUTF8("_s(2)AB"), 10, 50, 1);
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.y, 34.0f);
    EXPECT_EQ(r.w, 36.0f);
    // The scale doubles the width, 2 * (10 + 8), but leaves the top and the height at their plain
    // values.
    EXPECT_EQ(r.h, 16.0f);
    r = font->GetBoundingRectEX(StringUTF8("A\nA"), 10, 50, 1);
    EXPECT_EQ(r.w, 10.0f);  // the break byte is no glyph here
    // One line of 16 plus the line feed's 17.
    EXPECT_EQ(r.h, 33.0f);
}

TEST_F(FontFormatTest, HotAreaCoversTheGlyphsOfTheByteRange)
{
    RectComplex region;
    // The range is given in bytes and includes both ends, so 0 to 0 is the 'A' alone.
    font->GetHotArea(StringUTF8("AB"), region, 0, 0, ZarnPoint(10, 50));
    ASSERT_EQ(region.GetCount(), 1);
    ZarnRect const* r = region.GetPiece(0);
    EXPECT_EQ(r->x, 10.0f);
    EXPECT_EQ(r->y, 34.0f);
    EXPECT_EQ(r->w, 10.0f);
    EXPECT_EQ(r->h, 24.0f);  // from the line top (-16) down to the glyph's bottom (8)

    RectComplex all;
    // An end past the text is allowed and takes in the last glyph: 10 + 10 + 8 = 28.
    font->GetHotArea(StringUTF8("AB"), all, 0, 99, ZarnPoint(10, 50));
    EXPECT_EQ(all.GetMinX(), 10.0f);
    EXPECT_EQ(all.GetMaxX(), 28.0f);

    RectComplex none;
    // These ranges hold no glyph: one ends before it starts, one ends below 0 and one starts past
    // the last byte.
    font->GetHotArea(StringUTF8("AB"), none, 1, 0, ZarnPoint(10, 50));
    font->GetHotArea(StringUTF8("AB"), none, 0, -1, ZarnPoint(10, 50));
    font->GetHotArea(StringUTF8("AB"), none, 2, 5, ZarnPoint(10, 50));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(FontFormatTest, HotAreaEXSkipsCodesAndScalesThePen)
{
    RectComplex region;
    // Byte positions count the code as well: "_s(2)" is 0 to 4, 'A' is 5 and 'B' is 6.
    font->GetHotAreaEX(String("_s(2)AB"), region, 6, 6, ZarnPoint(10, 50));
    ASSERT_EQ(region.GetCount(), 1);
    // The pen has passed the doubled 'A': 10 + 2 * 10.
    EXPECT_EQ(region.GetPiece(0)->x, 30.0f);
    EXPECT_EQ(region.GetPiece(0)->w, 8.0f);  // the unscaled advance
}

}  // namespace
