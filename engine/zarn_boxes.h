// XYRect, AABBRect and AABBCube: boxes held by their two extreme corners.
//
// Unlike ZarnRect (origin and size), these keep a first (low) and a second (high) corner, and
// both corners belong to the box. So an inclusive pixel area of w by h at x, y is the AABBRect
// (x, y, x + w - 1, y + h - 1). Nothing keeps the corners ordered: constructors and Resize store
// what they are given.
//
//   XYRect   {int32 x1, y1, x2, y2}           integer rectangle
//   AABBRect {float x1, y1, x2, y2}           float rectangle (image copy and crop, segment
//                                             bounds, triangle bounds)
//   AABBCube {float x1, y1, z1, x2, y2, z2}   float 3D box (segment-against-box tests)
//
// The empty result of an intersection has its first corner at zero and its second at -1 on
// every axis, so its inclusive width x2 - x1 + 1 is 0. An all-zero box counts as empty for
// Union, so a bound grown point by point starts from the all-zero box. All three read as zero
// when default-constructed.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// XYRect
// ---------------------------------------------------------------------------------------------
class XYRect
{
public:
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    constexpr XYRect() = default;
    constexpr XYRect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
        : x1(ax1), y1(ay1), x2(ax2), y2(ay2)
    {
    }
    void Resize(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2);

    // True when the two rectangles share a cell; shared edges count.
    bool Intersects(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) const;
    // (max of first corners, min of second corners), or (0, 0, -1, -1) when empty.
    XYRect GetIntersection(XYRect const& o) const;
    // o when this rectangle is all zero; otherwise the bounding rectangle.
    XYRect Union(XYRect o) const;
    // True when the argument overlaps this rectangle grown by one cell on every side, so
    // diagonal neighbours count.
    bool IsTouching(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) const;
    // "x1,y1 - x2,y2"
    char* ToString() const;

    constexpr bool IsAllZero() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
    constexpr bool operator==(XYRect const& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
    constexpr bool operator!=(XYRect const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// AABBRect
// ---------------------------------------------------------------------------------------------
class AABBRect
{
public:
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;

    constexpr AABBRect() = default;
    constexpr AABBRect(float ax1, float ay1, float ax2, float ay2)
        : x1(ax1), y1(ay1), x2(ax2), y2(ay2)
    {
    }
    void Resize(float ax1, float ay1, float ax2, float ay2);

    // Low = per-axis max of the first corners, high = per-axis min of the second corners; the
    // empty box (0, 0, -1, -1) when high < low on either axis. Boxes that only touch give a box
    // of zero width or height.
    AABBRect GetIntersection(AABBRect const& o) const;
    // o when all four fields of this box are zero; otherwise the bounding box.
    AABBRect Union(AABBRect o) const;
    // True when the argument overlaps this box grown by 0.001 on every side.
    bool IsTouching(float ax1, float ay1, float ax2, float ay2) const;
    // "x1,y1 - x2,y2" with two decimals.
    char* ToString() const;

    constexpr bool IsAllZero() const
    {
        return x1 == 0.0f && y1 == 0.0f && x2 == 0.0f && y2 == 0.0f;
    }
    constexpr bool operator==(AABBRect const& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
    constexpr bool operator!=(AABBRect const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// AABBCube
// ---------------------------------------------------------------------------------------------
// A plain aggregate: AABBCube{x1, y1, z1, x2, y2, z2} or Resize fill it.
class AABBCube
{
public:
    float x1 = 0.0f;
    float y1 = 0.0f;
    float z1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    float z2 = 0.0f;

    void Resize(float ax1, float ay1, float az1, float ax2, float ay2, float az2);

    // Per-axis max of the first corners and min of the second corners on all three axes; the
    // empty box (0, 0, 0, -1, -1, -1) when high < low on any axis.
    AABBCube GetIntersection(AABBCube const& o) const;
    // o when all six fields of this box are zero (with x2 nudged by 1e-7 when o is a single
    // point, so the result is never all zero); otherwise the bounding box.
    AABBCube Union(AABBCube o) const;
    // True when the argument overlaps this box grown by 0.001 on every side, on all three axes.
    bool IsTouching(float ax1, float ay1, float az1, float ax2, float ay2, float az2) const;
    // "x1,y1,z1 - x2,y2,z2" with two decimals.
    char* ToString() const;

    constexpr bool IsAllZero() const
    {
        return x1 == 0.0f && y1 == 0.0f && z1 == 0.0f && x2 == 0.0f && y2 == 0.0f && z2 == 0.0f;
    }
    constexpr bool operator==(AABBCube const& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && z1 == o.z1 && x2 == o.x2 && y2 == o.y2 && z2 == o.z2;
    }
    constexpr bool operator!=(AABBCube const& o) const { return !(*this == o); }
};
