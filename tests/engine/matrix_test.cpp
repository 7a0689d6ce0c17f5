/*
 * Exercises a 4 by 4 float matrix that works on row vectors, so a point is multiplied from the
 * left and the translation sits in row 3. A typical test composes operations onto an identity
 * matrix, then compares entries with a hand-built matrix or sends a vector through ProcessPoints.
 * Where the float result is predictable the comparison is exact; otherwise a tolerance is used.
 * Some tests share global state, namely the installed platform link and the console sink, and put
 * it back before their local objects go away. The last test covers the blending of directions by
 * Vector::Slerp.
 */
#include "engine/zarn_matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string.h"

namespace
{

float MatrixF(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The engine's pi and the value the rotations get for cos 90 degrees through it.
const float kPi = MatrixF(0x40490FDA);
// The pi above is one step below the float nearest to pi (0x40490FDB). Half of it therefore falls
// just short of a right angle, and its cosine is a small positive number instead of zero. Exact
// expectations below carry this value wherever a quarter turn would ideally give 0.
const float kCos90 = MatrixF(0x33A22169);  // 7.5497901e-08

// The platform's tanf and acosf evaluated at run time, as the matrix code does (a constant
// argument would otherwise be folded by the compiler with different rounding).
float RuntimeTan(float x)
{
    volatile float v = x;
    return tanf(v);
}

float RuntimeAcos(float x)
{
    volatile float v = x;
    return acosf(v);
}

// Fills row by row: value number 6 goes to m[6 / 4][6 % 4], which is m[1][2]. The list may hold at
// most 16 values, since the index is not checked. A shorter list leaves the remaining entries as
// in the identity.
Matrix MatrixMake(std::initializer_list<float> values)
{
    Matrix m;
    int k = 0;
    for (float v : values)
    {
        m.mData.m[k / 4][k % 4] = v;
        k++;
    }
    return m;
}

// Entry by entry with ==, so +0 and -0 match and NaN never does.
::testing::AssertionResult SameEntries(Matrix const& a, Matrix const& b)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (!(a.mData.m[i][j] == b.mData.m[i][j]))
                return ::testing::AssertionFailure()
                       << "entry " << i << j << ": " << a.mData.m[i][j] << " vs "
                       << b.mData.m[i][j];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBits(Matrix const& a, Matrix const& b)
{
    // Stricter than SameEntries about zeros: +0 and -0 differ here, while two NaNs with the same
    // bits match. Tests use it where the sign of a zero matters or where two routes must do the
    // same arithmetic.
    if (std::memcmp(&a.mData, &b.mData, sizeof(MatrixData)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

::testing::AssertionResult Near(Matrix const& a, Matrix const& b, float tolerance)
{
    // The test is written as a negated <= so that a NaN difference fails; with a plain > a NaN
    // entry would pass unnoticed.
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            if (!(std::fabs(a.mData.m[i][j] - b.mData.m[i][j]) <= tolerance))
                return ::testing::AssertionFailure()
                       << "entry " << i << j << ": " << a.mData.m[i][j] << " vs "
                       << b.mData.m[i][j];
    return ::testing::AssertionSuccess();
}

// The vector is taken by value because ProcessPoints overwrites its argument in place; the
// caller's vector stays as it was.
Vector Apply(Matrix const& m, Vector v)
{
    m.ProcessPoints(&v, 1);
    return v;
}

TEST(MatrixTest, LayoutIsSixteenFloatsRowByRowAndStartsAsIdentity)
{
    static_assert(sizeof(Matrix) == 64 && std::is_trivially_copyable_v<Matrix>);
    Matrix m;
    EXPECT_TRUE(SameBits(m, MatrixMake({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));
    m.mData.m[3][0] = 5.0f;
    // Float index 12 is 3 * 4 + 0, the first entry of the last row, so this fixes the row-by-row
    // storage order that SameBits and callers reading raw floats depend on.
    EXPECT_EQ(reinterpret_cast<float*>(&m.mData)[12], 5.0f);
    m.Reset();
    EXPECT_TRUE(SameBits(m, Matrix()));
}

// Axis rotations composed onto the identity, applied to a row vector. The expected values are
// the correctly rounded sine and cosine of (pi × -a) / 180 taken with the float pi.
struct RotationCase
{
    char axis;
    float degrees;
    Vector in;
    Vector out;
};

TEST(MatrixTest, AxisRotationsMapVectorsExactly)
{
    // Each row is axis, angle, input and exact output. For Z by 90 the vector (1, 0, 0) picks out
    // row 0 of the matrix, which is (cos, sin, 0), hence (kCos90, 1, 0). At 30 degrees the
    // expected sine is the float just below 0.5, so a more accurate pi or another order of
    // rounding would show up here.
    const RotationCase cases[] = {
        {'Z', 90, {1, 0, 0}, {kCos90, 1, 0}},
        {'Z', -90, {1, 0, 0}, {kCos90, -1, 0}},
        {'Z', 90, {0, 1, 0}, {-1, kCos90, 0}},
        {'Z',
         30,
         {1, 0, 0},
         {MatrixF(0x3F5DB3D8), MatrixF(0x3EFFFFFF), 0}},  // (0.86602545, 0.49999997)
        {'Z', 45, {1, 0, 0}, {MatrixF(0x3F3504F4), MatrixF(0x3F3504F3), 0}},
        {'Z', 180, {1, 0, 0}, {-1, MatrixF(0x34222169), 0}},  // sin of the float pi is 1.509958e-07
        {'Z', 0, {3, -4, 5}, {3, -4, 5}},
        {'X', 90, {0, 1, 0}, {0, kCos90, 1}},  // y turns toward z
        {'X', -90, {0, 0, 1}, {0, 1, kCos90}},
        {'Y', 90, {0, 0, 1}, {1, 0, kCos90}},  // z turns toward x
        {'Y', 90, {1, 0, 0}, {kCos90, 0, -1}},
    };
    for (auto const& c : cases)
    {
        Matrix m;
        if (c.axis == 'X') m.RotateX(c.degrees);
        if (c.axis == 'Y') m.RotateY(c.degrees);
        if (c.axis == 'Z') m.RotateZ(c.degrees);
        Vector v = Apply(m, c.in);
        // The trace lives until the end of this loop pass, so a failure in any of the three checks
        // below names the axis and angle.
        SCOPED_TRACE(testing::Message() << "Rotate" << c.axis << "(" << c.degrees << ")");
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
    // The documented figure: cos 90 degrees through the float pi.
    EXPECT_NEAR(kCos90, 7.54979e-8f, 1e-13f);
}

TEST(MatrixTest, RotateXYZIsTheThreeRotationsInOrder)
{
    Matrix a;
    a.RotateXYZ(10, 20, 30);
    Matrix b;
    b.RotateX(10).RotateY(20).RotateZ(30);
    EXPECT_TRUE(SameBits(a, b));
    Matrix c;
    c.RotateZ(30).RotateY(20).RotateX(10);
    // Comparing by value matters here: the reversed order has to give really different entries,
    // not just zeros of another sign.
    EXPECT_FALSE(SameEntries(a, c));
}

TEST(MatrixTest, MultiplyAppliesTheLeftOperandFirst)
{
    // Translate by (10, 0, 0), then rotate by 90: the translation is rotated too.
    Matrix t;
    t.SetTranslate(10, 0, 0);
    Matrix r;
    r.RotateZ(90);
    // Multiply replaces the matrix with itself times the argument. The point (1, 0, 0) is first
    // moved to (11, 0, 0) and then turned to (11 * kCos90, 11, 0), which is why x is only close to
    // 0 while y is exactly 11.
    Matrix tr = t;
    tr.Multiply(&r);
    Vector v = Apply(tr, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_EQ(v.y, 11.0f);

    // With the operands swapped the point is turned first, to (kCos90, 1, 0), and only then moved
    // by 10 along x, so the translation itself is not rotated.
    Matrix rt = r;
    rt.Multiply(&t);
    v = Apply(rt, Vector(1, 0, 0));
    EXPECT_EQ(v.x, 10.0f + kCos90);
    EXPECT_EQ(v.y, 1.0f);

    // Each entry is ((a0·b0j + a1·b1j) + a2·b2j) + a3·b3j.
    Matrix a = MatrixMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix b = MatrixMake({0.5f, -1, 2, 0, 1, 0.25f, -3, 1, 4, 2, 1, 0, -2, 1, 0, 1});
    Matrix p = a;
    p.Multiply(&b);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            // For i = 0 and j = 0 this is 1 * 0.5 + 2 * 1 + 3 * 4 + 4 * -2 = 6.5. All inputs are
            // small multiples of 0.25, so the products and sums are exact in float and can be
            // compared with ==.
            float expect =
                ((a.mData.m[i][0] * b.mData.m[0][j] + a.mData.m[i][1] * b.mData.m[1][j]) +
                 a.mData.m[i][2] * b.mData.m[2][j]) +
                a.mData.m[i][3] * b.mData.m[3][j];
            EXPECT_EQ(p.mData.m[i][j], expect);
        }
}

TEST(MatrixTest, MultiplyByItselfSquares)
{
    Matrix a = MatrixMake({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1});
    Matrix copy = a;
    Matrix expect = a;
    expect.Multiply(&copy);
    // Source and destination are the same object, so Multiply must not read entries it has already
    // replaced. Entry [1][0] should be 3 * 1 + 4 * 3 = 15; if row 0 had been overwritten first,
    // with 7 in [0][0], it would come out as 3 * 7 + 4 * 3 = 33.
    a.Multiply(&a);
    EXPECT_TRUE(SameBits(a, expect));
}

TEST(MatrixTest, SubtractAndScale)
{
    Matrix a = MatrixMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix b;
    a.Subtract(&b);
    EXPECT_TRUE(SameBits(a, MatrixMake({0, 2, 3, 4, 5, 5, 7, 8, 9, 10, 10, 12, 13, 14, 15, 15})));

    Matrix s;
    s.SetTranslate(1, 2, 3);
    s.Scale(2, 3, 4);
    // The translation is scaled too: scaling applies after it.
    EXPECT_TRUE(SameEntries(s, MatrixMake({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1})));
}

TEST(MatrixTest, SkewsPutMinusTanIntoOneEntry)
{
    struct SkewCase
    {
        // A pointer to member lets one loop run all five skews; row and column name the single
        // off-diagonal entry that each may change.
        Matrix& (Matrix::*op)(float);
        int row;
        int column;
    };
    const SkewCase cases[] = {
        {&Matrix::SkewX, 1, 0},  {&Matrix::SkewY, 0, 1},  {&Matrix::SkewXZ, 0, 2},
        {&Matrix::SkewZX, 2, 0}, {&Matrix::SkewZY, 2, 1},
    };
    for (auto const& c : cases)
    {
        Matrix m;
        (m.*c.op)(30.0f);
        Matrix expect;
        // The angle is multiplied by pi before the division by 180, and the tangent is taken at
        // run time, because the comparison is exact and another order could round differently.
        expect.mData.m[c.row][c.column] = -RuntimeTan((30.0f * kPi) / 180.0f);
        EXPECT_TRUE(SameEntries(m, expect)) << c.row << c.column;
    }
    // SkewX: x' = x + k·y.
    Matrix m;
    m.SkewX(45);
    // The factor is -tan(45 degrees), about -1, and sits in m[1][0], so y = 2 adds -2 to x and
    // leaves y alone.
    Vector v = Apply(m, Vector(0, 2, 0));
    EXPECT_NEAR(v.x, -2.0f, 1e-6f);
    EXPECT_EQ(v.y, 2.0f);
}

TEST(MatrixTest, RotateAroundAxis3D)
{
    // A half turn (b = 0, so s = 0 and c = 1) is 2·axis·axisᵀ - identity, exactly.
    Matrix h;
    h.RotateAroundAxis3D(Vector(0, 0, 5), 180);
    EXPECT_TRUE(SameEntries(h, MatrixMake({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));

    // Right-handed about +z: x turns toward y. The factor is built from b = 180 - a.
    Matrix q;
    q.RotateAroundAxis3D(Vector(0, 0, 1), 90);
    Vector v = Apply(q, Vector(1, 0, 0));
    // The sign is opposite to that of RotateZ(90). With b = 180 - 90 = 90 the entry for x is
    // -cos(b), which is -kCos90, whereas RotateZ puts +kCos90 there.
    EXPECT_EQ(v.x, -kCos90);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 0.0f);

    // About a diagonal axis a third of a turn cycles the axes.
    Matrix d;
    d.RotateAroundAxis3D(Vector(1, 1, 1), 120);
    v = Apply(d, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

// A zero axis removes every term of the factor that contains the axis, and -cos(180 - angle) is
// left on the three upper diagonal entries. The operation then acts as a uniform scale: by 1 at
// angle 0 and by -1 at angle 180.
TEST(MatrixTest, RotateAroundZeroAxisLeavesOnlyTheDiagonal)
{
    Matrix base = MatrixMake({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 1, 2, 3, 1});
    // Angle 0: the factor is the identity (-cos 180 on the diagonal).
    Matrix m = base;
    m.RotateAroundAxis3D(Vector(), 0);
    EXPECT_TRUE(SameEntries(m, base));
    // Angle 180: the upper 3 by 3 is negated, and so is the translation (the factor's m33 is 1
    // but its diagonal is -1).
    m = base;
    m.RotateAroundAxis3D(Vector(), 180);
    EXPECT_TRUE(
        SameEntries(m, MatrixMake({-1, -2, -3, 0, -4, -5, -6, 0, -7, -8, -10, 0, -1, -2, -3, 1})));
}

TEST(MatrixTest, VectorToVectorTurnsOneDirectionIntoAnother)
{
    Matrix base;
    base.SetTranslate(1, 2, 3);
    // Equal directions (after normalising) leave the matrix.
    Matrix m = base;
    m.VectorToVector(Vector(0, 2, 0), Vector(0, 5, 0), true);
    EXPECT_TRUE(SameBits(m, base));
    m.VectorToVector(Vector(0, 2, 0), Vector(0, 5, 0), Vector(1, 0, 0));
    EXPECT_TRUE(SameBits(m, base));

    // A general turn takes from onto to.
    m.Reset();
    m.VectorToVector(Vector(1, 0, 0), Vector(0, 0, 1), true);
    Vector v = Apply(m, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 1.0f, 1e-6f);

    // Exactly opposite: two quarter turns about +z through the perpendicular (0, 1, 0).
    m.Reset();
    m.VectorToVector(Vector(1, 0, 0), Vector(-1, 0, 0), true);
    // Opposite directions have a zero cross product, so they give no axis to turn about; going
    // through a perpendicular supplies one. The quarter angle is computed from acos(0) instead of
    // being written as 90, since the result need not be exactly 90 and the comparison with both is
    // exact.
    float quarter = (RuntimeAcos(0.0f) * 180.0f) / kPi;
    Matrix first;
    first.RotateAroundAxis3D(Vector(0, 0, 1), quarter);
    v = Apply(first, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    Matrix both = first;
    both.RotateAroundAxis3D(Vector(0, 0, 1), quarter);
    EXPECT_TRUE(SameEntries(m, both));
    v = Apply(m, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, -1.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);

    // Without normalising, lengths are used as they are: (2, 0, 0)·(1, 0, 0) = 2 counts as
    // parallel.
    m.Reset();
    m.VectorToVector(Vector(2, 0, 0), Vector(1, 0, 0), false);
    EXPECT_TRUE(SameBits(m, Matrix()));
}

TEST(MatrixTest, VectorToVectorFromAZeroVectorNearlyCollapses)
{
    // A zero direction is not rejected: its dot product 0 gives a 90-degree turn about the zero
    // axis, whose factor keeps only -cos(180 - 90) on the upper diagonal.
    Matrix m;
    m.SetTranslate(4, 5, 6);
    m.VectorToVector(Vector(), Vector(1, 0, 0), true);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_LT(std::fabs(m.mData.m[i][j]), 1e-6f) << i << j;
    EXPECT_EQ(m.mData.m[3][3], 1.0f);
    // The translation row passes through the same tiny diagonal: 4 times a factor below 1e-6 stays
    // under 1e-5. Only m[3][3] keeps its full value, as the factor has 1 there.
    EXPECT_LT(std::fabs(m.mData.m[3][0]), 1e-5f);
}

TEST(MatrixTest, VectorToVectorWithReferencePicksTheSide)
{
    // Opposite directions: half turn about the perpendicular of from, flipped toward reference.
    Matrix a;
    // The perpendicular of (1, 0, 0) is (0, 1, 0). Its dot product with the reference (0, -1, 0)
    // is -1, so it is negated, and the expected matrix turns about (0, -1, 0).
    a.VectorToVector(Vector(1, 0, 0), Vector(-1, 0, 0), Vector(0, -1, 0));
    Matrix expect;
    expect.RotateAroundAxis3D(Vector(0, -1, 0), 180);
    EXPECT_TRUE(SameEntries(a, expect));
    Vector v = Apply(a, Vector(1, 0, 0));
    EXPECT_EQ(v.x, -1.0f);

    // A general turn: the axis is flipped when it points away from the reference, and the
    // result still takes from onto to.
    Matrix b;
    b.VectorToVector(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1));
    float quarter = (RuntimeAcos(0.0f) * 180.0f) / kPi;
    Matrix c;
    // The cross product of the two directions is (0, 0, 1) and its dot product with the reference
    // is -1. Negating it gives this axis, including the negative zeros.
    c.RotateAroundAxis3D(Vector(-0.0f, -0.0f, -1), quarter);
    EXPECT_TRUE(SameEntries(b, c));
    v = Apply(b, Vector(1, 0, 0));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6f);
}

TEST(MatrixTest, VectorToVectorMatrixReturnsItsStatic)
{
    Matrix& first = VectorToVectorMatrix(Vector(1, 0, 0), Vector(0, 1, 0));
    // The function hands out a reference to one shared matrix, so the value must be copied before
    // the next call replaces it. After the second call, first and second name the same contents.
    Matrix copy = first;
    Matrix expect;
    expect.VectorToVector(Vector(1, 0, 0), Vector(0, 1, 0), true);
    EXPECT_TRUE(SameBits(copy, expect));
    Matrix& second = VectorToVectorMatrix(Vector(1, 0, 0), Vector(1, 0, 0));
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(SameBits(second, Matrix()));  // reset before composing
}

TEST(MatrixTest, ProjectionBuilders)
{
    Matrix p;
    // The whole angle goes into the tangent, not half of it, and the second argument divides only
    // m[0][0]. With 1 and 11 as the last two arguments m[2][2] is 12 / 10 = 1.2 and m[3][2] is 22
    // / -10 = -2.2. The 0.001 in m[2][3] makes w a thousandth of z.
    p.Perspective(90, 2, 1, 11);
    float t = RuntimeTan((90.0f * kPi) / 180.0f);
    Matrix expect = MatrixMake({(1.0f / t) / 2.0f, 0, 0, 0, 0, 1.0f / t, 0, 0, 0, 0,
                                (1.0f + 11.0f) / -(1.0f - 11.0f), 0.001f, 0, 0,
                                (11.0f + 11.0f) / (1.0f - 11.0f), 0});
    EXPECT_TRUE(SameBits(p, expect));

    Matrix o;
    // The ranges map to -1..1: x = 0 gives -1 and x = 640 gives 640 * 2 / 640 - 1 = 1, and y does
    // the same over 480. The depth offset is expected as -0, which SameBits tells apart from +0.
    o.MakeOrthographic(0, 640, 480, 0, -1, 1);
    EXPECT_TRUE(SameBits(
        o, MatrixMake({2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 1, 0, -1, -1, -0.0f, 1})));

    Matrix a;
    a.MakePerspective(-1, 1, 1, -1, 0.5f, 0.5f);
    Matrix b;
    // With 0.5 and 1, m[2][2] is -2 / -1.5, about 1.333, and m[3][2] is 0.5 / -1.5, about -0.333.
    // Unlike Perspective, this builder keeps m[3][3] at 1 and m[2][3] at 0, so w does not depend
    // on z.
    b.MakePerspective(-1, 1, 1, -1, 0.5f, 1.0f);
    EXPECT_TRUE(SameBits(a, b));  // a far value below 1 counts as 1
    EXPECT_EQ(b.mData.m[2][2], -2.0f / (-1.0f - 0.5f));
    EXPECT_EQ(b.mData.m[3][2], (1.0f - 0.5f) / (-1.0f - 0.5f));
    EXPECT_EQ(b.mData.m[3][3], 1.0f);
    EXPECT_EQ(b.mData.m[2][3], 0.0f);
}

// A renderer whose Z depth is 1000.
class DeepRenderer : public EnginePlatformLink
{
public:
    float ZDepth() override { return 1000.0f; }
};

// The form without arguments stands for Perspective(57, 1, 1, depth), with the depth asked from
// the installed platform link at the time of the call. With no renderer installed by the test the
// depth is 0.
TEST(MatrixTest, DefaultPerspectiveReadsTheZDepth)
{
    Matrix none;
    none.Perspective();
    Matrix expect;
    expect.Perspective(57, 1, 1, 0);
    EXPECT_TRUE(SameBits(none, expect));

    DeepRenderer renderer;
    InstallEnginePlatformLink(&renderer);
    Matrix deep;
    deep.Perspective();
    // The link points at a local object, so it has to be removed before that object is destroyed;
    // later tests would otherwise call through a dangling pointer.
    InstallEnginePlatformLink(nullptr);
    expect.Perspective(57, 1, 1, 1000);
    EXPECT_TRUE(SameBits(deep, expect));
    EXPECT_EQ(deep.mData.m[2][2], 1001.0f / -(1.0f - 1000.0f));
    EXPECT_EQ(deep.mData.m[2][3], 0.001f);
}

TEST(MatrixTest, LookAtAndPointAt)
{
    Matrix m;
    // The second point becomes the origin of the new frame: (0, 0, 2) maps to z = 2 - 2 = 0.
    m.LookAt(Vector(0, 0, 0), Vector(0, 0, 2), Vector(0, 1, 0));
    // Rows x, y, z; translation -(axis · b) with b the target.
    EXPECT_TRUE(SameEntries(m, MatrixMake({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1})));

    Matrix p;
    // Row 2 is the reversed unit direction, (0, 0, -1), and row 0 is up crossed with row 2, (-1,
    // 0, 0). The inputs have lengths 3 and 2, so unit rows show that both are normalised.
    p.PointAt(Vector(0, 0, 3), Vector(0, 2, 0));
    EXPECT_TRUE(SameEntries(p, MatrixMake({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1})));

    // Up parallel to the direction: up is replaced by a perpendicular, the frame stays
    // orthonormal.
    Matrix q;
    q.PointAt(Vector(0, 1, 0), Vector(0, 1, 0));
    Vector r0, r1, r2;
    q.ToVectors(r0, r1, r2);
    EXPECT_NEAR(r0.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(r1.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(r2.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(r0.Dot(r1), 0.0f, 1e-6f);
    EXPECT_NEAR(r1.Dot(r2), 0.0f, 1e-6f);
    EXPECT_EQ(r2, Vector(-0.0f, -1.0f, -0.0f));
    EXPECT_EQ(q.GetTranslate(), Vector());
}

TEST(MatrixTest, VectorsAndTranslate)
{
    Matrix m = MatrixMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Vector r0(-1, -2, -3), r1(-4, -5, -6), r2(-7, -8, -9);
    // Only the first three columns of rows 0 to 2 are replaced. The fourth column (4, 8, 12) and
    // the whole translation row must survive.
    m.FromVectors(r0, r1, r2);
    EXPECT_TRUE(
        SameBits(m, MatrixMake({-1, -2, -3, 4, -4, -5, -6, 8, -7, -8, -9, 12, 13, 14, 15, 16})));
    Vector a, b, c;
    m.ToVectors(a, b, c);
    EXPECT_EQ(a, r0);
    EXPECT_EQ(b, r1);
    EXPECT_EQ(c, r2);
    m.SetTranslate(7, 8, 9);
    EXPECT_EQ(m.GetTranslate(), Vector(7, 8, 9));
    EXPECT_EQ(m.mData.m[3][3], 16.0f);
}

TEST(MatrixTest, DeterminantAndInvert)
{
    // The determinant is 2 * 3 * 4 = 24; the translation 5, 6, 7 adds nothing, because the fourth
    // column is 0 above the final 1.
    Matrix d = MatrixMake({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
    EXPECT_EQ(d.Determinant(), 24.0f);

    Matrix a = MatrixMake({2, 1, 0, 0, -1, 3, 1, 0, 0, 2, 4, 1, 1, 0, -2, 1});
    Matrix inv = a;
    inv.Invert();
    Matrix product = a;
    product.Multiply(&inv);
    EXPECT_TRUE(Near(product, Matrix(), 1e-6f));
    EXPECT_NEAR(a.Determinant() * inv.Determinant(), 1.0f, 1e-6f);

    Matrix t;
    t.SetTranslate(2, -3, 4);
    t.Invert();
    EXPECT_TRUE(SameEntries(t, MatrixMake({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 3, -4, 1})));
}

TEST(MatrixTest, SingularMatrixStaysAsItIs)
{
    // Row 1 is twice row 0, so the determinant is exactly 0 and no inverse exists. Invert then
    // leaves the matrix alone, and GetBridgeTo returns an unchanged copy, which is why it can be
    // given a null argument in this case.
    Matrix s = MatrixMake({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 3, 0, 1, 2});
    EXPECT_EQ(s.Determinant(), 0.0f);
    Matrix copy = s;
    s.Invert();
    EXPECT_TRUE(SameBits(s, copy));
    EXPECT_TRUE(SameBits(s.GetBridgeTo(nullptr), copy));

    // GetBridgeTo of an invertible matrix: inverse, then the other.
    Matrix a;
    a.SetTranslate(1, 2, 3);
    Matrix b;
    b.SetTranslate(4, 6, 8);
    // The inverse of a moves by (-1, -2, -3) and b then by (4, 6, 8), which gives (3, 4, 5). The
    // source matrix is not modified.
    Matrix bridge = a.GetBridgeTo(&b);
    EXPECT_EQ(bridge.GetTranslate(), Vector(3, 4, 5));
    EXPECT_EQ(a.GetTranslate(), Vector(1, 2, 3));
}

TEST(MatrixTest, Transpose)
{
    Matrix m = MatrixMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    m.Transpose();
    EXPECT_TRUE(SameBits(m, MatrixMake({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})));
}

// For a pure rotation the transpose is the inverse, so the result cancels the rotation.
// Translation and fourth column are not copied but take their identity values.
TEST(MatrixTest, BillboardIsTheTransposedRotationAlone)
{
    Matrix m = MatrixMake({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_TRUE(
        SameBits(m.Billboard(), MatrixMake({1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 0, 0, 0, 1})));
}

TEST(MatrixTest, IsRotatedOrScaled)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int row;
        int column;
        float value;
        bool expect;
    };
    // Each case changes one entry of an identity matrix. Only the upper 3 by 3 counts, so changes
    // in row 3 or column 3 give false. The comparison is by value without tolerance: -0 off the
    // diagonal equals 0, -0 on the diagonal is not 1, and NaN equals nothing and so counts as a
    // change.
    const Case cases[] = {
        {0, 0, 1, false},    {3, 0, 7, false},     {0, 3, 2, false}, {3, 3, 0, false},
        {0, 0, 2, true},     {1, 2, 0.5f, true},   {2, 2, -1, true}, {2, 0, nan, true},
        {1, 1, -0.0f, true}, {0, 1, -0.0f, false},
    };
    for (auto const& c : cases)
    {
        Matrix m;
        m.mData.m[c.row][c.column] = c.value;
        EXPECT_EQ(m.IsRotatedOrScaled(), c.expect) << c.row << c.column << " = " << c.value;
    }
}

TEST(MatrixTest, IsFractionalTranslate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Vector t;
        bool expect;
    };
    // There is no tolerance: even 1e-7 is a fraction. Infinity counts as whole and NaN as
    // fractional, just as when a value is compared with its own whole part.
    const Case cases[] = {
        {{0, 0, 0}, false},      {{-3, 4, 100000}, false}, {{0.5f, 0, 0}, true},
        {{0, -2.25f, 0}, true},  {{0, 0, 1e-7f}, true},    {{nan, 0, 0}, true},
        {{inf, -inf, 0}, false},
    };
    for (auto const& c : cases)
    {
        Matrix m;
        m.SetTranslate(c.t.x, c.t.y, c.t.z);
        m.mData.m[0][0] = 0.5f;  // the rest of the matrix is not looked at
        EXPECT_EQ(m.IsFractionalTranslate(), c.expect) << c.t.x << "," << c.t.y << "," << c.t.z;
    }
}

TEST(MatrixTest, QuaternionRoundTrip)
{
    // Each branch of ToQuaternion on an exact half turn or the identity.
    struct Case
    {
        Matrix m;
        Quaternion q;
    };
    // The component order is w, x, y, z. The identity has a positive trace; the three half turns
    // have trace -1, and the position of the 1 on the diagonal decides which component is the
    // large one.
    const Case cases[] = {
        {Matrix(), Quaternion(1, 0, 0, 0)},
        {MatrixMake({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), Quaternion(0, 1, 0, 0)},
        {MatrixMake({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), Quaternion(0, 0, 1, 0)},
        {MatrixMake({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), Quaternion(0, 0, 0, 1)},
    };
    for (auto const& c : cases)
    {
        Quaternion q = c.m.ToQuaternion();
        EXPECT_EQ(q, c.q);
        // Filling the target with 9 first proves that FromQuaternion writes all sixteen entries,
        // including translation and fourth column.
        Matrix back = MatrixMake({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        back.FromQuaternion(&q);
        EXPECT_TRUE(SameEntries(back, c.m));
    }

    // A general rotation survives the round trip closely.
    Matrix r;
    r.RotateXYZ(10, 20, 30);
    Quaternion q = r.ToQuaternion();
    Matrix back;
    back.FromQuaternion(&q);
    EXPECT_TRUE(Near(back, r, 1e-6f));

    // FromQuaternion does not normalise: a doubled identity quaternion scales oddly.
    Quaternion big(2, 0, 0, 0);
    back.FromQuaternion(&big);
    EXPECT_TRUE(SameEntries(back, Matrix()));
    // The diagonal entries for y and z are 1 - 2 * (2 * 2) = -7, while the one for x uses only y
    // and z and stays 1. In the case before, w alone is nonzero, and it enters only in products
    // with x, y or z, so the identity comes out.
    Quaternion tilt(0, 2, 0, 0);
    back.FromQuaternion(&tilt);
    EXPECT_TRUE(SameEntries(back, MatrixMake({1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1})));
}

TEST(MatrixTest, ProcessPointsForms)
{
    Matrix m;
    m.RotateZ(90);
    // SetTranslate overwrites row 3 after the rotation, so points are turned first and then moved:
    // (1, 0) goes to (10 + kCos90, 20 + 1) and (0, 2) to (10 - 2, 20 + 2 * kCos90).
    m.SetTranslate(10, 20, 30);

    ZarnPoint pts[2] = {{1, 0}, {0, 2}};
    m.ProcessPoints(pts, 2);
    EXPECT_EQ(pts[0], ZarnPoint(10.0f + kCos90, 21.0f));
    EXPECT_EQ(pts[1], ZarnPoint(8.0f, 20.0f + 2 * kCos90));

    Vector vs[1] = {{1, 0, 5}};
    m.ProcessPoints(vs, 1);
    EXPECT_EQ(vs[0], Vector(10.0f + kCos90, 21.0f, 35.0f));

    // n < 1 does nothing.
    Vector untouched(1, 2, 3);
    m.ProcessPoints(&untouched, 0);
    m.ProcessPoints(&untouched, -5);
    EXPECT_EQ(untouched, Vector(1, 2, 3));

    Vertex2D v2[1] = {{1, 0, 5, 0xFF00FF00u, 0.25f, 0.75f}};
    m.ProcessPoints(v2, 1);
    EXPECT_EQ(v2[0].x, 10.0f + kCos90);
    EXPECT_EQ(v2[0].y, 21.0f);
    EXPECT_EQ(v2[0].z, 35.0f);
    EXPECT_EQ(v2[0].color, 0xFF00FF00u);
    EXPECT_EQ(v2[0].u, 0.25f);
    EXPECT_EQ(v2[0].v, 0.75f);

    Vertex2DMT mt[1] = {{0, 1, 0, 7u, 1, 2, 3, 4}};
    m.ProcessPoints(mt, 1);
    EXPECT_EQ(mt[0].x, 9.0f);
    EXPECT_EQ(mt[0].y, 20.0f + kCos90);
    EXPECT_EQ(mt[0].color, 7u);
    EXPECT_EQ(mt[0].v2, 4.0f);

    // Vertex2DN: the normal turns but is not translated.
    Vertex2DN n[1] = {{1, 0, 0, 1, 0, 0, 8, 9}};
    m.ProcessPoints(n, 1);
    EXPECT_EQ(n[0].x, 10.0f + kCos90);
    EXPECT_EQ(n[0].nx, kCos90);
    EXPECT_EQ(n[0].ny, 1.0f);
    EXPECT_EQ(n[0].nz, 0.0f);
    EXPECT_EQ(n[0].u, 8.0f);
    EXPECT_EQ(n[0].v, 9.0f);

    // The in/out forms write only position (and normal) of out.
    Vertex2D in[1] = {{0, 0, 0, 1u, 2, 3}};
    Vertex2D out[1] = {{5, 5, 5, 99u, 98, 97}};
    m.ProcessPoints(in, out, 1);
    EXPECT_EQ(out[0].x, 10.0f);
    EXPECT_EQ(out[0].y, 20.0f);
    EXPECT_EQ(out[0].z, 30.0f);
    EXPECT_EQ(out[0].color, 99u);
    EXPECT_EQ(out[0].u, 98.0f);
    EXPECT_EQ(in[0].x, 0.0f);

    Vertex2DN nin[1] = {{0, 0, 0, 0, 1, 0, 1, 2}};
    Vertex2DN nout[1] = {{5, 5, 5, 5, 5, 5, 6, 7}};
    m.ProcessPoints(nin, nout, 1);
    EXPECT_EQ(nout[0].nx, -1.0f);
    EXPECT_EQ(nout[0].ny, kCos90);
    EXPECT_EQ(nout[0].u, 6.0f);
    EXPECT_EQ(nout[0].v, 7.0f);
}

TEST(MatrixTest, ProcessPointsArraysGrowTheOutput)
{
    Matrix m;
    m.SetTranslate(1, 1, 1);

    Array<Vector> in;
    in.Add(Vector(1, 2, 3));
    in.Add(Vector(4, 5, 6));
    Array<Vector> out;
    m.ProcessPoints(in, out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0], Vector(2, 3, 4));
    EXPECT_EQ(out[1], Vector(5, 6, 7));
    // In place through the same array.
    m.ProcessPoints(in, in);
    EXPECT_EQ(in[1], Vector(5, 6, 7));

    Array<Vertex2D> vin;
    vin.Add(Vertex2D{1, 2, 3, 0xABCDu, 0.5f, 0.5f});
    vin.Add(Vertex2D{4, 5, 6, 0xABCDu, 0.5f, 0.5f});
    Array<Vertex2D> vout;
    // The output starts with one element and has to grow to two. The existing element keeps its
    // color 0x1234, and the added one is expected to have color 0, so nothing but the position
    // comes from the input.
    vout.Add(Vertex2D{0, 0, 0, 0x1234u, 9, 9});
    m.ProcessPoints(vin, vout);
    ASSERT_EQ(vout.Size(), 2);
    EXPECT_EQ(vout[0].x, 2.0f);
    EXPECT_EQ(vout[0].color, 0x1234u);  // out's other fields are not written
    EXPECT_EQ(vout[1].z, 7.0f);
    EXPECT_EQ(vout[1].color, 0u);

    Array<Vertex2DN> nin;
    nin.Add(Vertex2DN{1, 2, 3, 0, 0, 1, 0, 0});
    Array<Vertex2DN> nout;
    m.ProcessPoints(nin, nout);
    ASSERT_EQ(nout.Size(), 1);
    EXPECT_EQ(nout[0].z, 4.0f);
    EXPECT_EQ(nout[0].nz, 1.0f);

    // A longer output keeps its size and its tail.
    Array<Vector> longer;
    for (int i = 0; i < 4; i++) longer.Add(Vector(9, 9, 9));
    m.ProcessPoints(in, longer);
    EXPECT_EQ(longer.Size(), 4);
    EXPECT_EQ(longer[3], Vector(9, 9, 9));
}

TEST(MatrixTest, ProcessPointsIntoALockedShortOutputTakesOnlyWhatFits)
{
    Matrix m;
    m.SetTranslate(1, 0, 0);
    Array<Vertex2D> in;
    for (int i = 0; i < 5; i++) in.Add(Vertex2D{float(i), 0, 0, 0u, 0, 0});
    Array<Vertex2D> out;
    // The second argument fixes the array at this size, so ProcessPoints cannot enlarge it for the
    // five inputs. It must then stop after two elements and not write past the end.
    out.GuaranteeSize(2, true);
    m.ProcessPoints(in, out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[1].x, 2.0f);

    Array<Vector> vin;
    for (int i = 0; i < 5; i++) vin.Add(Vector(float(i), 0, 0));
    Array<Vector> vout;
    vout.GuaranteeSize(1, true);
    m.ProcessPoints(vin, vout);
    ASSERT_EQ(vout.Size(), 1);
    EXPECT_EQ(vout[0], Vector(1, 0, 0));
}

TEST(MatrixTest, XYFormsLeaveZ)
{
    Matrix m;
    m.RotateZ(90);
    m.SetTranslate(1, 2, 3);
    Vector v(1, 0, 50);
    // The returning form leaves v alone; the in-place call below starts from the same (1, 0, 50)
    // and must reach the same result. The z translation of 3 is not applied, so 50 stays.
    Vector r = m.ProcessVectorXY(v);
    EXPECT_EQ(r, Vector(1.0f + kCos90, 3.0f, 50.0f));
    m.ProcessVectorXY(&v, 1);
    EXPECT_EQ(v, r);
    Vertex2D vx[1] = {{0, 1, 7, 5u, 6, 7}};
    m.ProcessVertexXY(vx, 1);
    EXPECT_EQ(vx[0].x, 0.0f);
    EXPECT_EQ(vx[0].y, 2.0f + kCos90);
    EXPECT_EQ(vx[0].z, 7.0f);
    EXPECT_EQ(vx[0].color, 5u);
}

TEST(MatrixTest, NormalizedAndDirectionTransforms)
{
    Matrix p;
    p.Perspective(90, 1, 1, 100);
    // ProcessPoints leaves out the division by w; this call adds it. Here w is 10 * 0.001, and the
    // expected value multiplies by 1 / w instead of dividing, because the two can round
    // differently and the check is exact.
    Vector v = p.ProcessPointNormalized(Vector(1, 1, 10));
    float w = 10.0f * 0.001f;
    Vector raw(1, 1, 10);
    p.ProcessPoints(&raw, 1);
    float inv = 1.0f / w;
    EXPECT_EQ(v, Vector(raw.x * inv, raw.y * inv, raw.z * inv));

    // w = 0 is not guarded.
    Vector bad = p.ProcessPointNormalized(Vector(0, 0, 0));
    // The origin gives w = 0, so 1 / w is infinite: z, which has a nonzero offset, becomes
    // infinite, and 0 times infinity gives NaN for x and y.
    EXPECT_FALSE(std::isfinite(bad.x) && std::isfinite(bad.y) && std::isfinite(bad.z));

    Matrix m;
    m.RotateZ(90);
    m.SetTranslate(100, 200, 300);
    // The direction is found by transforming the point and then subtracting the translation, which
    // costs precision: 100 + kCos90 rounds to 100 in float, so x ends as 0. The normals of
    // Vertex2DN above keep kCos90 because no translation enters there.
    Vector d = m.ProcessPointN(1, 0, 0);
    EXPECT_EQ(d, Vector((100.0f + kCos90) - 100.0f, 1.0f, 0.0f));
    EXPECT_EQ(m.ProcessPointN(Vector(1, 0, 0)), d);
}

TEST(MatrixTest, Interpolate)
{
    Matrix a;
    Matrix b = MatrixMake({3, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 11, 21, 31, 3});
    Matrix m = a;
    // Each entry is weighted on its own, b by t and the old value by 1 - t: m[0][0] is 3 * 0.25 +
    // 1 * 0.75 = 1.5.
    m.Interpolate(b, 0.25f);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(m.mData.m[i][j], b.mData.m[i][j] * 0.25f + a.mData.m[i][j] * 0.75f);

    Matrix& r1 = a.GetInterpolate(b, 0.5f);
    // A copy is needed here, as the next call writes its result into the same static matrix that
    // r1 refers to.
    Matrix first = r1;
    Matrix& r2 = a.GetInterpolate(b, 1.0f);
    EXPECT_EQ(&r1, &r2);  // one static result
    EXPECT_TRUE(SameBits(r1, b));
    EXPECT_FALSE(SameBits(first, b));
    EXPECT_TRUE(SameBits(a, Matrix()));  // the source is unchanged
}

TEST(MatrixTest, SlerpBlendsRotationAndTranslation)
{
    Matrix a;
    a.SetTranslate(0, 0, 0);
    Matrix b;
    b.RotateZ(90);
    b.SetTranslate(10, 20, 30);
    b.mData.m[0][3] = 5.0f;  // the projective column is not carried over

    Matrix half = a.GetSlerp(b, 0.5f);
    // Halfway the rotation is a true 45-degree turn with about 0.707 on the diagonal; a blend
    // entry by entry, as in Interpolate, would give about 0.5. The translation is blended linearly
    // to (5, 10, 15).
    Matrix expect;
    expect.RotateZ(45);
    expect.SetTranslate(5, 10, 15);
    EXPECT_TRUE(Near(half, expect, 1e-6f));
    EXPECT_EQ(half.GetTranslate(), Vector(5, 10, 15));
    EXPECT_EQ(half.mData.m[0][3], 0.0f);
    EXPECT_EQ(half.mData.m[3][3], 1.0f);

    Matrix inPlace = a;
    inPlace.Slerp(b, 0.5f);
    EXPECT_TRUE(SameBits(inPlace, half));
}

TEST(MatrixTest, ToStringListsRowsInOrder)
{
    Matrix m;
    m.SetTranslate(2, -0.5f, 0.25f);
    // "%f" of the engine's formatter: whole values print without decimals.
    EXPECT_STREQ(m.ToString(), "1,0,0,0 :: 0,1,0,0 :: 0,0,1,0 :: 2,-0.500000,0.250000,1");
}

// The sink is a plain function without state of its own, so the destination is passed through this
// global. It must point to a live vector for as long as MatrixCapture is installed.
std::vector<std::string>* gCaptured = nullptr;
void MatrixCapture(char const* line)
{
    gCaptured->push_back(line);
}

TEST(MatrixTest, DebugPrintsRowsWithThePrefix)
{
    std::vector<std::string> lines;
    gCaptured = &lines;
    ConsoleSink saved = gConsoleSink;
    gConsoleSink = &MatrixCapture;
    Matrix m;
    m.SetTranslate(2.5f, -1, 0.123456f);
    // Debug emits one line per row, each with the prefix, and DebugOneLine a single line for the
    // whole matrix, five in all. Fractions are shown with four decimals, so 0.123456 prints as
    // 0.1235.
    m.Debug("row ");
    m.DebugOneLine("M: ");
    // The sink is restored before the pointer is cleared, so no line can reach MatrixCapture while
    // gCaptured is null.
    gConsoleSink = saved;
    gCaptured = nullptr;

    // The engine's formatter prints a value whose rounded decimals are all zero without a
    // decimal point.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "row 1,0,0,0");
    EXPECT_EQ(lines[1], "row 0,1,0,0");
    EXPECT_EQ(lines[2], "row 0,0,1,0");
    EXPECT_EQ(lines[3], "row 2.5000,-1,0.1235,1");
    EXPECT_EQ(lines[4], "M: 1,0,0,0 0,1,0,0 0,0,1,0 2.5000,-1,0.1235,1");
}

std::string gWrittenName;
std::string gWrittenData;

// A platform that captures the one write.
class CaptureWrite : public EnginePlatformLink
{
public:
    // Path and data are copied during the call, so the test does not rely on the caller's buffers
    // afterwards. The length decides how much is taken, not a terminating zero.
    bool WriteFile(char const* path, char const* data, int length) override
    {
        gWrittenName = path;
        gWrittenData.assign(data ? data : "", length);
        return true;
    }
};

// Runs DumpMakeCommand with a file system that captures the write.
std::string Dump(Matrix const& m)
{
    CaptureWrite capture;
    InstallEnginePlatformLink(&capture);
    // Clearing both strings first keeps a result from an earlier dump from passing as the current
    // one if no write takes place.
    gWrittenName.clear();
    gWrittenData.clear();
    m.DumpMakeCommand("scratch://matrix.txt");
    InstallEnginePlatformLink(nullptr);
    EXPECT_EQ(gWrittenName, "scratch://matrix.txt");
    return gWrittenData;
}

TEST(MatrixTest, DumpMakeCommandWritesTheEntriesThatDiffer)
{
    EXPECT_EQ(Dump(Matrix()), "Matrix aMat;\r\n\r\n");

    Matrix t;
    t.SetTranslate(2, 0, 0);
    EXPECT_EQ(Dump(t), "Matrix aMat;\r\naMat.mData.m[3][0]=2.000000f;\r\n");

    Matrix s;
    s.Scale(0.5f, 1, -3);
    s.mData.m[1][2] = std::numeric_limits<float>::quiet_NaN();
    std::string text = Dump(s);
    // The entries appear in row order, and m[1][1] = 1 is left out because it equals the identity.
    // A NaN differs from everything and so is listed, but its printed form is left open: only the
    // text before it and the entry after it are checked.
    EXPECT_EQ(text.rfind("Matrix aMat;\r\naMat.mData.m[0][0]=0.500000f;aMat.mData.m[1][2]=", 0), 0u)
        << text;
    EXPECT_NE(text.find("aMat.mData.m[2][2]=-3.000000f;\r\n"), std::string::npos) << text;
}

TEST(VectorSlerpTest, BlendsDirections)
{
    // Nearly the same direction: linear.
    Vector a(1, 0, 0);
    Vector r = a.Slerp(Vector(1, 0.001f, 0), 0.5f);
    Vector b = Vector(1, 0.001f, 0).GetNormal();
    // The second direction is normalised first, then each component is blended as (b - a) * t + a.
    // The exact match shows that the linear result is not brought back to unit length.
    EXPECT_EQ(r, Vector((b.x - 1.0f) * 0.5f + 1.0f, (b.y - 0.0f) * 0.5f + 0.0f, 0.0f));

    // A quarter turn blended halfway.
    r = a.Slerp(Vector(0, 5, 0), 0.5f);
    EXPECT_NEAR(r.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(r.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(r.z, 0.0f);

    // Opposite directions turn about (-a.y, a.x, 0), here the y axis, by t × 180 degrees.
    r = a.Slerp(Vector(-2, 0, 0), 0.5f);
    // Here t = 0.5 gives 0.5 * 180 = 90 degrees, and a right-handed quarter turn about +y carries
    // x to -z.
    Matrix turn;
    turn.RotateAroundAxis3D(Vector(-0.0f, 1.0f, 0.0f), 90.0f);
    EXPECT_EQ(r, Apply(turn, a));
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, -1.0f, 1e-6f);

    // Along z the axis is (0, a.z, 0).
    Vector up(0, 0, 1);
    // For a vector along z the usual axis (-a.y, a.x, 0) would be zero, hence the other choice,
    // here (0, 1, 0). With t = 1 the full half turn ends at the opposite direction.
    r = up.Slerp(Vector(0, 0, -1), 1.0f);
    EXPECT_NEAR(r.z, -1.0f, 1e-6f);
}

}  // namespace
