/*
 * Describes shapes as closures that return a signed distance, and paints them onto a grid of float
 * colours with straight alpha. The shape builders capture their numbers or the distance functions
 * of other shapes by value, so a combined shape stays usable after its parts are gone. Painting
 * goes through FillWith, which samples the distance at pixel centres inside the shape's box, turns
 * it into edge coverage and hands the colour to Blend. Later paint lies over earlier paint, so the
 * order of calls matters. ToRGBA converts the result to bytes, and the generator and the noise at
 * the end depend only on their seeds and arguments.
 */
#include "assets/art/art_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Art
{

Color Mix(Color x, Color y, float t)
{
    return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                 x.a + (y.a - x.a) * t};
}

// From 1 up, f - 1 is the share of the way to pure white, so 1.25 goes a quarter of the way and 2
// or more gives white. Below 1 the channels are simply scaled. White is given c's own alpha so
// that Mix leaves the alpha alone.
Color Shade(Color c, float f)
{
    if (f >= 1.0f) return Mix(c, Color{1, 1, 1, c.a}, std::min(1.0f, f - 1.0f));
    return Color{c.r * f, c.g * f, c.b * f, c.a};
}

Color WithAlpha(Color c, float a)
{
    c.a = a;
    return c;
}

namespace
{
float Len(float x, float y)
{
    return std::sqrt(x * x + y * y);
}
// Paint takes the same amount off the box as a literal 8.0f, so the two must change together. An
// outline wider than this would be cut off at the box.
constexpr float kMargin = 8.0f;  // room for outlines and glows around a bounding box
}  // namespace

Shape Circle(float cx, float cy, float r)
{
    return Shape{[=](float x, float y) { return Len(x - cx, y - cy) - r; }, cx - r - kMargin,
                 cy - r - kMargin, cx + r + kMargin, cy + r + kMargin};
}

// The distance is exact on the edge but only approximate elsewhere: with rx 20 and ry 10, a point
// 10 pixels beyond the long end has k = 1.5 and yields 5. Both radii must be nonzero.
Shape Ellipse(float cx, float cy, float rx, float ry)
{
    float m = std::min(rx, ry);
    return Shape{[=](float x, float y) {
                     float k = Len((x - cx) / rx, (y - cy) / ry);
                     return (k - 1.0f) * m;
                 },
                 cx - rx - kMargin, cy - ry - kMargin, cx + rx + kMargin, cy + ry + kMargin};
}

Shape Box(float bx, float by, float w, float h, float radius)
{
    float cx = bx + w / 2, cy = by + h / 2, hx = w / 2, hy = h / 2;
    radius = std::min(radius, std::min(hx, hy));
    return Shape{[=](float x, float y) {
                     // Measures from a box shrunk by the radius, which is taken off again at the
                     // end to round the corners. For a 20 by 10 box with radius 2, the centre
                     // gives qx = -8 and qy = -3, so the result is 0 - 3 - 2 = -5, the distance to
                     // the nearest side.
                     float qx = std::fabs(x - cx) - (hx - radius),
                           qy = std::fabs(y - cy) - (hy - radius);
                     float outside = Len(std::max(qx, 0.0f), std::max(qy, 0.0f));
                     return outside + std::min(std::max(qx, qy), 0.0f) - radius;
                 },
                 bx - kMargin, by - kMargin, bx + w + kMargin, by + h + kMargin};
}

Shape Capsule(float ax, float ay, float bx, float by, float r)
{
    return Shape{[=](float x, float y) {
                     float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
                     float dd = dx * dx + dy * dy;
                     // Clamping the projection to the segment makes the ends round. When both ends
                     // coincide dd is 0, and t = 0 turns the capsule into a circle instead of
                     // dividing by zero.
                     float t = dd > 0 ? std::clamp((px * dx + py * dy) / dd, 0.0f, 1.0f) : 0.0f;
                     return Len(px - dx * t, py - dy * t) - r;
                 },
                 std::min(ax, bx) - r - kMargin, std::min(ay, by) - r - kMargin,
                 std::max(ax, bx) + r + kMargin, std::max(ay, by) + r + kMargin};
}

Shape Polygon(std::vector<float> const& xy)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
    {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    std::vector<float> v = xy;
    return Shape{[v](float x, float y) {
                     size_t n = v.size() / 2;
                     float d = 1e30f;
                     bool inside = false;
                     // j trails i by one corner and starts at the last, so the outline closes
                     // itself. With no corners the loop is skipped and the huge distance leaves
                     // the shape empty.
                     for (size_t i = 0, j = n - 1; i < n; j = i++)
                     {
                         float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
                         float wx = x - v[2 * i], wy = y - v[2 * i + 1];
                         float ee = ex * ex + ey * ey;
                         float t = ee > 0 ? std::clamp((wx * ex + wy * ey) / ee, 0.0f, 1.0f) : 0.0f;
                         float bx = wx - ex * t, by = wy - ey * t;
                         d = std::min(d, bx * bx + by * by);
                         float yi = v[2 * i + 1], yj = v[2 * j + 1];
                         // Even-odd test: each edge crossed to the right of the point flips the
                         // state. Comparing with > on both ends counts a shared corner once and
                         // skips level edges, so yj - yi is never zero here.
                         if ((yi > y) != (yj > y) &&
                             x < (v[2 * j] - v[2 * i]) * (y - yi) / (yj - yi) + v[2 * i])
                             inside = !inside;
                     }
                     d = std::sqrt(d);
                     return inside ? -d : d;
                 },
                 x0 - kMargin, y0 - kMargin, x1 + kMargin, y1 + kMargin};
}

Shape Ring(float cx, float cy, float r, float thickness)
{
    float h = thickness / 2;
    return Shape{[=](float x, float y) { return std::fabs(Len(x - cx, y - cy) - r) - h; },
                 cx - r - h - kMargin, cy - r - h - kMargin, cx + r + h + kMargin,
                 cy + r + h + kMargin};
}

Shape Union(Shape const& a, Shape const& b)
{
    auto fa = a.sdf, fb = b.sdf;
    return Shape{[=](float x, float y) { return std::min(fa(x, y), fb(x, y)); },
                 std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                 std::max(a.y1, b.y1)};
}

// Negating b's distance swaps its inside and outside, so the maximum keeps what is in a but not in
// b. Cutting cannot enlarge a, hence its box is kept.
Shape Subtract(Shape const& a, Shape const& b)
{
    auto fa = a.sdf, fb = b.sdf;
    return Shape{[=](float x, float y) { return std::max(fa(x, y), -fb(x, y)); }, a.x0, a.y0, a.x1,
                 a.y1};
}

// Shapes that lie apart can give a box whose start is past its end; FillWith's loops then do not
// run.
Shape Intersect(Shape const& a, Shape const& b)
{
    auto fa = a.sdf, fb = b.sdf;
    return Shape{[=](float x, float y) { return std::max(fa(x, y), fb(x, y)); },
                 std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                 std::min(a.y1, b.y1)};
}

Shape Rotate(Shape const& s, float cx, float cy, float degrees)
{
    double rad = degrees * std::numbers::pi / 180.0;
    float c = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    auto f = s.sdf;
    // The turned bounding box: the corners of the original box turned.
    float xs[4] = {s.x0, s.x1, s.x0, s.x1}, ys[4] = {s.y0, s.y0, s.y1, s.y1};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; i++)
    {
        float dx = xs[i] - cx, dy = ys[i] - cy;
        float rx = cx + dx * c - dy * sn, ry = cy + dx * sn + dy * c;
        x0 = std::min(x0, rx);
        x1 = std::max(x1, rx);
        y0 = std::min(y0, ry);
        y1 = std::max(y1, ry);
    }
    // Turns the sample point back by the opposite angle and asks the original shape. Rotation
    // keeps lengths, so distances and outline widths stay valid. With y growing downward, positive
    // degrees turn clockwise.
    return Shape{[=](float x, float y) {
                     float dx = x - cx, dy = y - cy;
                     return f(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
                 },
                 x0, y0, x1, y1};
}

Canvas::Canvas(int w, int h) : mW(w), mH(h), mPixels(static_cast<size_t>(w) * h, Color{0, 0, 0, 0})
{
}

// Source-over with straight alpha: the weighted colours are divided by the new alpha. Half-covered
// white on an empty pixel thus stays white with alpha 0.5 instead of turning grey. The coordinates
// are not checked; FillWith clips them first.
void Canvas::Blend(int x, int y, Color c, float coverage)
{
    float sa = c.a * coverage;
    if (sa <= 0.0f) return;
    Color& d = mPixels[static_cast<size_t>(y) * mW + x];
    float oa = sa + d.a * (1.0f - sa);
    if (oa <= 0.0f) return;
    float k = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * k) / oa;
    d.g = (c.g * sa + d.g * k) / oa;
    d.b = (c.b * sa + d.b * k) / oa;
    d.a = std::min(1.0f, oa);
}

void Canvas::FillWith(Shape const& s, std::function<Color(float, float)> const& colour)
{
    int x0 = std::max(0, static_cast<int>(std::floor(s.x0))),
        y0 = std::max(0, static_cast<int>(std::floor(s.y0)));
    int x1 = std::min(mW - 1, static_cast<int>(std::ceil(s.x1))),
        y1 = std::min(mH - 1, static_cast<int>(std::ceil(s.y1)));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float d = s.sdf(px, py);
            // The edge is a ramp one pixel wide: a centre on the edge gets 0.5, one half a pixel
            // inside gets 1, and one half a pixel outside gets 0.
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage > 0.0f) Blend(x, y, colour(px, py), coverage);
        }
}

void Canvas::Fill(Shape const& s, Color c)
{
    FillWith(s, [c](float, float) { return c; });
}

void Canvas::Paint(Shape const& s, Style const& style)
{
    // The outline is the whole shape grown by w, painted first so that the fill then covers its
    // inside. Its alpha is multiplied by the fill's, so a faint shape gets a faint outline.
    if (style.outlineWidth > 0.0f)
    {
        auto f = s.sdf;
        float w = style.outlineWidth;
        Shape grown{[f, w](float x, float y) { return f(x, y) - w; }, s.x0, s.y0, s.x1, s.y1};
        Fill(grown, WithAlpha(style.outline, style.outline.a * style.fill.a));
    }
    // Light from the top left: the fill is lighter above the shape's middle
    // and darker below it, with a soft gloss near its top edge.
    float top = s.y0 + 8.0f, bottom = s.y1 - 8.0f;  // the box without its margin
    float span = std::max(1.0f, bottom - top);
    auto f = s.sdf;
    Style st = style;
    FillWith(s, [&, f](float x, float y) {
        float t = std::clamp((y - top) / span, 0.0f, 1.0f);
        // With shading 0.35 the factor runs from 1 + 0.35 * 0.5 * 0.9 = 1.1575 at the top, through
        // 1 in the middle, to 0.825 at the bottom.
        Color c = Shade(st.fill, 1.0f + st.shading * (0.5f - t) * (t < 0.5f ? 0.9f : 1.0f));
        if (st.highlight)
        {
            // Inside, close to the edge, on the upper side: a rim of light.
            float d = -f(x, y);
            if (t < 0.45f && d > 1.0f && d < 3.5f)
                c = Mix(c, Pal::White, 0.28f * (1.0f - t / 0.45f));
        }
        return c;
    });
}

void Canvas::Paint(Shape const& s, Color fill, float outline)
{
    Style st;
    st.fill = fill;
    st.outlineWidth = outline;
    Paint(s, st);
}

void Canvas::Glow(float cx, float cy, float r, Color c, float falloff)
{
    Shape disc = Circle(cx, cy, r);
    FillWith(disc, [=](float x, float y) {
        // t falls from 1 at the centre to 0 at r, so the rim fades out whatever the edge coverage.
        // With falloff 2, a point halfway out gets a quarter of the alpha. r must not be zero.
        float t = std::clamp(1.0f - Len(x - cx, y - cy) / r, 0.0f, 1.0f);
        return WithAlpha(c, c.a * std::pow(t, falloff));
    });
}

// Works in place, row by row: a callback that reads other pixels of this canvas sees the earlier
// ones already changed.
void Canvas::Map(std::function<Color(int, int, Color)> const& f)
{
    for (int y = 0; y < mH; y++)
        for (int x = 0; x < mW; x++) Set(x, y, f(x, y, Get(x, y)));
}

std::vector<uint8_t> Canvas::ToRGBA() const
{
    std::vector<uint8_t> out(static_cast<size_t>(mW) * mH * 4);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t i = 0; i < mPixels.size(); i++)
    {
        Color c = mPixels[i];
        uint8_t a = byte(c.a);
        // Tests the rounded byte, so an alpha under about 0.002 also counts as transparent.
        if (a == 0) c = Pal::Ink;
        out[i * 4 + 0] = byte(c.r);
        out[i * 4 + 1] = byte(c.g);
        out[i * 4 + 2] = byte(c.b);
        out[i * 4 + 3] = a;
    }
    return out;
}

// Zero would stay zero under the shifts and xors, so a zero state is replaced by a fixed start
// value.
uint32_t Rand::Next()
{
    // xorshift32
    uint32_t x = mState ? mState : 0x1234567u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mState = x;
    return x;
}

float Rand::Unit()
{
    // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and
    // rounding cannot reach 1.
    return (Next() >> 8) / 16777216.0f;
}

float Rand::Range(float lo, float hi)
{
    return lo + (hi - lo) * Unit();
}

namespace
{
// Maps a lattice point to a repeatable value from 0 to below 1. The arithmetic is unsigned so that
// negative coordinates and overflow wrap in a defined way.
float Hash(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / 16777216.0f;
}
}  // namespace

float Noise(float x, float y, uint32_t seed)
{
    // floor, not a plain cast, keeps cells even below zero: -0.25 falls in cell -1 with fraction
    // 0.75.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Easing the fractions gives zero slope at the cell borders, so neighbouring cells meet
    // without visible creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
          d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

}  // namespace Art
