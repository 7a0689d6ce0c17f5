// Guigue and Devillers' triangle-triangle tests: the 3D overlap and intersection forms, the
// coplanar projection and the two plane tests.
#include "collision/tri_tri.h"

#include <cmath>

#include "engine/zarn_triangle.h"

namespace SomeoneElse_TriangleTriangleCollision
{

namespace
{

struct V3
{
    float x, y, z;
};

V3 Load(float const* p)
{
    return {p[0], p[1], p[2]};
}
V3 Sub(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 CrossP(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float DotP(V3 a, V3 b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x): above zero for a counter-clockwise turn.
float Orient(float const* a, float const* b, float const* c)
{
    return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

// A triangle in its current order with the signed distances of its corners from the other
// triangle's plane.
struct Tri
{
    float const* p;
    float const* q;
    float const* r;
    float dp, dq, dr;

    void Rotate(int k)  // k = 1: (b, c, a); k = 2: (c, a, b)
    {
        for (int i = 0; i < k; ++i)
        {
            float const* t = p;
            float td = dp;
            p = q, dp = dq;
            q = r, dq = dr;
            r = t, dr = td;
        }
    }
    void Exchange()
    {
        float const* t = q;
        q = r;
        r = t;
        float td = dq;
        dq = dr;
        dr = td;
    }
};

// The lone-vertex table: reorders t so that its first corner lies on the positive side of the
// other triangle's plane (or on it) and the other two on the negative side (or on it),
// exchanging the other triangle's last two corners where the table says. False for the
// all-zero row (the coplanar case). A value neither above nor below zero takes the zero rows.
bool LoneVertex(Tri& t, Tri& other)
{
    int rotate;
    bool exchange;
    if (t.dp > 0.0f)
    {
        if (t.dq > 0.0f)
            rotate = 2, exchange = true;
        else if (t.dr > 0.0f)
            rotate = 1, exchange = true;
        else
            rotate = 0, exchange = false;
    }
    else if (t.dp < 0.0f)
    {
        if (t.dq < 0.0f)
            rotate = 2, exchange = false;
        else if (t.dr < 0.0f)
            rotate = 1, exchange = false;
        else
            rotate = 0, exchange = true;
    }
    else if (t.dq < 0.0f)
    {
        if (t.dr >= 0.0f)
            rotate = 1, exchange = true;
        else
            rotate = 0, exchange = false;
    }
    else if (t.dq > 0.0f)
    {
        if (t.dr > 0.0f)
            rotate = 0, exchange = true;
        else
            rotate = 1, exchange = false;
    }
    else if (t.dr > 0.0f)
        rotate = 2, exchange = false;
    else if (t.dr < 0.0f)
        rotate = 2, exchange = true;
    else
        return false;
    t.Rotate(rotate);
    if (exchange) other.Exchange();
    return true;
}

// Steps 1 to 4 shared by both 3D forms. Returns -1 when the pair goes on to the final step
// (with a and b in their final order), else the answer (0 apart, or the coplanar test's).
int Arrange(float const* p1, float const* q1, float const* r1, float const* p2, float const* q2,
            float const* r2, Tri& a, Tri& b, V3& n1, V3& n2, int* coplanar)
{
    V3 P1 = Load(p1), Q1 = Load(q1), R1 = Load(r1);
    V3 P2 = Load(p2), Q2 = Load(q2), R2 = Load(r2);
    n2 = CrossP(Sub(P2, R2), Sub(Q2, R2));
    a = {p1, q1, r1, DotP(Sub(P1, R2), n2), DotP(Sub(Q1, R2), n2), DotP(Sub(R1, R2), n2)};
    if (a.dp * a.dq > 0.0f && a.dp * a.dr > 0.0f) return 0;
    n1 = CrossP(Sub(Q1, P1), Sub(R1, P1));
    b = {p2, q2, r2, DotP(Sub(P2, R1), n1), DotP(Sub(Q2, R1), n1), DotP(Sub(R2, R1), n1)};
    if (b.dp * b.dq > 0.0f && b.dp * b.dr > 0.0f) return 0;
    float const nv1[3] = {n1.x, n1.y, n1.z};
    float const nv2[3] = {n2.x, n2.y, n2.z};
    if (!LoneVertex(a, b) || !LoneVertex(b, a))
    {
        if (coplanar) *coplanar = 1;
        return coplanar_tri_tri3d(a.p, a.q, a.r, b.p, b.q, b.r, nv1, nv2);
    }
    return -1;
}

// The point where edge a-b crosses the plane through o with normal n.
void Cut(V3 a, V3 b, V3 o, V3 n, float* out)
{
    V3 ab = Sub(a, b);
    float alpha = DotP(Sub(a, o), n) / DotP(ab, n);
    out[0] = a.x - alpha * ab.x;
    out[1] = a.y - alpha * ab.y;
    out[2] = a.z - alpha * ab.z;
}

// The vertex-region test.
int VertexRegion(float const* P1, float const* Q1, float const* R1, float const* P2,
                 float const* Q2, float const* R2)
{
    if (Orient(R2, P2, Q1) >= 0.0f)
    {
        if (Orient(R2, Q2, Q1) <= 0.0f)
        {
            if (Orient(P1, P2, Q1) > 0.0f) return Orient(P1, Q2, Q1) <= 0.0f;
            return Orient(P1, P2, R1) >= 0.0f && Orient(Q1, R1, P2) >= 0.0f;
        }
        return Orient(P1, Q2, Q1) <= 0.0f && Orient(R2, Q2, R1) <= 0.0f &&
               Orient(Q1, R1, Q2) >= 0.0f;
    }
    if (Orient(R2, P2, R1) >= 0.0f)
    {
        if (Orient(Q1, R1, R2) >= 0.0f) return Orient(P1, P2, R1) >= 0.0f;
        return Orient(Q1, R1, Q2) >= 0.0f && Orient(R2, R1, Q2) >= 0.0f;
    }
    return 0;
}

// The edge-region test.
int EdgeRegion(float const* P1, float const* Q1, float const* R1, float const* P2, float const* Q2,
               float const* R2)
{
    (void)Q2;
    if (Orient(R2, P2, Q1) >= 0.0f)
    {
        if (Orient(P1, P2, Q1) >= 0.0f) return Orient(P1, Q1, R2) >= 0.0f;
        return Orient(Q1, R1, P2) >= 0.0f && Orient(R1, P1, P2) >= 0.0f;
    }
    if (Orient(R2, P2, R1) >= 0.0f)
        return Orient(P1, P2, R1) >= 0.0f &&
               (Orient(P1, R1, R2) >= 0.0f || Orient(Q1, R1, R2) >= 0.0f);
    return 0;
}

}  // namespace

int tri_tri_overlap_test_3d(float const* p1, float const* q1, float const* r1, float const* p2,
                            float const* q2, float const* r2)
{
    Tri a;
    Tri b;
    V3 n1;
    V3 n2;
    int early = Arrange(p1, q1, r1, p2, q2, r2, a, b, n1, n2, nullptr);
    if (early >= 0) return early;
    V3 P1 = Load(a.p), Q1 = Load(a.q), R1 = Load(a.r);
    V3 P2 = Load(b.p), Q2 = Load(b.q), R2 = Load(b.r);
    if (DotP(CrossP(Sub(P2, Q1), Sub(P1, Q1)), Sub(Q2, Q1)) > 0.0f) return 0;
    if (DotP(CrossP(Sub(P2, P1), Sub(R1, P1)), Sub(R2, P1)) > 0.0f) return 0;
    return 1;
}

int tri_tri_intersection_test_3d(float const* p1, float const* q1, float const* r1, float const* p2,
                                 float const* q2, float const* r2, int* coplanar, float* source,
                                 float* target)
{
    Tri a;
    Tri b;
    V3 n1;
    V3 n2;
    int early = Arrange(p1, q1, r1, p2, q2, r2, a, b, n1, n2, coplanar);
    if (early >= 0) return early;
    V3 P1 = Load(a.p), Q1 = Load(a.q), R1 = Load(a.r);
    V3 P2 = Load(b.p), Q2 = Load(b.q), R2 = Load(b.r);
    V3 d = Sub(P2, P1);
    // cut(x, y, plane 2) and cut(x, y, plane 1).
    auto cut2 = [&](V3 x, V3 y, float* out) { Cut(x, y, P2, n2, out); };
    auto cut1 = [&](V3 x, V3 y, float* out) { Cut(x, y, P1, n1, out); };
    if (DotP(d, CrossP(Sub(Q1, P1), Sub(R2, P1))) > 0.0f)
    {
        if (DotP(d, CrossP(Sub(R1, P1), Sub(R2, P1))) > 0.0f) return 0;
        if (DotP(d, CrossP(Sub(R1, P1), Sub(Q2, P1))) > 0.0f)
        {
            cut2(P1, R1, source);
            cut1(P2, R2, target);
        }
        else
        {
            cut1(P2, Q2, source);
            cut1(P2, R2, target);
        }
        return 1;
    }
    if (DotP(d, CrossP(Sub(Q1, P1), Sub(Q2, P1))) < 0.0f) return 0;
    if (DotP(d, CrossP(Sub(R1, P1), Sub(Q2, P1))) >= 0.0f)
    {
        cut2(P1, R1, source);
        cut2(P1, Q1, target);
    }
    else
    {
        cut1(P2, Q2, source);
        cut2(P1, Q1, target);
    }
    return 1;
}

int coplanar_tri_tri3d(float const* p1, float const* q1, float const* r1, float const* p2,
                       float const* q2, float const* r2, float const* normal_1,
                       float const* normal_2)
{
    (void)normal_2;
    float nx = std::fabs(normal_1[0]);
    float ny = std::fabs(normal_1[1]);
    float nz = std::fabs(normal_1[2]);
    // The two kept coordinates (i, j) and whether p and q exchange places.
    int i = 0;
    int j = 1;
    bool swap = false;
    if (nx > nz && nx >= ny)
        i = 2, j = 1, swap = true;
    else if (ny > nz && ny >= nx)
        i = 0, j = 2, swap = true;
    float const* in[6] = {p1, q1, r1, p2, q2, r2};
    float pt[6][2];
    for (int k = 0; k < 6; ++k) pt[k][0] = in[k][i], pt[k][1] = in[k][j];
    if (swap) return tri_tri_overlap_test_2d(pt[1], pt[0], pt[2], pt[4], pt[3], pt[5]);
    return tri_tri_overlap_test_2d(pt[0], pt[1], pt[2], pt[3], pt[4], pt[5]);
}

int tri_tri_overlap_test_2d(float const* p1, float const* q1, float const* r1, float const* p2,
                            float const* q2, float const* r2)
{
    if (Orient(p1, q1, r1) < 0.0f)
    {
        if (Orient(p2, q2, r2) < 0.0f) return ccw_tri_tri_intersection_2d(p1, r1, q1, p2, r2, q2);
        return ccw_tri_tri_intersection_2d(p1, r1, q1, p2, q2, r2);
    }
    if (Orient(p2, q2, r2) < 0.0f) return ccw_tri_tri_intersection_2d(p1, q1, r1, p2, r2, q2);
    return ccw_tri_tri_intersection_2d(p1, q1, r1, p2, q2, r2);
}

int ccw_tri_tri_intersection_2d(float const* p1, float const* q1, float const* r1, float const* p2,
                                float const* q2, float const* r2)
{
    if (Orient(p2, q2, p1) >= 0.0f)
    {
        if (Orient(q2, r2, p1) >= 0.0f)
        {
            if (Orient(r2, p2, p1) >= 0.0f) return 1;
            return EdgeRegion(p1, q1, r1, p2, q2, r2);
        }
        if (Orient(r2, p2, p1) >= 0.0f) return EdgeRegion(p1, q1, r1, r2, p2, q2);
        return VertexRegion(p1, q1, r1, p2, q2, r2);
    }
    if (Orient(q2, r2, p1) >= 0.0f)
    {
        if (Orient(r2, p2, p1) >= 0.0f) return EdgeRegion(p1, q1, r1, q2, r2, p2);
        return VertexRegion(p1, q1, r1, q2, r2, p2);
    }
    return VertexRegion(p1, q1, r1, r2, p2, q2);
}

}  // namespace SomeoneElse_TriangleTriangleCollision

bool DoesTriangleIntersectTriangle(Vector a0, Vector a1, Vector a2, Vector b0, Vector b1, Vector b2,
                                   float grow)
{
    Triangle3D a(a0, a1, a2);
    Triangle3D b(b0, b1, b2);
    if (grow != 0.0f)
    {
        a.Expand(grow);
        b.Expand(grow);
    }
    return SomeoneElse_TriangleTriangleCollision::tri_tri_overlap_test_3d(
               &a.v[0].x, &a.v[1].x, &a.v[2].x, &b.v[0].x, &b.v[1].x, &b.v[2].x) == 1;
}
