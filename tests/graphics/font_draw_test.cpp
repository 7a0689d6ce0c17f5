// Font drawing through a recording Graphics: pen positions, line breaks, justification,
// translation sharpening, the draw hook and the last pen position.
#include <gtest/gtest.h>

#include "font_test_support.h"

using fonttest::FontFixture;

namespace
{

// Draws short strings through a recording Graphics and checks the vertices that come out. Each
// test sets the layout fields of the shared font, calls Draw, then reads the result with Drawn(),
// where the glyphs stand in text order with four vertices each. Corner picks one glyph's first
// vertex from that list, and GetLastFontDrawPos tells where the pen stopped. SetUp empties the
// recorder, and a test that draws twice must empty it again before it looks at glyph 0.
class FontDrawTest : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        font = TestFont();
        rg.core.Clear();
    }
    // Top-left corner of drawn glyph i.
    ZarnPoint Corner(std::vector<Vertex2D> const& v, int glyph)
    {
        // Glyph 2 starts at vertex 8. The index is not checked, so the glyph must have been drawn.
        return ZarnPoint(v[static_cast<size_t>(glyph) * 4].x, v[static_cast<size_t>(glyph) * 4].y);
    }
    std::unique_ptr<Font> font;
};

TEST_F(FontDrawTest, LeftJustifiedTextStartsAtTheTruncatedPosition)
{
    font->Draw(StringUTF8("AB"), 10.7f, 20.3f);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 8u);
    // 'A': pen 10, centre at pen + (5, -8), quad from (-5, -8).
    EXPECT_EQ(Corner(v, 0).x, 10.0f);
    // 20.3 truncates to 20, then 20 - 8 - 8 = 4.
    EXPECT_EQ(Corner(v, 0).y, 4.0f);
    // 'B': pen 20, centre at pen + (4, -8), quad from (-4, -8).
    EXPECT_EQ(Corner(v, 1).x, 20.0f);
    // The pen stops after the last advance: 10 + 10 + 8.
    EXPECT_EQ(GetLastFontDrawPos().x, 28.0f);
    EXPECT_EQ(GetLastFontDrawPos().y, 20.0f);
}

TEST_F(FontDrawTest, LineBreaksMoveThePenDownAndBack)
{
    // Only the return adds this gap: the line feed below moves 17, the return 34 + 4.
    font->mReturnGap = 4.0f;
    font->Draw(StringUTF8("A\nA\rA"), 10, 20);
    std::vector<Vertex2D> v = Drawn();
    // Breaks draw no glyph, so the three 'A's give all 12 vertices.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(Corner(v, 0).y, 4.0f);
    EXPECT_EQ(Corner(v, 1).x, 10.0f);
    EXPECT_EQ(Corner(v, 1).y, 4.0f + 17.0f);
    EXPECT_EQ(Corner(v, 2).x, 10.0f);
    EXPECT_EQ(Corner(v, 2).y, 4.0f + 17.0f + 34.0f + 4.0f);
}

TEST_F(FontDrawTest, KerningMovesTheNextGlyph)
{
    font->Draw(StringUTF8("AV"), 0, 20);
    std::vector<Vertex2D> v = Drawn();
    EXPECT_EQ(Corner(v, 1).x, 8.0f);  // 10 - 2
}

TEST_F(FontDrawTest, CodesWithoutGlyphsDrawTheDefaultGlyph)
{
    font->Draw(StringUTF8("Z"), 0, 20);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(Corner(v, 0).x, 3.0f - 3.5f);  // '?': offset 3, 7 wide
    EXPECT_EQ(GetLastFontDrawPos().x, 7.0f);
}

TEST_F(FontDrawTest, CentredLinesAreCentredEachByItsOwnWidth)
{
    font->mJustification = 0;
    font->Draw(StringUTF8("AB\nAAAA"), 100, 20);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(Corner(v, 0).x, 91.0f);  // 100 - 18 / 2
    // Glyph 2 is the first 'A' of the second line, as the break has no quad.
    EXPECT_EQ(Corner(v, 2).x, 80.0f);  // 100 - 40 / 2
    EXPECT_EQ(Corner(v, 2).y, 4.0f + 17.0f);
}

TEST_F(FontDrawTest, BlockJustificationStartsEveryLineAtTheSameX)
{
    font->mJustification = 0;
    // One start is worked out from the widest line and used for both, so "AB" is not centred by
    // itself.
    font->mBlockJustification = true;
    font->Draw(StringUTF8("AB\nAAAA"), 100, 20);
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 24u);
    // The widest line counts its break's glyph too: 7 + 40 = 47; 100 - 23.5 truncates to 76.
    EXPECT_EQ(Corner(v, 0).x, 76.0f);
    EXPECT_EQ(Corner(v, 2).x, 76.0f);
}

TEST_F(FontDrawTest, RightJustifiedTextEndsAtX)
{
    font->mJustification = -1;
    font->Draw(StringUTF8("AB"), 100, 20);
    // 100 - 18, the width of "AB".
    EXPECT_EQ(Corner(Drawn(), 0).x, 82.0f);
    EXPECT_EQ(GetLastFontDrawPos().x, 100.0f);
}

TEST_F(FontDrawTest, TheTranslationIsTruncatedForTheDrawAndRestored)
{
    rg.g.Translate(0.5f, 2.75f);
    font->Draw(StringUTF8("A"), 10, 20);
    std::vector<Vertex2D> v = Drawn();
    EXPECT_EQ(Corner(v, 0).x, 10.0f);
    // The translation counts as (0, 2) here: 20 - 16 + 2 = 6.
    EXPECT_EQ(Corner(v, 0).y, 6.0f);
    EXPECT_EQ(rg.g.GetTranslate().x, 0.5f);
    EXPECT_EQ(rg.g.GetTranslate().y, 2.75f);
    gSharpenFonts = false;
    // Without this, glyph 0 would still be the one from the first draw.
    rg.core.Clear();
    font->Draw(StringUTF8("A"), 10, 20);
    EXPECT_EQ(Corner(Drawn(), 0).x, 10.5f);
    // The flag is global and would otherwise stay off for later tests.
    gSharpenFonts = true;
}

TEST_F(FontDrawTest, TheDrawHookSeesEveryGlyphFirst)
{
    std::vector<int> codes;
    std::vector<ZarnPoint> places;
    // Returning true keeps the font from drawing that glyph; the pen advances either way.
    font->mDrawHook = [&](int code, ZarnPoint at, Font::Character* glyph) {
        codes.push_back(code);
        places.push_back(at);
        return code == 'A';  // the hook draws the 'A's itself
    };
    font->Draw(StringUTF8("AB"), 10, 20);
    std::vector<Vertex2D> v = Drawn();
    EXPECT_EQ(codes, (std::vector<int>{'A', 'B'}));
    // The hook gets the glyph's centre, not the pen: 20 + 4, and 20 - 8 below.
    EXPECT_EQ(places[1].x, 24.0f);
    EXPECT_EQ(places[1].y, 12.0f);
    EXPECT_EQ(v.size(), 4u);  // only the 'B'
}

TEST_F(FontDrawTest, AFontWithoutDefaultGlyphSkipsUnknownCodes)
{
    Font bare;
    bare.ManualLoad('A', font->GetCharacterPtr('A', false)->mSprite, ZarnPoint(5, -8), 10.0f);
    bare.mLetterSpacing = 1.0f;
    bare.Draw(StringUTF8("ZA"), 0, 20);
    EXPECT_EQ(Drawn().size(), 4u);
    // The skipped 'Z' has no advance but still takes its letter spacing: (0 + 1) + (10 + 1) = 12.
    EXPECT_EQ(GetLastFontDrawPos().x, 12.0f);
    EXPECT_EQ(bare.Width(StringUTF8("ZA")), 12.0f);
}

TEST_F(FontDrawTest, JustifiedTextOfManyLinesDrawsEveryLine)
{
    font->mJustification = -1;
    std::string text;
    // Two bytes a line make 6000 bytes.
    for (int i = 0; i < 3000; ++i) text += "A\n";
    font->Draw(StringUTF8(text.c_str()), 100, 0);
    // Line by line, without a nested call per line; the text is shorter than the 9999-byte
    // cut, so every line is drawn.
    EXPECT_EQ(Drawn().size(), 3000u * 4u);
}

}  // namespace
