// ZarnLine and Line3D, and the Math forms that take a ZarnLine.
#include "engine/zarn_line.h"

#include <cmath>

#include "engine/zarn_math.h"
#include "engine/zarn_math3d.h"
#include "engine/zarn_string.h"

namespace
{

// The shared rule of both GetPercentAt forms over the dot products and distances of the type.
template <class P>
float PercentAt(P start, P end, P p)
{
    // Both tests are strict, so a point level with an end falls through to the ratio, and so does
    // a zero-length segment, whose dot products are 0. For (0,0)-(10,0) and p (3,4) the products
    // are 30 and -70 and the result is 5 / 10 = 0.5, though p projects to 0.3. The ratio can pass
    // 1: p (10,10) gives about 1.41.
    P d = end - start;
    if (d.Dot(p - start) < 0.0f) return 0.0f;
    if (d.Dot(p - end) > 0.0f) return 1.0f;
    float whole = LengthRoot((start - end).LengthSquared());
    if (whole == 0.0f) return 0.0f;  // a zero-length segment: p lies at its only point
    return LengthRoot((p - start).LengthSquared()) / whole;
}

}  // namespace

// --- ZarnLine ---

char* ZarnLine::ToString() const
{
    return DiscardableText(Sprintf("%.2f,%.2f - %.2f,%.2f", start.x, start.y, end.x, end.y));
}

ZarnRect ZarnLine::GetBound() const
{
    // A rectangle of all zeros counts as empty in a union, so a segment from the origin is
    // united from its end: the origin then counts as the point it is.
    ZarnRect from(start.x, start.y, 0.0f, 0.0f);
    ZarnRect to(end.x, end.y, 0.0f, 0.0f);
    return from.IsAllZero() ? to.Union(from) : from.Union(to);
}

AABBRect ZarnLine::GetAABB() const
{
    // fmin and fmax return the other operand when one is NaN, so a single NaN coordinate does not
    // spread into the box.
    return {std::fmin(start.x, end.x), std::fmin(start.y, end.y), std::fmax(start.x, end.x),
            std::fmax(start.y, end.y)};
}

ZarnLine ZarnLine::GetPart(float a, float b) const
{
    // The fractions are not clamped: values outside 0 to 1 extend past the ends, and a above b
    // gives a reversed segment. (0,0)-(10,0) with 0.25 and 0.5 gives (2.5,0)-(5,0).
    ZarnPoint d = end - start;
    return {start + d * a, start + d * b};
}

bool ZarnLine::IsConnectedTo(ZarnLine const& o) const
{
    // All four pairings of ends are tried, so the direction of either segment does not matter.
    // Ends exactly 1 apart do not count as connected.
    return (start - o.start).LengthSquared() < 1.0f || (end - o.start).LengthSquared() < 1.0f ||
           (start - o.end).LengthSquared() < 1.0f || (end - o.end).LengthSquared() < 1.0f;
}

bool ZarnLine::IsConnectedTo(ZarnPoint p) const
{
    return (start - p).LengthSquared() < 1.0f || (end - p).LengthSquared() < 1.0f;
}

float ZarnLine::GetPercentAt(ZarnPoint p) const
{
    return PercentAt(start, end, p);
}

void ZarnLine::Clip(Plane const& plane, char side)
{
    // Both ends are lifted to the height of the plane's point. The crossing is taken from the
    // whole line before either end moves.
    Vector crossing;
    if (!gMath.DoesInfiniteLineIntersectPlane(Vector(start, plane.point.z),
                                              Vector(end, plane.point.z), plane, &crossing))
        return;
    auto classify = [&](ZarnPoint e) {
        // s runs from the end towards the plane's point, so a negative s means in front. With
        // point (5,0), normal (1,0) and e (8,0), s is -3 and the class is 1.
        float s = (plane.point.x - e.x) * plane.normal.x + (plane.point.y - e.y) * plane.normal.y;
        if (s > 0.0005f) return -1;
        if (s < -0.0005f) return 1;
        return 0;
    };
    // Plain char may be unsigned, where -1 would arrive as 255 and match no class.
    int wanted = static_cast<signed char>(side);
    ZarnPoint hit(crossing.x, crossing.y);
    // When both ends are on the wanted side, both move to hit and the segment shrinks to one
    // point.
    if (classify(start) == wanted) start = hit;
    if (classify(end) == wanted) end = hit;
}

void ZarnLine::SetLength(float len)
{
    ZarnPoint mid = (start + end) * 0.5f;
    float h = len * 0.5f;
    ZarnPoint d = end - start;
    // The zero test keeps 1 / Length from dividing by zero.
    ZarnPoint u = d.LengthSquared() == 0.0f ? ZarnPoint() : d * (1.0f / d.Length());
    start = mid - u * h;
    end = mid + u * h;
}

// --- Line3D ---

char* Line3D::ToString() const
{
    return DiscardableText(
        Sprintf("%.2f,%.2f,%.2f - %.2f,%.2f,%.2f", start.x, start.y, start.z, end.x, end.y, end.z));
}

Line3D Line3D::Translate(float dx, float dy, float dz) const
{
    Vector o(dx, dy, dz);
    return {start + o, end + o};
}

void Line3D::Expand(float e)
{
    // The direction is read once, before start moves. The length grows by 2e, and a zero-length
    // segment stays as it is.
    Vector u = Direction();
    start -= u * e;
    end += u * e;
}

void Line3D::Reverse()
{
    Vector s = start;
    start = end;
    end = s;
}

float Line3D::GetPercentAt(Vector p) const
{
    return PercentAt(start, end, p);
}

void Line3D::SetLength(float len)
{
    Vector mid = (start + end) * 0.5f;
    float h = len * 0.5f;
    Vector u = Direction();
    start = mid - u * h;
    end = mid + u * h;
}

void Line3D::SetLength(float len, char which)
{
    // References let one formula serve both ends. With kept (0,0,0), moved (3,4,0) and len 10, l
    // is 5 and moved becomes (6,8,0). Ends that coincide have no direction, so moved stays on
    // kept.
    Vector& kept = which > 0 ? end : start;
    Vector& moved = which > 0 ? start : end;
    Vector v = moved - kept;
    float l = LengthRoot(v.LengthSquared());
    moved = l > 0.0f ? kept + v * (len / l) : kept;
}

Vector Line3D::GetSize() const
{
    auto extent = [](float a, float b) { return std::fmax(a, b) - std::fmin(a, b); };
    return {extent(start.x, end.x), extent(start.y, end.y), extent(start.z, end.z)};
}

// --- Math's forms over ZarnLine ---

ZarnLine Math::ClipLineToRectangle(ZarnLine l, ZarnRect r) const
{
    // l is a by-value copy, so the caller's line is left alone.
    ClipLineToRectangle(l.start, l.end, r);
    return l;
}

bool Math::GetLineEllipseIntersections(ZarnPoint c, ZarnPoint rad, ZarnLine l,
                                       Array<ZarnPoint>& out) const
{
    return GetLineEllipseIntersections(c, rad, l.start, l.end, out);
}
