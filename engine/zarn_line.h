// ZarnLine and Line3D: the engine's 2D and 3D segment values.
//
//   ZarnLine {ZarnPoint start, end}   four floats x1, y1, x2, y2
//   Line3D   {Vector start, end}      six floats x1, y1, z1, x2, y2, z2
//
// Plain values with a few operations of their own; most segment geometry lives in Math and
// Math3D (zarn_math.h, zarn_math3d.h). D below is end - start. Single precision throughout; a
// direction is normalised by the engine's rule (1 / length when the length is above 0, a zero
// vector stays zero). ToString texts live in the discardable String ring.
#pragma once

#include "engine/zarn_boxes.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class Plane;

struct ZarnLine
{
    ZarnPoint start;
    ZarnPoint end;

    constexpr ZarnLine() = default;
    constexpr ZarnLine(ZarnPoint s, ZarnPoint e) : start(s), end(e) {}
    constexpr ZarnLine(float x1, float y1, float x2, float y2) : start(x1, y1), end(x2, y2) {}

    // "x1,y1 - x2,y2" with two decimals.
    char* ToString() const;
    // The rect from the lower to the higher coordinates of start and end (ZarnRect::Union of
    // the two points: a segment of no length gets the width 1e-7 where that changes the float).
    ZarnRect GetBound() const;
    // (min x, min y, max x, max y) of the two ends.
    AABBRect GetAABB() const;
    // From start + a·D to start + b·D.
    ZarnLine GetPart(float a, float b) const;
    // True when an end of this segment lies closer than 1 to an end of o (squared distance
    // below 1), or to p.
    bool IsConnectedTo(ZarnLine const& o) const;
    bool IsConnectedTo(ZarnPoint p) const;
    // 0 before the start, 1 past the end, otherwise |p - start| / |end - start| (a distance
    // ratio, not a projection); 0 for a zero-length segment.
    float GetPercentAt(ZarnPoint p) const;
    // Moves the ends on the chosen side of the plane (1 in front, -1 behind, 0 within 0.0005)
    // onto the crossing of the whole line with the plane; nothing when the line is parallel to
    // the plane and off it.
    void Clip(Plane const& plane, char side);
    // Keeps the midpoint and the direction and makes the length len (a zero-length segment
    // stays at its midpoint).
    void SetLength(float len);

    constexpr bool operator==(ZarnLine const& o) const { return start == o.start && end == o.end; }
    constexpr bool operator!=(ZarnLine const& o) const { return !(*this == o); }
};

struct Line3D
{
    Vector start;
    Vector end;

    constexpr Line3D() = default;
    constexpr Line3D(Vector s, Vector e) : start(s), end(e) {}

    // "x1,y1,z1 - x2,y2,z2" with two decimals.
    char* ToString() const;
    // A new segment with both ends moved.
    Line3D Translate(float dx, float dy, float dz) const;
    float LengthSquared() const { return Span().LengthSquared(); }
    float LenSquared() const { return LengthSquared(); }
    // D normalised (zero for a zero-length segment).
    Vector Direction() const { return Span().GetNormal(); }
    Vector Dir() const { return Direction(); }
    Vector Span() const { return end - start; }
    Vector GetVectorAt(float t) const { return start + Span() * t; }
    Line3D GetPart(float a, float b) const { return {GetVectorAt(a), GetVectorAt(b)}; }
    // Start moves back and end forward by e along the direction.
    void Expand(float e);
    void Reverse();
    // As ZarnLine::GetPercentAt.
    float GetPercentAt(Vector p) const;
    // Keeps the midpoint and the direction; the length becomes len.
    void SetLength(float len);
    // Keeps one end (which > 0 keeps the end, otherwise the start) and puts the other at
    // distance len along the segment's direction.
    void SetLength(float len, char which);
    // Per-axis extent |end - start|.
    Vector GetSize() const;

    constexpr bool operator==(Line3D const& o) const { return start == o.start && end == o.end; }
    constexpr bool operator!=(Line3D const& o) const { return !(*this == o); }
};
