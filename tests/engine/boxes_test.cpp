/*
 * Checks the integer rectangle XYRect, the float rectangle AABBRect and the float box AABBCube on
 * intersection, touching, union and text output. Edges count as part of a box in all three, so
 * boxes sharing only an edge or corner still overlap. The types differ in their touch tolerance,
 * one whole cell against a thousandth, and in how union treats a single point. An all-zero box
 * stands for "empty" when union is called on it.
 */
#include "engine/zarn_boxes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace
{

TEST(XYRectTest, ConstructionStoresCornersAsGiven)
{
    EXPECT_EQ(XYRect(), XYRect(0, 0, 0, 0));
    XYRect r(5, 6, 1, 2);  // not reordered
    EXPECT_EQ(r.x1, 5);
    EXPECT_EQ(r.x2, 1);
    r.Resize(1, 2, 3, 4);
    EXPECT_EQ(r, XYRect(1, 2, 3, 4));
}

TEST(XYRectTest, IntersectionTable)
{
    struct Case
    {
        XYRect a, b;
        bool intersects;
        XYRect overlap;
    };
    // Both corners are inclusive, so a shared corner gives a box of one cell. No overlap gives {0,
    // 0, -1, -1}, whose second corner lies before the first, which sets it apart from the one-cell
    // box at the origin.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10}},  // shared corner cell
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, -1, -1}},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false, {0, 0, -1, -1}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {-5, 5, 5, 50}, true, {0, 5, 5, 10}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.Intersects(c.b.x1, c.b.y1, c.b.x2, c.b.y2), c.intersects);
        EXPECT_EQ(c.a.GetIntersection(c.b), c.overlap);
    }
}

TEST(XYRectTest, TouchingCountsDiagonalNeighbours)
{
    XYRect r(0, 0, 10, 10);
    // The rectangle counts as one cell larger on each side: 11 still touches the edge at 10, and
    // 12 does not.
    EXPECT_TRUE(r.IsTouching(11, 0, 20, 10));
    EXPECT_FALSE(r.IsTouching(12, 0, 20, 10));
    EXPECT_TRUE(r.IsTouching(-5, -5, -1, -1));
    EXPECT_FALSE(r.IsTouching(-5, -5, -2, -1));
    EXPECT_TRUE(r.IsTouching(11, 11, 12, 12));
    // The grown rectangle does not overflow at the ends of the int range.
    XYRect edge(2147483647 - 5, 0, 2147483647, 10);
    EXPECT_FALSE(edge.IsTouching(-2147483647 - 1, 0, -2147483647 - 1, 0));
    EXPECT_TRUE(edge.IsTouching(2147483647, 11, 2147483647, 11));
}

TEST(XYRectTest, Union)
{
    // An all-zero rectangle yields the argument alone. Merging the corners as usual would give (0,
    // 0, 1, 2).
    EXPECT_EQ(XYRect().Union(XYRect(1, 2, 1, 2)), XYRect(1, 2, 1, 2));
    EXPECT_EQ(XYRect().Union(XYRect(0, 0, 0, 0)), XYRect(0, 0, 0, 0));
    EXPECT_EQ(XYRect(0, 0, 5, 5).Union(XYRect(3, -2, 8, 4)), XYRect(0, -2, 8, 5));
    // Only this side is the empty one: an all-zero argument takes part.
    EXPECT_EQ(XYRect(2, 2, 5, 5).Union(XYRect()), XYRect(0, 0, 5, 5));
}

TEST(AABBRectTest, IntersectionTable)
{
    struct Case
    {
        AABBRect a, b;
        AABBRect overlap;
    };
    // As with XYRect the edges are inclusive, but gaps may be fractions: a box starting at 10.5
    // misses one ending at 10.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, -1, -1}},
        {{0, 0, 10, 10}, {5, -5, 7, 0}, {5, 0, 7, 0}},
        {{0, 0, 10, 10}, {2.5f, 3, 4, 50}, {2.5f, 3, 4, 10}},
        {{0, 0, 10, 10}, {0, 10.5f, 10, 20}, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.GetIntersection(c.b), c.overlap);
}

TEST(AABBRectTest, TouchingAllowsOneThousandth)
{
    AABBRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.IsTouching(10.0005f, 0, 20, 10));
    EXPECT_FALSE(r.IsTouching(10.002f, 0, 20, 10));
    EXPECT_TRUE(r.IsTouching(-5, -5, -0.0005f, -0.0005f));
    // The boxes overlap in y, so the gap of 0.002 in x alone decides the result.
    EXPECT_FALSE(r.IsTouching(-5, -5, -0.002f, 5));
}

TEST(AABBRectTest, UnionHasNoNudge)
{
    // A single point comes back unchanged here, unlike in AABBCube.
    EXPECT_EQ(AABBRect().Union(AABBRect(1, 2, 1, 2)), AABBRect(1, 2, 1, 2));
    EXPECT_EQ(AABBRect().Union(AABBRect()), AABBRect());
    EXPECT_EQ(AABBRect(0, 0, 1, 1).Union(AABBRect(-1, 0.5f, 0.5f, 3)), AABBRect(-1, 0, 1, 3));
    AABBRect r;
    r.Resize(4, 3, 2, 1);
    EXPECT_EQ(r, AABBRect(4, 3, 2, 1));
}

TEST(AABBCubeTest, DefaultAndResize)
{
    EXPECT_TRUE(AABBCube().IsAllZero());
    AABBCube c;
    c.Resize(1, 2, 3, 4, 5, 6);
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(c, (AABBCube{1, 2, 3, 4, 5, 6}));
}

TEST(AABBCubeTest, IntersectionTable)
{
    struct Case
    {
        AABBCube a, b;
        AABBCube overlap;
    };
    const AABBCube empty{0, 0, 0, -1, -1, -1};
    const Case cases[] = {
        {{0, 0, 0, 10, 10, 10}, {5, 5, 11, 20, 20, 20}, empty},  // apart on z only
        {{0, 0, 0, 10, 10, 10}, {5, 5, 5, 20, 20, 20}, {5, 5, 5, 10, 10, 10}},
        {{0, 0, 0, 10, 10, 10}, {10, 0, 0, 20, 10, 10}, {10, 0, 0, 10, 10, 10}},
        {{0, 0, 0, 10, 10, 10}, {-3, 11, 0, 2, 12, 10}, empty},
    };
    // A gap on one axis is enough for the empty result, as in the first row, where x and y overlap
    // and z does not.
    for (const Case& c : cases) EXPECT_EQ(c.a.GetIntersection(c.b), c.overlap);
}

TEST(AABBCubeTest, UnionNudgesASinglePoint)
{
    // Starting from the empty cube, a box without extent has x2 raised by 1e-7, so that a point at
    // the origin does not remain all zero and pass for empty again.
    AABBCube u = AABBCube().Union(AABBCube{1, 2, 3, 1, 2, 3});
    EXPECT_EQ(u, (AABBCube{1, 2, 3, 1.0000001f, 2, 3}));
    // Floats near 1 are about 1.19e-7 apart, so the sum rounds to the next float above 1.
    // Comparing bits confirms that exact step.
    EXPECT_EQ(std::bit_cast<uint32_t>(u.x2), std::bit_cast<uint32_t>(1.0f + 1e-7f));

    AABBCube origin = AABBCube().Union(AABBCube());
    EXPECT_FALSE(origin.IsAllZero());
    EXPECT_EQ(origin.x2, std::bit_cast<float>(0x33D6BF95u));

    // A box with extent is taken unchanged.
    EXPECT_EQ(AABBCube().Union(AABBCube{1, 2, 3, 1, 2, 4}), (AABBCube{1, 2, 3, 1, 2, 4}));
    EXPECT_EQ((AABBCube{0, 0, 0, 1, 1, 1}).Union(AABBCube{-1, 2, 0, 0, 3, 0.5f}),
              (AABBCube{-1, 0, 0, 1, 3, 1}));
}

TEST(AABBCubeTest, TouchingOnAllThreeAxes)
{
    AABBCube c{0, 0, 0, 10, 10, 10};
    // The other two axes overlap in each of the first three checks, so x decides this one and z
    // the next two.
    EXPECT_TRUE(c.IsTouching(10.0005f, 0, 0, 20, 10, 10));
    EXPECT_FALSE(c.IsTouching(0, 0, 10.002f, 10, 10, 20));
    EXPECT_FALSE(c.IsTouching(0, 0, -5, 10, 10, -0.002f));
    EXPECT_TRUE(c.IsTouching(2, 2, 2, 3, 3, 3));
}

}  // namespace

namespace
{

TEST(BoxText, Formats)
{
    EXPECT_STREQ(XYRect(1, -2, 30, 40).ToString(), "1,-2 - 30,40");
    // Whole numbers print without decimals and others with two; the exact tie 0.125 goes up to
    // 0.13.
    EXPECT_STREQ(AABBRect(1.5f, -2.25f, 10, 0.125f).ToString(), "1.50,-2.25 - 10,0.13");
    AABBCube c;
    c.Resize(1.5f, 2, -3.75f, 4, 5.5f, 6);
    EXPECT_STREQ(c.ToString(), "1.50,2,-3.75 - 4,5.50,6");
}

}  // namespace
