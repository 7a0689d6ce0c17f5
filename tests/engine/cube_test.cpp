// CubeT: the two instances' truncation and half-size rules, the union family's null box,
// intersections, corners, planes, transformation and text.
#include <gtest/gtest.h>

#include "engine/zarn_cube.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_plane.h"

namespace
{

// Runs gMath.Go() before each test here. A new cube test gets it only when it is declared with
// TEST_F on this fixture.
class CubeTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
};

// Compares exactly, without a tolerance, so inputs should give results that float holds exactly. T
// is deduced from the box and from each number, so a float box needs arguments like 1.0f, not 1.
template <class T>
void ExpectBox(CubeT<T> const& c, T x, T y, T z, T xs, T ys, T zs)
{
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.z, z);
    EXPECT_EQ(c.xsize, xs);
    EXPECT_EQ(c.ysize, ys);
    EXPECT_EQ(c.zsize, zs);
}

TEST_F(CubeTest, IntInstanceTruncatesFloatArithmetic)
{
    // The two corners may come in any order on each axis. For y the near side 1.2 becomes 1 and
    // the size 4.9 - 1.2 = 3.7 becomes 3.
    ExpectBox(CubeT<int>(Vector(5.7f, 1.2f, -3.5f), Vector(1.5f, 4.9f, 2.25f)), 1, 1, -3, 4, 3, 5);
    // The size is the truncated float difference, 1.5 - 0.6 = 0.9, hence 0. Subtracting the
    // truncated corners would give 1.
    ExpectBox(CubeT<int>(Vector(0.6f, 0, 0), Vector(1.5f, 1, 1)), 0, 0, 0, 0, 1, 1);
    // The union stores the truncated far coordinate minus the truncated near one.
    ExpectBox(CubeT<int>(5, 5, 5, 1, 1, 1).Union(0.6f, 0.0f, 0.0f, 0.9f, 1.0f, 1.0f), 0, 0, 0, 6, 6,
              6);
    ExpectBox(CubeT<int>(Vector(10, 10, 10), 2.5f), 7, 7, 7, 5, 5, 5);  // 10 - 2.5, truncated
}

TEST_F(CubeTest, HalfSizesOfTheIntInstance)
{
    CubeT<int> c(0, 0, 0, 5, 5, 5);
    c.CenterXAt(10);
    EXPECT_EQ(c.x, 7);                                                   // 10 - 2.5, truncated
    EXPECT_EQ(CubeT<int>(0, 0, 0, 5, 5, 5).GetCenterAt(10, 0, 0).x, 8);  // 10 - 5 / 2
    EXPECT_EQ(CubeT<int>(0, 0, 0, 5, 5, 5).HalfXSize(), 2);
    EXPECT_EQ(CubeT<float>(0, 0, 0, 5, 5, 5).HalfXSize(), 2.5f);
    // Center adds integer halves, so 5 / 2 counts as 2 and 3 / 2 as 1, while HalfSize divides in
    // float and keeps the .5.
    EXPECT_EQ(CubeT<int>(0, 0, 0, 5, 4, 3).Center(), Vector(2, 2, 1));
    EXPECT_EQ(CubeT<int>(0, 0, 0, 5, 4, 3).HalfSize(), Vector(2.5f, 2, 1.5f));
}

TEST_F(CubeTest, UnionTreatsTheNullBoxAsEmpty)
{
    CubeT<float> null;
    // If the null box counted as a point at the origin, the result would stretch from 0 to 4, 5
    // and 6.
    ExpectBox(null.Union(CubeT<float>(3, 4, 5, 1, 1, 1)), 3.0f, 4.0f, 5.0f, 1.0f, 1.0f, 1.0f);
    ExpectBox(null.Union(Vector(2, 2, 2)), 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f);
    // A box of zero size at the origin is the null box itself, so a union with the origin alone
    // can't be told from no box.
    EXPECT_TRUE(null.Union(Vector(0, 0, 0)).IsNull());
    ExpectBox(CubeT<float>(0, 0, 0, 1, 1, 1).Union(Vector(3, -1, 0.5f)), 0.0f, -1.0f, 0.0f, 3.0f,
              2.0f, 1.0f);
    CubeT<float> grown;
    // Both calls change the box in place. The first point sets the position with size zero, the
    // second stretches it to 4 - 1, 5 - 1 and 6 - 1.
    grown.Unionize(Vector(1, 1, 1));
    grown.UnionWith(Vector(4, 5, 6));
    ExpectBox(grown, 1.0f, 1.0f, 1.0f, 3.0f, 4.0f, 5.0f);
}

TEST_F(CubeTest, IntersectionsAndContainment)
{
    CubeT<float> a(0, 0, 0, 1, 1, 1);
    // Boxes that only share a face give a flat box with x size 0, not a null one, although
    // Intersects reports false for the same pair.
    ExpectBox(a.GetIntersection(CubeT<float>(1, 0, 0, 1, 1, 1)), 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,
              1.0f);
    EXPECT_TRUE(a.GetIntersection(CubeT<float>(2, 0, 0, 1, 1, 1)).IsNull());
    EXPECT_FALSE(a.Intersects(CubeT<float>(1, 0, 0, 1, 1, 1)));
    EXPECT_TRUE(a.Intersects(CubeT<float>(0.5f, 0.5f, 0.5f, 1, 1, 1)));
    EXPECT_TRUE(a.Intersects(CubeT<int>(0, 0, 0, 2, 2, 2)));
    // The near faces belong to the box and the far faces do not. Expanding by 0.1 moves the far
    // face to 1.1, which lets the same point in.
    EXPECT_FALSE(a.ContainsPoint(Vector(1, 0.5f, 0.5f)));
    EXPECT_TRUE(a.ContainsPoint(Vector(0, 0, 0)));
    EXPECT_TRUE(a.ContainsPointExpanded(Vector(1, 0.5f, 0.5f), 0.1f));
    EXPECT_TRUE(CubeT<float>(0, 0, 0, 4, 4, 4).Contains(CubeT<float>(0, 0, 0, 4, 4, 4)));
    EXPECT_TRUE(CubeT<float>(1, 1, 1, 1, 1, 1).IsInside(CubeT<float>(0, 0, 0, 4, 4, 4)));
    // IsInside refuses a box equal to the outer one, while Contains accepts it, so the two are not
    // interchangeable.
    EXPECT_FALSE(CubeT<float>(0, 0, 0, 4, 4, 4).IsInside(CubeT<float>(0, 0, 0, 4, 4, 4)));
}

TEST_F(CubeTest, ClipConfineAndCenter)
{
    CubeT<float> outside(5, 5, 5, 2, 2, 2);
    // A box wholly beyond the target collapses to zero size at the target's far corner.
    ExpectBox(outside.GetClipInto(CubeT<float>(0, 0, 0, 1, 1, 1)), 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
              0.0f);
    CubeT<float> big(-3, 0, 0, 10, 1, 1);
    big.Confine(CubeT<float>(0, 0, 0, 4, 4, 4));
    EXPECT_EQ(big.x, -6.0f);  // aligned with the far face, sticking out below
    CubeT<float> c(0, 0, 0, 2, 2, 2);
    // The size stays 2, and each side gets half of the spare room: 10 + (4 - 2) / 2 = 11.
    c.CenterInto(CubeT<float>(10, 10, 10, 4, 4, 4));
    ExpectBox(c, 11.0f, 11.0f, 11.0f, 2.0f, 2.0f, 2.0f);
}

TEST_F(CubeTest, GrowingAndScaling)
{
    // The calls below return new boxes and leave c alone, so each expectation starts from the same
    // 2, 4, 6 box with its center at 1, 2, 3.
    CubeT<float> c(0, 0, 0, 2, 4, 6);
    ExpectBox(c.Expand(1.0f), -1.0f, -1.0f, -1.0f, 4.0f, 6.0f, 8.0f);
    ExpectBox(c.Contract(0.5f), 0.5f, 0.5f, 0.5f, 1.0f, 3.0f, 5.0f);
    ExpectBox(c.ExpandPercent(2.0f), -1.0f, -2.0f, -3.0f, 4.0f, 8.0f, 12.0f);
    ExpectBox(c.ExpandPercent(-1.0f), 0.0f, 0.0f, 0.0f, 2.0f, 4.0f,
              6.0f);  // mirrored, not inverted
    // Gives a cube with the longest side, 6, around the old center: 1 - 3 = -2 on x.
    ExpectBox(c.GetMaximize(), -2.0f, -1.0f, 0.0f, 6.0f, 6.0f, 6.0f);
    ExpectBox(c.GetScaled(2.0f), -1.0f, -2.0f, -3.0f, 4.0f, 8.0f, 12.0f);
    // The vector is where the scaled box is centered, not a fixed point to scale from, which would
    // leave the near corner at 0.
    ExpectBox(c.GetScaled(2.0f, Vector(0, 0, 0)), -2.0f, -4.0f, -6.0f, 4.0f, 8.0f, 12.0f);
    ExpectBox(c.Translate(1.0f, 2.0f, 3.0f), 1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f);
    EXPECT_EQ(c.MaxAxis(), 6.0f);
    EXPECT_EQ(c.MinAxis(), 2.0f);
    // Area is the product of the three sizes, 2 * 4 * 6, and GetPerimeter is twice their sum, 2 *
    // 12.
    EXPECT_EQ(c.Area(), 48.0f);
    EXPECT_EQ(c.GetPerimeter(), 24.0f);
}

TEST_F(CubeTest, CornersAndMidpoints)
{
    CubeT<float> c(0, 0, 0, 2, 4, 6);
    // The bits of the index pick the far side: 1 for x, 2 for y, 4 for z, so 5 is far in x and z.
    // Index 8 gives the center in Corner but a zero vector in GetCorner.
    EXPECT_EQ(c.Corner(7), Vector(2, 4, 6));
    EXPECT_EQ(c.Corner(8), Vector(1, 2, 3));
    EXPECT_EQ(c.GetCorner(8), Vector(0, 0, 0));
    // Index 8 adds nothing to the sum, yet the divisor stays 4.
    EXPECT_EQ(c.GetMid(0, 1, 2, 8), (Vector(0, 0, 0) + Vector(2, 0, 0) + Vector(0, 4, 0)) * 0.25f);
    EXPECT_EQ(c.GetLength(0, 7), std::sqrt(56.0f));
    EXPECT_EQ(c.CenterTop(), Vector(1, 2, 0));
    EXPECT_EQ(c.CenterBottom(), Vector(1, 2, 6));
    EXPECT_EQ(c.ClampPoint(Vector(5, -1, 3)), Vector(2, 0, 3));
    EXPECT_EQ(c.InterpolateInto(Vector(1, 1, 3)), Vector(0.5f, 0.25f, 0.5f));
    EXPECT_EQ(CubeT<float>(0, 0, 0, 0, 4, 6).InterpolateInto(Vector(1, 1, 3)).x,
              0.0f);  // no extent
    Array<Vector> corners;
    // ToArray replaces what the array held, so this entry must be gone and the count must be 8,
    // not 9.
    corners.Add(Vector(9, 9, 9));
    c.ToArray(corners);
    ASSERT_EQ(corners.Size(), 8);
    EXPECT_EQ(corners[5], Vector(2, 0, 6));
}

TEST_F(CubeTest, FacePlanes)
{
    CubeT<float> c(1, 2, 3, 10, 20, 30);
    struct Row
    {
        int k;
        Vector normal;
    } const rows[] = {{0, {0, 0, -1}}, {1, {0, -1, 0}}, {2, {1, 0, 0}}, {3, {0, 1, 0}},
                      {4, {-1, 0, 0}}, {5, {0, 0, 1}},  {9, {0, 0, -1}}};
    // An index past the six faces, here 9, gives the same normal as face 0.
    for (Row const& r : rows) EXPECT_EQ(c.GetPlane(r.k).normal, r.normal) << r.k;
    Plane p = c.GetPlane(2);
    // The point is the middle of the far x face: 1 + 10, 2 + 20 / 2, 3 + 30 / 2. The distance d is
    // minus the dot product of normal and point.
    EXPECT_EQ(p.point, Vector(11, 12, 18));
    EXPECT_EQ(p.d, -11.0f);
}

TEST_F(CubeTest, MultiplyBoundsTheTransformedCorners)
{
    Matrix m;
    // Points are row vectors and the last row is the translation, so x' = 10.5 - 2y. With y from 2
    // to 22, x' runs from -33.5 to 6.5, a size of 40.
    m.mData = {{{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 3, 0}, {10.5f, 20.25f, 30, 1}}};
    ExpectBox(CubeT<float>(1, 2, 3, 10, 20, 30).Multiply(m), -33.5f, 22.25f, 39.0f, 40.0f, 20.0f,
              90.0f);
    // The int box truncates both ends before subtracting: 6 - (-33) = 39, where the float box has
    // 40.
    ExpectBox(CubeT<int>(1, 2, 3, 10, 20, 30).Multiply(m), -33, 22, 39, 39, 20, 90);
}

TEST_F(CubeTest, HugeIntBoxesStayDefined)
{
    // Sums past the int range are computed in 64 bits and store as INT32_MIN, the engine's
    // value for every out-of-range conversion.
    CubeT<int> c(INT32_MAX - 1, 0, 0, 10, 1, 1);
    EXPECT_EQ(c.MaxX(), INT32_MIN);
    // GetMax returns floats, so the sum past the int range survives here.
    EXPECT_EQ(c.GetMax().x, float(int64_t(INT32_MAX) + 9));
    ExpectBox(CubeT<int>(INT32_MIN, 0, 0, 1, 1, 1).Union(INT32_MAX, 0, 0), INT32_MIN, 0, 0,
              INT32_MIN, 1, 1);
    // The position 0 - 2^31 still fits an int, but the size 1 + 2 * 2^31 does not and becomes
    // INT32_MIN.
    ExpectBox(CubeT<int>(0, 0, 0, 1, 1, 1).Contract(INT32_MIN), INT32_MIN, INT32_MIN, INT32_MIN,
              INT32_MIN, INT32_MIN, INT32_MIN);
    EXPECT_EQ(CubeT<int>(0, 0, 0, 100000, 100000, 100000).AreaI(), INT32_MIN);
    EXPECT_EQ(CubeT<int>(0, 0, 0, 1000, 1000, 1000).AreaI(), 1000000000);
}

TEST_F(CubeTest, TextForms)
{
    // The engine's formatter drops the decimals of a whole number.
    EXPECT_STREQ(CubeT<float>(1, 2, 3, 10, 20, 30).ToString(), "1,2,3 - 10,20,30");
    EXPECT_STREQ(CubeT<float>(1.5f, 2, 3, 10, 20, 30.25f).ToString(), "1.50,2,3 - 10,20,30.25");
    // ToStringI cuts toward zero, so 1.9 prints as 1 and -30.5 as -30, not -31.
    EXPECT_STREQ(CubeT<float>(1.9f, 2, 3, 10, 20, -30.5f).ToStringI(), "1,2,3 - 10,20,-30");
}

TEST_F(CubeTest, PrettyCloseReadsTheThreshold)
{
    CubeT<float> a(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(a.PrettyClose(CubeT<float>(1e-7f, 0, 0, 1, 1, 1)));
    EXPECT_FALSE(a.PrettyClose(CubeT<float>(1e-5f, 0, 0, 1, 1, 1)));
}

}  // namespace
