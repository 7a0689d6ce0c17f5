// Triangle, Triangle3D and Triangle3DPtr: triangle values with the queries the geometry helpers
// need.
//
//   Triangle       three ZarnPoint vertices (24 bytes)
//   Triangle3D     three Vector vertices (36 bytes)
//   Triangle3DPtr  three pointers to Vector vertices kept elsewhere; it owns nothing and reads
//                  through the pointers
//
// With a, b, c the vertices 0, 1, 2 and the squared edge lengths G = |b - a|², E = |c - b|²,
// L = |c - a|², the hypotenuse is (a, b) when E < G and L < G, else (b, c) when G < E and
// L < E, else (c, a) (so an equilateral triangle gives (c, a)). The 3D near-equality test reads
// gPrettyCloseNumber.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_boxes.h"
#include "engine/zarn_cube.h"
#include "engine/zarn_line.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

struct Triangle
{
    ZarnPoint v[3];

    constexpr Triangle() = default;
    constexpr Triangle(ZarnPoint a, ZarnPoint b, ZarnPoint c) : v{a, b, c} {}

    // Some vertex equals some vertex of the other exactly.
    bool IsSharedVertex(Triangle const* other) const;
    // Two exact vertex matches (scanned this vertex by that vertex, stopping at the second);
    // edge (when not null) then runs between this triangle's two matched vertices.
    bool IsSharedEdge(Triangle const* other, ZarnLine* edge) const;
    bool ContainsPoint(ZarnPoint p) const;
    ZarnRect GetBoundingRect() const;
    bool IsDegenerate() const;
    ZarnLine GetHypotenuse() const;
};

// The operations shared by the stored and the pointing 3D triangle, over the vertex access of
// Base (V(i) gives vertex i).
template <class Base>
struct Triangle3DOps
{
    ZarnRect GetBoundingXYRect() const;
    AABBRect GetBoundingXYRectAABB() const;
    CubeT<float> GetBoundingCube() const;
    Line3D GetHypotenuse() const;
    // The two edges other than a strictly longest one into out[0] and out[1]: with flag false
    // out[0] ends where out[1] starts, with flag true out[1] ends where out[0] starts. Nothing
    // is written when no edge is strictly the longest.
    void GetLegs(Array<Line3D>& out, bool flag) const;
    // The crossing of the altitude segments from a and from b; (0, 0, 0) when they do not cross.
    Vector GetOrthoCenter() const;
    // Every vertex within gPrettyCloseNumber of some vertex of the other (order free).
    template <class Other>
    bool SamePoints(Other const& other) const;
    bool IsDegenerate() const;

private:
    Vector const& V(int i) const { return static_cast<Base const*>(this)->Vertex(i); }
};

struct Triangle3D : Triangle3DOps<Triangle3D>
{
    Vector v[3];

    constexpr Triangle3D() = default;
    constexpr Triangle3D(Vector a, Vector b, Vector c) : v{a, b, c} {}
    Vector const& Vertex(int i) const { return v[i]; }

    // Moves every vertex amount farther from the centroid (a vertex at the centroid stays).
    void Expand(float amount);
    bool SamePoints(Triangle3D const& o) const { return Triangle3DOps::SamePoints(o); }
    bool SamePoints(struct Triangle3DPtr const& o) const;
};

struct Triangle3DPtr : Triangle3DOps<Triangle3DPtr>
{
    Vector* v[3] = {nullptr, nullptr, nullptr};

    constexpr Triangle3DPtr() = default;
    constexpr Triangle3DPtr(Vector* a, Vector* b, Vector* c) : v{a, b, c} {}
    Vector const& Vertex(int i) const { return *v[i]; }

    bool SamePoints(Triangle3D const& o) const { return Triangle3DOps::SamePoints(o); }
    bool SamePoints(Triangle3DPtr const& o) const { return Triangle3DOps::SamePoints(o); }
};

template <class Base>
template <class Other>
bool Triangle3DOps<Base>::SamePoints(Other const& other) const
{
    auto near = [](float a, float b) {
        float d = a - b;
        return (d < 0.0f ? -d : d) <= gPrettyCloseNumber;
    };
    for (int i = 0; i < 3; ++i)
    {
        Vector const& p = V(i);
        bool found = false;
        for (int j = 0; j < 3 && !found; ++j)
        {
            Vector const& q = other.Vertex(j);
            found = near(p.x, q.x) && near(p.y, q.y) && near(p.z, q.z);
        }
        if (!found) return false;
    }
    return true;
}

inline bool Triangle3D::SamePoints(Triangle3DPtr const& o) const
{
    return Triangle3DOps::SamePoints(o);
}

extern template struct Triangle3DOps<Triangle3D>;
extern template struct Triangle3DOps<Triangle3DPtr>;
