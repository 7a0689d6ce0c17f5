// Poly: building, placing, measures and shape predicates.
#include "collision/poly.h"

#include <cmath>

#include "engine/cr_trig.h"
#include "engine/zarn_math.h"

namespace
{

// X lies within the segment a-b: between the x of its ends (inclusive, either order), or, when
// those are equal, between the y. A NaN answers false.
bool Within(ZarnPoint x, ZarnPoint a, ZarnPoint b)
{
    float v = x.x;
    float lo = a.x;
    float hi = b.x;
    // On a vertical segment such as (2,0)-(2,6) the x range is the single value 2 and tells
    // nothing, so y decides. The range alone does not put a point on the segment; callers test
    // collinearity first.
    if (a.x == b.x) v = x.y, lo = a.y, hi = b.y;
    if (lo > hi) std::swap(lo, hi);
    return lo <= v && v <= hi;
}

}  // namespace

// --- Part list ---

void Poly::SubPolyList::operator+=(SubPoly* part)
{
    // Capacity grows 0, 3, 9, 21. The list owns the part from here on and deletes it when it is
    // shrunk away or cleared.
    if (count >= capacity) Size(2 * (count + 1) + 1);
    parts[count++].reset(part);
}

void Poly::SubPolyList::Size(int n)
{
    if (n < 0) n = 0;
    auto fresh = std::make_unique<std::unique_ptr<SubPoly>[]>(static_cast<size_t>(n));
    int keep = count < n ? count : n;
    for (int i = 0; i < keep; ++i) fresh[i] = std::move(parts[i]);
    parts = std::move(fresh);  // parts that do not fit are deleted with the old array
    capacity = n;
    count = keep;
}

void Poly::SubPolyList::Tidy()
{
    if (count != capacity) Size(count);
}

void Poly::SubPolyList::Clear()
{
    parts.reset();
    count = capacity = 0;
}

// --- Building and reshaping ---

void Poly::Clear()
{
    Untriangulate();
    mModel.reset();
    mPoints.reset();
    mCount = mCapacity = 0;
    mPosition = ZarnPoint();
    ResetCache();
}

void Poly::Untriangulate()
{
    mParts.reset();
}

void Poly::Size(int n)
{
    // Unlike the part list, a polygon keeps its vertices when asked for a smaller size.
    if (n < mCount) n = mCount;
    auto model = std::make_unique<ZarnPoint[]>(static_cast<size_t>(n));
    auto points = std::make_unique<ZarnPoint[]>(static_cast<size_t>(n));
    for (int i = 0; i < mCount; ++i) model[i] = mModel[i], points[i] = mPoints[i];
    mModel = std::move(model);
    mPoints = std::move(points);
    mCapacity = n;
    Untriangulate();  // the parts pointed into the old array
}

void Poly::Tidy()
{
    Size(mCount);
}

void Poly::AddPoint(float x, float y)
{
    if (mCount >= mCapacity) Size(2 * mCount + 3);
    // The vertex enters both arrays as given, so on a placed polygon mPoints holds it
    // untransformed until the next Transform.
    mModel[mCount] = mPoints[mCount] = ZarnPoint(x, y);
    ++mCount;
    ResetCache();
}

void Poly::AddUniquePoint(float x, float y)
{
    // Compares exactly, and with the placed points rather than the model.
    for (int i = 0; i < mCount; ++i)
        if (mPoints[i].x == x && mPoints[i].y == y) return;
    AddPoint(x, y);
}

void Poly::MakeRegular(ZarnPoint centre, int sides, float radius)
{
    Clear();
    if (sides <= 0) return;
    Size(sides);
    float step = 360.0f / static_cast<float>(sides);
    float angle = 0.0f;
    // Angles are summed step by step: 4 sides give 0, 90, 180 and 270 degrees. Computing them as
    // index times step could round differently and shift vertices.
    for (float counter = 0.0f; counter < static_cast<float>(sides); counter += 1.0f)
    {
        ZarnPoint v = gMath.AngleToVector(angle);
        ZarnPoint p = centre + v * radius;
        AddPoint(p.x, p.y);
        angle += step;
    }
}

ZarnPoint Poly::Center()
{
    // Moves no vertex; it only sets the point that Transform turns the model about and that the
    // bounding radius is measured from.
    mPivot = mCenter = GetCentroid();
    return mPivot;
}

void Poly::CenterAt(ZarnPoint target)
{
    ZarnPoint shift = GetCentroid() - target;
    for (int i = 0; i < mCount; ++i) mModel[i] -= shift, mPoints[i] -= shift;
    mPivot = mCenter = target;
    ResetCache();
}

void Poly::ReverseDirection()
{
    // Swaps from both ends inward, leaving the middle vertex of an odd count in place. mPoints
    // take the new order at the next Transform, which rebuilds them from mModel.
    for (int i = 0, j = mCount - 1; i < j; ++i, --j) std::swap(mModel[i], mModel[j]);
}

// --- Placing ---

void Poly::Transform(Matrix const& m)
{
    auto const& e = m.mData.m;
    // Row 3 of the matrix is the translation, and points multiply from the left as row vectors.
    // mPosition keeps its value here, unlike in the overload below.
    mCenter = mPivot + ZarnPoint(e[3][0], e[3][1]);
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint d = mModel[i] - mPivot;
        mPoints[i] =
            ZarnPoint(d.x * e[0][0] + d.y * e[1][0], d.x * e[0][1] + d.y * e[1][1]) + mCenter;
    }
    ResetCache();
}

void Poly::Transform(ZarnPoint position, float angle, float scale)
{
    mPosition = position;
    mCenter = mPivot + position;
    // The angle is in degrees. At 90 degrees and scale 2, a model point (1,0) from the pivot lands
    // about (0,2) from mCenter. Starting from mModel on each call keeps repeated placements from
    // accumulating error.
    float a = gMath.mPI * angle / 180.0f;
    float c = cr_cosf(a);
    float s = cr_sinf(a);
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint d = mModel[i] - mPivot;
        mPoints[i] = mCenter + ZarnPoint(c * d.x - s * d.y, c * d.y + s * d.x) * scale;
    }
    ResetCache();
}

void Poly::Translate(float dx, float dy)
{
    ZarnPoint o(dx, dy);
    // The pivot stays put, so a later Transform turns the shifted model about the old point.
    for (int i = 0; i < mCount; ++i) mModel[i] += o, mPoints[i] += o;
    ResetCache();
}

void Poly::Inflate(ZarnPoint centre, float amount)
{
    // Moves a vertex along its ray from the centre: with centre (0,0) and amount 5, (3,4) has
    // length 5 and goes to (6,8). A vertex exactly on the centre has no direction and stays, which
    // also avoids dividing by zero.
    auto push = [&](ZarnPoint& p) {
        ZarnPoint d = p - centre;
        float len = d.Length();
        ZarnPoint u = len > 0.0f ? d / len : ZarnPoint();
        p = p + u * amount;
    };
    for (int i = 0; i < mCount; ++i) push(mModel[i]), push(mPoints[i]);
    ResetCache();
}

// --- Measures ---

float Poly::GetBoundingRadius() const
{
    float r = 0.0f;
    for (int i = 0; i < mCount; ++i)
    {
        float d = gMath.Distance(mPoints[i].x, mPoints[i].y, mPivot.x, mPivot.y);
        if (d > r) r = d;
    }
    return r;
}

ZarnRect Poly::GetBoundingBox() const
{
    if (mCount == 0) return {};
    float r = GetBoundingRadius();
    // A square about the pivot: radius 5 at pivot (10,10) gives corner (5,5) and side 10.
    return {mPivot.x - r, mPivot.y - r, 2.0f * r, 2.0f * r};
}

ZarnRect Poly::GetBoundingRect()
{
    // A negative width marks the cache as not filled, so code that changes mPoints must call
    // ResetCache. An empty polygon stores -1 and is therefore worked out again next time.
    if (!(mBoundCache.w < 0.0f)) return mBoundCache;
    if (mCount == 0) return mBoundCache = ZarnRect(0.0f, 0.0f, -1.0f, -1.0f);
    ZarnPoint lo = mPoints[0];
    ZarnPoint hi = mPoints[0];
    for (int i = 1; i < mCount; ++i)
    {
        ZarnPoint p = mPoints[i];
        // The else is enough because lo and hi start at the same point, so no value can be below
        // lo and above hi at once.
        if (p.x < lo.x)
            lo.x = p.x;
        else if (p.x > hi.x)
            hi.x = p.x;
        if (p.y < lo.y)
            lo.y = p.y;
        else if (p.y > hi.y)
            hi.y = p.y;
    }
    float w = hi.x - lo.x;
    float h = hi.y - lo.y;
    // Clamping keeps a computed width from reading as an unfilled cache; a NaN width becomes 0
    // too.
    mBoundCache = ZarnRect(lo.x, lo.y, w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f);
    return mBoundCache;
}

ZarnPoint Poly::GetCentroid() const
{
    float S = 0.0f;
    ZarnPoint M;
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint pi = mModel[i];
        ZarnPoint pj = mModel[i == 0 ? mCount - 1 : i - 1];
        // Twice the signed area of the triangle from the origin to this edge. For the square
        // (0,0), (2,0), (2,2), (0,2), S is -8 and M is (-24,-24), so M / (3S) is (1,1); the sign
        // cancels, and either winding gives the same centre.
        float a = pi.x * pj.y - pj.x * pi.y;
        S += a;
        M += (pj + pi) * a;
    }
    if (S != 0.0f && std::isfinite(S)) return M / (3.0f * S) + mPosition;
    // No area to weigh by: the mean of the points stands for the centre.
    if (mCount == 0) return mPosition;
    ZarnPoint sum;
    for (int i = 0; i < mCount; ++i) sum += mModel[i];
    return sum / static_cast<float>(mCount) + mPosition;
}

float Poly::GetInertia() const
{
    float I = 0.0f;
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint pi = mPoints[i];
        ZarnPoint pj = mPoints[i == 0 ? mCount - 1 : i - 1];
        // Sums triangles between the origin and the edges, so the result is about the coordinate
        // origin, not the centroid, at unit density. The absolute value makes winding irrelevant
        // but expects the origin within a convex outline.
        float w = std::fabs(pj.x * pi.y - pj.y * pi.x);
        I +=
            w * (pi.x * pi.x + pi.y * pi.y + pj.x * pi.x + pi.y * pj.y + pj.x * pj.x + pj.y * pj.y);
    }
    return I / 12.0f;
}

float Poly::GetArea() const
{
    float sum = 0.0f;
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint pi = mPoints[i];
        ZarnPoint pj = mPoints[i == 0 ? mCount - 1 : i - 1];
        // Like GetInertia, this counts triangles from the origin as positive and gives the area
        // when the origin lies in or on a convex outline.
        sum += std::fabs(pi.x * pj.y - pi.y * pj.x);
    }
    return 0.5f * sum;
}

bool Poly::IsClockwise() const
{
    float T = 0.0f;
    for (int i = 0; i < mCount; ++i)
    {
        ZarnPoint pi = mPoints[i];
        ZarnPoint pj = mPoints[i == 0 ? mCount - 1 : i - 1];
        T += pi.x * pj.y - pj.x * pi.y;
    }
    // The square (0,0), (2,0), (2,2), (0,2) sums to -8 and answers true: that order is clockwise
    // with y pointing down. Zero area answers false.
    return T < 0.0f;
}

bool Poly::IsClockwise(ZarnPoint a, ZarnPoint b, ZarnPoint c) const
{
    // Three points in a line count as clockwise here.
    return (b - a).Cross(c - b) >= 0.0f;
}

bool Poly::IsConvex() const
{
    if (mCount < 4) return true;
    ZarnPoint const* p = mModel.get();
    int n = mCount;
    // The first turn sets the direction the others must match. A straight vertex counts as a
    // non-negative turn, so it fits only outlines whose first turn is non-negative. Crossing edges
    // are left to IsSimple.
    bool reference = (p[1] - p[0]).Cross(p[2] - p[1]) >= 0.0f;
    for (int k = 0; k < n; ++k)
    {
        ZarnPoint a = p[(k + n - 2) % n];
        ZarnPoint b = p[(k + n - 1) % n];
        ZarnPoint c = p[k];
        if (((b - a).Cross(c - b) >= 0.0f) != reference) return false;
    }
    return true;
}

bool Poly::SegmentsIntersect(ZarnPoint p1, ZarnPoint q1, ZarnPoint p2, ZarnPoint q2) const
{
    // A zero-length segment is a point: every orientation against it is 0, which the steps
    // below would read as "collinear" and then judge by the x (or y) range alone, reporting far
    // points as touching. A point meets a segment only by lying on it.
    if (p1 == q1)
        return (q2 - p2).Cross(p1 - p2) == 0.0f && Within(p1, p2, q2) && (p2 != q2 || p1 == p2);
    // The first segment has length here, so the case of two points needs no check.
    if (p2 == q2) return (q1 - p1).Cross(p2 - p1) == 0.0f && Within(p2, p1, q1);
    float o1 = (q1 - p1).Cross(p2 - p1);
    if (o1 == 0.0f)
    {
        if (Within(p2, p1, q1)) return true;
        float o2 = (q1 - p1).Cross(q2 - p1);
        // p2 is on the first segment's line but outside the segment. With q2 off that line, p2 is
        // the only place the two could meet.
        if (o2 != 0.0f) return false;
        // All four points are collinear and p2 is outside. If the segments overlap, p1 or q1 must
        // then lie in the second one, so q2 needs no test.
        if (Within(p1, p2, q2)) return true;
        return Within(q1, p2, q2);
    }
    float o2 = (q1 - p1).Cross(q2 - p1);
    if (o2 == 0.0f) return Within(q2, p1, q1);
    // The same steps with the segments' roles exchanged.
    float o3 = (q2 - p2).Cross(p1 - p2);
    if (o3 == 0.0f)
    {
        if (Within(p1, p2, q2)) return true;
        float o4 = (q2 - p2).Cross(q1 - p2);
        if (o4 != 0.0f) return false;
        if (Within(p2, p1, q1)) return true;
        return Within(q2, p1, q1);
    }
    float o4 = (q2 - p2).Cross(q1 - p2);
    if (o4 == 0.0f) return Within(q1, p2, q2);
    // No end touches the other line, so the segments cross only when each one's ends lie on
    // opposite sides of the other.
    return ((o1 > 0.0f) != (o2 > 0.0f)) && ((o3 > 0.0f) != (o4 > 0.0f));
}

bool Poly::IsSimple() const
{
    if (mCount < 4) return true;
    ZarnPoint const* p = mModel.get();
    int n = mCount;
    // A repeated vertex touches itself.
    for (int k = 0; k < n; ++k)
        if (p[k] == p[k == 0 ? n - 1 : k - 1]) return false;
    // Neighbouring edges share a vertex and would report touching, so m starts two edges on. With
    // 5 vertices, edge 0-1 is tested against 2-3 and 3-4; the closing edge 4-0 waits for the next
    // loop.
    for (int k = 1; k <= n - 3; ++k)
        for (int m = k + 1; m <= n - 2; ++m)
            if (SegmentsIntersect(p[k], p[k - 1], p[m + 1], p[m])) return false;
    // The closing edge skips its neighbours at both ends: with 5 vertices it meets only 1-2 and
    // 2-3.
    for (int m = 1; m <= n - 3; ++m)
        if (SegmentsIntersect(p[n - 1], p[0], p[m + 1], p[m])) return false;
    return true;
}

void Poly::Draw(PolyPainter& painter) const
{
    for (int i = 0; i < mCount; ++i)
        painter.FillRect(mPoints[i].x - 2.0f, mPoints[i].y - 2.0f, 5.0f, 5.0f);
    auto outline = [&](int n, auto vertex) {
        for (int k = 0; k < n; ++k)
        {
            ZarnPoint a = vertex(k);
            ZarnPoint b = vertex(k == 0 ? n - 1 : k - 1);
            painter.DrawLine(a.x, a.y, b.x, b.y, 1.0f);
        }
    };
    // A triangulated polygon shows its parts' outlines in place of its own.
    if (mParts)
    {
        for (int i = 0; i < mParts->count; ++i)
        {
            SubPoly const* part = mParts->Part(i);
            outline(part->count, [&](int k) { return part->Vertex(k); });
        }
    }
    else
    {
        outline(mCount, [&](int k) { return mPoints[k]; });
    }
}
