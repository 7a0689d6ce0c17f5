// The triangle-triangle tests: the worked cases, then cross-checks against a separating-axis
// oracle in exact integer arithmetic (small integer coordinates, where single precision is
// exact too, so every answer must agree, touching and coplanar pairs included) and in long
// double on random float triangles (disagreement allowed only within rounding of a touch).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "collision/tri_tri.h"
#include "engine/zarn_math3d.h"

using namespace SomeoneElse_TriangleTriangleCollision;

namespace
{

using P3 = std::array<float, 3>;
using Tri = std::array<P3, 3>;

int Overlap(Tri const& a, Tri const& b)
{
    return tri_tri_overlap_test_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                   b[2].data());
}

struct Intersection
{
    int result;
    int coplanar;
    P3 source;
    P3 target;
};

Intersection Intersect(Tri const& a, Tri const& b)
{
    Intersection r{0, 0, {99, 99, 99}, {99, 99, 99}};
    r.result = tri_tri_intersection_test_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(),
                                            b[1].data(), b[2].data(), &r.coplanar, r.source.data(),
                                            r.target.data());
    return r;
}

// --- The worked cases ---

struct Case
{
    char const* name;
    Tri a;
    Tri b;
    int overlap;
    int coplanar;  // what the intersection form leaves in a flag set to 0
    bool segment;  // source and target written
    P3 source, target;
};

Tri const kBase = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};
Tri const kUnit = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

Case const kCases[] = {
    {"crossing", kBase, {{{1, 1, -1}, {1, 1, 1}, {3, 1, 0}}}, 1, 0, true, {1, 1, 0}, {3, 1, 0}},
    {"crossing other side",
     kBase,
     {{{1, 1, -1}, {1, 1, 1}, {1, 3, 1}}},
     1,
     0,
     true,
     {1, 2, 0},
     {1, 1, 0}},
    {"edge in the plane",
     kBase,
     {{{-1, 1, 0}, {5, 1, 0}, {2, 1, 3}}},
     1,
     0,
     true,
     {3, 1, 0},
     {0, 1, 0}},
    {"point on the face",
     kBase,
     {{{1, 1, 0}, {1, 1, 2}, {2, 1, 2}}},
     1,
     0,
     true,
     {1, 1, 0},
     {1, 1, 0}},
    {"shared point",
     kUnit,
     {{{0, 0, 0}, {0, 0, 1}, {-1, -1, 1}}},
     1,
     0,
     true,
     {0, 0, 0},
     {0, 0, 0}},
    {"shared edge at a right angle",
     kUnit,
     {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
     1,
     0,
     true,
     {1, 0, 0},
     {0, 0, 0}},
    {"identical", kUnit, kUnit, 1, 1, false, {}, {}},
    {"coplanar touching in a point",
     kUnit,
     {{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}},
     1,
     1,
     false,
     {},
     {}},
    {"coplanar along an edge", kUnit, {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, 1, 1, false, {}, {}},
    {"coplanar apart", kUnit, {{{2, 0, 0}, {3, 0, 0}, {3, 1, 0}}}, 0, 1, false, {}, {}},
    {"coplanar in x = 1, overlapping",
     {{{1, 0, 0}, {1, 2, 0}, {1, 0, 2}}},
     {{{1, 1, 1}, {1, 3, 1}, {1, 1, 3}}},
     1,
     1,
     false,
     {},
     {}},
    {"coplanar in x = 1, apart",
     {{{1, 0, 0}, {1, 2, 0}, {1, 0, 2}}},
     {{{1, 5, 5}, {1, 7, 5}, {1, 5, 7}}},
     0,
     1,
     false,
     {},
     {}},
    {"parallel planes", kUnit, {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}, 0, 0, false, {}, {}},
    {"flat first triangle, projected by dropping z",
     {{{1, 5, 5}, {1, 6, 6}, {1, 7, 7}}},
     {{{1, 0, 0}, {1, 3, 0}, {1, 0, 3}}},
     1,
     1,
     false,
     {},
     {}},
    {"flat first triangle through a face",
     {{{1, 1, -1}, {1, 1, 1}, {1, 1, 0}}},
     kBase,
     1,
     1,
     false,
     {},
     {}},
};

TEST(TriTriTest, WorkedCases)
{
    for (Case const& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
        Intersection r = Intersect(c.a, c.b);
        EXPECT_EQ(r.result, c.overlap);
        EXPECT_EQ(r.coplanar, c.coplanar);
        if (c.segment)
        {
            EXPECT_EQ(r.source, c.source);
            EXPECT_EQ(r.target, c.target);
        }
        else
        {
            EXPECT_EQ(r.source, (P3{99, 99, 99}));  // untouched
            EXPECT_EQ(r.target, (P3{99, 99, 99}));
        }
    }
}

TEST(TriTriTest, RejectionMultipliesInSinglePrecision)
{
    for (float z : {1e-15f, 1e-25f})
    {
        Tri a = {{{0, 0, z}, {1, 0, z}, {0, 1, z}}};
        int expected = z == 1e-15f ? 0 : 1;
        EXPECT_EQ(Overlap(a, kUnit), expected) << z;
        EXPECT_EQ(Intersect(a, kUnit).result, expected) << z;
    }
}

TEST(TriTriTest, PlaneTestEitherOrientation)
{
    float const cw[3][2] = {{0, 0}, {0, 2}, {2, 0}};
    float const ccw[3][2] = {{0, 0}, {2, 0}, {0, 2}};
    float const touch[3][2] = {{1, 1}, {3, 1}, {1, 3}};
    float const touchCw[3][2] = {{1, 1}, {1, 3}, {3, 1}};
    float const near[3][2] = {{1.5f, 1.5f}, {3, 1}, {1, 3}};
    float const apart[3][2] = {{2, 2}, {4, 2}, {2, 4}};
    auto test = [](float const(&a)[3][2], float const(&b)[3][2]) {
        return tri_tri_overlap_test_2d(a[0], a[1], a[2], b[0], b[1], b[2]);
    };
    EXPECT_EQ(test(cw, touch), 1);
    EXPECT_EQ(test(ccw, touch), 1);
    EXPECT_EQ(test(cw, touchCw), 1);
    EXPECT_EQ(test(cw, near), 0);
    EXPECT_EQ(test(cw, apart), 0);
}

TEST(TriTriTest, TheVectorFormGrowsTheTriangles)
{
    Vector a0(0, 0, 0), a1(1, 0, 0), a2(0, 1, 0);
    Vector b0(0, 0, 0.5f), b1(1, 0, 0.5f), b2(0, 1, 0.5f);
    EXPECT_FALSE(DoesTriangleIntersectTriangle(a0, a1, a2, b0, b1, b2, 0.0f));
    Vector c0(1.2f, 0.1f, -1), c1(1.2f, 0.1f, 1), c2(1.2f, 1, 0);
    EXPECT_FALSE(DoesTriangleIntersectTriangle(a0, a1, a2, c0, c1, c2, 0.0f));
    EXPECT_TRUE(DoesTriangleIntersectTriangle(a0, a1, a2, c0, c1, c2, 0.5f));
}

// --- The exact oracle ---

using I3 = std::array<int64_t, 3>;

I3 Sub(I3 a, I3 b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
I3 Cross(I3 a, I3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
int64_t Dot(I3 a, I3 b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Closed triangles share a point exactly when no axis among the two normals, the nine edge
// cross products and the six in-plane edge normals separates them.
bool ExactOverlap(std::array<I3, 3> const& a, std::array<I3, 3> const& b)
{
    I3 na = Cross(Sub(a[1], a[0]), Sub(a[2], a[0]));
    I3 nb = Cross(Sub(b[1], b[0]), Sub(b[2], b[0]));
    std::array<I3, 17> axes;
    int n = 0;
    axes[n++] = na;
    axes[n++] = nb;
    for (int i = 0; i < 3; ++i)
    {
        I3 e = Sub(a[(i + 1) % 3], a[i]);
        I3 f = Sub(b[(i + 1) % 3], b[i]);
        axes[n++] = Cross(na, e);
        axes[n++] = Cross(nb, f);
        for (int j = 0; j < 3; ++j) axes[n++] = Cross(e, Sub(b[(j + 1) % 3], b[j]));
    }
    for (I3 const& axis : axes)
    {
        int64_t loA = INT64_MAX, hiA = INT64_MIN, loB = INT64_MAX, hiB = INT64_MIN;
        for (int k = 0; k < 3; ++k)
        {
            int64_t pa = Dot(a[k], axis);
            int64_t pb = Dot(b[k], axis);
            loA = std::min(loA, pa), hiA = std::max(hiA, pa);
            loB = std::min(loB, pb), hiB = std::max(hiB, pb);
        }
        if (hiA < loB || hiB < loA) return false;
    }
    return true;
}

bool Flat(std::array<I3, 3> const& t)
{
    I3 n = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
    return n[0] == 0 && n[1] == 0 && n[2] == 0;
}

Tri ToFloat(std::array<I3, 3> const& t)
{
    Tri r;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i][k] = static_cast<float>(t[i][k]);
    return r;
}

// Small integer triangles, arranged to touch, share edges and lie in common planes often:
// with coordinates this small every float operation of the tests is exact.
TEST(TriTriTest, AgreesWithExactOracleOnIntegerTriangles)
{
    std::mt19937 rng(58);
    std::uniform_int_distribution<int> coord(-4, 4);
    std::uniform_int_distribution<int> mode(0, 3);
    int compared = 0;
    int overlaps = 0;
    int coplanarPairs = 0;
    for (int iter = 0; iter < 200000; ++iter)
    {
        std::array<I3, 3> a;
        std::array<I3, 3> b;
        for (auto& p : a) p = {coord(rng), coord(rng), coord(rng)};
        for (auto& p : b) p = {coord(rng), coord(rng), coord(rng)};
        switch (mode(rng))
        {
        case 0: break;
        case 1: b[0] = a[1], b[1] = a[0]; break;  // a shared edge
        case 2: b[2] = a[2]; break;               // a shared point
        case 3:                                   // one plane z = const
            for (auto& p : b) p[2] = a[0][2];
            for (auto& p : a) p[2] = a[0][2];
            break;
        }
        std::shuffle(b.begin(), b.end(), rng);
        if (Flat(a) || Flat(b)) continue;
        bool expected = ExactOverlap(a, b);
        Tri fa = ToFloat(a);
        Tri fb = ToFloat(b);
        int got = Overlap(fa, fb);
        Intersection r = Intersect(fa, fb);
        ++compared;
        overlaps += expected;
        coplanarPairs += r.coplanar;
        ASSERT_EQ(got, expected ? 1 : 0) << "iteration " << iter;
        ASSERT_EQ(r.result, got) << "iteration " << iter;
    }
    EXPECT_GT(compared, 100000);
    EXPECT_GT(overlaps, compared / 10);
    EXPECT_GT(coplanarPairs, compared / 20);
}

// --- Random float triangles against a long double oracle ---

using L3 = std::array<long double, 3>;

// The largest separation over the candidate axes, each gap divided by its axis length: above 0
// the triangles are apart by that much, at or below 0 they overlap. For a pair in one plane
// only the in-plane edge normals count (every other axis is the plane's normal, on which the
// two always touch).
long double Separation(Tri const& a, Tri const& b, bool coplanar)
{
    auto sub = [](P3 const& p, P3 const& q) {
        return L3{(long double)p[0] - q[0], (long double)p[1] - q[1], (long double)p[2] - q[2]};
    };
    auto cross = [](L3 u, L3 v) {
        return L3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    auto dot = [](L3 u, P3 const& p) { return u[0] * p[0] + u[1] * p[1] + u[2] * p[2]; };
    L3 na = cross(sub(a[1], a[0]), sub(a[2], a[0]));
    L3 nb = cross(sub(b[1], b[0]), sub(b[2], b[0]));
    std::array<L3, 17> axes;
    int n = 0;
    axes[n++] = na;
    axes[n++] = nb;
    for (int i = 0; i < 3; ++i)
    {
        L3 e = sub(a[(i + 1) % 3], a[i]);
        L3 f = sub(b[(i + 1) % 3], b[i]);
        axes[n++] = cross(na, e);
        axes[n++] = cross(nb, f);
        for (int j = 0; j < 3; ++j) axes[n++] = cross(e, sub(b[(j + 1) % 3], b[j]));
    }
    long double best = -1e30L;
    for (int i = 0; i < n; ++i)
    {
        L3 const& axis = axes[i];
        bool inPlane = i >= 2 && (i - 2) % 5 < 2;
        if (coplanar && !inPlane) continue;
        long double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (len < 1e-12L) continue;
        long double loA = 1e30L, hiA = -1e30L, loB = 1e30L, hiB = -1e30L;
        for (int k = 0; k < 3; ++k)
        {
            long double pa = dot(axis, a[k]) / len;
            long double pb = dot(axis, b[k]) / len;
            loA = std::min(loA, pa), hiA = std::max(hiA, pa);
            loB = std::min(loB, pb), hiB = std::max(hiB, pb);
        }
        best = std::max(best, std::max(loB - hiA, loA - hiB));
    }
    return best;
}

TEST(TriTriTest, AgreesWithLongDoubleOracleAwayFromTouching)
{
    std::mt19937 rng(5858);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    int compared = 0;
    int skipped = 0;
    for (int iter = 0; iter < 100000; ++iter)
    {
        Tri a;
        Tri b;
        for (auto& p : a)
            for (float& v : p) v = coord(rng);
        for (auto& p : b)
            for (float& v : p) v = coord(rng) * 0.8f;
        // Every fourth pair lies in one plane z = const (a tilted common plane would not
        // survive rounding to floats).
        bool coplanar = iter % 4 == 0;
        if (coplanar)
        {
            for (auto& p : b) p[2] = a[0][2];
            for (auto& p : a) p[2] = a[0][2];
        }
        long double sep = Separation(a, b, coplanar);
        if (std::fabs(sep) < 1e-4L)
        {
            ++skipped;  // a touch within rounding: either answer is right
            continue;
        }
        ++compared;
        ASSERT_EQ(Overlap(a, b), sep < 0 ? 1 : 0)
            << "iteration " << iter << " separation " << (double)sep;
        Intersection r = Intersect(a, b);
        ASSERT_EQ(r.result, sep < 0 ? 1 : 0) << "iteration " << iter;
    }
    EXPECT_GT(compared, 90000);
    EXPECT_LT(skipped, 5000);
}

}  // namespace
