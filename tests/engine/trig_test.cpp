#include "engine/cr_trig.h"
#include "tests/support/mpfr_reference.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{

using mpfrref::Bits;
using mpfrref::FromBits;
using mpfrref::Reference;

// Same bits, or both NaN.
::testing::AssertionResult Same(float got, float want)
{
    if (std::isnan(want) ? std::isnan(got) : Bits(got) == Bits(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << got << " (0x" << std::hex << Bits(got) << "), expected "
           << std::hexfloat << want << " (0x" << std::hex << Bits(want) << ")";
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPiF = 3.14159274f;  // pi rounded to float
constexpr float kHalfPiF = 1.57079637f;
constexpr float kQuarterPiF = 0.785398185f;
constexpr float kThreeQuarterPiF = 2.3561945f;

TEST(CrTrigTest, SineAndCosineOfSpecialValues)
{
    EXPECT_EQ(Bits(cr_sinf(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(cr_sinf(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(cr_cosf(0.0f), 1.0f);
    EXPECT_EQ(cr_cosf(-0.0f), 1.0f);
    EXPECT_EQ(cr_sinf(1e-30f), 1e-30f);
    EXPECT_EQ(cr_sinf(-1e-30f), -1e-30f);
    EXPECT_EQ(cr_sinf(FromBits(1)), FromBits(1));  // the least subnormal
    EXPECT_EQ(cr_cosf(1e-30f), 1.0f);
    for (float v : {kInf, -kInf})
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(cr_sinf(v)));
        EXPECT_TRUE(std::fetestexcept(FE_INVALID));
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(cr_cosf(v)));
        EXPECT_TRUE(std::fetestexcept(FE_INVALID));
    }
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(cr_sinf(qnan)));
    EXPECT_TRUE(std::isnan(cr_cosf(-qnan)));
    EXPECT_FALSE(std::fetestexcept(FE_INVALID));
}

TEST(CrTrigTest, ArcTangentOfSpecialValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float y, x, want;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},
        {-0.0f, 1.0f, -0.0f},
        {0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, -0.0f},
        {0.0f, -1.0f, kPiF},
        {-0.0f, -1.0f, -kPiF},
        {0.0f, -0.0f, kPiF},
        {-0.0f, -0.0f, -kPiF},
        {0.0f, kInf, 0.0f},
        {-0.0f, -kInf, -kPiF},
        {1.0f, 0.0f, kHalfPiF},
        {1.0f, -0.0f, kHalfPiF},
        {-1e-40f, 0.0f, -kHalfPiF},
        {-3e38f, -0.0f, -kHalfPiF},
        {5.0f, kInf, 0.0f},
        {-5.0f, kInf, -0.0f},
        {5.0f, -kInf, kPiF},
        {-5.0f, -kInf, -kPiF},
        {kInf, 2.0f, kHalfPiF},
        {-kInf, -2.0f, -kHalfPiF},
        {kInf, 0.0f, kHalfPiF},
        {kInf, kInf, kQuarterPiF},
        {-kInf, kInf, -kQuarterPiF},
        {kInf, -kInf, kThreeQuarterPiF},
        {-kInf, -kInf, -kThreeQuarterPiF},
        {1.0f, 1.0f, kQuarterPiF},
        {-1.0f, -1.0f, -kThreeQuarterPiF},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(cr_atan2f(c.y, c.x), c.want)) << "atan2(" << c.y << ", " << c.x << ")";
    EXPECT_TRUE(std::isnan(cr_atan2f(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(cr_atan2f(1.0f, nan)));
    EXPECT_TRUE(std::isnan(cr_atan2f(nan, nan)));
    EXPECT_TRUE(std::isnan(cr_atan2f(kInf, nan)));
    // The worked values.
    EXPECT_EQ(cr_atan2f(0.0f, -0.0f), 3.1415927f);
    EXPECT_EQ(cr_atan2f(-0.0f, -1.0f), -3.1415927f);
    EXPECT_EQ(cr_atan2f(1.0f, 0.0f), 1.5707964f);
}

// Inputs known to be hard to round: results very close to a midpoint between
// two floats, arguments very close to a multiple of pi/2, and the reduction's
// extremes.
TEST(CrTrigTest, HardAndHugeArgumentsRoundCorrectly)
{
    Reference ref;
    const float sinCases[] = {1.3086903f,     0.72992426f,
                              9830.3984f,     -1.3086903f,
                              -9830.3984f,    4.712389f,
                              3.1415927f,     1.5707964f,
                              6.2831855f,     1e30f,
                              -1e30f,         3.4028235e38f,
                              -3.4028235e38f, 1e22f,
                              2.0f,           0x1p-12f,
                              -0x1p-12f,      0x1.fffffep-13f,
                              0x1p17f,        0x1.fffffep16f,
                              1e10f,          16367173.0f * 0x1p72f,
                              2.3197471e+09f, 421657428.0f,
                              16.0f,          0x1.921fb6p+0f,
                              0x1.921fb6p+1f};
    for (float x : sinCases)
    {
        EXPECT_TRUE(Same(cr_sinf(x), ref.Sin(x))) << "sin " << std::hexfloat << x;
        EXPECT_TRUE(Same(cr_cosf(x), ref.Cos(x))) << "cos " << std::hexfloat << x;
    }
    // The floats whose sine or cosine lies nearest to a midpoint between two
    // floats (within 2^-28 of an ulp down to 2^-32), found by a search over all
    // positive floats against 256-bit results; negated too.
    const uint32_t nearMidpoint[] = {0x73243f06, 0x46199998, 0x55cafb2a, 0x67a9242b, 0x4371ade3,
                                     0x5f208d82, 0x7a5aacdb, 0x6446cec0, 0x79d1f6d3, 0x61dfc847,
                                     0x5dadd689, 0x4fb56937, 0x6115cb11, 0x59443c0a, 0x5f18b878,
                                     0x7a4b1a27, 0x5922aa80, 0x7908cd73, 0x61703976, 0x3c107fe6,
                                     0x55e5235d, 0x39800000, 0x424790ce, 0x3a544395};
    for (uint32_t u : nearMidpoint)
    {
        for (float x : {FromBits(u), -FromBits(u)})
        {
            EXPECT_TRUE(Same(cr_sinf(x), ref.Sin(x))) << "sin " << std::hexfloat << x;
            EXPECT_TRUE(Same(cr_cosf(x), ref.Cos(x))) << "cos " << std::hexfloat << x;
        }
    }
    // 3*pi/2 as a float, the cosine's stored hard case.
    const float threeHalfPi = 4.71238899f;
    EXPECT_TRUE(Same(cr_cosf(threeHalfPi), ref.Cos(threeHalfPi)));
    EXPECT_TRUE(Same(cr_cosf(-threeHalfPi), ref.Cos(threeHalfPi)));
}

// Every exponent of both signs, with the extreme and random significands:
// 2 x 255 x 4096 inputs for each function.
TEST(CrTrigTest, SineAndCosineMatchMpfrAcrossAllExponents)
{
    Reference ref;
    std::mt19937 rng(7);
    int failures = 0;
    for (uint32_t sign = 0; sign < 2; ++sign)
    {
        for (uint32_t exponent = 0; exponent < 255; ++exponent)
        {
            for (uint32_t n = 0; n < 4096; ++n)
            {
                uint32_t significand = rng() & 0x7FFFFF;
                if (n < 4) significand = (n & 1) ? 0x7FFFFF - (n >> 1) : n >> 1;
                const float x = FromBits((sign << 31) | (exponent << 23) | significand);
                const ::testing::AssertionResult s = Same(cr_sinf(x), ref.Sin(x));
                const ::testing::AssertionResult c = Same(cr_cosf(x), ref.Cos(x));
                if ((!s || !c) && ++failures <= 10)
                {
                    ADD_FAILURE() << std::hexfloat << x << ": sin " << s.message() << "; cos "
                                  << c.message();
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Every input of the most used ranges: all floats in [1, 2) and [1024, 2048)
// at a stride, the angles of the game's everyday range.
TEST(CrTrigTest, SineAndCosineMatchMpfrOverWholeBinades)
{
    Reference ref;
    int failures = 0;
    for (uint32_t start : {0x3F800000u, 0x44800000u, 0xC0000000u})
    {
        for (uint32_t u = start; u < start + 0x800000u; u += 11)
        {
            const float x = FromBits(u);
            if ((!Same(cr_sinf(x), ref.Sin(x)) || !Same(cr_cosf(x), ref.Cos(x))) &&
                ++failures <= 10)
                ADD_FAILURE() << std::hexfloat << x;
        }
    }
    EXPECT_EQ(failures, 0);
}

// Pairs over all exponent combinations and the four quadrants, plus pairs at
// the places where the evaluation changes method: the diagonal, quotients near
// the table points i/64, around 2^-26, and subnormal results, including
// quotients that are exact midpoints between subnormal floats.
TEST(CrTrigTest, ArcTangentMatchesMpfr)
{
    Reference ref;
    std::mt19937 rng(11);
    int failures = 0;
    auto check = [&](float y, float x) {
        const ::testing::AssertionResult r = Same(cr_atan2f(y, x), ref.Atan2(y, x));
        if (!r && ++failures <= 10)
            ADD_FAILURE() << "atan2(" << std::hexfloat << y << ", " << x << "): " << r.message();
    };
    auto randomWithExponent = [&](uint32_t exponent) {
        return FromBits((static_cast<uint32_t>(rng() & 1) << 31) | (exponent << 23) |
                        (rng() & 0x7FFFFF));
    };
    for (uint32_t ey = 0; ey < 255; ey += 2)
        for (uint32_t ex = 0; ex < 255; ex += 2)
            for (int n = 0; n < 12; ++n) check(randomWithExponent(ey), randomWithExponent(ex));
    // Exponents close together, where the quotient is near 1.
    for (int n = 0; n < 300000; ++n)
    {
        const uint32_t e = 1 + rng() % 250;
        check(randomWithExponent(e + rng() % 3), randomWithExponent(e + rng() % 3));
    }
    for (int n = 0; n < 50000; ++n)
    {
        const float x = FromBits(0x00800000u + rng() % 0x7E000000u);
        const float sy = (n & 1) ? -1.0f : 1.0f;
        const float sx = (n & 2) ? -1.0f : 1.0f;
        check(sy * std::nextafter(x, (n & 4) ? kInf : 0.0f), sx * x);
        const float yi = x * (static_cast<float>(1 + rng() % 64) / 64.0f);
        check(sy * std::nextafter(yi, (n & 4) ? kInf : 0.0f), sx * x);
        check(sx * x, sy * yi);
        check(sy * std::ldexp(x, -27 + static_cast<int>(rng() % 3)), sx * x);
        check(sy * FromBits(1u + rng() % 0x00FFFFFFu),
              sx * std::ldexp(1.0f + static_cast<float>(rng() % 1000) / 1000.0f,
                              static_cast<int>(rng() % 60)));
    }
    // Pairs whose angle lies nearest to a midpoint between two floats (within
    // 2^-26 of an ulp down to 2^-32), found by searching atan2(v, 1),
    // atan2(1, v) and atan2(v, 3) over v in [2^-26, 2^26] against 256-bit
    // results; in all four quadrants.
    const std::pair<float, float> nearMidpoint[] = {
        {0x1.1ad646p-4f, 0x1p+0f},    {0x1.ac6ff4p-10f, 0x1p+0f},  {0x1.f83792p-9f, 0x1p+0f},
        {0x1.e00a3p+25f, 0x1p+0f},    {0x1.6afe3ap+1f, 0x1p+0f},   {0x1.e00a2ep+25f, 0x1p+0f},
        {0x1.4f7476p-11f, 0x1p+0f},   {0x1.588696p-10f, 0x1p+0f},  {0x1p+0f, 0x1.110b46p-26f},
        {0x1p+0f, 0x1.c1f3c4p+18f},   {0x1p+0f, 0x1.5622dcp+1f},   {0x1p+0f, 0x1.213212p+23f},
        {0x1p+0f, 0x1.30cf32p+23f},   {0x1p+0f, 0x1.1df486p+23f},  {0x1p+0f, 0x1.9f747p+21f},
        {0x1p+0f, 0x1.37d55ep+23f},   {0x1.8a1fb6p+9f, 0x1.8p+1f}, {0x1.135936p+13f, 0x1.8p+1f},
        {0x1.04425ap-4f, 0x1.8p+1f},  {0x1.b3c88p+9f, 0x1.8p+1f},  {0x1.b45b54p+10f, 0x1.8p+1f},
        {0x1.95fdd2p+20f, 0x1.8p+1f}, {0x1.82f3ccp-1f, 0x1.8p+1f}, {0x1.68007ap+23f, 0x1.8p+1f}};
    for (const auto& [y, x] : nearMidpoint)
    {
        check(y, x);
        check(-y, x);
        check(y, -x);
        check(-y, -x);
    }
    for (uint32_t m = 1; m < 2048; m += 2)
    {
        check(FromBits(m), 2.0f);
        check(-FromBits(m), 2.0f);
        check(FromBits(3 * m), 6.0f);
    }
    EXPECT_EQ(failures, 0);
}

TEST(CrTrigTest, OddAndEvenSymmetry)
{
    std::mt19937 rng(3);
    for (int n = 0; n < 100000; ++n)
    {
        const float x = FromBits(rng() & 0x7F7FFFFF);
        ASSERT_EQ(Bits(cr_sinf(-x)), Bits(-cr_sinf(x))) << x;
        ASSERT_EQ(Bits(cr_cosf(-x)), Bits(cr_cosf(x))) << x;
        const float y = FromBits(rng() & 0x7F7FFFFF);
        ASSERT_EQ(Bits(cr_atan2f(-y, x)), Bits(-cr_atan2f(y, x))) << y << " " << x;
    }
}

}  // namespace
