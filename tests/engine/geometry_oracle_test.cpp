// Geometry answers against independent oracles in double precision: rays against boxes, segments
// lying in a triangle's plane, the quick triangle-box test, segment bounds and sizes, and the
// closest points of two segments. Random cases keep clear of touching, where rounding decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/zarn_line.h"
#include "engine/zarn_math3d.h"

namespace
{

class GeometryOracleTest : public ::testing::Test
{
protected:
    void SetUp() override { gMath.Go(); }
    float Coord(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(mRandom);
    }
    // Small integers and halves now and then, so that exact zeros and origins come up.
    float Snapped(float lo, float hi)
    {
        float v = Coord(lo, hi);
        return mRandom() % 3 == 0 ? std::round(v * 2.0f) / 2.0f : v;
    }
    Vector Point(float lo, float hi)
    {
        return Vector(Snapped(lo, hi), Snapped(lo, hi), Snapped(lo, hi));
    }
    std::mt19937 mRandom{71};
};

// --- Rays against boxes: the slab method ---

// Distance margin by which the ray misses or enters the box (negative: it misses by that much).
double OracleRayBoxMargin(double const lo[3], double const hi[3], double const o[3],
                          double const d[3])
{
    double enter = 0.0, leave = 1e300, beside = 1e300;
    for (int k = 0; k < 3; ++k)
    {
        if (d[k] == 0.0)
        {
            // Running along the faces of this axis: in when between them, by the nearer one.
            double outside = std::max(lo[k] - o[k], o[k] - hi[k]);
            if (outside > 0.0) return -outside;
            beside = std::min(beside, -outside);
            continue;
        }
        double t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return std::min(beside, (leave - enter) * (len > 0 ? len : 1.0));
}

TEST_F(GeometryOracleTest, RayAgainstBoxAgreesWithTheSlabMethod)
{
    int hits = 0, misses = 0;
    for (int round = 0; round < 20000; ++round)
    {
        Vector a = Point(-4, 4), size(Coord(0.1f, 3), Coord(0.1f, 3), Coord(0.1f, 3));
        Vector o = Point(-8, 8);
        Vector dir = Point(-1, 1);
        if (round % 2)
        {
            // Towards a point near the box, so that hits and near misses are as many as misses.
            Vector aim = a + Vector(Coord(-0.5f, 1.5f) * size.x, Coord(-0.5f, 1.5f) * size.y,
                                    Coord(-0.5f, 1.5f) * size.z);
            dir = (aim - o) * (round % 4 == 1 ? 1.0f : -1.0f);
        }
        if (round % 5 == 0) dir.y = dir.z = 0;  // along an axis
        double lo[3] = {a.x, a.y, a.z};
        double hi[3] = {a.x + size.x, a.y + size.y, a.z + size.z};
        double od[3] = {o.x, o.y, o.z}, dd[3] = {dir.x, dir.y, dir.z};
        double margin = OracleRayBoxMargin(lo, hi, od, dd);
        if (std::fabs(margin) < 1e-3) continue;
        bool expected = margin > 0;
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " box " << a.x << "," << a.y << "," << a.z << " size "
                     << size.x << "," << size.y << "," << size.z << " from " << o.x << "," << o.y
                     << "," << o.z << " along " << dir.x << "," << dir.y << "," << dir.z
                     << " margin " << margin);
        CubeT<float> cube(a.x, a.y, a.z, size.x, size.y, size.z);
        EXPECT_EQ(gMath.DoesRayIntersectAABB(cube, o, dir), expected);
        AABBCube box{a.x, a.y, a.z, a.x + size.x, a.y + size.y, a.z + size.z};
        EXPECT_EQ(gMath.DoesRayIntersectAABB(box, o, dir), expected);
        (expected ? hits : misses)++;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

TEST_F(GeometryOracleTest, RayAgainstBoxNamedCases)
{
    AABBCube unit{0, 0, 0, 1, 1, 1};
    // clang-format off
    struct { Vector o, dir; bool hit; } const cases[] = {
        {{1.4f, 0.5f, 0.5f}, {1, 0, 0}, false},   // beyond the face, pointing away
        {{1.6f, 0.5f, 0.5f}, {1, 0, 0}, false},
        {{1.4f, 0.5f, 0.5f}, {-1, 0, 0}, true},   // pointing back at it
        {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, true},    // starting inside
        {{-1, 1.2f, 0.5f}, {1, 0, 0}, false},     // passing above
        {{-1, -1, 0.5f}, {1, 1, 0}, true},        // through the diagonal
        {{-1, 0.4f, 0.5f}, {1, 1, 0}, false},     // passing beside the corner
        {{5, 0.5f, 0.5f}, {-1, 0, 0}, true},
    };
    // clang-format on
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.o.x << "," << c.o.y << " along " << c.dir.x << "," << c.dir.y);
        EXPECT_EQ(gMath.DoesRayIntersectAABB(unit, c.o, c.dir), c.hit);
        EXPECT_EQ(DoesRayIntersectAABB(unit, c.o, c.dir), c.hit);
    }
}

// --- Segments lying in a triangle's plane ---

double OracleCross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Signed distance-like margin: positive when the segment p-q meets the triangle t (2D), negative
// when it misses, by how far (measured in the plane).
double OracleSegmentTriangleMargin(double const p[2], double const q[2], double const t[3][2])
{
    // The distance between two convex sets, or minus the depth of the overlap along the segment:
    // sample the segment finely for the largest inside depth, and take the distance otherwise.
    double turn = OracleCross(t[0][0], t[0][1], t[1][0], t[1][1], t[2][0], t[2][1]) > 0 ? 1 : -1;
    auto depth = [&](double x, double y) {
        double best = 1e300;
        for (int k = 0; k < 3; ++k)
        {
            double const* a = t[k];
            double const* b = t[(k + 1) % 3];
            double len = std::hypot(b[0] - a[0], b[1] - a[1]);
            best = std::min(best, turn * OracleCross(a[0], a[1], b[0], b[1], x, y) / len);
        }
        return best;  // positive inside: the distance to the nearest edge line
    };
    double best = -1e300;
    for (int i = 0; i <= 1000; ++i)
    {
        double s = i / 1000.0;
        best = std::max(best, depth(p[0] + (q[0] - p[0]) * s, p[1] + (q[1] - p[1]) * s));
    }
    return best;
}

TEST_F(GeometryOracleTest, SegmentInTheTrianglesPlaneMeetsItOnlyWhereItCrossesIt)
{
    int hits = 0, misses = 0;
    for (int round = 0; round < 3000; ++round)
    {
        int axis = round % 3;  // the plane x, y or z = level
        float level = Snapped(-3, 3);
        auto place = [&](float u, float w) {
            return axis == 0   ? Vector(level, u, w)
                   : axis == 1 ? Vector(u, level, w)
                               : Vector(u, w, level);
        };
        float tri[3][2], seg[2][2];
        for (auto& c : tri) c[0] = Snapped(-5, 5), c[1] = Snapped(-5, 5);
        for (auto& c : seg) c[0] = Snapped(-8, 8), c[1] = Snapped(-8, 8);
        double area = OracleCross(tri[0][0], tri[0][1], tri[1][0], tri[1][1], tri[2][0], tri[2][1]);
        if (std::fabs(area) < 1.0) continue;
        double t[3][2], p[2] = {seg[0][0], seg[0][1]}, q[2] = {seg[1][0], seg[1][1]};
        for (int k = 0; k < 3; ++k) t[k][0] = tri[k][0], t[k][1] = tri[k][1];
        double margin = OracleSegmentTriangleMargin(p, q, t);
        if (std::fabs(margin) < 0.02) continue;
        bool expected = margin > 0;
        Vector a = place(seg[0][0], seg[0][1]), b = place(seg[1][0], seg[1][1]);
        Vector t0 = place(tri[0][0], tri[0][1]), t1 = place(tri[1][0], tri[1][1]),
               t2 = place(tri[2][0], tri[2][1]);
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " axis " << axis << " level " << level << " tri "
                     << tri[0][0] << "," << tri[0][1] << " " << tri[1][0] << "," << tri[1][1] << " "
                     << tri[2][0] << "," << tri[2][1] << " seg " << seg[0][0] << "," << seg[0][1]
                     << " " << seg[1][0] << "," << seg[1][1] << " margin " << margin);
        Vector out(99, 99, 99);
        ASSERT_EQ(gMath3D.DoesLineIntersectTriangle(a, b, t0, t1, t2, &out), expected);
        DVector dout(99, 99, 99);
        EXPECT_EQ(gMath3D.DoesLineIntersectTriangle(
                      DVector(a.x, a.y, a.z), DVector(b.x, b.y, b.z), DVector(t0.x, t0.y, t0.z),
                      DVector(t1.x, t1.y, t1.z), DVector(t2.x, t2.y, t2.z), &dout),
                  expected);
        if (!expected)
        {
            (void)misses++;
            continue;
        }
        hits++;
        // The point lies on the segment and in (or on) the triangle, and no earlier point of the
        // segment is in it.
        EXPECT_NEAR(gMath3D.DistanceToLine(out, a, b), 0.0f, 1e-3f);
        double o2[2] = {axis == 0 ? out.y : out.x, axis == 2 ? out.y : out.z};
        double inside = OracleSegmentTriangleMargin(o2, o2, t);
        EXPECT_GT(inside, -1e-3);
        double along = (out - a).Length() / std::max(1e-6f, (b - a).Length());
        if (along > 0.01)
        {
            double before[2] = {p[0] + (q[0] - p[0]) * (along - 0.01),
                                p[1] + (q[1] - p[1]) * (along - 0.01)};
            EXPECT_LT(OracleSegmentTriangleMargin(before, before, t), 1e-3);
        }
    }
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST_F(GeometryOracleTest, SegmentInThePlaneNamedCases)
{
    Vector a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
    Vector out(9, 9, 9);
    // Far outside in the plane: no hit, out untouched.
    EXPECT_FALSE(
        gMath3D.DoesLineIntersectTriangle(Vector(10, 10, 0), Vector(20, 10, 0), a, b, c, &out));
    EXPECT_EQ(out, Vector(9, 9, 9));
    // Crossing it: the point where it enters.
    EXPECT_TRUE(
        gMath3D.DoesLineIntersectTriangle(Vector(-2, 1, 0), Vector(5, 1, 0), a, b, c, &out));
    EXPECT_EQ(out, Vector(0, 1, 0));
    // Starting inside: its start.
    EXPECT_TRUE(
        gMath3D.DoesLineIntersectTriangle(Vector(0.5f, 0.5f, 0), Vector(9, 9, 0), a, b, c, &out));
    EXPECT_EQ(out, Vector(0.5f, 0.5f, 0));
    // Missing the hypotenuse just outside.
    EXPECT_FALSE(
        gMath3D.DoesLineIntersectTriangle(Vector(4, 0, 0), Vector(0, 4, 0), a, b, c, &out));
    // A triangle without area meets nothing lying in its plane.
    EXPECT_FALSE(gMath3D.DoesLineIntersectTriangle(Vector(-1, -1, 0), Vector(5, 5, 0), a,
                                                   Vector(1, 1, 0), Vector(2, 2, 0), &out));
}

// --- The quick triangle-box test ---

TEST_F(GeometryOracleTest, TriangleBoxQuickTestUsesEveryCorner)
{
    for (int round = 0; round < 20000; ++round)
    {
        Vector v[3] = {Point(-3, 3), Point(-3, 3), Point(-3, 3)};
        if (round % 4 == 0) v[round / 4 % 3] = Vector(0, 0, 0);  // a corner at the origin
        Vector at = Point(-3, 3);
        Vector size(Snapped(0.5f, 3), Snapped(0.5f, 3), Snapped(0.5f, 3));
        CubeT<float> cube(at.x, at.y, at.z, size.x, size.y, size.z);
        bool expected = true, near = false;
        for (int k = 0; k < 3; ++k)
        {
            auto c = [&](Vector const& p) {
                return static_cast<double>(k == 0 ? p.x : k == 1 ? p.y : p.z);
            };
            double lo = std::min({c(v[0]), c(v[1]), c(v[2])});
            double hi = std::max({c(v[0]), c(v[1]), c(v[2])});
            double clo = c(at), chi = c(at) + c(size);
            if (!(clo < hi && lo < chi)) expected = false;
            near = near || std::fabs(clo - hi) < 1e-4 || std::fabs(lo - chi) < 1e-4;
        }
        if (near) continue;
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(gMath3D.DoesTriangleIntersectCubeQD(v[0], v[1], v[2], cube), expected);
    }
    CubeT<float> unit(0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(gMath3D.DoesTriangleIntersectCubeQD(Vector(0, 0, 0), Vector(2, 2, 2),
                                                    Vector(3, 2, 2), unit));
    EXPECT_FALSE(gMath3D.DoesTriangleIntersectCubeQD(Vector(1, 1, 1), Vector(2, 2, 2),
                                                     Vector(3, 2, 2), unit));  // touches a corner
}

// --- Bounds and sizes of segments ---

TEST_F(GeometryOracleTest, SegmentBoundsAndSizesFromAnyStart)
{
    for (int round = 0; round < 5000; ++round)
    {
        Vector s = round % 3 == 0 ? Vector(0, 0, 0) : Point(-9, 9);
        Vector e = round % 7 == 0 ? Vector(0, 0, 0) : Point(-9, 9);
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << "," << s.z << " - " << e.x << ","
                                        << e.y << "," << e.z);
        Vector size = Line3D(s, e).GetSize();
        EXPECT_EQ(size.x, std::fabs(e.x - s.x));
        EXPECT_EQ(size.y, std::fabs(e.y - s.y));
        EXPECT_EQ(size.z, std::fabs(e.z - s.z));
        ZarnRect r = ZarnLine(s.x, s.y, e.x, e.y).GetBound();
        EXPECT_EQ(r.x, std::min(s.x, e.x));
        EXPECT_EQ(r.y, std::min(s.y, e.y));
        if (s.x != e.x || s.y != e.y)
        {
            EXPECT_EQ(r.w, std::max(s.x, e.x) - std::min(s.x, e.x));
            EXPECT_EQ(r.h, std::max(s.y, e.y) - std::min(s.y, e.y));
        }
        else
        {
            EXPECT_LE(r.w, 1e-7f);
            EXPECT_EQ(r.h, 0.0f);
        }
    }
    EXPECT_EQ(ZarnLine(0, 0, 5, 7).GetBound(), ZarnRect(0, 0, 5, 7));
    EXPECT_EQ(ZarnLine(5, 7, 0, 0).GetBound(), ZarnRect(0, 0, 5, 7));
    EXPECT_EQ(ZarnLine(0, 0, -2, 3).GetBound(), ZarnRect(-2, 0, 2, 3));
    EXPECT_EQ(Line3D(Vector(0, 0, 0), Vector(1, 2, 3)).GetSize(), Vector(1, 2, 3));
    EXPECT_EQ(Line3D(Vector(0, 0, 0), Vector(-1, 0, 0)).GetSize(), Vector(1, 0, 0));
}

// --- Closest points of two segments ---

struct OracleDVec
{
    double x, y, z;
};

OracleDVec OracleAt(Vector const& p, Vector const& q, double s)
{
    return {p.x + (static_cast<double>(q.x) - p.x) * s, p.y + (static_cast<double>(q.y) - p.y) * s,
            p.z + (static_cast<double>(q.z) - p.z) * s};
}

double OracleDistance(OracleDVec a, OracleDVec b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The parameter of the point of segment a-b nearest to x, clamped to [0, 1].
double OracleFoot(OracleDVec a, OracleDVec b, OracleDVec x)
{
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    double dd = dx * dx + dy * dy + dz * dz;
    if (dd == 0) return 0;
    double t = ((x.x - a.x) * dx + (x.y - a.y) * dy + (x.z - a.z) * dz) / dd;
    return std::clamp(t, 0.0, 1.0);
}

// The least distance of the two segments: the four end-to-segment distances and, when the
// lines are not parallel, the interior pair where both feet fall inside.
double OracleSegmentGap(Vector p0, Vector p1, Vector q0, Vector q1)
{
    OracleDVec P0 = OracleAt(p0, p1, 0), P1 = OracleAt(p0, p1, 1);
    OracleDVec Q0 = OracleAt(q0, q1, 0), Q1 = OracleAt(q0, q1, 1);
    double best = 1e300;
    for (OracleDVec x : {P0, P1})
        best = std::min(best, OracleDistance(x, OracleAt(q0, q1, OracleFoot(Q0, Q1, x))));
    for (OracleDVec x : {Q0, Q1})
        best = std::min(best, OracleDistance(x, OracleAt(p0, p1, OracleFoot(P0, P1, x))));
    double ux = P1.x - P0.x, uy = P1.y - P0.y, uz = P1.z - P0.z;
    double vx = Q1.x - Q0.x, vy = Q1.y - Q0.y, vz = Q1.z - Q0.z;
    double wx = P0.x - Q0.x, wy = P0.y - Q0.y, wz = P0.z - Q0.z;
    double a = ux * ux + uy * uy + uz * uz, b = ux * vx + uy * vy + uz * vz;
    double c = vx * vx + vy * vy + vz * vz, d = ux * wx + uy * wy + uz * wz;
    double e = vx * wx + vy * wy + vz * wz, den = a * c - b * b;
    if (den > 1e-12 * a * c)
    {
        double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
            best = std::min(best, OracleDistance(OracleAt(p0, p1, s), OracleAt(q0, q1, t)));
    }
    return best;
}

void ExpectClosestPair(Vector p0, Vector p1, Vector q0, Vector q1)
{
    float s = -1, t = -1;
    Line3D l = gMath3D.ClosestLineLine(p0, p1, q0, q1, &s, &t);
    double gap = OracleSegmentGap(p0, p1, q0, q1);
    double scale = 1.0 + std::max({(p1 - p0).Length(), (q1 - q0).Length(), (q0 - p0).Length()});
    EXPECT_GE(s, 0.0f);
    EXPECT_LE(s, 1.0f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    // The line joins the points at s and t of the two segments, and is as short as any.
    EXPECT_LT(OracleDistance(OracleAt(l.start, l.start, 0), OracleAt(p0, p1, s)), 1e-4 * scale);
    EXPECT_LT(OracleDistance(OracleAt(l.end, l.end, 0), OracleAt(q0, q1, t)), 1e-4 * scale);
    EXPECT_NEAR(std::sqrt(static_cast<double>(l.LengthSquared())), gap, 1e-4 * scale);
}

TEST_F(GeometryOracleTest, ClosestPointsOfTwoSegmentsAgreeWithTheOracle)
{
    // clang-format off
    struct { Vector p0, p1, q0, q1; } const cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, -5, 3}, {5, 5, 3}},     // crossing over the middle
        {{0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}},      // s clamped at 1
        {{0, 0, 0}, {1, 0, 0}, {-3, -1, 0}, {-3, 1, 0}},    // s clamped at 0
        {{0, 0, 0}, {0, 4, 0}, {-1, 6, 1}, {1, 9, 1}},      // t clamped at 0, s at 1
        {{0, 0, 0}, {0, 4, 0}, {1, -9, 1}, {-1, -6, 1}},    // t clamped at 1, s at 0
        {{0, 0, 0}, {4, 0, 0}, {2, 5, 0}, {2, 3, 1}},       // t = 1 end nearest, inside s
        {{0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {9, 3, 0}},       // t = 0 end nearest
        {{0, 0, 0}, {4, 0, 0}, {9, 3, 0}, {3, 1, 0}},       // the same, reversed: t = 1 end
        {{0, 0, 0}, {4, 0, 0}, {-3, 3, 0}, {1, 1, 0}},      // t = 1 end, s inside
        {{2, 0, 0}, {8, 0, 0}, {0, 1, 0}, {10, 1, 0}},      // parallel, overlapping
        {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}},       // parallel, apart
        {{0, 0, 0}, {1, 0, 0}, {-5, 1, 0}, {-3, 1, 0}},     // parallel, apart the other way
        {{0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {3, 1, 0}},       // antiparallel, apart
        {{0, 0, 0}, {1e3f, 1, 0}, {0, 0, 1}, {1e3f, 1.000001f, 1}},   // parallel up to rounding
        {{0, 0, 0}, {1e3f, 1, 0}, {1200, 1.2f, 1}, {1500, 1.5f, 1}},  // nearly parallel, apart
        {{0, 0, 0}, {1e3f, 1, 0}, {-800, -0.8f, 1}, {-200, -0.2f, 1}},
        {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, {1.0f, 1.1f, 1.2f}},  // one line
        {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {5, 2, 2}},       // a point and a segment
        {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}},       // two points
    };
    // clang-format on
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ExpectClosestPair(c.p0, c.p1, c.q0, c.q1);
        ExpectClosestPair(c.q0, c.q1, c.p0, c.p1);
    }
    for (int round = 0; round < 20000; ++round)
    {
        Vector p0 = Point(-5, 5), p1 = Point(-5, 5), q0 = Point(-5, 5), q1 = Point(-5, 5);
        if (round % 4 == 0)
        {
            // Parallel up to the rounding of its ends: the second is the first moved and scaled.
            Vector shift = Point(-3, 3);
            float k = Coord(-2, 2);
            q0 = p0 + shift;
            q1 = q0 + (p1 - p0) * k;
            if (round % 8 == 0) q1 = q1 + Point(-1, 1) * 1e-4f;  // off parallel by a hair
        }
        else if (round % 4 == 1)
        {
            // Ends far out along the other segment's line: clamped at t = 0 or t = 1.
            q0 = p0 + (p1 - p0) * Coord(1.2f, 3) + Point(-1, 1);
            q1 = q0 + Point(-2, 2);
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        ExpectClosestPair(p0, p1, q0, q1);
    }
}

}  // namespace
