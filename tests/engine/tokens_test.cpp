// Token walks, list parsers and number helpers of String.
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

namespace
{
// A token as the test sees it: "<unset>" for an unset String, else its text.
std::string ShowTokens(String const& s)
{
    return s.IsUnset() ? "<unset>" : std::string(s.c(), static_cast<size_t>(s.Len()));
}

// Selects the pair of String methods to walk with. Mind the names: Code uses CGetToken and
// CGetNextToken, while Quoted uses GetCodeToken and GetNextCodeToken.
enum class Walk
{
    Plain,
    Code,
    Quoted
};

// Walks the whole text and records each token, plus the flag after the final step.
std::vector<std::string> WalkAll(char const* text, char sep, Walk walk, bool keepSep = false)
{
    // The walk's cursor is kept inside the String, so all steps must go to this one object.
    String s(text);
    std::vector<std::string> tokens;
    auto step = [&](bool first) {
        switch (walk)
        {
        case Walk::Plain: return first ? s.GetToken(sep, keepSep) : s.GetNextToken(sep, keepSep);
        case Walk::Code: return first ? s.CGetToken(sep, keepSep) : s.CGetNextToken(sep, keepSep);
        case Walk::Quoted:
            return first ? s.GetCodeToken(sep, keepSep) : s.GetNextCodeToken(sep, keepSep);
        }
        return String();
    };
    String token = step(true);
    // TokensRemaining turns false only after a step that finds nothing, not on the last real
    // token. For "a,b" the steps give a, b and then the end marker. The guard stops a walk that
    // never finishes after 100 tokens, so it fails the comparison instead of hanging.
    for (int guard = 0; s.TokensRemaining() && guard < 100; ++guard)
    {
        tokens.push_back(ShowTokens(token));
        token = step(false);
    }
    tokens.push_back("end:" + ShowTokens(token));
    return tokens;
}

using Tokens = std::vector<std::string>;

TEST(TokensTest, PlainWalk)
{
    EXPECT_EQ(WalkAll("a,b,,c", ',', Walk::Plain),
              (Tokens{"a", "b", "<unset>", "c", "end:<unset>"}));
    // A trailing separator adds no empty token, whereas the empty item between two separators
    // above comes back as an unset String.
    EXPECT_EQ(WalkAll("a,b,", ',', Walk::Plain), (Tokens{"a", "b", "end:<unset>"}));
    EXPECT_EQ(WalkAll("a,b", ',', Walk::Plain, true), (Tokens{"a,", "b", "end:<unset>"}));
    EXPECT_EQ(WalkAll("", ',', Walk::Plain), (Tokens{"end:<unset>"}));
    EXPECT_EQ(WalkAll("abc", ' ', Walk::Plain), (Tokens{"abc", "end:<unset>"}));
    // Quotes and parentheses mean nothing to the plain walk.
    EXPECT_EQ(WalkAll("f(a,b)", ',', Walk::Plain), (Tokens{"f(a", "b)", "end:<unset>"}));
}

// This walk splits only outside parentheses and quotes, leaves the quotes on the token, and
// finishes with an empty text where the other two walks finish with an unset String.
TEST(TokensTest, CodeWalk)
{
    EXPECT_EQ(WalkAll("f(a,b),\"x,y\",'p,q'", ',', Walk::Code),
              (Tokens{"f(a,b)", "\"x,y\"", "'p,q'", "end:"}));
    EXPECT_EQ(WalkAll("a,,b", ',', Walk::Code), (Tokens{"a", "<unset>", "b", "end:"}));
    // A quote of the other kind inside quotes is an ordinary byte.
    EXPECT_EQ(WalkAll("\"it's,x\",y", ',', Walk::Code), (Tokens{"\"it's,x\"", "y", "end:"}));
    // Parentheses are counted by depth: the comma after (1,2) is still at depth one, so only the
    // last comma splits.
    EXPECT_EQ(WalkAll("g((1,2),3),4", ',', Walk::Code), (Tokens{"g((1,2),3)", "4", "end:"}));
    // Parentheses inside quotes do not count.
    EXPECT_EQ(WalkAll("\"(\",x", ',', Walk::Code), (Tokens{"\"(\"", "x", "end:"}));
}

TEST(TokensTest, CodeWalkEndsWithTheEmptyText)
{
    String s("a");
    EXPECT_EQ(ShowTokens(s.CGetToken(',')), "a");
    // The only token has been handed out, yet the walk counts as unfinished until one more step
    // finds nothing.
    EXPECT_TRUE(s.TokensRemaining());
    String last = s.CGetNextToken(',');
    EXPECT_FALSE(last.IsUnset());
    EXPECT_EQ(last.Len(), 0);
    EXPECT_FALSE(s.TokensRemaining());
    // The cursor stays put: further steps keep answering the empty text.
    EXPECT_EQ(ShowTokens(s.CGetNextToken(',')), "");
}

TEST(TokensTest, QuotedWalk)
{
    // Unlike the code walk, this one respects quotes but not parentheses, so f(a,b) is cut at its
    // comma.
    EXPECT_EQ(WalkAll("f(a,b)", ',', Walk::Quoted), (Tokens{"f(a", "b)", "end:<unset>"}));
    EXPECT_EQ(WalkAll("'a,b',c", ',', Walk::Quoted), (Tokens{"'a,b'", "c", "end:<unset>"}));
    EXPECT_EQ(WalkAll("\"a 'b\" c", ' ', Walk::Quoted), (Tokens{"\"a 'b\"", "c", "end:<unset>"}));
}

TEST(TokensTest, StepsWithoutAWalkAreUnset)
{
    // The "next" calls only continue a walk. Without a first call the cursor is null, and they
    // must answer unset and leave it null.
    String s("a,b");
    EXPECT_TRUE(s.GetNextToken(',').IsUnset());
    EXPECT_TRUE(s.CGetNextToken(',').IsUnset());
    EXPECT_TRUE(s.GetNextBracedToken('(', ')').IsUnset());
    EXPECT_EQ(s.TokenCursor(), nullptr);

    String unset;
    EXPECT_TRUE(unset.GetToken(',').IsUnset());
    EXPECT_FALSE(unset.TokensRemaining());
}

TEST(TokensTest, SteppingPastTheEndKeepsTheCursorInsideTheBuffer)
{
    String s("ab");
    s.GetToken(',');
    for (int i = 0; i < 10; ++i)
    {
        // The three kinds of step share one cursor, so each of them has to stop at the end by
        // itself, also when another kind has brought the cursor there.
        EXPECT_TRUE(s.GetNextToken(',').IsUnset());
        EXPECT_TRUE(s.GetNextCodeToken(',').IsUnset());
        EXPECT_TRUE(s.GetNextBracedToken('(', ')').IsUnset());
    }
    EXPECT_FALSE(s.TokensRemaining());
    // The furthest position allowed is one past the terminating zero, which for "ab" is offset 3.
    EXPECT_LE(s.TokenCursor(), s.c() + s.Len() + 1);
}

TEST(TokensTest, BracedTokens)
{
    String s("x(a(b)c)y");
    EXPECT_EQ(ShowTokens(s.GetBracedToken('(', ')')), "a(b)c");
    // The cursor rests on the closing byte that matched, here offset 7, and not on the inner one
    // at offset 5. The next call, GetBracedToken, starts over from the beginning of the text.
    EXPECT_EQ(*s.TokenCursor(), ')');
    EXPECT_EQ(ShowTokens(s.GetBracedToken('(', ')', true)), "(a(b)c)");

    String pairs("[1][2][]");
    EXPECT_EQ(ShowTokens(pairs.GetBracedToken('[', ']')), "1");
    EXPECT_EQ(ShowTokens(pairs.GetNextBracedToken('[', ']')), "2");
    // An empty pair and a missing pair both give an unset String, so a caller cannot tell them
    // apart by the token alone.
    EXPECT_EQ(ShowTokens(pairs.GetNextBracedToken('[', ']')), "<unset>");  // empty pair
    EXPECT_EQ(ShowTokens(pairs.GetNextBracedToken('[', ']')), "<unset>");  // none left

    String open("a(b(c)");
    // Two opening bytes meet one closing byte, so the depth never returns to zero. The result is
    // unset and the cursor goes to the end position, offset 7 for this text of 6 bytes.
    EXPECT_EQ(ShowTokens(open.GetBracedToken('(', ')')), "<unset>");
    EXPECT_EQ(open.TokenCursor(), open.c() + open.Len() + 1);

    // The same byte opening and closing: no nesting.
    String quoted("say 'hi' 'there'");
    EXPECT_EQ(ShowTokens(quoted.GetBracedToken('\'', '\'')), "hi");
}

TEST(TokensTest, IntegerLists)
{
    Array<int> values;
    String("1, 2 ,3").CParseArray(values);
    ASSERT_EQ(values.Size(), 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 3);

    // Parsing appends and never clears the array, so an empty text leaves the three values in
    // place.
    String("").CParseArray(values);
    EXPECT_EQ(values.Size(), 3);

    // Earlier elements stay; a token of spaces only gives 0; an empty token ends the list.
    String("-4,  ,x7,5,,6").CParseArray(values);
    // Four values join the earlier three: -4, 0 for the spaces, 0 for x7, which does not start
    // with a number, and 5. The 6 stands behind the empty token and is not read.
    ASSERT_EQ(values.Size(), 7);
    EXPECT_EQ(values[3], -4);
    EXPECT_EQ(values[4], 0);
    EXPECT_EQ(values[5], 0);
    EXPECT_EQ(values[6], 5);

    // Commas inside parentheses do not split.
    Array<int> grouped;
    String("(1,2),3").CParseArray(grouped);
    EXPECT_EQ(grouped.Size(), 2);
}

TEST(TokensTest, TextAndCharacterLists)
{
    Array<String> texts;
    String("\"a\", 'b,c' ,\"\",\"open").CParseArray(texts);
    // The quotes are stripped and a comma inside them does not split. An empty pair and an
    // unclosed quote still take up an element, as unset Strings, so later positions do not shift.
    ASSERT_EQ(texts.Size(), 4);
    EXPECT_EQ(ShowTokens(texts[0]), "a");
    EXPECT_EQ(ShowTokens(texts[1]), "b,c");
    EXPECT_EQ(ShowTokens(texts[2]), "<unset>");
    EXPECT_EQ(ShowTokens(texts[3]), "<unset>");

    Array<char> chars;
    String("'x', \"yz\",''").CParseArray(chars);
    // Each item gives the first byte inside its quotes, so "yz" gives y and an empty pair gives 0.
    ASSERT_EQ(chars.Size(), 3);
    EXPECT_EQ(chars[0], 'x');
    EXPECT_EQ(chars[1], 'y');
    EXPECT_EQ(chars[2], 0);
}

struct Point
{
    float x = 0, y = 0;
};
struct Rect
{
    float x = 0, y = 0, w = 0, h = 0;
};

TEST(TokensTest, PointAndRectangleLists)
{
    Array<Point> points;
    String("(1,2)(3.5,-4) (7) ()(9,9)").CParseArray(points);
    // Groups may touch or be parted by spaces. The empty group ends the list, so (9,9) is not
    // read.
    ASSERT_EQ(points.Size(), 3);
    EXPECT_FLOAT_EQ(points[0].x, 1);
    EXPECT_FLOAT_EQ(points[0].y, 2);
    EXPECT_FLOAT_EQ(points[1].x, 3.5f);
    EXPECT_FLOAT_EQ(points[1].y, -4);
    EXPECT_FLOAT_EQ(points[2].x, 7);
    EXPECT_FLOAT_EQ(points[2].y, 0);  // missing number

    Array<Rect> rects;
    String("(1,2,3,4), (5,6,7,8.25)").CParseArray(rects);
    ASSERT_EQ(rects.Size(), 2);
    EXPECT_FLOAT_EQ(rects[0].w, 3);
    EXPECT_FLOAT_EQ(rects[0].h, 4);
    EXPECT_FLOAT_EQ(rects[1].x, 5);
    EXPECT_FLOAT_EQ(rects[1].h, 8.25f);
}

TEST(TokensTest, GetNumber)
{
    struct
    {
        char const* text;
        int pos;
        char const* number;
        // GetNumber searches forward from pos and leaves the cursor just behind the number: in
        // "x=-12.5y" the number covers offsets 2 to 6, so the cursor is at 7. A second point or an
        // exponent letter ends the number. A pos that is negative or equal to the length finds
        // nothing.
        int cursorAfter;  // offset of the cursor, or -1 when it must not move
    } const cases[] = {
        {"x=-12.5y", 0, "-12.5", 7}, {"v.5", 0, ".5", 3},       {"a-.5", 0, "-.5", 4},
        {"a-.5", 2, ".5", 4},        {"a-.5", 3, "5", 4},       {"+7", 0, "+7", 2},
        {"1.2.3", 0, "1.2", 3},      {".5.5", 0, ".5", 2},      {"12", 1, "2", 2},
        {"1e5", 0, "1", 1},          {"abc", 0, "<unset>", -1}, {"123", 3, "<unset>", -1},
        {"123", -1, "<unset>", -1},  {"7.", 0, "7.", 2},
    };
    for (auto const& c : cases)
    {
        // A new String for each case starts with a null cursor, which is what the -1 cases compare
        // against.
        String s(c.text);
        String number = s.GetNumber(c.pos);
        EXPECT_EQ(ShowTokens(number), c.number) << c.text << " at " << c.pos;
        if (c.cursorAfter >= 0)
            EXPECT_EQ(s.TokenCursor(), s.c() + c.cursorAfter) << c.text;
        else
            EXPECT_EQ(s.TokenCursor(), nullptr) << c.text;
    }
}

TEST(TokensTest, IsNumber)
{
    // The whole text must be one number: at most one leading sign, at most one point, at least one
    // digit, and no spaces or exponent.
    for (char const* yes : {"5", "5.", ".5", "+5", "-0.25", "007"})
        EXPECT_TRUE(String(yes).IsNumber()) << yes;
    for (char const* no : {"", ".", "-", "+.", "1e5", "1.2.3", " 5", "5 ", "--5", "0x1"})
        EXPECT_FALSE(String(no).IsNumber()) << no;
    EXPECT_FALSE(String().IsNumber());

    // The second argument decides whether a sign byte counts as part of a number; digits and the
    // point count without it.
    EXPECT_TRUE(IsNumber('.', false));
    EXPECT_TRUE(IsNumber('9', false));
    EXPECT_FALSE(IsNumber('-', false));
    EXPECT_TRUE(IsNumber('-', true));
    EXPECT_TRUE(IsNumber('+', true));
    EXPECT_FALSE(IsNumber('e', true));
    EXPECT_TRUE(String::IsNumber('+', true));
    EXPECT_FALSE(String::IsNumber('+', false));
}

TEST(TokensTest, ToPoint)
{
    struct
    {
        char const* text;
        float x, y;
    } const cases[] = {
        {"(3, -4)", 3, -4},      {"7", 0, 0},        {"1.5 2.25", 1.5f, 2.25f}, {"", 0, 0},
        {"x:-.5,y:8", -0.5f, 8}, {"10-20", 10, -20},
    };
    for (auto const& c : cases)
    {
        // Starting from 99 shows that both outputs are written even when the text holds too few
        // numbers. A single number such as "7" gives 0, 0, while the list parser above turns (7)
        // into 7, 0.
        float x = 99, y = 99;
        String(c.text).ToPoint(x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.text;
        EXPECT_FLOAT_EQ(y, c.y) << c.text;
    }
}

TEST(TokensTest, CastAsLongLong)
{
    // The first byte lands in the lowest eight bits: A is 0x41 and B is 0x42, so "AB" gives
    // 0x4241. At most eight bytes are taken.
    EXPECT_EQ(String("AB").CastAsLongLong(false), 0x4241);
    EXPECT_EQ(String("ABCDEFGHIJ").CastAsLongLong(false), 0x4847464544434241);
    EXPECT_EQ(String().CastAsLongLong(false), 0);
    // With tail: the 8 bytes that begin 16 bytes before the end.
    EXPECT_EQ(String("xxxxABCDEFGH12345678").CastAsLongLong(true), 0x4847464544434241);
    // With fewer than 16 bytes there is no such tail position, and the text is read from its
    // start.
    EXPECT_EQ(String("AB").CastAsLongLong(true), 0x4241);
}

TEST(TokensTest, AppendToken)
{
    String list("a");
    list.AppendToken(String("b"), String(","));
    EXPECT_EQ(ShowTokens(list), "a,b");
    String empty;
    empty.AppendToken(String("b"), String(","));
    EXPECT_EQ(ShowTokens(empty), "b");
    // The separator depends on the list being non-empty, not on the token, so an empty token still
    // leaves a trailing separator.
    list.AppendToken(String(), String(";"));
    EXPECT_EQ(ShowTokens(list), "a,b;");
}

TEST(TokensTest, NumberTextsFollowAtoiAndAtof)
{
    struct
    {
        char const* text;
        // Values out of range are first limited to 64 bits and then cut to 32. 4294967297 is 2^32
        // + 1 and gives 1; twenty nines stop at the largest 64-bit value, whose low half is all
        // ones, so -1; the negative one stops at the smallest, whose low half is 0.
        int expected;
    } const ints[] = {{"42", 42},
                      {"  -17xyz", -17},
                      {"+8", 8},
                      {"\t\n 3", 3},
                      {"", 0},
                      {"abc", 0},
                      {"2147483648", -2147483647 - 1},
                      {"4294967297", 1},
                      {"99999999999999999999", -1},
                      {"-99999999999999999999", 0}};
    for (auto const& c : ints) EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
    EXPECT_EQ(TextToInt(nullptr), 0);

    struct
    {
        char const* text;
        double expected;
    } const doubles[] = {{"2.5", 2.5}, {"  -1e3x", -1000}, {".25", 0.25}, {"+4.", 4},
                         {"0x10", 16}, {"abc", 0},         {"1,5", 1},    {"1e999", HUGE_VAL}};
    for (auto const& c : doubles) EXPECT_EQ(TextToDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(TextToDouble(nullptr), 0.0);
}

// A toolkit may switch the process to a comma-decimal locale; parsed numbers must not change.
TEST(TokensTest, IgnoresTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    double parsed = TextToDouble("2.5");
    double comma = TextToDouble("2,5");
    Array<Point> points;
    String("(1.5,-2.25)").CParseArray(points);
    float x = 0, y = 0;
    String("(3.75, 0.5)").ToPoint(x, y);
    // The locale is restored before any check, since a failing ASSERT leaves the test at once and
    // would pass the German locale on to later tests.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(parsed, 2.5);
    EXPECT_EQ(comma, 2.0);
    ASSERT_EQ(points.Size(), 1);
    EXPECT_EQ(points[0].x, 1.5f);
    EXPECT_EQ(points[0].y, -2.25f);
    EXPECT_EQ(x, 3.75f);
    EXPECT_EQ(y, 0.5f);
}
}  // namespace
