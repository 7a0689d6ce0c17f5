// ZarnLine, Line3D, Plane and Matrix::Planify.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/zarn_math3d.h"
#include "geometry_support.h"

namespace
{

class LinePlaneTest : public ::testing::Test
{
protected:
    // This runs before each test in the fixture, so gMath.Go() is called many times in one
    // process.
    void SetUp() override { gMath.Go(); }
};

// --- ZarnLine ---

TEST_F(LinePlaneTest, SegmentBoundsAndParts)
{
    ZarnLine l(1, 2, 5, 7);
    // ZarnRect takes a corner and a size, so the segment from (1, 2) to (5, 7) gives 4 by 5, while
    // AABBRect keeps both corners.
    EXPECT_EQ(l.GetBound(), ZarnRect(1, 2, 4, 5));
    EXPECT_EQ(l.GetAABB(), AABBRect(1, 2, 5, 7));
    EXPECT_EQ(l.GetPart(0.5f, 1), ZarnLine(3, 4.5f, 5, 7));
    EXPECT_EQ(ZarnLine(0, 0, 5, 7).GetBound(), ZarnRect(0, 0, 5, 7));
    EXPECT_EQ(ZarnLine(3, 3, 3, 3).GetBound(), ZarnRect(3, 3, 0, 0));
    EXPECT_STREQ(l.ToString(), "1,2 - 5,7");
}

TEST_F(LinePlaneTest, ConnectionAndPercent)
{
    // Ends count as connected when they are less than 1 apart: 0.99 is close enough, exactly 1 is
    // not.
    EXPECT_TRUE(ZarnLine(0, 0, 5, 0).IsConnectedTo(ZarnLine(5.99f, 0, 9, 9)));
    EXPECT_FALSE(ZarnLine(0, 0, 5, 0).IsConnectedTo(ZarnLine(6, 0, 9, 9)));
    EXPECT_TRUE(ZarnLine(0, 0, 5, 0).IsConnectedTo(ZarnPoint(0, 0.99f)));
    ZarnLine l(0, 0, 10, 0);
    EXPECT_EQ(l.GetPercentAt(ZarnPoint(-1, 5)), 0.0f);
    EXPECT_EQ(l.GetPercentAt(ZarnPoint(12, 0)), 1.0f);
    EXPECT_EQ(l.GetPercentAt(ZarnPoint(5, 0)), 0.5f);
    // A point beside the line is rated by its distance from the start: sqrt(50) / 10 = 0.7071,
    // where a projection would give 0.5. The point (-1, 5) above gives 0 although its distance
    // alone would give about 0.51.
    EXPECT_NEAR(l.GetPercentAt(ZarnPoint(5, 5)), 0.7071f, 1e-4f);
    EXPECT_EQ(ZarnLine(3, 3, 3, 3).GetPercentAt(ZarnPoint(3, 3)), 0.0f);  // no length
}

TEST_F(LinePlaneTest, ClipByAPlane)
{
    // This is the plane x = 5 facing towards +x; the -5 makes normal * point + distance zero on
    // it.
    Plane plane(Vector(5, 0, 7), Vector(1, 0, 0), -5);
    struct Row
    {
        ZarnLine in;
        // Side 1 keeps the part with x below 5, and -1 keeps the part above. A line wholly on the
        // dropped side shrinks to zero length on the plane, as {0, 0, 4, 0} does with -1. A line
        // lying in the plane stays whole for 1 and -1 but collapses for 0.
        char side;
        ZarnLine out;
    } const rows[] = {
        {{0, 0, 10, 0}, 1, {0, 0, 5, 0}}, {{0, 0, 10, 0}, -1, {5, 0, 10, 0}},
        {{0, 0, 4, 0}, -1, {5, 0, 5, 0}}, {{5, 1, 5, 9}, 1, {5, 1, 5, 9}},
        {{5, 1, 5, 9}, -1, {5, 1, 5, 9}}, {{5, 1, 5, 9}, 0, {5, 0, 5, 0}},
    };
    for (Row const& r : rows)
    {
        ZarnLine l = r.in;
        l.Clip(plane, r.side);
        EXPECT_EQ(l, r.out) << r.in.ToString() << " side " << int(r.side);
    }
}

TEST_F(LinePlaneTest, SetLength)
{
    ZarnLine l(0, 0, 3, 4);
    // The line grows from 5 to 10 around its middle (1.5, 2), so each end ends up (3, 4) away from
    // it.
    l.SetLength(10);
    EXPECT_EQ(l, ZarnLine(-1.5f, -2, 4.5f, 6));
    ZarnLine point(2, 2, 2, 2);
    // A line without length has no direction to grow in, so it must stay as it is and not turn
    // into NaN.
    point.SetLength(10);
    EXPECT_EQ(point, ZarnLine(2, 2, 2, 2));

    Line3D a(Vector(0, 0, 0), Vector(3, 4, 0));
    Line3D b = a, c = a;
    // The second argument names the end that stays in place: 1 keeps the end and 0 the start.
    // Without it the middle stays.
    a.SetLength(10, 1);
    EXPECT_EQ(a, Line3D(Vector(-3, -4, 0), Vector(3, 4, 0)));
    b.SetLength(10, 0);
    EXPECT_EQ(b, Line3D(Vector(0, 0, 0), Vector(6, 8, 0)));
    c.SetLength(10);
    EXPECT_EQ(c, Line3D(Vector(-1.5f, -2, 0), Vector(4.5f, 6, 0)));
}

TEST_F(LinePlaneTest, Line3DOperations)
{
    Line3D l(Vector(0, 0, 0), Vector(3, 4, 0));
    Line3D e = l;
    // Expand adds the amount at both ends, so the length goes from 5 to 15.
    e.Expand(5);
    EXPECT_EQ(e, Line3D(Vector(-3, -4, 0), Vector(6, 8, 0)));
    EXPECT_EQ(l.LengthSquared(), 25.0f);
    EXPECT_EQ(l.Dir(), Vector(0.6f, 0.8f, 0));
    // The factor is not limited to the segment: 2 gives a point one full length beyond the end.
    EXPECT_EQ(l.GetVectorAt(2), Vector(6, 8, 0));
    EXPECT_EQ(l.Translate(1, 1, 1), Line3D(Vector(1, 1, 1), Vector(4, 5, 1)));
    Line3D r = l;
    r.Reverse();
    EXPECT_EQ(r.start, l.end);
    EXPECT_EQ(Line3D(Vector(0, 0, 0), Vector(1, 2, 3)).GetSize(), Vector(1, 2, 3));
    // The differences are -1, 2 and -2; GetSize returns them without their signs.
    EXPECT_EQ(Line3D(Vector(1, 1, 1), Vector(0, 3, -1)).GetSize(), Vector(1, 2, 2));
    Line3D zero(Vector(1, 1, 1), Vector(1, 1, 1));
    zero.Expand(3);
    EXPECT_EQ(zero, Line3D(Vector(1, 1, 1), Vector(1, 1, 1)));
    // Whole coordinates print without decimals, others with two.
    EXPECT_STREQ(Line3D(Vector(1.5f, 2, 3), Vector(4, 5, 6.25f)).ToString(), "1.50,2,3 - 4,5,6.25");
}

TEST_F(LinePlaneTest, MathFormsOverZarnLine)
{
    ZarnLine clipped = gMath.ClipLineToRectangle(ZarnLine(-5, 5, 15, 5), ZarnRect(0, 0, 10, 10));
    EXPECT_EQ(clipped, ZarnLine(0, 5, 10, 5));
    Array<ZarnPoint> out;
    EXPECT_TRUE(gMath.GetLineEllipseIntersections(ZarnPoint(0, 0), ZarnPoint(2, 1),
                                                  ZarnLine(-5, 0, 5, 0.001f), out));
    EXPECT_EQ(out.Size(), 2);
}

// --- Plane ---

TEST_F(LinePlaneTest, PlaneComparisons)
{
    Plane a = Plane::Through(Vector(0, 0, 0), Vector(0, 0, 1));
    Plane far = Plane::Through(Vector(0, 0, 5), Vector(0, 0, 1));
    Plane flipped = Plane::Through(Vector(0, 0, 5), Vector(0, 0, -1));
    EXPECT_TRUE(a.IsSame(a, 0));
    EXPECT_TRUE(a.IsCoplanar(a, 0));
    EXPECT_FALSE(a.IsOpposite(a, 0));
    // The planes are 5 apart, so tolerances of 4.9 and 5.1 sit just on either side of the limit.
    EXPECT_FALSE(a.IsSame(far, 4.9f));
    EXPECT_TRUE(a.IsSame(far, 5.1f));
    EXPECT_FALSE(a.IsCoplanar(far, 4.9f));
    EXPECT_TRUE(a.IsCoplanar(far, 5.1f));
    EXPECT_FALSE(a.IsOpposite(flipped, 4.9f));
    EXPECT_TRUE(a.IsOpposite(flipped, 5.1f));
    // IsSame also needs normals that face the same way, so a generous distance does not help a
    // flipped plane.
    EXPECT_FALSE(a.IsSame(flipped, 5.1f));
}

TEST_F(LinePlaneTest, PlaneFrame)
{
    Plane p = Plane::Through(Vector(0, 0, 5), Vector(0, 0, 1));
    // The z of the result is the signed height over the plane, here 7 - 5 = 2, and the plane's own
    // point becomes the origin.
    EXPECT_EQ(p.Planify(Vector(1, 2, 7)), Vector(1, 2, 2));
    EXPECT_EQ(p.Planify(p.point), Vector(0, 0, 0));
    Array<ZarnPoint> flat;
    flat.Add(ZarnPoint(1, 2));
    Array<Vector> back;
    // Flat points carry no height, so they come back on the plane itself, at z = 5.
    p.UnPlanify(flat, back);
    ASSERT_EQ(back.Size(), 1);
    EXPECT_EQ(back[0], Vector(1, 2, 5));

    // The normal is brought to unit length first, since the last check reads the flattened z as a
    // true distance. A tilted plane makes the round trip depend on all three axes.
    Plane tilted = Plane::Through(Vector(1, 2, 3), Vector(1, 1, 1).GetNormal());
    Vector q(4, -2, 7);
    ExpectNear(tilted.UnPlanify(tilted.Planify(q)), q, 1e-4f);
    ExpectNear(tilted.UnPlanifyN(tilted.PlanifyN(q)), q, 1e-4f);
    EXPECT_NEAR(tilted.Planify(q).z, tilted.Distance(q), 1e-4f);
}

TEST_F(LinePlaneTest, PlanifyToAGrid)
{
    Plane p = Plane::Through(Vector(0, 0, 0), Vector(0, 0, 1));
    Array<Vector> in;
    in.Add(Vector(1.24f, -1.25f, 3));
    Array<ZarnPoint> out;
    p.Planify(in, out, 0.5f);
    ASSERT_EQ(out.Size(), 1);
    // In steps of 0.5, 1.24 is 2.48 steps and rounds to 2, giving 1.0; -1.25 is -2.5 steps and
    // goes to -3, giving -1.5. The height of 3 is dropped.
    EXPECT_EQ(out[0], ZarnPoint(1.0f, -1.5f));
}

TEST_F(LinePlaneTest, ProjectionAndSurfaceVectors)
{
    // The point does not lie on z = 0, which normal and distance describe, and the normal has
    // length 2. The result z = 0 shows that the projection ignores the point and allows for the
    // length.
    Plane p(Vector(7, 7, 7), Vector(0, 0, 2), 0);
    EXPECT_EQ(p.ProjectOnto(Vector(1, 2, 3)), Vector(1, 2, 0));
    EXPECT_EQ(Plane().ProjectOnto(Vector(1, 2, 3)), Vector(1, 2, 3));  // no normal
    Plane x = Plane::Through(Vector(0, 0, 0), Vector(1, 0, 0));
    Vector u, v;
    EXPECT_TRUE(x.GetSurfaceVectors(u, v));
    ExpectNear(u, Vector(0, 1, 0));  // the auxiliary axis (0, 1, 0), projected
    // Together with the checks below this makes u, v and the normal mutually perpendicular; the
    // sign of v is left open.
    EXPECT_NEAR(u.Dot(v), 0.0f, 1e-6f);
    EXPECT_NEAR(v.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(v.Dot(x.normal), 0.0f, 1e-6f);
}

TEST_F(LinePlaneTest, PlanarLineIntersection)
{
    Plane p = Plane::Through(Vector(0, 0, 0), Vector(0, 0, 1));
    Vector hit = gMath3D.GetPlanarLineIntersection(p, Vector(0, 0, 0), Vector(10, 0, 0),
                                                   Vector(5, -1, 0), Vector(5, 1, 0));
    EXPECT_EQ(hit, Vector(5, 0, 0));
    // A crossing at 1.000004 along the first segment rounds to 1; at 1.00001 it misses.
    Vector justIn = gMath3D.GetPlanarLineIntersection(
        p, Vector(0, 0, 0), Vector(1, 0, 0), Vector(1.000004f, -1, 0), Vector(1.000004f, 1, 0));
    EXPECT_EQ(justIn, Vector(1, 0, 0));
    Vector out = gMath3D.GetPlanarLineIntersection(p, Vector(0, 0, 0), Vector(1, 0, 0),
                                                   Vector(1.00002f, -1, 0), Vector(1.00002f, 1, 0));
    // A miss is reported as NaN in all three coordinates. NaN is unequal even to itself, so it has
    // to be tested with isnan and not by comparison.
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z));
    Vector parallel = gMath3D.GetPlanarLineIntersection(p, Vector(0, 0, 0), Vector(1, 0, 0),
                                                        Vector(0, 1, 0), Vector(1, 1, 0));
    EXPECT_TRUE(std::isnan(parallel.x));
}

TEST_F(LinePlaneTest, MatrixPlanifyFlattensOntoThePlane)
{
    Plane p = Plane::Through(Vector(0, 0, 5), Vector(0, 0, 1));
    Matrix m;
    m.Planify(p, 2);
    Vector q(1, 2, 9);
    m.ProcessPoints(&q, 1);
    // The plane's point is subtracted, the in-plane part (1, 2) is doubled, and the height 9 - 5 =
    // 4 is flattened to 0.
    EXPECT_EQ(q, Vector(2, 4, 0));
    Plane side = Plane::Through(Vector(3, 0, 0), Vector(1, 0, 0));
    Matrix s;
    s.Planify(side, 1);
    Vector r(8, 1, 2);
    s.ProcessPoints(&r, 1);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    // Only the length of the in-plane offset (1, 2) is compared, so the test does not depend on
    // which axes the matrix picks within the plane.
    EXPECT_NEAR(std::hypot(r.x, r.y), std::hypot(1.0f, 2.0f), 1e-5f);
}

}  // namespace
