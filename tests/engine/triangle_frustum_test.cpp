// Triangle, Triangle3D, Triangle3DPtr, ViewFrustum and Volume.
#include <gtest/gtest.h>

#include "engine/zarn_frustum.h"
#include "engine/zarn_math3d.h"
#include "geometry_support.h"

namespace
{

class TriangleFrustumTest : public ::testing::Test
{
protected:
    // Runs before every test body, so each test has had gMath.Go() called whatever the order or
    // filter of the run.
    void SetUp() override { gMath.Go(); }
};

// --- Triangles ---

TEST_F(TriangleFrustumTest, SharedVerticesAndEdges)
{
    Triangle a({0, 0}, {1, 0}, {0, 1});
    Triangle b({1, 0}, {0, 1}, {1, 1});
    Triangle corner({0, 1}, {5, 5}, {6, 6});
    // The odd starting value reveals whether IsSharedEdge writes its output. It must do so only
    // when it returns true.
    ZarnLine edge(9, 9, 9, 9);
    EXPECT_TRUE(a.IsSharedVertex(&corner));
    EXPECT_FALSE(a.IsSharedEdge(&corner, &edge));
    EXPECT_EQ(edge, ZarnLine(9, 9, 9, 9));  // untouched
    EXPECT_TRUE(a.IsSharedEdge(&b, &edge));
    EXPECT_EQ(edge, ZarnLine(1, 0, 0, 1));
    Triangle repeated({1, 0}, {1, 0}, {7, 7});
    Triangle one({1, 0}, {3, 3}, {4, 4});
    // One vertex of the first triangle equals two vertices of the second, and that counts as two
    // matches. The reported edge then has zero length, so callers must not assume distinct ends.
    EXPECT_TRUE(one.IsSharedEdge(&repeated, &edge));
    EXPECT_EQ(edge, ZarnLine(1, 0, 1, 0));
}

TEST_F(TriangleFrustumTest, HypotenuseAndLegs)
{
    // A 3-4-5 triangle: the edge of length 5 runs from (3,0,0) to (0,4,0).
    Triangle3D t(Vector(0, 0, 0), Vector(3, 0, 0), Vector(0, 4, 0));
    EXPECT_EQ(t.GetHypotenuse(), Line3D(Vector(3, 0, 0), Vector(0, 4, 0)));
    Array<Line3D> legs;
    t.GetLegs(legs, false);
    EXPECT_EQ(legs[0], Line3D(Vector(0, 4, 0), Vector(0, 0, 0)));
    EXPECT_EQ(legs[1], Line3D(Vector(0, 0, 0), Vector(3, 0, 0)));
    // The flag swaps the order of the two legs but not their directions. The second call
    // overwrites the entries at 0 and 1 instead of appending to them.
    t.GetLegs(legs, true);
    EXPECT_EQ(legs[0], Line3D(Vector(0, 0, 0), Vector(3, 0, 0)));
    EXPECT_EQ(legs[1], Line3D(Vector(0, 4, 0), Vector(0, 0, 0)));
    // No strictly longest edge: the hypotenuse falls to (c, a) and no legs are written.
    Triangle square({0, 0}, {2, 0}, {2, 2});
    EXPECT_EQ(square.GetHypotenuse(), ZarnLine(2, 2, 0, 0));
    // The squared edge lengths are 4, 26 and 26, so two edges tie for longest.
    Triangle3D iso(Vector(0, 0, 0), Vector(2, 0, 0), Vector(1, 5, 0));
    EXPECT_EQ(iso.GetHypotenuse().start, iso.v[2]);
    Array<Line3D> none;
    iso.GetLegs(none, false);
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(TriangleFrustumTest, BoundsAndDegeneracy)
{
    Triangle3D t(Vector(1, 5, 2), Vector(-2, 3, 2), Vector(4, 0, 2));
    // ZarnRect holds a corner and a size, AABBRect two corners: x from -2 to 4 is width 6 in the
    // first and right edge 4 in the second.
    EXPECT_EQ(t.GetBoundingXYRect(), ZarnRect(-2, 0, 6, 5));
    EXPECT_EQ(t.GetBoundingXYRectAABB(), AABBRect(-2, 0, 4, 5));
    CubeT<float> box = t.GetBoundingCube();
    EXPECT_EQ(box.zsize, 0.0f);
    EXPECT_FALSE(t.IsDegenerate());
    // Three distinct points on one line count as degenerate; no two of them need to coincide.
    EXPECT_TRUE(Triangle3D(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2)).IsDegenerate());
    Vector a(0, 0, 0), b(1, 1, 1), c(3, 3, 3);
    EXPECT_TRUE(Triangle3DPtr(&a, &b, &c).IsDegenerate());
}

TEST_F(TriangleFrustumTest, ExpandAndSamePoints)
{
    Triangle3D t(Vector(0, 0, 0), Vector(3, 0, 0), Vector(0, 3, 0));
    Triangle3D e = t;
    e.Expand(1);
    // The corner moves one unit away from the centroid (1,1,0) along the diagonal, which is
    // 1/sqrt(2) on each axis.
    ExpectNear(e.v[0], Vector(-0.70710678f, -0.70710678f, 0));
    Triangle3D same = t;
    same.Expand(0);
    EXPECT_TRUE(same.SamePoints(t));
    // The vertices may come in another order, and the tolerance lies between the 1e-7 accepted
    // here and the 1e-5 refused below.
    Triangle3D shuffled(Vector(0, 3, 0), Vector(0, 0, 1e-7f), Vector(3, 0, 0));
    EXPECT_TRUE(t.SamePoints(shuffled));
    Triangle3D off(Vector(0, 3, 0), Vector(0, 0, 1e-5f), Vector(3, 0, 0));
    EXPECT_FALSE(t.SamePoints(off));
    Vector p0(0, 3, 0), p1(0, 0, 0), p2(3, 0, 0);
    EXPECT_TRUE(Triangle3DPtr(&p0, &p1, &p2).SamePoints(t));
}

TEST_F(TriangleFrustumTest, OrthoCenter)
{
    Triangle3D t(Vector(0, 0, 0), Vector(4, 0, 0), Vector(1, 3, 0));
    // The altitude from (1,3) is the line x = 1 and the one from the origin is y = x, so they
    // cross at (1,1).
    ExpectNear(t.GetOrthoCenter(), Vector(1, 1, 0));
    // Altitude segments that do not reach each other (an obtuse triangle): no crossing.
    Triangle3D obtuse(Vector(0, 0, 0), Vector(10, 0, 0), Vector(1, 1, 0));
    // The extended altitudes would cross at (1,9,0), outside the triangle. The zero vector stands
    // for "no crossing", so a caller cannot tell it from a real crossing at the origin.
    EXPECT_EQ(obtuse.GetOrthoCenter(), Vector(0, 0, 0));
}

// --- ViewFrustum ---

TEST_F(TriangleFrustumTest, FrustumOfTheIdentity)
{
    ViewFrustum f;
    f.FromMatrix(Matrix(), 1);
    EXPECT_EQ(f.mPlane[0].point, Vector(-1, 0, 0));
    EXPECT_EQ(f.mPlane[0].d, 1.0f);
    EXPECT_FALSE(f.ContainsPoint(Vector(1.5f, 0, 0)));
    EXPECT_TRUE(f.ContainsPoint(Vector(0.5f, -0.5f, 0.9f)));
    // Plane 0 is the one that bounds x at 1, so the signed distance here is 1 - 1.5 = -0.5. A
    // radius of 0 leaves the sphere behind it, while the 0.6 used below reaches back inside.
    EXPECT_TRUE(f.IsSphereBehind(0, Vector(1.5f, 0, 0), 0));
    EXPECT_FALSE(f.IsSphereBehind(9, Vector(1.5f, 0, 0), 0));
    EXPECT_TRUE(f.ContainsSphere(Vector(1.5f, 0, 0), 0.6f));
    EXPECT_FALSE(f.ContainsPoint(Vector(0, 1.5f, 0)));
    // The ISO checks accept a point and, further down, a cube that lie above y = 1, where the
    // ordinary check refuses.
    EXPECT_TRUE(f.ContainsPointISO(Vector(0, 1.5f, 0)));
    EXPECT_FALSE(f.ContainsCube(CubeT<float>(2, 2, 2, 1, 1, 1)));
    Matrix back;
    back.SetTranslate(-2, -2, -2);
    // The cube spans 2 to 3 on each axis; the matrix moves it to 0 to 1, which is inside.
    EXPECT_TRUE(f.ContainsCube(CubeT<float>(2, 2, 2, 1, 1, 1), back));
    EXPECT_TRUE(f.ContainsCubeISO(CubeT<float>(0, 2, 0, 1, 1, 1)));
}

TEST_F(TriangleFrustumTest, FrustumScaleDividesDistances)
{
    ViewFrustum f;
    f.FromMatrix(Matrix(), 2);
    EXPECT_EQ(f.mPlane[0].point, Vector(-0.5f, 0, 0));
    EXPECT_EQ(f.mPlane[0].d, 0.5f);
    Matrix zero;
    // A default Matrix is the identity, so the data has to be cleared by hand.
    zero.mData = {};
    ViewFrustum degenerate;
    degenerate.FromMatrix(zero, 1);  // every coefficient vector zero: nothing divides by it
    EXPECT_EQ(degenerate.mPlane[0].d, 0.0f);
    // All distances come out as 0, and a point counts as outside only when its distance is
    // negative.
    EXPECT_TRUE(degenerate.ContainsPoint(Vector(5, 5, 5)));
}

// --- Volume ---

TEST_F(TriangleFrustumTest, VolumeOfABox)
{
    Volume v;
    v.FromCube(CubeT<float>(0, 0, 0, 10, 10, 10), Matrix());
    ASSERT_EQ(v.mPlaneList.Size(), 6);
    EXPECT_EQ(v.mPlaneList[0].point, Vector(10, 5, 5));
    EXPECT_EQ(v.mPlaneList[0].normal, Vector(-1, 0, 0));
    // The normals point into the box, and normal · point + d is 0 on the face: -10 + 10. Inside
    // the box the value is positive.
    EXPECT_EQ(v.mPlaneList[0].d, 10.0f);
    struct Row
    {
        Vector in, out;
    } const rows[] = {{{1, 5, 5}, {0, 5, 5}},
                      {{12, 5, 5}, {10, 5, 5}},
                      {{5, 5, 5}, {10, 5, 5}},
                      {{2, 2, 5}, {0, 2, 5}}};
    // The point moves to the plane with the smallest signed distance. From x = 12 that is plane 0
    // at -2, so an outside point is pulled back. On a tie the earlier plane wins: the centre is 5
    // from every face and goes to plane 0.
    for (Row const& r : rows) EXPECT_EQ(v.ClampInsideToEdge(r.in), r.out);
    Array<char> which;
    which.Add(3);
    which.Add(-1);
    // Only the listed planes take part: plane 3 is the face y = 0, and -1 selects none. Without
    // the list the same point went to x = 0.
    EXPECT_EQ(v.ClampInsideToEdge(Vector(2, 2, 5), which), Vector(2, 0, 5));
}

TEST_F(TriangleFrustumTest, VolumeKeepsPlanesBeyondWhatItWrites)
{
    Volume v;
    for (int i = 0; i < 8; ++i) v.mPlaneList.Add(Plane(Vector(float(i), 0, 0), Vector(1, 0, 0), 0));
    v.FromCube(CubeT<float>(0, 0, 0, 1, 1, 1), Matrix());
    // The list grows when needed but is not shortened, so reusing a Volume for a shape with fewer
    // planes leaves old planes behind that still belong to the list.
    ASSERT_EQ(v.mPlaneList.Size(), 8);
    EXPECT_EQ(v.mPlaneList[7].point, Vector(7, 0, 0));
}

TEST_F(TriangleFrustumTest, VolumeOfACylinder)
{
    Volume v;
    v.FromInfiniteCylinder(Vector(1, 2, 3), Vector(0, 0, 1), 5, 4);
    ASSERT_EQ(v.mPlaneList.Size(), 4);
    // Each point is the centre plus 5 units sideways, turning by 90 degrees from -y, and each
    // normal faces back to the axis.
    Vector const points[4] = {{1, -3, 3}, {6, 2, 3}, {1, 7, 3}, {-4, 2, 3}};
    Vector const normals[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        ExpectNear(v.mPlaneList[k].point, points[k]);
        ExpectNear(v.mPlaneList[k].normal, normals[k]);
    }
    Volume seven;
    seven.FromInfiniteCylinder(Vector(), Vector(0, 0, 1), 1, 7);
    // The number of planes can differ from the sides asked for: 7 gives 8, and zero or a negative
    // number still gives one. Loops should use the list's size.
    EXPECT_EQ(seven.mPlaneList.Size(), 8);
    for (int sides : {0, -3})
    {
        Volume none;
        none.FromInfiniteCylinder(Vector(), Vector(0, 0, 1), 1, sides);
        EXPECT_EQ(none.mPlaneList.Size(), 1) << sides;
    }
}

TEST_F(TriangleFrustumTest, VolumeOfATriangle)
{
    Volume v;
    v.FromTriangle(Triangle3D(Vector(0, 0, 0), Vector(4, 0, 0), Vector(0, 4, 0)));
    ASSERT_EQ(v.mPlaneList.Size(), 3);
    // The point is the centroid (4/3, 4/3, 0) dropped onto the edge, not the edge's midpoint,
    // which would be (2,0,0). The normals face inwards.
    ExpectNear(v.mPlaneList[0].point, Vector(4.0f / 3, 0, 0));
    ExpectNear(v.mPlaneList[0].normal, Vector(0, 1, 0));
    ExpectNear(v.mPlaneList[1].point, Vector(2, 2, 0));
    ExpectNear(v.mPlaneList[1].normal, Vector(-0.70710678f, -0.70710678f, 0));
    ExpectNear(v.mPlaneList[2].point, Vector(0, 4.0f / 3, 0));
    ExpectNear(v.mPlaneList[2].normal, Vector(1, 0, 0));
    Volume prism;
    prism.FromTriangle(Triangle3D(Vector(0, 0, 0), Vector(4, 0, 0), Vector(0, 4, 0)),
                       Triangle3D(Vector(0, 0, 1), Vector(0, 0, 1), Vector(0, 0, 1)));
    ASSERT_EQ(prism.mPlaneList.Size(), 3);
    // (R - P) × (Q - P) with P = T0 + O0, Q = T1 + O1, R = T0: the winding decides the side.
    ExpectNear(prism.mPlaneList[0].normal, Vector(0, -1, 0));
    // The point is the average of P (0,0,1), Q (4,0,1) and R (0,0,0). With this winding the normal
    // faces away from the triangle, opposite to the one-argument form above.
    ExpectNear(prism.mPlaneList[0].point, Vector(4.0f / 3, 0, 2.0f / 3));
}

}  // namespace
