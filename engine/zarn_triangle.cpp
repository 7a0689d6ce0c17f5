// Triangle, Triangle3D and Triangle3DPtr.
#include "engine/zarn_triangle.h"

#include <cmath>

#include "engine/zarn_math3d.h"

namespace
{

// The hypotenuse rule over the squared edge lengths G = |b - a|², E = |c - b|², L = |c - a|²:
// 0 for (a, b), 1 for (b, c), 2 for (c, a).
int HypotenuseIndex(float g, float e, float l)
{
    // Squared lengths order the same way as the lengths, so no roots are needed: 25, 9 and 16 pass
    // this first test and choose (a, b).
    if (e < g && l < g) return 0;
    if (g < e && l < e) return 1;
    return 2;
}

template <class P>
float Squared(P const& a, P const& b)
{
    return (b - a).LengthSquared();
}

}  // namespace

// --- Triangle ---

bool Triangle::IsSharedVertex(Triangle const* other) const
{
    for (ZarnPoint const& p : v)
        for (ZarnPoint const& q : other->v)
            if (p == q) return true;
    return false;
}

bool Triangle::IsSharedEdge(Triangle const* other, ZarnLine* edge) const
{
    int found[2];
    int n = 0;
    // Testing n in both loops stops the scan at the second match, which keeps found within its two
    // slots.
    for (int i = 0; i < 3 && n < 2; ++i)
        for (int j = 0; j < 3 && n < 2; ++j)
            if (v[i] == other->v[j]) found[n++] = i;
    if (n < 2) return false;
    if (edge) *edge = ZarnLine(v[found[0]], v[found[1]]);
    return true;
}

bool Triangle::ContainsPoint(ZarnPoint p) const
{
    return gMath.IsPointInTriangle(p, v[0], v[1], v[2]);
}

ZarnRect Triangle::GetBoundingRect() const
{
    float x0 = std::fmin(std::fmin(v[0].x, v[1].x), v[2].x);
    float y0 = std::fmin(std::fmin(v[0].y, v[1].y), v[2].y);
    float x1 = std::fmax(std::fmax(v[0].x, v[1].x), v[2].x);
    float y1 = std::fmax(std::fmax(v[0].y, v[1].y), v[2].y);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Triangle::IsDegenerate() const
{
    return gMath.IsTriangleDegenerate(v[0], v[1], v[2]);
}

ZarnLine Triangle::GetHypotenuse() const
{
    int h = HypotenuseIndex(Squared(v[0], v[1]), Squared(v[1], v[2]), Squared(v[0], v[2]));
    // Edge h starts at vertex h; the modulo wraps edge 2 back to vertex 0, giving (c, a).
    return {v[h], v[(h + 1) % 3]};
}

// --- Triangle3D and Triangle3DPtr ---

template <class Base>
ZarnRect Triangle3DOps<Base>::GetBoundingXYRect() const
{
    return Triangle(V(0), V(1), V(2)).GetBoundingRect();
}

template <class Base>
AABBRect Triangle3DOps<Base>::GetBoundingXYRectAABB() const
{
    ZarnRect r = GetBoundingXYRect();
    // The far corner is rebuilt from the size, so rounding can move it slightly from the largest
    // vertex coordinate.
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

template <class Base>
CubeT<float> Triangle3DOps<Base>::GetBoundingCube() const
{
    return CubeT<float>(V(0), V(1), V(2));
}

template <class Base>
Line3D Triangle3DOps<Base>::GetHypotenuse() const
{
    int h = HypotenuseIndex(Squared(V(0), V(1)), Squared(V(1), V(2)), Squared(V(0), V(2)));
    return {V(h), V((h + 1) % 3)};
}

template <class Base>
void Triangle3DOps<Base>::GetLegs(Array<Line3D>& out, bool flag) const
{
    Vector const& a = V(0);
    Vector const& b = V(1);
    Vector const& c = V(2);
    float g = Squared(a, b);
    float e = Squared(b, c);
    float l = Squared(a, c);
    bool wrote = true;
    if (g > e && g > l)
        out[1] = Line3D(b, c), out[0] = Line3D(c, a);
    else if (e > g && e > l)
        out[1] = Line3D(a, b), out[0] = Line3D(c, a);
    else if (g < l && e < l)
        out[1] = Line3D(a, b), out[0] = Line3D(b, c);
    else
        wrote = false;
    // With a tie for the longest edge, out keeps its earlier contents, and the caller gets no
    // other sign of it.
    if (!wrote) return;
    auto near = [](Vector const& p, Vector const& q) {
        return std::fabs(p.x - q.x) <= gPrettyCloseNumber &&
               std::fabs(p.y - q.y) <= gPrettyCloseNumber &&
               std::fabs(p.z - q.z) <= gPrettyCloseNumber;
    };
    // Both legs keep the winding a, b, c, so they always chain at the vertex they share. With (a,
    // b) longest, out[1] = (b, c) ends at c where out[0] = (c, a) starts; that suits flag true,
    // while flag false swaps them.
    bool swap = flag ? near(out[0].end, out[1].start) : near(out[1].end, out[0].start);
    if (swap)
    {
        Line3D t = out[0];
        out[0] = out[1];
        out[1] = t;
    }
}

template <class Base>
Vector Triangle3DOps<Base>::GetOrthoCenter() const
{
    Vector const& a = V(0);
    Vector const& b = V(1);
    Vector const& c = V(2);
    // Here p is the foot of the altitude from a, and q that from b; two altitudes fix the point.
    // In an obtuse triangle it lies beyond these segments, so they do not cross.
    Vector p = gMath.ClosestPointOnInfiniteLine(a, b, c);
    Vector q = gMath.ClosestPointOnInfiniteLine(b, c, a);
    Vector result;
    gMath.GetLineIntersection(a, p, b, q, &result);
    return result;
}

template <class Base>
bool Triangle3DOps<Base>::IsDegenerate() const
{
    return gMath.IsTriangleDegenerate(V(0), V(1), V(2));
}

void Triangle3D::Expand(float amount)
{
    // The centroid is taken before the loop, since moving a vertex would shift it for the later
    // ones.
    Vector m = ((v[0] + v[1]) + v[2]) / 3.0f;
    for (Vector& p : v)
    {
        Vector d = p - m;
        float s = d.LengthSquared();
        float len = s > 0.0f ? std::sqrt(s) : 0.0f;
        float factor = len > 0.0f ? amount / len : 0.0f;
        // Each vertex moves by a fixed distance, not a scale: 3 units from m with amount 2, the
        // factor is 2/3 and it ends 5 away. A negative amount pulls it inward.
        p = p + d * factor;
    }
}

// The header declares these instantiations extern and the member bodies live here, so another Base
// needs its own line or its calls will not link.
template struct Triangle3DOps<Triangle3D>;
template struct Triangle3DOps<Triangle3DPtr>;
