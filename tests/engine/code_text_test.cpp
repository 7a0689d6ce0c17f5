/*
 * Checks the String helpers that take text apart: splitting it into tokens, cutting named brace
 * blocks out of source text, and reading values such as parameters, rectangles and truth words.
 * Tables of cases hold the input next to the expected result, and the input is printed when a case
 * fails. Results pass through CodeText and Texts, which turn engine strings into standard ones for
 * comparison. Block reading has a position that lives in the String itself: GetCodeBlock starts at
 * the beginning and GetNextCodeBlock goes on from there, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_array.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

namespace
{
// Copies by Len instead of up to the first zero byte, so a wrong length shows up as a difference.
std::string CodeText(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

std::vector<std::string> Texts(Array<String> const& a)
{
    std::vector<std::string> out;
    for (String const& s : a) out.push_back(CodeText(s));
    return out;
}

using Lines = std::vector<std::string>;
}  // namespace

// ---------------------------------------------------------------------------
// Tokenizers
// ---------------------------------------------------------------------------

TEST(CodeTextTokenize, PlainTokenizerStopsAtTheFirstEmptyToken)
{
    struct Case
    {
        char const* text;
        char sep;
        Lines tokens;
    };
    // In "a,,b" the empty second token ends the split and "b" is not reached, while the separator
    // at the end of "a,b," adds no empty token. Blanks are kept, and quotes give no protection:
    // the comma inside "a,b" still separates.
    Case const cases[] = {
        {"a,,b", ',', {"a"}},
        {"a,b,c", ',', {"a", "b", "c"}},
        {"a,b,", ',', {"a", "b"}},
        {"", ',', {}},
        {" x ; y ", ';', {" x ", " y "}},
        {"\"a,b\",c", ',', {"\"a", "b\"", "c"}},
    };
    for (Case const& c : cases)
    {
        String text(c.text);
        Array<String> out;
        // The old entry must be gone afterwards: Tokenize replaces the contents of the array,
        // unlike GetCodeBlocks, which appends.
        out.Add("stale");
        text.Tokenize(c.sep, out);
        EXPECT_EQ(Texts(out), c.tokens) << c.text;
    }
}

TEST(CodeTextTokenize, CodeTokenizerKeepsQuotesAndCleansTokens)
{
    struct Case
    {
        char const* text;
        char sep;
        Lines tokens;
    };
    // A token of blanks, as in "a, ,b", is kept as an empty one, while a truly empty token, as in
    // "a,,b", still ends the split. Single and double quotes both shield a separator and stay in
    // the token. Line feeds vanish without a blank in their place, so "line" and "one" join up.
    Case const cases[] = {
        {"a, ,b", ',', {"a", "", "b"}},
        {"x,\"a,b\",y", ',', {"x", "\"a,b\"", "y"}},
        {"x,'a;b';y", ';', {"x,'a;b'", "y"}},
        {"  float  x ;\tvec2\t\ty;", ';', {"float x", "vec2 y"}},
        // Tabs turn into blanks after the runs are collapsed, so a blank and a tab stay two.
        {"a \tb", ';', {"a  b"}},
        {"line\none;two", ';', {"lineone", "two"}},
        {"a,,b", ',', {"a"}},
    };
    for (Case const& c : cases)
    {
        String text(c.text);
        Array<String> out;
        out.Add("stale");
        text.TokenizeCode(c.sep, out);
        EXPECT_EQ(Texts(out), c.tokens) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Code blocks
// ---------------------------------------------------------------------------

TEST(CodeTextBlocks, BodyComesBackAsOneCleanLine)
{
    // The comment goes, and so does the line feed after it. That brings the blank before the
    // slashes next to the blank before "d", and this pair stays, although the two blanks between
    // "a" and "b" became one.
    String text("one { a  b; // c\n d }");
    String name;
    String body;
    ASSERT_TRUE(text.GetNextCodeBlock(name, body));
    EXPECT_EQ(CodeText(name), "one");
    EXPECT_EQ(CodeText(body), "a b;  d");
}

TEST(CodeTextBlocks, BlocksAreReadInOrderWithNestedBraces)
{
    String text(
        "global { uniform mat4 m; }\n"
        "void  main ( )\n{\n\tif (x) { y = 1; }\n}\n"
        "vertex{}");
    Array<StringString> blocks;
    blocks.Add(StringString());  // GetCodeBlocks appends
    ASSERT_TRUE(text.GetCodeBlocks(blocks));
    // The entry added beforehand plus the three blocks, so the blocks start at index 1.
    ASSERT_EQ(blocks.Size(), 4);
    EXPECT_EQ(CodeText(blocks[1].mFirst), "global");
    EXPECT_EQ(CodeText(blocks[1].mSecond), "uniform mat4 m;");
    EXPECT_EQ(CodeText(blocks[2].mFirst), "void main ( )");
    // The inner closing brace does not end the body, because the block runs to the brace that
    // matches its first one.
    EXPECT_EQ(CodeText(blocks[2].mSecond), "if (x) { y = 1; }");
    EXPECT_EQ(CodeText(blocks[3].mFirst), "vertex");
    EXPECT_EQ(CodeText(blocks[3].mSecond), "");
    // A block with nothing in it gives a body that is set but empty, which is not the same as an
    // unset String.
    EXPECT_FALSE(blocks[3].mSecond.IsUnset());
}

TEST(CodeTextBlocks, GetCodeBlockRestartsAndNextContinues)
{
    String text("a{1} b{2}");
    String name;
    String body;
    ASSERT_TRUE(text.GetCodeBlock(name, body));
    EXPECT_EQ(CodeText(name), "a");
    ASSERT_TRUE(text.GetNextCodeBlock(name, body));
    EXPECT_EQ(CodeText(name), "b");
    EXPECT_EQ(CodeText(body), "2");
    // Running out of blocks also empties both outputs, so "b" and "2" from the call before do not
    // linger.
    EXPECT_FALSE(text.GetNextCodeBlock(name, body));
    EXPECT_EQ(CodeText(name), "");
    EXPECT_EQ(CodeText(body), "");
    // Starting over works even after the reading has reached the end.
    ASSERT_TRUE(text.GetCodeBlock(name, body));
    EXPECT_EQ(CodeText(name), "a");
}

TEST(CodeTextBlocks, IncompleteOrNamelessBlocksAreRefused)
{
    // In "x; { body }" the semicolon ends the text before the brace, which leaves no name. In "a {
    // b { c }" two braces open and one closes, so the outer block is incomplete.
    char const* const refused[] = {
        "", "no braces", "{ body }", "x; { body }", "open { never", "a { b { c }"};
    for (char const* t : refused)
    {
        String text(t);
        // Old values in the outputs show that a refused block clears them instead of leaving them
        // as they were.
        String name("old");
        String body("old");
        EXPECT_FALSE(text.GetCodeBlock(name, body)) << t;
        EXPECT_EQ(CodeText(name), "") << t;
        EXPECT_EQ(CodeText(body), "") << t;
    }
    String unset;
    Array<StringString> blocks;
    EXPECT_FALSE(unset.GetCodeBlocks(blocks));
    EXPECT_EQ(blocks.Size(), 0);
}

TEST(CodeTextBlocks, BlockByNameTakesOnlyTheFirstOccurrence)
{
    struct Case
    {
        char const* text;
        char const* name;
        char const* body;
    };
    // The name is searched as plain text, ignoring case. In "xmain = 1; main { a }" the first hit
    // lies inside "xmain" and no brace follows it, so the result is empty although a real block
    // comes later. Blanks and line feeds may stand between name and brace. The body is returned as
    // written, with its outer blanks. An empty result can mean either no block or an empty one.
    Case const cases[] = {
        {"main { a { b } }", "main", " a { b } "},
        {"xmain = 1; main { a }", "main", ""},
        {"MAIN\n\t{x}", "main", "x"},
        {"main { open", "main", ""},
        {"other { x }", "main", ""},
        {"main{}", "main", ""},
    };
    for (Case const& c : cases)
    {
        String text(c.text);
        EXPECT_EQ(CodeText(text.GetCodeBlockByName(c.name)), c.body) << c.text;
    }
}

TEST(CodeTextBlocks, RemoveCodeCommentsStopsAtTheLineFeed)
{
    struct Case
    {
        char const* text;
        char const* result;
    };
    Case const cases[] = {
        {"a // b\nc", "a \nc"},
        {"a // b", "a "},
        {"//x\n//y\nz", "\n\nz"},
        {"a /* b */ c", "a /* b */ c"},
        {"url \"http://x\"", "url \"http:"},
        {"no comment", "no comment"},
    };
    for (Case const& c : cases)
    {
        String text(c.text);
        text.RemoveCodeComments();
        EXPECT_EQ(CodeText(text), c.result) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Value texts
// ---------------------------------------------------------------------------

TEST(CodeTextValues, GetParamFindsTheNamedValue)
{
    struct Case
    {
        char const* text;
        char const* name;
        char sep;
        char const* value;
        bool found;
    };
    // Names match in any case, and the value is all that follows the first equals sign, so "b=x=y"
    // gives "x=y". A bare name such as "flag" counts as found with an empty value. An empty field
    // ends the search: in "a=1;;b=2" the "b" is not found.
    Case const cases[] = {
        {"a=1;b=2", "B", ';', "2", true},          {"a=1;b=2", "c", ';', "", false},
        {"a=1;flag;b=x=y", "b", ';', "x=y", true}, {"a=1;flag;b=2", "FLAG", ';', "", true},
        {"a=1;;b=2", "b", ';', "", false},         {"", "a", ';', "", false},
    };
    for (Case const& c : cases)
    {
        String text(c.text);
        String value = text.GetParam(c.name, c.sep);
        EXPECT_EQ(CodeText(value), c.value) << c.text << " " << c.name;
        // The text alone cannot tell a bare name from a missing one, since both compare as empty;
        // being unset marks the missing one.
        EXPECT_EQ(!value.IsUnset(), c.found) << c.text << " " << c.name;
    }
}

TEST(CodeTextValues, ToRectSplitsAtTheSeparatingDash)
{
    struct Case
    {
        char const* text;
        float x, y, w, h;
    };
    // A dash at the start or after a comma is a sign. In "1,-2-3,4" the first dash follows a comma
    // and belongs to -2, and the second follows a digit and separates, giving 1,-2 and 3,4.
    // Without a second half the width and height are 0.
    Case const cases[] = {
        {"10,20-30,40", 10, 20, 30, 40},
        {"-5,-5 - 10,10", -5, -5, 10, 10},
        {"1,-2-3,4", 1, -2, 3, 4},
        {"1.5,2.5-3.25,4", 1.5f, 2.5f, 3.25f, 4},
        {"7,8", 7, 8, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (Case const& c : cases)
    {
        ZarnRect r = String(c.text).ToRect();
        EXPECT_EQ(r.x, c.x) << c.text;
        EXPECT_EQ(r.y, c.y) << c.text;
        EXPECT_EQ(r.w, c.w) << c.text;
        EXPECT_EQ(r.h, c.h) << c.text;
    }
}

TEST(CodeTextValues, ToBoolAcceptsTheFourTrueWords)
{
    struct Case
    {
        char const* text;
        bool value;
    };
    // The whole text must match, in any case: a trailing blank, "10" or "yess" makes it false.
    Case const cases[] = {
        {"Yes", true}, {"yes ", false},  {"TRUE", true}, {"on", true},  {"1", true},
        {"0", false},  {"false", false}, {"", false},    {"10", false}, {"yess", false},
    };
    for (Case const& c : cases) EXPECT_EQ(String(c.text).ToBool(), c.value) << c.text;
    EXPECT_FALSE(String().ToBool());
}

TEST(CodeTextValues, RandomGivesBothAnswers)
{
    bool seen[2] = {false, false};
    // Each call draws anew, and over 200 draws both answers have to turn up at least once.
    for (int i = 0; i < 200; i++) seen[String("Random").ToBool() ? 1 : 0] = true;
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);
}

TEST(CodeTextValues, PercentSimilarIsTheCommonSubsequenceShare)
{
    // "abc" and "abd" share "ab", 2 of 3 characters. Where lengths differ the longer one divides:
    // "ab" in "abcd" is 2 / 4 = 0.5. Two empty texts count as equal, and an unset String behaves
    // like an empty one.
    EXPECT_FLOAT_EQ(String("abc").PercentSimilar("abd"), 2.0f / 3.0f);
    EXPECT_EQ(String("").PercentSimilar(String()), 1.0f);
    EXPECT_EQ(String("abc").PercentSimilar(""), 0.0f);
    EXPECT_EQ(String().PercentSimilar("abc"), 0.0f);
    EXPECT_EQ(String("same").PercentSimilar("same"), 1.0f);
    EXPECT_EQ(String("ab").PercentSimilar("abcd"), 0.5f);
}
