#include "engine/zarn_rectcomplex.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace
{

std::vector<ZarnRect> Pieces(RectComplex const& rc)
{
    std::vector<ZarnRect> out;
    for (int i = 0; i < rc.GetCount(); i++) out.push_back(*rc.GetPiece(i));
    return out;
}

void ExpectPieces(RectComplex const& rc, std::vector<ZarnRect> const& expected)
{
    std::vector<ZarnRect> got = Pieces(rc);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++)
    {
        EXPECT_EQ(got[i], expected[i]) << "piece " << i << ": " << got[i].x << "," << got[i].y
                                       << " " << got[i].w << "x" << got[i].h;
    }
}

// Every pair of pieces is disjoint and no piece is empty.
void ExpectDisjoint(RectComplex const& rc)
{
    std::vector<ZarnRect> got = Pieces(rc);
    for (size_t i = 0; i < got.size(); i++)
    {
        EXPECT_GT(got[i].w, 0.0f);
        EXPECT_GT(got[i].h, 0.0f);
        for (size_t j = i + 1; j < got.size(); j++) EXPECT_FALSE(got[i].Intersects(got[j]));
    }
}

TEST(RectComplex, Construction)
{
    EXPECT_EQ(RectComplex().GetCount(), 0);
    ExpectPieces(RectComplex(1, 2, 3, 4), {{1, 2, 3, 4}});
    ExpectPieces(RectComplex(ZarnRect(1, 2, 3, 4)), {{1, 2, 3, 4}});
    EXPECT_EQ(RectComplex(1, 2, 0, 4).GetCount(), 0);
    EXPECT_EQ(RectComplex(1, 2, 3, 0).GetCount(), 0);

    RectComplex a(0, 0, 10, 10);
    a.AppendRect(20, 0, 5, 5);
    RectComplex copy(a);
    ExpectPieces(copy, {{0, 0, 10, 10}, {20, 0, 5, 5}});
    RectComplex assigned(50, 50, 1, 1);
    assigned = a;
    ExpectPieces(assigned, {{0, 0, 10, 10}, {20, 0, 5, 5}});
    // Assigning a region to itself keeps it.
    RectComplex& same = assigned;
    assigned = same;
    ExpectPieces(assigned, {{0, 0, 10, 10}, {20, 0, 5, 5}});
}

TEST(RectComplex, ResetEmptiesTheRegionAndItsPerimeter)
{
    RectComplex rc(0, 0, 10, 10);
    rc.AppendRect(20, 0, 5, 5);
    rc.CalculatePerimeter(0.5f);
    ASSERT_NE(rc.GetPerimeter(), nullptr);
    rc.Reset();
    EXPECT_EQ(rc.GetCount(), 0);
    EXPECT_EQ(rc.GetPerimeter(), nullptr);
    EXPECT_FALSE(rc.ContainsPoint(5, 5));
    // The emptied region takes new pieces as a fresh one does.
    rc.Add(3, 4, 1, 1);
    ExpectPieces(rc, {{3, 4, 1, 1}});
}

TEST(RectComplex, AddStoresOnlyTheUncoveredParts)
{
    RectComplex rc;
    rc.Add(0, 0, 10, 10);
    rc.Add(0, 0, 10, 10);
    ExpectPieces(rc, {{0, 0, 10, 10}});
    rc.Add(5, 0, 10, 10);
    ExpectPieces(rc, {{0, 0, 10, 10}, {10, 0, 5, 10}});
    rc.Add(3, 3, 0, 5);  // zero width: nothing
    EXPECT_EQ(rc.GetCount(), 2);
    EXPECT_EQ(rc.GetArea(), 150.0f);

    // A rect over the middle of a piece adds the parts around it.
    RectComplex ring(4, 4, 2, 2);
    ring.Add(0, 0, 10, 10);
    EXPECT_EQ(ring.GetArea(), 100.0f);
    EXPECT_EQ(ring.GetCount(), 5);
    ExpectDisjoint(ring);

    RectComplex other(100, 100, 5, 5);
    other.AppendRect(0, 0, 1, 1);
    rc.Add(other);
    EXPECT_EQ(rc.GetArea(), 175.0f);
    rc.Add(rc);  // adding a region to itself covers nothing new
    EXPECT_EQ(rc.GetArea(), 175.0f);
}

TEST(RectComplex, SubtractSplitsInListOrder)
{
    RectComplex rc(0, 0, 6, 6);
    rc.Subtract(2, 2, 2, 2);
    ExpectPieces(rc, {{0, 0, 2, 6}, {2, 0, 2, 2}, {2, 4, 2, 2}, {4, 0, 2, 6}});
    EXPECT_EQ(rc.GetArea(), 32.0f);
    EXPECT_FALSE(rc.ContainsPoint(3, 3));
    EXPECT_TRUE(rc.ContainsPoint(1, 3));

    // Fractional cuts act on whole units: x = 2.9 acts at x = 2.
    RectComplex frac(0, 0, 6, 6);
    frac.Subtract(2.9f, 0, 10, 6);
    ExpectPieces(frac, {{0, 0, 2, 6}});

    // Cuts that miss, or are empty, change nothing.
    RectComplex miss(0.5f, 0.5f, 6, 6);
    miss.Subtract(20, 20, 5, 5);
    miss.Subtract(1, 1, 0, 5);
    ExpectPieces(miss, {{0.5f, 0.5f, 6, 6}});
    RectComplex empty;
    empty.Subtract(0, 0, 5, 5);
    EXPECT_EQ(empty.GetCount(), 0);

    // A cut over everything empties the region.
    RectComplex all(0, 0, 6, 6);
    all.AppendRect(10, 0, 3, 3);
    all.Subtract(-1, -1, 100, 100);
    EXPECT_EQ(all.GetCount(), 0);

    // Subtracting a region, and a region from itself.
    RectComplex a(0, 0, 10, 10);
    RectComplex b(0, 0, 5, 10);
    b.AppendRect(5, 0, 5, 5);
    a.Subtract(b);
    ExpectPieces(a, {{5, 5, 5, 5}});
    a.Subtract(a);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(RectComplex, SubPieceSlicesLeaveNoEmptyPieces)
{
    // A piece narrower than a unit truncates to zero width where it is cut.
    RectComplex rc(0.25f, 0, 0.5f, 10);
    rc.Subtract(-1, -1, 3, 3);
    ExpectDisjoint(rc);
    for (ZarnRect const& r : Pieces(rc)) EXPECT_FALSE(r.w == 0.0f || r.h == 0.0f);
}

TEST(RectComplex, Consolidate)
{
    RectComplex column;
    column.AppendRect(0, 0, 10, 10);
    column.AppendRect(0, 10, 10, 10);
    EXPECT_EQ(column.Consolidate(), 1);
    ExpectPieces(column, {{0, 0, 10, 20}});

    RectComplex mismatched;
    mismatched.AppendRect(0, 0, 10, 10);
    mismatched.AppendRect(10, 0, 10, 5);
    EXPECT_EQ(mismatched.Consolidate(), 2);

    RectComplex square;
    square.AppendRect(0, 0, 10, 10);
    square.AppendRect(10, 10, 10, 10);
    square.AppendRect(10, 0, 10, 10);
    square.AppendRect(0, 10, 10, 10);
    EXPECT_EQ(square.Consolidate(), 1);
    ExpectPieces(square, {{0, 0, 20, 20}});

    // Covered pieces go.
    RectComplex covered;
    covered.AppendRect(0, 0, 10, 10);
    covered.AppendRect(2, 2, 3, 3);
    EXPECT_EQ(covered.Consolidate(), 1);
    ExpectPieces(covered, {{0, 0, 10, 10}});

    // A ring cut out and added back consolidates to its area in fewer pieces.
    RectComplex ring(0, 0, 6, 6);
    ring.Subtract(2, 2, 2, 2);
    ring.Add(2, 2, 2, 2);
    EXPECT_EQ(ring.GetArea(), 36.0f);
    ring.Consolidate();
    EXPECT_EQ(ring.GetArea(), 36.0f);
    EXPECT_LT(ring.GetCount(), 5);
    ExpectDisjoint(ring);
}

TEST(RectComplex, Queries)
{
    RectComplex rc;
    rc.AppendRect(0, 0, 10, 10);
    rc.AppendRect(0, 10, 10, 10);
    // A point on a shared edge belongs to the piece on the higher side.
    EXPECT_TRUE(rc.ContainsPoint(5, 10));
    EXPECT_TRUE(rc.ContainsPoint(0, 0));
    EXPECT_FALSE(rc.ContainsPoint(10, 5));
    EXPECT_FALSE(rc.ContainsPoint(5, 20));

    EXPECT_TRUE(rc.Intersects(ZarnRect(9, 9, 5, 5)));
    EXPECT_FALSE(rc.Intersects(ZarnRect(10, 0, 5, 5)));  // touching only
    RectComplex other(9.5f, 19.5f, 3, 3);
    EXPECT_TRUE(rc.Intersects(other));
    EXPECT_FALSE(rc.Intersects(RectComplex(10, 0, 5, 50)));

    EXPECT_EQ(rc.GetArea(), 200.0f);
    EXPECT_EQ(rc.GetMinX(), 0.0f);
    EXPECT_EQ(rc.GetMinY(), 0.0f);
    EXPECT_EQ(rc.GetMaxX(), 10.0f);
    EXPECT_EQ(rc.GetMaxY(), 20.0f);
    rc.Move(-5, 3);
    EXPECT_EQ(rc.GetMinX(), -5.0f);
    EXPECT_EQ(rc.GetMinY(), 3.0f);
    EXPECT_EQ(rc.GetMaxX(), 5.0f);
    EXPECT_EQ(rc.GetMaxY(), 23.0f);

    RectComplex empty;
    EXPECT_EQ(empty.GetMinX(), 0.0f);
    EXPECT_EQ(empty.GetMinY(), 0.0f);
    EXPECT_EQ(empty.GetMaxX(), 0.0f);
    EXPECT_EQ(empty.GetMaxY(), 0.0f);
    EXPECT_EQ(empty.GetArea(), 0.0f);
    EXPECT_FALSE(empty.ContainsPoint(0, 0));
}

int CountInner(RectComplex const& rc)
{
    int n = 0;
    for (int i = 0; i < rc.GetPerimeter()->corners.GetCount(); i++) n += rc.IsInnerCorner(i);
    return n;
}

TEST(RectComplex, PerimeterOfASquare)
{
    RectComplex rc(0, 0, 10, 10);
    EXPECT_FALSE(rc.IsInnerCorner(0));
    EXPECT_FALSE(rc.IsInnerLine(0));
    rc.CalculatePerimeter(0.5f);
    RectComplex::PerimeterData const* pd = rc.GetPerimeter();
    ASSERT_NE(pd, nullptr);
    ASSERT_EQ(pd->corners.GetCount(), 4);
    EXPECT_EQ(pd->cornerPoints.GetCount(), 4);
    EXPECT_EQ(pd->cornerNormals.GetCount(), 4);
    EXPECT_EQ(CountInner(rc), 0);
    // Recorded at the front: the last candidate comes first.
    EXPECT_EQ(*pd->cornerPoints.Get(0), ZarnPoint(0, 10));
    EXPECT_EQ(*pd->cornerPoints.Get(3), ZarnPoint(0, 0));
    // Linking clears every direction it matched; a closed outline matches them all.
    for (RectComplex::Corner const* c : pd->corners)
        EXPECT_FALSE(c->up || c->down || c->left || c->right || c->inner);
    ZarnPoint n = *pd->cornerNormals.Get(3);
    EXPECT_EQ(std::bit_cast<uint32_t>(n.x), 0xBF3504F7u);
    EXPECT_EQ(std::bit_cast<uint32_t>(n.y), 0xBF3504F7u);

    ASSERT_EQ(pd->lines.GetCount(), 4);
    ASSERT_EQ(pd->lineNormals.GetCount(), 4);
    ASSERT_EQ(pd->lineNormalPairs.GetCount(), 4);
    // Each line's normal points away from the square.
    for (int i = 0; i < 4; i++)
    {
        RectComplex::PointPair const& line = *pd->lines.Get(i);
        ZarnPoint mid = (line.first + line.second) * 0.5f;
        ZarnPoint out = mid + *pd->lineNormals.Get(i);
        EXPECT_FALSE(rc.ContainsPoint(out.x, out.y)) << i;
        ZarnPoint in = mid - *pd->lineNormals.Get(i);
        EXPECT_TRUE(rc.ContainsPoint(in.x, in.y)) << i;
        EXPECT_TRUE(rc.IsInnerLine(i));  // a convex first corner
    }
    EXPECT_FALSE(rc.IsInnerCorner(-1));
    EXPECT_FALSE(rc.IsInnerCorner(4));
    EXPECT_FALSE(rc.IsInnerLine(4));

    // The analysis is a snapshot.
    rc.Add(10, 0, 5, 5);
    EXPECT_EQ(rc.GetPerimeter()->corners.GetCount(), 4);
}

TEST(RectComplex, PerimeterOfAnLShape)
{
    RectComplex rc;
    rc.Add(0, 0, 10, 20);
    rc.Add(10, 10, 10, 10);
    rc.CalculatePerimeter(0.5f);
    RectComplex::PerimeterData const* pd = rc.GetPerimeter();
    ASSERT_EQ(pd->corners.GetCount(), 6);
    EXPECT_EQ(CountInner(rc), 1);
    for (int i = 0; i < 6; i++)
    {
        if (!rc.IsInnerCorner(i)) continue;
        EXPECT_EQ(*pd->cornerPoints.Get(i), ZarnPoint(10, 10));
    }
    EXPECT_EQ(pd->lines.GetCount(), 6);
    EXPECT_EQ(pd->lineNormals.GetCount(), 6);

    // A T-junction: a piece's corner lying in the middle of another piece's side.
    RectComplex t;
    t.Add(0, 0, 10, 30);
    t.Add(10, 10, 5, 10);
    t.CalculatePerimeter(0.5f);
    EXPECT_EQ(t.GetPerimeter()->corners.GetCount(), 8);
    EXPECT_EQ(CountInner(t), 2);
    EXPECT_EQ(t.GetPerimeter()->lines.GetCount(), 8);
}

TEST(RectComplex, SubtractStopsAfterTooManySteps)
{
    // Cutting a comb of thin teeth across takes more than 5000 working steps: the cut stops,
    // leaving disjoint pieces.
    RectComplex comb;
    for (int i = 0; i < 2000; i++) comb.AppendRect(static_cast<float>(i * 2), 0, 1, 10);
    comb.Subtract(-1, 2, 10000, 2);
    ExpectDisjoint(comb);
    EXPECT_GT(comb.GetCount(), 2000);
    EXPECT_LT(comb.GetCount(), 4000);  // not every tooth was cut

    // Below the limit the walk over untouched pieces does not count: a big region still takes
    // a small cut.
    RectComplex big;
    for (int i = 0; i < 6000; i++) big.AppendRect(static_cast<float>(i * 2), 0, 1, 10);
    big.Subtract(0, 2, 1, 2);
    EXPECT_EQ(big.GetCount(), 6001);
    EXPECT_FALSE(big.ContainsPoint(0.5f, 3));
}

}  // namespace
