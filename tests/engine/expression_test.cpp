#include "engine/zarn_expression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/zarn_math.h"
#include "engine/zarn_rect.h"

namespace
{

struct EvalCase
{
    char const* text;
    float value;
};

TEST(ExpressionTest, WorkedExamples)
{
    const EvalCase cases[] = {
        // Precedence, grouping and blanks.
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-2-3", 5},
        {"7/2", 3.5f},
        {"1.5f*2", 3},
        {"160*2+8", 328},
        {"1 2", 12},
        {"1f5", 15},
        {"1.5e3", 1.5f},
        {"1.2.3", 1.2f},
        {"", 0},
        {"abc", 0},
        {"(1+2", 3},
        {"2+x", 2},
        // Comparisons and shifts come before bit operations and products within a Term.
        {"2*3<5", 6},
        {"1<2*3", 3},
        {"3>2", 1},
        {"3>=4", 0},
        {"4>=4", 1},
        {"2<=1", 0},
        {"2<3", 1},
        {"2.9==2.1", 1},
        {"2.9=2.1", 1},
        {"5!=5", 0},
        {"5!=4", 1},
        {"!0", 1},
        {"!3", 0},
        {"7!0", 1},  // the value on the left is discarded
        {"1<<4", 16},
        {"-16>>2", -4},
        {"1<<33", 2},  // the count is taken modulo 32
        // Bit operations, all bitwise.
        {"6&3", 2},
        {"6|3", 7},
        {"6^3", 5},
        {"6&&3", 2},
        {"6||3", 7},
        {"6&3*2", 4},
        // The unary minus takes the whole rest of the expression.
        {"-2+3", -5},
        {"2*-3+1", -8},
        {"--2", 2},
        // One skip character per Peek: two blanks end a number.
        {"1  2", 1},
        {" 5", 5},
        {"3 + 4", 7},
    };
    for (EvalCase const& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::bit_cast<uint32_t>(Math::Eval(String(c.text))),
                  std::bit_cast<uint32_t>(c.value))
            << Math::Eval(String(c.text));
    }
}

TEST(ExpressionTest, Sine)
{
    EXPECT_EQ(Math::Eval(String("SIN(90)")), 1.0f);
    EXPECT_EQ(Math::Eval(String(" SIN(90)")), 0.0f);  // blank before the keyword
    EXPECT_EQ(Math::Eval(String("sin(90)")), 0.0f);
    EXPECT_EQ(Math::Eval(String("SIN(30)*2")), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(Math::Eval(String("SIN(45+45)")), 1.0f);
    EXPECT_EQ(Math::Eval(String("SIN((1+2)*30)")), 1.0f);
    EXPECT_EQ(Math::Eval(String("SIN(90")), 1.0f);  // a missing ")" at the end is accepted
    EXPECT_EQ(Math::Eval(String("SIN")), 0.0f);
    EXPECT_EQ(Math::Eval(String("1+SIN(0)")), 1.0f);
    EXPECT_EQ(Math::Eval(String("SINE")), 0.0f);
}

TEST(ExpressionTest, DivisionFollowsFloatRules)
{
    EXPECT_EQ(Math::Eval(String("1/0")), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Math::Eval(String("0/0"))));
    // Integer parts of values outside the int range are INT32_MIN.
    EXPECT_EQ(Math::Eval(String("(1/0)|0")), static_cast<float>(INT32_MIN));
    EXPECT_EQ(Math::Eval(String("(0/0)==(1/0)")), 1.0f);
}

TEST(ExpressionTest, Primitives)
{
    String s("f 1");
    EXPECT_EQ(TinyEvaluator::Peek(s), ' ');  // passes one skip character only
    EXPECT_EQ(TinyEvaluator::Peek(s), '1');
    EXPECT_EQ(TinyEvaluator::Get(s), '1');
    EXPECT_EQ(TinyEvaluator::Get(s), 0);
    EXPECT_EQ(TinyEvaluator::Get(s), 0);  // never past the end

    String k("SIN(1)");
    EXPECT_TRUE(TinyEvaluator::IsKeyword(k, ""));
    EXPECT_FALSE(TinyEvaluator::IsKeyword(k, "SINE"));
    EXPECT_TRUE(TinyEvaluator::IsKeyword(k, "SIN"));
    EXPECT_EQ(TinyEvaluator::Peek(k), '(');

    String p("(a (b) f c)d");
    // Each Get passes one skip character: single blanks vanish, and of " f " only the 'f' stays.
    EXPECT_STREQ(TinyEvaluator::GetParameters(p).c(), "a(b)fc");
    EXPECT_EQ(TinyEvaluator::Get(p), 'd');
    String none("x(1)");
    EXPECT_EQ(TinyEvaluator::GetParameters(none).Len(), 0);

    // An unset String has no text and is worth 0.
    String unset;
    EXPECT_EQ(TinyEvaluator::Expression(unset), 0.0f);
    EXPECT_EQ(Math::Eval(String()), 0.0f);

    // Expression goes on from a cursor that is already set.
    String two("4;5+1");
    EXPECT_EQ(TinyEvaluator::Expression(two), 4.0f);
    EXPECT_EQ(TinyEvaluator::Get(two), ';');
    EXPECT_EQ(TinyEvaluator::Expression(two), 6.0f);
    // Math::Eval always starts at the beginning.
    EXPECT_EQ(Math::Eval(two), 4.0f);
}

TEST(ExpressionTest, EvaluateAndPoints)
{
    EXPECT_STREQ(String("1/4").Evaluate().c(), "0.250000");
    EXPECT_STREQ(String("8/4").Evaluate().c(), "2");
    EXPECT_STREQ(String("2+3").Evaluate().c(), "5");
    EXPECT_STREQ(String("1/3").Evaluate().c(), "0.333333");
    EXPECT_STREQ(String("-2+3").Evaluate().c(), "-5");

    float x = 9, y = 9;
    String("160*2+8, 10/4").ToPointEval(x, y);
    EXPECT_EQ(x, 328.0f);
    EXPECT_EQ(y, 2.5f);
    String("7").ToPointEval(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 0.0f);
    String(",3").ToPointEval(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 3.0f);
}

struct TweakCase
{
    char const* text;
    ZarnRect expected;
};

TEST(ExpressionTest, RectTweak)
{
    const TweakCase cases[] = {
        {"l+=5;h=20;my-=2", {15, 8, 95, 20}},
        {"", {10, 10, 100, 50}},
        {"x5", {10, 10, 100, 50}},
        {"=5", {10, 10, 100, 50}},
        {"W=30", {10, 10, 30, 50}},
        {"r=30", {10, 10, 30, 50}},
        {"b=5*2", {10, 10, 100, 10}},
        {"x+=1;y-=1;w+=2;h-=2", {11, 9, 102, 48}},
        {"l=0", {0, 10, 110, 50}},
        {"t=30", {10, 30, 100, 30}},
        {"t-=5", {10, 5, 100, 55}},
        {"mX=3;mw+=1", {3, 10, 101, 50}},
        {"Mx=3", {10, 10, 100, 50}},  // only a lower-case 'm' is passed over
        {"z=3;x=1", {1, 10, 100, 50}},
        {"x=1;;y=2", {1, 10, 100, 50}},  // the walk ends at the first empty token
        {"x=-0", {0, 10, 100, 50}},
    };
    for (TweakCase const& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZarnRect r(10, 10, 100, 50);
        r.Tweak(String(c.text));
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
    ZarnRect r(10, 10, 100, 50);
    r.Tweak(String("x=-0"));
    EXPECT_FALSE(std::signbit(r.x));  // -0 is stored as +0
    ZarnRect u(1, 2, 3, 4);
    u.Tweak(String());
    EXPECT_EQ(u.x, 1.0f);
}

}  // namespace
