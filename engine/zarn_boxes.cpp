/*
 * Computes overlap, union and nearness for integer rectangles, float rectangles and float cubes,
 * each held as a low and a high corner. Both corners belong to the box, so boxes that merely share
 * an edge still overlap. Resize stores the corners unsorted, and the tests rely on low not
 * exceeding high. An intersection without overlap returns the inverted box from 0 to -1. Union
 * takes an all-zero receiver as empty, so a running union starts from zero and stays the receiver.
 */
#include "engine/zarn_boxes.h"

#include <bit>

#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

namespace
{

// How far IsTouching grows a float box on every side.
constexpr float kTouchMargin = 0.001f;
// The nudge that keeps the union of the empty cube with a single point from being all zero.
constexpr float kUnionNudge = std::bit_cast<float>(0x33D6BF95u);

// When either value is NaN the comparison fails and b is returned; Max behaves alike.
template <class T>
T Min(T a, T b)
{
    return a < b ? a : b;
}
template <class T>
T Max(T a, T b)
{
    return a > b ? a : b;
}

// Integer corners grown by one cell, in 64 bits so that the extreme corners do not overflow.
int64_t Grow(int32_t v, int d)
{
    return static_cast<int64_t>(v) + d;
}

}  // namespace

// --- XYRect ---

void XYRect::Resize(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

bool XYRect::Intersects(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) const
{
    return ax2 >= x1 && ay2 >= y1 && ax1 <= x2 && ay1 <= y2;
}

XYRect XYRect::GetIntersection(XYRect const& o) const
{
    XYRect r(Max(x1, o.x1), Max(y1, o.y1), Min(x2, o.x2), Min(y2, o.y2));
    // (0,0,4,4) with (6,0,9,4) gives x1 6 above x2 4, hence no overlap; with (4,2,9,9) it gives
    // (4,2,4,4), one column wide and kept.
    if (r.x1 > r.x2 || r.y1 > r.y2) return XYRect(0, 0, -1, -1);
    return r;
}

XYRect XYRect::Union(XYRect o) const
{
    // Without this the origin would be drawn into the result: (5,5,9,9) would become (0,0,9,9).
    if (IsAllZero()) return o;
    return {Min(x1, o.x1), Min(y1, o.y1), Max(x2, o.x2), Max(y2, o.y2)};
}

bool XYRect::IsTouching(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) const
{
    // A rectangle ending at x 4 touches one starting at 5, but not at 6; diagonal neighbours count
    // too.
    return ax2 >= Grow(x1, -1) && ay2 >= Grow(y1, -1) && ax1 <= Grow(x2, 1) && ay1 <= Grow(y2, 1);
}

char* XYRect::ToString() const
{
    return DiscardableText(Sprintf("%d,%d - %d,%d", x1, y1, x2, y2));
}

// --- AABBRect ---

void AABBRect::Resize(float ax1, float ay1, float ax2, float ay2)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

AABBRect AABBRect::GetIntersection(AABBRect const& o) const
{
    AABBRect r(Max(x1, o.x1), Max(y1, o.y1), Min(x2, o.x2), Min(y2, o.y2));
    if (r.x2 < r.x1 || r.y2 < r.y1) return AABBRect(0.0f, 0.0f, -1.0f, -1.0f);
    return r;
}

AABBRect AABBRect::Union(AABBRect o) const
{
    if (IsAllZero()) return o;
    return {Min(x1, o.x1), Min(y1, o.y1), Max(x2, o.x2), Max(y2, o.y2)};
}

bool AABBRect::IsTouching(float ax1, float ay1, float ax2, float ay2) const
{
    return ax2 >= x1 - kTouchMargin && ay2 >= y1 - kTouchMargin && ax1 <= x2 + kTouchMargin &&
           ay1 <= y2 + kTouchMargin;
}

char* AABBRect::ToString() const
{
    return DiscardableText(Sprintf("%.2f,%.2f - %.2f,%.2f", x1, y1, x2, y2));
}

// --- AABBCube ---

void AABBCube::Resize(float ax1, float ay1, float az1, float ax2, float ay2, float az2)
{
    x1 = ax1;
    y1 = ay1;
    z1 = az1;
    x2 = ax2;
    y2 = ay2;
    z2 = az2;
}

AABBCube AABBCube::GetIntersection(AABBCube const& o) const
{
    AABBCube r{Max(x1, o.x1), Max(y1, o.y1), Max(z1, o.z1),
               Min(x2, o.x2), Min(y2, o.y2), Min(z2, o.z2)};
    if (r.x2 < r.x1 || r.y2 < r.y1 || r.z2 < r.z1)
        return AABBCube{0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f};
    return r;
}

AABBCube AABBCube::Union(AABBCube o) const
{
    if (IsAllZero())
    {
        // A point at the origin would leave the result all zero, and the next Union would replace
        // it instead of extending it. Widening x2 prevents that; o is a copy, so the caller's cube
        // is unchanged.
        if (o.x2 - o.x1 == 0.0f && o.y2 - o.y1 == 0.0f && o.z2 - o.z1 == 0.0f) o.x2 += kUnionNudge;
        return o;
    }
    return {Min(x1, o.x1), Min(y1, o.y1), Min(z1, o.z1),
            Max(x2, o.x2), Max(y2, o.y2), Max(z2, o.z2)};
}

bool AABBCube::IsTouching(float ax1, float ay1, float az1, float ax2, float ay2, float az2) const
{
    return ax2 >= x1 - kTouchMargin && ay2 >= y1 - kTouchMargin && az2 >= z1 - kTouchMargin &&
           ax1 <= x2 + kTouchMargin && ay1 <= y2 + kTouchMargin && az1 <= z2 + kTouchMargin;
}

char* AABBCube::ToString() const
{
    return DiscardableText(Sprintf("%.2f,%.2f,%.2f - %.2f,%.2f,%.2f", x1, y1, z1, x2, y2, z2));
}
