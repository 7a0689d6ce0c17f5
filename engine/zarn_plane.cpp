// Plane: comparisons, the plane's frame, projection and surface vectors.
#include "engine/zarn_plane.h"

#include <cmath>

#include "engine/zarn_math3d.h"

namespace
{

// Rounded half away from zero to a multiple of grid.
float Snap(float value, float grid)
{
    // Dividing first makes the grid step one unit. With grid 0.5, 1.25 becomes 2.5, rounds to 3
    // and returns as 1.5; -1.25 gives -1.5. A grid of 0 would divide by zero, so the caller tests
    // for it.
    float g = value / grid;
    g = g > 0.0f ? std::floor(g + 0.5f) : std::ceil(g - 0.5f);
    return g * grid;
}

// The normal test of the comparisons, then this plane's point within tol of the other plane.
bool Close(Plane const& a, Plane const& o, float tol)
{
    // Only a's point is measured, against o's normal and d, so swapping the planes can change the
    // answer. The result is a true distance only while o's normal has unit length.
    float dist = ((o.normal.x * a.point.x + o.normal.y * a.point.y) + o.normal.z * a.point.z) + o.d;
    return std::fabs(dist) <= tol;
}

float NormalDot(Plane const& a, Plane const& o)
{
    return (a.normal.x * o.normal.x + a.normal.y * o.normal.y) + a.normal.z * o.normal.z;
}

}  // namespace

bool Plane::IsSame(Plane const& o, float tol) const
{
    return NormalDot(*this, o) >= 1.0f - gMath.mEpsilon && Close(*this, o, tol);
}

bool Plane::IsCoplanar(Plane const& o, float tol) const
{
    return std::fabs(NormalDot(*this, o)) >= 1.0f - gMath.mEpsilon && Close(*this, o, tol);
}

bool Plane::IsOpposite(Plane const& o, float tol) const
{
    return NormalDot(*this, o) < gMath.mEpsilon - 1.0f && Close(*this, o, tol);
}

Matrix Plane::ToFrame() const
{
    Matrix r;
    r.VectorToVector(normal, Vector(0.0f, 0.0f, 1.0f), true);
    return r;
}

Matrix Plane::FromFrame() const
{
    Matrix r;
    r.VectorToVector(Vector(0.0f, 0.0f, 1.0f), normal, true);
    return r;
}

Vector Plane::Planify(Vector p) const
{
    Matrix r = ToFrame();
    Vector q = p - point;
    r.ProcessPoints(&q, 1);
    return q;
}

Vector Plane::PlanifyN(Vector v) const
{
    ToFrame().ProcessPoints(&v, 1);
    return v;
}

Vector Plane::UnPlanify(Vector p) const
{
    FromFrame().ProcessPoints(&p, 1);
    return p + point;
}

Vector Plane::UnPlanifyN(Vector v) const
{
    FromFrame().ProcessPoints(&v, 1);
    return v;
}

void Plane::Planify(Vector* p, int n) const
{
    if (n <= 0) return;
    // One rotation serves the whole run. Subtracting point must come first because the rotation
    // turns about the origin; UnPlanify reverses both steps, turning first and adding point last.
    Matrix r = ToFrame();
    for (int i = 0; i < n; ++i)
    {
        p[i] -= point;
        r.ProcessPoints(&p[i], 1);
    }
}

void Plane::UnPlanify(Vector* p, int n) const
{
    if (n <= 0) return;
    Matrix r = FromFrame();
    for (int i = 0; i < n; ++i)
    {
        r.ProcessPoints(&p[i], 1);
        p[i] += point;
    }
}

void Plane::Planify(Array<Vector>& a) const
{
    Planify(a.Data(), a.Size());
}

void Plane::UnPlanify(Array<Vector>& a) const
{
    UnPlanify(a.Data(), a.Size());
}

void Plane::UnPlanify(Array<ZarnPoint>& in, Array<Vector>& out) const
{
    out.Reset();
    out.GuaranteeSize(in.Size(), false);
    Matrix r = FromFrame();
    for (int i = 0; i < in.Size(); ++i)
    {
        Vector p(in[i].x, in[i].y, 0.0f);
        r.ProcessPoints(&p, 1);
        out[i] = p + point;
    }
}

void Plane::Planify(Array<Vector>& in, Array<ZarnPoint>& out, float grid) const
{
    out.ForceSize(in.Size());
    Matrix r = ToFrame();
    for (int i = 0; i < in.Size() && i < out.Size(); ++i)
    {
        Vector p = in[i] - point;
        r.ProcessPoints(&p, 1);
        // Dropping z loses the height, so UnPlanify would return the point's foot on the plane.
        // Snapping works in the plane's frame, where the grid starts at point.
        ZarnPoint q(p.x, p.y);
        if (grid != 0.0f) q = ZarnPoint(Snap(q.x, grid), Snap(q.y, grid));
        out[i] = q;
    }
}

Vector Plane::ProjectOnto(Vector v) const
{
    float nn = normal.Dot(normal);
    if (nn == 0.0f) return v;  // no normal: nothing to remove
    // Dividing by the squared length allows a normal that is not unit: with normal (0, 0, 2) and v
    // (1, 2, 3), 6 / 4 = 1.5 removes (0, 0, 3), leaving (1, 2, 0).
    return v - normal * (normal.Dot(v) / nn);
}

bool Plane::GetSurfaceVectors(Vector& u, Vector& v) const
{
    Vector h(1.0f, 0.0f, 0.0f);
    // h must not run along the normal, or both points projected below would coincide and u would
    // have no direction.
    if (std::fabs(normal.Dot(h)) >= 0.99999f)
    {
        h = Vector(0.0f, 1.0f, 0.0f);
        if (std::fabs(normal.Dot(h)) >= 0.99999f) h = Vector(0.0f, 0.0f, 1.0f);
    }
    Vector a = point - h;
    Vector b = point + h;
    Vector p1;
    Vector p2;
    // Sliding both points along the normal onto the plane leaves twice h's in-plane part between
    // them. For normal (0, 0, 1) that is (2, 0, 0), so u is (1, 0, 0) and v (0, 1, 0).
    gMath.DoesInfiniteLineIntersectPlane(b, b + normal, *this, &p1);
    gMath.DoesInfiniteLineIntersectPlane(a, a + normal, *this, &p2);
    u = (p1 - p2).GetNormal();
    Matrix m;
    m.RotateAroundAxis3D(normal, 90.0f);
    v = u;
    m.ProcessPoints(&v, 1);
    return true;
}
