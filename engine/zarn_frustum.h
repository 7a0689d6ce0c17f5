// ViewFrustum and Volume: convex regions bounded by planes.
//
// Both measure a point against a plane as a signed distance, positive on the inside.
//
// ViewFrustum: the six clipping planes of a view, taken from a view-projection Matrix in the
// engine's row-vector convention: the clip coordinates of a point are its products with the
// matrix's columns c0..c3, and the planes are, in order, c3 - c0 (x <= w), c3 + c0 (x >= -w),
// c3 + c2 (near), c3 - c2 (far), c3 - c1 (y <= w), c3 + c1 (y >= -w). A frustum plane keeps
// its coefficients (a, b, c) in `point` and its constant in `d` and is evaluated as
// a·x + b·y + c·z + d; its `normal` holds a unit direction from the plane's coefficients toward
// their mean that no test reads. The ISO tests use the first four planes only. Box tests are
// conservative (a box straddling two planes with no corner inside still counts as contained).
//
// Volume: any number of planes (normal·p + d, positive inside; `point` a point on the plane)
// bounding a convex region: a placed box, a prism around an infinite cylinder, the prism over
// a triangle. The builders write planes 0, 1, 2 ... and never shorten the list.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_cube.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_plane.h"
#include "engine/zarn_point.h"
#include "engine/zarn_triangle.h"

class ViewFrustum
{
public:
    Plane mPlane[6];

    // Fills the six planes from m; every distance is divided by scale (1 gives true distances
    // in the matrix's input space). A plane whose coefficient vector is zero keeps its
    // coefficients unscaled.
    void FromMatrix(Matrix const& m, float scale);

    bool ContainsPoint(Vector p) const;
    // The centre no farther than r outside any plane.
    bool ContainsSphere(Vector c, float r) const;
    // The sphere wholly outside plane k (0..5); false for any other k.
    bool IsSphereBehind(char k, Vector c, float r) const;
    // False only when all eight corners lie outside one plane.
    bool ContainsCube(CubeT<float> const& box) const;
    bool ContainsCube(CubeT<float> const& box, Matrix const& m) const;
    bool ContainsPointISO(Vector p) const;
    bool ContainsSphereISO(Vector c, float r) const;
    bool ContainsCubeISO(CubeT<float> const& box) const;

private:
    float Distance(int k, Vector p) const;
    bool PointTest(Vector p, float r, int planes) const;
    bool CornersTest(Vector const* corners, int planes) const;
};

class Volume
{
public:
    Array<Plane> mPlaneList;

    // The six faces of the box placed by m, normals inward (high x, low x, high y, low y,
    // low z, high z).
    void FromCube(CubeT<float> const& box, Matrix const& m);
    // Planes tangent to the cylinder around the axis through pos, one per 360 / sides degrees
    // (accumulated in single precision), normals toward the axis. Fewer than one side gives the
    // single angle 0; a step too small to advance the angle ends the list.
    void FromInfiniteCylinder(Vector pos, Vector axis, float radius, int sides);
    // The infinite prism over the triangle: three planes through its edges, normals inward.
    void FromTriangle(Triangle3D const& t);
    // The three side planes between t and t moved vertex by vertex by offsets.
    void FromTriangle(Triangle3D const& t, Triangle3D const& offsets);
    // p moved onto the plane nearest to it (ties keep the earlier plane; NaN distances are
    // passed over); with which, only among the listed planes (negative indices are skipped).
    Vector ClampInsideToEdge(Vector p);
    Vector ClampInsideToEdge(Vector p, Array<char>& which);
};
