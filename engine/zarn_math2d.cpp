// Math: the 2D tests of segments, lines, rectangles, circles, ellipses, triangles and quads.
// None of them uses trigonometry; every formula is single precision in the order written,
// except the in-circle determinant, which is decided in double precision.
#include <bit>
#include <cmath>

#include "engine/zarn_math.h"

namespace
{

// When either argument is NaN the comparison is false, so Min and Max both hand back b.
float Min(float a, float b)
{
    return a < b ? a : b;
}
float Max(float a, float b)
{
    return a > b ? a : b;
}

// O(p, q, r): (q.x - p.x)(r.y - p.y) > (q.y - p.y)(r.x - p.x).
bool Turns(ZarnPoint const& p, ZarnPoint const& q, ZarnPoint const& r)
{
    return (q.x - p.x) * (r.y - p.y) > (q.y - p.y) * (r.x - p.x);
}

// Leaves out the square root, so callers compare the result with a squared radius or tolerance.
float DistanceSquared(ZarnPoint const& a, ZarnPoint const& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A side length: the square root of the sum of squares, 0 for a sum <= 0.
float Side(ZarnPoint const& a, ZarnPoint const& b)
{
    float s = DistanceSquared(a, b);
    return s > 0.0f ? std::sqrt(s) : 0.0f;
}

// Rounded half away from zero to a multiple of 1e-5.
float RoundToHundredThousandth(float v)
{
    float scaled = v / 1e-5f;
    // Adding or subtracting a half before floor or ceil rounds to the nearest step: 0.123456
    // scales to about 12345.6, floors to 12346 and returns about 0.12346. NaN takes the ceil
    // branch and stays NaN.
    float whole = scaled > 0.0f ? std::floor(scaled + 0.5f) : std::ceil(scaled - 0.5f);
    return whole * 1e-5f;
}

// Inside or on the ellipse, the radii squared first.
bool InEllipse(ZarnPoint const& z, ZarnPoint const& c, ZarnPoint const& rad)
{
    float dx = z.x - c.x;
    float dy = z.y - c.y;
    // Dividing each squared offset by its squared radius maps the ellipse to the unit circle. With
    // radii (4, 2) and offset (2, 1) the sum is 4/16 + 1/4 = 0.5, so the point is inside.
    return ((dx * dx) / (rad.x * rad.x) + (dy * dy) / (rad.y * rad.y)) <= 1.0f;
}

// The segment test against the box lo..hi, shared by the rect and corner-box forms.
bool SegmentMeetsBox(float x0, float y0, float x1, float y1, ZarnPoint p, ZarnPoint q)
{
    // Cuts the segment down to the x range it shares with the box, then compares the y range of
    // that piece with the box. For a box 0..10 on both axes and a segment from (-5, 0) to (5, 10),
    // lo is 0 and hi is 5, the line is y = x + 5, and the y range 5..10 overlaps the box.
    float lo = Max(Min(p.x, q.x), x0);
    float hi = Min(Max(p.x, q.x), x1);
    if (lo > hi) return false;
    float ya;
    float yb;
    // A vertical segment has no slope, so its own end heights are used instead of dividing by
    // zero.
    if (q.x != p.x)
    {
        float m = (q.y - p.y) / (q.x - p.x);
        float k = p.y - p.x * m;
        ya = lo * m + k;
        yb = hi * m + k;
    }
    else
    {
        ya = p.y;
        yb = q.y;
    }
    // The inner Min and Max put ya and yb in order, so rising and falling segments work alike. The
    // >= makes a segment that only touches the box count as meeting it.
    return Min(y1, Max(ya, yb)) >= Max(y0, Min(ya, yb));
}

// The bounding rect of a quad's four corners.
ZarnRect QuadBound(QuadT<ZarnPoint> const& quad)
{
    float lx = quad[0].x;
    float ly = quad[0].y;
    float hx = lx;
    float hy = ly;
    for (int i = 1; i < 4; i++)
    {
        lx = Min(lx, quad[i].x);
        ly = Min(ly, quad[i].y);
        hx = Max(hx, quad[i].x);
        hy = Max(hy, quad[i].y);
    }
    return {lx, ly, hx - lx, hy - ly};
}

// The shared quadratic of the line-circle crossings: with d = q - p, the crossings lie at
// p - d * k for k = o - beta and k = -beta - o, where l = beta^2 - gamma and o = sqrt(l).
// False when the line misses the circle (l below 0).
struct LineCircleRoots
{
    ZarnPoint d;
    float beta;
    // Zero means the line is tangent; callers test this to avoid adding the same point twice.
    float l;
    float o;
};

bool SolveLineCircle(ZarnPoint c, float r, ZarnPoint p, ZarnPoint q, LineCircleRoots& roots)
{
    ZarnPoint b = c - p;
    ZarnPoint d = q - p;
    float dd = d.LengthSquared();
    float beta = d.Dot(b) / dd;
    float gamma = (b.LengthSquared() - r * r) / dd;
    float l = beta * beta - gamma;
    if (l < 0.0f) return false;
    roots = {d, beta, l, std::sqrt(l)};
    return true;
}
}  // namespace

// --- Segments and lines ---

bool Math::IsCCW(ZarnPoint const& a, ZarnPoint const& b, ZarnPoint const& c) const
{
    // The comparison is strict, so three collinear points give false.
    return (b.x - a.x) * (c.y - a.y) > (b.y - a.y) * (c.x - a.x);
}

// Tests two finite segments in two stages: their bounding boxes must overlap, then the ends of
// each must fall on different sides of the other.
bool Math::DoesLineIntersectLine(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d) const
{
    if (!(Max(a.x, b.x) >= Min(c.x, d.x) && Max(c.x, d.x) >= Min(a.x, b.x) &&
          Max(a.y, b.y) >= Min(c.y, d.y) && Max(c.y, d.y) >= Min(a.y, b.y)))
        return false;
    // Turns is false for collinear points. Overlapping segments on one line therefore make all
    // four calls false and report no intersection.
    return Turns(a, c, d) != Turns(b, c, d) && Turns(a, b, c) != Turns(a, b, d);
}

// Gives the crossing point of two segments; out may be null. On failure a non-null out is
// overwritten with a default point, so its old value does not survive.
bool Math::GetLineIntersection(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d,
                               ZarnPoint* out) const
{
    if (DoesLineIntersectLine(a, b, c, d))
    {
        // Each line is written as A*x + B*y = a1 or a2 and the pair is solved by determinants. For
        // (0, 0)-(2, 2) and (0, 2)-(2, 0): a1 is 0, a2 is -4 and den is -8, which gives the point
        // (1, 1).
        float a1 = a.y * (a.x - b.x) + (b.y - a.y) * a.x;
        float a2 = c.y * (c.x - d.x) + (d.y - c.y) * c.x;
        float den = (c.x - d.x) * (b.y - a.y) - (a.x - b.x) * (d.y - c.y);
        if (den != 0.0f)
        {
            if (out)
            {
                out->x = ((c.x - d.x) * a1 - (a.x - b.x) * a2) / den;
                out->y = ((b.y - a.y) * a2 - (d.y - c.y) * a1) / den;
            }
            return true;
        }
    }
    if (out) *out = ZarnPoint();
    return false;
}

// Treats both inputs as endless lines. Unlike GetLineIntersection, it leaves out untouched when it
// returns false.
bool Math::GetInfiniteLineIntersection(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d,
                                       ZarnPoint* out) const
{
    ZarnPoint r = b - a;
    ZarnPoint s = d - c;
    float den = r.x * s.y - r.y * s.x;
    if (den == 0.0f) return false;
    if (out)
    {
        ZarnPoint ca = c - a;
        // t is the position along a to b, where 0 is a and 1 is b; it may lie outside that range
        // because the lines are endless.
        float t = (ca.x * s.y - ca.y * s.x) / den;
        out->x = r.x * t + a.x;
        out->y = r.y * t + a.y;
    }
    return true;
}

// Returns how far along a-b the line through it crosses segment c-d. Only u, the position on c-d,
// is range checked; the returned t can be below 0 or above 1, so callers that need a hit on a-b
// must check it.
float Math::GetLineIntersectionPercent(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint d) const
{
    ZarnPoint r = b - a;
    ZarnPoint s = d - c;
    ZarnPoint q = a - c;
    float den = r.x * s.y - r.y * s.x;
    // Rounding both fractions before the range test lets a crossing that arithmetic error puts
    // just past an end of c-d still count, such as u = 1.000001 becoming 1.
    float t = RoundToHundredThousandth((q.y * s.x - q.x * s.y) / den);
    float u = RoundToHundredThousandth((r.x * q.y - r.y * q.x) / den);
    if (u >= 0.0f && u <= 1.0f) return t;
    // This bit pattern is a quiet NaN, and it also results for parallel lines, since dividing by a
    // zero den gives a u that fails the range test. It compares unequal to everything, itself
    // included, so callers need an isnan test.
    return std::bit_cast<float>(0x7FC00000u);
}

// Each point holds a range, x the low end and y the high end. Checking the ends of both ranges
// covers nesting: for 0..10 and 2..3 no end of the first lies in the second, but the third test
// succeeds. Shared ends count.
bool Math::RangeIntersect(ZarnPoint r1, ZarnPoint r2) const
{
    return (r2.x <= r1.x && r1.x <= r2.y) || (r2.x <= r1.y && r1.y <= r2.y) ||
           (r1.x <= r2.x && r2.x <= r1.y) || (r1.x <= r2.y && r2.y <= r1.y);
}

bool Math::DoesLineIntersectRectangle(ZarnRect r, ZarnPoint p, ZarnPoint q) const
{
    return SegmentMeetsBox(r.x, r.y, r.x + r.w, r.y + r.h, p, q);
}

bool Math::DoesLineIntersectAABB(AABBRect b, ZarnPoint p, ZarnPoint q) const
{
    return SegmentMeetsBox(b.x1, b.y1, b.x2, b.y2, p, q);
}

// Free-function form that forwards to the global gMath object.
bool DoesLineIntersectAABB(AABBRect b, ZarnPoint p, ZarnPoint q)
{
    return gMath.DoesLineIntersectAABB(b, p, q);
}

// Clamps to the segment by comparing the raw dot product with 0 and the squared length, which
// needs no square root. For a = (0, 0), b = (10, 0), p = (3, 4), n is 30 and dd is 100, giving (3,
// 0).
ZarnPoint Math::ClosestPointOnLine(ZarnPoint const& p, ZarnPoint const& a, ZarnPoint const& b) const
{
    ZarnPoint d = b - a;
    float dd = d.Dot(d);
    if (dd == 0.0f) return a;  // a zero-length segment is its first end
    float n = (p - a).Dot(d);
    if (n < 0.0f) return a;
    if (n > dd) return b;
    return a + d * (n / dd);
}

// Same clamping as ClosestPointOnLine, but measured in real length along a unit direction, so
// rounding can differ slightly between the two.
ZarnPoint Math::GetClosestPointOnLine(ZarnPoint p, ZarnPoint a, ZarnPoint b) const
{
    ZarnPoint ab = b - a;
    float len = ab.Length();
    ZarnPoint u = len == 0.0f ? ZarnPoint() : ab / len;
    float s = (p - a).Dot(u);
    if (s < 0.0f) return a;
    if (s > len) return b;
    return a + u * s;
}

// Intersects the line through a and b with the perpendicular through p. For a = (0, 0), b = (2,
// 2), p = (2, 0): c1 is 0, c2 is 4 and len is 8, giving (1, 1). When a equals b there is no
// direction and p itself comes back, not a.
ZarnPoint Math::ClosestPointOnInfiniteLine(ZarnPoint const& p, ZarnPoint const& a,
                                           ZarnPoint const& b) const
{
    float u = a.x - b.x;
    float v = b.y - a.y;
    float len = v * v + u * u;
    if (len == 0.0f) return p;
    float c1 = a.y * u + a.x * v;
    float c2 = p.y * v - p.x * u;
    return {(v * c1 - u * c2) / len, (c2 * v + c1 * u) / len};
}

// The clamped position of the closest point as a fraction of the segment, 0 at a and 1 at b.
float Math::GetClosestPointOnLinePercent(ZarnPoint p, ZarnPoint a, ZarnPoint b) const
{
    ZarnPoint ab = b - a;
    float len = ab.Length();
    if (len == 0.0f) return 0.0f;  // a zero-length segment: the first end
    ZarnPoint u = ab / len;
    float s = (p - a).Dot(u);
    if (s < 0.0f) s = 0.0f;
    if (s > len) s = len;
    return s / len;
}

float Math::DistanceToLineSquared(ZarnPoint p, ZarnPoint a, ZarnPoint b) const
{
    ZarnPoint d = b - a;
    float n = (p - a).Dot(d);
    // The <= also catches a zero-length segment, where n is 0, so the division by dd further down
    // is not reached with dd at zero.
    if (n <= 0.0f) return DistanceSquared(p, a);
    float dd = d.Dot(d);
    if (n >= dd) return DistanceSquared(p, b);
    return DistanceSquared(p, a + d * (n / dd));
}

float Math::DistanceToLine(ZarnPoint p, ZarnPoint a, ZarnPoint b) const
{
    return std::sqrt(DistanceToLineSquared(p, a, b));
}

// --- Circles and ellipses ---

bool Math::CircleIntersectCircle(ZarnPoint c1, float r1, ZarnPoint c2, float r2) const
{
    // Scales the centre offset by the sum of the radii and tests it against the unit circle. The
    // strict comparison means circles that merely touch do not intersect.
    float k = 1.0f / (r1 + r2);
    ZarnPoint w = (c1 - c2) * k;
    return w.x * w.x + w.y * w.y < 1.0f;
}

// Tests whether the second circle lies strictly within the first. The radius check must come first
// because squaring gap loses its sign. Equal radii make gap 0, which cannot exceed a squared
// distance, so they give false.
bool Math::IsCircleInsideCircle(ZarnPoint c1, float r1, ZarnPoint c2, float r2) const
{
    if (r2 > r1) return false;
    float gap = r1 - r2;
    return gap * gap > DistanceSquared(c1, c2);
}

// The circle test with each axis scaled by its own sum of radii; exact touching gives false here
// too.
bool Math::EllipseIntersect(ZarnPoint c1, ZarnPoint rad1, ZarnPoint c2, ZarnPoint rad2) const
{
    float fx = (c1.x - c2.x) / (rad1.x + rad2.x);
    float fy = (c1.y - c2.y) / (rad1.y + rad2.y);
    return fx * fx + fy * fy < 1.0f;
}

bool Math::EllipseIntersectLine(ZarnPoint c, ZarnPoint rad, ZarnPoint p, ZarnPoint q) const
{
    // Accepts early when an end or the midpoint is inside, which also settles segments lying
    // wholly within the ellipse, since those cross no boundary.
    if (InEllipse(p, c, rad) || InEllipse(q, c, rad) || InEllipse((q + p) * 0.5f, c, rad))
        return true;
    ZarnPoint p1 = p - c;
    ZarnPoint q1 = q - c;
    ZarnPoint v = q1 - p1;
    // Coefficients of a*t^2 + b*t + cc = 0, with t running from 0 at p to 1 at q. For radii (2, 1)
    // at the origin, p = (-4, 0), q = (12, 0): a is 64, b -32, cc 3 and d 256, so t is 0.375 or
    // 0.125, at x = 2 and x = -2.
    float a = (v.x * v.x) / rad.x / rad.x + (v.y * v.y) / rad.y / rad.y;
    float b = 2.0f * p1.x * v.x / rad.x / rad.x + 2.0f * p1.y * v.y / rad.y / rad.y;
    float cc = (p1.x * p1.x) / rad.x / rad.x + (p1.y * p1.y) / rad.y / rad.y - 1.0f;
    float d = b * b + (-4.0f * a) * cc;
    if (d == 0.0f)
    {
        // A single root, where the line is tangent. A zero-length segment outside the ellipse also
        // lands here with a and b zero; t is then NaN and both comparisons fail.
        float t = (b * -0.5f) / a;
        return t >= 0.0f && t <= 1.0f;
    }
    if (d > 0.0f)
    {
        float root = std::sqrt(d);
        float t1 = ((root - b) * 0.5f) / a;
        if (t1 >= 0.0f && t1 <= 1.0f) return true;
        float t2 = ((-b - root) * 0.5f) / a;
        return t2 >= 0.0f && t2 <= 1.0f;
    }
    return false;
}

// Sweeps circle 1 along move against a resting circle 2. On a hit, out receives the movement up to
// contact; every false return leaves it holding the full move, so a non-null out is always usable.
bool Math::CollideCircleCircle(ZarnPoint c1, float r1, ZarnPoint move, ZarnPoint c2, float r2,
                               ZarnPoint* out) const
{
    if (out) *out = move;
    float reach = r1 + r2;
    float gap = (c1 - c2).Length() - reach;
    float m = move.Length();
    if (gap > m) return false;
    ZarnPoint n = m == 0.0f ? ZarnPoint() : move / m;
    ZarnPoint toward = c2 - c1;
    float d = n.Dot(toward);
    // Rejects motion away from or square to circle 2, even if the circles already overlap.
    if (d <= 0.0f) return false;
    // f is the squared distance from c2 to the path. With c1 = (0, 0), move = (10, 0), c2 = (6, 3)
    // and reach 5: d is 6, f 9 and t 16, so travel is 6 - 4 = 2, where the centres are exactly 5
    // apart.
    float f = toward.LengthSquared() - d * d;
    float s = reach * reach;
    if (f > s) return false;
    float t = s - f;
    if (t < 0.0f) return false;
    // Negative when the circles start out overlapping, in which case out points backwards, to the
    // position where they just touch.
    float travel = d - std::sqrt(t);
    if (travel > m) return false;
    ZarnPoint moved = n * (travel / n.Length());
    if (out) *out = moved;
    return true;
}

// True means the endless line meets the circle, not that the segment does: out can be empty on
// true, so callers must check its size.
bool Math::GetLineCircleIntersections(ZarnPoint c, float r, ZarnPoint p, ZarnPoint q,
                                      Array<ZarnPoint>& out) const
{
    out.Reset();
    LineCircleRoots roots;
    if (!SolveLineCircle(c, r, p, q, roots)) return false;
    ZarnPoint d = roots.d;
    float beta = roots.beta, l = roots.l, o = roots.o;
    float k1 = o - beta;
    // Since points are p - d * k, k from -1 to 0 spans q to p. The first root is the crossing
    // nearer p along the line, so points are added in order from p towards q.
    if (-1.0f <= k1 && k1 <= 0.0f) out.Add(p - d * k1);
    float k2 = -beta - o;
    if (l != 0.0f && -1.0f <= k2 && k2 <= 0.0f) out.Add(p - d * k2);
    return true;
}

// The unclamped form: true comes with one point for a tangent line and two otherwise, while false
// leaves out empty.
bool Math::GetInfiniteLineCircleIntersections(ZarnPoint c, float r, ZarnPoint p, ZarnPoint q,
                                              Array<ZarnPoint>& out) const
{
    out.Reset();
    LineCircleRoots roots;
    if (!SolveLineCircle(c, r, p, q, roots)) return false;
    ZarnPoint d = roots.d;
    float beta = roots.beta, l = roots.l, o = roots.o;
    out.Add(p - d * (o - beta));
    if (l != 0.0f) out.Add(p - d * (-beta - o));
    return true;
}

// The sign of the determinant depends on the winding of a, b, c, so the corners are first put in
// one order; they are copies, and the caller's points stay as they were. A point exactly on the
// circle gives a determinant of 0 and counts as outside.
bool Math::IsPointInCircumCircle(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint p) const
{
    if (!((c.y - a.y) * (b.x - a.x) > (b.y - a.y) * (c.x - a.x)))
    {
        ZarnPoint t = a;
        a = b;
        b = t;
    }
    // Widening before the subtraction keeps the small differences that single precision would
    // round away.
    double adx = static_cast<double>(a.x) - p.x;
    double ady = static_cast<double>(a.y) - p.y;
    double bdx = static_cast<double>(b.x) - p.x;
    double bdy = static_cast<double>(b.y) - p.y;
    double cdx = static_cast<double>(c.x) - p.x;
    double cdy = static_cast<double>(c.y) - p.y;
    double ad = adx * adx + ady * ady;
    double bd = bdx * bdx + bdy * bdy;
    double cd = cdx * cdx + cdy * cdy;
    double det =
        adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    return det > 0.0;
}

// Solves the perpendicular bisectors of a-b and b-c. For (0, 0), (2, 0), (0, 2): d is 8, s1 4 and
// s2 0, giving (1, 1). Nearly collinear corners make d vanish, and a is returned in place of a
// far-off centre.
ZarnPoint Math::GetCircumCenter(ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    float d = 2.0f * ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x));
    if (std::fabs(static_cast<double>(d)) < 1e-6) return a;
    float s1 = (b.y - a.y) * (a.y + b.y) + (b.x - a.x) * (a.x + b.x);
    float s2 = (c.y - b.y) * (b.y + c.y) + (c.x - b.x) * (b.x + c.x);
    return {((c.y - b.y) * s1 - (b.y - a.y) * s2) / d, ((b.x - a.x) * s2 - (c.x - b.x) * s1) / d};
}

// --- Triangles and quads ---

bool Math::IsPointInTriangle(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    // Each flag tells the side of one edge, and agreement of all three means inside, so either
    // winding works. A point exactly on an edge makes that flag false, so whether it counts as
    // inside depends on the winding.
    bool b1 = (p.x - b.x) * (a.y - b.y) < (a.x - b.x) * (p.y - b.y);
    bool b2 = (p.x - c.x) * (b.y - c.y) < (b.x - c.x) * (p.y - c.y);
    bool b3 = (p.x - a.x) * (c.y - a.y) < (c.x - a.x) * (p.y - a.y);
    return b1 == b2 && b2 == b3;
}

bool Math::IsPointInTriangle(ZarnPoint const* p, ZarnPoint const* a, ZarnPoint const* b,
                             ZarnPoint const* c) const
{
    return IsPointInTriangle(*p, *a, *b, *c);
}

// Widens the triangle by tol: a point closer than tol to a corner or edge is accepted before the
// plain side test. With tol 0 only the side test can succeed.
bool Math::IsPointInTrianglePrecise(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c,
                                    float tol) const
{
    // Must come first, since a triangle shrunk to one point makes all three side flags false,
    // which IsPointInTriangle reads as inside.
    if (IsTriangleDegenerate(a, b, c)) return false;
    float tt = tol * tol;
    if (tt > DistanceSquared(p, a) || tt > DistanceSquared(p, b) || tt > DistanceSquared(p, c))
        return true;
    if (tt > DistanceToLineSquared(p, a, b) || tt > DistanceToLineSquared(p, a, c) ||
        tt > DistanceToLineSquared(p, b, c))
        return true;
    return IsPointInTriangle(p, a, b, c);
}

// Compares the longest side with the sum of the other two: lengths 3, 4 and 7 are degenerate
// because 3 + 4 <= 7. Coincident corners also qualify.
bool Math::IsTriangleDegenerate(ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    float s1 = Side(b, c);
    float s2 = Side(a, b);
    float s3 = Side(a, c);
    if (s1 >= s2 && s1 >= s3) return s2 + s3 <= s1;
    if (s2 >= s1 && s2 >= s3) return s1 + s3 <= s2;
    return s1 + s2 <= s3;
}

// Nearly collinear if a is within tol of the line b-c, or b is within tol of the line c-a. When b
// equals c the first foot is NaN and its test fails, but the second then finds b on its line.
bool Math::IsTriangleLinear(ZarnPoint a, ZarnPoint b, ZarnPoint c, float tol) const
{
    float tt = tol * tol;
    float cbx = c.x - b.x;
    float cby = c.y - b.y;
    float t = ((a.x - b.x) * cbx + (a.y - b.y) * cby) / (cby * cby + cbx * cbx);
    ZarnPoint foot(b.x + t * cbx, b.y + t * cby);
    if (DistanceSquared(a, foot) < tt) return true;
    float acx = a.x - c.x;
    float acy = a.y - c.y;
    float t2 = ((b.x - c.x) * acx + (b.y - c.y) * acy) / (acy * acy + acx * acx);
    ZarnPoint foot2(c.x + t2 * acx, c.y + t2 * acy);
    return DistanceSquared(b, foot2) < tt;
}

// Heron's formula from the three side lengths: sides 3, 4 and 5 give s = 6 and an area of sqrt(36)
// = 6.
float Math::GetTriangleArea(ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    float s1 = Side(b, c);
    float s2 = Side(a, b);
    float s3 = Side(a, c);
    float s = (s1 + s2 + s3) * 0.5f;
    return std::sqrt((s - s1) * ((s - s2) * s) * (s - s3));
}

// A point inside is its own answer; otherwise the nearest of the three edge points wins. The
// strict comparison settles ties in the order a-b, b-c, c-a.
ZarnPoint Math::GetClosestPointOnTriangle(ZarnPoint p, ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    if (IsPointInTriangle(p, a, b, c)) return p;
    ZarnPoint best = GetClosestPointOnLine(p, a, b);
    float bestD = DistanceSquared(p, best);
    ZarnPoint candidates[2] = {GetClosestPointOnLine(p, b, c), GetClosestPointOnLine(p, c, a)};
    for (ZarnPoint const& q : candidates)
    {
        float d = DistanceSquared(p, q);
        if (d < bestD)
        {
            best = q;
            bestD = d;
        }
    }
    return best;
}

bool Math::CircleIntersectTriangle(ZarnPoint c, float r, ZarnPoint a, ZarnPoint b,
                                   ZarnPoint d) const
{
    // Needed for a circle that sits well inside the triangle and reaches none of its edges.
    if (IsPointInTriangle(c, a, b, d)) return true;
    float rr = r * r;
    return rr >= DistanceSquared(c, ClosestPointOnLine(c, a, b)) ||
           rr >= DistanceSquared(c, ClosestPointOnLine(c, b, d)) ||
           rr >= DistanceSquared(c, ClosestPointOnLine(c, d, a));
}

bool Math::DoesLineIntersectTriangle(ZarnPoint p, ZarnPoint q, ZarnPoint a, ZarnPoint b,
                                     ZarnPoint c) const
{
    // The end tests catch a segment lying wholly inside, which crosses no edge.
    return IsPointInTriangle(p, a, b, c) || IsPointInTriangle(q, a, b, c) ||
           DoesLineIntersectLine(p, q, a, b) || DoesLineIntersectLine(p, q, b, c) ||
           DoesLineIntersectLine(p, q, a, c);
}

bool Math::IsPointInQuad(ZarnPoint p, QuadT<ZarnPoint> const& quad) const
{
    // The quad is split along the diagonal from corner 1 to corner 2. The two triangles usually
    // wind in opposite directions, which IsPointInTriangle allows.
    return IsPointInTriangle(p, quad[0], quad[1], quad[2]) ||
           IsPointInTriangle(p, quad[1], quad[2], quad[3]);
}

bool Math::DoesLineIntersectQuad(ZarnPoint p, ZarnPoint q, QuadT<ZarnPoint> const& quad) const
{
    return IsPointInQuad(p, quad) || IsPointInQuad(q, quad) ||
           DoesLineIntersectTriangle(p, q, quad[0], quad[1], quad[2]) ||
           DoesLineIntersectTriangle(p, q, quad[1], quad[2], quad[3]);
}

// Once the bounds overlap, one shape holds the other or their outlines cross. One corner of each
// is enough for the holding cases, and the edge tests cover the rest.
bool Math::RectangleIntersectQuad(ZarnRect r, QuadT<ZarnPoint> const& quad) const
{
    if (!r.Intersects(QuadBound(quad))) return false;
    if (r.ContainsPoint(quad[0])) return true;
    if (IsPointInQuad(ZarnPoint(r.x, r.y), quad)) return true;
    // Corners are stored in rows, so the outline runs 0, 1, 3, 2; taking them in index order would
    // test the diagonals instead of two sides.
    return DoesLineIntersectRectangle(r, quad[0], quad[1]) ||
           DoesLineIntersectRectangle(r, quad[1], quad[3]) ||
           DoesLineIntersectRectangle(r, quad[3], quad[2]) ||
           DoesLineIntersectRectangle(r, quad[2], quad[0]);
}

bool Math::EllipseIntersectQuad(ZarnPoint c, ZarnPoint rad, QuadT<ZarnPoint> const& quad) const
{
    ZarnRect box(c.x - rad.x, c.y - rad.y, 2.0f * rad.x, 2.0f * rad.y);
    if (!box.Intersects(QuadBound(quad))) return false;
    // Covers an ellipse wholly inside the quad; the corner loop below covers the reverse case.
    if (IsPointInQuad(c, quad)) return true;
    for (int i = 0; i < 4; i++)
        if (InEllipse(quad[i], c, rad)) return true;
    return EllipseIntersectLine(c, rad, quad[0], quad[1]) ||
           EllipseIntersectLine(c, rad, quad[1], quad[3]) ||
           EllipseIntersectLine(c, rad, quad[3], quad[2]) ||
           EllipseIntersectLine(c, rad, quad[2], quad[0]);
}

// --- Segments clipped to rectangles and cut by ellipses ---

namespace
{

// Outcode of a point against a rect: 1 left, 2 right, 4 above, 8 below.
int OutCode(float x, float y, ZarnRect const& r)
{
    int code = 0;
    if (r.x > x)
        code |= 1;
    else if (x > r.x + r.w)
        code |= 2;
    // Above means a smaller y. A point exactly on an edge gets no bit, so an end moved onto an
    // edge counts as inside.
    if (r.y > y)
        code |= 4;
    else if (y > r.y + r.h)
        code |= 8;
    return code;
}

// The clipping walk moves an end point at most once per edge, so a handful of
// rounds always suffice; the cap only guards against rounding that keeps
// pushing a point back out.
constexpr int kClipRounds = 32;

// Swapping twice restores the point, so the same helper both enters and leaves the mirrored
// problem.
ZarnPoint Swapped(ZarnPoint p)
{
    return {p.y, p.x};
}

}  // namespace

// Trims the segment in place to the part inside r. If nothing remains, both ends are set to the
// same point, which may already have been moved off the original start.
void Math::ClipLineToRectangle(ZarnPoint& start, ZarnPoint& end, ZarnRect r) const
{
    float x1 = start.x;
    float y1 = start.y;
    float x2 = end.x;
    float y2 = end.y;
    int code1 = OutCode(x1, y1, r);
    int code2 = OutCode(x2, y2, r);
    bool accept = false;
    for (int round = 0; round < kClipRounds; round++)
    {
        if ((code1 | code2) == 0)
        {
            accept = true;
            break;
        }
        // Both ends lie beyond the same edge, so the segment cannot reach the rect.
        if ((code1 & code2) != 0) break;
        int code = code1 != 0 ? code1 : code2;
        float x;
        float y;
        // The ends share no outcode bit here, so the other end is not beyond this edge and the
        // divisor is not zero. For a rect 0..10 on both axes, a start of (-5, 0) with end (5, 10)
        // has code 1 and moves to (0, 5).
        if (code & 8)
        {
            y = r.y + r.h;
            x = ((y - y1) * (x2 - x1)) / (y2 - y1) + x1;
        }
        else if (code & 4)
        {
            y = r.y;
            x = ((y - y1) * (x2 - x1)) / (y2 - y1) + x1;
        }
        else if (code & 2)
        {
            x = r.x + r.w;
            y = ((x - x1) * (y2 - y1)) / (x2 - x1) + y1;
        }
        else
        {
            x = r.x;
            y = ((x - x1) * (y2 - y1)) / (x2 - x1) + y1;
        }
        if (code == code1)
        {
            x1 = x;
            y1 = y;
            code1 = OutCode(x1, y1, r);
        }
        else
        {
            x2 = x;
            y2 = y;
            code2 = OutCode(x2, y2, r);
        }
    }
    start = ZarnPoint(x1, y1);
    end = accept ? ZarnPoint(x2, y2) : ZarnPoint(x1, y1);
}

// Collects the points where the segment crosses the ellipse, and returns true only if at least one
// was kept, unlike GetLineCircleIntersections.
bool Math::GetLineEllipseIntersections(ZarnPoint c, ZarnPoint rad, ZarnPoint start, ZarnPoint end,
                                       Array<ZarnPoint>& out) const
{
    // A (nearly) vertical segment is solved mirrored across the diagonal. The
    // mirrored problem is solved directly: a segment short on both axes would
    // otherwise mirror back and forth without end.
    bool mirrored = std::fabs(start.x - end.x) < 0.001f;
    if (mirrored)
    {
        c = Swapped(c);
        rad = Swapped(rad);
        start = Swapped(start);
        end = Swapped(end);
    }

    out.Reset();
    ZarnPoint p1 = start - c;
    ZarnPoint p2 = end - c;
    ZarnRect box =
        ZarnRect().Union(ZarnRect(p1.x, p1.y, 0.0f, 0.0f)).Union(ZarnRect(p2.x, p2.y, 0.0f, 0.0f));
    // Widens the box by mEpsilon on each side so that rounding does not drop a crossing at the
    // very end of the segment.
    box.x = box.x - mEpsilon;
    box.y = box.y - mEpsilon;
    box.w = box.w + 2.0f * mEpsilon;
    box.h = box.h + 2.0f * mEpsilon;

    float m = (p2.y - p1.y) / (p2.x - p1.x);
    float k = p2.y - p2.x * m;
    float rx2 = rad.x * rad.x;
    float ry2 = rad.y * rad.y;
    // Substituting y = m*x + k into the ellipse equation gives a*x^2 + b*x + cc = 0. For radii (5,
    // 3) and a segment along the x axis through the centre: a is 9, b 0, cc -225 and d 8100, so x
    // is -5 or 5.
    float a = m * rx2 * m + ry2;
    float b = rad.x * 2.0f * rad.x * k * m;
    float cc = rx2 * (k * k) - rx2 * ry2;
    float d = b * b + (-4.0f * a) * cc;
    if (d >= 0.0f)
    {
        float root = std::sqrt(d);
        // When d is 0 both entries are the same x, so a tangent point is added twice.
        float xs[2] = {(-b - root) / (2.0f * a), (root - b) / (2.0f * a)};
        for (float x : xs)
        {
            float y = m * x + k;
            if (box.ContainsPoint(x, y)) out.Add(c + ZarnPoint(x, y));
        }
    }

    // The centre was mirrored too, so swapping each finished point is all it takes to return to
    // the caller's axes.
    if (mirrored)
        for (int i = 0; i < out.Size(); i++) out[i] = Swapped(out[i]);
    return out.Size() > 0;
}
