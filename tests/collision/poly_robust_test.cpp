// Hostile outlines through the polygon and triangle code: every operation answers, terminates
// and stays within the polygon's arrays (this file also runs under AddressSanitizer and UBSan).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "collision/poly.h"
#include "collision/tri_tri.h"
#include "engine/zarn_math.h"

namespace
{

// Runs every cutting and test operation on the outline and checks the parts name only the
// polygon's own vertices.
void Exercise(std::vector<ZarnPoint> const& points)
{
    // The order of the calls matters. The overlap tests run once after Triangulate and again after
    // Decompose, so they meet the triangles first and then the convex parts, or the bare outline
    // when a cut leaves no parts.
    Poly p;
    for (ZarnPoint q : points) p.AddPoint(q.x, q.y);
    Poly square;
    for (ZarnPoint q : {ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(1, 1), ZarnPoint(0, 1)})
        square.AddPoint(q.x, q.y);
    auto checkParts = [&] {
        // A null mParts means the polygon is uncut, so there is nothing to check. An ASSERT in
        // here leaves only the lambda, and Exercise goes on.
        if (!p.mParts) return;
        for (int i = 0; i < p.mParts->count; ++i)
        {
            Poly::SubPoly const* part = p.mParts->Part(i);
            for (int k = 0; k < part->count; ++k)
            {
                ASSERT_GE(part->indices[k], 0);
                ASSERT_LT(part->indices[k], p.mCount);
            }
        }
    };
    (void)p.IsSimple();
    (void)p.IsConvex();
    (void)p.GetArea();
    (void)p.GetCentroid();
    p.Triangulate();
    checkParts();
    Array<short> out;
    // The export must succeed even for an outline with no points or only one; false is kept for
    // polygons too large for short indices.
    ASSERT_TRUE(p.Triangulate(out));
    for (short v : out) ASSERT_TRUE(v >= 0 && v < p.mCount);
    (void)p.Intersects(&square);
    (void)square.Intersects(&p);
    p.Decompose();
    checkParts();
    ZarnPoint push;
    (void)p.Intersects(&square);
    (void)p.WillIntersect(&square, ZarnPoint(1, 1), ZarnPoint());
    (void)p.WillIntersect(&square, &push, ZarnPoint(1, 1), ZarnPoint());
    (void)p.Intersects(0.5f, 0.5f);
    (void)p.Intersects(0, 0, 1, 1);
    (void)p.Intersects(ZarnLine(0, 0, 1, 1));
    (void)p.Intersects(ZarnPoint(0.5f, 0.5f), ZarnPoint(1, 1));
}

TEST(PolyRobustTest, DegenerateOutlines)
{
    gMath.Go();
    // Comparisons with a NaN are false apart from !=, so a loop or search that waits for one to
    // hold could run on.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    // The large square spans 6e38, beyond the float range, so its side lengths overflow to
    // infinity. In the tiny one, 1e-38 times 1e-38 underflows to zero, and distinct corners still
    // give no area.
    std::vector<std::vector<ZarnPoint>> const outlines = {
        {},
        {{1, 1}},
        {{1, 1}, {1, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {0, 0}},
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},                   // a bow tie
        {{0, 0}, {4, 0}, {0, 4}, {4, 4}, {2, -3}, {2, 7}},  // crossing everywhere
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 2}},   // repeated points
        {{0, 0}, {nan, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {inf, 0}, {1, 1}, {-inf, 1}},
        {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}},
        {{0, 0}, {1e-38f, 0}, {1e-38f, 1e-38f}, {0, 1e-38f}},
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}},
    };
    for (auto const& o : outlines) Exercise(o);
}

TEST(PolyRobustTest, RandomHostileOutlines)
{
    gMath.Go();
    std::mt19937 rng(58);
    // Only 49 grid points exist, so longer outlines must repeat vertices (up to 40 are drawn), and
    // collinear runs and crossings are common. Sizes 0 to 2 occur as well.
    std::uniform_int_distribution<int> coord(-3, 3);
    std::uniform_int_distribution<int> size(0, 40);
    for (int iter = 0; iter < 2000; ++iter)
    {
        std::vector<ZarnPoint> o(size(rng));
        for (ZarnPoint& q : o) q = ZarnPoint(float(coord(rng)), float(coord(rng)));
        Exercise(o);
    }
}

TEST(PolyRobustTest, ExportRefusesMoreVerticesThanSixteenBitsName)
{
    gMath.Go();
    Poly p;
    p.MakeRegular(ZarnPoint(), Poly::kMaxExportPoints + 1, 1000);
    // Shows that the polygon itself holds the extra vertex, so the refusal below comes from the
    // export alone.
    ASSERT_EQ(p.mCount, Poly::kMaxExportPoints + 1);
    Array<short> out;
    // An entry left from earlier: a refused export must empty the array, not just leave it as it
    // was.
    out.Add(7);
    EXPECT_FALSE(p.Triangulate(out));
    EXPECT_EQ(out.Size(), 0);
}

TEST(PolyRobustTest, ExportedIndicesNeverWrapNegative)
{
    gMath.Go();
    Poly p;
    p.MakeRegular(ZarnPoint(), 2000, 1000);
    Array<short> out;
    ASSERT_TRUE(p.Triangulate(out));
    // A simple outline of n corners gives n - 2 triangles, here 1998, with three indices each.
    EXPECT_EQ(out.Size(), 3 * 1998);
    for (short v : out) ASSERT_GE(v, 0);
}

TEST(TriTriRobustTest, DegenerateAndHostileTriangles)
{
    using namespace SomeoneElse_TriangleTriangleCollision;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(5858);
    std::uniform_int_distribution<int> pick(0, 6);
    // The range of pick must match this array's length. Squaring 3e38 overflows to infinity and
    // squaring 1e-30 gives zero. About one pair in sixteen has no NaN among its 18 coordinates.
    float const values[] = {0.0f, 1.0f, -1.0f, nan, 3e38f, -3e38f, 1e-30f};
    for (int iter = 0; iter < 20000; ++iter)
    {
        float v[6][3];
        for (auto& p : v)
            for (float& c : p) c = values[pick(rng)];
        int coplanar = 0;
        float source[3], target[3];
        int a = tri_tri_overlap_test_3d(v[0], v[1], v[2], v[3], v[4], v[5]);
        int b = tri_tri_intersection_test_3d(v[0], v[1], v[2], v[3], v[4], v[5], &coplanar, source,
                                             target);
        // The two answers are not compared with each other; each must only be a plain 0 or 1.
        ASSERT_TRUE(a == 0 || a == 1);
        ASSERT_TRUE(b == 0 || b == 1);
    }
}

}  // namespace
