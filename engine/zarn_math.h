// Math: the engine's numeric and 2D geometric helpers, with one instance, gMath.
//
// Math is stateless apart from its constants, which Math::Go fills at start-up; every operation
// is a member called on gMath. Numbers, angles, easing, noise and random points are in
// zarn_math.cpp; the 2D tests of segments, circles, ellipses, triangles and quads in
// zarn_math2d.cpp.
//
// Determinism. The simulation replays bit-identically only when every formula here is evaluated
// in single precision, operation by operation, in the order written in the .cpp files (products
// first, sums as stated). Angles are in degrees: 0 points up (negative y on the y-down screen)
// and angles grow clockwise, so the direction of angle a is (sin a, -cos a). Degrees become
// radians as (mPI × degrees) / 180, the product first, with the float mPI below (one unit in the
// last place under the float nearest to pi), never the exact value of pi. The angle helpers take
// their sine, cosine and arc tangent from the correctly rounded cr_sinf, cr_cosf and cr_atan2f;
// only the helpers marked "platform" (easing, noise, the cone test, the ellipse walk) use the
// platform's single-precision library, and the game's simulation does not call those.
//
// gMath is read-only after Math::Go and may be read from any thread. The random helpers change
// their generator and belong to the thread that owns it (the main thread for gRandom).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_boxes.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class Matrix;
class Plane;
class ZarnRandom;
struct Line3D;
struct Vertex2D;
struct ZarnLine;
template <class T>
class CubeT;

// The engine's pi, the float with bits 0x40490FDA: every degree/radian conversion of the
// simulation uses it (Math::mPI holds it once Go has run).
inline constexpr float kEnginePi = std::bit_cast<float>(0x40490FDAu);

// The square root of a squared length; 0 for a value not above 0 (and for NaN).
inline float LengthRoot(float squared)
{
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// 1 for a positive v, -1 for a negative one, 0 for either zero and for NaN.
constexpr float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

class Math
{
public:
    // Sets mSqrt2 and zeroes the offset tables; mEpsilon, mTolerance and mPI stay 0 until Go.
    Math();

    // Fills mEpsilon, mTolerance, mPI and the offset tables, then sets gPrettyCloseNumber to
    // gMath's mEpsilon. Called once by the application's start-up.
    void Go();

    // --- Constants ---
    float mEpsilon = 0.0f;    // 2^-20 (bits 0x35800000): general tolerance
    float mTolerance = 0.0f;  // 1e-4 (bits 0x38D1B717): coarser tolerance
    float mPI = 0.0f;         // bits 0x40490FDA: pi of every degree/radian conversion
    float mSqrt2 = 0.0f;      // bits 0x3FB504F7 (not the nearest float to the root of 2)

    // Cell offsets. mGrid9: the 3 by 3 block row by row from the top left, centre included;
    // mNeighbors8: the same without the centre (the world walks it for collision tests);
    // mNeighbors4: up, left, right, down; mGrid27: the 3 by 3 by 3 block, x fastest, then y,
    // then z; mOffsetTail: further offsets stored after mGrid27.
    IPoint mGrid9[9];
    IPoint mNeighbors8[8];
    IPoint mNeighbors4[4];
    IVector mGrid27[27];
    int32_t mOffsetTail[26];

    // --- Numbers and bits ---
    // The least power of two >= n (1 for n <= 1); 0 for n above 2^30, which no int power of
    // two reaches.
    int NearestPowerOfTwo(int n) const;
    // True when n > 0 has exactly one bit set.
    bool IsPowerOfTwo(int n) const;
    // Index (0 = lowest) of the lowest set bit; -1 for 0, which has none.
    int GetBitPos(unsigned v) const;
    // lo when v < lo, else v when v < hi, else hi (the lower bound wins when lo > hi).
    int Clip(int v, int lo, int hi) const;
    // v folded into the closed range lo..hi by whole periods of hi - lo (both ends reachable):
    // Wrap(-1, 0, 5) = 4, Wrap(10, 0, 5) = 5, Wrap(6, 0, 5) = 1. An empty or reversed range
    // (lo >= hi) gives lo.
    int Wrap(int v, int lo, int hi) const;
    float Wrap(float v, float lo, float hi) const;
    // Roots of a·x² + b·x + c into out (x: the + root, y: the - root); false when there are
    // none (out untouched).
    bool SolveQuadratic(float a, float b, float c, ZarnPoint& out) const;
    // The lesser root when it lies strictly between 0 and maxR, else the greater one under the
    // same test; false when neither does (root untouched).
    bool GetLowestRoot(float a, float b, float c, float maxR, float* root) const;
    float Distance(float x1, float y1, float x2, float y2) const;
    float Distance(float x1, float y1, float z1, float x2, float y2, float z2) const;
    // Maps a point of the unit disc onto the unit square.
    ZarnPoint MapCircleToSquare(ZarnPoint p) const;
    // Easing curve of the given kind at t (1 sine, 2 quadratic, 3 cubic, 4 quartic, 5 quintic,
    // 6 exponential, 7 circular, 8 back, 9 elastic, 10 bounce, all in-out; 11 bounce in,
    // 12 bounce out; anything else linear). Platform trigonometry.
    float Ease(char kind, float t) const;
    // Value noise in -1..1 with cosine interpolation. Platform trigonometry.
    float PerlinNoise(float x, float y) const;

    // --- Angles (degrees, 0 up, clockwise) ---
    ZarnPoint AngleToVector(float a) const;
    // The direction of a random angle from g (gRandom when g is null); one draw.
    ZarnPoint AngleToVector(ZarnRandom* g) const;
    // a moved into 0..360.
    float NormalizeAngle(float a) const;
    // +1 (clockwise), -1 or 0 (within a degree) for the shorter turn from one angle to another.
    float GetBestRotation(float from, float to) const;
    // True when c lies in the closed range between a and b and a != b.
    bool CrossTheshold(float a, float b, float c) const;
    // The unsigned gap between two angles in 0..360.
    float GetDistanceBetweenAngles(float a, float b) const;
    // The signed difference b - a brought into -180..180.
    float GetDifferenceBetweenAngles(float a, float b) const;
    // p turned about c by a degrees.
    ZarnPoint Rotate2D(ZarnPoint p, ZarnPoint c, float a) const;
    // True when the direction from c to p lies in the sector from a1 to a2 (no distance limit).
    bool IsPointInSector(ZarnPoint c, float a1, float a2, ZarnPoint p) const;
    // True when p lies within half degrees of dir seen from apex. Platform acos.
    bool IsPointInCone(ZarnPoint apex, ZarnPoint dir, float half, ZarnPoint p) const;
    // p turned by a degrees along the ellipse with centre c and these radii. Platform sine and
    // cosine.
    ZarnPoint GetNextPointAroundEllipseCW(ZarnPoint p, ZarnPoint c, ZarnPoint radii, float a) const;

    // --- Random points ---
    // From gRandom: a whole-degree angle, then a fraction of the radius.
    ZarnPoint GetRandomPoint(float radius) const;
    // From gRandom: a random point of the segment a-b.
    ZarnPoint RandomPointOnLine(ZarnPoint const& a, ZarnPoint const& b) const;
    // From g: x fraction, then y fraction.
    ZarnPoint RandomPointInRect(ZarnRect r, ZarnRandom& g) const;

    // --- 2D segments and lines (zarn_math2d.cpp) ---
    bool IsCCW(ZarnPoint const& a, ZarnPoint const& b, ZarnPoint const& c) const;
    // True when the segments a-b and c-d cross; an end on the other line counts on its
    // non-positive side.
    bool DoesLineIntersectLine(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d) const;
    // The crossing point of the segments when they cross and are not parallel; else (0, 0) and
    // false. out may be null.
    bool GetLineIntersection(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d,
                             ZarnPoint* out) const;
    // The crossing of the whole lines; false when parallel. out may be null.
    bool GetInfiniteLineIntersection(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d,
                                     ZarnPoint* out) const;
    // Fraction along a-b (rounded to 1e-5) of the crossing with the segment c-d; NaN when the
    // crossing misses c-d or the lines are parallel.
    float GetLineIntersectionPercent(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d) const;
    // Two closed ranges (min in x, max in y) overlap.
    bool RangeIntersect(ZarnPoint r1, ZarnPoint r2) const;
    bool DoesLineIntersectRectangle(ZarnRect r, ZarnPoint p, ZarnPoint q) const;
    bool DoesLineIntersectAABB(AABBRect b, ZarnPoint p, ZarnPoint q) const;
    // The segment start-end clipped to the rectangle (outcode clipping), in place; a rejected
    // segment comes back as a zero-length one at its (possibly moved) first end. The segment
    // value type's form of this clip passes its two ends here.
    void ClipLineToRectangle(ZarnPoint& start, ZarnPoint& end, ZarnRect r) const;
    // Closest point of the segment a-b (a for a zero-length segment).
    ZarnPoint ClosestPointOnLine(ZarnPoint const& p, ZarnPoint const& a, ZarnPoint const& b) const;
    // The same through the unit direction (a for a zero-length segment).
    ZarnPoint GetClosestPointOnLine(ZarnPoint p, ZarnPoint a, ZarnPoint b) const;
    // Foot of the perpendicular from p on the line a-b; p when a = b.
    ZarnPoint ClosestPointOnInfiniteLine(ZarnPoint const& p, ZarnPoint const& a,
                                         ZarnPoint const& b) const;
    // Fraction 0..1 of the closest point along a-b (0 for a zero-length segment).
    float GetClosestPointOnLinePercent(ZarnPoint p, ZarnPoint a, ZarnPoint b) const;
    float DistanceToLineSquared(ZarnPoint p, ZarnPoint a, ZarnPoint b) const;
    float DistanceToLine(ZarnPoint p, ZarnPoint a, ZarnPoint b) const;

    // --- Circles and ellipses (zarn_math2d.cpp); an ellipse is a centre and its radii ---
    bool CircleIntersectCircle(ZarnPoint c1, float r1, ZarnPoint c2, float r2) const;
    // True when circle 2 lies strictly inside circle 1.
    bool IsCircleInsideCircle(ZarnPoint c1, float r1, ZarnPoint c2, float r2) const;
    bool EllipseIntersect(ZarnPoint c1, ZarnPoint rad1, ZarnPoint c2, ZarnPoint rad2) const;
    bool EllipseIntersectLine(ZarnPoint c, ZarnPoint rad, ZarnPoint p, ZarnPoint q) const;
    // Sweeps circle 1 along move against circle 2; on contact out (when not null) receives the
    // shortened move and the result is true. out first receives move itself.
    bool CollideCircleCircle(ZarnPoint c1, float r1, ZarnPoint move, ZarnPoint c2, float r2,
                             ZarnPoint* out) const;
    // Crossings of the segment p-q with the circle into out (emptied first); true whenever the
    // whole line meets the circle, even when no crossing lies on the segment.
    bool GetLineCircleIntersections(ZarnPoint c, float r, ZarnPoint p, ZarnPoint q,
                                    Array<ZarnPoint>& out) const;
    bool GetInfiniteLineCircleIntersections(ZarnPoint c, float r, ZarnPoint p, ZarnPoint q,
                                            Array<ZarnPoint>& out) const;
    // Crossings of the segment start-end with the ellipse into out (emptied first); true when
    // there are any. The segment value type's form passes its two ends here.
    bool GetLineEllipseIntersections(ZarnPoint c, ZarnPoint rad, ZarnPoint start, ZarnPoint end,
                                     Array<ZarnPoint>& out) const;
    // p strictly inside the circle through a, b and c (decided in double precision).
    bool IsPointInCircumCircle(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint p) const;
    // Centre of the circle through a, b and c; a when they are (nearly) collinear.
    ZarnPoint GetCircumCenter(ZarnPoint a, ZarnPoint b, ZarnPoint c) const;

    // --- Triangles and quads (zarn_math2d.cpp); quads are two triangles (0,1,2) and (1,2,3)
    // with the outline 0, 1, 3, 2 ---
    bool IsPointInTriangle(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c) const;
    bool IsPointInTriangle(ZarnPoint const* p, ZarnPoint const* a, ZarnPoint const* b,
                           ZarnPoint const* c) const;
    bool IsPointInTrianglePrecise(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c,
                                  float tol) const;
    bool IsTriangleDegenerate(ZarnPoint a, ZarnPoint b, ZarnPoint c) const;
    bool IsTriangleLinear(ZarnPoint a, ZarnPoint b, ZarnPoint c, float tol) const;
    float GetTriangleArea(ZarnPoint a, ZarnPoint b, ZarnPoint c) const;
    ZarnPoint GetClosestPointOnTriangle(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c) const;
    bool CircleIntersectTriangle(ZarnPoint c, float r, ZarnPoint a, ZarnPoint b, ZarnPoint d) const;
    bool DoesLineIntersectTriangle(ZarnPoint p, ZarnPoint q, ZarnPoint a, ZarnPoint b,
                                   ZarnPoint c) const;
    bool IsPointInQuad(ZarnPoint p, QuadT<ZarnPoint> const& quad) const;
    bool DoesLineIntersectQuad(ZarnPoint p, ZarnPoint q, QuadT<ZarnPoint> const& quad) const;
    bool RectangleIntersectQuad(ZarnRect r, QuadT<ZarnPoint> const& quad) const;
    bool EllipseIntersectQuad(ZarnPoint c, ZarnPoint rad, QuadT<ZarnPoint> const& quad) const;

    // --- The segment value type's forms (zarn_line.cpp) ---
    ZarnLine ClipLineToRectangle(ZarnLine l, ZarnRect r) const;
    bool GetLineEllipseIntersections(ZarnPoint c, ZarnPoint rad, ZarnLine l,
                                     Array<ZarnPoint>& out) const;

    // --- 3D points, segments, lines and planes (zarn_math3d.cpp). The 3D operations follow
    // the rules listed in zarn_math3d.h; include it to call them. ---
    float Dot(Vector a, Vector b) const { return a.Dot(b); }
    Vector Cross(Vector a, Vector b) const
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // With n = (b - a) × (c - a) normalised: (a - v)·n > 0, v being the viewpoint.
    bool IsCCW(Vector a, Vector b, Vector c, Vector v) const;
    // Closest point of the segment a-b (a for a zero-length segment).
    Vector GetClosestPointOnLine(Vector p, Vector a, Vector b) const;
    DVector GetClosestPointOnLine(DVector p, DVector a, DVector b) const;
    Vector ClosestPointOnInfiniteLine(Vector p, Vector a, Vector b) const;
    // o + axis·((p - o)·axis); the axis should be of unit length.
    Vector ClosestPointToAxis(Vector p, Vector o, Vector axis) const;
    // Fraction 0..1 of the closest point along a-b (0 for a zero-length segment).
    float GetClosestPointOnLinePercent(Vector p, Vector a, Vector b) const;
    float GetClosestPointOnInfiniteLinePercent(Vector p, Vector a, Vector b) const;
    double GetClosestPointOnInfiniteLinePercent(DVector p, DVector a, DVector b) const;
    double GetClosestPointOnInfiniteLinePercentD(Vector p, Vector a, Vector b) const;
    // Coplanar lines only; true when the crossing lies on a-b (its parameter on c-d is not
    // tested). Parallel lines give false.
    bool GetLineIntersection(Vector a, Vector b, Vector c, Vector d, Vector* out) const;
    bool GetInfiniteLineIntersection(Vector a, Vector b, Vector c, Vector d, Vector* out) const;
    // The ray parameter (units of dir) of the plane crossing, whatever its sign; -1 when the
    // ray is parallel.
    float IntersectRayPlane(Vector o, Vector dir, Vector P, Vector n) const;
    bool IntersectRayPlane(Vector o, Vector dir, Vector P, Vector n, float& t) const;
    // +1 in front of the plane by more than 0.0005, -1 behind, 0 on it.
    int ClassifyPoint(Vector p, Vector P, Vector n) const;
    bool DoesLineIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const;
    bool DoesLineIntersectPlane(DVector a, DVector b, Plane const& pl, DVector* out) const;
    bool DoesRayIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const;
    bool DoesInfiniteLineIntersectPlane(Vector a, Vector b, Plane const& pl, Vector* out) const;

    // --- 3D triangles (zarn_math3d_triangles.cpp) ---
    bool IsTriangleDegenerate(Vector a, Vector b, Vector c) const;
    bool IsTriangleDegenerate(DVector a, DVector b, DVector c) const;
    bool IsTriangleLinear(Vector a, Vector b, Vector c, float eps) const;
    bool IsPointInTriangle(ZarnPoint p, Vector const* a, Vector const* b, Vector const* c) const;
    bool IsPointInTriangle(Vector p, Vector a, Vector b, Vector c) const;
    bool IsPointInTriangle(DVector p, DVector a, DVector b, DVector c) const;
    Vector GetFaceNormalUnNormalized(Vector a, Vector b, Vector c) const;
    Vector GetFaceNormal(Vector a, Vector b, Vector c) const;
    float GetTriangleArea(Vector a, Vector b, Vector c) const;
    Vector InterpolateTriangle(Vector p, Vector t0, Vector t1, Vector t2, Vector k0, Vector k1,
                               Vector k2) const;
    Vector GetClosestPointOnTriangle(Vector p, Vector a, Vector b, Vector c) const;

    // --- 3D boxes (zarn_math3d_boxes.cpp) ---
    bool DoesLineIntersectAABB(AABBCube box, Vector a, Vector b) const;
    bool DoesLineIntersectAABB(CubeT<float> const& cube, Vector a, Vector b) const;
    // The ray from o along dir meets the box (separating axes; touching counts).
    bool DoesRayIntersectAABB(AABBCube box, Vector o, Vector dir) const;
    bool DoesRayIntersectAABB(CubeT<float> const& cube, Vector o, Vector dir) const;
    Line3D ClipLineToCube(Line3D line, CubeT<float> const& cube) const;
    Line3D ClipLineToCube(Line3D line, CubeT<float> const& cube, Matrix const& m) const;

    // --- Circles and spheres in space (zarn_math3d_spheres.cpp) ---
    Vector GetCircleCenter(Vector a, Vector b, Vector c) const;
    float GetCircleRadius(Vector a, Vector b, Vector c) const;
    Vector GetCircleNormal(Vector a, Vector b, Vector c) const;
    bool GetCircleInfo(Vector a, Vector b, Vector c, Vector* centre, float* radius,
                       Vector* normal) const;
    bool IsPointInSphere(Vector p, Vector c, float r) const;
    float IntersectRaySphere(Vector o, Vector dir, Vector c, float r) const;
    bool DoesLineIntersectSphere(Vector a, Vector b, Vector c, float r) const;

    // --- Expressions (zarn_expression.cpp) ---
    // The value of one arithmetic expression read from the start of the text by TinyEvaluator
    // (engine/zarn_expression.h); an empty text gives 0 and text after the expression is
    // ignored.
    static float Eval(String s);
};

extern Math gMath;

// The tolerance of the near-equality comparisons of boxes, triangles and vertex lists: 0 until
// Math::Go, then gMath.mEpsilon, unless SetPrettyCloseThreshold replaces it.
extern float gPrettyCloseNumber;
void SetPrettyCloseThreshold(float threshold);

// Formats with the platform runtime's printf conventions (always in the C locale) into at most
// 2047 characters, cutting longer output, and prints the text unchanged on the console.
void Debug(char const* format, ...) __attribute__((format(printf, 1, 2)));

// The sine of an angle in degrees: cr_sinf of (gMath.mPI * degrees) / 180.
float SinDegrees(float degrees);

// (p1.x - p3.x)(p2.y - p3.y) - (p2.x - p3.x)(p1.y - p3.y)
float GeoSign(ZarnPoint const* p1, ZarnPoint const* p2, ZarnPoint const* p3);

// The segment-against-box test on gMath.
bool DoesLineIntersectAABB(AABBRect b, ZarnPoint p, ZarnPoint q);
