// Plane: a point, a normal and the constant d of the signed distance (normal·p) + d.
//
// A consistent plane has d = -(normal·point) and a unit normal; the comparisons expect that.
// (A view frustum keeps its plane coefficients in point and uses none of the operations here.)
// Copied by value; zero when default-constructed.
//
// The frame operations map points into the plane's own frame: the rotation R that turns the
// normal into +z (Matrix::VectorToVector(normal, (0, 0, 1), true) on the identity), applied to
// p - point, so a planified z is the height above the plane along the unit normal. R is built
// on every call, never stored. UnPlanify is the inverse, through the rotation from +z back to
// the normal.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"

class Matrix;

class Plane
{
public:
    Vector point;
    Vector normal;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(Vector p, Vector n, float pd) : point(p), normal(n), d(pd) {}
    // The plane through p with normal n (used as given) and d = -(n·p).
    static Plane Through(Vector p, Vector n) { return {p, n, -n.Dot(p)}; }

    // Signed distance (normal·p) + d.
    float Distance(Vector p) const { return normal.Dot(p) + d; }

    // Normals alike within 2^-20 (IsSame), alike or opposite (IsCoplanar), opposite (IsOpposite),
    // and this plane's point within tol of the other plane.
    bool IsSame(Plane const& o, float tol) const;
    bool IsCoplanar(Plane const& o, float tol) const;
    bool IsOpposite(Plane const& o, float tol) const;

    Vector Planify(Vector p) const;
    Vector PlanifyN(Vector v) const;
    Vector UnPlanify(Vector p) const;
    Vector UnPlanifyN(Vector v) const;
    void Planify(Array<Vector>& a) const;
    void UnPlanify(Array<Vector>& a) const;
    void Planify(Vector* p, int n) const;
    void UnPlanify(Vector* p, int n) const;
    // out is emptied and gets UnPlanify((x, y, 0)) of every point of in.
    void UnPlanify(Array<ZarnPoint>& in, Array<Vector>& out) const;
    // out gets exactly in's size: x and y of each Planify, snapped to multiples of grid (halves
    // away from zero) when grid is not 0.
    void Planify(Array<Vector>& in, Array<ZarnPoint>& out, float grid) const;

    // v without its part along the normal (the plane's position plays no part); v itself for
    // a zero normal.
    Vector ProjectOnto(Vector v) const;
    // Two unit vectors spanning the plane, v a quarter turn from u about the normal; true.
    bool GetSurfaceVectors(Vector& u, Vector& v) const;

    // The rotations of the frame.
    Matrix ToFrame() const;
    Matrix FromFrame() const;
};
