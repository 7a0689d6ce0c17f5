// libFuzzer target: Poly construction, triangulation, decomposition and the overlap tests on
// hostile point lists. The first byte chooses the encoding of the rest: even, pairs of signed
// bytes (small integer outlines full of repeated, collinear and touching points); odd, pairs of
// raw 32-bit floats (NaN, infinities, huge and tiny values). Every part must name only the
// polygon's own vertices, the index export must stay in range, and a simple integer outline
// must be covered exactly by its triangles (their areas add up to its area).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "collision/poly.h"
#include "engine/zarn_math.h"

#include "fuzz_check.h"

namespace
{

// Ear clipping is cubic at worst; this keeps every input quick.
constexpr int kMaxPoints = 400;

void CheckParts(Poly const& p)
{
    if (!p.mParts) return;
    FUZZ_CHECK(p.mParts->count >= 1);
    for (int i = 0; i < p.mParts->count; ++i)
    {
        Poly::SubPoly const* part = p.mParts->Part(i);
        FUZZ_CHECK(part->count >= 1 && part->count <= p.mCount);
        for (int k = 0; k < part->count; ++k)
            FUZZ_CHECK(part->indices[k] >= 0 && part->indices[k] < p.mCount);
    }
}

double TwiceArea(ZarnPoint const* pts, int const* idx, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ZarnPoint a = pts[idx ? idx[i] : i];
        ZarnPoint b = pts[idx ? idx[(i + 1) % n] : (i + 1) % n];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static bool started = (gMath.Go(), true);
    (void)started;
    bool floats = data[0] & 1;
    Poly p;
    size_t pos = 1;
    while (p.mCount < kMaxPoints)
    {
        if (floats)
        {
            if (pos + 8 > size) break;
            float xy[2];
            std::memcpy(xy, data + pos, 8);
            pos += 8;
            p.AddPoint(xy[0], xy[1]);
        }
        else
        {
            if (pos + 2 > size) break;
            p.AddPoint(float(int8_t(data[pos])), float(int8_t(data[pos + 1])));
            pos += 2;
        }
    }
    bool simple = p.IsSimple();
    (void)p.IsConvex();
    (void)p.GetCentroid();
    (void)p.GetInertia();

    p.Triangulate();
    CheckParts(p);
    if (!floats && simple && p.mCount >= 3)
    {
        double whole = std::fabs(TwiceArea(p.mModel.get(), nullptr, p.mCount));
        double parts = 0.0;
        for (int i = 0; i < p.mParts->count; ++i)
        {
            Poly::SubPoly const* part = p.mParts->Part(i);
            parts += std::fabs(TwiceArea(p.mModel.get(), part->indices.get(), part->count));
        }
        FUZZ_CHECK(std::fabs(parts - whole) <= whole * 1e-9);
    }
    Array<short> out;
    FUZZ_CHECK(p.Triangulate(out));
    for (short v : out) FUZZ_CHECK(v >= 0 && v < p.mCount);

    Poly square;
    square.AddPoint(-10, -10);
    square.AddPoint(10, -10);
    square.AddPoint(10, 10);
    square.AddPoint(-10, 10);
    (void)p.Intersects(&square);
    (void)square.Intersects(&p);

    p.Decompose();
    CheckParts(p);
    ZarnPoint push;
    (void)p.Intersects(&square);
    (void)square.Intersects(&p);
    (void)p.WillIntersect(&square, ZarnPoint(3, 1), ZarnPoint());
    (void)p.WillIntersect(&square, &push, ZarnPoint(3, 1), ZarnPoint());
    (void)p.Intersects(1.5f, 2.5f);
    (void)p.Intersects(-5, -5, 10, 10);
    (void)p.Intersects(ZarnLine(-20, 0, 20, 3));
    (void)p.Intersects(ZarnPoint(0, 0), ZarnPoint(4, 2));
    return 0;
}
