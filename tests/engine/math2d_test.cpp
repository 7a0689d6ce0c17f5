/*
 * Checks the planar calls of the global gMath: segments and lines, circles and ellipses, triangles
 * and quads, and clipping. The tests run on one fixture that calls gMath.Go() before the test
 * body, and they share no other set-up. Where a rule has several cases, a local table pairs inputs
 * with the expected answer, and one loop feeds a row to the overloads that must agree on it. Exact
 * equality is asked for where the answer is exact in float, and ExpectNear takes results that may
 * carry rounding. The rows also pin the edge rules: touching, zero length, null outputs and what
 * an output holds after a miss.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/zarn_math.h"

namespace
{

using P = ZarnPoint;

// GoogleTest builds a new fixture object for each test, so gMath.Go() runs again before every
// TEST_F body and no test depends on another having run first.
class Math2DTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
};

// A segment as its two ends.
struct Segment
{
    P start;
    P end;
};

// Lets the clipping table write a segment as four plain numbers, the first end before the second.
Segment Line(float x1, float y1, float x2, float y2)
{
    return {P(x1, y1), P(x2, y2)};
}

// Compares the coordinates separately, so a point may be off by tol in x and in y at once. Both
// checks are EXPECT, so a wrong x does not hide a wrong y. A failure is reported at the lines
// below and not at the caller.
void ExpectNear(P p, float x, float y, float tol = 1e-4f)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// --- Segments and lines ---

TEST_F(Math2DTest, SegmentCrossings)
{
    struct Case
    {
        P a, b, c, d;
        bool crosses;
    };
    // The answers fit a strict side test in which a point on the line counts with the clockwise
    // side. Against (0, 0)-(10, 0), the ends (5, 0) and (5, 5) then fall on different sides and
    // cross, while (5, -5) and (5, 0) share a side and do not.
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},   // an X
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},    // parallel
        {{0, 0}, {10, 0}, {20, -5}, {20, 5}, false},  // boxes apart
        {{0, 0}, {10, 0}, {5, 1}, {5, 5}, false},     // stops short
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},      // an end on the other line
        {{0, 0}, {10, 0}, {5, -5}, {5, 0}, false},    // the other side of that rule
        {{0, 0}, {10, 0}, {3, 0}, {7, 0}, false},     // collinear overlap
    };
    for (Case const& c : cases)
    {
        // The message prints c and d because that pair differs in each row, while a and b repeat
        // from the second row on.
        EXPECT_EQ(gMath.DoesLineIntersectLine(c.a, c.b, c.c, c.d), c.crosses)
            << c.c.x << "," << c.c.y << " " << c.d.x << "," << c.d.y;
    }
    P a(0, 0), b(1, 0), c(0, 1);
    // The cross product of b - a and c - a is 1 here, swapping b and c makes it -1, and the
    // collinear third point (2, 0) makes it 0. Only the positive case is CCW.
    EXPECT_TRUE(gMath.IsCCW(a, b, c));
    EXPECT_FALSE(gMath.IsCCW(a, c, b));
    EXPECT_FALSE(gMath.IsCCW(a, b, P(2, 0)));
}

TEST_F(Math2DTest, GetLineIntersection)
{
    // A starting value that is no expected answer shows whether the call wrote to out.
    P out(9, 9);
    ASSERT_TRUE(gMath.GetLineIntersection(P(0, 0), P(10, 10), P(0, 10), P(10, 0), &out));
    EXPECT_EQ(out, P(5, 5));
    ASSERT_TRUE(gMath.GetLineIntersection(P(0, 2), P(8, 2), P(2, 0), P(2, 8), &out));
    EXPECT_EQ(out, P(2, 2));
    // Set again so that the miss below proves a write: a failed call resets out to (0, 0) and does
    // not leave the old point in it.
    out = P(9, 9);
    EXPECT_FALSE(gMath.GetLineIntersection(P(0, 0), P(10, 0), P(0, 1), P(10, 1), &out));
    EXPECT_EQ(out, P(0, 0));
    // A null out is allowed when only the verdict is wanted.
    EXPECT_TRUE(gMath.GetLineIntersection(P(0, 0), P(10, 10), P(0, 10), P(10, 0), nullptr));

    // The lines y = x and x = 10 meet at (10, 10), beyond the end of both given segments, so
    // neither fraction is range-tested here.
    ASSERT_TRUE(gMath.GetInfiniteLineIntersection(P(0, 0), P(1, 1), P(10, 0), P(10, 1), &out));
    EXPECT_EQ(out, P(10, 10));
    // Both directions are (1, 1), so the lines are parallel and there is no crossing to report.
    EXPECT_FALSE(gMath.GetInfiniteLineIntersection(P(0, 0), P(1, 1), P(0, 1), P(1, 2), &out));
    EXPECT_TRUE(gMath.GetInfiniteLineIntersection(P(0, 0), P(1, 1), P(10, 0), P(10, 1), nullptr));
}

TEST_F(Math2DTest, GetLineIntersectionPercent)
{
    // The crossing is at x = 3 on a segment 10 long, hence 0.3. The fraction belongs to the first
    // segment, not the second.
    EXPECT_FLOAT_EQ(gMath.GetLineIntersectionPercent(P(0, 0), P(10, 0), P(3, -1), P(3, 1)), 0.3f);
    EXPECT_FLOAT_EQ(gMath.GetLineIntersectionPercent(P(0, 0), P(10, 0), P(10, -1), P(10, 1)), 1.0f);
    // The fraction along a-b is not range-tested: a crossing beyond b still reports.
    EXPECT_FLOAT_EQ(gMath.GetLineIntersectionPercent(P(0, 0), P(10, 0), P(20, -1), P(20, 1)), 2.0f);
    // Rounded to 1e-5.
    EXPECT_FLOAT_EQ(gMath.GetLineIntersectionPercent(P(0, 0), P(3, 0), P(1, -1), P(1, 1)),
                    33333.0f * 1e-5f);
    // A miss on c-d and parallel segments give the quiet NaN.
    float miss = gMath.GetLineIntersectionPercent(P(0, 0), P(10, 0), P(3, 1), P(3, 2));
    // NaN compares unequal even to itself, so the test compares the bit pattern, which also fixes
    // the sign and payload a caller may look for. This miss comes from c-d running from y = 1 to y
    // = 2 and never reaching y = 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(miss), 0x7FC00000u);
    float parallel = gMath.GetLineIntersectionPercent(P(0, 0), P(10, 0), P(0, 1), P(10, 1));
    EXPECT_EQ(std::bit_cast<uint32_t>(parallel), 0x7FC00000u);
}

TEST_F(Math2DTest, RangeIntersect)
{
    // Each point is used as an interval, with x its low end and y its high end.
    EXPECT_TRUE(gMath.RangeIntersect(P(0, 5), P(3, 8)));
    EXPECT_TRUE(gMath.RangeIntersect(P(0, 5), P(5, 8)));  // closed
    // Containment is tried both ways round. With (0, 10) and (3, 4), neither end of the wide range
    // lies in the narrow one, so testing the ends of just one range would miss one of the two
    // orders.
    EXPECT_TRUE(gMath.RangeIntersect(P(0, 10), P(3, 4)));
    EXPECT_TRUE(gMath.RangeIntersect(P(3, 4), P(0, 10)));
    EXPECT_FALSE(gMath.RangeIntersect(P(0, 5), P(6, 8)));
}

TEST_F(Math2DTest, SegmentAgainstRectangleAndBox)
{
    // With the near corner at 0, the far corner and the size are the same numbers, so both types
    // describe the square 0..10.
    ZarnRect r(0, 0, 10, 10);
    AABBRect b(0, 0, 10, 10);
    struct Case
    {
        P p, q;
        bool meets;
    };
    // The slanted rows separate a real crossing from overlapping bounds. The segment (-5, 6)-(6,
    // -5) lies on x + y = 1 and cuts the corner between (0, 1) and (1, 0). The segment (-5, 4)-(4,
    // -5) lies on x + y = -1 and passes outside, although its bounding box overlaps the square.
    const Case cases[] = {
        {{-5, 5}, {15, 5}, true},   {{-5, -5}, {15, 15}, true}, {{-5, 12}, {15, 12}, false},
        {{2, 2}, {3, 3}, true},     {{5, -5}, {5, 15}, true},   {{12, -5}, {12, 15}, false},
        {{-5, 20}, {20, -5}, true}, {{-5, 6}, {6, -5}, true},   {{-5, 4}, {4, -5}, false},
        {{10, 10}, {12, 12}, true},  // touching the far corner counts
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(gMath.DoesLineIntersectRectangle(r, c.p, c.q), c.meets) << c.p.x << "," << c.p.y;
        EXPECT_EQ(gMath.DoesLineIntersectAABB(b, c.p, c.q), c.meets);
        // The free function must give the same answer as the member.
        EXPECT_EQ(DoesLineIntersectAABB(b, c.p, c.q), c.meets);
    }
}

TEST_F(Math2DTest, ClosestPoints)
{
    P a(0, 0), b(10, 0);
    struct Case
    {
        P p, closest;
    };
    // The rows put the foot inside the segment, before a, beyond b and exactly on b. The second
    // and third are clamped to the nearer end.
    const Case cases[] = {
        {{5, 5}, {5, 0}}, {{-3, 4}, {0, 0}}, {{13, -4}, {10, 0}}, {{10, 1}, {10, 0}}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(gMath.ClosestPointOnLine(c.p, a, b), c.closest);
        EXPECT_EQ(gMath.GetClosestPointOnLine(c.p, a, b), c.closest);
    }
    // The points clamped above are not clamped here: the foot keeps x = -3 and x = 13.
    EXPECT_EQ(gMath.ClosestPointOnInfiniteLine(P(-3, 4), a, b), P(-3, 0));
    EXPECT_EQ(gMath.ClosestPointOnInfiniteLine(P(13, -4), a, b), P(13, 0));
    ExpectNear(gMath.ClosestPointOnInfiniteLine(P(0, 2), P(0, 0), P(1, 1)), 1, 1);
    // Equal ends give no direction. The infinite line then returns the query point itself, unlike
    // the segment versions below, which return the shared end.
    EXPECT_EQ(gMath.ClosestPointOnInfiniteLine(P(3, 4), P(1, 1), P(1, 1)), P(3, 4));
    // Zero-length segments: the first end, and the fraction 0.
    EXPECT_EQ(gMath.ClosestPointOnLine(P(3, 4), P(1, 1), P(1, 1)), P(1, 1));
    EXPECT_EQ(gMath.GetClosestPointOnLine(P(3, 4), P(1, 1), P(1, 1)), P(1, 1));
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(P(3, 4), P(1, 1), P(1, 1)), 0.0f);

    // The foot is at 2.5 of 10, so 0.25. Feet at -2 and 22 clamp to 0 and 1.
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(P(2.5f, 7), a, b), 0.25f);
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(P(-2, 7), a, b), 0.0f);
    EXPECT_EQ(gMath.GetClosestPointOnLinePercent(P(22, 7), a, b), 1.0f);

    // The distance is to the segment and not to its line: (-3, 4) is 3 and 4 away from the end a,
    // so 9 + 16 = 25, where the line alone would give 16.
    EXPECT_EQ(gMath.DistanceToLineSquared(P(5, 3), a, b), 9.0f);
    EXPECT_EQ(gMath.DistanceToLineSquared(P(-3, 4), a, b), 25.0f);
    EXPECT_EQ(gMath.DistanceToLineSquared(P(13, 4), a, b), 25.0f);
    EXPECT_EQ(gMath.DistanceToLine(P(13, 4), a, b), 5.0f);
    EXPECT_EQ(gMath.DistanceToLine(P(4, 3), P(0, 0), P(0, 0)), 5.0f);
}

// --- Circles and ellipses ---

TEST_F(Math2DTest, CirclesAndEllipses)
{
    // The centres are 8 apart and the radii add up to 9. At 9 apart the circles only touch, which
    // does not count.
    EXPECT_TRUE(gMath.CircleIntersectCircle(P(0, 0), 5, P(8, 0), 4));
    EXPECT_FALSE(gMath.CircleIntersectCircle(P(0, 0), 5, P(9, 0), 4));  // touching is not
    // The second circle must lie strictly inside the first: 2 + 5 is less than 10, while 5 + 5
    // equals it and fails. Swapping the radii shows that the order of the arguments matters.
    EXPECT_TRUE(gMath.IsCircleInsideCircle(P(0, 0), 10, P(2, 0), 5));
    EXPECT_FALSE(gMath.IsCircleInsideCircle(P(0, 0), 10, P(5, 0), 5));  // touching inside
    EXPECT_FALSE(gMath.IsCircleInsideCircle(P(0, 0), 5, P(0, 0), 10));
    // The second point holds the half-axes. Along x, 7 is less than 4 + 4, so the ellipses meet;
    // along y, 3 is more than 1 + 1, so they do not.
    EXPECT_TRUE(gMath.EllipseIntersect(P(0, 0), P(4, 1), P(7, 0), P(4, 1)));
    EXPECT_FALSE(gMath.EllipseIntersect(P(0, 0), P(4, 1), P(0, 3), P(4, 1)));

    struct Case
    {
        P p, q;
        bool meets;
    };
    // At y = 0.5 this ellipse spans x from about -3.46 to 3.46, so the segment ending at x = -4.5
    // stops short and the one ending at x = -3 gets in.
    const Case cases[] = {
        {{0, 0}, {1, 1}, true},      // an end inside
        {{-20, 0}, {20, 0}, true},   // the midpoint inside
        {{-20, 0}, {0, 20}, false},  // passes outside
        {{-20, -1}, {0, -1}, true},  // grazes the top (touching counts)
        {{-20, -3}, {20, -3}, false},    {{-20, 0.5f}, {-4.5f, 0.5f}, false},
        {{-20, 0.5f}, {-3, 0.5f}, true},  // crosses with neither end nor midpoint inside
    };
    for (Case const& c : cases)
        EXPECT_EQ(gMath.EllipseIntersectLine(P(0, 0), P(4, 1), c.p, c.q), c.meets)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
}

TEST_F(Math2DTest, CollideCircleCircle)
{
    // The moving circle starts at the origin in all these calls, so a move and the point it leads
    // to are the same numbers. In the passing case the other centre lies 5 off the path, more than
    // the radii sum of 4.
    P out;
    // Moving right by 10 towards a circle 10 away with radii 2 + 2: stops after 6.
    ASSERT_TRUE(gMath.CollideCircleCircle(P(0, 0), 2, P(10, 0), P(10, 0), 2, &out));
    ExpectNear(out, 6, 0);
    // Too short a move: false, and out holds the move.
    EXPECT_FALSE(gMath.CollideCircleCircle(P(0, 0), 2, P(3, 0), P(10, 0), 2, &out));
    EXPECT_EQ(out, P(3, 0));
    // Moving away.
    EXPECT_FALSE(gMath.CollideCircleCircle(P(0, 0), 2, P(-10, 0), P(10, 0), 2, &out));
    // Passing beside.
    EXPECT_FALSE(gMath.CollideCircleCircle(P(0, 0), 2, P(20, 0), P(10, 5), 2, &out));
    // No move.
    EXPECT_FALSE(gMath.CollideCircleCircle(P(0, 0), 2, P(0, 0), P(3, 0), 2, nullptr));
    EXPECT_TRUE(gMath.CollideCircleCircle(P(0, 0), 2, P(10, 0), P(10, 0), 2, nullptr));
}

TEST_F(Math2DTest, LineCircleIntersections)
{
    Array<P> out;
    // A stale entry shows that the call empties the array first: the size afterwards is 2 and not
    // 3.
    out.Add(P(99, 99));
    ASSERT_TRUE(gMath.GetLineCircleIntersections(P(0, 0), 5, P(-10, 0), P(10, 0), out));
    ASSERT_EQ(out.Size(), 2);  // the crossing nearer p first
    EXPECT_EQ(out[0], P(-5, 0));
    EXPECT_EQ(out[1], P(5, 0));
    // Stops short of the circle on its line: true, but nothing on the segment.
    ASSERT_TRUE(gMath.GetLineCircleIntersections(P(0, 0), 5, P(-20, 0), P(-10, 0), out));
    // The return value speaks for the whole line and the array for the segment, so a caller who
    // wants hits on the segment must look at the size too.
    EXPECT_EQ(out.Size(), 0);
    // Starting inside: one crossing.
    ASSERT_TRUE(gMath.GetLineCircleIntersections(P(0, 0), 5, P(0, 0), P(10, 0), out));
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0], P(5, 0));
    // Missing the circle.
    EXPECT_FALSE(gMath.GetLineCircleIntersections(P(0, 0), 5, P(-10, 6), P(10, 6), out));
    EXPECT_EQ(out.Size(), 0);
    // Tangent: one point.
    ASSERT_TRUE(gMath.GetLineCircleIntersections(P(0, 0), 5, P(-10, 5), P(10, 5), out));
    // Both roots fall together at a tangent, and the point is stored once, not twice.
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0], P(0, 5));

    // The same ends gave an empty array as a segment. Taken as an infinite line they yield both
    // crossings, again with the one nearer the first end in front.
    ASSERT_TRUE(gMath.GetInfiniteLineCircleIntersections(P(0, 0), 5, P(-20, 0), P(-10, 0), out));
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0], P(-5, 0));
    EXPECT_EQ(out[1], P(5, 0));
    EXPECT_FALSE(gMath.GetInfiniteLineCircleIntersections(P(0, 0), 5, P(-1, 7), P(1, 7), out));
}

TEST_F(Math2DTest, CircumCircle)
{
    // In a right triangle the centre is the midpoint of the long side, here (2, 0)-(0, 2), which
    // gives (1, 1).
    EXPECT_EQ(gMath.GetCircumCenter(P(0, 0), P(2, 0), P(0, 2)), P(1, 1));
    ExpectNear(gMath.GetCircumCenter(P(-5, 0), P(0, 5), P(5, 0)), 0, 0);
    // Collinear: the first point.
    EXPECT_EQ(gMath.GetCircumCenter(P(1, 1), P(2, 2), P(3, 3)), P(1, 1));

    // Either winding.
    EXPECT_TRUE(gMath.IsPointInCircumCircle(P(0, 0), P(2, 0), P(0, 2), P(1, 1)));
    EXPECT_TRUE(gMath.IsPointInCircumCircle(P(0, 0), P(0, 2), P(2, 0), P(1, 1)));
    // The centre is (1, 1) and the squared radius 2. The point (2, 1.9) gives 1 + 0.81 = 1.81 and
    // is inside; (2, 2) gives exactly 2 and is not.
    EXPECT_TRUE(gMath.IsPointInCircumCircle(P(0, 0), P(2, 0), P(0, 2), P(2, 1.9f)));
    EXPECT_FALSE(gMath.IsPointInCircumCircle(P(0, 0), P(2, 0), P(0, 2), P(2, 2)));  // on it
    EXPECT_FALSE(gMath.IsPointInCircumCircle(P(0, 0), P(2, 0), P(0, 2), P(3, 3)));
    EXPECT_FALSE(gMath.IsPointInCircumCircle(P(0, 0), P(0, 2), P(2, 0), P(-1, -1)));
}

// --- Triangles and quads ---

TEST_F(Math2DTest, PointInTriangle)
{
    P a(0, 0), b(10, 0), c(0, 10);
    struct Case
    {
        P p;
        bool inside;
    };
    // The long side is x + y = 10, so (4.9, 4.9) with a sum of 9.8 is just inside and (6, 6) with
    // 12 is outside.
    const Case cases[] = {{{2, 2}, true}, {{6, 6}, false}, {{-1, 2}, false}, {{4.9f, 4.9f}, true}};
    for (Case const& t : cases)
    {
        EXPECT_EQ(gMath.IsPointInTriangle(t.p, a, b, c), t.inside);
        EXPECT_EQ(gMath.IsPointInTriangle(t.p, a, c, b), t.inside);  // either winding
        EXPECT_EQ(gMath.IsPointInTriangle(&t.p, &a, &b, &c), t.inside);
    }
    // The tolerant test reaches just outside the edges.
    EXPECT_TRUE(gMath.IsPointInTrianglePrecise(P(-0.05f, 5), a, b, c, 0.1f));
    EXPECT_FALSE(gMath.IsPointInTrianglePrecise(P(-0.5f, 5), a, b, c, 0.1f));
    // This point is outside past the corner b, at a distance of about 0.07, which is still within
    // the tolerance of 0.1.
    EXPECT_TRUE(gMath.IsPointInTrianglePrecise(P(10.05f, 0.05f), a, b, c, 0.1f));
    EXPECT_TRUE(gMath.IsPointInTrianglePrecise(P(2, 2), a, b, c, 0.1f));
    // Degenerate triangles hold nothing.
    EXPECT_FALSE(gMath.IsPointInTrianglePrecise(P(1, 1), P(0, 0), P(1, 1), P(2, 2), 0.1f));
}

TEST_F(Math2DTest, TriangleShapes)
{
    EXPECT_TRUE(gMath.IsTriangleDegenerate(P(0, 0), P(1, 1), P(2, 2)));
    // Two equal corners are as flat as three on one line.
    EXPECT_TRUE(gMath.IsTriangleDegenerate(P(0, 0), P(0, 0), P(2, 2)));
    EXPECT_FALSE(gMath.IsTriangleDegenerate(P(0, 0), P(10, 0), P(0, 10)));

    // The first corner is 0.05 off the opposite edge, within the tolerance of 0.1. The next case
    // is 1 off and fails.
    EXPECT_TRUE(gMath.IsTriangleLinear(P(5, 0.05f), P(0, 0), P(10, 0), 0.1f));
    EXPECT_FALSE(gMath.IsTriangleLinear(P(5, 1), P(0, 0), P(10, 0), 0.1f));
    EXPECT_TRUE(gMath.IsTriangleLinear(P(0, 0), P(20, 0.05f), P(10, 0), 0.1f));  // b near c-a

    EXPECT_FLOAT_EQ(gMath.GetTriangleArea(P(0, 0), P(4, 0), P(0, 3)), 6.0f);
    EXPECT_FLOAT_EQ(gMath.GetTriangleArea(P(0, 0), P(10, 0), P(0, 10)), 50.0f);
}

TEST_F(Math2DTest, ClosestPointOnTriangle)
{
    P a(0, 0), b(10, 0), c(0, 10);
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(P(2, 2), a, b, c), P(2, 2));
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(P(5, -3), a, b, c), P(5, 0));
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(P(-3, 5), a, b, c), P(0, 5));
    EXPECT_EQ(gMath.GetClosestPointOnTriangle(P(-3, -3), a, b, c), P(0, 0));
    // The nearest point lies on the slanted side x + y = 10, and by symmetry it is (5, 5).
    ExpectNear(gMath.GetClosestPointOnTriangle(P(8, 8), a, b, c), 5, 5);
}

TEST_F(Math2DTest, CircleAndSegmentAgainstTriangle)
{
    P a(0, 0), b(10, 0), c(0, 10);
    // The circle lies wholly inside and reaches no edge, the nearest being 2 away, so an edge test
    // alone would not find it.
    EXPECT_TRUE(gMath.CircleIntersectTriangle(P(2, 2), 0.5f, a, b, c));
    EXPECT_TRUE(gMath.CircleIntersectTriangle(P(5, -2), 2, a, b, c));  // touching counts
    EXPECT_FALSE(gMath.CircleIntersectTriangle(P(5, -2), 1.9f, a, b, c));
    // From (8, 8) the nearest point is (5, 5), about 4.24 away, so a radius of 4.5 reaches the
    // triangle and 4 does not.
    EXPECT_TRUE(gMath.CircleIntersectTriangle(P(8, 8), 4.5f, a, b, c));
    EXPECT_FALSE(gMath.CircleIntersectTriangle(P(8, 8), 4, a, b, c));

    EXPECT_TRUE(gMath.DoesLineIntersectTriangle(P(1, 1), P(50, 50), a, b, c));
    // This segment lies on x + y = 0 and meets the triangle only at the corner a, which counts.
    EXPECT_TRUE(gMath.DoesLineIntersectTriangle(P(-5, 5), P(5, -5), a, b, c));
    EXPECT_FALSE(gMath.DoesLineIntersectTriangle(P(20, 20), P(50, 50), a, b, c));
    EXPECT_FALSE(gMath.DoesLineIntersectTriangle(P(-5, -1), P(5, -1), a, b, c));
}

TEST_F(Math2DTest, Quads)
{
    // Corners 0..3 laid out as two triangles (0, 1, 2) and (1, 2, 3): the square 0..10.
    QuadT<P> quad(P(0, 0), P(10, 0), P(0, 10), P(10, 10));
    // One point falls in each half: (2, 2) in the first triangle and (8, 8) in the second.
    EXPECT_TRUE(gMath.IsPointInQuad(P(2, 2), quad));
    EXPECT_TRUE(gMath.IsPointInQuad(P(8, 8), quad));
    EXPECT_FALSE(gMath.IsPointInQuad(P(12, 8), quad));

    EXPECT_TRUE(gMath.DoesLineIntersectQuad(P(8, 8), P(20, 20), quad));
    EXPECT_TRUE(gMath.DoesLineIntersectQuad(P(-5, 5), P(15, 5), quad));
    EXPECT_FALSE(gMath.DoesLineIntersectQuad(P(-5, 15), P(15, 15), quad));

    EXPECT_TRUE(gMath.RectangleIntersectQuad(ZarnRect(5, 5, 20, 20), quad));  // holds no corner 0
    EXPECT_TRUE(gMath.RectangleIntersectQuad(ZarnRect(-5, -5, 7, 7), quad));  // holds corner 0
    EXPECT_TRUE(gMath.RectangleIntersectQuad(ZarnRect(2, 2, 1, 1), quad));    // inside
    // The rectangle covers x from -5 to 25 and y from 4 to 6. Neither shape holds a corner of the
    // other, so only crossing edges can reveal the overlap.
    EXPECT_TRUE(gMath.RectangleIntersectQuad(ZarnRect(-5, 4, 30, 2), quad));  // a band across
    EXPECT_FALSE(gMath.RectangleIntersectQuad(ZarnRect(11, 0, 5, 5), quad));
    // A diamond whose bounding box meets the rect but whose body does not.
    QuadT<P> diamond(P(5, 0), P(10, 5), P(0, 5), P(5, 10));
    // The nearest side of the diamond is x + y = 5, and the far corner (1, 1) of the rectangle
    // only reaches 2.
    EXPECT_FALSE(gMath.RectangleIntersectQuad(ZarnRect(0, 0, 1, 1), diamond));
    EXPECT_TRUE(gMath.RectangleIntersectQuad(ZarnRect(4, 4, 2, 2), diamond));

    EXPECT_TRUE(gMath.EllipseIntersectQuad(P(5, 5), P(1, 1), quad));
    // The centre is outside at x = 12, but the half-axis of 3 reaches back to x = 9. In the later
    // case at x = 15 it reaches only 12.
    EXPECT_TRUE(gMath.EllipseIntersectQuad(P(12, 5), P(3, 1), quad));
    EXPECT_TRUE(gMath.EllipseIntersectQuad(P(11, 11), P(2, 2), quad));  // holds corner 3
    EXPECT_FALSE(gMath.EllipseIntersectQuad(P(15, 5), P(3, 1), quad));
    // Towards the diamond this circle reaches x + y = 1 + 0.6 * sqrt(2), about 1.85, well short of
    // the side at 5.
    EXPECT_FALSE(gMath.EllipseIntersectQuad(P(0.5f, 0.5f), P(0.6f, 0.6f), diamond));
}

TEST_F(Math2DTest, ClipLineToRectangle)
{
    ZarnRect r(0, 0, 10, 10);
    struct Case
    {
        Segment in;
        Segment out;
    };
    const Case cases[] = {
        {Line(2, 2, 8, 8), Line(2, 2, 8, 8)},        // inside: unchanged
        {Line(-5, 5, 15, 5), Line(0, 5, 10, 5)},     // across
        {Line(5, -5, 5, 15), Line(5, 0, 5, 10)},     // down
        {Line(-5, -5, 15, 15), Line(0, 0, 10, 10)},  // diagonal
        {Line(5, 5, 20, 5), Line(5, 5, 10, 5)},      // one end out
        {Line(-8, 1, -2, 9), Line(-8, 1, -8, 1)},    // wholly left: zero length at the first end
        {Line(-5, 20, 20, 30), Line(-5, 20, -5, 20)},
    };
    for (Case const& c : cases)
    {
        // Clipping changes both ends in place, so it works on a copy and the row stays intact for
        // the messages.
        Segment l = c.in;
        gMath.ClipLineToRectangle(l.start, l.end, r);
        EXPECT_EQ(l.start, c.out.start) << c.in.start.x << "," << c.in.start.y;
        EXPECT_EQ(l.end, c.out.end) << c.in.start.x << "," << c.in.start.y;
    }
    // Rejected after moving: the first end has moved onto an edge already.
    Segment l = Line(-5, 14, 14, -5);
    gMath.ClipLineToRectangle(l.start, l.end, ZarnRect(0, 0, 4, 4));
    // The segment lies on x + y = 9, while the box 0..4 reaches only 8, so it misses. Cutting the
    // first end at y = 4 moves it to (5, 4). Both ends are then right of the box, and the segment
    // collapses at that moved end and not at (-5, 14).
    EXPECT_EQ(l.start, P(5, 4));
    EXPECT_EQ(l.end, P(5, 4));
}

TEST_F(Math2DTest, LineEllipseIntersections)
{
    Array<P> out;
    ASSERT_TRUE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(0, 10), P(20, 10), out));
    ASSERT_EQ(out.Size(), 2);
    // The half-axis along x is 4, so the horizontal line through the centre crosses at 10 - 4 and
    // 10 + 4.
    ExpectNear(out[0], 6, 10);  // the lower root first
    ExpectNear(out[1], 14, 10);
    // A segment ending inside: one crossing.
    ASSERT_TRUE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(0, 10), P(10, 10), out));
    ASSERT_EQ(out.Size(), 1);
    ExpectNear(out[0], 6, 10);
    // Missing.
    EXPECT_FALSE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(0, 20), P(20, 20), out));
    EXPECT_EQ(out.Size(), 0);
    // Vertical: solved mirrored, the points come back unmirrored.
    ASSERT_TRUE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(10, 0), P(10, 20), out));
    ASSERT_EQ(out.Size(), 2);
    // Along y the half-axis is 2, hence 8 and 12, with the lower root first as in the horizontal
    // case.
    ExpectNear(out[0], 10, 8);
    ExpectNear(out[1], 10, 12);
    // A segment short on both axes ends (it is not mirrored back and forth).
    EXPECT_FALSE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(10, 10),
                                                   P(10.0001f, 10.0002f), out));
    EXPECT_FALSE(gMath.GetLineEllipseIntersections(P(10, 10), P(4, 2), P(3, 3), P(3, 3), out));
}

}  // namespace
