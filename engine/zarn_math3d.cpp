// Math and Math3D in space: distances, closest points, line crossings, planes, the sphere of
// points and the crossing of two segments seen in a plane.
#include "engine/zarn_math3d.h"
#include "engine/zarn_math.h"

#include <bit>
#include <cmath>

Math3D gMath3D;

namespace
{

DVector Normalized(DVector v, double& length)
{
    double s = v.Dot(v);
    length = s > 0.0 ? std::sqrt(s) : 0.0;
    return length > 0.0 ? v * (1.0 / length) : DVector();
}

// Rounded half away from zero to a multiple of 1e-5.
float Math3dRoundToHundredThousandth(float v)
{
    float scaled = v / 0.00001f;
    float whole = scaled > 0.0f ? std::floor(scaled + 0.5f) : std::ceil(scaled - 0.5f);
    return whole * 0.00001f;
}

// The segment, ray or line a-b against the plane. kind: 0 segment, 1 ray, 2 line. A line lying
// in the plane (parallel, and a on it) reports the plane's point.
template <class V, class F>
bool LinePlane(V a, V b, Plane const& pl, V* out, int kind)
{
    V n(pl.normal.x, pl.normal.y, pl.normal.z);
    V P(pl.point.x, pl.point.y, pl.point.z);
    V d = b - a;
    V ap = a - P;
    F q = (d.x * n.x + d.y * n.y) + d.z * n.z;
    F m = (ap.x * n.x + ap.y * n.y) + ap.z * n.z;
    if (static_cast<double>(std::fabs(q)) < 1e-8)
    {
        if (m != 0) return false;
        if (out) *out = P;
        return true;
    }
    F t = -m / q;
    bool hit = kind == 2 || (kind == 1 ? t >= 0 : (t >= 0 && t <= 1));
    if (hit && out) *out = a + d * t;
    return hit;
}

}  // namespace

// --- Math: products, closest points, line crossings ---

bool Math::IsCCW(Vector a, Vector b, Vector c, Vector v) const
{
    Vector n = Cross(b - a, c - a).GetNormal();
    return (a - v).Dot(n) > 0.0f;
}

Vector Math::GetClosestPointOnLine(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    float dd = d.LengthSquared();
    if (dd == 0.0f) return a;  // a zero-length segment is its first point
    float k = (p - a).Dot(d);
    if (k < 0.0f) return a;
    if (k > dd) return b;
    return a + d * (k / dd);
}

DVector Math::GetClosestPointOnLine(DVector p, DVector a, DVector b) const
{
    double len;
    DVector u = Normalized(b - a, len);
    double s = (p - a).Dot(u);
    if (s < 0.0) return a;
    if (s > len) return b;
    return a + u * s;
}

Vector Math::ClosestPointOnInfiniteLine(Vector p, Vector a, Vector b) const
{
    Vector u = (b - a).GetNormal();
    return a + u * (p - a).Dot(u);
}

Vector Math::ClosestPointToAxis(Vector p, Vector o, Vector axis) const
{
    return o + axis * (p - o).Dot(axis);
}

float Math::GetClosestPointOnLinePercent(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    float len = d.Length();
    if (len == 0.0f) return 0.0f;  // a zero-length segment: its only point
    Vector u = d.GetNormal();
    float s = (p - a).Dot(u);
    if (s < 0.0f) s = 0.0f;
    if (s > len) s = len;
    return s / len;
}

float Math::GetClosestPointOnInfiniteLinePercent(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    float len = d.Length();
    if (len == 0.0f) return 0.0f;
    return (p - a).Dot(d.GetNormal()) / len;
}

double Math::GetClosestPointOnInfiniteLinePercent(DVector p, DVector a, DVector b) const
{
    double len;
    DVector u = Normalized(b - a, len);
    if (len == 0.0) return 0.0;
    return (p - a).Dot(u) / len;
}

double Math::GetClosestPointOnInfiniteLinePercentD(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    Vector w = p - a;
    return GetClosestPointOnInfiniteLinePercent(DVector(w.x, w.y, w.z), DVector(),
                                                DVector(d.x, d.y, d.z));
}

namespace
{

// The parameter t along a-b of the crossing of the lines a-b and c-d: false when they are not
// coplanar (w·m not exactly 0) or parallel (no single crossing).
bool LineCrossing(Vector a, Vector b, Vector c, Vector d, float& t)
{
    Vector u = b - a;
    Vector v = d - c;
    Vector w = c - a;
    Vector m = gMath.Cross(u, v);
    if (w.Dot(m) != 0.0f) return false;
    float mm = m.LengthSquared();
    if (mm == 0.0f) return false;
    t = gMath.Cross(w, v).Dot(m) / mm;
    return true;
}

}  // namespace

bool Math::GetLineIntersection(Vector a, Vector b, Vector c, Vector d, Vector* out) const
{
    float t;
    if (!LineCrossing(a, b, c, d, t) || !(t >= 0.0f && t <= 1.0f)) return false;
    if (out) *out = a + (b - a) * t;
    return true;
}

bool Math::GetInfiniteLineIntersection(Vector a, Vector b, Vector c, Vector d, Vector* out) const
{
    float t;
    if (!LineCrossing(a, b, c, d, t)) return false;
    if (out) *out = a + (b - a) * t;
    return true;
}

float Math::IntersectRayPlane(Vector o, Vector dir, Vector P, Vector n) const
{
    float q = dir.Dot(n);
    if (q == 0.0f) return -1.0f;
    return (P.Dot(n) - o.Dot(n)) / q;
}

bool Math::IntersectRayPlane(Vector o, Vector dir, Vector P, Vector n, float& t) const
{
    float q = dir.Dot(n);
    if (q == 0.0f) return false;
    t = (P.Dot(n) - o.Dot(n)) / q;
    return true;
}

int Math::ClassifyPoint(Vector p, Vector P, Vector n) const
{
    float e = (P - p).Dot(n);
    if (e > 0.0005f) return -1;
    if (e < -0.0005f) return 1;
    return 0;
}

bool Math::DoesLineIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const
{
    return LinePlane<Vector, float>(a, b, pl, out, 0);
}

bool Math::DoesLineIntersectPlane(DVector a, DVector b, Plane const& pl, DVector* out) const
{
    return LinePlane<DVector, double>(a, b, pl, out, 0);
}

bool Math::DoesRayIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const
{
    return LinePlane<Vector, float>(a, b, pl, out, 1);
}

bool Math::DoesInfiniteLineIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const
{
    return LinePlane<Vector, float>(a, b, pl, out, 2);
}

// --- Math3D ---

float Math3D::DistanceToLineSquared(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    float k = (p - a).Dot(d);
    float dd = d.LengthSquared();
    if (k <= 0.0f) return (p - a).LengthSquared();
    if (k >= dd) return (p - b).LengthSquared();
    return (p - (a + d * (k / dd))).LengthSquared();
}

float Math3D::DistanceToLine(Vector p, Vector a, Vector b) const
{
    return LengthRoot(DistanceToLineSquared(p, a, b));
}

float Math3D::DistanceToInfiniteLineSquared(Vector p, Vector a, Vector b) const
{
    Vector d = b - a;
    float dd = d.LengthSquared();
    if (dd == 0.0f) return (p - a).LengthSquared();  // the line is the point a
    float k = (p - a).Dot(d);
    return (p - (a + d * (k / dd))).LengthSquared();
}

Line3D Math3D::ClosestLineLine(Vector p0, Vector p1, Vector q0, Vector q1, float* s, float* t) const
{
    Vector u = p1 - p0;
    Vector v = q1 - q0;
    Vector w = p0 - q0;
    float A = u.Dot(u);
    float B = u.Dot(v);
    float C = v.Dot(v);
    float E = u.Dot(w);
    float F = v.Dot(w);
    float G = A * C - B * B;
    float sN, sD = G, tN, tD = G;
    if (G < 1e-15f)
    {
        sN = 0.0f, sD = 1.0f, tN = F, tD = C;
    }
    else
    {
        sN = B * F - C * E;
        tN = A * F - B * E;
        if (sN < 0.0f)
            sN = 0.0f, tN = F, tD = C;
        else if (sN > sD)
            sN = sD, tN = F + B, tD = C;
    }
    // sN for an edge of t, from the numerator -E (t = 0) or -E + B (t = 1).
    auto edge = [&](float num) {
        if (num < 0.0f)
            sN = 0.0f;
        else if (num > A)
            sN = sD;
        else
            sN = num, sD = A;
    };
    if (tN < 0.0f)
    {
        tN = 0.0f;
        edge(-E);
    }
    else if (tN > tD)
    {
        tN = tD;
        edge(-E + B);
    }
    float sc = std::fabs(sN) < 1e-15f ? 0.0f : sN / sD;
    float tc = std::fabs(tN) < 1e-15f ? 0.0f : tN / tD;
    if (!std::isfinite(sc)) sc = 0.0f;  // a zero divisor on a zero-length segment
    if (!std::isfinite(tc)) tc = 0.0f;
    if (G <= 1e-3f * (A * C))
    {
        // Nearly parallel: G is then mostly rounding, and the pair above may be no nearest
        // pair. Each end against the other segment is tried too; a strictly nearer pair wins.
        auto foot = [](Vector x, Vector from, Vector along, float squared) {
            if (!(squared > 0.0f)) return 0.0f;
            float k = (x - from).Dot(along) / squared;
            return k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : (std::isfinite(k) ? k : 0.0f));
        };
        float best = ((p0 + u * sc) - (q0 + v * tc)).LengthSquared();
        auto tryPair = [&](float sTry, float tTry) {
            float d = ((p0 + u * sTry) - (q0 + v * tTry)).LengthSquared();
            if (d < best) best = d, sc = sTry, tc = tTry;
        };
        tryPair(0.0f, foot(p0, q0, v, C));
        tryPair(1.0f, foot(p1, q0, v, C));
        tryPair(foot(q0, p0, u, A), 0.0f);
        tryPair(foot(q1, p0, u, A), 1.0f);
    }
    if (s) *s = sc;
    if (t) *t = tc;
    return {p0 + u * sc, q0 + v * tc};
}

bool Math3D::GetSpherePlaneIntersection(Vector c, float r, Plane const& pl, Vector* centre,
                                        float* radius) const
{
    float h = c.Dot(pl.normal) + pl.d;
    Vector q = c - pl.normal * h;
    float e = (q - c).LengthSquared();
    if (!(e <= r * r)) return false;
    if (centre && radius)
    {
        *centre = q;
        *radius = LengthRoot(r * r - e);
    }
    return true;
}

float Math3D::GetAngleBetweenVectors(Vector a, Vector b, Vector axis) const
{
    return atan2f(gMath.Cross(a, b).Dot(axis), a.Dot(b)) * 180.0f / gMath.mPI;
}

void Math3D::MakeSphere(float count, float radius, Array<Vector>& out) const
{
    // Counts beyond any array (and NaN) make no points.
    bool usable = count > 0.0f && count < 2147483520.0f;
    out.ForceSize(usable ? static_cast<int>(count) : 0);
    if (!usable) return;
    float step = gMath.mPI * 0.763932f;
    float k = 2.0f / count;
    for (int i = 0; static_cast<float>(i) < count; ++i)
    {
        float y = (k * static_cast<float>(i) - 1.0f) + k * 0.5f;
        float sn;
        float cs;
        sincosf(static_cast<float>(i) * step, &sn, &cs);
        // A fractional count lets the last y reach 1 or beyond: that point is the pole.
        float rest = 1.0f - y * y;
        Vector p = rest > 0.0f ? Vector(cs, y / std::sqrt(rest), sn) : Vector(0.0f, y, 0.0f);
        out[i] = p.GetNormal() * radius;
    }
}

Vector Math3D::GetPlanarLineIntersection(Plane const& pl, Vector a, Vector b, Vector c,
                                         Vector d) const
{
    Matrix r = pl.ToFrame();
    Vector pts[4] = {a, b, c, d};
    r.ProcessPoints(pts, 4);
    ZarnPoint A(pts[0].x, pts[0].y);
    ZarnPoint B(pts[1].x, pts[1].y);
    ZarnPoint C(pts[2].x, pts[2].y);
    ZarnPoint D(pts[3].x, pts[3].y);
    auto cross = [](ZarnPoint p, ZarnPoint q) { return p.x * q.y - p.y * q.x; };
    ZarnPoint rv = B - A;
    ZarnPoint sv = D - C;
    float den = cross(rv, sv);
    float t = Math3dRoundToHundredThousandth(cross(C - A, sv) / den);
    float u = Math3dRoundToHundredThousandth(cross(C - A, rv) / den);
    if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) return a + (b - a) * t;
    float nan = std::bit_cast<float>(0x7FC00000u);
    return {nan, nan, nan};
}
