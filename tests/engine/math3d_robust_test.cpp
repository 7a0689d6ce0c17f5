// The 3D geometry on degenerate and hostile input: coinciding points, zero normals and axes,
// flat triangles, empty boxes, NaN, infinities and huge coordinates. Every operation answers
// (this file also runs under AddressSanitizer and UBSan), and the degenerate cases with a
// defined answer answer finitely.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/zarn_frustum.h"
#include "engine/zarn_math3d.h"
#include "engine/zarn_utils.h"

namespace
{

// True only if no coordinate is NaN or infinite; one bad coordinate is enough to fail.
bool Finite(Vector v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(Math3DRobustTest, DegenerateShapesAnswerFinitely)
{
    gMath.Go();
    Vector p(1, 2, 3), a(4, 4, 4);
    // Equal ends make the squared length 0, which is the divisor when a point is projected onto a
    // line. A finite answer shows that the division was avoided or caught.
    EXPECT_TRUE(Finite(gMath.GetClosestPointOnLine(p, a, a)));
    EXPECT_TRUE(Finite(gMath.ClosestPointOnInfiniteLine(p, a, a)));
    EXPECT_TRUE(std::isfinite(gMath.GetClosestPointOnLinePercent(p, a, a)));
    EXPECT_TRUE(std::isfinite(gMath3D.DistanceToInfiniteLineSquared(p, a, a)));
    EXPECT_TRUE(Finite(gMath.InterpolateTriangle(p, a, a, a, p, p, p)));
    EXPECT_TRUE(std::isfinite(gMath3D.TriangleXYZToUV(p, a, a, a, {1, 1}, {2, 2}, {3, 3}).x));
    // Both the corners and their texture coordinates coincide, so the mapping has nothing to
    // invert on either side.
    Vector tri[3] = {a, a, a};
    ZarnPoint uv[3] = {{1, 1}, {1, 1}, {1, 1}};
    EXPECT_TRUE(Finite(gMath3D.TriangleUVToXYZ({0, 0}, tri, uv)));
    EXPECT_TRUE(std::isfinite(gMath.GetTriangleArea(a, a, p)));
    EXPECT_TRUE(Finite(gMath3D.ClosestPointOnTriangle(p, a, a, a)));
    Line3D l = gMath3D.ClosestLineLine(a, a, p, p, nullptr, nullptr);
    EXPECT_TRUE(Finite(l.start) && Finite(l.end));
    EXPECT_EQ(Line3D(a, a).GetPercentAt(p), 0.0f);
    EXPECT_TRUE(Finite(CubeT<float>().InterpolateInto(p)));
    EXPECT_TRUE(std::isfinite(gMath3D.DistanceToRoundedCone(p, a, 1, a, 2)));
    Array<Vector> out;
    // The segment has no length, so there is no direction to solve for and the answer is false.
    // The cylinder call adds a zero axis on top.
    EXPECT_FALSE(gMath3D.GetLineSphereIntersections(a, 1, p, p, out));
    EXPECT_FALSE(gMath3D.GetLineCylinderIntersections(a, Vector(), 1, p, p, out));
    EXPECT_TRUE(Finite(Plane(a, Vector(), 0).ProjectOnto(p)));
    ViewFrustum f;
    Matrix zero;
    // Planes drawn from an all-zero matrix have normals of length 0, so normalising them would
    // divide by zero. The loop below requires the point and the distance of each plane to stay
    // finite.
    zero.mData = {};
    f.FromMatrix(zero, 0);
    for (Plane const& pl : f.mPlane) EXPECT_TRUE(Finite(pl.point) && std::isfinite(pl.d));
}

// The results are thrown away on purpose. The test passes by reaching its end, and a failure shows
// as a crash, a hang or a sanitizer report.
TEST(Math3DRobustTest, HostileValuesNeverCrash)
{
    gMath.Go();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    // Besides NaN and the infinities, 3e38 is close to the largest float and overflows when
    // doubled or squared, while 1e-38 squared underflows to 0. Both thus produce infinities and
    // zero divisors from finite input.
    float const values[] = {0.0f, 1.0f, -1.0f, nan, inf, -inf, 3e38f, -3e38f, 1e-38f};
    // The fixed seed repeats the same draws on a given standard library, so a failing round can be
    // reproduced.
    std::mt19937 rng(58);
    // Both bounds are inclusive, so 0..8 matches the nine entries of values. The upper bound must
    // change together with the table, or the draws miss entries or read past its end.
    std::uniform_int_distribution<int> pick(0, 8);
    auto v = [&] { return Vector(values[pick(rng)], values[pick(rng)], values[pick(rng)]); };
    for (int iter = 0; iter < 3000; ++iter)
    {
        Vector a = v(), b = v(), c = v(), d = v(), e = v(), f = v();
        float r = values[pick(rng)];
        Array<Vector> out;
        Vector hit;
        Plane pl(a, b, r);
        (void)gMath.DoesLineIntersectPlane(a, b, pl, &hit);
        (void)gMath.GetLineIntersection(a, b, c, d, &hit);
        (void)gMath3D.ClosestLineLine(a, b, c, d, nullptr, nullptr);
        (void)gMath3D.DoesLineIntersectTriangle(a, b, c, d, e, &hit);
        (void)gMath3D.ClosestPointOnTriangle(a, b, c, d);
        Triangle3D t1(a, b, c), t2(d, e, f);
        (void)gMath3D.GetSharedSeam(&t1, &t2, r);
        (void)gMath3D.DoesTriangleIntersectCubeQD(a, b, c, CubeT<float>(d, e));
        (void)gMath3D.DoesLineIntersectCube(a, b, c, d, &hit);
        (void)gMath3D.GetLineCubeIntersections(CubeT<float>(c, d), a, b, out);
        (void)gMath.ClipLineToCube(Line3D(a, b), CubeT<float>(c, d));
        (void)gMath3D.GetLineSphereIntersections(c, r, a, b, out);
        (void)gMath3D.GetLineCylinderIntersections(c, d, r, a, b, out);
        (void)gMath3D.DoesCylinderIntersectTriangle(a, b, r, c, d, e);
        (void)gMath.GetCircleInfo(a, b, c, &hit, &r, &hit);
        (void)gMath3D.GetPlanarLineIntersection(pl, a, b, c, d);
        (void)gMath3D.MakeSphere(values[pick(rng)], r, out);
        Volume vol;
        // The last argument runs from -2 to 6, so negative and zero counts are tried as well.
        vol.FromInfiniteCylinder(a, b, r, pick(rng) - 2);
        vol.FromTriangle(Triangle3D(a, b, c));
        (void)vol.ClampInsideToEdge(d);
        // In C++ converting NaN or an out-of-range float to int is undefined, so this line makes
        // UBSan watch how an integer box takes such corners.
        CubeT<int> ic(a, b);
        (void)ic.Union(c).Multiply(Matrix());
        PointerVolume grid;
        grid.Go(CubeT<float>(a, b), values[pick(rng)], true);
        // The address of the grid serves only as some non-null pointer to store.
        grid.Add(c, &grid);
        (void)grid.GetList(d);
    }
}

}  // namespace
