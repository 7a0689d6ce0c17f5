// Hostile and random input for the expression evaluator, rectangle tweaks and colour texts.
// Run under AddressSanitizer and UBSan too, where a read past the end of a text, an overflowing
// conversion or a shift out of range fails.

#include "engine/zarn_expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/zarn_color.h"
#include "engine/zarn_globalid.h"
#include "engine/zarn_math.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string_std.h"

namespace
{

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The same text always evaluates to the same bits (NaNs compared as NaN).
void ExpectStable(std::string const& text)
{
    const float a = Math::Eval(FromStdString(text));
    const float b = Math::Eval(FromStdString(text));
    if (std::isnan(a))
        EXPECT_TRUE(std::isnan(b)) << text;
    else
        EXPECT_EQ(Bits(a), Bits(b)) << text;
}

std::string Repeat(std::string const& piece, int n)
{
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(ExpressionRobustTest, NestingIsCapped)
{
    using TinyEvaluator::kMaxDepth;
    // Parentheses up to the cap are evaluated; one level more reads as 0.
    for (int n : {1, kMaxDepth - 1})
    {
        const std::string text = Repeat("(", n) + "7" + Repeat(")", n);
        EXPECT_EQ(Math::Eval(FromStdString(text)), 7.0f) << n;
    }
    const std::string tooDeep = Repeat("(", kMaxDepth) + "7" + Repeat(")", kMaxDepth);
    EXPECT_EQ(Math::Eval(FromStdString(tooDeep)), 0.0f);

    // Far beyond the cap, every kind of nesting ends quickly and without exhausting the stack.
    const int huge = 200000;
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("(", huge))), 0.0f);
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("(", huge) + "1" + Repeat(")", huge))), 0.0f);
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("-", huge) + "1")), 0.0f);
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("-(", huge) + "1")), 0.0f);
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("SIN(", 20000) + "90")), 0.0f);
    EXPECT_EQ(Math::Eval(FromStdString(Repeat("-", 10) + "1")), 1.0f);
    ExpectStable(Repeat("1+(", 50000));
    ExpectStable(Repeat("!", huge) + "0");
}

TEST(ExpressionRobustTest, HugeNumbersAndLongTexts)
{
    const std::string digits = Repeat("9", 100000);
    EXPECT_EQ(Math::Eval(FromStdString(digits)), INFINITY);
    EXPECT_EQ(Math::Eval(FromStdString("0." + digits)), 1.0f);
    EXPECT_EQ(Math::Eval(FromStdString(digits + "|0")), static_cast<float>(INT32_MIN));
    EXPECT_EQ(Math::Eval(FromStdString(digits + ">>" + digits)), static_cast<float>(INT32_MIN));
    EXPECT_EQ(Math::Eval(String("1e39")), 1.0f);
    EXPECT_EQ(Math::Eval(String("3000000000<<1")), 0.0f);    // INT32_MIN << 1 wraps to 0
    EXPECT_EQ(Math::Eval(String("-1<<31")), 2147483648.0f);  // the minus takes 1<<31 as a whole
    EXPECT_EQ(Math::Eval(String("(0-1)<<31")), static_cast<float>(INT32_MIN));
    EXPECT_EQ(Math::Eval(String("1<<-1")), static_cast<float>(INT32_MIN));  // count 31
    EXPECT_EQ(Math::Eval(String("1>>-1")), 0.0f);
    ExpectStable(Repeat("1+", 100000) + "1");
    ExpectStable(Repeat("2*", 100000) + "2");
    ExpectStable(Repeat("(1)", 100000));
    ExpectStable(Repeat(" ", 100000) + "5");
}

TEST(ExpressionRobustTest, RandomTexts)
{
    std::mt19937 rng(20261216);
    const std::string alphabet = "0123456789.+-*/()<>=!&|^ fSIN(xe,;";
    std::uniform_int_distribution<int> length(0, 48);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const int n = length(rng);
        const bool anyByte = round % 4 == 0;
        for (int i = 0; i < n; ++i)
        {
            char c =
                anyByte ? static_cast<char>(rng() % 255 + 1) : alphabet[rng() % alphabet.size()];
            text.push_back(c);
        }
        ExpectStable(text);

        float x = 0, y = 0;
        FromStdString(text).ToPointEval(x, y);
        String value = FromStdString(text).Evaluate();
        EXPECT_GT(value.Len(), 0);

        ZarnRect r(1, 2, 3, 4);
        r.Tweak(FromStdString("x=" + text + ";l+=" + text + ";mt-=" + text));
        r.Tweak(FromStdString(text));
    }
}

TEST(ExpressionRobustTest, CursorLeftBehindByATokenWalk)
{
    // A finished token walk leaves the cursor one past the end; evaluation reads that as the end.
    String s("1;2");
    s.GetToken(';');
    while (s.TokensRemaining()) s.GetNextToken(';');
    EXPECT_EQ(TinyEvaluator::Expression(s), 0.0f);
    EXPECT_EQ(TinyEvaluator::Get(s), 0);
    EXPECT_EQ(Math::Eval(s), 1.0f);
}

TEST(ColorTextRobustTest, RandomTexts)
{
    std::mt19937 rng(1216);
    const std::string alphabet = "0123456789abcdefABCDEF#xX,.f -+RedBlu";
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const int n = static_cast<int>(rng() % 40);
        const bool anyByte = round % 3 == 0;
        for (int i = 0; i < n; ++i)
            text.push_back(anyByte ? static_cast<char>(rng() % 255 + 1)
                                   : alphabet[rng() % alphabet.size()]);
        Color c(text.c_str());
        Color w;
        w.FromWeb(text.c_str());
        EXPECT_EQ(w.a, 1.0f);
        EXPECT_GE(w.r, 0.0f);
        EXPECT_LE(w.r, 1.0f);
        char const* web = c.ToWeb();
        EXPECT_EQ(std::string(web).size(), 7u);
        for (int precision = -1; precision < 5; ++precision) c.ToString(precision);
        c.RGBToHSV();
        c.HSVToRGB();
        c.Maximize();
    }
    // Channels of any size, infinities and NaNs convert without undefined behaviour.
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f};
    for (float v : odd)
    {
        Color c(v, v, v, v);
        c.ToWeb();
        c.ToString(2);
        c.HSVToRGB();
        Color h(v, 0.5f, 0.5f, 1);
        h.HSVToRGB();
        Color(v, 0, 0, 1).RGBToHSV();
    }
}

TEST(GlobalIDRobustTest, RandomTexts)
{
    std::mt19937 rng(4242);
    const std::string alphabet = "0123456789abcdefABCDEF-{}xX+ ";
    for (int round = 0; round < 5000; ++round)
    {
        std::string text;
        const int n = static_cast<int>(rng() % 50);
        for (int i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
        GlobalID id;
        id.FromString(FromStdString(text));
        EXPECT_EQ(id.ToString().Len(), 36);
    }
}

}  // namespace
