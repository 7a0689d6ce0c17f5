/*
 * Does the arithmetic of rectangles held as origin and size, in float and in whole units, plus the
 * hit test of an axis-aligned ellipse. Most operations turn a rect into its two corners, work on
 * each axis separately and turn the corners back into origin and size. The float side uses
 * RectMin, RectMax and Spanned for this; the integer side widens with End, compares in 64 bits and
 * stores through Cut. The page-based Size calls are the ones that need the application, which they
 * read through ReadPage before touching a field.
 */
#include "engine/zarn_rect.h"

#include <bit>
#include <cstdint>

#include "engine/zarn_links.h"
#include "engine/zarn_string.h"

namespace
{

// The width a union of zero size gets, so that a grown bound is never all zero again.
constexpr float kRectUnionNudge = std::bit_cast<float>(0x33D6BF95u);

// Equal values and a NaN on either side make the comparison false and return b, so the argument
// order matters.
float RectMin(float a, float b)
{
    return a < b ? a : b;
}
float RectMax(float a, float b)
{
    return a > b ? a : b;
}

// Integer sums and differences are taken in 64 bits, so that extreme rects compare correctly
// instead of overflowing; stored results are cut back to 32 bits.
int64_t End(int32_t start, int32_t size)
{
    return static_cast<int64_t>(start) + size;
}
int64_t Min64(int64_t a, int64_t b)
{
    return a < b ? a : b;
}
int64_t Max64(int64_t a, int64_t b)
{
    return a > b ? a : b;
}
// Keeps the low 32 bits, so a value out of range wraps: 4294967297 becomes 1.
int32_t Cut(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

bool ReadPage(AppPage& page)
{
    return EngineApp().GetPage(page);
}

// The rect spanned by two corners given in any order.
ZarnRect Spanned(float ax, float ay, float bx, float by)
{
    float lx = RectMin(ax, bx);
    float ly = RectMin(ay, by);
    return {lx, ly, RectMax(ax, bx) - lx, RectMax(ay, by) - ly};
}

}  // namespace

// --- ZarnRect: construction and setting ---

ZarnRect::ZarnRect(ZarnPoint size)
{
    // If the page can't be read, Size returns early and the rect keeps its all-zero defaults.
    Size(size.x, size.y);
}

void ZarnRect::Resize(float rx, float ry, float rw, float rh)
{
    x = rx;
    y = ry;
    w = rw;
    h = rh;
}

void ZarnRect::Resize(ZarnPoint a, ZarnPoint b)
{
    *this = Spanned(a.x, a.y, b.x, b.y);
}

void ZarnRect::Size(float rw, float rh)
{
    AppPage page;
    if (!ReadPage(page)) return;
    w = rw;
    h = rh;
    // A page 800 wide with margin 100 and rw = 200 gives 700 * 0.5 - 100 = 250. The margin's
    // fraction counts here, while Size() truncates it.
    x = (static_cast<float>(page.width) - page.marginX) * 0.5f - rw * 0.5f;
    y = (static_cast<float>(page.height) - page.marginY) * 0.5f - rh * 0.5f;
}

void ZarnRect::Size()
{
    AppPage page;
    if (!ReadPage(page)) return;
    x = 0.0f;
    y = 0.0f;
    w = static_cast<float>(Cut(End(page.width, -static_cast<int32_t>(page.marginX))));
    h = static_cast<float>(Cut(End(page.height, -static_cast<int32_t>(page.marginY))));
}

// --- ZarnRect: queries ---

bool ZarnRect::ContainsPoint(float px, float py) const
{
    return x <= px && y <= py && px < x + w && py < y + h;
}

// A zero-size rect strictly inside the other still passes all four tests, although it contains no
// point itself.
bool ZarnRect::Intersects(float x2, float y2, float w2, float h2) const
{
    if (x >= x2 + w2) return false;
    if (y >= y2 + h2) return false;
    if (x2 >= x + w) return false;
    return y2 < y + h;
}

// --- ZarnRect: derived rects ---

ZarnRect ZarnRect::GetIntersection(ZarnRect const& o) const
{
    float iw = RectMin(x + w, o.x + o.w) - RectMax(x, o.x);
    // Only a negative overlap means apart: 0..10 and 10..20 give iw = 0 and keep a zero-width rect
    // at x = 10.
    if (iw < 0.0f) return ZarnRect();
    float ih = RectMin(y + h, o.y + o.h) - RectMax(y, o.y);
    if (ih < 0.0f) return ZarnRect();
    return {RectMax(x, o.x), RectMax(y, o.y), iw, ih};
}

// Only this rect is tested for being empty. An all-zero o counts as the point 0,0, so (5, 5, 1, 1)
// joined with it gives (0, 0, 6, 6).
ZarnRect ZarnRect::Union(ZarnRect o) const
{
    if (IsAllZero())
    {
        // Without the nudge, a first point at 0,0 would leave the bound all zero, and the next
        // Union would drop it.
        if (o.w == 0.0f && o.h == 0.0f) o.w = kRectUnionNudge;
        return o;
    }
    float lx = RectMin(x, o.x);
    float ly = RectMin(y, o.y);
    float hx = RectMax(x + w, o.x + o.w);
    float hy = RectMax(y + h, o.y + o.h);
    // At lx = 5 the nudge is lost in rounding, but a rect with a non-zero x is not all zero
    // anyway.
    if (hx == lx && hy == ly) hx = kRectUnionNudge + lx;
    return {lx, ly, hx - lx, hy - ly};
}

// With x = 0, w = 10 and f = 1.5 the centre is 5 and the corners become -2.5 and 12.5. A negative
// f swaps the corners, and Spanned puts them back in order.
ZarnRect ZarnRect::ExpandPercent(float f) const
{
    float cx = x + 0.5f * w;
    float cy = y + 0.5f * h;
    float ax = (x - cx) * f + cx;
    float ay = (y - cy) * f + cy;
    float bx = ((x + w) - cx) * f + cx;
    float by = ((y + h) - cy) * f + cy;
    return Spanned(ax, ay, bx, by);
}

ZarnRect ZarnRect::ExpandPercentH(float f) const
{
    float cx = x + 0.5f * w;
    float ax = (x - cx) * f + cx;
    float bx = ((x + w) - cx) * f + cx;
    float lx = RectMin(ax, bx);
    return {lx, y, RectMax(ax, bx) - lx, h};
}

// Unlike ExpandPercent, a negative factor is not reordered: x = 0, w = 10, sx = -1 gives x = 10, w
// = -10.
ZarnRect ZarnRect::GetScaled(float sx, float sy) const
{
    float nw = w * sx;
    float nh = h * sy;
    return {(w * 0.5f + x) - 0.5f * nw, (h * 0.5f + y) - 0.5f * nh, nw, nh};
}

// t is not clamped, so values outside 0..1 extrapolate; corners that cross are reordered by
// Spanned.
ZarnRect ZarnRect::Interpolate(float x2, float y2, float w2, float h2, float t) const
{
    float ax = x + (x2 - x) * t;
    float ay = y + (y2 - y) * t;
    float ex = x + w;
    float ey = y + h;
    float bx = ex + ((x2 + w2) - ex) * t;
    float by = ey + ((y2 + h2) - ey) * t;
    return Spanned(ax, ay, bx, by);
}

ZarnRect ZarnRect::GetClipInto(ZarnRect o) const
{
    ZarnRect r = *this;
    r.ClipInto(o);
    return r;
}

// The result can lie on the far edge x + w, which ContainsPoint rejects.
ZarnPoint ZarnRect::ClampPoint(ZarnPoint p) const
{
    return {RectMin(x + w, RectMax(x, p.x)), RectMin(y + h, RectMax(y, p.y))};
}

ZarnPoint ZarnRect::ClosestPointTo(ZarnPoint p) const
{
    if (ContainsPoint(p.x, p.y)) return p;
    float ex = x + w;
    float ey = y + h;
    if (p.x < x)
        p.x = x;
    else if (p.x > ex)
        p.x = ex;
    if (p.y < y)
        p.y = y;
    else if (p.y > ey)
        p.y = ey;
    return p;
}

// Both sizes must be non-zero, as they are divisors. With x = 10 and w = 20, px = 15 maps to 0.25,
// and MapOutof turns that back into 15.
ZarnPoint ZarnRect::MapInto(float px, float py) const
{
    return {(px - x) / ((x + w) - x), (py - y) / ((y + h) - y)};
}

ZarnPoint ZarnRect::MapOutof(float u, float v) const
{
    return {u * w + x, v * h + y};
}

char* ZarnRect::ToString() const
{
    return DiscardableText(Sprintf("%.2f,%.2f - %.2f,%.2f", x, y, w, h));
}

// --- ZarnRect: changing the rect ---

void ZarnRect::ClipInto(ZarnRect o)
{
    // All four bounds are computed before any field is written, since the far corner needs the old
    // x and y. Clipping 12..15 into 0..10 moves both ends to 10, leaving w = 0.
    float oex = o.x + o.w;
    float oey = o.y + o.h;
    float sx = RectMin(oex, RectMax(o.x, x));
    float sy = RectMin(oey, RectMax(o.y, y));
    float ex = RectMin(oex, RectMax(o.x, x + w));
    float ey = RectMin(oey, RectMax(o.y, y + h));
    x = sx;
    y = sy;
    w = ex - sx;
    h = ey - sy;
}

void ZarnRect::MoveInto(ZarnRect o)
{
    float sx = x < o.x ? o.x - x : 0.0f;
    float oex = o.x + o.w;
    float ex = x + w;
    // The two corrections add up when the rect sticks out on both sides: x = -5, w = 20 in 0..10
    // gets 5 - 5 = 0 and stays put.
    if (oex < ex) sx = (oex - ex) + sx;

    float sy = y < o.y ? o.y - y : 0.0f;
    float oey = o.y + o.h;
    float ey = y + h;
    if (oey < ey) sy = (oey - ey) + sy;

    x += sx;
    y += sy;
}

void ZarnRect::CenterInto(ZarnRect o)
{
    x = (o.w * 0.5f + o.x) - w * 0.5f;
    y = (o.h * 0.5f + o.y) - h * 0.5f;
}

void ZarnRect::Confine(ZarnRect o)
{
    if (o.x > x) x = o.x;
    if (o.y > y) y = o.y;
    float oex = o.x + o.w;
    float oey = o.y + o.h;
    // Runs after the near-edge test so that the far edge wins: x = -3, w = 20 in 0..10 goes to 0
    // first, then to -10.
    if (x + w >= oex) x = oex - w;
    if (y + h >= oey) y = oey - h;
}

// --- IRect ---

void IRect::Resize(int32_t rx, int32_t ry, int32_t rw, int32_t rh)
{
    x = rx;
    y = ry;
    w = rw;
    h = rh;
}

void IRect::Size()
{
    AppPage page;
    if (!ReadPage(page)) return;
    x = 0;
    y = 0;
    w = Cut(End(page.width, -static_cast<int32_t>(page.marginX)));
    h = Cut(End(page.height, -static_cast<int32_t>(page.marginY)));
}

bool IRect::ContainsPoint(int32_t px, int32_t py) const
{
    // The 64-bit end lets a rect at x = 2147483647 with w = 1 contain that last column; a 32-bit
    // sum would overflow.
    return x <= px && y <= py && px < End(x, w) && py < End(y, h);
}

bool IRect::Intersects(int32_t x2, int32_t y2, int32_t w2, int32_t h2) const
{
    return End(x2, w2) > x && End(y2, h2) > y && x2 < End(x, w) && y2 < End(y, h);
}

void IRect::ClipInto(IRect o)
{
    int64_t oex = End(o.x, o.w);
    int64_t oey = End(o.y, o.h);
    int64_t sx = Min64(oex, Max64(o.x, x));
    int64_t sy = Min64(oey, Max64(o.y, y));
    int64_t ex = Min64(oex, Max64(o.x, End(x, w)));
    int64_t ey = Min64(oey, Max64(o.y, End(y, h)));
    x = Cut(sx);
    y = Cut(sy);
    w = Cut(ex - sx);
    h = Cut(ey - sy);
}

IRect IRect::GetIntersection(IRect const& o) const
{
    int64_t iw = Min64(End(x, w), End(o.x, o.w)) - Max64(x, o.x);
    int64_t ih = Min64(End(y, h), End(o.y, o.h)) - Max64(y, o.y);
    if (iw < 0 || ih < 0) return IRect();
    return {Cut(Max64(x, o.x)), Cut(Max64(y, o.y)), Cut(iw), Cut(ih)};
}

IRect IRect::Union(IRect o) const
{
    // There is no nudge as in ZarnRect::Union, so a zero-size result at 0,0 counts as empty again
    // on the next call.
    if (x == 0 && y == 0 && w == 0 && h == 0) return o;
    int64_t lx = Min64(x, o.x);
    int64_t ly = Min64(y, o.y);
    int64_t hx = Max64(End(x, w), End(o.x, o.w));
    int64_t hy = Max64(End(y, h), End(o.y, o.h));
    return {Cut(lx), Cut(ly), Cut(hx - lx), Cut(hy - ly)};
}

// --- Circle ---

bool Circle::ContainsPoint(ZarnPoint p) const
{
    float dx = p.x - center.x;
    float dy = p.y - center.y;
    // Radii 2 and 1 with an offset of 1, 0.5 give 0.25 + 0.25, which is inside. A zero radius
    // yields infinity or NaN, so the test fails even at the centre.
    float tx = (dx * dx) / (radii.x * radii.x);
    float ty = (dy * dy) / (radii.y * radii.y);
    return ty + tx <= 1.0f;
}

char* Circle::ToString() const
{
    // Both texts are taken before the result is formatted: each call hands out a ring slot.
    String c = center.ToString(2);
    String r = radii.ToString(2);
    return DiscardableText(Sprintf("%s:%s", c, r));
}
