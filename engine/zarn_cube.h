// CubeT: the engine's axis-aligned 3D box, held as a minimum corner and the extent on each
// axis. Two instances exist, CubeT<int> and CubeT<float>; every member is in both.
//
//   x, y, z               minimum corner
//   xsize, ysize, zsize   extent along x, y, z
//
// Point tests are half-open (x <= px < x + xsize); the far faces x + xsize ... are the maximum
// corner. The null box has all six fields zero; the union family treats it as empty, so a bound
// grown point by point starts from CubeT() (and a point at the origin united into the null box
// leaves it null). Results that are points are Vector (floats) in both instances; CenterI and
// CornerI give IVector.
//
// The int instance and float arguments: a member of CubeT<int> given floats (or a Vector, or a
// CubeT<float>) computes in float and truncates each stored field toward zero. A size made
// from two float coordinates is the truncated float difference, except in the union family,
// GetIntersection and Multiply, where it is the truncated far coordinate minus the truncated
// near one. Half sizes: the members marked "int half" take size / 2 toward zero in the int
// instance; the others take size × 0.5 in float. CubeT<float> members given ints convert them
// to float first.
//
// Corner numbering (Corner, GetCorner, GetMid, GetLength, ToArray, GetPlane): bit 0 adds xsize,
// bit 1 ysize, bit 2 zsize. Outside 0..7 Corner gives the centre and GetCorner (0, 0, 0).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/zarn_array.h"
#include "engine/zarn_math.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_truncate.h"

class Matrix;
class Plane;

// An int or floating-point argument of CubeT's members.
template <class A>
concept Number = std::is_arithmetic_v<A>;

template <class T>
class CubeT
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "CubeT<int> or CubeT<float>");
    static constexpr bool kInt = std::is_same_v<T, int>;
    template <class U>
    friend class CubeT;

public:
    T x = 0;
    T y = 0;
    T z = 0;
    T xsize = 0;
    T ysize = 0;
    T zsize = 0;

    // --- Construction and setting ---
    constexpr CubeT() = default;
    // Six values (corner and sizes) or three (sizes, corner at the origin), ints or floats in
    // any mix: each value is stored by the instance's rule.
    template <Number... A>
    requires(sizeof...(A) == 6 || sizeof...(A) == 3) CubeT(A... values) { Size(values...); }
    // Bounding box of two or three points.
    CubeT(Vector a, Vector b) { Resize(a, b); }
    CubeT(IVector a, IVector b) { Resize(a, b); }
    CubeT(Vector a, Vector b, Vector c) { Resize(a, b, c); }
    // Sizes 2r on every axis, centred on c.
    CubeT(Vector c, float r)
    {
        T s = Store(2.0f * r);
        float hs = static_cast<float>(s) * 0.5f;
        Set(c.x - hs, c.y - hs, c.z - hs, s, s, s);
    }

    void Reset() { *this = CubeT(); }
    void Size() { Reset(); }
    // Six values set the corner and the sizes; three set the sizes only (the corner stays).
    template <Number... A>
    requires(sizeof...(A) == 6) void Size(A... v) { Set(static_cast<double>(v)...); }
    template <Number A, Number B, Number C>
    void Size(A axs, B ays, C azs)
    {
        xsize = Store(axs), ysize = Store(ays), zsize = Store(azs);
    }
    template <Number... A>
    requires(sizeof...(A) == 6) void Resize(A... v) { Size(v...); }
    template <Number... A>
    requires(sizeof...(A) == 6) void SetSize(A... v) { Size(v...); }
    void Size(Vector s) { Size(s.x, s.y, s.z); }
    void Size(IVector s) { Size(s.x, s.y, s.z); }
    // All six fields of another box (converted).
    template <class U>
    void Size(CubeT<U> const& o)
    {
        Set(o.x, o.y, o.z, o.xsize, o.ysize, o.zsize);
    }
    void Resize(Vector a, Vector b) { FromPoints(a, b, b); }
    void Resize(IVector a, IVector b)
    {
        IVector lo(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z));
        IVector hi(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z));
        Set(lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    }
    void Resize(Vector a, Vector b, Vector c) { FromPoints(a, b, c); }
    void FromTriangle(Vector a, Vector b, Vector c) { FromPoints(a, b, c); }
    // Corner c - 0.5 s, sizes s.
    void MakeBox(Vector c, float s) { MakeCube(c, s, s, s); }
    void MakeCube(Vector c, float w, float h, float d)
    {
        Set(c.x - 0.5f * w, c.y - 0.5f * h, c.z - 0.5f * d, w, h, d);
    }

    // --- Queries ---
    bool IsNull() const
    {
        return x == 0 && y == 0 && z == 0 && xsize == 0 && ysize == 0 && zsize == 0;
    }
    template <Number A, Number B, Number C>
    bool ContainsPoint(A px, B py, C pz) const
    {
        return ContainsPointExpanded(px, py, pz, 0);
    }
    bool ContainsPoint(Vector p) const { return ContainsPoint(p.x, p.y, p.z); }
    bool ContainsPoint(IVector p) const { return ContainsPoint(p.x, p.y, p.z); }
    // Against the box grown by e on every side: x - e <= px < x + xsize + e.
    template <Number A, Number B, Number C, Number E>
    bool ContainsPointExpanded(A px, B py, C pz, E e) const
    {
        using K = Compute<A, B, C, E>;
        return InRange<K>(K(px), x, xsize, K(e)) && InRange<K>(K(py), y, ysize, K(e)) &&
               InRange<K>(K(pz), z, zsize, K(e));
    }
    bool ContainsPointExpanded(Vector p, float e) const
    {
        return ContainsPointExpanded(p.x, p.y, p.z, e);
    }
    bool ContainsPointExpanded(IVector p, int e) const
    {
        return ContainsPointExpanded(p.x, p.y, p.z, e);
    }
    // o lies in the box, far faces inclusive.
    bool Contains(CubeT const& o) const
    {
        return o.x >= x && W(o.x) + o.xsize <= W(x) + xsize && o.y >= y &&
               W(o.y) + o.ysize <= W(y) + ysize && o.z >= z && W(o.z) + o.zsize <= W(z) + zsize;
    }
    // Both the minimum and the maximum corner of this box pass o's half-open point test.
    template <class U>
    bool IsInside(CubeT<U> const& o) const
    {
        using C = Common<U>;
        auto in = [&](C p, U lo, U size) {
            return static_cast<C>(lo) <= p && p < static_cast<C>(lo) + static_cast<C>(size);
        };
        return in(x, o.x, o.xsize) && in(y, o.y, o.ysize) && in(z, o.z, o.zsize) &&
               in(static_cast<C>(x) + static_cast<C>(xsize), o.x, o.xsize) &&
               in(static_cast<C>(y) + static_cast<C>(ysize), o.y, o.ysize) &&
               in(static_cast<C>(z) + static_cast<C>(zsize), o.z, o.zsize);
    }
    // Strict overlap: boxes that only touch do not intersect.
    template <Number... A>
    requires(sizeof...(A) == 6) bool Intersects(A... v) const
    {
        using K = Compute<A...>;
        return Overlaps<K>(K(v)...);
    }
    template <class U>
    bool Intersects(CubeT<U> const& o) const
    {
        return Overlaps<Common<U>>(o.x, o.y, o.z, o.xsize, o.ysize, o.zsize);
    }
    // Every field within gPrettyCloseNumber of o's (compared as floats).
    bool PrettyClose(CubeT const& o) const
    {
        auto near = [](T a, T b) {
            float dv = static_cast<float>(a) - static_cast<float>(b);
            return (dv < 0.0f ? -dv : dv) <= gPrettyCloseNumber;
        };
        return near(x, o.x) && near(y, o.y) && near(z, o.z) && near(xsize, o.xsize) &&
               near(ysize, o.ysize) && near(zsize, o.zsize);
    }
    bool operator==(CubeT const& o) const
    {
        return x == o.x && y == o.y && z == o.z && xsize == o.xsize && ysize == o.ysize &&
               zsize == o.zsize;
    }
    bool operator!=(CubeT const& o) const { return !(*this == o); }

    // --- Combination ---
    // The bounding box of both; a null box takes the other operand unchanged.
    CubeT Union(CubeT const& o) const
    {
        return UnionBox<T>(o.x, o.y, o.z, o.xsize, o.ysize, o.zsize);
    }
    // Six values are a box, three a point.
    template <Number... A>
    requires(sizeof...(A) == 6) CubeT Union(A... v)
    const
    {
        using K = Operand<A...>;
        return UnionBox<K>(K(v)...);
    }
    template <Number A, Number B, Number C>
    CubeT Union(A px, B py, C pz) const
    {
        using K = Operand<A, B, C>;
        return UnionBox<K>(K(px), K(py), K(pz), K(0), K(0), K(0));
    }
    CubeT Union(Vector p) const { return Union(p.x, p.y, p.z); }
    CubeT Union(IVector p) const { return Union(p.x, p.y, p.z); }
    template <class... A>
    void Unionize(A const&... a)
    {
        *this = Union(a...);
    }
    template <class... A>
    void UnionWith(A const&... a)
    {
        *this = Union(a...);
    }
    // The overlap (a flat box when the two touch), or the null box.
    template <class U>
    CubeT GetIntersection(CubeT<U> const& o) const
    {
        using C = Common<U>;
        C lo[3];
        C hi[3];
        C const mine[6] = {C(x), C(y), C(z), C(xsize), C(ysize), C(zsize)};
        C const theirs[6] = {C(o.x), C(o.y), C(o.z), C(o.xsize), C(o.ysize), C(o.zsize)};
        T start[3];
        T size[3];
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = Max(mine[k], theirs[k]);
            hi[k] = Min(mine[k] + mine[k + 3], theirs[k] + theirs[k + 3]);
            start[k] = Store(lo[k]);
            size[k] = Store(W(Store(hi[k])) - W(start[k]));
            if (size[k] < 0) return CubeT();
        }
        CubeT r;
        r.x = start[0], r.y = start[1], r.z = start[2];
        r.xsize = size[0], r.ysize = size[1], r.zsize = size[2];
        return r;
    }
    // Both ends of every axis clamped into o's closed range.
    template <class U>
    void ClipInto(CubeT<U> const& o)
    {
        *this = GetClipInto(o);
    }
    template <class U>
    CubeT GetClipInto(CubeT<U> const& o) const
    {
        using C = Common<U>;
        auto clip = [](C v, C lo, C hi) { return Min(hi, Max(lo, v)); };
        C const mine[6] = {C(x), C(y), C(z), C(xsize), C(ysize), C(zsize)};
        C const theirs[6] = {C(o.x), C(o.y), C(o.z), C(o.xsize), C(o.ysize), C(o.zsize)};
        C lo[3];
        C hi[3];
        for (int k = 0; k < 3; ++k)
        {
            C olo = theirs[k];
            C ohi = theirs[k] + theirs[k + 3];
            lo[k] = clip(mine[k], olo, ohi);
            hi[k] = clip(mine[k] + mine[k + 3], olo, ohi);
        }
        CubeT r;
        r.Set(lo[0], lo[1], lo[2], hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
        return r;
    }
    // Moves the box (never resizing it) into o; a box larger than o ends at o's far face.
    void Confine(CubeT const& o)
    {
        T* pos[3] = {&x, &y, &z};
        T const sizes[3] = {xsize, ysize, zsize};
        T const olo[3] = {o.x, o.y, o.z};
        W const ohi[3] = {W(o.x) + o.xsize, W(o.y) + o.ysize, W(o.z) + o.zsize};
        for (int k = 0; k < 3; ++k)
        {
            if (*pos[k] < olo[k]) *pos[k] = olo[k];
            if (W(*pos[k]) + sizes[k] >= ohi[k]) *pos[k] = Store(ohi[k] - sizes[k]);
        }
    }
    // Corner = o's centre (int half of o's size) minus half this size (× 0.5 in float).
    template <class U>
    void CenterInto(CubeT<U> const& o)
    {
        float cx = CubeT<U>::CentreOf(o.x, o.xsize);
        float cy = CubeT<U>::CentreOf(o.y, o.ysize);
        float cz = CubeT<U>::CentreOf(o.z, o.zsize);
        x = Store(cx - HalfF(xsize)), y = Store(cy - HalfF(ysize)), z = Store(cz - HalfF(zsize));
    }

    // --- Positioning, growing and scaling ---
    // Corner = point - size × 0.5.
    void CenterAt(Vector p) { CenterAt(p.x, p.y, p.z); }
    void CenterAt(float px, float py, float pz) { CenterXAt(px), CenterYAt(py), CenterZAt(pz); }
    void CenterXAt(float v) { x = Store(v - HalfF(xsize)); }
    void CenterYAt(float v) { y = Store(v - HalfF(ysize)); }
    void CenterZAt(float v) { z = Store(v - HalfF(zsize)); }
    // A box of this size centred on the point (int half).
    CubeT GetCenterAt(Vector p) const { return GetCenterAt(p.x, p.y, p.z); }
    CubeT GetCenterAt(float px, float py, float pz) const
    {
        CubeT r = *this;
        r.x = Store(px - static_cast<float>(Half(xsize)));
        r.y = Store(py - static_cast<float>(Half(ysize)));
        r.z = Store(pz - static_cast<float>(Half(zsize)));
        return r;
    }
    CubeT Translate(Vector v) const { return Translate(v.x, v.y, v.z); }
    CubeT Translate(IVector v) const { return Translate(v.x, v.y, v.z); }
    template <Number A, Number B, Number C>
    CubeT Translate(A dx, B dy, C dz) const
    {
        using K = Operand<A, B, C>;
        return Moved<K>(K(dx), K(dy), K(dz), K(0), K(0), K(0));
    }
    // Corner - e, sizes + 2e, on every axis or per axis.
    template <Number A>
    CubeT Expand(A e) const
    {
        return Expand(e, e, e);
    }
    template <Number A, Number B, Number C>
    CubeT Expand(A gx, B gy, C gz) const
    {
        using K = Operand<A, B, C>;
        return Moved<K>(-K(gx), -K(gy), -K(gz), K(2) * K(gx), K(2) * K(gy), K(2) * K(gz));
    }
    CubeT Expand(Vector g) const { return Expand(g.x, g.y, g.z); }
    CubeT Expand(IVector g) const { return Expand(g.x, g.y, g.z); }
    template <Number A>
    CubeT ExpandX(A e) const
    {
        return Expand(e, A(0), A(0));
    }
    template <Number A>
    CubeT ExpandY(A e) const
    {
        return Expand(A(0), e, A(0));
    }
    template <Number A>
    CubeT ExpandZ(A e) const
    {
        return Expand(A(0), A(0), e);
    }
    // Corner + e, sizes - 2e.
    template <Number A>
    CubeT Contract(A e) const
    {
        return Expand(-static_cast<Operand<A>>(e));
    }
    // Scaled about its centre (int half) by f; a negative factor mirrors the box.
    CubeT ExpandPercent(float f) const
    {
        T const lo[3] = {x, y, z};
        T const sz[3] = {xsize, ysize, zsize};
        float nlo[3];
        float nsz[3];
        for (int k = 0; k < 3; ++k)
        {
            float c = CentreOf(lo[k], sz[k]);
            float a = (static_cast<float>(lo[k]) - c) * f + c;
            float b = (static_cast<float>(W(lo[k]) + sz[k]) - c) * f + c;
            nlo[k] = Min(a, b);
            nsz[k] = Max(a, b) - nlo[k];
        }
        CubeT r;
        r.Set(nlo[0], nlo[1], nlo[2], nsz[0], nsz[1], nsz[2]);
        return r;
    }
    // Every size becomes the largest one; the centre stays.
    void Maximize() { *this = GetMaximize(); }
    void MakeSquare() { Maximize(); }
    CubeT GetMaximize() const
    {
        T m = MaxAxis();
        float hm = HalfF(m);
        CubeT r;
        r.x = Store(CentreOf(x, xsize) - hm);
        r.y = Store(CentreOf(y, ysize) - hm);
        r.z = Store(CentreOf(z, zsize) - hm);
        r.xsize = r.ysize = r.zsize = m;
        return r;
    }
    // Sizes × k, centred on this box's centre (int halves) or on c.
    CubeT GetScaled(T k) const
    {
        CubeT r;
        r.xsize = Store(W(xsize) * k), r.ysize = Store(W(ysize) * k), r.zsize = Store(W(zsize) * k);
        r.x = Store((W(x) + Half(xsize)) - Half(r.xsize));
        r.y = Store((W(y) + Half(ysize)) - Half(r.ysize));
        r.z = Store((W(z) + Half(zsize)) - Half(r.zsize));
        return r;
    }
    CubeT GetScaled(T k, Vector c) const
    {
        CubeT r;
        r.xsize = Store(W(xsize) * k), r.ysize = Store(W(ysize) * k), r.zsize = Store(W(zsize) * k);
        r.x = Store(c.x - static_cast<float>(Half(r.xsize)));
        r.y = Store(c.y - static_cast<float>(Half(r.ysize)));
        r.z = Store(c.z - static_cast<float>(Half(r.zsize)));
        return r;
    }

    // --- Measures ---
    T XSize() const { return xsize; }
    T YSize() const { return ysize; }
    T ZSize() const { return zsize; }
    T HalfXSize() const { return Half(xsize); }
    T HalfYSize() const { return Half(ysize); }
    T HalfZSize() const { return Half(zsize); }
    Vector HalfSize() const { return {HalfF(xsize), HalfF(ysize), HalfF(zsize)}; }
    T MinX() const { return x; }
    T MinY() const { return y; }
    T MinZ() const { return z; }
    T MaxX() const { return Store(W(x) + xsize); }
    T MaxY() const { return Store(W(y) + ysize); }
    T MaxZ() const { return Store(W(z) + zsize); }
    // The largest and the least of the three sizes.
    T MaxAxis() const { return Max(xsize, Max(ysize, zsize)); }
    T MajorAxis() const { return MaxAxis(); }
    T MinAxis() const { return Min(xsize, Min(ysize, zsize)); }
    T MinoAxis() const { return MinAxis(); }
    float Area() const { return static_cast<float>(SizeProduct()); }
    float GetArea() const { return Area(); }
    int AreaI() const { return Store<int>(SizeProduct()); }
    float GetPerimeter() const { return 2.0f * static_cast<float>((W(xsize) + ysize) + zsize); }
    // Centre with int halves.
    Vector Center() const { return {CenterX(), CenterY(), CenterZ()}; }
    Vector GetCenter() const { return Center(); }
    IVector CenterI() const
    {
        return {Store<int>(W(x) + Half(xsize)), Store<int>(W(y) + Half(ysize)),
                Store<int>(W(z) + Half(zsize))};
    }
    float CenterX() const { return CentreOf(x, xsize); }
    float CenterY() const { return CentreOf(y, ysize); }
    float CenterZ() const { return CentreOf(z, zsize); }
    Vector GetMin() const { return {float(x), float(y), float(z)}; }
    Vector LowerBound() const { return GetMin(); }
    Vector GetMax() const
    {
        return {float(W(x) + xsize), float(W(y) + ysize), float(W(z) + zsize)};
    }
    Vector UpperBound() const { return GetMax(); }
    ZarnRect ToRect() const { return {float(x), float(y), float(xsize), float(ysize)}; }

    // --- Points on the box ---
    // Corner i; the centre outside 0..7.
    Vector Corner(int i) const { return (i >= 0 && i < 8) ? GetCorner(i) : Center(); }
    IVector CornerI(int i) const
    {
        if (i < 0 || i >= 8) return CenterI();
        return {Store<int>(W(x) + ((i & 1) ? xsize : 0)), Store<int>(W(y) + ((i & 2) ? ysize : 0)),
                Store<int>(W(z) + ((i & 4) ? zsize : 0))};
    }
    // Corner i; (0, 0, 0) outside 0..7.
    Vector GetCorner(int i) const
    {
        if (i < 0 || i >= 8) return {};
        return {float(W(x) + ((i & 1) ? xsize : 0)), float(W(y) + ((i & 2) ? ysize : 0)),
                float(W(z) + ((i & 4) ? zsize : 0))};
    }
    Vector GetMidpoint(int a, int b) const { return (GetCorner(a) + GetCorner(b)) * 0.5f; }
    Vector GetMid(int a, int b) const { return GetMidpoint(a, b); }
    Vector GetMid(int a, int b, int c) const
    {
        return ((GetCorner(a) + GetCorner(b)) + GetCorner(c)) / 3.0f;
    }
    Vector GetMid(int a, int b, int c, int d) const
    {
        return (((GetCorner(a) + GetCorner(b)) + GetCorner(c)) + GetCorner(d)) * 0.25f;
    }
    float GetLength(int a, int b) const
    {
        float s = (GetCorner(b) - GetCorner(a)).LengthSquared();
        return s > 0.0f ? std::sqrt(s) : 0.0f;
    }
    float GetLen(int a, int b) const { return GetLength(a, b); }
    float Length(int a, int b) const { return GetLength(a, b); }
    float Len(int a, int b) const { return GetLength(a, b); }
    // Centres of the low-z face (corners 0-3) and the high-z face (corners 4-7).
    Vector CenterTop() const { return GetMid(0, 1, 2, 3); }
    Vector CenterBottom() const { return GetMid(4, 5, 6, 7); }
    Vector ClampPoint(Vector p) const
    {
        Vector lo = GetMin();
        Vector hi = GetMax();
        return {Min(hi.x, Max(lo.x, p.x)), Min(hi.y, Max(lo.y, p.y)), Min(hi.z, Max(lo.z, p.z))};
    }
    // p itself when the half-open test holds, else ClampPoint(p).
    Vector ClosestPointTo(Vector p) const { return ContainsPoint(p) ? p : ClampPoint(p); }
    // Per axis (p - min) / (max - min); 0 on an axis of no extent.
    Vector InterpolateInto(Vector p) const
    {
        auto f = [](float v, T lo, T size) {
            float span = static_cast<float>(size);
            return span != 0.0f ? (v - static_cast<float>(lo)) / span : 0.0f;
        };
        return {f(p.x, x, xsize), f(p.y, y, ysize), f(p.z, z, zsize)};
    }
    // The array becomes exactly the eight corners in index order.
    void ToArray(Array<Vector>& out) const
    {
        out.Reset();
        out.GuaranteeSize(8, false);
        for (int i = 0; i < 8; ++i) out[i] = GetCorner(i);
    }

    // --- Planes, transformation and text (zarn_cube.cpp) ---
    // The outward plane of face k: 0 (and anything outside 1..5) low z, 1 low y, 2 high x,
    // 3 high y, 4 low x, 5 high z.
    Plane GetPlane(int k) const;
    // Bounding box of the eight corners transformed by m.
    CubeT Multiply(Matrix const& m) const;
    // "%.2f,%.2f,%.2f - %.2f,%.2f,%.2f" and "%d,%d,%d - %d,%d,%d" of the corner and the sizes.
    char* ToString() const;
    char* ToStringI() const;

    // Half a size: size / 2 toward zero in the int instance, size × 0.5 in the float one.
    static T Half(T s)
    {
        if constexpr (kInt)
            return s / 2;
        else
            return s * 0.5f;
    }
    // The centre lo + Half(size) of an axis, as a float.
    static float CentreOf(T lo, T size)
    {
        if constexpr (kInt)
            return static_cast<float>(static_cast<int64_t>(lo) + Half(size));
        else
            return lo + Half(size);
    }

private:
    // Integer arithmetic is carried out in 64 bits, so that huge boxes (sums past the int range)
    // stay defined; a result outside the int range stores as INT32_MIN, like every out-of-range
    // conversion of the engine (TruncateToInt). W is the instance's wide type.
    using W = std::conditional_t<kInt, int64_t, float>;
    template <class U>
    using Common = std::conditional_t<kInt && std::is_integral_v<U>, int64_t, float>;
    // The type an operation computes in: integers when this is the int instance and every
    // argument is an integer, float otherwise.
    template <class... A>
    using Compute = std::conditional_t<kInt && (std::is_integral_v<A> && ...), int64_t, float>;
    // The type of the operand itself: integers when every argument is an integer.
    template <class... A>
    using Operand = std::conditional_t<(std::is_integral_v<A> && ...), int64_t, float>;
    // The product of the sizes: in float for the float instance; exact for the int one.
    auto SizeProduct() const
    {
        if constexpr (kInt)
            return static_cast<double>(xsize) * ysize * zsize;
        else
            return xsize * ysize * zsize;
    }

    template <class R = T, class V>
    static R Store(V v)
    {
        if constexpr (std::is_same_v<R, int> && std::is_floating_point_v<V>)
            return TruncateToInt(v);
        else if constexpr (std::is_same_v<R, int> && std::is_integral_v<V>)
            return TruncateToInt(static_cast<double>(v));
        else
            return static_cast<R>(v);
    }

    static float HalfF(T s) { return static_cast<float>(s) * 0.5f; }
    template <class V>
    static V Min(V a, V b)
    {
        return a < b ? a : b;
    }
    template <class V>
    static V Max(V a, V b)
    {
        return a > b ? a : b;
    }
    template <class C, class V>
    static bool InRange(V p, T lo, T size, V e)
    {
        return C(lo) - C(e) <= C(p) && C(p) < (C(lo) + C(size)) + C(e);
    }

    // Every value arrives exactly (a float or an int is exact in double) and is stored by the
    // instance's rule.
    void Set(double ax, double ay, double az, double axs, double ays, double azs)
    {
        x = Store(ax), y = Store(ay), z = Store(az);
        xsize = Store(axs), ysize = Store(ays), zsize = Store(azs);
    }
    void FromPoints(Vector a, Vector b, Vector c)
    {
        Vector lo(Min(Min(a.x, b.x), c.x), Min(Min(a.y, b.y), c.y), Min(Min(a.z, b.z), c.z));
        Vector hi(Max(Max(a.x, b.x), c.x), Max(Max(a.y, b.y), c.y), Max(Max(a.z, b.z), c.z));
        Set(lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    }
    template <class C>
    bool Overlaps(C ax, C ay, C az, C axs, C ays, C azs) const
    {
        return C(x) < ax + axs && ax < C(x) + C(xsize) && C(y) < ay + ays && ay < C(y) + C(ysize) &&
               C(z) < az + azs && az < C(z) + C(zsize);
    }
    template <class A>
    CubeT Moved(A dx, A dy, A dz, A dxs, A dys, A dzs) const
    {
        using C = Common<A>;
        CubeT r;
        r.Set(C(x) + C(dx), C(y) + C(dy), C(z) + C(dz), C(xsize) + C(dxs), C(ysize) + C(dys),
              C(zsize) + C(dzs));
        return r;
    }
    // The union rule: a null box takes the operand; otherwise per axis the least minimum and
    // the greatest maximum, computed in float when either side is float. The int instance then
    // stores the truncated minimum and the truncated maximum minus the truncated minimum.
    template <class A>
    CubeT UnionBox(A ox, A oy, A oz, A oxs, A oys, A ozs) const
    {
        CubeT r;
        if (IsNull())
        {
            r.Set(ox, oy, oz, oxs, oys, ozs);
            return r;
        }
        using C = Common<A>;
        C const mine[6] = {C(x), C(y), C(z), C(xsize), C(ysize), C(zsize)};
        C const theirs[6] = {C(ox), C(oy), C(oz), C(oxs), C(oys), C(ozs)};
        T* pos[3] = {&r.x, &r.y, &r.z};
        T* size[3] = {&r.xsize, &r.ysize, &r.zsize};
        for (int k = 0; k < 3; ++k)
        {
            C lo = Min(mine[k], theirs[k]);
            C hi = Max(mine[k] + mine[k + 3], theirs[k] + theirs[k + 3]);
            *pos[k] = Store(lo);
            *size[k] = Store(W(Store(hi)) - W(Store(lo)));
        }
        return r;
    }
};

extern template class CubeT<int>;
extern template class CubeT<float>;
