// Poly: ear-clipping triangulation, the index export and the greedy convex decomposition.
#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/poly.h"

namespace
{

}  // namespace

Poly::SubPoly* Poly::MakePart(int const* indices, int n) const
{
    auto* part = new SubPoly;
    part->points = mPoints.get();
    part->indices = std::make_unique<int[]>(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) part->indices[k] = indices[k];
    part->count = n;
    return part;
}

bool Poly::TriangleContainsPoint(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint p) const
{
    float t1 = (p.x - a.x) * (b.y - p.y) - (p.y - a.y) * (b.x - p.x);
    float t2 = (p.x - b.x) * (c.y - p.y) - (p.y - b.y) * (c.x - p.x);
    float t3 = (p.x - c.x) * (a.y - p.y) - (p.y - c.y) * (a.x - p.x);
    if (std::isnan(t1) || std::isnan(t2) || std::isnan(t3)) return false;
    bool s1 = t1 >= 0.0f;
    return s1 == (t2 >= 0.0f) && s1 == (t3 >= 0.0f);
}

// The ear test with the closed triangle: a vertex lying on the ear's boundary also blocks it
// (vertices at the ear's own corners do not). The fallback of Triangulate when the ordinary
// test, which lets boundary vertices through, has cut overlapping triangles.
static bool IsStrictEar(ZarnPoint const* model, int const* indices, int m, int k)
{
    int prev = k == 0 ? m - 1 : k - 1;
    int next = k + 1 == m ? 0 : k + 1;
    ZarnPoint A = model[indices[prev]];
    ZarnPoint B = model[indices[k]];
    ZarnPoint C = model[indices[next]];
    float turn = (B - A).Cross(C - B);
    if (!(turn >= 0.0f)) return false;
    for (int s = 0; s < m; ++s)
    {
        if (s == prev || s == k || s == next) continue;
        ZarnPoint P = model[indices[s]];
        if (P == A || P == B || P == C) continue;
        float t1 = (B - A).Cross(P - A);
        float t2 = (C - B).Cross(P - B);
        float t3 = (A - C).Cross(P - C);
        if (turn > 0.0f ? (t1 >= 0.0f && t2 >= 0.0f && t3 >= 0.0f)
                        : (t1 == 0.0f && std::fmin(A.x, C.x) <= P.x && P.x <= std::fmax(A.x, C.x) &&
                           std::fmin(A.y, C.y) <= P.y && P.y <= std::fmax(A.y, C.y)))
            return false;
    }
    return true;
}

bool Poly::IsEar(int const* indices, int m, int k) const
{
    int prev = k == 0 ? m - 1 : k - 1;
    int next = k + 1 == m ? 0 : k + 1;
    ZarnPoint A = mModel[indices[prev]];
    ZarnPoint B = mModel[indices[k]];
    ZarnPoint C = mModel[indices[next]];
    if (!((B - A).Cross(C - B) >= 0.0f)) return false;
    for (int s = 0; s < m; ++s)
    {
        if (s >= k - 1 && s <= k + 1) continue;
        if (TriangleContainsPoint(A, B, C, mModel[indices[s]])) return false;
    }
    return true;
}

// Twice the area of the outline of these model points, in double.
static double TwiceArea(ZarnPoint const* model, int const* indices, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ZarnPoint a = model[indices ? indices[i] : i];
        ZarnPoint b = model[indices ? indices[(i + 1) % n] : (i + 1) % n];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

// Every turn of the run of model points the same way; straight corners go with either.
static bool ConvexRun(ZarnPoint const* model, int const* indices, int n)
{
    bool left = false;
    bool right = false;
    for (int i = 0; i < n; ++i)
    {
        ZarnPoint a = model[indices ? indices[i] : i];
        ZarnPoint b = model[indices ? indices[(i + 1) % n] : (i + 1) % n];
        ZarnPoint c = model[indices ? indices[(i + 2) % n] : (i + 2) % n];
        float t = (b - a).Cross(c - b);
        left |= t > 0.0f;
        right |= t < 0.0f;
    }
    return !(left && right);
}

bool Poly::IsConvexOutline() const
{
    return ConvexRun(mModel.get(), nullptr, mCount);
}

// The parts cover the outline when their areas add up to its area (within rounding): parts
// that overlap, or stick out of it, add more.
bool Poly::PartsCoverOutline() const
{
    if (!mParts) return false;
    double whole = std::fabs(TwiceArea(mModel.get(), nullptr, mCount));
    double parts = 0.0;
    for (int i = 0; i < mParts->count; ++i)
    {
        SubPoly const* part = mParts->Part(i);
        parts += std::fabs(TwiceArea(mModel.get(), part->indices.get(), part->count));
    }
    return std::fabs(parts - whole) <= whole * 1e-5 + 1e-30;
}

void Poly::ClipEars(bool strict)
{
    Untriangulate();
    int n = mCount;
    if (n < 3) return;
    mParts = std::make_unique<SubPolyList>();
    mParts->owner = this;
    mParts->Size(n);
    std::vector<int> list(static_cast<size_t>(n));
    bool clockwise = IsClockwise();
    for (int i = 0; i < n; ++i) list[i] = clockwise ? i : n - 1 - i;
    int m = n;
    if (m > 3)
    {
        bool clipped = true;
        while (clipped && m >= 4)
        {
            clipped = false;
            for (int k = 0;;)
            {
                bool ear = strict ? IsStrictEar(mModel.get(), list.data(), m, k)
                                  : IsEar(list.data(), m, k);
                if (ear)
                {
                    int prev = k == 0 ? m - 1 : k - 1;
                    int next = k + 1 == m ? 0 : k + 1;
                    int tri[3] = {list[prev], list[k], list[next]};
                    *mParts += MakePart(tri, 3);
                    list.erase(list.begin() + k);
                    --m;
                    clipped = true;
                }
                if (k + 1 < m && m >= 4)
                    ++k;
                else
                    break;
            }
        }
    }
    *mParts += MakePart(list.data(), m);
    mParts->Tidy();
}

void Poly::Triangulate()
{
    ClipEars(false);
    // The ear test lets a vertex lying exactly on an ear's edge through; on outlines that touch
    // themselves that way it can cut triangles that overlap or leave the outline. Then cut again
    // with the closed test, which never does (it may leave an uncut rest instead).
    if (mParts && !PartsCoverOutline()) ClipEars(true);
}

bool Poly::Triangulate(Array<short>& out)
{
    if (mCount > kMaxExportPoints)
    {
        // Indices past 32767 do not fit the 16-bit signed export: refuse instead of wrapping.
        out.ForceSize(0);
        return false;
    }
    Triangulate();
    if (!mParts)
    {
        out.ForceSize(0);
        return true;
    }
    out.ForceSize(3 * mParts->count);
    for (int i = 0; i < mParts->count; ++i)
    {
        SubPoly const* part = mParts->Part(i);
        for (int k = 0; k < 3; ++k)
            out[3 * i + k] = static_cast<short>(k < part->count ? part->indices[k] : 0);
    }
    return true;
}

bool Poly::GetTriangle(int i, ZarnPoint* a, ZarnPoint* b, ZarnPoint* c) const
{
    int ia;
    int ib;
    int ic;
    if (!GetTriangleIndexes(i, ia, ib, ic)) return false;
    if (a) *a = mPoints[ia];
    if (b) *b = mPoints[ib];
    if (c) *c = mPoints[ic];
    return true;
}

bool Poly::GetTriangleIndexes(int i, int& a, int& b, int& c) const
{
    if (!mParts || i < 0 || i >= mParts->count) return false;
    SubPoly const* part = mParts->Part(i);
    if (part->count < 3) return false;
    a = part->indices[0];
    b = part->indices[1];
    c = part->indices[2];
    return true;
}

bool Poly::Diagonal(int a, int b) const
{
    int n = mCount;
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    int diff = a - b;
    if (diff >= -1 && diff <= 1) return true;
    ZarnPoint const* p = mModel.get();
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    ZarnPoint P = p[lo];
    ZarnPoint Q = p[hi];
    for (int k = 1; k <= lo - 1; ++k)
        if (SegmentsIntersect(P, Q, p[k - 1], p[k])) return false;
    for (int k = lo + 2; k <= hi - 1; ++k)
        if (SegmentsIntersect(P, Q, p[k - 1], p[k])) return false;
    for (int k = hi + 2; k <= n - 1; ++k)
        if (SegmentsIntersect(P, Q, p[k - 1], p[k])) return false;
    if (lo != 0 && hi != n - 1 && SegmentsIntersect(P, Q, p[0], p[n - 1])) return false;
    ZarnPoint M = (P + Q) * 0.5f;
    bool inside = false;
    for (int i = 0; i < n; ++i)
    {
        ZarnPoint pi = p[i];
        ZarnPoint pj = p[i == 0 ? n - 1 : i - 1];
        if ((pi.y <= M.y && M.y < pj.y) || (pj.y <= M.y && M.y < pi.y))
            if ((M.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x > M.x) inside = !inside;
    }
    return inside;
}

void Poly::Decompose()
{
    Untriangulate();
    int n = mCount;
    if (n < 4) return;
    ZarnPoint const* p = mModel.get();
    mParts = std::make_unique<SubPolyList>();
    mParts->owner = this;
    mParts->Size(n);
    // Index arithmetic on a run of skipped vertices assumes consecutive indices; on outlines
    // where that fails it could step off the polygon, so every computed index wraps into it.
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    std::vector<std::vector<int>> stack;
    stack.emplace_back(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) stack.back()[i] = i;
    while (!stack.empty())
    {
        std::vector<int> P = std::move(stack.back());
        stack.pop_back();
        int m = static_cast<int>(P.size());
        if (m <= 3)
        {
            *mParts += MakePart(P.data(), m);
            continue;
        }
        int negative = 0;
        int positive = 0;
        for (int l = m - 1; l >= 0; --l)
        {
            ZarnPoint cur = p[P[l]];
            ZarnPoint prev = p[P[(l + m - 1) % m]];
            ZarnPoint prevprev = p[P[(l + m - 2) % m]];
            if ((prev - prevprev).Cross(cur - prev) >= 0.0f)
                ++positive;
            else
                ++negative;
        }
        if (negative == 0 || positive == 0)
        {
            *mParts += MakePart(P.data(), m);
            continue;
        }
        if (negative > positive) std::reverse(P.begin(), P.end());
        ZarnPoint F = p[P[0]];
        ZarnPoint S = p[P[1]];
        std::vector<int> K = {P[0], P[1]};
        std::vector<int> skipped;
        int last = 1;
        int beforeLast = 0;
        // The piece made of the skipped run and two bounding vertices.
        auto pushRun = [&](bool finalSkipped) {
            int s1 = skipped.front();
            int sj = skipped.back();
            std::vector<int> piece;
            if (finalSkipped)
            {
                piece.push_back(P[0]);
                if (s1 < sj)
                    piece.push_back(wrap(s1 - 1));
                else
                    piece.push_back(wrap(sj > P[0] ? sj - 1 : s1 + 1));
                piece.insert(piece.end(), skipped.begin(), skipped.end());
            }
            else
            {
                bool ascending = s1 <= sj;
                piece.push_back(wrap(ascending ? s1 - 1 : s1 + 1));
                piece.insert(piece.end(), skipped.begin(), skipped.end());
                piece.push_back(wrap(ascending ? sj + 1 : sj - 1));
            }
            stack.push_back(std::move(piece));
            skipped.clear();
        };
        for (int l = 2; l < m; ++l)
        {
            bool final = l == m - 1;
            ZarnPoint V = p[P[l]];
            ZarnPoint L = p[P[last]];
            ZarnPoint B = p[P[beforeLast]];
            bool accepted = (F - V).Cross(S - F) >= 0.0f && (L - B).Cross(V - L) >= 0.0f &&
                            (final || Diagonal(P[0], P[l]));
            if (accepted)
            {
                K.push_back(P[l]);
                if (!skipped.empty())
                {
                    // The end rule with the final vertex accepted differs from the inner rule
                    // only when the run's ends are equal (a run of one).
                    if (final && skipped.front() == skipped.back())
                    {
                        int s = skipped.front();
                        stack.push_back({wrap(s + 1), s, wrap(s - 1)});
                        skipped.clear();
                    }
                    else
                    {
                        pushRun(false);
                    }
                }
                beforeLast = last;
                last = l;
            }
            else
            {
                skipped.push_back(P[l]);
            }
        }
        if (!skipped.empty() && K.size() >= 3) pushRun(true);
        *mParts += MakePart(K.data(), static_cast<int>(K.size()));
    }
    if (mParts->count < 2)
        mParts.reset();
    else
        mParts->Tidy();
    // The greedy walk computes the bounding vertices of skipped runs by index arithmetic and
    // may drop vertices; on outlines where that goes wrong its parts miss part of the outline
    // or overlap (or a concave outline ends with no parts at all). Then the ear-clipped
    // triangles, convex and covering, serve as the parts instead.
    bool usable = mParts ? PartsCoverOutline() : IsConvexOutline();
    if (mParts)
        for (int i = 0; i < mParts->count && usable; ++i)
        {
            SubPoly const* part = mParts->Part(i);
            usable = part->count >= 3 && ConvexRun(mModel.get(), part->indices.get(), part->count);
        }
    if (!usable) Triangulate();
}
