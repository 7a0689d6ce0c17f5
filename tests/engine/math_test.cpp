/*
 * Pins down the results of the shared math object gMath and of a few free functions, often to the
 * exact float bit. Tests on the MathTest fixture run gMath.Go() first, because a freshly built
 * Math holds zeros apart from its square root of two. Table-driven cases stream their input into
 * the failure message, so a broken row can be found. Random helpers are checked by copying a
 * seeded generator and replaying its draws by hand. The Debug tests swap the console sink for one
 * that stores lines in a vector, then put the old sink back.
 */
#include "engine/zarn_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_random.h"

namespace
{

// Comparing bit patterns exposes a difference of one unit in the last place, which a printed float
// can hide.
uint32_t MathBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The correctly rounded sine and cosine, computed independently in double precision (exact for
// every argument these tests use).
float RoundedSin(float r)
{
    return static_cast<float>(std::sin(static_cast<double>(r)));
}
float RoundedCos(float r)
{
    return static_cast<float>(std::cos(static_cast<double>(r)));
}

// Go() runs before each test here, so a value changed by one test, such as the closeness
// threshold, is set again for the next.
class MathTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
};

// Uses a local Math and a plain TEST, because gMath may already have been filled in by Go() when
// this runs.
TEST(MathStartup, ConstructorSetsOnlyTheSquareRootOfTwo)
{
    Math fresh;
    EXPECT_EQ(MathBits(fresh.mSqrt2), 0x3FB504F7u);
    EXPECT_EQ(fresh.mEpsilon, 0.0f);
    EXPECT_EQ(fresh.mTolerance, 0.0f);
    EXPECT_EQ(fresh.mPI, 0.0f);
    for (IPoint const& p : fresh.mGrid9) EXPECT_EQ(p, IPoint());
    for (IVector const& v : fresh.mGrid27) EXPECT_EQ(v, IVector());
    for (int32_t v : fresh.mOffsetTail) EXPECT_EQ(v, 0);
}

TEST_F(MathTest, ConstantsHaveTheirExactBits)
{
    // 0x35800000 is exactly 2^-20, which is the decimal value on the next line.
    EXPECT_EQ(MathBits(gMath.mEpsilon), 0x35800000u);
    EXPECT_EQ(gMath.mEpsilon, 9.5367431640625e-07f);
    EXPECT_EQ(MathBits(gMath.mTolerance), 0x38D1B717u);
    EXPECT_EQ(MathBits(gMath.mPI), 0x40490FDAu);
    EXPECT_EQ(MathBits(gMath.mSqrt2), 0x3FB504F7u);
    // One unit in the last place below the float nearest to pi; not the nearest root of 2.
    EXPECT_EQ(MathBits(gMath.mPI) + 1, MathBits(static_cast<float>(M_PI)));
    // The stored value ends in F7 while the nearest float ends in F3, four steps lower. Replacing
    // the constant with a computed root would therefore change results.
    EXPECT_NE(MathBits(gMath.mSqrt2), MathBits(std::sqrt(2.0f)));
    EXPECT_EQ(MathBits(gPrettyCloseNumber), 0x35800000u);
}

TEST_F(MathTest, SetPrettyCloseThresholdReplacesTheTolerance)
{
    // The setter writes a global that outlives the test. The call to Go() below both proves that
    // it resets the value and cleans up.
    SetPrettyCloseThreshold(0.5f);
    EXPECT_EQ(gPrettyCloseNumber, 0.5f);
    gMath.Go();
    EXPECT_EQ(gPrettyCloseNumber, gMath.mEpsilon);
}

TEST_F(MathTest, OffsetTables)
{
    // Rows run from y = -1 to y = 1 with x changing fastest. The eight neighbours keep that order
    // without the centre, and the four neighbours also drop the diagonals.
    const IPoint grid9[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                             {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (int i = 0; i < 9; i++) EXPECT_EQ(gMath.mGrid9[i], grid9[i]) << i;
    const IPoint neighbors8[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (int i = 0; i < 8; i++) EXPECT_EQ(gMath.mNeighbors8[i], neighbors8[i]) << i;
    const IPoint neighbors4[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; i++) EXPECT_EQ(gMath.mNeighbors4[i], neighbors4[i]) << i;
    // The index of (x, y, z) is (x+1) + 3(y+1) + 9(z+1). For example (0, 0, 0) gives 1 + 3 + 9 =
    // 13, and (-1, 0, -1) gives 3.
    EXPECT_EQ(gMath.mGrid27[0], IVector(-1, -1, -1));
    EXPECT_EQ(gMath.mGrid27[1], IVector(0, -1, -1));
    EXPECT_EQ(gMath.mGrid27[3], IVector(-1, 0, -1));
    EXPECT_EQ(gMath.mGrid27[9], IVector(-1, -1, 0));
    EXPECT_EQ(gMath.mGrid27[13], IVector(0, 0, 0));  // the 14th is the centre
    EXPECT_EQ(gMath.mGrid27[26], IVector(1, 1, 1));
    // These are 26 loose integers, not whole triples, so their order is checked element by
    // element.
    const int32_t tail[26] = {0, -1, 0, -1, 0, 0, 1,  0, 0, 0, 1, 0,  0,
                              1, -1, 0, 1,  1, 0, -1, 1, 0, 0, 1, -1, 0};
    for (int i = 0; i < 26; i++) EXPECT_EQ(gMath.mOffsetTail[i], tail[i]) << i;
    // The tail is stored right after the 27 triples.
    EXPECT_EQ(reinterpret_cast<char const*>(gMath.mOffsetTail),
              reinterpret_cast<char const*>(gMath.mGrid27 + 27));
}

TEST_F(MathTest, GeoSign)
{
    // For a, b, c the cross product of b-a and c-a is 1·1 - 0·0 = 1. Swapping the first two points
    // flips the sign, and a third point on the line through them gives 0.
    ZarnPoint a(0, 0), b(1, 0), c(0, 1);
    EXPECT_EQ(GeoSign(&a, &b, &c), 1.0f);
    EXPECT_EQ(GeoSign(&b, &a, &c), -1.0f);
    ZarnPoint d(2, 0);
    EXPECT_EQ(GeoSign(&a, &b, &d), 0.0f);
}

// --- Numbers and bits ---

TEST_F(MathTest, PowersOfTwo)
{
    struct Case
    {
        int n;
        int nearest;
    };
    // Despite the name, the result is rounded up: 1025 gives 2048 although 1024 is closer. Inputs
    // below 1 give 1. Above 2^30 the next power does not fit in an int, and the result is 0.
    const Case cases[] = {{INT_MIN, 1},
                          {-5, 1},
                          {0, 1},
                          {1, 1},
                          {2, 2},
                          {3, 4},
                          {1024, 1024},
                          {1025, 2048},
                          {1 << 30, 1 << 30},
                          {(1 << 30) + 1, 0},
                          {INT_MAX, 0}};
    for (Case const& c : cases) EXPECT_EQ(gMath.NearestPowerOfTwo(c.n), c.nearest) << c.n;

    EXPECT_FALSE(gMath.IsPowerOfTwo(0));
    EXPECT_FALSE(gMath.IsPowerOfTwo(-8));
    // INT_MIN has a single bit set, so a bit test alone would accept it; the sign has to be
    // checked too.
    EXPECT_FALSE(gMath.IsPowerOfTwo(INT_MIN));
    EXPECT_FALSE(gMath.IsPowerOfTwo(96));
    EXPECT_TRUE(gMath.IsPowerOfTwo(1));
    EXPECT_TRUE(gMath.IsPowerOfTwo(64));
    EXPECT_TRUE(gMath.IsPowerOfTwo(1 << 30));
}

TEST_F(MathTest, GetBitPos)
{
    EXPECT_EQ(gMath.GetBitPos(1u), 0);
    EXPECT_EQ(gMath.GetBitPos(8u), 3);
    // 12 is binary 1100, so the answer 2 shows that the lowest set bit is reported, not the
    // highest.
    EXPECT_EQ(gMath.GetBitPos(12u), 2);
    EXPECT_EQ(gMath.GetBitPos(0x80000000u), 31);
    EXPECT_EQ(gMath.GetBitPos(0u), -1);
}

TEST_F(MathTest, Clip)
{
    // The arguments are value, lower bound, upper bound. Here the bounds are reversed, and 5 is
    // both below 10 and above 0, so the result shows which bound takes precedence.
    EXPECT_EQ(gMath.Clip(5, 10, 0), 10);  // the lower bound wins
    EXPECT_EQ(gMath.Clip(-3, 0, 10), 0);
    EXPECT_EQ(gMath.Clip(3, 0, 10), 3);
    EXPECT_EQ(gMath.Clip(10, 0, 10), 10);
    EXPECT_EQ(gMath.Clip(12, 0, 10), 10);
}

TEST_F(MathTest, WrapFoldsIntoTheClosedRange)
{
    struct Case
    {
        int v, lo, hi, expected;
    };
    // Both ends of the range are valid results, so a value moves by whole periods (hi - lo) just
    // until it is inside. 10 drops to 5 and stays there, while -5 rises to 0 and stays there. -11
    // needs three periods of 5 and ends at 4. In the row from INT_MIN to INT_MAX the period itself
    // is too large for an int.
    const Case cases[] = {
        {5, 0, 5, 5},
        {10, 0, 5, 5},
        {-5, 0, 5, 0},
        {-1, 0, 5, 4},
        {6, 0, 5, 1},
        {0, 0, 5, 0},
        {3, 0, 5, 3},
        {-11, 0, 5, 4},
        {21, 0, 5, 1},
        {367, 0, 360, 7},
        {-90, 0, 360, 270},
        {12, 10, 20, 12},
        {9, 10, 20, 19},
        {25, 10, 20, 15},
        // Far outside: counted at once, no overflow.
        {INT_MIN, 0, 5, 2},
        {INT_MAX, 0, 5, 2},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN},
        // Empty or reversed ranges give lo.
        {7, 3, 3, 3},
        {7, 5, 0, 5},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(gMath.Wrap(c.v, c.lo, c.hi), c.expected) << c.v << " " << c.lo << " " << c.hi;
    }
    // The float form follows the same rule.
    for (Case const& c : cases)
    {
        // Very large integers are not exact as floats. INT_MAX would become 2147483648 and fold to
        // 3 instead of 2, so the extreme rows are left to the integer form.
        if (c.v < -1000 || c.v > 1000) continue;
        EXPECT_EQ(
            gMath.Wrap(static_cast<float>(c.v), static_cast<float>(c.lo), static_cast<float>(c.hi)),
            static_cast<float>(c.expected))
            << c.v << " " << c.lo << " " << c.hi;
    }
}

TEST_F(MathTest, FloatWrapEndsOnHugeAndOddInput)
{
    // Steps of one period would never move these.
    float v = gMath.Wrap(1e30f, 0.0f, 5.0f);
    // Near 1e30 adjacent floats lie far more than 5 apart, so the exact remainder means little.
    // What matters is that the call returns and the result lies in the range.
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 5.0f);
    v = gMath.Wrap(-1e30f, 0.0f, 0.001f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 0.001f);
    v = gMath.Wrap(1e7f, 0.0f, 0.01f);  // moves, but would take a billion steps
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 0.01f);
    // An empty range gives lo, and so does a NaN upper bound. A NaN value, by contrast, is passed
    // through as NaN.
    EXPECT_EQ(gMath.Wrap(2.5f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(gMath.Wrap(2.5f, 1.0f, NAN), 1.0f);
    EXPECT_TRUE(std::isnan(gMath.Wrap(NAN, 0.0f, 5.0f)));
    EXPECT_EQ(gMath.Wrap(7.25f, 0.0f, 5.0f), 2.25f);
}

TEST_F(MathTest, QuadraticRoots)
{
    // The -7 values are markers: with no real roots the output must be left untouched. A double
    // root counts as success and fills both fields.
    ZarnPoint out(-7, -7);
    ASSERT_TRUE(gMath.SolveQuadratic(1, -3, 2, out));
    // With a > 0 the root using the plus sign comes first: (3 + 1) / 2 = 2, then (3 - 1) / 2 = 1.
    EXPECT_EQ(out, ZarnPoint(2, 1));
    out = ZarnPoint(-7, -7);
    EXPECT_FALSE(gMath.SolveQuadratic(1, 0, 1, out));
    EXPECT_EQ(out, ZarnPoint(-7, -7));
    ASSERT_TRUE(gMath.SolveQuadratic(1, 2, 1, out));
    EXPECT_EQ(out, ZarnPoint(-1, -1));

    struct Case
    {
        float a, b, c, maxR;
        bool found;
        float root;
    };
    // A root counts when it lies above 0 and strictly below maxR, and the smaller such root is
    // returned. For -1, 3, -2 the formula yields (-3 + 1) / -2 = 1 before 2, so the code cannot
    // rely on the roots arriving in a fixed order.
    const Case cases[] = {
        {1, -3, 2, 10, true, 1},  // both in range: the lesser
        {1, -3, 2, 1.5f, true, 1},
        {1, -3, 2, 1, false, 0},   // 1 is not strictly below maxR, 2 neither
        {1, 0, -1, 5, true, 1},    // -1 is not above 0: the greater
        {-1, 3, -2, 10, true, 1},  // a < 0 swaps the roots' order
        {1, 0, 1, 10, false, 0},   // no real roots
    };
    for (Case const& c : cases)
    {
        // The marker -99 shows that the output is not written when no root qualifies.
        float root = -99.0f;
        EXPECT_EQ(gMath.GetLowestRoot(c.a, c.b, c.c, c.maxR, &root), c.found) << c.a << c.b << c.c;
        EXPECT_EQ(root, c.found ? c.root : -99.0f);
    }
}

TEST_F(MathTest, Distances)
{
    EXPECT_EQ(gMath.Distance(0, 0, 3, 4), 5.0f);
    EXPECT_EQ(gMath.Distance(1, 1, 1, 1), 0.0f);
    // The first three arguments are one point and the last three the other. The differences 3, 4
    // and 12 give the square root of 169, which is exactly 13.
    EXPECT_EQ(gMath.Distance(1, 2, 3, 4, 6, 15), 13.0f);
}

TEST_F(MathTest, MapCircleToSquare)
{
    EXPECT_EQ(gMath.MapCircleToSquare(ZarnPoint(0, 0)), ZarnPoint(0, 0));
    ZarnPoint right = gMath.MapCircleToSquare(ZarnPoint(1, 0));
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    EXPECT_EQ(right.y, 0.0f);
    // The point at 45 degrees on the unit circle goes to the corner of the square, so both
    // coordinates grow from about 0.707 to 1. This case is held to a looser tolerance than the one
    // on the axis.
    ZarnPoint diag = gMath.MapCircleToSquare(ZarnPoint(0.70710677f, 0.70710677f));
    EXPECT_NEAR(diag.x, 1.0f, 2e-3f);
    EXPECT_NEAR(diag.y, 1.0f, 2e-3f);
}

TEST_F(MathTest, EaseEndsAndMiddles)
{
    for (int kind = 1; kind <= 12; kind++)
    {
        EXPECT_NEAR(gMath.Ease(static_cast<char>(kind), 0.0f), 0.0f, 1e-3f) << kind;
        EXPECT_NEAR(gMath.Ease(static_cast<char>(kind), 1.0f), 1.0f, 1e-3f) << kind;
    }
    // Exponential and elastic are exact at both ends.
    EXPECT_EQ(gMath.Ease(6, 0.0f), 0.0f);
    EXPECT_EQ(gMath.Ease(6, 1.0f), 1.0f);
    EXPECT_EQ(gMath.Ease(9, 0.0f), 0.0f);
    EXPECT_EQ(gMath.Ease(9, 1.0f), 1.0f);
    // Unknown kinds are linear.
    for (float t : {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f})
    {
        // The fallback does not clamp: -0.5 and 2 come back unchanged.
        EXPECT_EQ(gMath.Ease(0, t), t);
        EXPECT_EQ(gMath.Ease(13, t), t);
        EXPECT_EQ(gMath.Ease(-1, t), t);
    }
    struct Case
    {
        int kind;
        float t, value;
    };
    // Kinds 2 to 5 are powers in their first half: at t = 0.25 they give 2t^2 = 0.125, 4t^3 =
    // 0.0625, 8t^4 = 0.03125 and 16t^5 = 0.015625. The second half mirrors the first, so kind 2 at
    // 0.75 gives 1 - 0.125 = 0.875. Kinds 11 and 12 mirror each other, and their values at 0.5 add
    // up to 1.
    const Case cases[] = {
        {2, 0.25f, 0.125f},   {2, 0.75f, 0.875f},    {3, 0.25f, 0.0625f},   {3, 0.5f, 0.5f},
        {4, 0.25f, 0.03125f}, {5, 0.25f, 0.015625f}, {6, 0.5f, 0.5f},       {7, 0.5f, 0.5f},
        {10, 0.5f, 0.5f},     {12, 0.5f, 0.765625f}, {11, 0.5f, 0.234375f}, {1, 0.5f, 0.5f},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(gMath.Ease(static_cast<char>(c.kind), c.t), c.value, 1e-6f) << c.kind;
    // The back curve overshoots below 0 early on.
    EXPECT_LT(gMath.Ease(8, 0.1f), 0.0f);
}

TEST_F(MathTest, PerlinNoise)
{
    // At a lattice point the noise is the lattice value: for (0, 0) that is
    // 1 - 1376312589 × 2^-30 with the integer rounded to float first.
    EXPECT_EQ(gMath.PerlinNoise(0.0f, 0.0f), 1.0f - 1376312576.0f / 1073741824.0f);
    // Asking twice for the same point must give the same value, so the noise may not depend on a
    // running random state.
    float previous = gMath.PerlinNoise(3.25f, 7.5f);
    EXPECT_EQ(gMath.PerlinNoise(3.25f, 7.5f), previous);
    // The step of 0.37 lands mostly between lattice points and covers negative coordinates as well
    // as positive ones.
    for (float x = -20.0f; x < 20.0f; x += 0.37f)
    {
        float v = gMath.PerlinNoise(x, x * 0.5f + 1.0f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Outside the int range the cell is still defined.
    float far = gMath.PerlinNoise(1e20f, -1e20f);
    // Converting 1e20 straight to int is undefined in C++, so the cell must be found another way.
    // The test asks just for a value in range.
    EXPECT_GE(far, -1.0f);
    EXPECT_LE(far, 1.0f);
}

// --- Angles ---

TEST_F(MathTest, AngleToVector)
{
    // Angles are in degrees, with 0 pointing up on a y-down screen and growing clockwise. The
    // vector is therefore (sin, -cos).
    EXPECT_EQ(gMath.AngleToVector(0.0f), ZarnPoint(0.0f, -1.0f));
    // Multiplying before dividing must match the code under test, since the comparisons below are
    // exact and another order can round differently.
    float r = (gMath.mPI * 90.0f) / 180.0f;
    ZarnPoint v = gMath.AngleToVector(90.0f);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -RoundedCos(r));
    // The stored pi is slightly too small, so the cosine at 90 degrees is a tiny non-zero number.
    // The result must keep it and not snap to 0.
    EXPECT_NE(v.y, 0.0f);
    EXPECT_LT(std::fabs(v.y), 1e-6f);
    ZarnPoint down = gMath.AngleToVector(180.0f);
    EXPECT_NEAR(down.x, 0.0f, 1e-6f);
    EXPECT_EQ(down.y, 1.0f);
    float r33 = (gMath.mPI * 33.0f) / 180.0f;
    EXPECT_EQ(gMath.AngleToVector(33.0f), ZarnPoint(RoundedSin(r33), -RoundedCos(r33)));
}

TEST_F(MathTest, RandomAngleDrawsOnce)
{
    ZarnRandom g;
    g.Seed(1234);
    // The copy starts in the same state as g, so it can replay the draw by hand. If both then
    // generate the same next number, they have advanced equally far.
    ZarnRandom copy = g;
    ZarnPoint v = gMath.AngleToVector(&g);
    float f =
        static_cast<float>(copy.Get(copy.resolution + 1)) / static_cast<float>(copy.resolution);
    EXPECT_EQ(v, gMath.AngleToVector(f * 360.0f));
    EXPECT_EQ(g.Generate(), copy.Generate());  // exactly one step was taken
}

TEST_F(MathTest, NormalizeAngle)
{
    struct Case
    {
        float a, expected;
    };
    // The result lies in [0, 360), so 360 becomes 0, unlike Wrap, which keeps its upper end. 3e9
    // is beyond the int range and leaves 120 after 8333333 full turns; its negative leaves 360 -
    // 120 = 240.
    const Case cases[] = {{-90, 270},  {725.5f, 5.5f},   {-360, 0},       {0, 0},
                          {360, 0},    {359.5f, 359.5f}, {-0.5f, 359.5f}, {-725, 355},
                          {3e9f, 120}, {-3e9f, 240}};
    for (Case const& c : cases) EXPECT_EQ(gMath.NormalizeAngle(c.a), c.expected) << c.a;
}

TEST_F(MathTest, GetBestRotation)
{
    struct Case
    {
        float from, to, turn;
    };
    // The result is the sign of the shorter turn, or 0 when the angles are as close as 1 degree,
    // also across the seam (0 and 359.5). From 0 to 181 the way back is 179, hence -1. An exact
    // half turn follows the plain difference: 0 to 180 gives 1 and 180 to 0 gives -1.
    const Case cases[] = {{10, 11, 0},    {350, 10, 1}, {10, 350, -1}, {0, 180, 1},  {180, 0, -1},
                          {0, 359.5f, 0}, {90, 90, 0},  {-90, 0, 1},   {0, 181, -1}, {720, 90, 1}};
    for (Case const& c : cases)
        EXPECT_EQ(gMath.GetBestRotation(c.from, c.to), c.turn) << c.from << " " << c.to;
}

TEST_F(MathTest, CrossTheshold)
{
    struct Case
    {
        float a, b, c;
        bool crossed;
    };
    // The value moves from a to b, and c is the threshold. Touching c at the start or the end
    // counts as crossing, in either direction. Standing still does not, even exactly on the
    // threshold.
    const Case cases[] = {{5, 5, 5, false},   {0, 10, 10, true}, {10, 0, 10, true},
                          {0, 10, 0, true},   {0, 10, 5, true},  {0, 10, 11, false},
                          {10, 0, -1, false}, {10, 0, 0, true}};
    for (Case const& c : cases) EXPECT_EQ(gMath.CrossTheshold(c.a, c.b, c.c), c.crossed);
}

TEST_F(MathTest, AngleDistancesAndDifferences)
{
    EXPECT_EQ(gMath.GetDistanceBetweenAngles(10, 350), 20.0f);
    EXPECT_EQ(gMath.GetDistanceBetweenAngles(350, 10), 20.0f);
    EXPECT_EQ(gMath.GetDistanceBetweenAngles(0, 90), 90.0f);
    EXPECT_EQ(gMath.GetDistanceBetweenAngles(0, 180), 180.0f);

    struct Case
    {
        float a, b, difference;
    };
    // The difference is signed from a to b, so 350 to 10 is +20 and the reverse is -20. The
    // distance checked above has no sign.
    const Case cases[] = {{0, 90, 90},    {90, 0, -90}, {350, 10, 20},
                          {10, 350, -20}, {0, 0, 0},    {45, 225, 180}};
    for (Case const& c : cases)
    {
        float d = gMath.GetDifferenceBetweenAngles(c.a, c.b);
        EXPECT_NEAR(std::fabs(d), std::fabs(c.difference), 1e-3f) << c.a << " " << c.b;
        // The sign is not checked for a half turn, where both directions are equally short, nor
        // for zero.
        if (std::fabs(c.difference) < 179.0f && c.difference != 0.0f)
        {
            EXPECT_EQ(d > 0.0f, c.difference > 0.0f) << c.a << " " << c.b;
        }
    }
}

TEST_F(MathTest, Rotate2D)
{
    // A quarter turn clockwise on the y-down screen takes right to down.
    ZarnPoint p = gMath.Rotate2D(ZarnPoint(1, 0), ZarnPoint(0, 0), 90.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_EQ(p.y, 1.0f);
    // The point lies one unit right of the centre (2, 2), so a half turn puts it one unit to the
    // left, at (1, 2).
    p = gMath.Rotate2D(ZarnPoint(3, 2), ZarnPoint(2, 2), 180.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_EQ(gMath.Rotate2D(ZarnPoint(5, -4), ZarnPoint(1, 1), 0.0f), ZarnPoint(5, -4));
}

TEST_F(MathTest, IsPointInSector)
{
    ZarnPoint c(0, 0);
    // From up (0) clockwise to right (90).
    EXPECT_TRUE(gMath.IsPointInSector(c, 0, 90, ZarnPoint(1, -1)));
    // Measured clockwise from up, (1, 1) lies at 135 degrees and (-1, -1) at 315, both outside 0
    // to 90.
    EXPECT_FALSE(gMath.IsPointInSector(c, 0, 90, ZarnPoint(1, 1)));
    EXPECT_FALSE(gMath.IsPointInSector(c, 0, 90, ZarnPoint(-1, -1)));
    // No distance limit.
    EXPECT_TRUE(gMath.IsPointInSector(c, 0, 90, ZarnPoint(1000, -1000)));
    // From 200 to 360: across the seam of the arc tangent.
    EXPECT_TRUE(gMath.IsPointInSector(c, 200, 0, ZarnPoint(-1, 0)));
    // An end angle of 0 below the start means the sector runs on to 360. (-1, 0) lies at 270 and
    // is inside, (1, 0) lies at 90, and (0, 1) at 180 falls short of the start at 200.
    EXPECT_FALSE(gMath.IsPointInSector(c, 200, 0, ZarnPoint(1, 0)));
    EXPECT_FALSE(gMath.IsPointInSector(c, 200, 0, ZarnPoint(0, 1)));
}

TEST_F(MathTest, IsPointInCone)
{
    ZarnPoint apex(0, 0);
    ZarnPoint dir(0, -2);  // normalised first
    // (1, -5) is about 11 degrees off the axis and passes for 30. (3, -5) is about 31 degrees off
    // and fails for 10.
    EXPECT_TRUE(gMath.IsPointInCone(apex, dir, 30, ZarnPoint(0, -5)));
    EXPECT_TRUE(gMath.IsPointInCone(apex, dir, 30, ZarnPoint(1, -5)));
    EXPECT_FALSE(gMath.IsPointInCone(apex, dir, 30, ZarnPoint(5, 0)));
    EXPECT_FALSE(gMath.IsPointInCone(apex, dir, 10, ZarnPoint(3, -5)));
}

TEST_F(MathTest, EllipseWalk)
{
    // The arguments are the current point, the centre, the two radii and the step in degrees.
    // Clockwise with y down, a quarter turn from the right end reaches the bottom, where the y
    // radius of 1 applies.
    ZarnPoint p =
        gMath.GetNextPointAroundEllipseCW(ZarnPoint(2, 0), ZarnPoint(0, 0), ZarnPoint(2, 1), 90.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    p = gMath.GetNextPointAroundEllipseCW(ZarnPoint(12, 5), ZarnPoint(10, 5), ZarnPoint(2, 1),
                                          180.0f);
    EXPECT_NEAR(p.x, 8.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
}

// --- Random points ---

TEST_F(MathTest, RandomPoints)
{
    // These helpers draw from the global generator, so its state is saved here and restored below
    // to keep other tests unaffected.
    ZarnRandom saved = gRandom;
    gRandom.Seed(99);
    for (int i = 0; i < 200; i++)
    {
        ZarnPoint p = gMath.GetRandomPoint(10.0f);
        // The small excess over 10 leaves room for rounding in the sine, cosine and length.
        EXPECT_LE(p.Length(), 10.0001f);
        ZarnPoint q = gMath.RandomPointOnLine(ZarnPoint(0, 0), ZarnPoint(10, 20));
        EXPECT_NEAR(q.y, q.x * 2.0f, 1e-4f);
        EXPECT_GE(q.x, 0.0f);
        EXPECT_LE(q.x, 10.0f);
    }
    // The angle is drawn first, in whole degrees, then the fraction.
    gRandom.Seed(5);
    ZarnRandom copy = gRandom;
    ZarnPoint p = gMath.GetRandomPoint(4.0f);
    float angle = static_cast<float>(copy.Get(360));
    float f =
        static_cast<float>(copy.Get(copy.resolution + 1)) / static_cast<float>(copy.resolution);
    float r = (gMath.mPI * angle) / 180.0f;
    // The fraction is multiplied by the radius before the direction is scaled. The comparison is
    // exact, so this grouping matters.
    EXPECT_EQ(p, ZarnPoint(RoundedSin(r) * (f * 4.0f), -RoundedCos(r) * (f * 4.0f)));
    gRandom = saved;

    ZarnRandom g;
    g.Seed(7);
    ZarnRandom h = g;
    ZarnPoint in = gMath.RandomPointInRect(ZarnRect(10, 20, 30, 40), g);
    // The x fraction is drawn before the y fraction. The rectangle is given as position and size,
    // so x starts at 10 and spans 30, and y starts at 20 and spans 40.
    float fx = static_cast<float>(h.Get(h.resolution + 1)) / static_cast<float>(h.resolution);
    float fy = static_cast<float>(h.Get(h.resolution + 1)) / static_cast<float>(h.resolution);
    EXPECT_EQ(in, ZarnPoint(fx * 30.0f + 10.0f, fy * 40.0f + 20.0f));
}

}  // namespace

namespace
{

// CatchLine takes no object, so this pointer tells it where to store lines. It does not own the
// vector, which belongs to the running fixture, and is null between DebugTest tests.
std::vector<std::string>* gDebugLines = nullptr;

void CatchLine(char const* text)
{
    // push_back builds a std::string, so the stored line stays valid after the caller reuses its
    // buffer.
    if (gDebugLines) gDebugLines->push_back(text);
}

// Installs a console sink that records the printed lines.
class DebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = gConsoleSink;
        // The target is set before the sink is installed, and TearDown works in reverse, so the
        // sink is not left installed without a place to write.
        gDebugLines = &mLines;
        gConsoleSink = &CatchLine;
    }
    void TearDown() override
    {
        gConsoleSink = mSaved;
        gDebugLines = nullptr;
    }
    ConsoleSink mSaved = nullptr;
    std::vector<std::string> mLines;
};

TEST_F(DebugTest, FormatsWithPrintfRulesAndPrintsTheTextAsItIs)
{
    // 3.25 is exact in binary and lies halfway between 3.2 and 3.3. It is rounded to the even
    // digit, then padded to five characters.
    Debug("%d|%.2f|%s|%5.1f", 5, 2.5, "x", 3.25);
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0], "5|2.50|x|  3.2");  // printf keeps zero decimals, pads widths
    mLines.clear();
    // The formatted text is not taken as a format again.
    Debug("%s", "100%d %s");
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0], "100%d %s");
}

TEST_F(DebugTest, CutsLongOutputAt2047Characters)
{
    std::string longText(5000, 'a');
    // Text beyond the limit is dropped, and what remains still arrives as a single line.
    Debug("%s", longText.c_str());
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0], std::string(2047, 'a'));
}

TEST_F(DebugTest, IgnoresTheProcessLocale)
{
    char const* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the returned string, so the name is copied before the
    // locale changes.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.utf8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale here";
    Debug("%.1f", 1.5);
    // The locale is restored before the assertions, because a failing ASSERT_EQ leaves the test at
    // once. German formatting would have produced a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0], "1.5");
}

TEST(MathSignTest, PositiveNegativeAndEverythingElse)
{
    struct Case
    {
        float v, sign;
    };
    // 1e-40 is below the smallest normal float but still counts as positive, so no tolerance is
    // applied. NaN is neither above nor below zero and gives 0.
    Case const cases[] = {{2.5f, 1.0f}, {1e-40f, 1.0f}, {-0.5f, -1.0f}, {-INFINITY, -1.0f},
                          {0.0f, 0.0f}, {-0.0f, 0.0f},  {NAN, 0.0f}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(Sign(c.v), c.sign) << c.v;
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit needs its own check.
        EXPECT_FALSE(std::signbit(Sign(c.v)) && c.sign == 0.0f) << c.v;  // never -0
    }
}

}  // namespace
