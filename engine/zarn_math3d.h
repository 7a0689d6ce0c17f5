// Math3D and the 3D members of Math: stateless geometry on points, segments, lines, rays,
// planes, triangles, boxes, spheres and cylinders, with one instance each (gMath3D, gMath).
//
// The rules every operation here follows:
//   - Arguments by value, results by value. Optional outputs are pointers that may be null; an
//     output is written only in the cases its operation states and is otherwise left untouched.
//   - A segment a→b is a + (b - a)·t for t in [0, 1]; the line through a and b takes every t;
//     the ray from a through b takes t >= 0.
//   - Vector forms compute in single precision, DVector forms in double, operation by
//     operation in the order written in the .cpp files.
//   - A vector is normalised by multiplying it by 1 / length when the length is above 0; the
//     zero vector stays zero.
//   - Each test carries its own fixed tolerance, written beside it. Only GetAngleBetweenVectors
//     and MakeSphere read gMath's pi, and they (like everything here) take sine, cosine and arc
//     tangent from the platform's single-precision library: nothing here feeds the replayable
//     simulation.
//   - Degenerate input (a zero-length segment, a flat triangle, coinciding centres) gets a
//     defined, finite answer where a formula would divide zero by zero; each such case is
//     named beside its operation.
//
// Files: points, lines and planes in zarn_math3d.cpp; triangles in zarn_math3d_triangles.cpp;
// boxes and clipping in zarn_math3d_boxes.cpp; circles, spheres, cylinders and cones in
// zarn_math3d_spheres.cpp. The triangle-triangle overlap test is the collision library's
// (collision/tri_tri.h).
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_boxes.h"
#include "engine/zarn_cube.h"
#include "engine/zarn_line.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_plane.h"
#include "engine/zarn_point.h"
#include "engine/zarn_triangle.h"
#include "engine/zarn_vertex.h"

class Math3D
{
public:
    Math3D() = default;
    // Does nothing; the start-up calls it after Math::Go.
    void Go() {}

    // --- Distances and closest points (zarn_math3d.cpp) ---
    float DistanceSquared(Vector a, Vector b) const { return (b - a).LengthSquared(); }
    // To the segment a-b (the end-point branches include k = 0 and k = |d|²).
    float DistanceToLineSquared(Vector p, Vector a, Vector b) const;
    float DistanceToLine(Vector p, Vector a, Vector b) const;
    // To the whole line; |p - a|² when a = b.
    float DistanceToInfiniteLineSquared(Vector p, Vector a, Vector b) const;
    // The closest points of the segments p0-p1 and q0-q1 as the line from the first segment to
    // the second; s and t receive their parameters when not null.
    Line3D ClosestLineLine(Vector p0, Vector p1, Vector q0, Vector q1, float* s, float* t) const;
    // The circle in which the sphere cuts the plane (unit normal); true when they meet. Both
    // outputs are written only when both are given.
    bool GetSpherePlaneIntersection(Vector c, float r, Plane const& pl, Vector* centre,
                                    float* radius) const;
    // Signed angle in degrees from a to b, positive counter-clockwise about the axis.
    float GetAngleBetweenVectors(Vector a, Vector b, Vector axis) const;
    // out becomes the whole part of count points spread over a sphere (golden-angle spiral).
    void MakeSphere(float count, float radius, Array<Vector>& out) const;
    // The crossing of the segments a-b and c-d seen in the plane (parameters rounded to 1e-5);
    // three quiet NaNs when they miss or are parallel.
    Vector GetPlanarLineIntersection(Plane const& pl, Vector a, Vector b, Vector c, Vector d) const;

    // --- Triangles (zarn_math3d_triangles.cpp) ---
    // p within the infinite prism over the triangle (ends included); false for a flat triangle.
    bool IsPointInTriangleVolume(Vector p, Vector a, Vector b, Vector c) const;
    bool IsPointInTriangleVolume(DVector p, DVector a, DVector b, DVector c) const;
    // Unsigned area weights (W0/W, W1/W, W2/W); (0, 0, 0) for a flat triangle.
    Vector GetTriangleInterpolations(Vector p, Vector t0, Vector t1, Vector t2) const;
    // The texture coordinate at p by the area weights ((0, 0) for a flat triangle).
    ZarnPoint TriangleXYZToUV(Vector p, Vector t0, Vector t1, Vector t2, ZarnPoint uv0,
                              ZarnPoint uv1, ZarnPoint uv2) const;
    ZarnPoint TriangleXYZToUV(Vector p, Vertex2D const* tri) const;
    // The point whose texture coordinate is q, by signed weights in texture space (t[0] for a
    // flat texture triangle).
    Vector TriangleUVToXYZ(ZarnPoint q, Vector const* t, ZarnPoint const* uv) const;
    Vector TriangleUVToXYZ(ZarnPoint q, Vertex2D const* tri) const;
    // The foot of p on the triangle's plane when it lies within the triangle, else the nearest
    // edge point.
    Vector ClosestPointOnTriangle(Vector p, Vector a, Vector b, Vector c) const;
    DVector ClosestPointOnTriangle(DVector p, DVector a, DVector b, DVector c) const;
    // Segment a-b through the triangle (out: where it crosses); a segment lying in the
    // triangle's plane answers where it first enters the triangle, and never meets a triangle
    // without area.
    bool DoesLineIntersectTriangle(Vector a, Vector b, Vector t0, Vector t1, Vector t2,
                                   Vector* out) const;
    bool DoesLineIntersectTriangle(DVector a, DVector b, DVector t0, DVector t1, DVector t2,
                                   DVector* out) const;
    // The edge point nearest to segment a-b, scored in the x-y plane.
    Vector ClosestPointOnTriangleToLine(Vector t0, Vector t1, Vector t2, Vector a, Vector b) const;
    // The first triangle's edge that runs parallel to and within tolerance of an edge of the
    // second; the all-zero line when none does.
    Line3D GetSharedSeam(Triangle3D const* first, Triangle3D const* second, float tolerance) const;
    // The triangle's bounding box strictly overlapping the cube.
    bool DoesTriangleIntersectCubeQD(Vector a, Vector b, Vector c, CubeT<float> const& cube) const;

    // --- Boxes (zarn_math3d_boxes.cpp) ---
    // Segment a-b against the box [min, max]; out receives the first point found.
    bool DoesLineIntersectCube(Vector a, Vector b, Vector min, Vector max, Vector* out) const;
    // Every crossing of the segment with a face of the box grown by 0.0001, in face order.
    bool GetLineCubeIntersections(CubeT<float> const& cube, Vector a, Vector b,
                                  Array<Vector>& out) const;
    // 0 inside (min <= p < max), else the squared distance to the clamped point.
    float DistanceToCubeSquared(Vector p, CubeT<float> const& cube) const;

    // --- Spheres, cylinders and cones (zarn_math3d_spheres.cpp) ---
    // Crossings of segment a-b with the sphere into out (emptied first); true whenever the
    // whole line meets the sphere. A zero-length segment answers false.
    bool GetLineSphereIntersections(Vector c, float r, Vector a, Vector b,
                                    Array<Vector>& out) const;
    // Crossings with the infinite cylinder; a segment parallel to the axis answers false.
    bool GetLineCylinderIntersections(Vector base, Vector axis, float r, Vector a, Vector b,
                                      Array<Vector>& out) const;
    // The capsule of radius r along a-b against the triangle (crossing or within r of an edge).
    bool DoesCylinderIntersectTriangle(Vector a, Vector b, float r, Vector t0, Vector t1,
                                       Vector t2) const;
    // A rounded cone is two spheres joined along A-B; coinciding centres count as the sphere
    // at A.
    bool DoesSphereIntersectRoundedCone(Vector s, float sr, Vector A, float ra, Vector B,
                                        float rb) const;
    float DistanceToRoundedCone(Vector p, Vector A, float ra, Vector B, float rb) const;
};

extern Math3D gMath3D;

// (p.x - b.x)·(a.y - b.y) - (a.x - b.x)·(p.y - b.y): the side of p against the line a-b in x-y.
float GeoSign2D(ZarnPoint const* p, Vector const* a, Vector const* b);

// Math::DoesLineIntersectAABB and Math::DoesRayIntersectAABB on gMath.
bool DoesLineIntersectAABB(AABBCube box, Vector a, Vector b);
bool DoesRayIntersectAABB(AABBCube box, Vector origin, Vector dir);
