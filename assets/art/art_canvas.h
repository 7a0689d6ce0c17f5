// A small vector painter for the game's art: shapes given by signed distance
// functions, filled with anti-aliased edges, a dark outline and a top-lit
// shading, so that every picture of every sheet shares one look.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Art
{

struct Color
{
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color RGB(int hex, float a = 1.0f)
{
    return Color{((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f,
                 a};
}
Color Mix(Color x, Color y, float t);
Color Shade(Color c, float f);  // f > 1 lighter, < 1 darker; alpha kept
Color WithAlpha(Color c, float a);

// The palette every picture draws from: constants, made when the program is compiled.
namespace Pal
{
inline constexpr Color Ink = RGB(0x1d1b2c);
inline constexpr Color White = RGB(0xf4f6fa);
inline constexpr Color Light = RGB(0xc5ccd8);
inline constexpr Color Grey = RGB(0x8a93a6);
inline constexpr Color Dark = RGB(0x4a4f63);
inline constexpr Color Steel = RGB(0x6f88a8);
inline constexpr Color Red = RGB(0xe0413c);
inline constexpr Color Orange = RGB(0xf08a2c);
inline constexpr Color Yellow = RGB(0xf7d23e);
inline constexpr Color Gold = RGB(0xe8b530);
inline constexpr Color Green = RGB(0x3fae4f);
inline constexpr Color Lime = RGB(0x9bdc48);
inline constexpr Color Teal = RGB(0x2fa9a0);
inline constexpr Color Cyan = RGB(0x52d6f0);
inline constexpr Color Blue = RGB(0x3a6fe0);
inline constexpr Color Navy = RGB(0x26347a);
inline constexpr Color Purple = RGB(0x8e4fd0);
inline constexpr Color Pink = RGB(0xf07ab4);
inline constexpr Color Brown = RGB(0x8a5a34);
inline constexpr Color Tan = RGB(0xd2a86c);
}  // namespace Pal

// A shape: signed distance in pixels (negative inside) and a bounding box
// that holds every point whose distance is below the widest outline.
struct Shape
{
    std::function<float(float, float)> sdf;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape Box(float x, float y, float w, float h, float radius = 0);
Shape Capsule(float ax, float ay, float bx, float by, float r);  // a thick line with round ends
Shape Polygon(std::vector<float> const& xy);                     // x0, y0, x1, y1, ...
Shape Ring(float cx, float cy, float r, float thickness);
Shape Union(Shape const& a, Shape const& b);
Shape Subtract(Shape const& a, Shape const& b);
Shape Intersect(Shape const& a, Shape const& b);
// The same shape turned by degrees about (cx, cy).
Shape Rotate(Shape const& s, float cx, float cy, float degrees);

struct Style
{
    Color fill = Pal::Grey;
    Color outline = Pal::Ink;
    float outlineWidth = 2.0f;  // 0: no outline
    float shading = 0.35f;      // strength of the top-light / bottom-dark gradient
    bool highlight = true;      // a soft gloss near the top of the shape
};

class Canvas
{
public:
    Canvas(int w, int h);

    int Width() const { return mW; }
    int Height() const { return mH; }

    // The outlined, shaded shape.
    void Paint(Shape const& s, Style const& style);
    void Paint(Shape const& s, Color fill, float outline = 2.0f);
    // The plain shape in one colour, no outline or shading.
    void Fill(Shape const& s, Color c);
    // A soft radial glow: alpha falls from the centre to the radius.
    void Glow(float cx, float cy, float r, Color c, float falloff = 2.0f);
    // Colour per pixel inside the shape (anti-aliased edge).
    void FillWith(Shape const& s, std::function<Color(float, float)> const& colour);
    // Every pixel: colour = f(x, y, current).
    void Map(std::function<Color(int, int, Color)> const& f);

    Color Get(int x, int y) const { return mPixels[static_cast<size_t>(y) * mW + x]; }
    void Set(int x, int y, Color c) { mPixels[static_cast<size_t>(y) * mW + x] = c; }

    // 8-bit RGBA rows top to bottom. Transparent pixels take the ink colour so
    // that filtering at a piece's edge blends toward the outline.
    std::vector<uint8_t> ToRGBA() const;

private:
    void Blend(int x, int y, Color c, float coverage);

    int mW, mH;
    std::vector<Color> mPixels;
};

// A small deterministic generator for texture noise and scatter.
class Rand
{
public:
    explicit Rand(uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next();
    float Unit();  // 0 <= v < 1
    float Range(float lo, float hi);

private:
    uint32_t mState;
};

// Smooth 2D value noise in 0..1.
float Noise(float x, float y, uint32_t seed);

}  // namespace Art
