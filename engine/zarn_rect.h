// ZarnRect, IRect and Circle: rectangles held by origin and size, and axis-aligned ellipses.
//
// ZarnRect {float x, y, w, h} is the engine's everyday rectangle (every CPU is one; sprites,
// fonts, touch buttons, collision boxes and regions are measured with it). Its area is
// half-open: x <= px < x + w and y <= py < y + h. IRect is the same in whole units. Circle is a
// centre with two radii, an ellipse aligned with the axes.
//
// All three are plain values without virtual operations. The formulas below are evaluated in
// single precision in the order written in zarn_rect.cpp; degenerate rects (zero or negative
// sizes) pass through them unchanged. A rect whose four fields are all 0 counts as empty for
// Union, so a bound grown point by point starts from ZarnRect().
#pragma once

#include <cstdint>

#include "engine/zarn_point.h"

class String;

// What the rectangles read of the application's page: the page size (held by the application's
// drawing state) and the letterbox margins, asked of the application through the engine's link
// (EngineAppLink::GetPage, engine/zarn_links.h). Without an application object the page
// operations of ZarnRect and IRect leave the rect unchanged.
struct AppPage
{
    int32_t width = 0;
    int32_t height = 0;
    float marginX = 0.0f;
    float marginY = 0.0f;
};

// ---------------------------------------------------------------------------------------------
// ZarnRect
// ---------------------------------------------------------------------------------------------
class ZarnRect
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // --- Construction and setting ---
    constexpr ZarnRect() = default;
    constexpr ZarnRect(float rx, float ry, float rw, float rh) : x(rx), y(ry), w(rw), h(rh) {}
    // The rect spanned by two corners given in any order.
    ZarnRect(ZarnPoint a, ZarnPoint b) { Resize(a, b); }
    // A rect of this size centred on the visible page (see Size(float, float)).
    explicit ZarnRect(ZarnPoint size);

    void Resize(float rx, float ry, float rw, float rh);
    // Origin = the per-axis minimum of the corners, size = maximum - minimum.
    void Resize(ZarnPoint a, ZarnPoint b);
    // Sets the size and centres the rect on the visible page:
    // x = ((page width) - (margin x))·0.5 - w·0.5, y likewise with the height.
    void Size(float rw, float rh);
    // The visible page: 0, 0, page width - (int) margin x, page height - (int) margin y.
    void Size();

    // Applies a list of "name=expression" settings (zarn_expression.cpp).
    void Tweak(String s);

    // --- Queries ---
    bool ContainsPoint(float px, float py) const;
    bool ContainsPoint(ZarnPoint p) const { return ContainsPoint(p.x, p.y); }
    // Strict overlap: rects that only touch do not intersect.
    bool Intersects(float x2, float y2, float w2, float h2) const;
    bool Intersects(ZarnRect const& o) const { return Intersects(o.x, o.y, o.w, o.h); }

    // --- Derived rects (this rect stays unchanged) ---
    // The overlap; the all-zero rect when the overlap is negative on either axis, a zero-width
    // or zero-height rect when the two only touch.
    ZarnRect GetIntersection(ZarnRect const& o) const;
    // The bounding rect of both. The all-zero rect is empty and gives o; a union of zero size
    // gets the width 1e-7 so that it is never all zero again.
    ZarnRect Union(ZarnRect o) const;
    // Both corners moved away from the centre by the factor f (f = 1 keeps the rect).
    ZarnRect ExpandPercent(float f) const;
    // The same along x only.
    ZarnRect ExpandPercentH(float f) const;
    // Size (w·sx, h·sy) about the same centre.
    ZarnRect GetScaled(float sx, float sy) const;
    // Each corner moved towards the target rect's corner by t.
    ZarnRect Interpolate(float x2, float y2, float w2, float h2, float t) const;
    ZarnRect GetClipInto(ZarnRect o) const;
    // p clamped into the closed area x..x + w, y..y + h.
    ZarnPoint ClampPoint(ZarnPoint p) const;
    // p when inside (half-open test); otherwise each coordinate outside is moved to the edge.
    ZarnPoint ClosestPointTo(ZarnPoint p) const;
    // The point in rect-relative units, 0..1 across the rect.
    ZarnPoint MapInto(float px, float py) const;
    // The inverse of MapInto.
    ZarnPoint MapOutof(float u, float v) const;
    // "x,y - w,h" with two decimals.
    char* ToString() const;

    // --- Changing the rect ---
    // Clips both corners into o; a rect lying outside o ends with zero size on o's edge.
    void ClipInto(ZarnRect o);
    // Moves (without resizing) so that the rect lies inside o where it can.
    void MoveInto(ZarnRect o);
    // Centres the rect on o; the size stays.
    void CenterInto(ZarnRect o);
    // Pushes the rect inside o; a rect larger than o ends aligned to o's far edge.
    void Confine(ZarnRect o);

    constexpr bool operator==(ZarnRect const& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
    constexpr bool operator!=(ZarnRect const& o) const { return !(*this == o); }

    constexpr bool IsAllZero() const { return x == 0.0f && y == 0.0f && w == 0.0f && h == 0.0f; }
};

// ---------------------------------------------------------------------------------------------
// IRect
// ---------------------------------------------------------------------------------------------
class IRect
{
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr IRect() = default;
    constexpr IRect(int32_t rx, int32_t ry, int32_t rw, int32_t rh) : x(rx), y(ry), w(rw), h(rh) {}

    void Resize(int32_t rx, int32_t ry, int32_t rw, int32_t rh);
    // The visible page: 0, 0, page width - (int) margin x, page height - (int) margin y.
    void Size();

    // Half-open.
    bool ContainsPoint(int32_t px, int32_t py) const;
    // Strict overlap.
    bool Intersects(int32_t x2, int32_t y2, int32_t w2, int32_t h2) const;
    void ClipInto(IRect o);
    // All zero when the overlap is negative on either axis.
    IRect GetIntersection(IRect const& o) const;
    // o when this rect is all zero; otherwise the bounding rect.
    IRect Union(IRect o) const;

    constexpr bool operator==(IRect const& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
    constexpr bool operator!=(IRect const& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------
// Circle
// ---------------------------------------------------------------------------------------------
class Circle
{
public:
    ZarnPoint center;
    ZarnPoint radii;  // radius along x and along y

    constexpr Circle() = default;
    constexpr Circle(ZarnPoint c, ZarnPoint r) : center(c), radii(r) {}
    constexpr Circle(ZarnPoint c, float r) : center(c), radii(r, r) {}

    // Inclusive: ((p.y - c.y)² / ry²) + ((p.x - c.x)² / rx²) <= 1.
    bool ContainsPoint(ZarnPoint p) const;
    // "centre:radii", each with two decimals.
    char* ToString() const;
};
