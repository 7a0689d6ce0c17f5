/*
 * Exercises the float ZarnRect, its integer counterpart IRect and Circle, an ellipse given by
 * centre and radii. Rects store a position and a size, so the far edges are sums, and many of the
 * cases concern what happens on those edges or when the sums round. Operations sized to the page
 * get it through the installed EngineAppLink, which is shared state: the WithPage fixture installs
 * one and clears it again, while the other operations work on their operands alone. Comparisons
 * are exact, without a tolerance.
 */
#include "engine/zarn_rect.h"
#include "engine/zarn_links.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace
{

// Comparing bits also tells 0.0 from -0.0, which == treats as equal.
uint32_t RectBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}
const float kNudge = std::bit_cast<float>(0x33D6BF95u);

void ExpectRect(ZarnRect const& r, float x, float y, float w, float h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

// Installs a page for the page-sized operations and removes it again.
class WithPage : public ::testing::Test
{
protected:
    // An application whose page is sPage.
    class PageApp : public EngineAppLink
    {
    public:
        bool GetPage(AppPage& page) override
        {
            page = sPage;
            return true;
        }
    };
    // Static so that PageApp, which holds no pointer to the fixture, can read it.
    static inline AppPage sPage;
    PageApp mApp;
    void SetUp() override
    {
        sPage = AppPage{569, 320, 9.5f, 4.75f};
        InstallEngineAppLink(&mApp);
    }
    // The link points at mApp, a member of the fixture, so it has to be cleared before the fixture
    // is destroyed.
    void TearDown() override { InstallEngineAppLink(nullptr); }
};

TEST(ZarnRectTest, ConstructionAndCorners)
{
    ExpectRect(ZarnRect(), 0, 0, 0, 0);
    ExpectRect(ZarnRect(1, 2, 3, 4), 1, 2, 3, 4);
    // The corners may come in either order: x spans 2 to 5 and y spans 1 to 7.
    ExpectRect(ZarnRect(ZarnPoint(5, 1), ZarnPoint(2, 7)), 2, 1, 3, 6);
    ZarnRect r;
    r.Resize(ZarnPoint(-1, 4), ZarnPoint(3, -2));
    ExpectRect(r, -1, -2, 4, 6);
    r.Resize(9, 8, 7, 6);
    ExpectRect(r, 9, 8, 7, 6);
}

TEST(ZarnRectTest, PageOperationsWithoutApplicationChangeNothing)
{
    // Cleared explicitly, so the result does not depend on what an earlier test left installed.
    InstallEngineAppLink(nullptr);
    ZarnRect r(1, 2, 3, 4);
    r.Size();
    ExpectRect(r, 1, 2, 3, 4);
    r.Size(100, 50);
    ExpectRect(r, 1, 2, 3, 4);
    // Without a page even the requested size of 10 by 10 is not stored.
    ExpectRect(ZarnRect(ZarnPoint(10, 10)), 0, 0, 0, 0);
    IRect i(1, 2, 3, 4);
    i.Size();
    EXPECT_EQ(i, IRect(1, 2, 3, 4));
}

TEST_F(WithPage, PageOperationsReadThePage)
{
    ZarnRect r;
    r.Size();
    ExpectRect(r, 0, 0, 569 - 9, 320 - 4);  // margins truncated to int first

    r.Size(100, 50);
    // Centring uses the margins with their fractions, unlike the full-page size above: 279.75 - 50
    // = 229.75 and 157.625 - 25 = 132.625.
    ExpectRect(r, (569.0f - 9.5f) * 0.5f - 50.0f, (320.0f - 4.75f) * 0.5f - 25.0f, 100, 50);
    ExpectRect(ZarnRect(ZarnPoint(100, 50)), r.x, r.y, 100, 50);

    IRect i;
    i.Size();
    EXPECT_EQ(i, IRect(0, 0, 560, 316));
}

TEST(ZarnRectTest, ContainsPointIsHalfOpen)
{
    ZarnRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.ContainsPoint(10, 20));
    EXPECT_TRUE(r.ContainsPoint(39.99f, 59.99f));
    EXPECT_FALSE(r.ContainsPoint(40, 20));
    EXPECT_FALSE(r.ContainsPoint(10, 60));
    EXPECT_FALSE(r.ContainsPoint(9.99f, 30));
    EXPECT_TRUE(r.ContainsPoint(ZarnPoint(25, 25)));
}

TEST(ZarnRectTest, IntersectsAndIntersection)
{
    struct Case
    {
        ZarnRect a, b;
        bool intersects;
        ZarnRect overlap;
    };
    // Touching and separate rects both fail Intersects, but their overlaps differ: a shared edge
    // gives a strip of zero width or height at that edge, a gap gives all zeros.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 10}, false, {10, 0, 0, 10}},  // shared edge
        {{0, 0, 10, 10}, {0, 10, 10, 5}, false, {0, 10, 10, 0}},
        {{0, 0, 10, 10}, {11, 0, 5, 10}, false, {0, 0, 0, 0}},  // gap
        {{0, 0, 10, 10}, {0, 12, 5, 5}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},  // inside
        {{5, 5, 1, 1}, {0, 0, 10, 10}, true, {5, 5, 1, 1}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.Intersects(c.b.x, c.b.y, c.b.w, c.b.h), c.intersects);
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.a.GetIntersection(c.b), c.overlap);
    }
}

TEST(ZarnRectTest, UnionTable)
{
    struct Case
    {
        ZarnRect a, b;
        ZarnRect want;
    };
    // An all-zero left side counts as empty and yields to the other rect. The nudge gives a result
    // without size a tiny width, but it is added to the far edge, so at x = 5 it is lost in
    // rounding and the width comes out as 0.
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{0, 0, 0, 0}, {5, 5, 0, 0}, {5, 5, kNudge, 0}},
        {{5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, (kNudge + 5.0f) - 5.0f, 0}},
        {{1, 1, 2, 2}, {4, 0, 1, 1}, {1, 0, 4, 3}},
        {{1, 1, 2, 2}, {0, 0, 0, 0}, {0, 0, 3, 3}},  // only this side is taken as empty
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, kNudge, 0}},
    };
    for (const Case& c : cases)
    {
        ZarnRect u = c.a.Union(c.b);
        EXPECT_EQ(RectBits(u.x), RectBits(c.want.x));
        EXPECT_EQ(RectBits(u.y), RectBits(c.want.y));
        EXPECT_EQ(RectBits(u.w), RectBits(c.want.w));
        EXPECT_EQ(RectBits(u.h), RectBits(c.want.h));
    }
    EXPECT_EQ(kNudge, 1e-7f);
}

TEST(ZarnRectTest, BoundGrownPointByPointNeverFallsBackToZero)
{
    ZarnRect bound;
    // The bound is still empty here and the point is the origin, so the nudge is what marks the
    // origin as included. Otherwise the next union would take the bound as empty and start afresh
    // at (3, -2).
    bound = bound.Union(ZarnRect(0, 0, 0, 0));
    EXPECT_FALSE(bound.IsAllZero());
    bound = bound.Union(ZarnRect(3, -2, 0, 0));
    EXPECT_EQ(bound.x, 0.0f);
    EXPECT_EQ(bound.y, -2.0f);
    EXPECT_EQ(bound.w, 3.0f);
    EXPECT_EQ(bound.h, 2.0f);
}

TEST(ZarnRectTest, ExpandPercentAndScale)
{
    ZarnRect r(10, 20, 30, 40);
    EXPECT_EQ(r.ExpandPercent(1), r);
    ExpectRect(r.ExpandPercent(0), 25, 40, 0, 0);
    // Scaling is about the centre (25, 40): the half sizes 15 and 20 become 30 and 40, so the rect
    // starts at (-5, 0).
    ExpectRect(r.ExpandPercent(2), -5, 0, 60, 80);
    ExpectRect(r.ExpandPercent(-1), 10, 20, 30, 40);  // mirrored corners, positive size
    ExpectRect(r.ExpandPercentH(2), -5, 20, 60, 40);
    ExpectRect(r.ExpandPercentH(-0.5f), 17.5f, 20, 15, 40);
    ExpectRect(r.GetScaled(2, 0.5f), -5, 30, 60, 20);
    EXPECT_EQ(r, ZarnRect(10, 20, 30, 40));  // copies only
}

TEST(ZarnRectTest, InterpolateMovesCorners)
{
    ZarnRect r(0, 0, 10, 10);
    EXPECT_EQ(r.Interpolate(20, 20, 10, 10, 0), r);
    ExpectRect(r.Interpolate(20, 20, 10, 10, 1), 20, 20, 10, 10);
    // The near corner moves from x = 0 to 20 and the far one from 10 to 40. Halfway they are at 10
    // and 25, hence the width of 15.
    ExpectRect(r.Interpolate(20, 0, 20, 10, 0.5f), 10, 0, 15, 10);
    // Corners that cross over are re-spanned.
    ExpectRect(r.Interpolate(-20, 0, 5, 10, 1), -20, 0, 5, 10);
}

TEST(ZarnRectTest, ClipIntoTable)
{
    struct Case
    {
        ZarnRect r, into;
        ZarnRect want;
    };
    // Each edge is clamped on its own. In the second case the x edges -5 and 25 become 0 and 10.
    const Case cases[] = {
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},
        {{-5, 2, 30, 3}, {0, 0, 10, 10}, {0, 2, 10, 3}},
        {{20, 20, 5, 5}, {0, 0, 10, 10}, {10, 10, 0, 0}},  // outside: zero size on the edge
        {{2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}},
    };
    for (const Case& c : cases)
    {
        ZarnRect r = c.r;
        r.ClipInto(c.into);
        EXPECT_EQ(r, c.want);
        EXPECT_EQ(c.r.GetClipInto(c.into), c.want);
    }
}

TEST(ZarnRectTest, PointsAgainstTheRect)
{
    ZarnRect r(10, 20, 30, 40);
    EXPECT_EQ(r.ClampPoint(ZarnPoint(0, 100)), ZarnPoint(10, 60));
    EXPECT_EQ(r.ClampPoint(ZarnPoint(40, 60)), ZarnPoint(40, 60));  // closed area
    EXPECT_EQ(r.ClampPoint(ZarnPoint(15, 25)), ZarnPoint(15, 25));

    EXPECT_EQ(r.ClosestPointTo(ZarnPoint(15, 25)), ZarnPoint(15, 25));
    EXPECT_EQ(r.ClosestPointTo(ZarnPoint(0, 30)), ZarnPoint(10, 30));
    EXPECT_EQ(r.ClosestPointTo(ZarnPoint(50, 70)), ZarnPoint(40, 60));
    EXPECT_EQ(r.ClosestPointTo(ZarnPoint(40, 60)), ZarnPoint(40, 60));

    // Gives the position as a fraction of the rect, (25 - 10) / 30 and (40 - 20) / 40; MapOutof is
    // the inverse.
    EXPECT_EQ(r.MapInto(25, 40), ZarnPoint(0.5f, 0.5f));
    EXPECT_EQ(r.MapInto(10, 60), ZarnPoint(0, 1));
    EXPECT_EQ(r.MapOutof(0.5f, 0.5f), ZarnPoint(25, 40));
    EXPECT_EQ(r.MapOutof(1, 0), ZarnPoint(40, 20));

    // The divisor is end minus start, which differs from w when x + w rounds.
    ZarnRect far(16777216.0f, 0, 3, 1);
    // 16777219 has no float, so the sum rounds to 16777220 and the span is 4 rather than 3.
    // Dividing by w would give 4/3 at the far end instead of 1.
    float end = far.x + far.w;
    EXPECT_EQ(far.MapInto(end, 0).x, 1.0f);
}

TEST(ZarnRectTest, MoveCentreAndConfine)
{
    struct Case
    {
        ZarnRect r, into;
        ZarnRect moved;
    };
    // The second case ends at 12, overruns by 2 and moves back to 6. In the last one the far edge
    // starts at 7, so there is no overrun to cancel the push of 5, and the moved rect reaches past
    // the area.
    const Case cases[] = {
        {{-5, 2, 4, 4}, {0, 0, 10, 10}, {0, 2, 4, 4}},
        {{8, 8, 4, 4}, {0, 0, 10, 10}, {6, 6, 4, 4}},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
        // Larger than o and starting before it: the push right (5) and the overrun of the far
        // edge (15 - 10) cancel, measured from the rect before the move.
        {{-5, 0, 20, 4}, {0, 0, 10, 10}, {-5, 0, 20, 4}},
        {{-5, 0, 12, 4}, {0, 0, 10, 10}, {0, 0, 12, 4}},
    };
    for (const Case& c : cases)
    {
        ZarnRect r = c.r;
        r.MoveInto(c.into);
        EXPECT_EQ(r, c.moved);
    }

    ZarnRect r(0, 0, 4, 6);
    r.CenterInto(ZarnRect(10, 10, 20, 20));
    // The centre of the target is (20, 20), less half of 4 by 6.
    ExpectRect(r, 18, 17, 4, 6);

    ZarnRect wide(50, 0, 200, 10);
    wide.Confine(ZarnRect(0, 0, 100, 100));
    // A rect wider than the area ends up with its far edge on the area's far edge, so it sticks
    // out at the near side.
    ExpectRect(wide, 100.0f - 200.0f, 0, 200, 10);
    ZarnRect low(-5, -5, 10, 10);
    low.Confine(ZarnRect(0, 0, 100, 100));
    ExpectRect(low, 0, 0, 10, 10);
    ZarnRect high(95, 95, 10, 10);
    high.Confine(ZarnRect(0, 0, 100, 100));
    ExpectRect(high, 90, 90, 10, 10);
}

TEST(IRectTest, IntegerOperations)
{
    IRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.ContainsPoint(10, 20));
    EXPECT_FALSE(r.ContainsPoint(40, 20));
    EXPECT_FALSE(r.ContainsPoint(10, 60));

    EXPECT_TRUE(r.Intersects(0, 0, 11, 21));
    EXPECT_FALSE(r.Intersects(0, 0, 10, 40));  // touching
    EXPECT_FALSE(r.Intersects(40, 20, 5, 5));

    EXPECT_EQ(r.GetIntersection(IRect(30, 50, 20, 20)), IRect(30, 50, 10, 10));
    EXPECT_EQ(r.GetIntersection(IRect(40, 20, 5, 5)), IRect(40, 20, 0, 5));
    EXPECT_EQ(r.GetIntersection(IRect(41, 20, 5, 5)), IRect());

    IRect c(5, 5, 40, 10);
    c.ClipInto(r);
    // The y edges 5 and 15 both clamp to 20, which leaves no height.
    EXPECT_EQ(c, IRect(10, 20, 30, 0));

    // Unlike ZarnRect, the integer union adds no nudge, so a result without size stays that way.
    EXPECT_EQ(IRect().Union(IRect(5, 5, 0, 0)), IRect(5, 5, 0, 0));
    EXPECT_EQ(IRect(1, 1, 2, 2).Union(IRect(4, 0, 1, 1)), IRect(1, 0, 4, 3));
    EXPECT_EQ(IRect(5, 5, 0, 0).Union(IRect(5, 5, 0, 0)), IRect(5, 5, 0, 0));
}

TEST(IRectTest, ExtremeValuesCompareWithoutOverflow)
{
    // The far edge would be 2147483700, beyond the int range, so a 32-bit sum could not hold it.
    IRect big(2147483600, 0, 100, 10);
    EXPECT_TRUE(big.ContainsPoint(2147483647, 5));
    EXPECT_TRUE(big.Intersects(2147483640, 0, 5, 5));
    EXPECT_FALSE(IRect(-2147483647 - 1, 0, 10, 10).Intersects(0, 0, 10, 10));
}

TEST(CircleTest, ContainsPointIsInclusiveEllipse)
{
    Circle c(ZarnPoint(10, 10), ZarnPoint(4, 2));
    EXPECT_TRUE(c.ContainsPoint(ZarnPoint(10, 10)));
    EXPECT_TRUE(c.ContainsPoint(ZarnPoint(14, 10)));  // on the boundary
    EXPECT_TRUE(c.ContainsPoint(ZarnPoint(10, 12)));
    EXPECT_FALSE(c.ContainsPoint(ZarnPoint(10, 12.01f)));
    // (3/4)^2 + (1.5/2)^2 = 1.125, just outside; the point (12, 11) below gives 0.5.
    EXPECT_FALSE(c.ContainsPoint(ZarnPoint(13, 11.5f)));
    EXPECT_TRUE(c.ContainsPoint(ZarnPoint(12, 11)));
    EXPECT_TRUE(Circle(ZarnPoint(0, 0), 1.0f).ContainsPoint(ZarnPoint(0, -1)));
}

}  // namespace

namespace
{

TEST(RectText, Formats)
{
    // Whole values print without decimals and the others with two. 0.125 is an exact tie and goes
    // up to 0.13.
    EXPECT_STREQ(ZarnRect(1.5f, -2.25f, 10, 0.125f).ToString(), "1.50,-2.25 - 10,0.13");
    EXPECT_STREQ(Circle(ZarnPoint(1.5f, 2), ZarnPoint(3, 4.25f)).ToString(), "1.50 , 2:3 , 4.25");
}

}  // namespace
