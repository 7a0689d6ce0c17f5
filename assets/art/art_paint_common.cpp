/*
 * Supplies the building blocks that painters share: some functions return a Shape or Style and
 * touch no pixels, others paint a finished piece onto the canvas they are given. The painting ones
 * work from back to front, so the order of calls inside them matters. Y grows downward. The only
 * changing state kept between calls is the font cache in Text, which a mutex guards.
 */
#include "assets/art/art_paint_common.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "assets/common/asset_fonts.h"

namespace ArtPaint
{

namespace
{
}

Style S(Color fill, float outline, float shading)
{
    Style s;
    s.fill = fill;
    s.outlineWidth = outline;
    s.shading = shading;
    return s;
}

// Walks 2 * points vertices round the centre, taking outer and inner radius by turns. With 5
// points the step is 180 / 5 = 36 degrees; a start of -90 puts the first tip straight up.
Shape Star(float cx, float cy, float outer, float inner, int points, float degrees)
{
    std::vector<float> v;
    for (int i = 0; i < points * 2; i++)
    {
        float r = (i % 2) ? inner : outer;
        float a = (degrees + 180.0f * i / points) * std::numbers::pi_v<float> / 180.0f;
        v.push_back(cx + r * std::cos(a));
        v.push_back(cy + r * std::sin(a));
    }
    return Polygon(v);
}

Shape Regular(float cx, float cy, float r, int sides, float degrees)
{
    std::vector<float> v;
    for (int i = 0; i < sides; i++)
    {
        float a = (degrees + 360.0f * i / sides) * std::numbers::pi_v<float> / 180.0f;
        v.push_back(cx + r * std::cos(a));
        v.push_back(cy + r * std::sin(a));
    }
    return Polygon(v);
}

// The triangle's upper corners lie inside the two circles, so no step shows where the parts join.
// For size 100 the lobes reach 43 above cy and the tip 42 below.
Shape Heart(float cx, float cy, float size)
{
    float r = size * 0.27f;
    Shape left = Circle(cx - r * 0.92f, cy - size * 0.16f, r);
    Shape right = Circle(cx + r * 0.92f, cy - size * 0.16f, r);
    Shape point = Polygon({cx - size * 0.49f, cy - size * 0.08f, cx + size * 0.49f,
                           cy - size * 0.08f, cx, cy + size * 0.42f});
    return Union(Union(left, right), point);
}

// The head takes 1.1 * thickness off the length: 40 long and 10 thick gives a shaft of 29 and a
// head of 11. A length below that share would turn the shaft backward.
Shape ArrowRight(float x, float y, float length, float thickness)
{
    float head = thickness * 1.1f;
    return Polygon({x, y - thickness / 2, x + length - head, y - thickness / 2, x + length - head,
                    y - thickness, x + length, y, x + length - head, y + thickness,
                    x + length - head, y + thickness / 2, x, y + thickness / 2});
}

void Eye(Canvas& c, float cx, float cy, float r, float lookX, float lookY, Color iris)
{
    c.Paint(Circle(cx, cy, r), S(Pal::White, std::max(1.0f, r * 0.18f), 0.15f));
    float pr = r * 0.48f;
    c.Fill(Circle(cx + lookX * r * 0.4f, cy + lookY * r * 0.4f, pr), iris);
    c.Fill(
        Circle(cx + lookX * r * 0.4f - pr * 0.35f, cy + lookY * r * 0.4f - pr * 0.35f, pr * 0.3f),
        Pal::White);
}

void ClosedEye(Canvas& c, float cx, float cy, float r)
{
    // The ring's centre sits above cy and the box keeps only what lies below cy, which leaves a
    // shallow arc bulging downward.
    Shape lid = Intersect(Ring(cx, cy - r * 0.4f, r, std::max(1.5f, r * 0.3f)),
                          Box(cx - r * 2, cy, r * 4, r * 2));
    c.Fill(lid, Pal::Ink);
}

void Text(Canvas& c, std::string const& text, float cx, float cy, int pixels, Color colour,
          Color outline, float outlineWidth)
{
    // Rasterised fonts are kept per size: many pictures share them.
    static std::mutex lock;
    static std::map<int, AssetFonts::RasterFont> fonts;
    // Held until Text returns, so threads draw text one at a time. The map keeps its elements in
    // place, so references to a font survive the adding of other sizes.
    std::lock_guard<std::mutex> hold(lock);
    auto it = fonts.find(pixels);
    if (it == fonts.end())
    {
        AssetFonts::FontStyle style;
        style.face = "DejaVuSans-Bold.ttf";
        style.pixelSize = pixels;
        it = fonts.emplace(pixels, AssetFonts::RasterizeFont(style, AssetFonts::GameTextCodes()))
                 .first;
    }
    AssetFonts::RasterFont const& font = it->second;
    // Answers null for a code the font lacks. Both loops then skip the character without
    // advancing, so the measured and the drawn width agree.
    auto glyphOf = [&](int code) -> AssetFonts::GlyphPicture const* {
        for (AssetFonts::GlyphPicture const& g : font.glyphs)
            if (g.code == code) return &g;
        return nullptr;
    };
    float width = 0;
    for (char ch : text)
    {
        if (ch == ' ')
            width += font.spaceAdvance;
        else if (auto g = glyphOf(static_cast<unsigned char>(ch)))
            width += g->advance;
    }
    // Coverage of the whole text, then drawn as outline and face.
    std::vector<float> cover(static_cast<size_t>(c.Width()) * c.Height(), 0.0f);
    float pen = cx - width / 2, base = cy + font.lineHeight / 2;
    for (char ch : text)
    {
        if (ch == ' ')
        {
            pen += font.spaceAdvance;
            continue;
        }
        auto g = glyphOf(static_cast<unsigned char>(ch));
        if (!g) continue;
        float left = pen + g->xOffset - g->width / 2.0f, top = base + g->yOffset - g->height / 2.0f;
        for (int y = 0; y < g->height; y++)
            for (int x = 0; x < g->width; x++)
            {
                int px = static_cast<int>(std::lround(left)) + x,
                    py = static_cast<int>(std::lround(top)) + y;
                if (px < 0 || py < 0 || px >= c.Width() || py >= c.Height()) continue;
                float a = g->rgba[(static_cast<size_t>(y) * g->width + x) * 4 + 3] / 255.0f;
                float& d = cover[static_cast<size_t>(py) * c.Width() + px];
                d = std::max(d, a);
            }
        pen += g->advance;
    }
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= c.Width() || y >= c.Height()) return 0.0f;
        return cover[static_cast<size_t>(y) * c.Width() + x];
    };
    int ow = static_cast<int>(std::ceil(outlineWidth));
    if (ow > 0)
    {
        std::vector<float> grown(cover.size(), 0.0f);
        for (int y = 0; y < c.Height(); y++)
            for (int x = 0; x < c.Width(); x++)
            {
                // The largest coverage within the outline radius becomes the outline's. A width of
                // 1.5 rounds up to 2; the + 1 then admits the offset (1, 2), whose squares sum to
                // 5, while (2, 2) with 8 stays out.
                float m = 0;
                for (int dy = -ow; dy <= ow; dy++)
                    for (int dx = -ow; dx <= ow; dx++)
                        if (dx * dx + dy * dy <= ow * ow + 1) m = std::max(m, at(x + dx, y + dy));
                grown[static_cast<size_t>(y) * c.Width() + x] = m;
            }
        Shape all = Box(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height()));
        c.FillWith(all, [&](float x, float y) {
            return WithAlpha(
                outline,
                outline.a * grown[static_cast<size_t>(y) * c.Width() + static_cast<int>(x)]);
        });
    }
    // The face must follow the outline, because the grown coverage includes the letters themselves
    // and would hide them.
    Shape all = Box(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height()));
    c.FillWith(all, [&](float x, float y) {
        return WithAlpha(
            colour, colour.a * cover[static_cast<size_t>(y) * c.Width() + static_cast<int>(x)]);
    });
}

void RoundButton(Canvas& c, Color face)
{
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    float r = std::min(w, h) / 2 - 3;
    c.Paint(Circle(w / 2, h / 2, r), S(Shade(face, 0.7f), 2.5f, 0.3f));
    c.Paint(Circle(w / 2, h / 2, r * 0.82f), S(face, 1.5f, 0.45f));
}

void PanelButton(Canvas& c, float x, float y, float w, float h, Color face)
{
    c.Paint(Box(x, y + 3, w, h - 3, 9), S(Shade(face, 0.6f), 2.0f, 0.1f));
    c.Paint(Box(x, y, w, h - 5, 9), S(face, 2.0f, 0.4f));
}

Color EnergyTint(Color base, int energy)
{
    // Energy 0 is the monster's own colour; each level heats it toward
    // orange-red and makes it brighter.
    static const Color hot[4] = {Color{0, 0, 0, 0}, Pal::Orange, Pal::Red, RGB(0xff2a6d)};
    if (energy <= 0) return base;
    // Only the table index is capped. Levels 1, 2 and 3 mix in 0.42, 0.59 and 0.76 of the hot
    // colour; beyond 3 the share keeps rising.
    return Mix(base, hot[std::min(energy, 3)], 0.25f + 0.17f * energy);
}

void Frame(Canvas& c, Color border, Color inner, float radius, float thickness)
{
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Paint(Box(2, 2, w - 4, h - 4, radius), S(border, 2.0f, 0.25f));
    // Taking thickness off the radius keeps the border equally wide round the corners: 12 and 5
    // give 7.
    c.Paint(Box(2 + thickness, 2 + thickness, w - 4 - 2 * thickness, h - 4 - 2 * thickness,
                std::max(2.0f, radius - thickness)),
            S(inner, 1.5f, 0.12f));
}

void FrameCorner(Canvas& c, Color border, Color inner, float radius, float thickness)
{
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Boxes three times the canvas size put their right and bottom edges outside it, so only the
    // top-left rounding is painted.
    c.Paint(Box(2, 2, w * 3, h * 3, radius), S(border, 2.0f, 0.0f));
    c.Paint(Box(2 + thickness, 2 + thickness, w * 3, h * 3, std::max(2.0f, radius - thickness)),
            S(inner, 1.5f, 0.0f));
}

}  // namespace ArtPaint
