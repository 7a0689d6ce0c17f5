// RectComplex: a region of the plane held as a list of disjoint axis-aligned rectangles.
//
// Add stores only the parts of a rectangle not yet covered; Subtract cuts a rectangle out,
// splitting the pieces it crosses (in whole units: the cut and the pieces it touches are
// truncated toward zero first, so those pieces end up with whole-unit coordinates);
// Consolidate merges pieces that line up. Add and Subtract keep the pieces disjoint (touching is
// allowed) and free of zero widths and heights; AppendRect and Move do not check anything.
//
// CalculatePerimeter analyses the outline: its corners (convex or concave, with the directions
// the outline leaves them and their outward diagonals) and the edge segments between corners
// with their outward normals. That analysis is a snapshot: later edits do not update it.
//
// The world builds such regions from its level grid; the dialog toolkit tracks the occupied
// area of a page with one. A region belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"

class RectComplex
{
public:
    // One corner of the outline. The direction flags tell along which axis directions the
    // outline leaves the corner (up is negative y); inner marks a concave corner.
    struct Corner
    {
        ZarnPoint point;
        bool down = false;
        bool up = false;
        bool left = false;
        bool right = false;
        bool inner = false;
    };

    // Two points: a segment from one corner to another, or the normals of its two corners.
    struct PointPair
    {
        ZarnPoint first;
        ZarnPoint second;
    };

    // The outline analysis. Every list owns its records.
    class PerimeterData
    {
    public:
        PerimeterData() = default;
        PerimeterData(PerimeterData const&) = delete;
        PerimeterData& operator=(PerimeterData const&) = delete;
        ~PerimeterData();

        PointerList<Corner*> corners;
        PointerList<ZarnPoint*> cornerPoints;     // parallel to corners
        PointerList<ZarnPoint*> cornerNormals;    // outward diagonals, components ±0.707107
        PointerList<PointPair*> lineNormalPairs;  // the corner normals of both ends of a line
        PointerList<PointPair*> lines;            // outline segments, corner to corner
        PointerList<ZarnPoint*> lineNormals;      // outward unit normals, parallel to lines
    };

    RectComplex();
    // One piece, unless w or h is 0 (then empty).
    RectComplex(float x, float y, float w, float h);
    explicit RectComplex(ZarnRect r);
    // Adds each of o's pieces in order.
    RectComplex(RectComplex const& o);
    // Replaces the pieces by o's (added in order) and drops the perimeter data; assigning a
    // region to itself changes nothing.
    RectComplex& operator=(RectComplex const& o);
    virtual ~RectComplex();

    // Appends a piece without any test.
    void AppendRect(float x, float y, float w, float h);
    // Empties the region: every piece and the perimeter data deleted.
    void Reset();
    // Adds the parts of the rect not yet covered; a zero width or height adds nothing.
    void Add(float x, float y, float w, float h);
    void Add(ZarnRect const& r) { Add(r.x, r.y, r.w, r.h); }
    void Add(RectComplex const& o);
    // Cuts the rect (truncated to whole units) out of the region.
    void Subtract(float x, float y, float w, float h);
    void Subtract(ZarnRect const& r) { Subtract(r.x, r.y, r.w, r.h); }
    void Subtract(RectComplex const& o);
    // Merges blocks of four, then pairs that line up, then drops covered pieces; returns the
    // new piece count.
    int Consolidate();

    // Half-open, as ZarnRect::ContainsPoint.
    bool ContainsPoint(float px, float py) const;
    // Strict overlap: pieces that only touch r do not count.
    bool Intersects(ZarnRect r) const;
    bool Intersects(RectComplex const& o) const;
    // Sum of w·h over the pieces in list order.
    float GetArea() const;
    // Least x, least y, greatest x + w, greatest y + h over the pieces; 0 when empty.
    float GetMinX() const;
    float GetMinY() const;
    float GetMaxX() const;
    float GetMaxY() const;
    // Adds (dx, dy) to every piece's origin.
    void Move(float dx, float dy);

    // Rebuilds the perimeter data, probing at the given distance around candidate points.
    void CalculatePerimeter(float probe);
    // Classifies p by probing the four diagonal points at the given distance and records it at
    // the front of the lists when it is a corner not yet recorded.
    void BuildPerimeterCorner(PointerList<Corner*>* corners, PointerList<ZarnPoint*>* points,
                              PointerList<ZarnPoint*>* normals, ZarnPoint p, float probe);
    // The inner flag of corner i; false without perimeter data or for an index out of range.
    bool IsInnerCorner(int i) const;
    // Whether line i counts as inner by the corners at its ends; false without perimeter data,
    // without corners or for an index out of range.
    bool IsInnerLine(int i) const;

    int GetCount() const;
    // Piece i, or null for an index out of range.
    ZarnRect const* GetPiece(int i) const { return Pieces().Get(i); }
    PerimeterData const* GetPerimeter() const { return mPerimeter; }

private:
    // The pieces in list order. While the index exists, its ordered keys are the list and this
    // copy may be stale (see Pieces).
    mutable PointerList<ZarnRect*> mPieces;
    mutable bool mListStale = false;
    PerimeterData* mPerimeter = nullptr;

    // A spatial index of the pieces (a grid of cells, and the pieces ordered by a key that
    // follows the list order), so that editing and queries touch only the pieces near a rect
    // instead of walking the whole list, and a cut replaces a piece without moving the pieces
    // after it. Built on demand for larger regions; the editing operations that do not keep it
    // up to date drop it. It never changes what an operation does, only how fast.
    struct Index;
    mutable std::unique_ptr<Index> mIndex;

    // A candidate piece, with its list position when there is no index (else -1, and its order
    // key in the index).
    struct Hit
    {
        int index;
        ZarnRect* piece;
        uint64_t key;
    };

    // The list, brought up to date from the index first when it is stale.
    PointerList<ZarnRect*>& Pieces() const;
    bool IsEmpty() const { return GetCount() == 0; }
    void DeletePieces();
    void RemovePiece(int i);
    // Brings the list up to date and drops the index.
    void DropIndex() const;
    Index* UseIndex() const;
    void AppendPiece(ZarnRect* piece);
    // The pieces whose bounds may reach the closed box lo..hi (a superset), from the last to the
    // first in list order.
    void Candidates(float x0, float y0, float x1, float y1, std::vector<Hit>& out) const;
};
