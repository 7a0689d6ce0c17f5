// Math and Math3D in space: lines and planes, triangles, boxes and clipping, spheres,
// cylinders and cones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/zarn_math3d.h"
#include "geometry_support.h"

namespace
{

// Runs gMath.Go() before each test body. The tests use gMath3D without a set-up call of its own.
class Math3DTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
};

// --- Points, segments, lines and planes ---

TEST_F(Math3DTest, DistancesAndClosestPoints)
{
    Vector a(0, 0, 0), b(10, 0, 0);
    EXPECT_EQ(gMath3D.DistanceSquared(a, Vector(1, 2, 2)), 9.0f);
    // Past the ends, the distance is taken to the end itself. For (12, 3, 0) the point is 2 beyond
    // b and 3 aside, so 4 + 9 = 13.
    EXPECT_EQ(gMath3D.DistanceToLineSquared(Vector(0, 3, 0), a, b), 9.0f);  // k = 0: the end
    EXPECT_EQ(gMath3D.DistanceToLineSquared(Vector(12, 3, 0), a, b), 13.0f);
    EXPECT_EQ(gMath3D.DistanceToLine(Vector(5, 3, 4), a, b), 5.0f);
    // On the infinite line the 10 units beyond b do not count, and only 3 * 3 = 9 remains.
    EXPECT_EQ(gMath3D.DistanceToInfiniteLineSquared(Vector(20, 3, 0), a, b), 9.0f);
    EXPECT_EQ(gMath3D.DistanceToInfiniteLineSquared(Vector(1, 1, 0), a, a), 2.0f);  // a point
    EXPECT_EQ(gMath.GetClosestPointOnLine(Vector(-3, 1, 0), a, b), a);
    EXPECT_EQ(gMath.GetClosestPointOnLine(Vector(4, 1, 0), a, b), Vector(4, 0, 0));
    EXPECT_EQ(gMath.GetClosestPointOnLine(Vector(4, 1, 0), a, a), a);  // no length: its point
    EXPECT_EQ(gMath.GetClosestPointOnLine(DVector(14, 1, 0), DVector(0, 0, 0), DVector(10, 0, 0)),
              DVector(10, 0, 0));
    EXPECT_EQ(gMath.ClosestPointOnInfiniteLine(Vector(14, 1, 0), a, b), Vector(14, 0, 0));
    // The arguments are the point, a point on the axis and the axis direction. The offset (2, 3,
    // 4) has a z part of 4, so the foot lies 4 above (1, 1, 1).
    EXPECT_EQ(gMath.ClosestPointToAxis(Vector(3, 4, 5), Vector(1, 1, 1), Vector(0, 0, 1)),
              Vector(1, 1, 5));
    // The segment version clamps 1.4 to 1. The infinite versions below keep values outside 0..1,
    // such as 1.5 and -0.5.
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(Vector(14, 1, 0), a, b), 1.0f);
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(Vector(4, 1, 0), a, a), 0.0f);
    EXPECT_EQ(gMath.GetClosestPointOnInfiniteLinePercent(Vector(15, 1, 0), a, b), 1.5f);
    EXPECT_EQ(gMath.GetClosestPointOnInfiniteLinePercent(DVector(-5, 1, 0), DVector(0, 0, 0),
                                                         DVector(10, 0, 0)),
              -0.5);
    EXPECT_EQ(gMath.GetClosestPointOnInfiniteLinePercentD(Vector(5, 1, 0), a, b), 0.5);
    // Without a length there is no direction, and the fraction falls back to 0 here too.
    EXPECT_EQ(gMath.GetClosestPointOnInfiniteLinePercent(Vector(5, 1, 0), a, a), 0.0f);
}

TEST_F(Math3DTest, OrientationAndProducts)
{
    EXPECT_EQ(gMath.Cross(Vector(1, 0, 0), Vector(0, 1, 0)), Vector(0, 0, 1));
    EXPECT_EQ(gMath.Dot(Vector(1, 2, 3), Vector(4, 5, 6)), 32.0f);
    Vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // The cross product of b - a and c - a points to +z. The fourth argument picks the side from
    // which the winding is judged: the answer is true for a negative z and turns over with its
    // sign.
    EXPECT_TRUE(gMath.IsCCW(a, b, c, Vector(0, 0, -5)));
    EXPECT_FALSE(gMath.IsCCW(a, b, c, Vector(0, 0, 5)));
}

TEST_F(Math3DTest, LineIntersections)
{
    Vector out(9, 9, 9);
    // Coplanar segments whose lines cross beyond c-d but within a-b.
    EXPECT_TRUE(gMath.GetLineIntersection(Vector(0, 0, 0), Vector(10, 0, 0), Vector(5, 1, 0),
                                          Vector(5, 3, 0), &out));
    // The point (5, 0, 0) is halfway along the first segment but outside the second, whose y runs
    // from 1 to 3. A true result therefore does not promise that the point lies on c-d.
    EXPECT_EQ(out, Vector(5, 0, 0));
    // Off each other's plane.
    EXPECT_FALSE(gMath.GetLineIntersection(Vector(0, 0, 0), Vector(10, 0, 0), Vector(5, -1, 0.001f),
                                           Vector(5, 1, 0), &out));
    // Parallel lines in one plane have no single crossing.
    EXPECT_FALSE(gMath.GetLineIntersection(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0),
                                           Vector(1, 1, 0), &out));
    EXPECT_FALSE(gMath.GetInfiniteLineIntersection(Vector(0, 0, 0), Vector(1, 0, 0),
                                                   Vector(0, 1, 0), Vector(1, 1, 0), &out));
    EXPECT_TRUE(gMath.GetInfiniteLineIntersection(Vector(0, 0, 0), Vector(1, 0, 0), Vector(5, 1, 0),
                                                  Vector(5, 3, 0), &out));
    EXPECT_EQ(out, Vector(5, 0, 0));
}

TEST_F(Math3DTest, RaysAndPlanes)
{
    Vector P(0, 0, 5), n(0, 0, 1);
    // The result counts in lengths of the direction as given: the plane is 5 away and the
    // direction is 2 long, hence 2.5. A caller who wants a distance must pass a unit direction.
    EXPECT_EQ(gMath.IntersectRayPlane(Vector(0, 0, 0), Vector(0, 0, 2), P, n), 2.5f);
    // The answer for a parallel ray is -1, which a plane behind the start can give as well. The
    // overload with a bool result tells the two apart.
    EXPECT_EQ(gMath.IntersectRayPlane(Vector(0, 0, 0), Vector(1, 0, 0), P, n), -1.0f);
    // The starting value 7 shows that a parallel ray leaves t unwritten.
    float t = 7;
    EXPECT_FALSE(gMath.IntersectRayPlane(Vector(0, 0, 0), Vector(1, 0, 0), P, n, t));
    EXPECT_EQ(t, 7.0f);
    // A plane behind the start still answers true, with a negative t: from z = 10 going up, z = 5
    // is at -5. Callers who want only hits ahead must check the sign.
    EXPECT_TRUE(gMath.IntersectRayPlane(Vector(0, 0, 10), Vector(0, 0, 1), P, n, t));
    EXPECT_EQ(t, -5.0f);
    Vector unit(1, 0, 0);
    // A point within 0.0005 of the plane counts as on it. At 0.0006 the result is the sign of the
    // side.
    EXPECT_EQ(gMath.ClassifyPoint(Vector(0.0005f, 0, 0), Vector(), unit), 0);
    EXPECT_EQ(gMath.ClassifyPoint(Vector(0.0006f, 0, 0), Vector(), unit), 1);
    EXPECT_EQ(gMath.ClassifyPoint(Vector(-0.0006f, 0, 0), Vector(), unit), -1);
}

TEST_F(Math3DTest, SegmentsAgainstPlanes)
{
    Plane pl = Plane::Through(Vector(1, 2, 5), Vector(0, 0, 1));
    Vector out(9, 9, 9);
    EXPECT_TRUE(
        gMath.DoesLineIntersectPlane(Vector(7, 7, 5), Vector(9, 1, 5), pl, &out));  // lying in it
    // A segment lying in the plane has no single crossing, so the plane's own point is reported.
    // That point need not be on the segment.
    EXPECT_EQ(out, pl.point);
    // Reset so that the parallel miss below can show it leaves out alone.
    out = Vector(9, 9, 9);
    EXPECT_FALSE(
        gMath.DoesLineIntersectPlane(Vector(0, 0, 6), Vector(9, 1, 6), pl, &out));  // parallel
    EXPECT_EQ(out, Vector(9, 9, 9));
    EXPECT_TRUE(
        gMath.DoesLineIntersectPlane(Vector(0, 0, 0), Vector(0, 0, 5), pl, &out));  // ends on it
    EXPECT_EQ(out, Vector(0, 0, 5));
    // The next calls separate the three reaches over the same two points. The segment stops at z =
    // 4, the ray runs on past its second point but not backwards, and the infinite line runs both
    // ways.
    EXPECT_FALSE(gMath.DoesLineIntersectPlane(Vector(0, 0, 0), Vector(0, 0, 4), pl, &out));
    EXPECT_TRUE(gMath.DoesRayIntersectPlane(Vector(0, 0, 0), Vector(0, 0, 4), pl, &out));
    EXPECT_EQ(out, Vector(0, 0, 5));
    EXPECT_FALSE(gMath.DoesRayIntersectPlane(Vector(0, 0, 0), Vector(0, 0, -4), pl, &out));
    EXPECT_TRUE(gMath.DoesInfiniteLineIntersectPlane(Vector(0, 0, 0), Vector(0, 0, -4), pl, &out));
    EXPECT_EQ(out, Vector(0, 0, 5));
    DVector dout;
    EXPECT_TRUE(gMath.DoesLineIntersectPlane(DVector(0, 0, 0), DVector(0, 0, 10), pl, &dout));
    EXPECT_EQ(dout, DVector(0, 0, 5));
    // With a zero normal every dot product against it is 0, the same numbers that a segment lying
    // in the plane gives, so the answer is true.
    EXPECT_TRUE(gMath.DoesLineIntersectPlane(Vector(3, 3, 3), Vector(4, 4, 4), Plane(),
                                             &out));  // no normal
}

TEST_F(Math3DTest, ClosestPointsOfTwoSegments)
{
    float s = 9, t = 9;
    Line3D l = gMath3D.ClosestLineLine(Vector(0, 0, 0), Vector(10, 0, 0), Vector(5, -5, 3),
                                       Vector(5, 5, 3), &s, &t);
    // The line runs from the first segment to the second, so its start is the point at s and its
    // end the point at t. Both are midpoints here, 3 apart in z.
    EXPECT_EQ(l, Line3D(Vector(5, 0, 0), Vector(5, 0, 3)));
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(t, 0.5f);
    // Parallel: s = 0 and t the foot of p0 on the second segment.
    l = gMath3D.ClosestLineLine(Vector(2, 0, 0), Vector(8, 0, 0), Vector(0, 1, 0), Vector(10, 1, 0),
                                &s, &t);
    // Parallel segments have many equally close pairs, so the choice is pinned: s stays at the
    // first end (2, 0, 0), whose foot is 2 / 10 = 0.2 along the second segment.
    EXPECT_EQ(s, 0.0f);
    EXPECT_NEAR(t, 0.2f, 1e-6f);
    // Touching segments give a zero-length line.
    l = gMath3D.ClosestLineLine(Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), Vector(1, 5, 0),
                                nullptr, nullptr);
    // Both fractions may be left out by passing null.
    EXPECT_EQ(l.LengthSquared(), 0.0f);
    // Zero-length segments stay finite.
    l = gMath3D.ClosestLineLine(Vector(1, 1, 1), Vector(1, 1, 1), Vector(2, 2, 2), Vector(2, 2, 2),
                                &s, &t);
    EXPECT_EQ(l, Line3D(Vector(1, 1, 1), Vector(2, 2, 2)));
}

TEST_F(Math3DTest, SphereAgainstPlane)
{
    Plane pl = Plane::Through(Vector(0, 0, 0), Vector(0, 0, 1));
    Vector centre(9, 9, 9);
    float radius = 9;
    EXPECT_TRUE(gMath3D.GetSpherePlaneIntersection(Vector(1, 2, 3), 5, pl, &centre, &radius));
    // The circle's centre is the foot of the sphere's centre on the plane. Its radius follows from
    // 5 * 5 - 3 * 3 = 16, hence 4.
    EXPECT_EQ(centre, Vector(1, 2, 0));
    EXPECT_EQ(radius, 4.0f);
    // With the radius equal to the distance the sphere only touches. That still counts, with a
    // circle of radius 0.
    EXPECT_TRUE(gMath3D.GetSpherePlaneIntersection(Vector(1, 2, 3), 3, pl, &centre, &radius));
    EXPECT_EQ(radius, 0.0f);
    centre = Vector(9, 9, 9);
    EXPECT_TRUE(gMath3D.GetSpherePlaneIntersection(Vector(1, 2, 3), 5, pl, &centre, nullptr));
    // With a null radius the centre is not written either, although the call returns true. A
    // caller who needs the centre must pass both outputs.
    EXPECT_EQ(centre, Vector(9, 9, 9));
    EXPECT_FALSE(gMath3D.GetSpherePlaneIntersection(Vector(1, 2, 3), 2.9f, pl, &centre, &radius));
}

TEST_F(Math3DTest, AnglesAndSpheres)
{
    // The third vector gives the angle its sign: reversing it turns 90 into -90.
    EXPECT_NEAR(gMath3D.GetAngleBetweenVectors(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)),
                90.0f, 1e-4f);
    EXPECT_NEAR(gMath3D.GetAngleBetweenVectors(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1)),
                -90.0f, 1e-4f);
    // Opposite vectors have a zero cross product and so no sign to take; the result is +180.
    EXPECT_NEAR(gMath3D.GetAngleBetweenVectors(Vector(1, 0, 0), Vector(-1, 0, 0), Vector(0, 0, 1)),
                180.0f, 1e-4f);
    Array<Vector> pts;
    // The arguments are the number of points and then the radius. A single point falls at y = 0
    // and lands on the x axis.
    gMath3D.MakeSphere(1, 3, pts);
    ASSERT_EQ(pts.Size(), 1);
    ExpectNear(pts[0], Vector(3, 0, 0));
    gMath3D.MakeSphere(4, 1, pts);
    ASSERT_EQ(pts.Size(), 4);
    // The points are spread evenly in y, each in the middle of its slice: four slices of 2 / 4 =
    // 0.5 put the first at -1 + 0.25 = -0.75.
    float const ys[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(pts[i].y, ys[i], 1e-6f);
        EXPECT_NEAR(pts[i].Length(), 1.0f, 1e-6f);
    }
    gMath3D.MakeSphere(2.5f, 1, pts);  // a fractional count makes its last point a pole
    ASSERT_EQ(pts.Size(), 3);
    // With a count of 2.5 the slices are 0.8 high and y takes the values -0.6, 0.2 and 1. At y = 1
    // the ring radius is the root of 1 - y * y, which rounding could push below 0 and turn into
    // NaN.
    for (Vector const& p : pts)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // A count of 0 must also remove the three points left from the call before.
    gMath3D.MakeSphere(0, 1, pts);
    EXPECT_EQ(pts.Size(), 0);
}

// --- Triangles ---

TEST_F(Math3DTest, TriangleTests)
{
    EXPECT_TRUE(gMath.IsTriangleDegenerate(Vector(0, 0, 0), Vector(1, 0, 0), Vector(3, 0, 0)));
    // One side is only 0.001 long, but the triangle still has an area and is not treated as flat.
    EXPECT_FALSE(gMath.IsTriangleDegenerate(Vector(0, 0, 0), Vector(1e-3f, 0, 0), Vector(0, 1, 0)));
    EXPECT_TRUE(gMath.IsTriangleDegenerate(DVector(0, 0, 0), DVector(1, 0, 0), DVector(3, 0, 0)));
    // The first corner is 0.05 off the edge between the other two, within the tolerance of 0.1; at
    // 0.5 off the next call fails.
    EXPECT_TRUE(
        gMath.IsTriangleLinear(Vector(0, 0.05f, 0), Vector(-1, 0, 0), Vector(1, 0, 0), 0.1f));
    EXPECT_FALSE(
        gMath.IsTriangleLinear(Vector(0, 0.5f, 0), Vector(-1, 0, 0), Vector(1, 0, 0), 0.1f));
    // Here the middle corner is the near one, 0.5 off the line through the other two, so the test
    // does not depend on which corner is flat.
    EXPECT_TRUE(
        gMath.IsTriangleLinear(Vector(0, 0, 0), Vector(9, 0.5f, 0), Vector(10, 0, 0), 0.6f));
    EXPECT_TRUE(
        gMath.IsTriangleLinear(Vector(0, 0, 0), Vector(5, 5, 0), Vector(5, 5, 0), 0.1f));  // b = c

    Vector a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The rule is half-open. It fits weights u and v along a-b and a-c with u >= 0, v >= 0 and u +
    // v < 1: the corner a gives 0, while b and c give 1 and fall outside. The point (2, 0, 0) on
    // the edge a-b has a sum of 0.5 and is inside.
    EXPECT_TRUE(gMath.IsPointInTriangle(a, a, b, c));
    EXPECT_FALSE(gMath.IsPointInTriangle(b, a, b, c));
    EXPECT_FALSE(gMath.IsPointInTriangle(c, a, b, c));
    EXPECT_TRUE(gMath.IsPointInTriangle(Vector(2, 0, 0), a, b, c));
    EXPECT_TRUE(gMath.IsPointInTriangle(Vector(1, 1, 7), a, b, c));  // judged by its foot
    EXPECT_TRUE(gMath.IsPointInTriangle(DVector(1, 1, 0), DVector(0, 0, 0), DVector(4, 0, 0),
                                        DVector(0, 4, 0)));
    // This overload takes a flat point with corners in space and compares their x and y.
    ZarnPoint onEdge(2, 0);
    EXPECT_TRUE(gMath.IsPointInTriangle(onEdge, &a, &b, &c));
    ZarnPoint outside(5, 5);
    EXPECT_FALSE(gMath.IsPointInTriangle(outside, &a, &b, &c));
    // The volume is the triangle stretched without limit along its normal, so the height 50 does
    // not matter.
    EXPECT_TRUE(gMath3D.IsPointInTriangleVolume(Vector(1, 1, 50), a, b, c));
    // Directly below the corner b still counts, unlike in IsPointInTriangle, which leaves b out.
    EXPECT_TRUE(gMath3D.IsPointInTriangleVolume(Vector(4, 0, -3), a, b, c));
    EXPECT_FALSE(gMath3D.IsPointInTriangleVolume(Vector(3, 3, 0), a, b, c));
    EXPECT_FALSE(gMath3D.IsPointInTriangleVolume(Vector(0, 0, 0), a, b, b));  // flat
    EXPECT_TRUE(gMath3D.IsPointInTriangleVolume(DVector(1, 1, 9), DVector(0, 0, 0),
                                                DVector(4, 0, 0), DVector(0, 4, 0)));
}

TEST_F(Math3DTest, NormalsAreasAndWeights)
{
    Vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // For a triangle counter-clockwise in x and y this normal points to -z, against the cross
    // product of b - a and c - a. Code that mixes the two must turn one of them round.
    EXPECT_EQ(gMath.GetFaceNormal(a, b, c), Vector(0, 0, -1));
    EXPECT_EQ(gMath.GetFaceNormal(a, b, b), Vector(0, 0, 0));
    EXPECT_EQ(gMath.GetTriangleArea(Vector(0, 0, 0), Vector(4, 0, 0), Vector(0, 3, 0)), 6.0f);
    // Neither 0.1 nor 0.3 is exact in float, so the lengths of the sides need not add up. The area
    // of points on one line must still be exactly 0, not a small remainder or NaN.
    EXPECT_EQ(gMath.GetTriangleArea(Vector(0, 0, 0), Vector(0.1f, 0, 0), Vector(0.3f, 0, 0)), 0.0f);
    Vector t0(0, 0, 0), t1(4, 0, 0), t2(0, 4, 0);
    // The weights come in corner order, so the second corner has all its weight in y.
    EXPECT_EQ(gMath3D.GetTriangleInterpolations(t1, t0, t1, t2), Vector(0, 1, 0));
    // A flat triangle gives three zeros. The weights then do not add up to 1, and anything blended
    // with them becomes 0.
    EXPECT_EQ(gMath3D.GetTriangleInterpolations(t1, t0, t0, t2), Vector(0, 0, 0));  // flat
    // The point (1, 1, 0) has weights 0.5, 0.25 and 0.25, so the result is 0.25 * 4 = 1 in x and
    // 0.25 * 8 = 2 in y.
    ExpectNear(gMath.InterpolateTriangle(Vector(1, 1, 0), t0, t1, t2, Vector(0, 0, 0),
                                         Vector(4, 0, 0), Vector(0, 8, 0)),
               Vector(1, 2, 0));
    ZarnPoint uv0(0, 0), uv1(1, 0), uv2(0, 1);
    EXPECT_EQ(gMath3D.TriangleXYZToUV(t0, t0, t1, t2, uv0, uv1, uv2), uv0);
    Vector corners[3] = {t0, t1, t2};
    ZarnPoint uvs[3] = {uv0, uv1, uv2};
    EXPECT_EQ(gMath3D.TriangleUVToXYZ(uv2, corners, uvs), t2);
    // The coordinates are not clamped to the triangle: -0.5 of the 4-unit edge leads to x = -2.
    ExpectNear(gMath3D.TriangleUVToXYZ(ZarnPoint(-0.5f, 0), corners, uvs),
               Vector(-2, 0, 0));  // extrapolates
    ZarnPoint flatUV[3] = {uv0, uv0, uv0};
    // Texture corners that coincide cannot be inverted, and the first corner in space is the
    // answer.
    EXPECT_EQ(gMath3D.TriangleUVToXYZ(uv2, corners, flatUV), t0);
    Vertex2D tri[3];
    for (int i = 0; i < 3; ++i)
        tri[i].x = corners[i].x, tri[i].y = corners[i].y, tri[i].u = uvs[i].x, tri[i].v = uvs[i].y;
    // The overloads for an array of Vertex2D take the place and the texture coordinates from one
    // record and must match the ones above.
    EXPECT_EQ(gMath3D.TriangleXYZToUV(Vector(4, 0, 0), tri), uv1);
    EXPECT_EQ(gMath3D.TriangleUVToXYZ(uv1, tri), t1);
}

TEST_F(Math3DTest, ClosestPointsOnTriangles)
{
    Vector a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The two similar calls differ for a point off the plane whose foot falls inside. The gMath
    // one hands the point back with its height of 5, and the gMath3D one puts it on the triangle.
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(Vector(1, 1, 5), a, b, c),
              Vector(1, 1, 5));  // the point itself
    EXPECT_EQ(gMath3D.ClosestPointOnTriangle(Vector(1, 1, 5), a, b, c),
              Vector(1, 1, 0));  // its foot
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(Vector(-2, -3, 0), a, b, c), a);
    // The slanted side is x + y = 4, and the nearest point to (5, 5) on it is (2, 2).
    EXPECT_EQ(gMath3D.ClosestPointOnTriangle(Vector(5, 5, 0), a, b, c), Vector(2, 2, 0));
    EXPECT_EQ(gMath3D.ClosestPointOnTriangle(DVector(1, 1, 5), DVector(0, 0, 0), DVector(4, 0, 0),
                                             DVector(0, 4, 0)),
              DVector(1, 1, 0));
    EXPECT_EQ(gMath3D.ClosestPointOnTriangle(Vector(9, 1, 0), a, b, b),
              b);  // flat: the nearest edge point
    // The line stands at x = 6, and b is the corner with the largest x, so it is the nearest point
    // of the triangle.
    EXPECT_EQ(gMath3D.ClosestPointOnTriangleToLine(a, b, c, Vector(6, 1, 0), Vector(6, 2, 0)),
              Vector(4, 0, 0));
}

TEST_F(Math3DTest, SegmentThroughTriangle)
{
    Vector a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
    Vector out(9, 9, 9);
    EXPECT_TRUE(
        gMath3D.DoesLineIntersectTriangle(Vector(1, 1, -1), Vector(1, 1, 1), a, b, c, &out));
    EXPECT_EQ(out, Vector(1, 1, 0));
    EXPECT_TRUE(gMath3D.DoesLineIntersectTriangle(Vector(1, 1, 0), Vector(1, 1, 1), a, b, c,
                                                  &out));  // t = 0
    EXPECT_TRUE(gMath3D.DoesLineIntersectTriangle(Vector(1, 1, 1), Vector(1, 1, 0), a, b, c,
                                                  &out));  // t = 1
    EXPECT_FALSE(
        gMath3D.DoesLineIntersectTriangle(Vector(5, 5, -1), Vector(5, 5, 1), a, b, c, &out));
    // Lying in the plane: only where it crosses the triangle.
    EXPECT_FALSE(
        gMath3D.DoesLineIntersectTriangle(Vector(10, 10, 0), Vector(20, 10, 0), a, b, c, &out));
    EXPECT_TRUE(
        gMath3D.DoesLineIntersectTriangle(Vector(2, 0.5f, 0), Vector(9, 0.5f, 0), a, b, c, &out));
    // The segment starts inside the triangle, since 2 + 0.5 is less than 3, so the first shared
    // point is the start itself.
    EXPECT_EQ(out, Vector(2, 0.5f, 0));
    DVector dout;
    EXPECT_TRUE(gMath3D.DoesLineIntersectTriangle(DVector(1, 1, -1), DVector(1, 1, 1),
                                                  DVector(0, 0, 0), DVector(3, 0, 0),
                                                  DVector(0, 3, 0), &dout));
    EXPECT_EQ(dout, DVector(1, 1, 0));
}

TEST_F(Math3DTest, SharedSeamAndBoxQuickTest)
{
    Triangle3D first(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0));
    Triangle3D second(Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0));
    // The triangles share the corners (1, 0, 0) and (0, 1, 0), and the seam runs between them. The
    // last argument is the distance within which corners count as equal.
    EXPECT_EQ(gMath3D.GetSharedSeam(&first, &second, 0.001f),
              Line3D(Vector(1, 0, 0), Vector(0, 1, 0)));
    Triangle3D skew(Vector(5, 5, 5), Vector(6, 7, 9), Vector(5, 9, 6));
    // Without a shared edge the result is a default line, so that is what a caller has to test
    // for.
    EXPECT_EQ(gMath3D.GetSharedSeam(&first, &skew, 0.001f), Line3D());
    CubeT<float> unit(0, 0, 0, 1, 1, 1);
    // Only the first corner touches the box, and the other two are beyond it. A touch is enough
    // for this test.
    EXPECT_TRUE(gMath3D.DoesTriangleIntersectCubeQD(Vector(0, 0, 0), Vector(2, 2, 2),
                                                    Vector(3, 2, 2), unit));
    EXPECT_TRUE(gMath3D.DoesTriangleIntersectCubeQD(Vector(0.01f, 0, 0), Vector(2, 2, 2),
                                                    Vector(3, 2, 2), unit));
}

// --- Boxes and clipping ---

TEST_F(Math3DTest, SegmentAgainstBox)
{
    Vector min(0, 0, 0), max(1, 1, 1);
    Vector out(9, 9, 9);
    // A segment that starts inside the box and leaves it is a hit, and out may be null.
    EXPECT_TRUE(gMath3D.DoesLineIntersectCube(Vector(0.5f, 0.5f, 0.5f), Vector(5, 5, 5), min, max,
                                              nullptr));
    // Starting exactly on the low x face and going inwards is no hit, so a caller must not take
    // false as proof that the segment stays out of the box.
    EXPECT_FALSE(gMath3D.DoesLineIntersectCube(Vector(0, 0.5f, 0.5f), Vector(0.5f, 0.5f, 0.5f), min,
                                               max, &out));
    EXPECT_FALSE(gMath3D.DoesLineIntersectCube(Vector(-1, 1, 0.5f), Vector(2, 1, 0.5f), min, max,
                                               &out));  // grazes
    EXPECT_TRUE(gMath3D.DoesLineIntersectCube(Vector(2, 0.5f, 0.5f), Vector(-1, 0.5f, 0.5f), min,
                                              max, &out));
    // Coming from x = 2 the segment enters through the face at x = 1, yet the point returned is on
    // x = 0. The result is a crossing, not necessarily the one nearest the start.
    EXPECT_EQ(out, Vector(0, 0.5f, 0.5f));  // the lower x face comes first
    EXPECT_TRUE(gMath.DoesLineIntersectAABB(AABBCube{0, 0, 0, 1, 1, 1}, Vector(2, 0.5f, 0.5f),
                                            Vector(-1, 0.5f, 0.5f)));
    EXPECT_TRUE(DoesLineIntersectAABB(AABBCube{0, 0, 0, 1, 1, 1}, Vector(2, 0.5f, 0.5f),
                                      Vector(-1, 0.5f, 0.5f)));
    EXPECT_FALSE(gMath.DoesLineIntersectAABB(CubeT<float>(0, 0, 0, 1, 1, 1), Vector(2, 2, 2),
                                             Vector(3, 3, 3)));
}

TEST_F(Math3DTest, RayAgainstBox)
{
    AABBCube box{0, 0, 0, 1, 1, 1};
    // From beyond the box and pointing away, the ray misses at both distances. From x = 0.9 it
    // starts inside and hits, whichever way it points along x.
    EXPECT_FALSE(gMath.DoesRayIntersectAABB(box, Vector(1.6f, 0.5f, 0.5f), Vector(1, 0, 0)));
    EXPECT_FALSE(gMath.DoesRayIntersectAABB(box, Vector(1.4f, 0.5f, 0.5f), Vector(1, 0, 0)));
    EXPECT_TRUE(gMath.DoesRayIntersectAABB(box, Vector(0.9f, 0.5f, 0.5f), Vector(1, 0, 0)));
    EXPECT_TRUE(DoesRayIntersectAABB(box, Vector(5, 0.5f, 0.5f), Vector(-1, 0, 0)));
    // The ray runs towards the box in x but at y = 5, so it passes beside it.
    EXPECT_FALSE(gMath.DoesRayIntersectAABB(CubeT<float>(0, 0, 0, 1, 1, 1), Vector(5, 5, 0.5f),
                                            Vector(-1, 0, 0)));
}

TEST_F(Math3DTest, ClipSegmentToBox)
{
    CubeT<float> unit(0, 0, 0, 1, 1, 1);
    Line3D inside(Vector(0.2f, 0.2f, 0.2f), Vector(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(gMath.ClipLineToCube(inside, unit), inside);
    Line3D miss(Vector(5, 5, 5), Vector(6, 6, 6));
    // A miss gives a line of zero length at the original start, so callers can recognise it by its
    // length.
    EXPECT_EQ(gMath.ClipLineToCube(miss, unit), Line3D(miss.start, miss.start));
    Line3D in(Vector(-1, 0.5f, 0.5f), Vector(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(gMath.ClipLineToCube(in, unit),
              Line3D(Vector(0, 0.5f, 0.5f), Vector(0.5f, 0.5f, 0.5f)));
    Line3D diagonal(Vector(-1, -0.5f, 0.5f), Vector(1.5f, 1.5f, 0.5f));
    Line3D clipped = gMath.ClipLineToCube(diagonal, unit);
    // The direction is (2.5, 2, 0). It reaches x = 0 at 0.4 of the way, where y = -0.5 + 0.8 =
    // 0.3, and y = 1 at 0.75 of the way, where x = -1 + 1.875 = 0.875.
    ExpectNear(clipped.start, Vector(0, 0.3f, 0.5f));
    ExpectNear(clipped.end, Vector(0.875f, 1, 0.5f));
    Matrix m;
    // The matrix moves the box to x from 10 to 11. The segment goes in and comes out in the outer
    // space, not in that of the box.
    m.SetTranslate(10, 0, 0);
    Line3D placed =
        gMath.ClipLineToCube(Line3D(Vector(9, 0.5f, 0.5f), Vector(10.5f, 0.5f, 0.5f)), unit, m);
    ExpectNear(placed.start, Vector(10, 0.5f, 0.5f));
    ExpectNear(placed.end, Vector(10.5f, 0.5f, 0.5f));
}

TEST_F(Math3DTest, FaceCrossingsAndDistance)
{
    // The last three numbers are a size, so the box spans 1..5, 2..7 and 3..9. The distances below
    // depend on it.
    CubeT<float> c(1, 2, 3, 4, 5, 6);
    Array<Vector> out;
    EXPECT_TRUE(gMath3D.GetLineCubeIntersections(c, c.GetMin(), c.GetMax(), out));
    ASSERT_EQ(out.Size(), 6);
    // The diagonal meets three faces at each of its two ends, and equal points are not merged,
    // hence six entries. They alternate between the low and the high face, axis by axis, and are
    // not sorted along the segment.
    for (int i = 0; i < 6; ++i) ExpectNear(out[i], i % 2 ? c.GetMax() : c.GetMin(), 1e-5f);
    EXPECT_FALSE(gMath3D.GetLineCubeIntersections(c, Vector(20, 20, 20), Vector(30, 30, 30), out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(gMath3D.DistanceToCubeSquared(Vector(2, 3, 4), c), 0.0f);
    EXPECT_EQ(gMath3D.DistanceToCubeSquared(Vector(5, 4, 5), c), 0.0f);  // on an upper face
    // The point is 2 beyond the box in x, 2 in y and level with its face in z, so 4 + 4 + 0.
    EXPECT_EQ(gMath3D.DistanceToCubeSquared(Vector(7, 9, 9), c), 4.0f + 4.0f);
}

// --- Circles, spheres, cylinders and cones ---

TEST_F(Math3DTest, CircleThroughThreePoints)
{
    Vector a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    ExpectNear(gMath.GetCircleCenter(a, b, c), Vector(1, 1, 0));
    EXPECT_NEAR(gMath.GetCircleRadius(a, b, c), std::sqrt(2.0f), 1e-6f);
    // This normal follows the cross product of b - a and c - a, the opposite of what GetFaceNormal
    // gives for the same winding.
    EXPECT_EQ(gMath.GetCircleNormal(a, b, c), Vector(0, 0, 1));
    Vector line(4, 0, 0);
    // Points on one line have no circle. The three getters fall back to the first point, radius 0
    // and a zero normal.
    EXPECT_EQ(gMath.GetCircleCenter(a, b, line), a);
    EXPECT_EQ(gMath.GetCircleRadius(a, b, line), 0.0f);
    EXPECT_EQ(gMath.GetCircleNormal(a, b, line), Vector(0, 0, 0));
    Vector centre(9, 9, 9);
    EXPECT_FALSE(gMath.GetCircleInfo(a, b, line, &centre, nullptr, nullptr));
    // GetCircleInfo reports the same case by returning false and leaves its outputs unwritten,
    // without those fallbacks.
    EXPECT_EQ(centre, Vector(9, 9, 9));
    float r = 0;
    EXPECT_TRUE(gMath.GetCircleInfo(a, b, c, &centre, &r, nullptr));
    ExpectNear(centre, Vector(1, 1, 0));
}

TEST_F(Math3DTest, SpheresAndRays)
{
    Vector o(0, 0, 0);
    // The surface itself does not count as inside.
    EXPECT_FALSE(gMath.IsPointInSphere(Vector(1, 0, 0), o, 1));
    EXPECT_TRUE(gMath.IsPointInSphere(Vector(0.9f, 0, 0), o, 1));
    EXPECT_EQ(gMath.IntersectRaySphere(Vector(-5, 0, 0), Vector(1, 0, 0), o, 1), 4.0f);
    // The lower of the two roots is returned even behind the start: from x = 5 going right the
    // crossings are at -4 and -6.
    EXPECT_EQ(gMath.IntersectRaySphere(Vector(5, 0, 0), Vector(1, 0, 0), o, 1), -6.0f);
    EXPECT_EQ(gMath.IntersectRaySphere(o, Vector(1, 0, 0), o, 1), -1.0f);
    // A miss also returns -1, the same value as the start at the centre of a unit sphere just
    // above, so -1 alone does not prove a miss.
    EXPECT_EQ(gMath.IntersectRaySphere(Vector(-5, 3, 0), Vector(1, 0, 0), o, 1), -1.0f);
    EXPECT_TRUE(
        gMath.DoesLineIntersectSphere(Vector(-5, 1, 0), Vector(5, 1, 0), o, 1));  // touching
    EXPECT_FALSE(gMath.DoesLineIntersectSphere(Vector(-5, 1.1f, 0), Vector(5, 1.1f, 0), o, 1));
}

TEST_F(Math3DTest, SegmentSphereCrossings)
{
    Vector o(0, 0, 0);
    Array<Vector> out;
    // Starting at the centre, only the way out lies on the segment, so one point is stored.
    EXPECT_TRUE(gMath3D.GetLineSphereIntersections(o, 1, Vector(0, 0, 0), Vector(5, 0, 0), out));
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0], Vector(1, 0, 0));
    EXPECT_TRUE(gMath3D.GetLineSphereIntersections(o, 1, Vector(-5, 0, 0), Vector(5, 0, 0), out));
    ASSERT_EQ(out.Size(), 2);
    ExpectNear(out[0], Vector(-1, 0, 0));
    EXPECT_TRUE(
        gMath3D.GetLineSphereIntersections(o, 2, Vector(-0.5f, 0, 0), Vector(0.5f, 0, 0), out));
    // True with no points: the line through the segment does cross the sphere at x = -2 and 2, but
    // both crossings lie beyond the ends. Callers must read the size as well.
    EXPECT_EQ(out.Size(), 0);  // wholly inside
    EXPECT_FALSE(gMath3D.GetLineSphereIntersections(o, 1, Vector(-5, 3, 0), Vector(5, 3, 0), out));
    EXPECT_FALSE(gMath3D.GetLineSphereIntersections(o, 1, Vector(0.5f, 0, 0), Vector(0.5f, 0, 0),
                                                    out));  // no length
}

TEST_F(Math3DTest, SegmentCylinderCrossings)
{
    Array<Vector> out;
    // The arguments are a point on the axis, its direction and the radius. The axis runs along x
    // at y = 5, so a segment crossing it in z meets the side at z = -1 and z = 1.
    EXPECT_TRUE(gMath3D.GetLineCylinderIntersections(Vector(0, 5, 0), Vector(1, 0, 0), 1,
                                                     Vector(3, 5, -3), Vector(3, 5, 3), out));
    ASSERT_EQ(out.Size(), 2);
    ExpectNear(out[0], Vector(3, 5, -1), 1e-5f);
    ExpectNear(out[1], Vector(3, 5, 1), 1e-5f);
    // Neither the sign nor the length of the axis vector may change the result. The segment runs
    // at z = 4, past the end of both vectors, so the cylinder has no ends.
    for (Vector axis : {Vector(0, 0, -1), Vector(0, 0, 2)})
    {
        EXPECT_TRUE(gMath3D.GetLineCylinderIntersections(Vector(0, 0, 0), axis, 1, Vector(-3, 0, 4),
                                                         Vector(3, 0, 4), out));
        ASSERT_EQ(out.Size(), 2);
        ExpectNear(out[0], Vector(-1, 0, 4));
    }
    // Along the axis: no single crossing of the side.
    EXPECT_FALSE(gMath3D.GetLineCylinderIntersections(Vector(0, 0, 0), Vector(0, 0, 1), 1,
                                                      Vector(0.5f, 0, 0), Vector(0.5f, 0, 5), out));
}

TEST_F(Math3DTest, CapsulesAndRoundedCones)
{
    Vector t0(0, 0, 0), t1(4, 0, 0), t2(0, 4, 0);
    // The thin cylinder goes through the inside of the triangle far from its edges, so measuring
    // only to the edges would miss it.
    EXPECT_TRUE(
        gMath3D.DoesCylinderIntersectTriangle(Vector(1, 1, -1), Vector(1, 1, 1), 0.1f, t0, t1, t2));
    // The axis passes 1 away from the edge on y = 0. A radius of 1 just touches and counts, and
    // 0.9 falls short.
    EXPECT_TRUE(gMath3D.DoesCylinderIntersectTriangle(Vector(2, -1, -1), Vector(2, -1, 1), 1.0f, t0,
                                                      t1, t2));
    EXPECT_FALSE(gMath3D.DoesCylinderIntersectTriangle(Vector(2, -1, -1), Vector(2, -1, 1), 0.9f,
                                                       t0, t1, t2));
    Vector A(0, 0, 0), B(10, 0, 0);
    // The radius grows evenly from 1 at A to 3 at B, so it is 2 halfway. The sphere adds 1, which
    // makes 3 the touching distance, and touching is not a hit; 2.9 is.
    EXPECT_FALSE(
        gMath3D.DoesSphereIntersectRoundedCone(Vector(5, 3, 0), 1, A, 1, B, 3));  // touching
    EXPECT_TRUE(gMath3D.DoesSphereIntersectRoundedCone(Vector(5, 2.9f, 0), 1, A, 1, B, 3));
    // On the axis the distance is 0 minus the local radius of 2, so negative values mean inside.
    EXPECT_EQ(gMath3D.DistanceToRoundedCone(Vector(5, 0, 0), A, 1, B, 3), -2.0f);
    // When the two centres coincide there is no axis to measure along, and the first radius
    // applies: 5 - 1 = 4, although the second radius is larger.
    EXPECT_EQ(gMath3D.DistanceToRoundedCone(Vector(0, 5, 0), A, 1, A, 3), 4.0f);  // one centre
    EXPECT_TRUE(gMath3D.DoesSphereIntersectRoundedCone(Vector(0, 1.5f, 0), 1, A, 1, A, 3));
}

}  // namespace
