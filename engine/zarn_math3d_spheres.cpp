// Math and Math3D on circles, spheres, cylinders and rounded cones in space.
#include <cmath>

#include "engine/zarn_math3d.h"
#include "engine/zarn_math.h"

namespace
{

// The circle through three points: false when they are (nearly) collinear.
bool Circle3(Vector a, Vector b, Vector c, Vector* centre, float* radius, Vector* normal)
{
    // Both edges start at a, so the length of n is twice the triangle's area and its direction
    // follows the order a, b, c.
    Vector u = b - a;
    Vector v = c - a;
    Vector n = gMath.Cross(u, v);
    float nn = n.LengthSquared();
    // Returns before any output is written, so callers keep the values they set beforehand. Past
    // this point nn is a usable divisor.
    if (static_cast<double>(nn) < 1e-13) return false;
    if (centre)
    {
        // The centre as an offset from a in the triangle's plane. With a at the origin, b = (2, 0,
        // 0) and c = (0, 2, 0), nn is 16, num is (32, 32, 0) and the centre is (1, 1, 0).
        Vector num =
            u * (v.LengthSquared() * u.Dot(u - v)) + v * (u.LengthSquared() * v.Dot(v - u));
        *centre = a + num / (2.0f * nn);
    }
    if (radius)
    {
        // Radius = product of the sides / (4 · area), kept squared until the end. The same
        // triangle gives 4 · 8 · 4 / 64 = 2, so the radius is √2.
        float sides = ((b - a).LengthSquared() * (c - b).LengthSquared()) * (a - c).LengthSquared();
        *radius = LengthRoot(sides / (4.0f * nn));
    }
    if (normal) *normal = n / std::sqrt(nn);
    return true;
}

// The parameter t in [0, 1] of the point of A-B nearest to s (0 when A and B coincide), and
// that point.
float ConeParameter(Vector s, Vector A, Vector B, Vector& k)
{
    Vector d = B - A;
    float dd = d.LengthSquared();
    float t = dd > 0.0f ? (s - A).Dot(d) / dd : 0.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    // A NaN passes both clamps unchanged; only this self-comparison catches it.
    if (!(t == t)) t = 0.0f;
    k = A + d * t;
    return t;
}

// The crossings P - s and P + s (s = √D) that lie in [0, 1], through point(t). True when D >= 0.
template <class PointAt>
bool QuadraticCrossings(float P, float Q, Array<Vector>& out, PointAt point)
{
    // P and Q belong to t² - 2Pt + Q = 0. Points are appended nearer first, and the caller must
    // empty out beforehand.
    float D = P * P - Q;
    if (!(D >= 0.0f)) return false;
    float s = std::sqrt(D);
    float near = P - s;
    if (near >= 0.0f && near <= 1.0f) out.Add(point(near));
    // A tangent line has one double root, which is added only once.
    if (D != 0.0f)
    {
        float far = P + s;
        if (far >= 0.0f && far <= 1.0f) out.Add(point(far));
    }
    // Still true when both roots fall outside [0, 1], so out may be empty.
    return true;
}

}  // namespace

Vector Math::GetCircleCenter(Vector a, Vector b, Vector c) const
{
    // Stays a when the points are collinear, as Circle3 then writes nothing; GetCircleRadius falls
    // back to 0 in the same way.
    Vector centre = a;
    Circle3(a, b, c, &centre, nullptr, nullptr);
    return centre;
}

float Math::GetCircleRadius(Vector a, Vector b, Vector c) const
{
    float r = 0.0f;
    Circle3(a, b, c, nullptr, &r, nullptr);
    return r;
}

Vector Math::GetCircleNormal(Vector a, Vector b, Vector c) const
{
    Vector n;
    Circle3(a, b, c, nullptr, nullptr, &n);
    return n;
}

bool Math::GetCircleInfo(Vector a, Vector b, Vector c, Vector* centre, float* radius,
                         Vector* normal) const
{
    return Circle3(a, b, c, centre, radius, normal);
}

bool Math::IsPointInSphere(Vector p, Vector c, float r) const
{
    // Strict: a point on the surface is outside, whereas DoesLineIntersectSphere counts touching.
    return r * r > (p - c).LengthSquared();
}

float Math::IntersectRaySphere(Vector o, Vector dir, Vector c, float r) const
{
    Vector Q = c - o;
    float L = Q.Length();
    // dir must have unit length, so that e is the distance along the ray to the point nearest c.
    // With c 5 ahead and r = 2, d is 4 and the result is 5 - 2 = 3. An origin inside the sphere,
    // or past it, gives a negative result.
    float e = Q.Dot(dir);
    float d = r * r + (e * e - L * L);
    if (d < 0.0f) return -1.0f;
    return e - std::sqrt(d);
}

bool Math::DoesLineIntersectSphere(Vector a, Vector b, Vector c, float r) const
{
    Vector d = b - a;
    Vector u = d.GetNormal();
    float s = (c - a).Dot(u);
    // Comparing squares is sound because a negative s is already handled. A zero-length segment
    // has s = 0 and uses a.
    Vector nearest = s < 0.0f ? a : (s * s > d.LengthSquared() ? b : a + u * s);
    return r * r >= (nearest - c).LengthSquared();
}

bool Math3D::GetLineSphereIntersections(Vector c, float r, Vector a, Vector b,
                                        Array<Vector>& out) const
{
    out.Reset();
    Vector d = b - a;
    float dd = d.LengthSquared();
    if (dd == 0.0f) return false;  // a zero-length segment has no line to meet the sphere
    // |a + d·t - c|² = r² divided by dd. For a segment from x = 0 to x = 10, c at x = 5 and r = 2:
    // P = 0.5, Q = 0.21, D = 0.04, so t is 0.3 and 0.7.
    float P = d.Dot(c - a) / dd;
    float Q = ((c - a).LengthSquared() - r * r) / dd;
    return QuadraticCrossings(P, Q, out, [&](float t) { return a + d * t; });
}

bool Math3D::GetLineCylinderIntersections(Vector base, Vector axis, float r, Vector a, Vector b,
                                          Array<Vector>& out) const
{
    if (axis.LengthSquared() != 1.0f) axis.Normalize();
    Matrix M;
    // An axis already along -z needs no turn, and M stays as constructed.
    if (!(-axis.z >= 1.0f))
    {
        M.VectorToVector(axis, Vector(0.0f, 0.0f, -1.0f), true);
        M.mData.m[3][0] -= base.x;
        M.mData.m[3][1] -= base.y;
        M.mData.m[3][2] -= base.z;
    }
    // base goes through the same M as a and b, since only their differences are used below. With
    // the axis along z, the cylinder becomes a circle in x-y.
    Vector pts[3] = {a, b, base};
    M.ProcessPoints(pts, 3);
    out.Reset();
    Vector a2 = pts[0];
    Vector d = pts[1] - pts[0];
    ZarnPoint o(d.x, d.y);
    ZarnPoint l(pts[2].x - a2.x, pts[2].y - a2.y);
    float oo = o.LengthSquared();
    // Along the axis (to within the rounding of the turn onto z) the side is never crossed at
    // a single point.
    if (!(oo > d.LengthSquared() * 1e-12f)) return false;
    float P = o.Dot(l) / oo;
    float Q = (l.LengthSquared() - r * r) / oo;
    if (!QuadraticCrossings(P, Q, out, [&](float t) { return a2 + d * t; })) return false;
    Matrix back = M;
    back.Invert();
    // Each point in out is still in the turned space. The Reset above ensures that no earlier
    // points are moved with them.
    back.ProcessPoints(out.Data(), out.Size());
    return true;
}

bool Math3D::DoesCylinderIntersectTriangle(Vector a, Vector b, float r, Vector t0, Vector t1,
                                           Vector t2) const
{
    // Needed besides the edge tests: a thin capsule can pierce the middle of a large triangle far
    // from its edges.
    if (DoesLineIntersectTriangle(a, b, t0, t1, t2, nullptr)) return true;
    Vector const edges[3][2] = {{t0, t1}, {t1, t2}, {t2, t0}};
    for (auto const& e : edges)
        if (ClosestLineLine(a, b, e[0], e[1], nullptr, nullptr).LengthSquared() <= r * r)
            return true;
    return false;
}

bool Math3D::DoesSphereIntersectRoundedCone(Vector s, float sr, Vector A, float ra, Vector B,
                                            float rb) const
{
    Vector k;
    float t = ConeParameter(s, A, B, k);
    // The cone's radius at k is blended from ra to rb. With ra = 1, rb = 3, t = 0.5 and sr = 1,
    // reach is 3. Exact touching is no hit.
    float reach = sr + ra + (rb - ra) * t;
    return (s - k).LengthSquared() < reach * reach;
}

float Math3D::DistanceToRoundedCone(Vector p, Vector A, float ra, Vector B, float rb) const
{
    Vector k;
    float t = ConeParameter(p, A, B, k);
    // Measured from k, the axis point nearest to p; negative when p is closer to k than the
    // blended radius.
    return (p - k).Length() - ra - (rb - ra) * t;
}
