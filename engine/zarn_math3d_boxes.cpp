// Math and Math3D against axis-aligned boxes: segment and ray tests, clipping, face crossings
// and the distance to a box.
#include <cfloat>
#include <cmath>

#include "engine/zarn_frustum.h"
#include "engine/zarn_math3d.h"

namespace
{

// Component k (0 x, 1 y, 2 z) of a vector.
float& At(Vector& v, int k)
{
    // A k other than 0 or 1 selects z. The result is a reference, so a caller can write the
    // component through it, as GetLineCubeIntersections does.
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}
float At(Vector const& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Inside for clipping and distance: min <= p < max on every axis.
bool HalfOpenInside(Vector p, Vector min, Vector max)
{
    // A point on a min face is inside and one on a max face is not, so a box with no size on some
    // axis holds no point.
    return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y && min.z <= p.z &&
           p.z < max.z;
}

// The ray test against the box of centre c and extent e (the full size on each axis).
bool RayAgainstBox(Vector c, Vector e, Vector o, Vector dir)
{
    // e acts as the half size here: both callers pass half the box's size, and |d| is compared
    // with it directly.
    Vector d = o - c;
    // An origin outside the box's slab on an axis must head back towards it; a product of 0 or
    // more means it moves away or stays level. With e.x = 1, d.x = 3 and dir.x = 2 the product is
    // 6, a miss.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(At(d, k)) > At(e, k) && At(d, k) * At(dir, k) >= 0.0f) return false;
    // This test and the two after it compare the components of dir × d with the box's reach about
    // the same axis. Both sides scale with the length of dir, so dir need not be a unit vector.
    // Equality passes: grazing an edge is a hit.
    if (std::fabs(dir.y * d.z - dir.z * d.y) > e.y * std::fabs(dir.z) + e.z * std::fabs(dir.y))
        return false;
    if (std::fabs(dir.z * d.x - dir.x * d.z) > e.x * std::fabs(dir.z) + e.z * std::fabs(dir.x))
        return false;
    if (std::fabs(dir.x * d.y - dir.y * d.x) > e.x * std::fabs(dir.y) + e.y * std::fabs(dir.x))
        return false;
    return true;
}

// Steps 1 to 5 of the clipping on s and e in the box's own space; false when the segment stays
// as it is (both ends inside) or misses (then the result is not written).
enum class Clip
{
    kInside,
    kMissed,
    kClipped
};

Clip ClipInBoxSpace(Vector s, Vector e, CubeT<float> const& cube, Vector& cs, Vector& ce)
{
    Vector min = cube.GetMin();
    Vector max = cube.GetMax();
    bool sIn = HalfOpenInside(s, min, max);
    bool eIn = HalfOpenInside(e, min, max);
    if (sIn && eIn) return Clip::kInside;
    // Runs before cs and ce are written, so a miss leaves them untouched. The test is strict: a
    // segment that only touches a face is a miss.
    if (!gMath3D.DoesLineIntersectCube(s, e, min, max, nullptr)) return Clip::kMissed;
    Volume volume;
    volume.FromCube(cube, Matrix());
    // An end already inside starts at distance 0, which the strict comparisons below cannot beat,
    // so it keeps its own position.
    float bestS = sIn ? 0.0f : FLT_MAX;
    float bestE = eIn ? 0.0f : FLT_MAX;
    cs = sIn ? s : Vector();
    ce = eIn ? e : Vector();
    auto within = [&](Vector p) {
        // The volume's normals point in; a point is within a face when it lies no more than
        // 0.005 beyond it.
        for (int k = 0; k < volume.mPlaneList.Size(); ++k)
        {
            Plane const& pl = volume.mPlaneList[k];
            if ((p - pl.point).Dot(-pl.normal) > 0.005f) return false;
        }
        return true;
    };
    for (int k = 0; k < volume.mPlaneList.Size(); ++k)
    {
        Vector cand;
        // The whole line is crossed with each face plane, and each end takes the valid crossing
        // nearest to itself. For a box from 0 to 10 and a segment from x = -5 to x = 20, s moves
        // to x = 0 (25 against 225) and e to x = 10 (100 against 400).
        if (!gMath.DoesInfiniteLineIntersectPlane(s, e, volume.mPlaneList[k], &cand)) continue;
        float ds = (cand - s).LengthSquared();
        if (ds < bestS && within(cand)) bestS = ds, cs = cand;
        float de = (cand - e).LengthSquared();
        if (de < bestE && within(cand)) bestE = de, ce = cand;
    }
    return Clip::kClipped;
}

}  // namespace

bool Math3D::DoesLineIntersectCube(Vector a, Vector b, Vector min, Vector max, Vector* out) const
{
    for (int k = 0; k < 3; ++k)
    {
        // Both ends strictly beyond the same face cannot reach the box.
        if (At(min, k) > At(a, k) && At(min, k) > At(b, k)) return false;
        if (At(a, k) > At(max, k) && At(b, k) > At(max, k)) return false;
    }
    if (min.x < a.x && a.x < max.x && min.y < a.y && a.y < max.y && min.z < a.z && a.z < max.z)
    {
        if (out) *out = a;
        return true;
    }
    // Faces are tried as min x, y, z and then max x, y, z, so the point reported need not be the
    // one nearest to a: going from x = 15 to x = -5 through a box from 0 to 10 reports x = 0.
    Vector const faces[2] = {min, max};
    for (int f = 0; f < 6; ++f)
    {
        int k = f % 3;
        float face = At(faces[f / 3], k);
        float ea = At(a, k) - face;
        float eb = At(b, k) - face;
        // Only ends strictly on opposite sides of the face go on, which also keeps the divisor
        // below away from 0. With ea = -2 and eb = 6, t = 2 / 8 = 0.25.
        if (ea == eb || ea * eb >= 0.0f) continue;
        float t = -ea / (eb - ea);
        Vector p = a + (b - a) * t;
        int k1 = (k + 1) % 3;
        int k2 = (k + 2) % 3;
        // Strict on both other axes: a crossing exactly on an edge or corner of the box is not
        // counted.
        if (At(min, k1) < At(p, k1) && At(p, k1) < At(max, k1) && At(min, k2) < At(p, k2) &&
            At(p, k2) < At(max, k2))
        {
            if (out) *out = p;
            return true;
        }
    }
    return false;
}

bool Math::DoesLineIntersectAABB(AABBCube box, Vector a, Vector b) const
{
    return gMath3D.DoesLineIntersectCube(a, b, Vector(box.x1, box.y1, box.z1),
                                         Vector(box.x2, box.y2, box.z2), nullptr);
}

bool Math::DoesLineIntersectAABB(CubeT<float> const& cube, Vector a, Vector b) const
{
    return gMath3D.DoesLineIntersectCube(a, b, cube.GetMin(), cube.GetMax(), nullptr);
}

bool Math::DoesRayIntersectAABB(AABBCube box, Vector o, Vector dir) const
{
    Vector min(box.x1, box.y1, box.z1);
    Vector max(box.x2, box.y2, box.z2);
    // The second argument is half the size, as the slab test needs.
    return RayAgainstBox((min + max) / 2.0f, (max - min) * 0.5f, o, dir);
}

bool Math::DoesRayIntersectAABB(CubeT<float> const& cube, Vector o, Vector dir) const
{
    Vector c(cube.x + cube.xsize * 0.5f, cube.y + cube.ysize * 0.5f, cube.z + cube.zsize * 0.5f);
    return RayAgainstBox(c, Vector(cube.xsize * 0.5f, cube.ysize * 0.5f, cube.zsize * 0.5f), o,
                         dir);
}

Line3D Math::ClipLineToCube(Line3D line, CubeT<float> const& cube) const
{
    return ClipLineToCube(line, cube, Matrix());
}

Line3D Math::ClipLineToCube(Line3D line, CubeT<float> const& cube, Matrix const& m) const
{
    // The ends in the box's own space (the identity leaves them as they are).
    Vector ends[2] = {line.start, line.end};
    // m takes box space to the caller's space, so its inverse brings the ends in; m itself is
    // needed again for the way back.
    Matrix inverse = m;
    inverse.Invert();
    inverse.ProcessPoints(ends, 2);
    Vector clipped[2];
    switch (ClipInBoxSpace(ends[0], ends[1], cube, clipped[0], clipped[1]))
    {
    // The original line is returned, not the transformed ends, so no rounding from the round trip
    // gets in.
    case Clip::kInside: return line;
    // A miss is reported as a zero-length line at the original start.
    case Clip::kMissed: return {line.start, line.start};
    case Clip::kClipped: break;
    }
    m.ProcessPoints(clipped, 2);
    return {clipped[0], clipped[1]};
}

bool Math3D::GetLineCubeIntersections(CubeT<float> const& cube, Vector a, Vector b,
                                      Array<Vector>& out) const
{
    out.Reset();
    Vector lo(cube.x - 0.0001f, cube.y - 0.0001f, cube.z - 0.0001f);
    Vector hi(lo.x + (cube.xsize + 0.0002f), lo.y + (cube.ysize + 0.0002f),
              lo.z + (cube.zsize + 0.0002f));
    Vector min = cube.GetMin();
    Vector max = cube.GetMax();
    Vector d = b - a;
    for (int k = 0; k < 3; ++k)
    {
        if (std::isnan(At(d, k))) continue;
        for (float face : {At(min, k), At(max, k)})
        {
            // A segment parallel to the face divides by 0 and gives an infinity or a NaN; the
            // negated range test below drops both.
            float t = (face - At(a, k)) / At(d, k);
            if (!(t >= 0.0f && t <= 1.0f)) continue;
            Vector p = a + d * t;
            // Sets the exact face coordinate, removing the rounding of a + d * t on this axis.
            At(p, k) = face;
            // The grown box keeps crossings that rounding pushed just past an edge. A segment
            // through an edge can therefore be added once for each of the faces that meet there.
            if (lo.x <= p.x && p.x < hi.x && lo.y <= p.y && p.y < hi.y && lo.z <= p.z && p.z < hi.z)
                out.Add(p);
        }
    }
    return out.Size() > 0;
}

float Math3D::DistanceToCubeSquared(Vector p, CubeT<float> const& cube) const
{
    if (HalfOpenInside(p, cube.GetMin(), cube.GetMax())) return 0.0f;
    return (cube.ClampPoint(p) - p).LengthSquared();
}

bool DoesLineIntersectAABB(AABBCube box, Vector a, Vector b)
{
    return gMath.DoesLineIntersectAABB(box, a, b);
}

bool DoesRayIntersectAABB(AABBCube box, Vector origin, Vector dir)
{
    return gMath.DoesRayIntersectAABB(box, origin, dir);
}
