// Poly: building, measures, predicates, the cutting and the overlap tests on worked outlines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "collision/poly.h"
#include "engine/zarn_math.h"

namespace
{

class PolyTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
};

// Appends to whatever p already holds, so the tests pass a fresh polygon.
void Build(Poly& p, std::initializer_list<ZarnPoint> points)
{
    for (ZarnPoint q : points) p.AddPoint(q.x, q.y);
}

// Copies the parts into nested vectors, so that a comparison covers their number, their order and
// the index each one starts from. An uncut polygon gives an empty list.
std::vector<std::vector<int>> Parts(Poly const& p)
{
    std::vector<std::vector<int>> out;
    if (!p.mParts) return out;
    for (int i = 0; i < p.mParts->count; ++i)
    {
        Poly::SubPoly const* part = p.mParts->Part(i);
        out.emplace_back(part->indices.get(), part->indices.get() + part->count);
    }
    return out;
}

using PartList = std::vector<std::vector<int>>;

// Clockwise with y pointing down, the winding that IsClockwise reports as true.
std::initializer_list<ZarnPoint> const kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The inner corner is vertex 3, at (1, 1); the notch lies beyond it, where x and y are both above
// 1.
std::initializer_list<ZarnPoint> const kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// Two inner corners, vertices 4 and 5, so a single cut between other vertices can't make it
// convex.
std::initializer_list<ZarnPoint> const kU = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                             {2, 1}, {1, 1}, {1, 3}, {0, 3}};

// --- Building and measures ---

TEST_F(PolyTest, EmptyPolygon)
{
    Poly p;
    EXPECT_EQ(p.GetBoundingRadius(), 0.0f);
    EXPECT_EQ(p.GetBoundingBox(), ZarnRect());
    // A size of -1 marks the empty rectangle here, while GetBoundingBox answers with a default
    // ZarnRect.
    EXPECT_EQ(p.GetBoundingRect(), ZarnRect(0, 0, -1, -1));
    EXPECT_EQ(p.GetArea(), 0.0f);
    EXPECT_EQ(p.GetInertia(), 0.0f);
    EXPECT_FALSE(p.IsClockwise());
    EXPECT_TRUE(p.IsConvex());
    EXPECT_TRUE(p.IsSimple());
    // No area to weigh by: the centroid is the position, never a NaN.
    EXPECT_EQ(p.GetCentroid(), ZarnPoint());
    struct Counter : PolyPainter
    {
        int calls = 0;
        void FillRect(float, float, float, float) override { ++calls; }
        void DrawLine(float, float, float, float, float) override { ++calls; }
    } painter;
    p.Draw(painter);
    EXPECT_EQ(painter.calls, 0);
}

TEST_F(PolyTest, GrowthAndTidy)
{
    Poly p;
    for (int i = 0; i < 10; ++i) p.AddPoint(float(i), 0);
    // Storage grows in steps ahead of the count, so ten points leave eleven spare places. Another
    // growth rule would change this number.
    EXPECT_EQ(p.mCapacity, 21);
    p.Tidy();
    EXPECT_EQ(p.mCapacity, 10);
    EXPECT_EQ(p.mCount, 10);
}

TEST_F(PolyTest, AddUniquePointComparesExactly)
{
    Poly p;
    p.AddUniquePoint(1, 2);
    p.AddUniquePoint(1, 2);
    EXPECT_EQ(p.mCount, 1);
    p.AddUniquePoint(1, 2.0001f);
    EXPECT_EQ(p.mCount, 2);
}

TEST_F(PolyTest, MakeRegularStartsUpAndTurnsClockwise)
{
    Poly p;
    p.MakeRegular(ZarnPoint(10, 20), 4, 5);
    ASSERT_EQ(p.mCount, 4);
    // Each corner is a quarter turn on from the last: up is 20 - 5 = 15 because y points down,
    // then right, down and left.
    ZarnPoint const expected[4] = {{10, 15}, {15, 20}, {10, 25}, {5, 20}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(p.mModel[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.mModel[i].y, expected[i].y, 1e-5f) << i;
    }
    // The given centre goes into the points themselves; the pivot stays at the origin.
    EXPECT_EQ(p.mPivot, ZarnPoint());
    // MakeRegular replaces the old points, so a count of 0 empties the polygon.
    p.MakeRegular(ZarnPoint(), 0, 5);
    EXPECT_EQ(p.mCount, 0);
}

TEST_F(PolyTest, WindingAndReverse)
{
    Poly p;
    Build(p, kSquare);
    EXPECT_TRUE(p.IsClockwise());
    p.ReverseDirection();
    EXPECT_EQ(p.mModel[0], ZarnPoint(0, 1));
    EXPECT_TRUE(p.IsClockwise());  // the current points follow at the next transform
    p.Transform(ZarnPoint(), 0, 1);
    EXPECT_FALSE(p.IsClockwise());
}

TEST_F(PolyTest, AreaInertiaAndCentroid)
{
    Poly moved;
    Build(moved, {{10, 10}, {11, 10}, {11, 11}, {10, 11}});
    // The four triangles have areas 5, 5.5, 5.5 and 5, which add up to 21. With signs kept they
    // would give the true area, 1.
    EXPECT_EQ(moved.GetArea(), 21.0f);  // each edge's triangle with the origin counts positive
    EXPECT_EQ(moved.GetCentroid(), ZarnPoint(10.5f, 10.5f));
    moved.Transform(ZarnPoint(3, 4), 0, 1);
    EXPECT_EQ(moved.GetCentroid(), ZarnPoint(13.5f, 14.5f));

    Poly centred;
    Build(centred, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    // With the origin inside, the four triangles of 0.25 don't overlap, so the sum is the true
    // area.
    EXPECT_EQ(centred.GetArea(), 1.0f);
    // A unit square about its centre has (1 + 1) / 12 per unit of mass.
    EXPECT_NEAR(centred.GetInertia(), 1.0f / 6.0f, 1e-7f);
}

TEST_F(PolyTest, CentroidOfAZeroAreaOutlineIsItsMean)
{
    Poly line;
    Build(line, {{0, 0}, {1, 0}, {2, 0}, {5, 0}});
    // The mean is (0 + 1 + 2 + 5) / 4 = 2. Weighing by the area would divide zero by zero.
    EXPECT_EQ(line.GetCentroid(), ZarnPoint(2, 0));
}

TEST_F(PolyTest, SegmentsIntersectCountsTouching)
{
    Poly p;
    struct Row
    {
        ZarnPoint p1, q1, p2, q2;
        bool expected;
    } const rows[] = {
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true},   // a shared end
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},   // collinear and overlapping
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},  // collinear and apart
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false},  // parallel
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},   // crossing
        {{0, 0}, {0, 2}, {0, 1}, {0, 3}, true},   // vertical, overlapping (decided on y)
        {{0, 0}, {0, 1}, {0, 2}, {0, 3}, false},  // vertical, apart
    };
    // The polygon has no points; the answer depends only on the four passed in.
    for (Row const& r : rows) EXPECT_EQ(p.SegmentsIntersect(r.p1, r.q1, r.p2, r.q2), r.expected);
}

TEST_F(PolyTest, SimpleAndConvex)
{
    Poly bow;
    Build(bow, {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    EXPECT_FALSE(bow.IsSimple());
    Poly tri;
    // Wound the opposite way to kSquare: convexity must not depend on the direction.
    Build(tri, {{0, 0}, {1, 1}, {1, 0}});
    EXPECT_TRUE(tri.IsSimple());
    EXPECT_TRUE(tri.IsConvex());
    Poly l;
    Build(l, kL);
    EXPECT_TRUE(l.IsSimple());
    EXPECT_FALSE(l.IsConvex());
    Poly repeated;
    // The doubled corner makes an edge of no length, and edges 0-1 and 2-3, which are not
    // neighbours, meet at (2, 0).
    Build(repeated, {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_FALSE(repeated.IsSimple());
}

TEST_F(PolyTest, BoundingRectFollowsChanges)
{
    Poly p;
    Build(p, kSquare);
    // The rectangle is asked for before and after each change, so one kept from an earlier call
    // would show up as a wrong answer.
    EXPECT_EQ(p.GetBoundingRect(), ZarnRect(0, 0, 1, 1));
    p.Translate(2, 3);
    EXPECT_EQ(p.GetBoundingRect(), ZarnRect(2, 3, 1, 1));
    p.CenterAt(ZarnPoint(0, 0));
    EXPECT_EQ(p.GetBoundingRect(), ZarnRect(-0.5f, -0.5f, 1, 1));
    EXPECT_EQ(p.mPivot, ZarnPoint(0, 0));
    p.Clear();
    EXPECT_EQ(p.GetBoundingRect(), ZarnRect(0, 0, -1, -1));
}

TEST_F(PolyTest, TransformTurnsXTowardY)
{
    Poly p;
    p.AddPoint(1, 0);
    // The quarter turn takes (1, 0) to (0, 1), and adding the position gives (5, 7).
    p.Transform(ZarnPoint(5, 6), 90, 1);
    EXPECT_NEAR(p.mPoints[0].x, 5.0f, 1e-6f);
    EXPECT_NEAR(p.mPoints[0].y, 7.0f, 1e-6f);
    EXPECT_EQ(p.mCenter, ZarnPoint(5, 6));
}

TEST_F(PolyTest, InflateMovesAwayFromTheCentre)
{
    Poly p;
    Build(p, {{0, 0}, {2, 0}, {1, 0}});
    // Each point moves by 1 along its own direction from the centre. The third has no direction,
    // and scaling its zero length to 1 would give a NaN.
    p.Inflate(ZarnPoint(1, 0), 1);
    EXPECT_EQ(p.mModel[0], ZarnPoint(-1, 0));
    EXPECT_EQ(p.mModel[1], ZarnPoint(3, 0));
    EXPECT_EQ(p.mModel[2], ZarnPoint(1, 0));  // at the centre: stays
}

// --- Triangulation and decomposition ---

struct CutCase
{
    char const* name;
    std::vector<ZarnPoint> points;
    // Left empty where the triangles are not checked.
    PartList triangles;
    // Empty means that Decompose must leave no parts, as for an outline that is already convex.
    PartList convex;
};

// These lists fix the order of the cuts as well as their shape. The L has 6 - 2 = 4 triangles, but
// its convex parts meet along 0-3, which is no triangle's side, so they are not merged triangles.
// The line comes back as one part with all four points. kSquare, kL and kU must stay defined
// above, since they are copied during start-up in order of definition.
std::vector<CutCase> const kCuts = {
    {"triangle", {{0, 0}, {1, 0}, {1, 1}}, {{0, 1, 2}}, {}},
    {"square", kSquare, {{3, 0, 1}, {1, 2, 3}}, {}},
    {"square listed the other way", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{0, 3, 2}, {2, 1, 0}}, {}},
    {"L", kL, {{5, 0, 1}, {1, 2, 3}, {3, 4, 5}, {1, 3, 5}}, {{0, 1, 2, 3}, {0, 3, 4, 5}}},
    {"U", kU, {}, {{0, 1, 4, 5}, {0, 5, 6, 7}, {1, 2, 3, 4}}},
    {"four points on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 2, 1, 0}}, {}},
};

TEST_F(PolyTest, TriangulateAndDecomposeWorkedOutlines)
{
    for (CutCase const& c : kCuts)
    {
        SCOPED_TRACE(c.name);
        Poly p;
        for (ZarnPoint q : c.points) p.AddPoint(q.x, q.y);
        if (!c.triangles.empty())
        {
            p.Triangulate();
            EXPECT_EQ(Parts(p), c.triangles);
        }
        // Runs on the already triangulated polygon where triangles were listed, so an empty convex
        // list also proves that the old parts are dropped.
        p.Decompose();
        EXPECT_EQ(Parts(p), c.convex);
    }
}

TEST_F(PolyTest, TriangulateExportsIndexTriples)
{
    Poly p;
    Build(p, kSquare);
    Array<short> out;
    ASSERT_TRUE(p.Triangulate(out));
    std::vector<short> got(out.begin(), out.end());
    EXPECT_EQ(got, (std::vector<short>{3, 0, 1, 1, 2, 3}));
    int a, b, c;
    // The argument counts triangles, not array entries: triangle 1 is entries 3 to 5 of the
    // export. It can be read because the export leaves its parts in the polygon.
    ASSERT_TRUE(p.GetTriangleIndexes(1, a, b, c));
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    ZarnPoint pa, pb, pc;
    ASSERT_TRUE(p.GetTriangle(0, &pa, &pb, &pc));
    EXPECT_EQ(pa, ZarnPoint(0, 1));
    // Two triangles, so only 0 and 1 are valid.
    EXPECT_FALSE(p.GetTriangle(2, &pa, &pb, &pc));
    EXPECT_FALSE(p.GetTriangleIndexes(-1, a, b, c));
}

TEST_F(PolyTest, ConvexPolygonCuts)
{
    Poly p;
    p.MakeRegular(ZarnPoint(3, 4), 12, 10);
    p.Decompose();
    // Already convex, so there is nothing to cut; Triangulate still splits it into 12 - 2 = 10
    // triangles.
    EXPECT_FALSE(p.mParts);
    p.Triangulate();
    ASSERT_TRUE(p.mParts);
    EXPECT_EQ(p.mParts->count, 10);
}

TEST_F(PolyTest, DiagonalsAndEarContainment)
{
    Poly l;
    Build(l, kL);
    // Neighbouring vertices count as joined by a diagonal, although the line is an edge of the
    // outline.
    for (int i = 0; i + 1 < 6; ++i) EXPECT_TRUE(l.Diagonal(i, i + 1));
    EXPECT_TRUE(l.Diagonal(1, 3));
    EXPECT_FALSE(l.Diagonal(2, 4));  // outside, through the notch
    EXPECT_TRUE(l.Diagonal(0, 3));
    EXPECT_FALSE(l.Diagonal(0, 9));  // not a vertex

    Poly p;
    ZarnPoint a(0, 1), b(0, 0), c(1, 0);
    EXPECT_TRUE(p.TriangleContainsPoint(a, b, c, ZarnPoint(0.2f, 0.2f)));
    EXPECT_FALSE(p.TriangleContainsPoint(a, b, c, ZarnPoint(0.5f, 0.5f)));
    EXPECT_TRUE(p.TriangleContainsPoint(c, b, a, ZarnPoint(0.2f, 0.2f)));
    // The point (0.5, 0.5) lies on the side between a and c. It is outside when the corners run a,
    // b, c and inside when they run c, b, a, so the winding decides about this border.
    EXPECT_TRUE(p.TriangleContainsPoint(c, b, a, ZarnPoint(0.5f, 0.5f)));
}

TEST_F(PolyTest, GrowingDropsTheParts)
{
    Poly p;
    Build(p, kSquare);
    // Removes the spare room, so that the next AddPoint has to grow the arrays. With room left,
    // the growth might not happen.
    p.Tidy();
    p.Triangulate();
    ASSERT_TRUE(p.mParts);
    p.AddPoint(0.5f, 2);  // the point arrays are replaced
    EXPECT_FALSE(p.mParts);
}

// --- Overlap tests ---

TEST_F(PolyTest, SquaresSharingAnEdgeOverlap)
{
    for (bool parts : {false, true})
    {
        SCOPED_TRACE(parts ? "parts" : "outlines");
        Poly a, b, c;
        Build(a, kSquare);
        Build(b, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
        // A gap of 0.001 is enough to part the squares, while a shared side at x = 1 counts as
        // overlap.
        Build(c, {{1.001f, 0}, {2.001f, 0}, {2.001f, 1}, {1.001f, 1}});
        if (parts)
        {
            a.Triangulate(), b.Triangulate(), c.Triangulate();
            // Triangle (1, 2, 3) of a and triangle (3, 0, 1) of b have the side at x = 1 in
            // common.
            EXPECT_TRUE(a.mParts->Part(1)->Intersects(b.mParts->Part(0)));
        }
        EXPECT_TRUE(a.Intersects(&b));
        EXPECT_FALSE(a.Intersects(&c));
    }
}

TEST_F(PolyTest, PointRectangleSegmentTests)
{
    Poly p;
    Build(p, kSquare);
    // The left side belongs to the polygon and the right side does not, so a point on a border
    // between two adjoining squares is not claimed by both.
    EXPECT_TRUE(p.Intersects(0.0f, 0.5f));
    EXPECT_FALSE(p.Intersects(1.0f, 0.5f));
    EXPECT_TRUE(p.Intersects(0.5f, 0.5f));
    EXPECT_TRUE(p.Intersects(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(p.Intersects(1.01f, 0.0f, 1.0f, 1.0f));
    // A segment wholly inside meets no edge and doesn't count; the next one leaves through x = 1.
    EXPECT_FALSE(p.Intersects(ZarnLine(0.2f, 0.2f, 0.8f, 0.8f)));
    EXPECT_TRUE(p.Intersects(ZarnLine(0.5f, 0.5f, 2, 0.5f)));
    // The second point is the reach to each side of the first: 1.5 - 0.6 = 0.9 gets past x = 1,
    // but 1.5 - 0.4 = 1.1 does not.
    EXPECT_TRUE(p.Intersects(ZarnPoint(1.5f, 0.5f), ZarnPoint(0.6f, 0.3f)));
    EXPECT_FALSE(p.Intersects(ZarnPoint(1.5f, 0.5f), ZarnPoint(0.4f, 0.3f)));
}

TEST_F(PolyTest, ConcaveOutlineUntilDecomposed)
{
    Poly l, box;
    Build(l, kL);
    Build(box, {{1.4f, 1.4f}, {1.6f, 1.4f}, {1.6f, 1.6f}, {1.4f, 1.6f}});
    // The box sits in the notch, yet all edges run along x or y, and on both axes its range 1.4 to
    // 1.6 falls within the L's 0 to 2, so nothing separates them. Once cut, one part ends at y = 1
    // and the other at x = 1, and both miss the box.
    EXPECT_TRUE(l.Intersects(&box));
    l.Decompose();
    EXPECT_FALSE(l.Intersects(&box));
    EXPECT_FALSE(box.Intersects(&l));
}

TEST_F(PolyTest, SweptTests)
{
    Poly a, b;
    Build(a, kSquare);
    Build(b, {{3, 0}, {4, 0}, {4, 1}, {3, 1}});
    // The gap is 3 - 1 = 2, so a step of 2.5 closes it and 1.5 does not. Only the relative motion
    // matters: moving b by -2.5 does the same.
    EXPECT_TRUE(a.WillIntersect(&b, ZarnPoint(2.5f, 0), ZarnPoint()));
    EXPECT_FALSE(a.WillIntersect(&b, ZarnPoint(1.5f, 0), ZarnPoint()));
    EXPECT_TRUE(a.WillIntersect(&b, ZarnPoint(), ZarnPoint(-2.5f, 0)));
    // The same with parts on either side or both.
    b.Triangulate();
    EXPECT_TRUE(a.WillIntersect(&b, ZarnPoint(2.5f, 0), ZarnPoint()));
    EXPECT_FALSE(a.WillIntersect(&b, ZarnPoint(1.5f, 0), ZarnPoint()));
    a.Triangulate();
    EXPECT_TRUE(a.WillIntersect(&b, ZarnPoint(2.5f, 0), ZarnPoint()));
    // Leaves the parts on a's side only, the last of the four combinations.
    b.Untriangulate();
    EXPECT_TRUE(a.WillIntersect(&b, ZarnPoint(2.5f, 0), ZarnPoint()));
    EXPECT_FALSE(a.WillIntersect(&b, ZarnPoint(1.5f, 0), ZarnPoint()));
}

TEST_F(PolyTest, PushVector)
{
    Poly a, b;
    Build(a, kSquare);
    Build(b, {{0.8f, 0}, {1.8f, 0}, {1.8f, 1}, {0.8f, 1}});
    a.Center();
    b.Center();
    // Starts at a value no right answer has, so a push left unwritten would fail.
    ZarnPoint push(9, 9);
    ASSERT_TRUE(a.WillIntersect(&b, &push, ZarnPoint(), ZarnPoint()));
    // The overlap is 0.2 along x and 1 along y. The shorter way out wins, and it points left
    // because a lies to the left of b.
    EXPECT_NEAR(push.x, -0.2f, 1e-6f);
    EXPECT_NEAR(push.y, 0.0f, 1e-6f);
    EXPECT_TRUE(a.WillIntersect(&b, nullptr, ZarnPoint(), ZarnPoint()));
}

TEST_F(PolyTest, TooFewPointsNeverOverlap)
{
    Poly one, square;
    // The point is in the middle of the square, so the false answers come from its having too few
    // points, not from its place.
    one.AddPoint(0.5f, 0.5f);
    Build(square, kSquare);
    ZarnPoint push;
    EXPECT_FALSE(one.Intersects(&square));
    EXPECT_FALSE(square.Intersects(&one));
    EXPECT_FALSE(square.WillIntersect(&one, ZarnPoint(), ZarnPoint()));
    EXPECT_FALSE(square.WillIntersect(&one, &push, ZarnPoint(), ZarnPoint()));
    EXPECT_FALSE(one.Intersects(0.5f, 0.5f));
}

TEST_F(PolyTest, ProjectionHelpers)
{
    Poly p;
    Build(p, kSquare);
    // The result holds the lowest and highest projection as x and y: the corners give 0, 1, 2 and
    // 1 on this axis.
    EXPECT_EQ(p.FindInterval(ZarnPoint(1, 1)), ZarnPoint(0, 2));
    // A motion stretches the interval only on the side it heads for: -3 lowers the start from 0 to
    // -3, and +3 raises the end from 1 to 4.
    EXPECT_EQ(p.FindInterval(ZarnPoint(1, 0), ZarnPoint(-3, 0)), ZarnPoint(-3, 1));
    EXPECT_EQ(p.FindInterval(ZarnPoint(1, 0), ZarnPoint(3, 0)), ZarnPoint(0, 4));
    Poly empty;
    EXPECT_EQ(empty.FindInterval(ZarnPoint(1, 0)), ZarnPoint());
}

}  // namespace
