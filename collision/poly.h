// Poly: the engine's 2D polygon for collision work, with its convex parts.
//
// Every vertex is kept twice: as added (the model points, in the polygon's own frame) and as
// currently placed (the current points, made by Transform). Measures and overlap tests read the
// current points; the cutting (Triangulate, Decompose) and the shape predicates (IsConvex,
// IsSimple, Diagonal) read the model points. A polygon may carry parts: triangles or convex
// pieces that index its current-points array, which the overlap tests compare part by part.
//
// Conventions: cross(u, v) = u.x·v.y - u.y·v.x, dot(u, v) = u.x·v.x + u.y·v.y. Every loop over
// edges visits i = 0 .. count - 1 and pairs point i with prev(i) (count - 1 for i = 0), so the
// closing edge comes first. Single precision throughout; every comparison with zero is exact.
// IsClockwise() is true when the points run clockwise on a y-down screen (the shoelace sum
// taken the usual way is positive).
//
// Parts point at the current-points array: growing the polygon past its capacity, Size and
// Tidy replace that array and drop the parts, which must then be made again. Transforms keep
// the array (and so the parts).
//
// Degenerate input is answered, never trusted: a zero-area outline has a centroid (the mean of
// its points), the cutting never loops and never indexes outside the polygon, and the 16-bit
// index export refuses a polygon with more points than it can name.
//
// Not thread-safe: one polygon belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/zarn_array.h"
#include "engine/zarn_line.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

// Where Poly::Draw draws: an adapter over the application's drawing interface.
class PolyPainter
{
public:
    virtual ~PolyPainter() = default;
    virtual void FillRect(float x, float y, float w, float h) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, float width) = 0;
};

class Poly
{
public:
    // One part: vertices points[indices[k]] for k = 0 .. count - 1.
    struct SubPoly
    {
        ZarnPoint const* points = nullptr;  // the polygon's current points when it was made
        std::unique_ptr<int[]> indices;
        int32_t count = 0;

        ZarnPoint Vertex(int k) const { return points[indices[k]]; }
        // Separating-axis test of two parts (touching overlaps).
        bool Intersects(SubPoly const* other) const;
        // The same with this part swept by v.
        bool WillIntersect(SubPoly const* other, ZarnPoint v) const;
    };

    // The part list, owned by the polygon.
    struct SubPolyList
    {
        std::unique_ptr<std::unique_ptr<SubPoly>[]> parts;
        Poly* owner = nullptr;
        int32_t count = 0;
        int32_t capacity = 0;

        SubPoly* Part(int i) const { return parts[i].get(); }
        // Appends a part (taking it over); a full array grows to 2 × (new count) + 1.
        void operator+=(SubPoly* part);
        // The array becomes n slots; parts that do not fit are deleted.
        void Size(int n);
        void Tidy();
        void Clear();
        bool Intersects(SubPolyList const* other) const;
        bool WillIntersect(SubPolyList const* other, ZarnPoint v) const;
    };

    Poly() = default;
    ~Poly() { Clear(); }
    Poly(Poly const&) = delete;
    Poly& operator=(Poly const&) = delete;

    // --- Building and reshaping ---
    // Frees the points and the parts; count and capacity 0, position (0, 0), the bound cache
    // reset. Pivot and current centre stay.
    void Clear();
    // Appends a vertex; a full polygon first grows to 2 × count + 3 slots.
    void AddPoint(float x, float y);
    // Appends unless some current point equals (x, y) exactly.
    void AddUniquePoint(float x, float y);
    // n slots (at least count, so no point is lost), zero-filled past the points.
    void Size(int n);
    // Exactly count slots.
    void Tidy();
    // A regular polygon of sides vertices at radius around centre, the first straight towards
    // -y, then clockwise on a y-down screen. The pivot stays.
    void MakeRegular(ZarnPoint centre, int sides, float radius);
    // Pivot and current centre become the centroid, which is returned; no point moves.
    ZarnPoint Center();
    // Moves every point so that the centroid lies on target; pivot and current centre become
    // target.
    void CenterAt(ZarnPoint target);
    // Reverses the model points only; the current points follow at the next transform.
    void ReverseDirection();
    void Untriangulate();

    // --- Placing ---
    void Transform(Matrix const& m);
    // Rotates by angle degrees (+x toward +y) and scales about the pivot, then moves the pivot to
    // pivot + position. Sine and cosine are the correctly rounded ones.
    void Transform(ZarnPoint position, float angle, float scale);
    void Translate(float dx, float dy);
    // Every point moved away from centre by amount (a point at centre stays).
    void Inflate(ZarnPoint centre, float amount);

    // --- Measures and predicates ---
    float GetBoundingRadius() const;
    ZarnRect GetBoundingBox() const;
    // (0, 0, -1, -1) without points.
    ZarnRect GetBoundingRect();
    // Area centroid of the model points plus position; for an outline of zero area, the mean
    // of its model points plus position (position alone without points).
    ZarnPoint GetCentroid() const;
    // Polar second moment about the coordinate origin, each edge's triangle counted positive.
    float GetInertia() const;
    // Half the summed absolute edge cross products (the true area for a convex polygon around
    // the origin).
    float GetArea() const;
    bool IsClockwise() const;
    bool IsClockwise(ZarnPoint a, ZarnPoint b, ZarnPoint c) const;
    bool IsConvex() const;
    bool IsSimple() const;
    // Segments touch or cross (collinear overlaps and shared ends count).
    bool SegmentsIntersect(ZarnPoint p1, ZarnPoint q1, ZarnPoint p2, ZarnPoint q2) const;
    void Draw(PolyPainter& painter) const;

    // --- Triangulation and decomposition (poly_cut.cpp) ---
    // Ear clipping into count - 2 clockwise triangles; an outline that cannot be clipped
    // completely keeps its rest as one last part.
    void Triangulate();
    // The triangles as index triples. A polygon with more than kMaxExportPoints points is
    // refused: out is emptied and the answer is false (nothing is triangulated).
    bool Triangulate(Array<short>& out);
    static constexpr int kMaxExportPoints = 32768;
    // Part i's first three vertices (current points) or indices; false for a part number out of
    // range or a part of fewer than three vertices (outputs untouched).
    bool GetTriangle(int i, ZarnPoint* a, ZarnPoint* b, ZarnPoint* c) const;
    bool GetTriangleIndexes(int i, int& a, int& b, int& c) const;
    bool IsEar(int const* indices, int m, int k) const;
    bool TriangleContainsPoint(ZarnPoint a, ZarnPoint b, ZarnPoint c, ZarnPoint p) const;
    bool Diagonal(int a, int b) const;
    // Greedy convex decomposition; a convex polygon (or one of fewer than 4 points) ends with no
    // parts and counts as its own single part.
    void Decompose();

    // --- Overlap tests (poly_overlap.cpp) ---
    // Projections (min in x, max in y) on axis; the swept forms add dot(offset, axis) to min
    // when negative, else to max. No points give (0, 0).
    ZarnPoint FindInterval(ZarnPoint axis) const;
    ZarnPoint FindInterval(ZarnPoint axis, ZarnPoint offset) const;
    ZarnPoint FindInterval(SubPoly const* part, ZarnPoint axis) const;
    ZarnPoint FindInterval(SubPoly const* part, ZarnPoint axis, ZarnPoint offset) const;
    ZarnPoint FindInterval(ZarnPoint const* points, int count, ZarnPoint axis) const;
    ZarnPoint FindInterval(ZarnPoint const* points, int count, ZarnPoint axis,
                           ZarnPoint offset) const;

    bool Intersects(Poly* other);
    bool Intersects(SubPolyList const* list) const;
    bool Intersects(SubPoly const* part) const;
    // Even-odd point test.
    bool Intersects(float x, float y) const;
    // The rectangle from (x, y) to (x + w, y + h), by the polygon's edge axes and the two
    // rectangle axes.
    bool Intersects(float x, float y, float w, float h) const;
    bool Intersects(ZarnLine line) const;
    // The axis-aligned ellipse touches an edge.
    bool Intersects(ZarnPoint centre, ZarnPoint radii) const;

    bool WillIntersect(SubPoly const* part, ZarnPoint v) const;
    bool WillIntersect(SubPolyList const* list, ZarnPoint v) const;
    // This polygon displaced by a - b relative to the other.
    bool WillIntersect(Poly* other, ZarnPoint a, ZarnPoint b);
    // The same on the whole outlines with unit axes; push (when not null) receives the vector
    // of least overlap, pointing from the other polygon toward this one.
    bool WillIntersect(Poly* other, ZarnPoint* push, ZarnPoint a, ZarnPoint b);

    // --- State (read freely; change through the members above) ---
    std::unique_ptr<ZarnPoint[]> mModel;
    std::unique_ptr<ZarnPoint[]> mPoints;
    ZarnRect mBoundCache{0.0f, 0.0f, -1.0f, -1.0f};
    ZarnPoint mPivot;
    ZarnPoint mCenter;
    ZarnPoint mPosition;
    std::unique_ptr<SubPolyList> mParts;
    int32_t mCapacity = 0;
    int32_t mCount = 0;

private:
    void ResetCache() { mBoundCache = ZarnRect(0.0f, 0.0f, -1.0f, -1.0f); }
    // A new part over the current points with these indices.
    SubPoly* MakePart(int const* indices, int n) const;
    // Ear clipping with the ordinary or the closed ear test.
    void ClipEars(bool strict);
    bool PartsCoverOutline() const;
    // Every turn of the model outline the same way (straight corners count with either).
    bool IsConvexOutline() const;
};
