/*
 * Checks the small point and vector structs as plain values: memory layout, conversions,
 * arithmetic, random filling, reflection, buffer transfer and text output. Where the exact
 * sequence of float operations matters, the expected value is recomputed in the test and compared
 * bit by bit; elsewhere the inputs are small numbers that floats hold exactly, so plain equality
 * is enough. The random tests share the global generator and follow it with a copy, which shows
 * how many values a call drew as well as what it produced. The buffer tests write values one after
 * another and must read them back in the same order.
 */
#include "engine/zarn_point.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"

namespace
{

// Comparing bit patterns is stricter than comparing floats: a difference in the last bit fails,
// and so does 0.0 against -0.0, which operator== treats as equal.
uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// gRandom is global: every test that draws from it starts from a known state.
class SeededRandom : public ::testing::Test
{
protected:
    void SetUp() override { gRandom.Seed(1234); }
};

TEST(PointLayoutTest, MembersInOrderAndZeroByDefault)
{
    // These fail at compile time. Trivial copying is what permits such a value to be copied as raw
    // bytes; a virtual function or a user-written copy constructor would break it.
    static_assert(std::is_standard_layout_v<ZarnPoint> && std::is_trivially_copyable_v<ZarnPoint>);
    static_assert(std::is_trivially_copyable_v<Vector> && std::is_trivially_copyable_v<DVector>);
    // Offset 8 means x and y are two packed 4-byte floats before z. In DVector the same place is
    // 16 because its components are 8-byte doubles.
    EXPECT_EQ(offsetof(Vector, z), 8u);
    EXPECT_EQ(offsetof(VectorW, w), 12u);
    EXPECT_EQ(offsetof(DVector, z), 16u);

    EXPECT_EQ(ZarnPoint(), ZarnPoint(0, 0));
    EXPECT_EQ(IPoint(), IPoint(0, 0));
    EXPECT_EQ(Vector(), Vector(0, 0, 0));
    EXPECT_EQ(VectorW(), VectorW(0, 0, 0, 0));
    EXPECT_EQ(IVector(), IVector(0, 0, 0));
    EXPECT_EQ(DVector(), DVector(0, 0, 0));
}

TEST(PointConversionTest, FromIPointAndVector)
{
    ZarnPoint p(IPoint(3, -4));
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -4.0f);

    ZarnPoint q(Vector(1.5f, 2.5f, 9.0f));
    EXPECT_EQ(q, ZarnPoint(1.5f, 2.5f));

    ZarnPoint r(7, 7);
    Vector v(-1, -2, -3);
    // Assignment from a Vector, like construction from one, takes x and y and drops z.
    r = v;
    EXPECT_EQ(r, ZarnPoint(-1, -2));

    EXPECT_EQ(Vector(ZarnPoint(4, 5)), Vector(4, 5, 0));
    EXPECT_EQ(Vector(ZarnPoint(4, 5), 6), Vector(4, 5, 6));
}

TEST(PointArithmeticTest, ComponentwiseOperators)
{
    ZarnPoint a(1, 2), b(3, 5);
    EXPECT_EQ(a + b, ZarnPoint(4, 7));
    EXPECT_EQ(a - b, ZarnPoint(-2, -3));
    EXPECT_EQ(a * b, ZarnPoint(3, 10));
    EXPECT_EQ(b / a, ZarnPoint(3, 2.5f));
    EXPECT_EQ(a * 2.0f, ZarnPoint(2, 4));
    EXPECT_EQ(2.0f * a, ZarnPoint(2, 4));
    EXPECT_EQ(b / 2.0f, ZarnPoint(1.5f, 2.5f));
    EXPECT_EQ(-a, ZarnPoint(-1, -2));
    ZarnPoint c = a;
    c += b;
    c -= ZarnPoint(1, 1);
    c *= 2.0f;
    // Traced: (1,2) + (3,5) = (4,7), minus (1,1) = (3,6), times 2 = (6,12).
    EXPECT_EQ(c, ZarnPoint(6, 12));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Dot(b), 13.0f);
    EXPECT_EQ(ZarnPoint(3, 4).Length(), 5.0f);

    Vector u(1, 2, 3), w(4, 5, 6);
    EXPECT_EQ(u + w, Vector(5, 7, 9));
    EXPECT_EQ(w - u, Vector(3, 3, 3));
    EXPECT_EQ(u * 2.0f, Vector(2, 4, 6));
    EXPECT_EQ(u.Dot(w), 32.0f);
    // sqrt(4 + 9 + 36) = sqrt(49), so the exact comparison holds.
    EXPECT_EQ(Vector(2, 3, 6).Length(), 7.0f);

    EXPECT_EQ(IPoint(1, 2) + IPoint(3, 4), IPoint(4, 6));
    EXPECT_EQ(IVector(1, 2, 3) - IVector(1, 1, 1), IVector(0, 1, 2));
}

TEST(PointArithmeticTest, NormaliseMultipliesByReciprocalAndKeepsZero)
{
    ZarnPoint p(2, 2);
    p.Normalize();
    // 2 · (1 / sqrt(8)) in single precision, not 2 / sqrt(8).
    float k = 1.0f / std::sqrt(8.0f);
    // Rounding the reciprocal first and multiplying afterwards can end in a different last bit
    // than one division, so the bits pin down which of the two is used.
    EXPECT_EQ(FloatBits(p.x), FloatBits(2.0f * k));
    EXPECT_EQ(p.x, 0.70710677f);

    // A zero length has no reciprocal: 1/0 is infinity and 0 times infinity is NaN. The zero
    // vector therefore has to come back unchanged.
    ZarnPoint zero;
    zero.Normalize();
    EXPECT_EQ(zero, ZarnPoint(0, 0));
    Vector vzero;
    EXPECT_EQ(vzero.GetNormal(), Vector(0, 0, 0));
    EXPECT_EQ(Vector(0, 0, -5).GetNormal(), Vector(0, 0, -1));
}

TEST(PointRModTest, PositiveModuloTable)
{
    struct Case
    {
        ZarnPoint p;
        float m;
        ZarnPoint want;
    };
    // The result lies in [0, m) even for negative input: -25 leaves a remainder of -5, and adding
    // 10 gives 5. Exact multiples such as -10 and -30 must give 0, not 10.
    const Case cases[] = {
        {{-1, 23}, 10, {9, 3}},  {{-10, 0}, 10, {0, 0}},
        {{25, -25}, 10, {5, 5}}, {{-0.5f, 10.5f}, 10, {9.5f, 0.5f}},
        {{-30, 30}, 10, {0, 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.p.RMod(c.m), c.want) << c.p.x << "," << c.p.y << " mod " << c.m;
    }
    // With a point as modulus each axis has its own: x is taken modulo 10 and y modulo 4.
    EXPECT_EQ(ZarnPoint(-1, -1).RMod(ZarnPoint(10, 4)), ZarnPoint(9, 3));
}

TEST_F(SeededRandom, RandomizeWithoutRangeDrawsNothing)
{
    // This copy stays at the starting state. If any Randomize call below drew a value, the two
    // generators would disagree at the final Generate.
    ZarnRandom before = gRandom;
    ZarnPoint p(5, 5);
    p.Randomize(0, false);
    EXPECT_EQ(p, ZarnPoint(0, 0));
    // Without a positive range each component becomes -range, here 2. Normalising (2,2) then gives
    // 0.7071 on both axes.
    p.Randomize(-2, true);
    EXPECT_EQ(p.x, 0.70710677f);
    EXPECT_EQ(p.y, 0.70710677f);
    Vector v;
    v.Randomize(-3, false);
    EXPECT_EQ(v, Vector(3, 3, 3));
    EXPECT_EQ(gRandom.Generate(), before.Generate());
}

TEST_F(SeededRandom, RandomizeDrawsOneValuePerComponentInOrder)
{
    ZarnRandom model = gRandom;
    // Predicts one component from the copied generator. A draw of 0 maps to -range and a draw
    // equal to the resolution maps to +range, so with range 4 the ends are -4 and 4. The
    // operations stay in this order because the results are compared by bits.
    auto expected = [&model](float range) {
        int k = model.Get(model.resolution + 1);
        return (static_cast<float>(k) / static_cast<float>(model.resolution)) * (range + range) -
               range;
    };
    Vector v;
    v.Randomize(4, false);
    // Declarators in one declaration are evaluated left to right, so the model draws for x, then
    // y, then z.
    float ex = expected(4), ey = expected(4), ez = expected(4);
    EXPECT_EQ(FloatBits(v.x), FloatBits(ex));
    EXPECT_EQ(FloatBits(v.y), FloatBits(ey));
    EXPECT_EQ(FloatBits(v.z), FloatBits(ez));

    ZarnPoint p;
    p.Randomize(1, true);
    // The draws go into named variables first because the evaluation order of constructor
    // arguments is unspecified; drawing inside the call could swap x and y.
    float px = expected(1), py = expected(1);
    ZarnPoint want(px, py);
    want.Normalize();
    EXPECT_EQ(p, want);
    // Equal next values prove that exactly five draws were made, three for the vector and two for
    // the point.
    EXPECT_EQ(gRandom.Generate(), model.Generate());
}

TEST_F(SeededRandom, RandomizeStaysWithinRange)
{
    for (int i = 0; i < 500; i++)
    {
        ZarnPoint p;
        p.Randomize(3, false);
        // Both ends are inclusive, since the lowest and highest draws map exactly to -3 and 3.
        EXPECT_GE(p.x, -3.0f);
        EXPECT_LE(p.x, 3.0f);
        EXPECT_GE(p.y, -3.0f);
        EXPECT_LE(p.y, 3.0f);
    }
}

TEST(VectorMajorAxisTest, Table)
{
    const float nan = std::nanf("");
    struct Case
    {
        Vector v;
        Vector want;
    };
    // The component with the largest magnitude wins and becomes 1 or -1 by its sign, while the
    // others become 0. A zero vector has no major axis and stays zero.
    const Case cases[] = {
        {{-3, 3, 1}, {-1, 0, 0}},  // tie goes to x
        {{0, 0, 0}, {0, 0, 0}},          {{1, -5, 2}, {0, -1, 0}},
        {{1, 2, 2}, {0, 1, 0}},  // tie of y and z goes to y
        {{0.5f, 0.25f, -7}, {0, 0, -1}}, {{0, 0, 4}, {0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.MajorAxis(), c.want);

    // A NaN that wins no comparison leaves a copy of the vector.
    Vector withNan(nan, 1, 1);
    Vector r = withNan.MajorAxis();
    // NaN is unequal to itself, so comparing whole vectors would fail here; the components are
    // checked one at a time.
    EXPECT_TRUE(std::isnan(r.x));
    EXPECT_EQ(r.y, 1.0f);
    EXPECT_EQ(r.z, 1.0f);
}

TEST(VectorBounceTest, ReflectsAcrossUnitNormal)
{
    // The dot product is -1, so f = 2 and y becomes 2·1 - 1 = 1. In the next case the dot product
    // is -5, f = 10 and z becomes 10·(-1) + 5 = -5.
    EXPECT_EQ(Vector(1, -1, 0).Bounce(Vector(0, 1, 0)), Vector(1, 1, 0));
    EXPECT_EQ(Vector(3, 4, 5).Bounce(Vector(0, 0, -1)), Vector(3, 4, -5));

    // The order: f = ((x·nx + y·ny) + z·nz)·-2, then f·n + v per component.
    Vector v(0.3f, -0.7f, 0.11f);
    Vector n(0.6f, 0.8f, 0.0f);
    float f = ((v.x * n.x + v.y * n.y) + v.z * n.z) * -2.0f;
    Vector r = v.Bounce(n);
    EXPECT_EQ(FloatBits(r.x), FloatBits(f * n.x + v.x));
    EXPECT_EQ(FloatBits(r.y), FloatBits(f * n.y + v.y));
    EXPECT_EQ(FloatBits(r.z), FloatBits(f * n.z + v.z));
}

TEST(PointBufferTest, WriteAndReadBack)
{
    IOBuffer b;
    ZarnPoint(1.25f, -2.5f).Write(b);
    Vector(1, 2, 3).Write(b);
    IVector(-7, 8, 2147483647).Write(b);
    DVector(0.1, -0.2, 1e300).Write(b);
    // The total is the sum of the component sizes, 56 bytes, which leaves no room for a header,
    // type tag or padding. The reader must therefore know the order of the values.
    EXPECT_EQ(b.GetLength(), 8 + 12 + 12 + 24);

    b.SeekBeginning();
    EXPECT_EQ(b.ReadFloat(), 1.25f);  // x first, little-endian float bits
    // Rewinds again because the single-float check above has consumed the first four bytes.
    b.SeekBeginning();

    ZarnPoint p;
    Vector v;
    IVector iv;
    DVector dv;
    p.Read(b);
    v.Read(b);
    iv.Read(b);
    dv.Read(b);
    EXPECT_EQ(p, ZarnPoint(1.25f, -2.5f));
    EXPECT_EQ(v, Vector(1, 2, 3));
    EXPECT_EQ(iv, IVector(-7, 8, 2147483647));
    EXPECT_EQ(dv, DVector(0.1, -0.2, 1e300));
    EXPECT_FALSE(b.IsError());
}

TEST(PointBufferTest, ShortDataReadsZeroAfterTheEnd)
{
    IOBuffer b;
    b.WriteFloat(4.0f);
    b.WriteUChar(1);  // a partial second float
    b.SeekBeginning();
    // The nines show that Read overwrites components it has no data for: x gets 4, y finds one
    // byte out of four and becomes 0, and z becomes 0 too.
    Vector v(9, 9, 9);
    v.Read(b);
    EXPECT_EQ(v, Vector(4, 0, 0));
    EXPECT_TRUE(b.IsError());
}

}  // namespace

namespace
{

struct PointTextCase
{
    int precision;
    char const* text;
};

TEST(PointText, ZarnPointFormats)
{
    ZarnPoint p(1.25f, -2.5f);
    // Exact halves round away from zero: -2.5 prints as -3 and 1.25 as 1.3. Precision 3 still
    // shows two decimals, and values outside the handled range, such as -1 and 99, fall back to
    // four.
    const PointTextCase cases[] = {{0, "1 , -3"},           {1, "1.3 , -2.5"},
                                   {2, "1.25 , -2.50"},     {3, "1.25 , -2.50"},
                                   {4, "1.2500 , -2.5000"}, {-1, "1.2500 , -2.5000"},
                                   {99, "1.2500 , -2.5000"}};
    for (PointTextCase const& c : cases)
        EXPECT_STREQ(p.ToString(c.precision), c.text) << c.precision;
    EXPECT_STREQ(ZarnPoint().ToString(), "0 , 0");  // whole numbers print without decimals
}

TEST(PointText, VectorFormats)
{
    Vector v(1.5f, 2.25f, 3.125f);
    // Precision 3 is mixed: x and y keep two decimals and only z gets three. Precisions 4 and -1
    // both give six decimals.
    const PointTextCase cases[] = {{0, "2,2,3"},
                                   {1, "1.5,2.3,3.1"},
                                   {2, "1.50,2.25,3.13"},
                                   {3, "1.50,2.25,3.125"},
                                   {4, "1.500000,2.250000,3.125000"},
                                   {-1, "1.500000,2.250000,3.125000"}};
    for (PointTextCase const& c : cases)
        EXPECT_STREQ(v.ToString(c.precision), c.text) << c.precision;
    // The engine's formatter leaves out decimals that are all zero.
    EXPECT_STREQ(Vector(1, 2, 3).ToString(3), "1,2,3");

    VectorW w(1.5f, 2.25f, 3.125f, -0.5f);
    // The fourth component follows z, so precision 3 gives it three decimals as well.
    const PointTextCase wcases[] = {{0, "2,2,3,-1"},
                                    {1, "1.5,2.3,3.1,-0.5"},
                                    {2, "1.50,2.25,3.13,-0.50"},
                                    {3, "1.50,2.25,3.125,-0.500"},
                                    {7, "1.500000,2.250000,3.125000,-0.500000"}};
    for (PointTextCase const& c : wcases)
        EXPECT_STREQ(w.ToString(c.precision), c.text) << c.precision;
}

TEST(PointText, IntegerFormats)
{
    EXPECT_STREQ(IPoint(3, -4).ToString(), "3,-4");
    // The precision argument has no effect on integer components.
    EXPECT_STREQ(IPoint(3, -4).ToString(4), "3,-4");
    EXPECT_STREQ(IVector(1, -2, 2147483647).ToString(), "1,-2,2147483647");
}

TEST(PointText, TextsLiveInTheDiscardableRing)
{
    // Both pointers are held before either is compared. If the calls shared one buffer, the second
    // text would already have replaced the first.
    char* first = ZarnPoint(1, 2).ToString(0);
    char* second = ZarnPoint(3, 4).ToString(0);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, "1 , 2");
    EXPECT_STREQ(second, "3 , 4");
}

}  // namespace
