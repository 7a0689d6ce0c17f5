// Poly against independent oracles: triangulations and decompositions of random simple
// polygons must cover them exactly (area sums, coverage of sample points), and every overlap
// test must agree with exact integer arithmetic (small integer coordinates keep the polygon's
// single-precision arithmetic exact as well) or, for the ellipse, with long double away from
// touching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "collision/poly.h"
#include "engine/zarn_math.h"

namespace
{

struct IP
{
    int64_t x, y;
};

using Outline = std::vector<ZarnPoint>;

int64_t Cross(IP o, IP a, IP b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

IP ToI(ZarnPoint p)
{
    return {static_cast<int64_t>(p.x), static_cast<int64_t>(p.y)};
}

void Fill(Poly& p, Outline const& o)
{
    p.Clear();
    for (ZarnPoint q : o) p.AddPoint(q.x, q.y);
}

// A star-shaped (so simple) outline: n points at increasing angles around the origin, no two
// neighbours a half turn or more apart.
Outline RandomStar(std::mt19937& rng, int n, float scale)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> angles(n);
    for (int i = 0; i < n; ++i) angles[i] = (float(i) + 0.9f * unit(rng)) / float(n) * 6.2831853f;
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    Outline o;
    for (float a : angles)
    {
        float r = scale * (0.2f + 0.8f * unit(rng));
        o.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return o;
}

// A star-shaped outline of integer points in [-k, k]²: distinct directions from a centre that
// is not a grid point, ordered by angle exactly.
Outline RandomIntegerStar(std::mt19937& rng, int n, int k)
{
    std::uniform_int_distribution<int> c(-k, k);
    // Doubled coordinates around the centre (1, 1) / 2 keep every comparison exact.
    std::vector<IP> pts;
    for (int i = 0; i < n; ++i) pts.push_back({2 * c(rng) - 1, 2 * c(rng) - 1});
    auto half = [](IP p) { return p.y > 0 || (p.y == 0 && p.x > 0) ? 0 : 1; };
    std::sort(pts.begin(), pts.end(), [&](IP a, IP b) {
        if (half(a) != half(b)) return half(a) < half(b);
        return a.x * b.y - a.y * b.x > 0;
    });
    std::vector<IP> kept;
    for (IP p : pts)
        if (kept.empty() || half(kept.back()) != half(p) ||
            kept.back().x * p.y - kept.back().y * p.x != 0)
            kept.push_back(p);
    // Every turn between neighbours below a half turn, so the centre lies inside and the
    // outline is simple; otherwise try again.
    for (size_t i = 0; i < kept.size(); ++i)
    {
        IP a = kept[i], b = kept[(i + 1) % kept.size()];
        if (kept.size() < 3 || a.x * b.y - a.y * b.x <= 0) return RandomIntegerStar(rng, n, k);
    }
    Outline o;
    for (IP p : kept) o.push_back({float((p.x + 1) / 2), float((p.y + 1) / 2)});
    return o;
}

// The strictly convex hull of integer points, counter-clockwise on a y-up page (monotone chain).
std::vector<IP> Hull(std::vector<IP> pts)
{
    std::sort(pts.begin(), pts.end(),
              [](IP a, IP b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<IP> hull;
    for (int pass = 0; pass < 2; ++pass)
    {
        size_t start = hull.size();
        for (IP p : pts)
        {
            while (hull.size() >= start + 2 && Cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(pts.begin(), pts.end());
    }
    return hull;
}

// The hull of n random integer points in [-k, k]².
Outline RandomConvex(std::mt19937& rng, int k, int n)
{
    std::uniform_int_distribution<int> c(-k, k);
    std::vector<IP> pts;
    for (int i = 0; i < n; ++i) pts.push_back({c(rng), c(rng)});
    Outline o;
    for (IP p : Hull(pts)) o.push_back({float(p.x), float(p.y)});
    return o;
}

long double ShoelaceArea(Outline const& o)
{
    long double s = 0;
    for (size_t i = 0; i < o.size(); ++i)
    {
        ZarnPoint a = o[i];
        ZarnPoint b = o[(i + 1) % o.size()];
        s += (long double)a.x * b.y - (long double)b.x * a.y;
    }
    return std::fabs(s) / 2;
}

bool InsideLD(Outline const& o, long double x, long double y)
{
    bool in = false;
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
    {
        long double xi = o[i].x, yi = o[i].y, xj = o[j].x, yj = o[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

long double SegmentDistanceLD(long double px, long double py, ZarnPoint a, ZarnPoint b)
{
    long double dx = (long double)b.x - a.x, dy = (long double)b.y - a.y;
    long double dd = dx * dx + dy * dy;
    long double t = dd > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / dd : 0;
    t = std::clamp(t, (long double)0, (long double)1);
    long double ex = a.x + dx * t - px, ey = a.y + dy * t - py;
    return std::sqrt(ex * ex + ey * ey);
}

Outline PartOutline(Poly const& p, int i)
{
    Poly::SubPoly const* part = p.mParts->Part(i);
    Outline o;
    for (int k = 0; k < part->count; ++k) o.push_back(part->Vertex(k));
    return o;
}

// Area sums and sample coverage: the parts cover the outline once, nothing outside it. Parts
// must be convex or flat (a remainder is checked by its own area).
void ExpectCovers(Poly& p, Outline const& o, std::mt19937& rng, float scale)
{
    ASSERT_TRUE(p.mParts);
    long double total = 0;
    std::vector<Outline> parts;
    for (int i = 0; i < p.mParts->count; ++i)
    {
        parts.push_back(PartOutline(p, i));
        total += ShoelaceArea(parts.back());
    }
    long double area = ShoelaceArea(o);
    ASSERT_NEAR((double)total, (double)area, (double)area * 1e-5 + 1e-9) << o.size() << " points";
    std::uniform_real_distribution<float> coord(-scale, scale);
    for (int s = 0; s < 200; ++s)
    {
        long double x = coord(rng), y = coord(rng);
        bool nearEdge = false;
        for (size_t i = 0; i < o.size() && !nearEdge; ++i)
            nearEdge = SegmentDistanceLD(x, y, o[i], o[(i + 1) % o.size()]) < 1e-3L * scale;
        for (Outline const& part : parts)
            for (size_t i = 0; i < part.size() && !nearEdge; ++i)
                nearEdge =
                    SegmentDistanceLD(x, y, part[i], part[(i + 1) % part.size()]) < 1e-3L * scale;
        if (nearEdge) continue;
        int covering = 0;
        for (Outline const& part : parts) covering += InsideLD(part, x, y);
        if (covering != (InsideLD(o, x, y) ? 1 : 0))
        {
            for (ZarnPoint q : o) printf("(%g,%g) ", q.x, q.y);
            printf("\n");
            for (auto const& part : parts)
            {
                for (ZarnPoint q : part) printf("[%g,%g]", q.x, q.y);
                printf("\n");
            }
        }
        ASSERT_EQ(covering, InsideLD(o, x, y) ? 1 : 0)
            << "sample " << (double)x << "," << (double)y;
    }
}

bool Convex(Outline const& o)
{
    int pos = 0, neg = 0;
    for (size_t i = 0; i < o.size(); ++i)
    {
        ZarnPoint a = o[i], b = o[(i + 1) % o.size()], c = o[(i + 2) % o.size()];
        long double t = ((long double)b.x - a.x) * ((long double)c.y - b.y) -
                        ((long double)b.y - a.y) * ((long double)c.x - b.x);
        pos += t > 1e-9L, neg += t < -1e-9L;
    }
    return pos == 0 || neg == 0;
}

TEST(PolyCrossCheck, TriangulationCoversRandomSimplePolygons)
{
    gMath.Go();
    std::mt19937 rng(58);
    for (int round = 0; round < 80; ++round)
    {
        int n = 3 + (round * 37) % 300;
        Outline o = RandomStar(rng, n, 100.0f);
        if (round % 2) std::reverse(o.begin(), o.end());
        Poly p;
        Fill(p, o);
        p.Triangulate();
        ASSERT_TRUE(p.mParts);
        EXPECT_EQ(p.mParts->count, int(o.size()) - 2) << o.size() << " points";
        for (int i = 0; i < p.mParts->count; ++i) ASSERT_EQ(p.mParts->Part(i)->count, 3);
        ExpectCovers(p, o, rng, 100.0f);
    }
}

TEST(PolyCrossCheck, TriangulationCoversIntegerPolygonsWithStraightCorners)
{
    gMath.Go();
    std::mt19937 rng(580);
    for (int round = 0; round < 300; ++round)
    {
        Outline o = RandomIntegerStar(rng, 4 + round % 40, 6);
        if (o.size() < 3) continue;
        Poly p;
        Fill(p, o);
        p.Triangulate();
        ExpectCovers(p, o, rng, 7.0f);
    }
}

TEST(PolyCrossCheck, DecompositionCoversRandomSimplePolygonsWithConvexParts)
{
    gMath.Go();
    std::mt19937 rng(5800);
    for (int round = 0; round < 80; ++round)
    {
        int n = 4 + (round * 41) % 200;
        Outline o = RandomStar(rng, n, 100.0f);
        Poly p;
        Fill(p, o);
        p.Decompose();
        if (!p.mParts)
        {
            EXPECT_TRUE(Convex(o));
            continue;
        }
        for (int i = 0; i < p.mParts->count; ++i)
            ASSERT_TRUE(Convex(PartOutline(p, i))) << "part " << i;
        ExpectCovers(p, o, rng, 100.0f);
    }
}

// --- Exact oracles over integer outlines ---

std::vector<IP> ToInts(Outline const& o)
{
    std::vector<IP> r;
    for (ZarnPoint p : o) r.push_back(ToI(p));
    return r;
}

// Convex outlines: no edge normal of either separates them (touching overlaps). touching is
// set when some axis finds the two exactly touching.
bool ConvexOverlapExact(std::vector<IP> const& a, std::vector<IP> const& b,
                        std::vector<IP>* separating = nullptr, bool* touching = nullptr)
{
    bool apart = false;
    if (touching) *touching = false;
    for (auto const* s : {&a, &b})
        for (size_t i = 0; i < s->size(); ++i)
        {
            IP p = (*s)[i], q = (*s)[(i + 1) % s->size()];
            IP axis{-(q.y - p.y), q.x - p.x};
            auto range = [&](std::vector<IP> const& v) {
                int64_t lo = INT64_MAX, hi = INT64_MIN;
                for (IP r : v)
                    lo = std::min(lo, r.x * axis.x + r.y * axis.y),
                    hi = std::max(hi, r.x * axis.x + r.y * axis.y);
                return std::pair{lo, hi};
            };
            auto [alo, ahi] = range(a);
            auto [blo, bhi] = range(b);
            if (ahi < blo || bhi < alo)
            {
                apart = true;
                if (separating) separating->push_back(axis);
            }
            if (touching && (ahi == blo || bhi == alo)) *touching = true;
        }
    return !apart;
}

bool OnSegment(IP p, IP a, IP b)
{
    return Cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

bool SegmentsMeetExact(IP a, IP b, IP c, IP d)
{
    int64_t d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return OnSegment(c, a, b) || OnSegment(d, a, b) || OnSegment(a, c, d) || OnSegment(b, c, d);
}

// Strictly inside a simple outline (points on the boundary are found by the edge test).
bool InsideExact(std::vector<IP> const& o, IP p)
{
    bool in = false;
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++)
    {
        IP a = o[i], b = o[j];
        if ((a.y > p.y) != (b.y > p.y))
        {
            // p.x < crossing x, decided without division.
            int64_t lhs = (p.x - a.x) * (b.y - a.y);
            int64_t rhs = (b.x - a.x) * (p.y - a.y);
            if ((b.y - a.y > 0) ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in;
}

bool SimpleOverlapExact(std::vector<IP> const& a, std::vector<IP> const& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            if (SegmentsMeetExact(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
                return true;
    return InsideExact(b, a[0]) || InsideExact(a, b[0]);
}

Outline Shifted(Outline o, float dx, float dy)
{
    for (ZarnPoint& p : o) p = p + ZarnPoint(dx, dy);
    return o;
}

TEST(PolyCrossCheck, ConvexOverlapAgreesWithExactOracle)
{
    std::mt19937 rng(5801);
    std::uniform_int_distribution<int> shift(-8, 8);
    std::uniform_int_distribution<int> size(3, 12);
    int overlaps = 0, total = 0;
    for (int iter = 0; iter < 20000; ++iter)
    {
        Outline oa = RandomConvex(rng, 4, size(rng));
        Outline ob = Shifted(RandomConvex(rng, 4, size(rng)), float(shift(rng)), float(shift(rng)));
        if (oa.size() < 3 || ob.size() < 3) continue;
        bool expected = ConvexOverlapExact(ToInts(oa), ToInts(ob));
        Poly a, b;
        Fill(a, oa);
        Fill(b, ob);
        ++total;
        overlaps += expected;
        ASSERT_EQ(a.Intersects(&b), expected) << iter;
        ASSERT_EQ(b.Intersects(&a), expected) << iter;
        // Parts on either side, then both, give the same answer.
        if (iter % 3 == 0) a.Triangulate();
        if (iter % 3 == 1) b.Triangulate();
        if (iter % 3 == 2) a.Triangulate(), b.Triangulate();
        ASSERT_EQ(a.Intersects(&b), expected) << iter;
        ASSERT_EQ(b.Intersects(&a), expected) << iter;
    }
    EXPECT_GT(overlaps, total / 5);
    EXPECT_LT(overlaps, total * 4 / 5);
}

TEST(PolyCrossCheck, ConcaveOverlapThroughPartsAgreesWithExactOracle)
{
    std::mt19937 rng(5802);
    std::uniform_int_distribution<int> shift(-10, 10);
    int compared = 0;
    for (int iter = 0; iter < 6000; ++iter)
    {
        Outline oa = RandomIntegerStar(rng, 5 + iter % 20, 5);
        Outline ob =
            Shifted(RandomIntegerStar(rng, 5 + iter % 13, 5), float(shift(rng)), float(shift(rng)));
        if (oa.size() < 3 || ob.size() < 3) continue;
        Poly a, b;
        Fill(a, oa);
        Fill(b, ob);
        a.Triangulate();
        b.Triangulate();
        // An outline that ear clipping could not finish keeps a non-convex rest, which the
        // separating-axis test does not judge exactly: only complete triangulations count.
        if (a.mParts->count != int(oa.size()) - 2 || b.mParts->count != int(ob.size()) - 2)
            continue;
        ++compared;
        ASSERT_EQ(a.Intersects(&b), SimpleOverlapExact(ToInts(oa), ToInts(ob))) << iter;
    }
    EXPECT_GT(compared, 3000);
}

// The convex hull of a convex outline and its copy moved by d.
std::vector<IP> SweptHull(std::vector<IP> const& a, IP d)
{
    std::vector<IP> pts = a;
    for (IP p : a) pts.push_back({p.x + d.x, p.y + d.y});
    return Hull(pts);
}

// The swept test tries only the two outlines' edge axes, not the sweep's own sides: it must
// report every true contact, and (between whole outlines) any contact it reports that the true
// swept shape does not make can be separated only across the sweep's sides (perpendicular to d).
TEST(PolyCrossCheck, SweptTestIsTheHullTestWithoutTheSweepAxes)
{
    std::mt19937 rng(5803);
    std::uniform_int_distribution<int> shift(-9, 9);
    std::uniform_int_distribution<int> size(3, 10);
    int hits = 0, extra = 0, total = 0;
    for (int iter = 0; iter < 20000; ++iter)
    {
        Outline oa = RandomConvex(rng, 3, size(rng));
        Outline ob = Shifted(RandomConvex(rng, 3, size(rng)), float(shift(rng)), float(shift(rng)));
        if (oa.size() < 3 || ob.size() < 3) continue;
        IP d{shift(rng), shift(rng)};
        IP half{shift(rng) / 3, shift(rng) / 3};
        Poly a, b;
        Fill(a, oa);
        Fill(b, ob);
        if (iter % 2) b.Triangulate();
        bool got = a.WillIntersect(&b, ZarnPoint(float(d.x + half.x), float(d.y + half.y)),
                                   ZarnPoint(float(half.x), float(half.y)));
        std::vector<IP> separating;
        bool touching;
        bool truth =
            ConvexOverlapExact(SweptHull(ToInts(oa), d), ToInts(ob), &separating, &touching);
        // Between whole outlines the test projects on unit axes, whose rounding decides exact
        // touches either way.
        if (touching && !b.mParts) continue;
        ++total;
        hits += truth;
        if (truth) ASSERT_TRUE(got) << iter;
        if (got && !truth)
        {
            ++extra;
            // Against parts the other outline's edges are tried part by part, so only the whole
            // outlines carry this invariant.
            if (!b.mParts)
                for (IP axis : separating) ASSERT_EQ(axis.x * d.x + axis.y * d.y, 0) << iter;
        }
        if (!got) ASSERT_FALSE(truth);
    }
    EXPECT_GT(hits, total / 5);
    EXPECT_GT(extra, 0);
}

TEST(PolyCrossCheck, PointRectangleAndSegmentTestsAgreeWithExactOracles)
{
    std::mt19937 rng(5804);
    std::uniform_int_distribution<int> c(-6, 6);
    for (int iter = 0; iter < 3000; ++iter)
    {
        Outline o = iter % 2 ? RandomConvex(rng, 5, 10) : RandomIntegerStar(rng, 12, 5);
        if (o.size() < 3) continue;
        std::vector<IP> io = ToInts(o);
        Poly p;
        Fill(p, o);
        // Points at half-integer coordinates never lie on a vertex; skip those on an edge.
        for (int s = 0; s < 10; ++s)
        {
            IP q2{2 * c(rng) + 1, 2 * c(rng) + 1};
            bool onEdge = false;
            std::vector<IP> doubled;
            for (IP v : io) doubled.push_back({2 * v.x, 2 * v.y});
            for (size_t i = 0; i < doubled.size(); ++i)
                onEdge |= OnSegment(q2, doubled[i], doubled[(i + 1) % doubled.size()]);
            if (onEdge) continue;
            ASSERT_EQ(p.Intersects(q2.x / 2.0f, q2.y / 2.0f), InsideExact(doubled, q2)) << iter;
        }
        // Segments: the test looks at the edges only.
        for (int s = 0; s < 10; ++s)
        {
            IP u{c(rng), c(rng)}, v{c(rng), c(rng)};
            bool expected = false;
            for (size_t i = 0; i < io.size(); ++i)
                expected |= SegmentsMeetExact(u, v, io[i], io[(i + 1) % io.size()]);
            ASSERT_EQ(p.Intersects(ZarnLine(float(u.x), float(u.y), float(v.x), float(v.y))),
                      expected)
                << iter;
        }
        // Rectangles against convex outlines: exact for convex shapes.
        if (iter % 2)
            for (int s = 0; s < 10; ++s)
            {
                int x = c(rng), y = c(rng), w = 1 + c(rng) % 4 + 3, h = 1 + c(rng) % 4 + 3;
                std::vector<IP> rect{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                ASSERT_EQ(p.Intersects(float(x), float(y), float(w), float(h)),
                          ConvexOverlapExact(io, rect))
                    << iter;
            }
    }
}

TEST(PolyCrossCheck, EllipseTestAgreesWithLongDoubleAwayFromTouching)
{
    std::mt19937 rng(5805);
    std::uniform_real_distribution<float> coord(-8.0f, 8.0f);
    std::uniform_real_distribution<float> radius(0.3f, 4.0f);
    int compared = 0;
    for (int iter = 0; iter < 20000; ++iter)
    {
        Outline o = RandomStar(rng, 3 + iter % 9, 5.0f);
        ZarnPoint c(coord(rng), coord(rng));
        ZarnPoint r(radius(rng), radius(rng));
        // The least of ((x - cx) / rx)² + ((y - cy) / ry)² over every edge, in the ellipse's
        // unit frame where the ellipse is the unit circle.
        long double least = 1e30L;
        for (size_t i = 0; i < o.size(); ++i)
        {
            ZarnPoint a = o[i], b = o[(i + 1) % o.size()];
            long double ax = ((long double)a.x - c.x) / r.x, ay = ((long double)a.y - c.y) / r.y;
            long double bx = ((long double)b.x - c.x) / r.x, by = ((long double)b.y - c.y) / r.y;
            long double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
            long double t =
                dd > 0 ? std::clamp(-(ax * dx + ay * dy) / dd, (long double)0, (long double)1) : 0;
            long double ex = ax + dx * t, ey = ay + dy * t;
            least = std::min(least, ex * ex + ey * ey);
        }
        if (std::fabs(least - 1) < 1e-3L) continue;
        ++compared;
        Poly p;
        Fill(p, o);
        ASSERT_EQ(p.Intersects(c, r), least < 1) << iter;
    }
    EXPECT_GT(compared, 19000);
}

TEST(PolyCrossCheck, PushVectorIsTheLeastOverlap)
{
    std::mt19937 rng(5806);
    std::uniform_int_distribution<int> shift(-3, 3);
    int checked = 0;
    for (int iter = 0; iter < 5000; ++iter)
    {
        Outline oa = RandomConvex(rng, 3, 8);
        Outline ob = Shifted(RandomConvex(rng, 3, 8), float(shift(rng)), float(shift(rng)));
        if (oa.size() < 3 || ob.size() < 3) continue;
        Poly a, b;
        Fill(a, oa);
        Fill(b, ob);
        a.Center();
        b.Center();
        ZarnPoint push(99, 99);
        bool got = a.WillIntersect(&b, &push, ZarnPoint(), ZarnPoint());
        bool touching;
        bool truth = ConvexOverlapExact(ToInts(oa), ToInts(ob), nullptr, &touching);
        if (touching) continue;  // unit axes round exact touches either way
        ASSERT_EQ(got, truth) << iter;
        if (!got) continue;
        // The least push over the unit edge normals, in long double.
        long double least = 5000;
        bool ambiguous = false;
        for (Outline const* s : {&oa, &ob})
            for (size_t i = 0; i < s->size(); ++i)
            {
                // The edge into q from p, e = p - q, gives the axis (-e.y, e.x); the push
                // depends on the axis's sign when one interval holds the other.
                ZarnPoint p = (*s)[i], q = (*s)[(i + 1) % s->size()];
                long double nx = (long double)q.y - p.y, ny = -((long double)q.x - p.x);
                long double len = std::sqrt(nx * nx + ny * ny);
                nx /= len, ny /= len;
                auto range = [&](Outline const& v) {
                    long double lo = 1e30L, hi = -1e30L;
                    for (ZarnPoint r : v)
                        lo = std::min(lo, r.x * nx + r.y * ny),
                        hi = std::max(hi, r.x * nx + r.y * ny);
                    return std::pair{lo, hi};
                };
                auto [alo, ahi] = range(oa);
                auto [blo, bhi] = range(ob);
                // The push along this axis: the distance that moves this outline's interval off
                // the other's on the side where this one starts lower, else the other side.
                least = std::min(least, std::fabs(alo < blo ? blo - ahi : alo - bhi));
                // Intervals starting together choose their side by rounding.
                ambiguous |= std::fabs(alo - blo) < 1e-4L;
            }
        if (ambiguous) continue;
        ++checked;
        ASSERT_NEAR(push.Length(), (double)least, 1e-4) << iter;
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
