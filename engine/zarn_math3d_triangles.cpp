// Math and Math3D on triangles in space.
#include <cmath>

#include "engine/zarn_math3d.h"
#include "engine/zarn_math.h"

namespace
{

DVector Cross(DVector const& a, DVector const& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The sign-bit inside test with base corner a: no division; a point off the plane is judged by
// its perpendicular foot; a negative zero counts as negative, so the corners b and c are out.
template <class V>
bool SignBitInside(V p, V a, V b, V c)
{
    V e1 = b - a;
    V e2 = c - a;
    V w = p - a;
    auto dot = [](V const& u, V const& v) { return (u.x * v.x + u.y * v.y) + u.z * v.z; };
    auto A = dot(e1, e1);
    auto B = dot(e1, e2);
    auto C = dot(e2, e2);
    auto D = dot(w, e1);
    auto E = dot(w, e2);
    auto x = D * C - E * B;
    auto y = E * A - D * B;
    auto z = (x + y) - (A * C - B * B);
    return std::signbit(z) && !std::signbit(x) && !std::signbit(y);
}

// β and γ of p in the triangle (n = (b - a) × (c - a)), all three weights within [0, 1]. A flat
// triangle (n = 0) holds no point.
template <class V, class Cross, class Dot>
bool InPrism(V p, V a, V b, V c, Cross cross, Dot dot)
{
    V n = cross(b - a, c - a);
    auto nn = dot(n, n);
    if (nn == 0) return false;
    auto beta = dot(cross(p - a, c - a), n) / nn;
    auto gamma = dot(cross(b - a, p - a), n) / nn;
    auto alpha = 1 - beta - gamma;
    auto in = [](auto v) { return v >= 0 && v <= 1; };
    return in(beta) && in(gamma) && in(alpha);
}

// The unsigned area weights of p, or (0, 0, 0) for a flat triangle.
Vector AreaWeights(Vector p, Vector t0, Vector t1, Vector t2)
{
    float W = LengthRoot(gMath.Cross(t1 - t0, t2 - t0).LengthSquared());
    if (W == 0.0f) return {};
    float W0 = LengthRoot(gMath.Cross(t1 - p, t2 - p).LengthSquared());
    float W1 = LengthRoot(gMath.Cross(t2 - p, t0 - p).LengthSquared());
    float W2 = LengthRoot(gMath.Cross(t0 - p, t1 - p).LengthSquared());
    return {W0 / W, W1 / W, W2 / W};
}

// Nearest to p of the closest points on the three edges; a later edge replaces an earlier one
// only when strictly nearer.
template <class V, class Closest, class Dist>
V NearestEdgePoint(V p, V a, V b, V c, Closest closest, Dist dist)
{
    V best = closest(p, a, b);
    auto bestD = dist(best, p);
    V const ends[2][2] = {{b, c}, {c, a}};
    for (auto const& e : ends)
    {
        V q = closest(p, e[0], e[1]);
        auto d = dist(q, p);
        if (d < bestD) best = q, bestD = d;
    }
    return best;
}

}  // namespace

float GeoSign2D(ZarnPoint const* p, Vector const* a, Vector const* b)
{
    return (p->x - b->x) * (a->y - b->y) - (a->x - b->x) * (p->y - b->y);
}

// --- Math ---

bool Math::IsTriangleDegenerate(Vector a, Vector b, Vector c) const
{
    float s[3] = {LengthRoot((b - a).LengthSquared()), LengthRoot((c - b).LengthSquared()),
                  LengthRoot((a - c).LengthSquared())};
    if (s[0] > s[1]) std::swap(s[0], s[1]);
    if (s[1] > s[2]) std::swap(s[1], s[2]);
    if (s[0] > s[1]) std::swap(s[0], s[1]);
    return s[0] + s[1] <= s[2];
}

bool Math::IsTriangleDegenerate(DVector a, DVector b, DVector c) const
{
    auto side = [](DVector const& u, DVector const& v) {
        double q = (v - u).Dot(v - u);
        return q > 0.0 ? std::sqrt(q) : 0.0;
    };
    double s[3] = {side(a, b), side(b, c), side(c, a)};
    if (s[0] > s[1]) std::swap(s[0], s[1]);
    if (s[1] > s[2]) std::swap(s[1], s[2]);
    if (s[0] > s[1]) std::swap(s[0], s[1]);
    return s[0] + s[1] <= s[2];
}

bool Math::IsTriangleLinear(Vector a, Vector b, Vector c, float eps) const
{
    // The distance from p to the line through u and v (to u when they coincide).
    auto fromLine = [](Vector p, Vector u, Vector v) {
        Vector d = v - u;
        float dd = d.LengthSquared();
        Vector foot = dd == 0.0f ? u : u + d * ((p - u).Dot(d) / dd);
        return LengthRoot((p - foot).LengthSquared());
    };
    return fromLine(a, b, c) < eps || fromLine(b, c, a) < eps;
}

bool Math::IsPointInTriangle(ZarnPoint p, Vector const* a, Vector const* b, Vector const* c) const
{
    bool s1 = GeoSign2D(&p, a, b) < 0.0f;
    bool s2 = GeoSign2D(&p, b, c) < 0.0f;
    if (s1 != s2) return false;
    return s2 == (GeoSign2D(&p, c, a) < 0.0f);
}

bool Math::IsPointInTriangle(Vector p, Vector a, Vector b, Vector c) const
{
    return SignBitInside(p, a, b, c);
}

bool Math::IsPointInTriangle(DVector p, DVector a, DVector b, DVector c) const
{
    return SignBitInside(p, a, b, c);
}

Vector Math::GetFaceNormalUnNormalized(Vector a, Vector b, Vector c) const
{
    return Cross(c - a, b - a);
}

Vector Math::GetFaceNormal(Vector a, Vector b, Vector c) const
{
    return GetFaceNormalUnNormalized(a, b, c).GetNormal();
}

float Math::GetTriangleArea(Vector a, Vector b, Vector c) const
{
    float l1 = LengthRoot((b - a).LengthSquared());
    float l2 = LengthRoot((a - c).LengthSquared());
    float l3 = LengthRoot((c - b).LengthSquared());
    float s = (l1 + l2 + l3) * 0.5f;
    // Rounding can leave a flat triangle's product slightly below zero: its area is 0.
    return LengthRoot(s * (s - l1) * (s - l2) * (s - l3));
}

Vector Math::InterpolateTriangle(Vector p, Vector t0, Vector t1, Vector t2, Vector k0, Vector k1,
                                 Vector k2) const
{
    Vector w = AreaWeights(p, t0, t1, t2);
    return (k0 * w.x + k1 * w.y) + k2 * w.z;
}

Vector Math::GetClosestPointOnTriangle(Vector p, Vector a, Vector b, Vector c) const
{
    if (SignBitInside(p, a, b, c)) return p;
    return NearestEdgePoint(
        p, a, b, c, [this](Vector q, Vector u, Vector v) { return GetClosestPointOnLine(q, u, v); },
        [](Vector q, Vector r) { return (q - r).LengthSquared(); });
}

// --- Math3D ---

bool Math3D::IsPointInTriangleVolume(Vector p, Vector a, Vector b, Vector c) const
{
    return InPrism(
        p, a, b, c, [](Vector u, Vector v) { return gMath.Cross(u, v); },
        [](Vector u, Vector v) { return u.Dot(v); });
}

bool Math3D::IsPointInTriangleVolume(DVector p, DVector a, DVector b, DVector c) const
{
    return InPrism(
        p, a, b, c, [](DVector u, DVector v) { return Cross(u, v); },
        [](DVector u, DVector v) { return u.Dot(v); });
}

Vector Math3D::GetTriangleInterpolations(Vector p, Vector t0, Vector t1, Vector t2) const
{
    return AreaWeights(p, t0, t1, t2);
}

ZarnPoint Math3D::TriangleXYZToUV(Vector p, Vector t0, Vector t1, Vector t2, ZarnPoint uv0,
                                  ZarnPoint uv1, ZarnPoint uv2) const
{
    Vector w = AreaWeights(p, t0, t1, t2);
    return (uv0 * w.x + uv1 * w.y) + uv2 * w.z;
}

ZarnPoint Math3D::TriangleXYZToUV(Vector p, Vertex2D const* tri) const
{
    auto pos = [&](int i) { return Vector(tri[i].x, tri[i].y, tri[i].z); };
    auto uv = [&](int i) { return ZarnPoint(tri[i].u, tri[i].v); };
    return TriangleXYZToUV(p, pos(0), pos(1), pos(2), uv(0), uv(1), uv(2));
}

Vector Math3D::TriangleUVToXYZ(ZarnPoint q, Vector const* t, ZarnPoint const* uv) const
{
    auto cross = [](ZarnPoint a, ZarnPoint b) { return a.x * b.y - a.y * b.x; };
    float S = cross(uv[1] - uv[0], uv[2] - uv[0]);
    if (S == 0.0f) return t[0];  // a flat texture triangle names no point but its first
    float w0 = cross(uv[1] - q, uv[2] - q) / S;
    float w1 = cross(uv[2] - q, uv[0] - q) / S;
    float w2 = cross(uv[0] - q, uv[1] - q) / S;
    return (t[0] * w0 + t[1] * w1) + t[2] * w2;
}

Vector Math3D::TriangleUVToXYZ(ZarnPoint q, Vertex2D const* tri) const
{
    Vector t[3];
    ZarnPoint uv[3];
    for (int i = 0; i < 3; ++i)
    {
        t[i] = Vector(tri[i].x, tri[i].y, tri[i].z);
        uv[i] = ZarnPoint(tri[i].u, tri[i].v);
    }
    return TriangleUVToXYZ(q, t, uv);
}

Vector Math3D::ClosestPointOnTriangle(Vector p, Vector a, Vector b, Vector c) const
{
    Vector n = gMath.Cross(b - a, c - a);
    Vector m = (-n).GetNormal();
    Vector g = ((a + b) + c) / 3.0f;
    Vector q = p - m * (p - g).Dot(m);
    float nn = n.Dot(n);
    if (nn != 0.0f)
    {
        float beta = gMath.Cross(q - a, c - a).Dot(n) / nn;
        float gamma = gMath.Cross(b - a, q - a).Dot(n) / nn;
        float alpha = 1.0f - beta - gamma;
        auto in = [](float v) { return v >= 0.0f && v <= 1.0f; };
        if (in(gamma) && in(alpha) && in(beta)) return q;
    }
    return NearestEdgePoint(
        p, a, b, c,
        [](Vector r, Vector u, Vector v) { return gMath.GetClosestPointOnLine(r, u, v); },
        [](Vector r, Vector s) { return (r - s).LengthSquared(); });
}

DVector Math3D::ClosestPointOnTriangle(DVector p, DVector a, DVector b, DVector c) const
{
    DVector n = Cross(b - a, c - a);
    double nn = n.Dot(n);
    double len = nn > 0.0 ? std::sqrt(nn) : 0.0;
    DVector m = len > 0.0 ? n * (-1.0 / len) : DVector();
    DVector g = ((a + b) + c) * (1.0 / 3.0);
    DVector q = p - m * (p - g).Dot(m);
    if (nn != 0.0)
    {
        double beta = (Cross(q - a, c - a)).Dot(n) / nn;
        double gamma = (Cross(b - a, q - a)).Dot(n) / nn;
        double alpha = 1.0 - beta - gamma;
        auto in = [](double v) { return v >= 0.0 && v <= 1.0; };
        if (in(gamma) && in(alpha) && in(beta)) return q;
    }
    return NearestEdgePoint(
        p, a, b, c,
        [](DVector r, DVector u, DVector v) { return gMath.GetClosestPointOnLine(r, u, v); },
        [](DVector r, DVector s) { return (r - s).Dot(r - s); });
}

namespace
{

// The first point of segment a-b that lies in the triangle, for a segment lying in the
// triangle's plane (unit normal n): the triangle and the segment are seen along the normal's
// largest axis, and the segment is clipped by the three edges' inner sides. False when the
// segment stays outside or the triangle has no area.
template <class V, class F>
bool CoplanarSegmentInTriangle(V a, V b, V t0, V t1, V t2, V n, V& point)
{
    F const ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int const drop = (ax > ay && ax > az) ? 0 : (ay > az ? 1 : 2);
    auto flat = [drop](V const& v, F& u, F& w) {
        u = drop == 0 ? v.y : v.x;
        w = drop == 2 ? v.y : v.z;
    };
    F corners[3][2];
    flat(t0, corners[0][0], corners[0][1]);
    flat(t1, corners[1][0], corners[1][1]);
    flat(t2, corners[2][0], corners[2][1]);
    F au, aw, bu, bw;
    flat(a, au, aw);
    flat(b, bu, bw);
    F const area = (corners[1][0] - corners[0][0]) * (corners[2][1] - corners[0][1]) -
                   (corners[1][1] - corners[0][1]) * (corners[2][0] - corners[0][0]);
    if (area == 0 || !(area == area)) return false;
    F const turn = area > 0 ? F(1) : F(-1);
    F enter = 0, leave = 1;
    for (int k = 0; k < 3; ++k)
    {
        F const* p = corners[k];
        F const* r = corners[(k + 1) % 3];
        // side(x) >= 0 on the triangle's side of the edge p-r; side along the segment is
        // start + t * slope.
        auto side = [&](F u, F w) {
            return turn * ((r[0] - p[0]) * (w - p[1]) - (r[1] - p[1]) * (u - p[0]));
        };
        F const start = side(au, aw);
        F const slope = side(bu, bw) - start;
        if (slope == 0)
        {
            if (start < 0) return false;
            continue;
        }
        F const t = -start / slope;
        if (slope > 0)
            enter = t > enter ? t : enter;
        else
            leave = t < leave ? t : leave;
        if (enter > leave) return false;
    }
    point = enter == 0 ? a : a + (b - a) * enter;
    return true;
}

// The crossing of segment a-b with the plane (centroid g, unit normal n) of the triangle, judged
// by the sign-bit inside test. A segment whose ends both lie in the plane, up to the rounding of
// the plane's point and normal, meets the triangle where it first enters it.
template <class V, class F>
bool SegmentThroughTriangle(V a, V b, V t0, V t1, V t2, V g, V n, V* out)
{
    auto dot = [](V const& u, V const& v) { return (u.x * v.x + u.y * v.y) + u.z * v.z; };
    F scale = 0;
    for (V const* v : {&a, &b, &t0, &t1, &t2})
        scale = std::fmax(scale,
                          std::fmax(std::fabs(v->x), std::fmax(std::fabs(v->y), std::fabs(v->z))));
    F const flat = F(1e-5) * scale;
    F q = dot(n, b - a);
    F m = dot(n, a - g);
    V point;
    if (std::fabs(m) <= flat && std::fabs(dot(n, b - g)) <= flat)
    {
        if (!CoplanarSegmentInTriangle<V, F>(a, b, t0, t1, t2, n, point)) return false;
        if (out) *out = point;
        return true;
    }
    if (static_cast<double>(std::fabs(q)) < 1e-8) return false;
    F t = -m / q;
    if (t < 0 || t > 1 || !(t == t)) return false;
    point = a + (b - a) * t;
    if (!SignBitInside(point, t0, t1, t2)) return false;
    if (out) *out = point;
    return true;
}

}  // namespace

bool Math3D::DoesLineIntersectTriangle(Vector a, Vector b, Vector t0, Vector t1, Vector t2,
                                       Vector* out) const
{
    Vector g = ((t0 + t1) + t2) / 3.0f;
    Vector n = gMath.Cross(t1 - t0, t2 - t0).GetNormal();
    return SegmentThroughTriangle<Vector, float>(a, b, t0, t1, t2, g, n, out);
}

bool Math3D::DoesLineIntersectTriangle(DVector a, DVector b, DVector t0, DVector t1, DVector t2,
                                       DVector* out) const
{
    // The plane passes through single precision, as the float form's does.
    DVector gd = ((t0 + t1) + t2) * (1.0 / 3.0);
    DVector nd = Cross(t1 - t0, t2 - t0);
    double nn = nd.Dot(nd);
    double len = nn > 0.0 ? std::sqrt(nn) : 0.0;
    if (len > 0.0) nd = nd * (1.0 / len);
    DVector g(static_cast<float>(gd.x), static_cast<float>(gd.y), static_cast<float>(gd.z));
    DVector n(static_cast<float>(nd.x), static_cast<float>(nd.y), static_cast<float>(nd.z));
    return SegmentThroughTriangle<DVector, double>(a, b, t0, t1, t2, g, n, out);
}

Vector Math3D::ClosestPointOnTriangleToLine(Vector t0, Vector t1, Vector t2, Vector a,
                                            Vector b) const
{
    ZarnPoint a2(a.x, a.y);
    ZarnPoint b2(b.x, b.y);
    auto score = [&](Vector c) { return gMath.DistanceToLineSquared(ZarnPoint(c.x, c.y), a2, b2); };
    Vector const edges[3][2] = {{t0, t1}, {t1, t2}, {t2, t0}};
    Vector best;
    float bestScore = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        Vector cand = ClosestLineLine(edges[k][0], edges[k][1], a, b, nullptr, nullptr).start;
        float sc = score(cand);
        if (k == 0 || sc < bestScore) best = cand, bestScore = sc;
    }
    return best;
}

Line3D Math3D::GetSharedSeam(Triangle3D const* first, Triangle3D const* second,
                             float tolerance) const
{
    for (int i = 0; i < 3; ++i)
    {
        Line3D e1(first->v[i], first->v[(i + 1) % 3]);
        for (int j = 0; j < 3; ++j)
        {
            Line3D e2(second->v[j], second->v[(j + 1) % 3]);
            if (!(std::fabs(e1.Dir().Dot(e2.Dir())) > 0.9999f)) continue;
            Line3D gap = ClosestLineLine(e1.start, e1.end, e2.start, e2.end, nullptr, nullptr);
            if (gap.LengthSquared() <= tolerance * tolerance) return e1;
        }
    }
    return {};
}

bool Math3D::DoesTriangleIntersectCubeQD(Vector a, Vector b, Vector c,
                                         CubeT<float> const& cube) const
{
    // The triangle's bounding box, corner by corner (a corner at the origin counts as well).
    Vector lo(std::fmin(std::fmin(a.x, b.x), c.x), std::fmin(std::fmin(a.y, b.y), c.y),
              std::fmin(std::fmin(a.z, b.z), c.z));
    Vector hi(std::fmax(std::fmax(a.x, b.x), c.x), std::fmax(std::fmax(a.y, b.y), c.y),
              std::fmax(std::fmax(a.z, b.z), c.z));
    CubeT<float> box(lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    return cube.x < box.x + box.xsize && cube.y < box.y + box.ysize && cube.z < box.z + box.zsize &&
           box.x < cube.x + cube.xsize && box.y < cube.y + cube.ysize &&
           box.z < cube.z + cube.zsize;
}
