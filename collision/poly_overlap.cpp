// Poly: the separating-axis overlap tests (also swept by a displacement), the point, rectangle,
// segment and ellipse tests, and the push vector.
//
// Shared rules. The axis of the edge from p_j to p_i (j = prev(i)) is the perpendicular of
// e = p_j - p_i, unnormalised, and the projection of q on it is cross(e, q). A shape's interval
// starts at its first point; a further point lowers min when less, else raises max when
// greater. A displacement sweeps only the moving shape's interval (its projection s is added to
// min when negative, else to max). With A the shape the test is called on: d = b0 - a1 when
// a0 < b0, else a0 - b1; the axis separates when d > 0 or d is not a number, so touching
// shapes overlap. The first shape's edge axes are tried first, then the second's.
#include <cmath>

#include "collision/poly.h"
#include "engine/zarn_math.h"

namespace
{

// A run of vertices: the polygon's points, or a part's indexed points.
struct View
{
    ZarnPoint const* points;
    int const* indices;
    int count;

    ZarnPoint operator()(int k) const { return indices ? points[indices[k]] : points[k]; }
    ZarnPoint Prev(int k) const { return (*this)(k == 0 ? count - 1 : k - 1); }
};

View Whole(Poly const& p)
{
    return {p.mPoints.get(), nullptr, p.mCount};
}
View Part(Poly::SubPoly const* s)
{
    return {s->points, s->indices.get(), s->count};
}

// The interval of a view under a projection (min in x, max in y); (0, 0) for no points.
template <class Projection>
ZarnPoint Interval(View v, Projection proj)
{
    if (v.count <= 0) return {};
    float lo = proj(v(0));
    float hi = lo;
    for (int k = 1; k < v.count; ++k)
    {
        float x = proj(v(k));
        if (x < lo)
            lo = x;
        else if (x > hi)
            hi = x;
    }
    return {lo, hi};
}

void Sweep(ZarnPoint& interval, float s)
{
    if (s < 0.0f)
        interval.x += s;
    else
        interval.y += s;
}

float Gap(ZarnPoint a, ZarnPoint b)
{
    return a.x < b.x ? b.x - a.y : a.x - b.y;
}

// Whether some edge axis of `edges` separates a (swept by v when swept) from b.
bool EdgeAxisSeparates(View edges, View a, View b, bool swept, ZarnPoint v)
{
    for (int i = 0; i < edges.count; ++i)
    {
        ZarnPoint e = edges.Prev(i) - edges(i);
        auto proj = [e](ZarnPoint q) { return e.Cross(q); };
        ZarnPoint ia = Interval(a, proj);
        if (swept) Sweep(ia, proj(v));
        float d = Gap(ia, Interval(b, proj));
        if (d > 0.0f || std::isnan(d)) return true;
    }
    return false;
}

bool Overlap(View a, View b, bool swept = false, ZarnPoint v = {})
{
    return !EdgeAxisSeparates(a, a, b, swept, v) && !EdgeAxisSeparates(b, a, b, swept, v);
}

// The unit axis of edge i of a view; (0, 0) for an edge of length 0.
ZarnPoint UnitAxis(View s, int i)
{
    ZarnPoint e = s.Prev(i) - s(i);
    float len = e.Length();
    return len > 0.0f ? ZarnPoint(-e.y, e.x) / len : ZarnPoint();
}

// The whole-outline test on unit axes: for every edge of a, then of b, the unit axis n, a's
// interval swept by dot(d, n) and the gap to b's; visit(n, gap) answers whether to go on.
// True when every axis was visited.
template <class Visit>
bool UnitAxisGaps(View a, View b, ZarnPoint d, Visit visit)
{
    for (View edges : {a, b})
        for (int i = 0; i < edges.count; ++i)
        {
            ZarnPoint n = UnitAxis(edges, i);
            auto proj = [n](ZarnPoint q) { return q.Dot(n); };
            ZarnPoint ia = Interval(a, proj);
            Sweep(ia, d.Dot(n));
            if (!visit(n, Gap(ia, Interval(b, proj)))) return false;
        }
    return true;
}

}  // namespace

// --- Projection helpers ---

ZarnPoint Poly::FindInterval(ZarnPoint axis) const
{
    return Interval(Whole(*this), [axis](ZarnPoint q) { return q.Dot(axis); });
}

ZarnPoint Poly::FindInterval(ZarnPoint axis, ZarnPoint offset) const
{
    ZarnPoint r = FindInterval(axis);
    Sweep(r, offset.Dot(axis));
    return r;
}

ZarnPoint Poly::FindInterval(SubPoly const* part, ZarnPoint axis) const
{
    return Interval(Part(part), [axis](ZarnPoint q) { return q.Dot(axis); });
}

ZarnPoint Poly::FindInterval(SubPoly const* part, ZarnPoint axis, ZarnPoint offset) const
{
    ZarnPoint r = FindInterval(part, axis);
    Sweep(r, offset.Dot(axis));
    return r;
}

ZarnPoint Poly::FindInterval(ZarnPoint const* points, int count, ZarnPoint axis) const
{
    return Interval(View{points, nullptr, count}, [axis](ZarnPoint q) { return q.Dot(axis); });
}

ZarnPoint Poly::FindInterval(ZarnPoint const* points, int count, ZarnPoint axis,
                             ZarnPoint offset) const
{
    ZarnPoint r = FindInterval(points, count, axis);
    Sweep(r, offset.Dot(axis));
    return r;
}

// --- Parts ---

bool Poly::SubPoly::Intersects(SubPoly const* other) const
{
    return Overlap(Part(this), Part(other));
}

bool Poly::SubPoly::WillIntersect(SubPoly const* other, ZarnPoint v) const
{
    return Overlap(Part(this), Part(other), true, v);
}

bool Poly::SubPolyList::Intersects(SubPolyList const* other) const
{
    if (count == 0 || !other || other->count == 0) return false;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < other->count; ++j)
            if (Part(i)->Intersects(other->Part(j))) return true;
    return false;
}

bool Poly::SubPolyList::WillIntersect(SubPolyList const* other, ZarnPoint v) const
{
    if (count == 0 || !other || other->count == 0) return false;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < other->count; ++j)
            if (Part(i)->WillIntersect(other->Part(j), v)) return true;
    return false;
}

// --- Polygon against polygon ---

bool Poly::Intersects(Poly* other)
{
    if (!other || mCount < 2 || other->mCount < 2) return false;
    if (mParts && other->mParts) return mParts->Intersects(other->mParts.get());
    if (mParts) return other->Intersects(mParts.get());
    if (other->mParts) return Intersects(other->mParts.get());
    return Overlap(Whole(*this), Whole(*other));
}

bool Poly::Intersects(SubPolyList const* list) const
{
    if (!list) return false;
    for (int i = 0; i < list->count; ++i)
        if (Intersects(list->Part(i))) return true;
    return false;
}

bool Poly::Intersects(SubPoly const* part) const
{
    if (mCount == 0 || !part) return false;
    return Overlap(Whole(*this), Part(part));
}

bool Poly::WillIntersect(SubPoly const* part, ZarnPoint v) const
{
    if (mCount == 0 || !part) return false;
    return Overlap(Whole(*this), Part(part), true, v);
}

bool Poly::WillIntersect(SubPolyList const* list, ZarnPoint v) const
{
    if (!list) return false;
    for (int i = 0; i < list->count; ++i)
        if (WillIntersect(list->Part(i), v)) return true;
    return false;
}

bool Poly::WillIntersect(Poly* other, ZarnPoint a, ZarnPoint b)
{
    if (!other || mCount < 2 || other->mCount < 2) return false;
    ZarnPoint d = a - b;
    if (mParts && other->mParts) return mParts->WillIntersect(other->mParts.get(), d);
    if (other->mParts) return WillIntersect(other->mParts.get(), d);
    if (mParts)
    {
        // Sweeping the other outline back by d answers the same as moving each part by d.
        for (int i = 0; i < mParts->count; ++i)
            if (other->WillIntersect(mParts->Part(i), -d)) return true;
        return false;
    }
    return UnitAxisGaps(Whole(*this), Whole(*other), d,
                        [](ZarnPoint, float g) { return !(g > 0.0f || std::isnan(g)); });
}

bool Poly::WillIntersect(Poly* other, ZarnPoint* push, ZarnPoint a, ZarnPoint b)
{
    if (!other || mCount < 2 || other->mCount < 2) return false;
    ZarnPoint d = a - b;
    float least = 5000.0f;
    ZarnPoint best;
    ZarnPoint away = mCenter - other->mCenter;
    bool met = UnitAxisGaps(Whole(*this), Whole(*other), d, [&](ZarnPoint n, float g) {
        // Unlike the other tests, a gap that is not a number does not
        // separate here.
        if (g > 0.0f) return false;
        float overlap = std::fabs(g);
        if (overlap < least)
        {
            least = overlap;
            best = away.Dot(n) < 0.0f ? -n : n;
        }
        return true;
    });
    if (!met) return false;
    if (push) *push = best * least;
    return true;
}
// --- Points, rectangles, segments and ellipses ---

bool Poly::Intersects(float x, float y) const
{
    if (mCount < 2) return false;
    bool inside = false;
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint pi = mPoints[i];
        ZarnPoint pj = mPoints[i == 0 ? mCount - 1 : i - 1];
        if ((y < pi.y) != (y < pj.y) && x < (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

bool Poly::Intersects(float x, float y, float w, float h) const
{
    if (mCount == 0) return false;
    float right = x + w;
    float bottom = y + h;
    ZarnPoint const corners[4] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    View mine = Whole(*this);
    View rect{corners, nullptr, 4};
    if (EdgeAxisSeparates(mine, mine, rect, false, {})) return false;
    auto separated = [](ZarnPoint a, ZarnPoint b) {
        float d = Gap(a, b);
        return d > 0.0f || std::isnan(d);
    };
    if (separated(Interval(mine, [](ZarnPoint q) { return q.x * 0.0f + q.y; }),
                  ZarnPoint(y, bottom)))
        return false;
    if (separated(Interval(mine, [](ZarnPoint q) { return q.x + q.y * 0.0f; }),
                  ZarnPoint(x, right)))
        return false;
    return true;
}

bool Poly::Intersects(ZarnLine line) const
{
    for (int i = 0; i < mCount; ++i)
        if (SegmentsIntersect(line.start, line.end, mPoints[i],
                              mPoints[i == 0 ? mCount - 1 : i - 1]))
            return true;
    return false;
}

bool Poly::Intersects(ZarnPoint centre, ZarnPoint radii) const
{
    for (int i = 0; i < mCount; ++i)
        if (gMath.EllipseIntersectLine(centre, radii, mPoints[i],
                                       mPoints[i == 0 ? mCount - 1 : i - 1]))
            return true;
    return false;
}
