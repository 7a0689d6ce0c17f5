// Triangle-triangle overlap in space (Guigue and Devillers' test with orientation predicates).
//
// A point is read through a pointer to its first float: three floats (x, y, z) for the 3D
// functions, two (x, y) for the plane ones. The first triangle is p1, q1, r1 and the second
// p2, q2, r2, in argument order. Closed triangles: touching counts as overlap.
//
// Everything is single precision, every product, sum and difference rounded on its own (no
// wider intermediate, no fused multiply-add), and every sign test is against exactly zero: the
// answer is exact whenever the arithmetic is (small integer coordinates, for instance), and on
// fractional coordinates two triangles that only touch can come out either way. Degenerate
// triangles run through the same steps. No state, no allocation: callable from any thread.
#pragma once

#include "engine/zarn_point.h"

// The overlap test of two triangles in space after growing both by grow (Triangle3D::Expand; 0
// leaves them as they are).
bool DoesTriangleIntersectTriangle(Vector a0, Vector a1, Vector a2, Vector b0, Vector b1, Vector b2,
                                   float grow);

namespace SomeoneElse_TriangleTriangleCollision
{

// 1 when the two closed triangles share at least one point, else 0.
int tri_tri_overlap_test_3d(float const* p1, float const* q1, float const* r1, float const* p2,
                            float const* q2, float const* r2);

// The same question, answered by building the segment in which the triangles meet. coplanar is
// set to 1 when the pair is decided by the coplanar test and is never cleared (set it to 0
// first). source and target are written only when the answer is 1 and the pair is not
// coplanar: the ends of the crossing segment (one point twice when the triangles touch in one).
int tri_tri_intersection_test_3d(float const* p1, float const* q1, float const* r1, float const* p2,
                                 float const* q2, float const* r2, int* coplanar, float* source,
                                 float* target);

// Two triangles known to lie in one plane: projected onto the axis plane that drops the largest
// coordinate of normal_1 (normal_2 is not read), then the plane test.
int coplanar_tri_tri3d(float const* p1, float const* q1, float const* r1, float const* p2,
                       float const* q2, float const* r2, float const* normal_1,
                       float const* normal_2);

// Plane triangles of either orientation.
int tri_tri_overlap_test_2d(float const* p1, float const* q1, float const* r1, float const* p2,
                            float const* q2, float const* r2);

// Plane triangles that are both counter-clockwise or collinear.
int ccw_tri_tri_intersection_2d(float const* p1, float const* q1, float const* r1, float const* p2,
                                float const* q2, float const* r2);

}  // namespace SomeoneElse_TriangleTriangleCollision
