// Font measuring: justification widths, widths, heights, pen positions, wrapping, truncating and
// bounding rectangles.
#include <gtest/gtest.h>

#include <string>

#include "font_test_support.h"

using fonttest::FontFixture;

namespace
{

class FontMeasureTest : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        font = TestFont();
    }
    std::string Wrap(char const* text, float width)
    {
        return std::string(font->Wrap(StringUTF8(text), width).c());
    }
    std::unique_ptr<Font> font;
};

TEST_F(FontMeasureTest, WidthAddsAdvancesSpacingAndKerning)
{
    struct Case
    {
        char const* text;
        float spacing;
        float width;
    } const cases[] = {
        {"", 0, 0},         {"A", 0, 10},  {"AB", 0, 18}, {"AV", 0, 18},  // kerning A->V -2
        {"VA", 0, 20},      {"AB", 1, 20},  // spacing after each glyph, the last included
        {"AB\nABA", 0, 28},                 // the widest line
        {"AB\n", 0, 18},    {"Z", 0, 7},    // the default glyph '?'
        {"\xC3\xA9", 0, 9},                 // U+00E9, decoded from UTF-8
        {"A A", 0, 25},
    };
    for (auto const& c : cases)
    {
        font->mLetterSpacing = c.spacing;
        EXPECT_EQ(font->Width(StringUTF8(c.text)), c.width) << c.text;
    }
}

TEST_F(FontMeasureTest, WidthOfTheFirstNCodePoints)
{
    EXPECT_EQ(font->Width(StringUTF8("ABAB"), 0), 0.0f);
    EXPECT_EQ(font->Width(StringUTF8("ABAB"), 2), 18.0f);
    EXPECT_EQ(font->Width(StringUTF8("ABAB"), -1), 36.0f);
    EXPECT_EQ(font->Width(StringUTF8("AB\nAAA"), 4), 18.0f);
}

TEST_F(FontMeasureTest, KerningAfterALineBreakIsFromTheBreakCode)
{
    // After a line break the next glyph is kerned against the break code's glyph (the default
    // glyph here), not against the last glyph of the line before.
    font->mDefaultGlyph->SetKerning('B', 4.0f);
    EXPECT_EQ(font->Width(StringUTF8("A\nB")), 12.0f);
    EXPECT_EQ(font->Width(StringUTF8("AV\nV")), 18.0f);
}

TEST_F(FontMeasureTest, HeightCountsBreaksThatAreFollowed)
{
    font->mReturnGap = 3.0f;
    EXPECT_EQ(font->Height(StringUTF8("")), 16.0f);
    EXPECT_EQ(font->Height(StringUTF8("AB\n")), 16.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\n\n")), 16.0f + 17.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\nB")), 33.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\rB")), 16.0f + 34.0f + 3.0f);
    // The counted form: the n-th code point's break adds nothing, a return has no gap.
    EXPECT_EQ(font->Height(StringUTF8("A\rB"), 0), 16.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\rB"), 2), 16.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\rB"), 3), 50.0f);
    EXPECT_EQ(font->Height(StringUTF8("A\rB"), -1), 50.0f);
    ZarnPoint size = font->Size(StringUTF8("AB\nA"));
    EXPECT_EQ(size.x, 18.0f);
    EXPECT_EQ(size.y, 33.0f);
}

TEST_F(FontMeasureTest, CharacterPosWalksThePen)
{
    font->mReturnGap = 2.0f;
    EXPECT_EQ(font->CharacterPos(StringUTF8("AB"), 0).x, 0.0f);
    EXPECT_EQ(font->CharacterPos(StringUTF8("AB"), 1).x, 10.0f);
    EXPECT_EQ(font->CharacterPos(StringUTF8("AV"), 2).x, 18.0f);
    ZarnPoint p = font->CharacterPos(StringUTF8("AB\nB"), 4);
    EXPECT_EQ(p.x, 8.0f);
    EXPECT_EQ(p.y, 17.0f);
    p = font->CharacterPos(StringUTF8("A\rB"), 2);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 36.0f);
    EXPECT_EQ(font->CharacterPos(StringUTF8("A"), 5).x, 10.0f);
}

TEST_F(FontMeasureTest, JustifyWidthIsTheFirstLineOrTheWidestWithBlockJustification)
{
    int index, code;
    EXPECT_EQ(font->GetJustifyWidth(StringUTF8("AB\nAAA"), index, code), 18.0f);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(font->GetJustifyWidth(StringUTF8("AB"), index, code), 18.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(code, 0);
    font->mBlockJustification = true;
    // The break code counts as the first glyph of its line: 7 + 30.
    EXPECT_EQ(font->GetJustifyWidth(StringUTF8("AB\rAAA"), index, code), 37.0f);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(code, 13);
}

TEST_F(FontMeasureTest, WrapTable)
{
    struct Case
    {
        char const* text;
        float width;
        char const* wrapped;
    } const cases[] = {
        {"AB AB", 100, "AB AB"},  // fits: unchanged
        {"AA AA", 35, "AA\nAA"},  // the space at the break becomes the line feed
        {"AA-AA", 35, "AA\nAA"},  // a hyphen at the break is replaced, not kept
        {"AAAA", 35, "AA-\nAA"},  // too long a word: hyphen before its last fitting glyph
        {"AA\nAAAA", 35, "AA\nA-\nA-\nAA"},  // the first line is never broken by the next
        {"", 10, ""},
    };
    for (auto const& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.wrapped) << c.text;
}

TEST_F(FontMeasureTest, WrapBreaksAtTheLastSpaceThatFits)
{
    EXPECT_EQ(Wrap("AB AB AB AB", 60), "AB AB\nAB AB");
    // A new line starts with the width of its line feed's glyph (the default glyph, 7).
    EXPECT_EQ(Wrap("AB AB AB AB", 45), "AB AB\nAB\nAB");
    EXPECT_EQ(Wrap("AB AB AB AB", 30), "AB\nAB\nAB\nAB");
}

// Whatever the width, Wrap returns, and it only ever puts in line feeds and hyphens.
TEST_F(FontMeasureTest, WrapEndsForAnyWidth)
{
    char const* texts[] = {
        "AB", "A B", "AAAA", "A-B", "\nAB\n", "AB AB\nVV--AA", "\xC3\xA9\xC3\xA9"};
    for (float width : {-100.0f, -1.0f, 0.0f, 1.0f, 5.0f, 9.0f, 10.0f, 12.0f, 17.0f, 20.0f})
    {
        for (char const* text : texts)
        {
            std::string wrapped = Wrap(text, width);
            std::string letters, original;
            for (char ch : wrapped)
                if (ch != '\n' && ch != '-' && ch != ' ') letters += ch;
            for (char const* p = text; *p; ++p)
                if (*p != '\n' && *p != '-' && *p != ' ') original += *p;
            EXPECT_EQ(letters, original) << text << " at " << width;
        }
    }
    // A single glyph wider than the width stays alone on its line.
    EXPECT_EQ(Wrap("AB", 0), "A-\nB");
    EXPECT_EQ(Wrap("A B", 0), "A\nB");
}

TEST_F(FontMeasureTest, TruncateMeasuresBytes)
{
    String dots("..");  // '.' has no glyph: the default glyph, 7 each
    // Room = 40 - 14 = 26: A (10) B (18) fit, A (28) does not: one byte fewer is kept.
    EXPECT_STREQ(font->Truncate(StringUTF8("ABAB"), 40, dots).c(), "A..");
    EXPECT_STREQ(font->Truncate(StringUTF8("AB"), 40, dots).c(), "AB");
    // A line break before the overflow returns the text unchanged, however long the rest.
    EXPECT_STREQ(font->Truncate(StringUTF8("AB\nAAAAAAAAAAAAA"), 40, dots).c(),
                 "AB\nAAAAAAAAAAAAA");
    // A suffix wider than the width leaves the suffix alone.
    EXPECT_STREQ(font->Truncate(StringUTF8("AB"), 10, dots).c(), "..");
}

TEST_F(FontMeasureTest, BoundingRectOfEmptyAndBrokenTexts)
{
    font->mReturnGap = 1.0f;
    ZarnRect r = font->GetBoundingRect(StringUTF8(""), 10, 50, 1);
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.y, 34.0f);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(r.h, 16.0f);
    r = font->GetBoundingRect(StringUTF8("AB\rA"), 10, 50, 1);
    EXPECT_EQ(r.y, 34.0f);
    EXPECT_EQ(r.h, 16.0f + 35.0f);
    // Every code point, breaks included, moves the pen: the break's glyph (7), then 'A'.
    EXPECT_EQ(r.w, 18.0f);
}

TEST_F(FontMeasureTest, BoundingRectJustified)
{
    // Right-justified: each line ends at x.
    ZarnRect r = font->GetBoundingRect(StringUTF8("AB\nAAA"), 100, 50, -1);
    EXPECT_EQ(r.x, 70.0f);
    EXPECT_EQ(r.y, 34.0f);
    EXPECT_EQ(r.x + r.w, 101.0f);  // the start rectangle (x, y - top, 1, 1) is part of it
    EXPECT_EQ(r.h, 33.0f);
    // Centred single line.
    r = font->GetBoundingRect(StringUTF8("AB"), 100, 50, 0);
    EXPECT_EQ(r.x, 91.0f);
    EXPECT_EQ(r.w, 18.0f);
}

}  // namespace
