// The tile sheet: a block picture for every block code, ten joined terrain
// sets of 47 pieces, tube pieces, belts, glints, bounce columns, the pickups
// of the later apps and the background tile.
#include <cmath>
#include <numbers>
#include <vector>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"
#include "assets/common/terrain_pieces.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

// ---- Thumbnails of play-sheet pictures, for the blocks that place objects ----

// Paints the play-sheet member's elements one over another on a canvas of
// size w x h, then shrinks the result into the square (x, y, side).
// Each element is painted moved by (dx, dy), as the game places the parts of a figure.
struct Part
{
    // Index handed to the member's painter. The order of the list is the paint order, so a later
    // part covers the ones before it.
    int element;
    // Shift in whole source pixels, right and down when positive. {4, -40} leaves dy at 0, and {0,
    // 0, 36} lowers element 0 by 36 rows.
    int dx = 0, dy = 0;
};

// Works in two passes: the parts are stacked on a scratch canvas src, then the used area of src is
// measured and resampled into dst. w and h set the scratch size for every part, so whatever a
// shift pushes past them is cut off.
void Thumbnail(Canvas& dst, char const* member, std::vector<Part> const& parts, int w, int h,
               float x, float y, float side)
{
    Painter const* p = All().Find("Play", member);
    // An unknown member leaves dst as it was, without an error, so a misspelt name shows up as a
    // missing picture.
    if (!p) return;
    Canvas src(w, h);
    for (Part const& part : parts)
    {
        // Each part gets a fresh canvas, because the painter knows nothing of the shift. The shift
        // is applied while the layer is copied onto src.
        Canvas layer(w, h);
        (*p)(layer, part.element);
        Shape all = Box(0, 0, static_cast<float>(w), static_cast<float>(h));
        // Runs backwards, from the target pixel to the layer pixel that lands on it: with dy = 36,
        // row 50 of src reads row 14 of the layer. Pixels whose source falls outside the layer
        // come back transparent, which keeps Get within the canvas and leaves earlier parts
        // visible.
        src.FillWith(all, [&](float fx, float fy) {
            int sx = static_cast<int>(fx) - part.dx, sy = static_cast<int>(fy) - part.dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) return Color{0, 0, 0, 0};
            return layer.Get(sx, sy);
        });
    }
    // The picture's ink box, fitted into the square.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    // Finds the smallest box around the pixels with alpha above 0.02, so empty margins in the
    // source picture don't make the thumbnail smaller. The box starts inside out (x0 = w, x1 =
    // -1), so the first pixel found sets all four sides.
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++)
            if (src.Get(px, py).a > 0.02f)
            {
                x0 = std::min(x0, px);
                y0 = std::min(y0, py);
                x1 = std::max(x1, px);
                y1 = std::max(y1, py);
            }
    // x1 is still -1 when no pixel passed the alpha test. Without this return bw would be
    // negative: -40 for a 40-wide canvas.
    if (x1 < 0) return;
    float bw = static_cast<float>(x1 - x0 + 1), bh = static_cast<float>(y1 - y0 + 1);
    // One scale for both axes keeps the proportions, and a small picture is enlarged as well as a
    // large one shrunk. A 48 x 24 ink box in a side of 32 gives min(0.67, 1.33) = 0.67, so it
    // becomes 32 x 16 and is centred with 8 pixels free above and below.
    float scale = std::min(side / bw, side / bh);
    float ox = x + (side - bw * scale) / 2, oy = y + (side - bh * scale) / 2;
    Shape area = Box(ox, oy, bw * scale, bh * scale);
    dst.FillWith(area, [&](float dx, float dy) {
        // Box filter over the source pixels this pixel covers.
        float sx0 = x0 + (dx - 0.5f - ox) / scale, sy0 = y0 + (dy - 0.5f - oy) / scale;
        // dx - 0.5 is the left edge of the target pixel, and one target pixel spans 1 / scale
        // source pixels. With scale 0.5, ox = 4 and x0 = 6, the pixel centred at 4.5 covers source
        // columns 6 and 7. Floor and ceil below still yield at least one column when the picture
        // is enlarged and the span is under a pixel.
        float sx1 = sx0 + 1 / scale, sy1 = sy0 + 1 / scale;
        float r = 0, g = 0, b = 0, a = 0, n = 0;
        for (int sy = static_cast<int>(std::floor(sy0)); sy < static_cast<int>(std::ceil(sy1));
             sy++)
            for (int sx = static_cast<int>(std::floor(sx0)); sx < static_cast<int>(std::ceil(sx1));
                 sx++)
            {
                // Counted before the bounds test, so positions outside the source weigh in as
                // transparent and soften the border.
                n++;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                Color cc = src.Get(sx, sy);
                // Colours are summed weighted by alpha, so a transparent pixel's stored colour
                // cannot tint the edge of the picture.
                r += cc.r * cc.a;
                g += cc.g * cc.a;
                b += cc.b * cc.a;
                a += cc.a;
            }
        if (a <= 0 || n <= 0) return Color{0, 0, 0, 0};
        // Dividing by a undoes the weighting, while a / n is the mean alpha. Two opaque red pixels
        // and two empty ones give r = 2, a = 2, n = 4: full red at alpha 0.5. The test above keeps
        // a wholly transparent span from dividing by zero.
        return Color{r / a, g / a, b / a, a / n};
    });
}

// ---- App icons: the pickups ----

enum class App
{
    // The position in this list is the index into kAppFace, so a new entry needs its colour at the
    // same position there.
    Jump,
    DoubleJump,
    Gun,
    Rocket,
    RocketUp,
    FastFire,
    Helmet,
    Explozor,
    Haxxor,
    Timesaver,
    Crystal,
    Heart,
    Velcro,
    LazorPower,
    Tracks
};

// Draws the white or coloured sign without the icon's face. (cx, cy) is the middle and s roughly
// half the size; every measure is a fraction of s, so the sign scales as a whole. Later shapes lie
// over earlier ones.
void AppSymbol(Canvas& c, App app, float cx, float cy, float s)
{
    Style ink = S(Pal::White, 1.6f, 0.15f);
    switch (app)
    {
    case App::Jump:
    case App::DoubleJump:
    {
        int n = app == App::Jump ? 1 : 2;
        for (int i = 0; i < n; i++)
        {
            // A single chevron sits just below the middle, at 0.1 s. Two are spread to -0.35 s and
            // 0.45 s, which for s = 9 means 3.15 above and 4.05 below.
            float y = cy + (n == 2 ? (i ? s * 0.45f : -s * 0.35f) : s * 0.1f);
            c.Paint(Polygon({cx - s, y + s * 0.3f, cx, y - s * 0.6f, cx + s, y + s * 0.3f,
                             cx + s * 0.6f, y + s * 0.6f, cx, y - s * 0.05f, cx - s * 0.6f,
                             y + s * 0.6f}),
                    ink);
        }
        break;
    }
    case App::Gun:
    case App::FastFire:
        c.Paint(Union(Box(cx - s, cy - s * 0.35f, s * 1.7f, s * 0.55f, 2),
                      Box(cx + s * 0.2f, cy - s * 0.1f, s * 0.45f, s * 0.9f, 2)),
                ink);
        // The same gun serves both apps; the bolt is painted after it so that it lies on top.
        if (app == App::FastFire)
            c.Paint(Polygon({cx - s * 0.2f, cy - s * 1.1f, cx + s * 0.35f, cy - s * 1.1f,
                             cx + s * 0.05f, cy - s * 0.6f, cx + s * 0.5f, cy - s * 0.6f,
                             cx - s * 0.35f, cy + s * 0.1f, cx - s * 0.05f, cy - s * 0.45f,
                             cx - s * 0.45f, cy - s * 0.45f}),
                    S(Pal::Yellow, 1.2f));
        break;
    case App::Rocket:
        c.Paint(Polygon({cx - s, cy - s * 0.25f, cx - s * 0.55f, cy, cx - s, cy + s * 0.25f}),
                S(Pal::Yellow, 1.2f));
        // Painted after the flame, whose tip reaches to 0.55 s left of the middle and so
        // disappears under the arrow's tail at 0.6 s.
        c.Paint(ArrowRight(cx - s * 0.6f, cy, s * 1.6f, s * 0.55f), ink);
        break;
    case App::RocketUp:
        c.Paint(Union(Ellipse(cx, cy - s * 0.1f, s * 0.38f, s * 0.85f),
                      Polygon({cx - s * 0.7f, cy + s * 0.75f, cx - s * 0.3f, cy + s * 0.1f,
                               cx + s * 0.3f, cy + s * 0.1f, cx + s * 0.7f, cy + s * 0.75f})),
                ink);
        c.Fill(Circle(cx, cy - s * 0.25f, s * 0.17f), Pal::Cyan);
        break;
    case App::Helmet:
        // The box ends at cy + 0.3 s, the ellipse's own centre line, so just the upper half
        // remains as the dome. The brim runs from 0.2 s to 0.55 s and hides the straight cut.
        c.Paint(Union(Intersect(Ellipse(cx, cy + s * 0.3f, s, s * 0.9f),
                                Box(cx - s * 1.2f, cy - s, s * 2.4f, s * 1.3f)),
                      Box(cx - s * 1.1f, cy + s * 0.2f, s * 2.2f, s * 0.35f, 1.5f)),
                S(Pal::Yellow, 1.6f, 0.4f));
        break;
    case App::Explozor:
        c.Paint(Circle(cx - s * 0.1f, cy + s * 0.15f, s * 0.75f), S(Pal::Ink, 1.4f, 0.4f));
        c.Paint(Capsule(cx + s * 0.35f, cy - s * 0.4f, cx + s * 0.65f, cy - s * 0.8f, s * 0.12f),
                S(Pal::Tan, 1.0f));
        c.Paint(Star(cx + s * 0.75f, cy - s * 0.9f, s * 0.35f, s * 0.15f, 6), S(Pal::Yellow, 1.0f));
        break;
    case App::Haxxor:
        c.Paint(Box(cx - s, cy - s * 0.75f, s * 2, s * 1.35f, 2), S(Pal::Dark, 1.4f));
        c.Fill(Box(cx - s * 0.8f, cy - s * 0.55f, s * 1.6f, s * 0.95f, 1), RGB(0x0d2a1a));
        c.Fill(Circle(cx - s * 0.35f, cy - s * 0.25f, s * 0.12f), Pal::Lime);
        c.Fill(Circle(cx + s * 0.35f, cy - s * 0.25f, s * 0.12f), Pal::Lime);
        // A ring cut off above cy - 0.1 s leaves its lower arc, which makes the smile under the
        // two eyes.
        c.Fill(Intersect(Ring(cx, cy - s * 0.15f, s * 0.35f, s * 0.12f),
                         Box(cx - s, cy - s * 0.1f, s * 2, s)),
               Pal::Lime);
        break;
    case App::Timesaver:
        c.Paint(Circle(cx, cy, s * 0.9f), S(Pal::White, 1.5f, 0.2f));
        c.Fill(Capsule(cx, cy, cx, cy - s * 0.6f, s * 0.09f), Pal::Ink);
        c.Fill(Capsule(cx, cy, cx + s * 0.45f, cy + s * 0.1f, s * 0.09f), Pal::Ink);
        break;
    case App::Crystal:
        c.Paint(Polygon({cx, cy - s, cx + s * 0.6f, cy - s * 0.3f, cx + s * 0.4f, cy + s,
                         cx - s * 0.4f, cy + s, cx - s * 0.6f, cy - s * 0.3f}),
                S(Pal::Cyan, 1.5f, 0.5f));
        c.Fill(Polygon({cx, cy - s, cx + s * 0.15f, cy + s, cx - s * 0.4f, cy + s, cx - s * 0.6f,
                        cy - s * 0.3f}),
               WithAlpha(Pal::White, 0.35f));
        break;
    case App::Heart: c.Paint(Heart(cx, cy + s * 0.05f, s * 2), S(Pal::Red, 1.6f, 0.45f)); break;
    case App::Velcro:
        for (int i = 0; i < 4; i++)
            c.Paint(Rotate(Ellipse(cx, cy - s * 0.45f, s * 0.22f, s * 0.5f), cx, cy, 90.0f * i),
                    S(Pal::Yellow, 1.2f, 0.2f));
        c.Paint(Circle(cx, cy, s * 0.3f), S(Pal::Orange, 1.2f));
        break;
    case App::LazorPower:
        c.Paint(Capsule(cx - s, cy + s * 0.5f, cx + s, cy - s * 0.5f, s * 0.22f),
                S(Pal::Pink, 1.4f));
        c.Paint(Polygon({cx - s * 0.25f, cy - s, cx + s * 0.3f, cy - s, cx + s * 0.3f,
                         cy - s * 0.3f, cx + s * 0.75f, cy - s * 0.3f, cx, cy + s * 0.5f,
                         cx - s * 0.75f, cy - s * 0.3f, cx - s * 0.25f, cy - s * 0.3f}),
                S(Pal::Lime, 1.2f));
        break;
    case App::Tracks:
        c.Paint(Box(cx - s, cy - s * 0.35f, s * 2, s * 0.9f, s * 0.45f), S(Pal::Dark, 1.5f, 0.2f));
        for (float wx : {cx - s * 0.6f, cx, cx + s * 0.6f})
            c.Paint(Circle(wx, cy + s * 0.1f, s * 0.22f), S(Pal::Light, 1.0f));
        c.Paint(Box(cx - s * 0.5f, cy - s, s, s * 0.6f, 2), S(Pal::Tan, 1.2f));
        break;
    }
}

// One face colour per App, in enum order. AppIcon indexes it without a range check, so the two
// lists must stay the same length.
const Color kAppFace[] = {Pal::Green, Pal::Green, Pal::Red,    Pal::Orange, Pal::Purple,
                          Pal::Red,   Pal::Gold,  Pal::Dark,   Pal::Teal,   Pal::Blue,
                          Pal::Navy,  Pal::Pink,  Pal::Orange, Pal::Purple, Pal::Brown};

// Face, symbol and optional badge, centred on the canvas. With loss set the same icon stands for
// the app being taken away, so the face is also faded toward grey and the badge stands out.
void AppIcon(Canvas& c, App app, bool loss)
{
    float cx = CX(c), cy = CY(c);
    Color face = kAppFace[static_cast<int>(app)];
    if (loss) face = Mix(face, Pal::Grey, 0.6f);
    c.Paint(Box(cx - 15, cy - 15, 30, 30, 8), S(face, 2.0f, 0.45f));
    AppSymbol(c, app, cx, cy, 9);
    if (loss)
    {
        // A red "no" badge: the app is taken away.
        c.Paint(Ring(cx + 9, cy + 9, 6, 2.6f), S(Pal::Red, 1.2f, 0.1f));
        // The bar is laid out flat, centred on the badge at (cx + 9, cy + 9), and turned about
        // that same point, so it stays in the middle of the ring.
        c.Paint(Rotate(Box(cx + 3, cy + 7.8f, 12, 2.4f), cx + 9, cy + 9, 45), S(Pal::Red, 0, 0));
    }
}

// The card, stripe and chip are placed as if the card lay level, then turned by the same angle
// about the same centre. A part added here needs the same turn to stay on the card.
void Keycard(Canvas& c, Color stripe)
{
    float cx = CX(c), cy = CY(c);
    c.Paint(Rotate(Box(cx - 14, cy - 9, 28, 18, 3), cx, cy, -12), S(Pal::White, 2.0f, 0.25f));
    c.Paint(Rotate(Box(cx - 14, cy - 9, 28, 6, 2), cx, cy, -12), S(stripe, 0, 0.3f));
    c.Paint(Rotate(Box(cx - 9, cy + 1, 7, 5, 1), cx, cy, -12), S(Pal::Gold, 1.0f, 0.3f));
}

// ---- Blocks ----

void Plate(Canvas& c, Color col, bool rivets)
{
    // From here on the block pictures use fixed coordinates for a 40 x 40 cell. The half-pixel
    // inset leaves room for part of the outline within the cell.
    c.Paint(Box(0.5f, 0.5f, 39, 39, 2), S(col, 1.5f, 0.3f));
    c.Paint(Box(4, 4, 32, 32, 2), S(Shade(col, 1.08f), 0, 0.2f));
    if (rivets)
        for (float x : {6.0f, 34.0f})
            for (float y : {6.0f, 34.0f}) c.Paint(Circle(x, y, 1.8f), S(Pal::Light, 0.8f, 0.3f));
}

void Gate(Canvas& c, Color col, bool top)
{
    // Bars of a gate; the top cell carries the lock.
    c.Paint(Box(0.5f, top ? 0.5f : -4.0f, 39, top ? 6.0f : 0.0f, 2), S(Pal::Dark, 1.5f));
    // Four bars at x = 3, 12.5, 22 and 31.5. In the top cell they run down to 42 and in the lower
    // one they start at -2, past the shared edge, so the two cells join without a gap or an
    // outline across the bars.
    for (int i = 0; i < 4; i++)
        c.Paint(Box(3 + i * 9.5f, top ? 4.0f : -2.0f, 6, top ? 38.0f : 40.0f, 2),
                S(col, 1.5f, 0.35f));
    if (top)
    {
        c.Paint(Ring(20, 17, 5, 2.5f), S(Pal::Light, 1.2f));
        c.Paint(Box(13, 18, 14, 12, 3), S(Pal::Gold, 1.5f, 0.35f));
        c.Fill(Circle(20, 23, 1.8f), Pal::Ink);
    }
    else
        c.Paint(Box(0.5f, 33, 39, 6.5f, 2), S(Pal::Dark, 1.5f));
}

void Marker(Canvas& c, int track)
{
    // Music marker: a note with the track number, faint.
    c.Fill(Box(2, 2, 36, 36, 6), WithAlpha(Pal::Purple, 0.35f));
    c.Paint(Union(Ellipse(15, 27, 5, 4), Box(18, 9, 2.5f, 18)), S(Pal::White, 1.5f));
    c.Paint(Polygon({18, 9, 28, 13, 28, 17, 18, 13}), S(Pal::White, 1.2f));
    Text(c, std::to_string(track), 29, 27, 12, Pal::Yellow);
}

void OneWay(Canvas& c, bool left)
{
    c.Fill(Box(0, 0, 40, 40), WithAlpha(Pal::Cyan, 0.25f));
    c.Fill(Box(0, 0, 2, 40), WithAlpha(Pal::Cyan, 0.8f));
    c.Fill(Box(38, 0, 2, 40), WithAlpha(Pal::Cyan, 0.8f));
    for (int i = 0; i < 2; i++)
    {
        // The chevron is drawn pointing left. For the right it is turned half round about its own
        // middle, (20, 14) or (20, 30), so it keeps its row; one common centre would move it.
        Shape chevron = Polygon({26, 6.0f + i * 16, 14, 14.0f + i * 16, 26, 22.0f + i * 16, 26,
                                 18.0f + i * 16, 20, 14.0f + i * 16, 26, 10.0f + i * 16});
        c.Paint(left ? chevron : Rotate(chevron, 20, 14.0f + i * 16, 180),
                S(WithAlpha(Pal::White, 0.85f), 1.0f, 0));
    }
}

void Belt(Canvas& c, bool right)
{
    c.Paint(Box(0.5f, 6, 39, 28, 13), S(Pal::Dark, 1.8f, 0.3f));
    c.Paint(Circle(13, 20, 8), S(Pal::Grey, 1.5f, 0.3f));
    c.Paint(Circle(27, 20, 8), S(Pal::Grey, 1.5f, 0.3f));
    Shape arrow = ArrowRight(12, 20, 16, 6);
    // The arrow starts at x = 12 and is 16 long, so it is centred on x = 20 and the half turn
    // leaves it in place.
    c.Paint(right ? arrow : Rotate(arrow, 20, 20, 180), S(Pal::Yellow, 1.2f));
}

void Column(Canvas& c)
{
    // Starts above the cell and ends below it, so that its end outlines fall outside and stacked
    // cells read as one shaft. The coils repeat every 10 pixels, four to a cell, and so carry on
    // evenly into the next cell.
    c.Paint(Box(8, -2, 24, 44), S(Pal::Steel, 2.0f, 0.1f));
    for (int i = 0; i < 4; i++)
        c.Paint(Capsule(7, 3.0f + i * 10, 33, 8.0f + i * 10, 2.2f), S(Pal::Light, 1.2f, 0.3f));
}

// The case numbers are the element numbers of mBlocks, so changing one changes which picture a
// block shows. Codes that place objects borrow their picture from the play sheet through
// Thumbnail; the others are drawn here in cell coordinates.
void Block(Canvas& c, int code)
{
    switch (code)
    {
    case 0:  // empty: a faint cell mark
        c.Fill(Subtract(Box(1, 1, 38, 38, 3), Box(3, 3, 34, 34, 2)), WithAlpha(Pal::White, 0.18f));
        break;
    case 1: Plate(c, Pal::Steel, true); break;
    case 2:  // goo
        c.Paint(Box(0.5f, 0.5f, 39, 39, 3), S(Pal::Lime, 1.5f, 0.3f));
        c.FillWith(Box(2, 2, 36, 36, 2), [](float x, float y) {
            return WithAlpha(Pal::Green, 0.6f * Noise(x / 6, y / 6, 2));
        });
        for (auto [bx, by, br] :
             {std::tuple{10.0f, 12.0f, 3.0f}, {27.0f, 22.0f, 4.0f}, {16.0f, 30.0f, 2.0f}})
            c.Paint(Circle(bx, by, br), S(Mix(Pal::Lime, Pal::White, 0.5f), 1.0f));
        break;
    case 3:  // brick
        c.Paint(Box(0.5f, 0.5f, 39, 39, 1), S(RGB(0x8c3a2c), 1.5f, 0.1f));
        // Bricks are 17 x 7 on a pitch of 20 x 10, which leaves 3 pixels of mortar. Columns start
        // at -1 for the sake of the shifted rows: there x is -8.5, and the clip keeps the part
        // from 1.5 to 8.5 as a half brick. In the other rows that column falls wholly outside the
        // clip.
        for (int row = 0; row < 4; row++)
            for (int col = -1; col < 3; col++)
            {
                float x = col * 20.0f + (row % 2 ? 10 : 0) + 1.5f, y = row * 10.0f + 1.5f;
                c.Paint(Intersect(Box(x, y, 17, 7, 1.5f), Box(1.5f, 1.5f, 37, 37)),
                        S(RGB(0xc8553d), 0, 0.35f));
            }
        break;
    case 4: AppIcon(c, App::Jump, false); break;
    case 5: AppIcon(c, App::DoubleJump, false); break;
    case 6: AppIcon(c, App::Gun, false); break;
    case 7: AppIcon(c, App::Rocket, false); break;
    case 8: AppIcon(c, App::RocketUp, false); break;
    case 9: AppIcon(c, App::FastFire, false); break;
    case 10: AppIcon(c, App::Helmet, false); break;
    case 11: Keycard(c, Pal::Red); break;
    case 12: Keycard(c, Pal::Green); break;
    case 13: Keycard(c, Pal::Blue); break;
    case 14: Gate(c, Pal::Red, true); break;
    case 15: Gate(c, Pal::Red, false); break;
    case 16: Gate(c, Pal::Green, true); break;
    case 17: Gate(c, Pal::Green, false); break;
    case 18: Gate(c, Pal::Blue, true); break;
    case 19: Gate(c, Pal::Blue, false); break;
    case 20: Thumbnail(c, "mComputronOn", {{0}}, 48, 64, 4, 4, 32); break;
    case 21: Thumbnail(c, "mRedGuy", {{4}, {3}, {2}, {5}, {0}, {1}}, 40, 40, 4, 4, 32); break;
    case 22: Thumbnail(c, "mBlueGuy0", {{0}}, 40, 40, 4, 4, 32); break;
    case 23: Thumbnail(c, "mDrip", {{2}}, 32, 40, 4, 4, 32); break;
    // Element 0 is painted 36 rows lower, over element 5. The square is larger than for the small
    // figures because this one is 216 rows tall.
    case 24: Thumbnail(c, "mBoss", {{5}, {0, 0, 36}}, 136, 216, 2, 2, 36); break;
    case 25: AppIcon(c, App::Explozor, false); break;
    case 26: AppIcon(c, App::Haxxor, false); break;
    case 27: AppIcon(c, App::Timesaver, false); break;
    case 28: AppIcon(c, App::Crystal, false); break;
    case 29:  // cobblestone
        c.Paint(Box(0.5f, 0.5f, 39, 39, 2), S(Pal::Grey, 1.5f, 0.2f));
        for (auto [x, y, r] : {std::tuple{10.0f, 10.0f, 7.0f},
                               {28.0f, 9.0f, 7.5f},
                               {12.0f, 29.0f, 8.0f},
                               {29.0f, 28.0f, 7.0f}})
            c.Paint(Circle(x, y, r), S(Pal::Light, 1.2f, 0.35f));
        break;
    case 30: Plate(c, Pal::Dark, true); break;
    case 31: Thumbnail(c, "mComputer", {{0}}, 48, 48, 4, 4, 32); break;
    case 32:  // computer door
        c.Paint(Box(2, 0.5f, 36, 39, 2), S(Pal::Steel, 1.5f, 0.3f));
        c.Fill(Box(19, 1, 2, 38), Pal::Ink);
        c.Paint(Box(13, 6, 14, 9, 2), S(RGB(0x0d2a1a), 1.2f));
        c.Fill(Box(15, 9, 10, 3), Pal::Lime);
        break;
    case 33: Marker(c, 1); break;
    case 34: Marker(c, 2); break;
    case 35: Marker(c, 3); break;
    case 36:
        // Listed from back to front. Element 4 appears three times: at -40 behind element 3, then
        // at 25 and in its own place in front of it.
        Thumbnail(c, "mRedBoss", {{4, -40}, {3}, {4, 25}, {4}, {5}, {0}, {1}}, 128, 176, 2, 2, 36);
        break;
    case 37:  // boss block
        Plate(c, RGB(0x5a3a6a), false);
        c.Paint(Union(Circle(20, 17, 9), Box(14, 20, 12, 9, 2)), S(Pal::White, 1.5f, 0.25f));
        c.Fill(Circle(16.5f, 17, 2.5f), Pal::Ink);
        c.Fill(Circle(23.5f, 17, 2.5f), Pal::Ink);
        break;
    case 38:
    case 43:  // telematic base plate, with its pad order
        Plate(c, Pal::Dark, true);
        // The clip at y = 28 opens the ring at the bottom, and the triangle below becomes an
        // arrowhead on one end of the arc: the right end for 43, the left end for 38.
        c.Paint(Intersect(Ring(20, 20, 10, 3), Box(0, 0, 40, 28)), S(Pal::Cyan, 1.2f));
        c.Paint(
            code == 43 ? Polygon({28, 22, 33, 22, 30.5f, 28}) : Polygon({7, 22, 12, 22, 9.5f, 28}),
            S(Pal::Cyan, 1.0f));
        break;
    case 39:  // crystal slot socket
        Plate(c, Pal::Dark, false);
        c.Paint(Regular(20, 20, 10, 6, 0), S(RGB(0x14203a), 1.5f, -0.2f));
        break;
    case 40: Thumbnail(c, "mTelepad", {{0}}, 40, 40, 4, 4, 32); break;
    case 41:
        Thumbnail(c, "mDripBoss", {{0}, {3}, {4}, {5}, {6}, {7}, {8}, {9}}, 160, 160, 2, 2, 36);
        break;
    case 42: AppIcon(c, App::Heart, false); break;
    case 44: AppIcon(c, App::Gun, true); break;
    case 45: AppIcon(c, App::RocketUp, true); break;
    case 46: AppIcon(c, App::Helmet, true); break;
    case 47:  // girder: a red steel truss, flanges top and bottom, a lattice web and rivets
    {
        Color steel = RGB(0xc0452a);
        c.Fill(Box(3, 9, 34, 22), WithAlpha(Pal::Ink, 0.35f));
        // Two pairs of crossing braces, 20 pixels apart, so the lattice keeps its rhythm from one
        // cell to the next. Every brace turns about its own middle.
        for (float x0 : {0.0f, 20.0f})
        {
            c.Paint(Rotate(Box(x0 + 7, 7, 4, 27), x0 + 9, 20, 35), S(steel, 1.2f, 0.25f));
            c.Paint(Rotate(Box(x0 + 9, 7, 4, 27), x0 + 11, 20, -35), S(steel, 1.2f, 0.25f));
        }
        // The flanges come after the braces to cover their slanted ends, and the rivets come last.
        // Rivets at 5, 15, 25 and 35 keep their spacing of 10 across neighbouring cells.
        c.Paint(Box(0.5f, 1, 39, 8, 1), S(steel, 1.5f, 0.3f));
        c.Paint(Box(0.5f, 31, 39, 8, 1), S(steel, 1.5f, 0.3f));
        for (float x : {5.0f, 15.0f, 25.0f, 35.0f})
            for (float y : {5.0f, 35.0f}) c.Paint(Circle(x, y, 1.4f), S(RGB(0xf0a080), 0.8f, 0.2f));
        break;
    }
    case 48:  // gun target mount
        Plate(c, Pal::Grey, true);
        c.Paint(Box(14, 14, 12, 12, 3), S(Pal::Dark, 1.2f));
        break;
    case 49:  // virus door
        c.Paint(Box(2, 0.5f, 36, 39, 2), S(Pal::Purple, 1.5f, 0.3f));
        c.Paint(Star(20, 20, 10, 6, 8), S(Pal::Lime, 1.5f, 0.3f));
        c.Paint(Circle(20, 20, 5), S(Pal::Purple, 1.0f));
        break;
    case 50: Keycard(c, Pal::Gold); break;
    case 51: Gate(c, Pal::Gold, true); break;
    case 52: Gate(c, Pal::Gold, false); break;
    case 53: Thumbnail(c, "mGreenguyHead", {{0}}, 32, 28, 4, 4, 32); break;
    case 54: OneWay(c, true); break;
    case 55: OneWay(c, false); break;
    case 56: Thumbnail(c, "mBuzzoid", {{0}}, 32, 24, 4, 4, 32); break;
    case 57: Thumbnail(c, "mCoin", {{0}}, 24, 24, 8, 8, 24); break;
    case 58:  // coin gate
        // Uses the lower gate picture, which has no lock, and puts the coin where the eye would
        // look for one.
        Gate(c, Pal::Gold, false);
        c.Paint(Circle(20, 20, 8), S(Pal::Gold, 1.5f, 0.45f));
        Text(c, "$", 20, 19, 11, Pal::White, Pal::Ink, 1);
        break;
    case 59: Belt(c, true); break;
    case 60: Belt(c, false); break;
    case 61: Column(c); break;
    case 62: Thumbnail(c, "mLever", {{0}}, 40, 40, 4, 4, 32); break;
    case 63:  // water: a translucent blue body with ripples (the tile pass adds the surface)
        // Dividing x by 7 but y by 4 stretches the noise sideways, so the darker patches lie flat
        // like water. The alpha never drops to zero by design of the constant 0.42 it starts from.
        c.FillWith(Box(0, 0, 40, 40), [](float x, float y) {
            return WithAlpha(RGB(0x2f7fe0), 0.42f + 0.12f * Noise(x / 7, y / 4, 63));
        });
        for (auto [x, y] : {std::pair{6.0f, 14.0f}, {22.0f, 26.0f}, {12.0f, 35.0f}})
            c.Fill(Box(x, y, 12, 1.5f, 0.75f), WithAlpha(RGB(0xb8e4ff), 0.55f));
        for (auto [x, y] : {std::pair{31.0f, 11.0f}, {9.0f, 24.0f}})
            c.Paint(Circle(x, y, 1.8f), S(WithAlpha(Pal::White, 0.5f), 0.8f, 0.0f));
        break;
    case 64:  // platform ledge
        c.Paint(Box(0.5f, 0.5f, 39, 9, 3), S(Pal::Tan, 1.5f, 0.4f));
        c.Fill(Box(3, 10, 4, 8), WithAlpha(Pal::Dark, 0.7f));
        c.Fill(Box(33, 10, 4, 8), WithAlpha(Pal::Dark, 0.7f));
        break;
    case 65: AppIcon(c, App::Velcro, false); break;
    case 66:  // mossy stone
        Plate(c, RGB(0x6b7a66), false);
        // The threshold makes alpha either 0.9 or 0, so the moss forms patches with hard edges
        // instead of a haze. It is limited to the top 12 rows of the plate.
        c.FillWith(Box(1, 1, 38, 12, 3), [](float x, float y) {
            return WithAlpha(Pal::Green, Noise(x / 4, y / 4, 66) > 0.45f ? 0.9f : 0.0f);
        });
        break;
    case 67:  // grate: open to all but crates
        c.Fill(Subtract(Box(0.5f, 0.5f, 39, 39, 2), Box(3, 3, 34, 34, 1)), Pal::Dark);
        for (int i = 0; i < 4; i++)
            c.Fill(Box(6.5f + i * 8, 3, 2.5f, 34), WithAlpha(Pal::Grey, 0.8f));
        break;
    case 68:
    case 69:  // spikes: a row of steel spikes on a base plate, up from the floor or down from the
              // ceiling
    {
        bool floor = code == 68;
        // Mirrors heights for the ceiling version: the tip goes from 6 to 34 and the base from 34
        // to 6. One set of points therefore serves both codes.
        auto yOf = [floor](float y) { return floor ? y : 40.0f - y; };
        for (int i = 0; i < 4; i++)
        {
            float x0 = 1.0f + i * 9.5f;
            c.Paint(Polygon({x0, yOf(34), x0 + 4.75f, yOf(6), x0 + 9.5f, yOf(34)}),
                    S(Pal::Light, 1.5f, 0.45f));
            c.Fill(Polygon({x0 + 4.75f, yOf(6), x0 + 6.5f, yOf(20), x0 + 4.75f, yOf(22)}),
                   WithAlpha(Pal::White, 0.8f));
        }
        // Painted last to cover the feet of the spikes: it spans 33 to 39 on the floor and 1 to 7
        // on the ceiling, over base lines at 34 and 6.
        c.Paint(Box(0.5f, floor ? 33 : 1, 39, 6, 1), S(Pal::Dark, 1.5f, 0.3f));
        break;
    }
    case 70: Thumbnail(c, "mRadio", {{0}}, 40, 40, 4, 4, 32); break;
    case 71: Thumbnail(c, "mPhage", {{0}}, 40, 40, 4, 4, 32); break;
    case 72: AppIcon(c, App::LazorPower, false); break;
    default:  // 73: the energy block
        Plate(c, RGB(0x3a3320), false);
        c.Paint(Polygon({22, 4, 11, 22, 19, 22, 16, 36, 29, 16, 21, 16, 25, 4}),
                S(Pal::Yellow, 1.5f, 0.4f));
        break;
    }
}

// ---- Terrain sets ----

struct Material
{
    // base is the main colour that the pattern shades, edge colours joints, seams and the rim
    // along the outline, and top colours the surface layer.
    Color base, edge, top;
    int pattern;  // 0 soil, 1 brick, 2 plate, 3 ice, 4 lava rock, 5 circuit, 6 planks, 7 crystal, 8
                  // sand, 9 moss
    bool cap;     // a surface layer along open tops
};

// Indexed by terrain set, the element number divided by 47. The order of the rows is therefore
// part of the sheet's layout.
const Material kMaterials[10] = {
    {RGB(0x8a5a34), RGB(0x4e2f1a), Pal::Green, 0, true},
    {RGB(0x8f96a3), RGB(0x4a4f63), Pal::Light, 1, false},
    {RGB(0x6f88a8), RGB(0x2f3d55), Pal::Light, 2, false},
    {RGB(0x9fdcf0), RGB(0x3f7fa8), Pal::White, 3, true},
    {RGB(0x4a3036), RGB(0x22141a), Pal::Orange, 4, false},
    {RGB(0x1f5a5a), RGB(0x0e2a30), Pal::Cyan, 5, false},
    {RGB(0xc08a52), RGB(0x6a4424), Pal::Tan, 6, false},
    {RGB(0x7a4fb0), RGB(0x3a2060), Pal::Pink, 7, false},
    {RGB(0xe0c27a), RGB(0x9a7a3a), RGB(0xf0dca0), 8, true},
    {RGB(0x5f6a58), RGB(0x2c3428), Pal::Lime, 9, true},
};

// Colour of one pixel of the filling, in cell coordinates and without regard to the piece's
// outline, which TerrainPiece handles. The brick, plate, circuit and plank periods of 10 and 20
// divide the cell size of 40, so their lines meet from cell to cell.
Color MaterialAt(Material const& m, int set, float x, float y)
{
    float n = Noise(x / 7, y / 7, 100 + set), fine = Noise(x / 2.5f, y / 2.5f, 200 + set);
    Color c = m.base;
    switch (m.pattern)
    {
    case 0:  // soil with pebbles
        c = Shade(c, 0.9f + 0.2f * n);
        if (fine > 0.82f) c = Mix(c, Pal::Tan, 0.6f);
        break;
    case 1:  // bricks of 20 x 10, rows offset
    {
        // Floor rather than a plain cast, so that a y just below 0 counts as row -1, an odd row
        // like the last one of the cell above.
        int row = static_cast<int>(std::floor(y / 10));
        // Adding 40, a multiple of both periods, keeps fmod's argument positive without moving the
        // pattern. For x = 10.5, y = 12 the row is 1 and bx = fmod(60.5, 20) = 0.5, a joint; for x
        // = 5 it is fmod(55, 20) = 15, brick face.
        float bx = std::fmod(x + (row % 2 ? 10 : 0) + 40, 20), by = std::fmod(y + 40, 10);
        c = (bx < 1.2f || by < 1.2f) ? m.edge : Shade(c, 0.92f + 0.16f * n);
        break;
    }
    case 2:  // plates with seams
    {
        float bx = std::fmod(x + 40, 20), by = std::fmod(y + 40, 20);
        c = (bx < 1 || by < 1) ? Shade(m.edge, 1.2f)
                               : Shade(c, 0.95f + 0.1f * n + (bx < 3 && by < 3 ? 0.3f : 0));
        break;
    }
    case 3:  // ice with streaks
        // The sine depends on x + y alone, so its crests are diagonal bands, about 18 units of x +
        // y apart. The 0.85 threshold keeps just the narrow top of each crest.
        c = Mix(c, Pal::White,
                0.25f * (std::sin((x + y) * 0.35f) > 0.85f ? 1.0f : 0.0f) + 0.15f * n);
        break;
    case 4:  // dark rock with glowing cracks
        c = Shade(c, 0.85f + 0.3f * n);
        // Noise near 0.5 traces thin contour lines through the shading, and these become the
        // cracks. A larger tolerance than 0.03 makes them wider.
        if (std::fabs(n - 0.5f) < 0.03f) c = Pal::Orange;
        break;
    case 5:  // circuit traces
    {
        float tx = std::fmod(x + 40, 10), ty = std::fmod(y + 40, 10);
        // Vertical traces show where n is above 0.45 and horizontal ones where it is below 0.55.
        // Both show in the overlap between, which is where the two directions connect.
        bool trace = (tx > 4 && tx < 5.5f && n > 0.45f) || (ty > 4 && ty < 5.5f && n < 0.55f);
        c = trace ? Mix(c, Pal::Cyan, 0.7f) : Shade(c, 0.9f + 0.15f * fine);
        break;
    }
    case 6:  // planks
    {
        float by = std::fmod(y + 40, 10);
        c = by < 1 ? m.edge : Shade(c, 0.9f + 0.2f * Noise(x / 12, y / 2, 300 + set));
        break;
    }
    case 7:  // crystal facets
        c = Shade(c, 0.8f + 0.4f * std::fabs(std::sin(x * 0.3f) * std::cos(y * 0.25f)));
        break;
    case 8:  // sand ripples
        // The noise shifts the phase of the sine, which bends the level ripples.
        c = Shade(c, 0.93f + 0.1f * std::sin(y * 0.9f + n * 4));
        break;
    default:  // mossy stone
        c = Shade(c, 0.85f + 0.3f * n);
        if (fine > 0.7f) c = Mix(c, Pal::Green, 0.5f);
        break;
    }
    return c;
}

// Builds the outline from the mask of joined neighbours, then paints ink, material and surface
// layer in that order. set must be 0 to 9 and variant a valid index into TerrainPieceMasks.
void TerrainPiece(Canvas& c, int set, int variant)
{
    Material const& m = kMaterials[set];
    int mask = TerrainPieceMasks()[variant];
    // The bits go clockwise from the top: 1 up, 4 right, 16 down, 64 left, with the diagonals 2,
    // 8, 32 and 128 between them. Mask 5 joins up and right with the cell between them empty, so
    // that corner gets a notch below; mask 7 fills it.
    bool n = mask & 1, e = mask & 4, s = mask & 16, w = mask & 64;
    // A joined side is pushed 10 pixels past the cell, which takes its rounding out of view; an
    // open side stops 1 pixel inside, leaving room for the outline. With just the right neighbour
    // present the body runs from 1 to 50.
    float x0 = w ? -10.0f : 1.0f, x1 = e ? 50.0f : 39.0f, y0 = n ? -10.0f : 1.0f,
          y1 = s ? 50.0f : 39.0f;
    float r = 7;
    Shape body = Box(x0, y0, x1 - x0, y1 - y0, r);
    // Square corners where an edge continues.
    auto corner = [&](bool keepSquare, float cx, float cy) {
        if (keepSquare) body = Union(body, Box(cx - r - 1, cy - r - 1, 2 * r + 2, 2 * r + 2));
    };
    // A corner stays round when both sides that meet there are open. The coordinates are clamped
    // to 0 and 40 because the patch belongs at the visible corner, not at the far end of an
    // extended side.
    corner(n || w, x0 < 0 ? 0 : x0, y0 < 0 ? 0 : y0);
    corner(n || e, x1 > 40 ? 40 : x1, y0 < 0 ? 0 : y0);
    corner(s || w, x0 < 0 ? 0 : x0, y1 > 40 ? 40 : y1);
    corner(s || e, x1 > 40 ? 40 : x1, y1 > 40 ? 40 : y1);
    // The corner patches reach 8 pixels in every direction and so stick out past open sides; this
    // trims them back.
    body = Intersect(body, Box(x0, y0, x1 - x0, y1 - y0));
    // Inner corners: both edges present, the diagonal cell empty.
    if (n && e && !(mask & 2)) body = Subtract(body, Circle(40, 0, 5));
    if (s && e && !(mask & 8)) body = Subtract(body, Circle(40, 40, 5));
    if (s && w && !(mask & 32)) body = Subtract(body, Circle(0, 40, 5));
    if (n && w && !(mask & 128)) body = Subtract(body, Circle(0, 0, 5));
    // On joined sides the body still ends 1 pixel outside the cell, so the ink painted around it
    // falls out of view and no line separates neighbouring pieces.
    body = Intersect(body, Box(-1, -1, 42, 42));

    auto f = body.sdf;
    // Subtracting 1.5 from the distance grows the shape by that much. The body is then painted
    // over it, which leaves a rim of ink 1.5 pixels wide.
    c.Fill(Shape{[f](float x, float y) { return f(x, y) - 1.5f; }, -2, -2, 42, 42}, Pal::Ink);
    c.FillWith(body, [&, f](float x, float y) {
        Color col = MaterialAt(m, set, x, y);
        // The distance is negative inside, so d is the depth below the outline. The edge tint
        // fades out over 3 pixels: at d = 1 its share is 0.55 * 2/3, about 0.37.
        float d = -f(x, y);
        if (d < 3.0f) col = Mix(col, m.edge, 0.55f * (1 - d / 3));
        // Light from above on open tops; shade toward open bottoms.
        if (!n && y < 6) col = Shade(col, 1.12f);
        if (!s && y > 34) col = Shade(col, 0.85f);
        return col;
    });
    if (m.cap && !n)
    {
        // A surface layer (grass, snow, sand crest, moss) on the open top.
        Shape cap = Intersect(body, Box(-2, -2, 44, 9));
        auto fc = cap.sdf;
        // The lower border of the layer follows a sine, shifted by set so that the materials
        // differ. Below it the pixels are transparent and the material shows through. Since the
        // strip was cut from body, it follows the rounded corners.
        c.FillWith(cap, [&](float x, float y) {
            float wave = 6.5f + 1.8f * std::sin(x * 0.8f + set);
            if (y > wave) return Color{0, 0, 0, 0};
            return Shade(m.top, 1.05f - y * 0.03f);
        });
        (void)fc;
    }
}

// ---- Tubes ----

void Tube(Canvas& c, int piece)
{
    // Openings of the tube pieces 1 to 11 (bits: 1 left, 2 right, 4 up, 8 down).
    static const int openings[11] = {15, 3, 12, 10, 9, 5, 6, 11, 7, 13, 14};
    // piece counts from 0, one less than the piece numbers in the comment above, and must be at
    // most 10. Piece 3 has 10 = 2 + 8, open to the right and down.
    int open = openings[piece];
    // The arms are joined into one shape before painting because the colour is translucent;
    // painted one by one they would show darker where they overlap. The circle is as wide as the
    // arms, 14 pixels, and rounds off the bends.
    Shape tube = Circle(20, 20, 7);
    if (open & 1) tube = Union(tube, Box(-2, 13, 22, 14));
    if (open & 2) tube = Union(tube, Box(20, 13, 22, 14));
    if (open & 4) tube = Union(tube, Box(13, -2, 14, 22));
    if (open & 8) tube = Union(tube, Box(13, 20, 14, 22));
    tube = Intersect(tube, Box(0, 0, 40, 40));
    c.Paint(tube, S(WithAlpha(Pal::Cyan, 0.55f), 1.5f, 0.3f));
    // The light streak follows the same openings as the tube, again as one shape so that its alpha
    // is applied once.
    Shape core = Circle(20, 20, 2.5f);
    if (open & 1) core = Union(core, Box(0, 18.5f, 20, 3));
    if (open & 2) core = Union(core, Box(20, 18.5f, 20, 3));
    if (open & 4) core = Union(core, Box(18.5f, 0, 3, 20));
    if (open & 8) core = Union(core, Box(18.5f, 20, 3, 20));
    c.Fill(core, WithAlpha(Pal::White, 0.6f));
}

}  // namespace

// Registers every member of the Tiles sheet with its painter, which receives the canvas and an
// element number; single pictures ignore that number. The play-sheet members that Block looks up
// must be registered by the time mBlocks is painted.
void AddTiles(Registry& r)
{
    r.Add("Tiles", "mBelt", [](Canvas& c, int) {
        c.Paint(Box(0.5f, 4, 39, 32, 6), S(Pal::Dark, 1.8f, 0.3f));
        for (float x : {10.0f, 30.0f}) c.Paint(Circle(x, 20, 7), S(Pal::Grey, 1.5f, 0.35f));
        c.Fill(Box(0, 8, 40, 2), Shade(Pal::Dark, 0.6f));
        c.Fill(Box(0, 30, 40, 2), Shade(Pal::Dark, 0.6f));
    });
    // Shared by both tread strips: eight blocks, one every 10 pixels, along the upper or lower
    // edge of the belt body, which spans 4 to 36.
    auto tread = [](Canvas& c, bool top) {
        float y = top ? 3.0f : 31.0f;
        for (int i = 0; i < 8; i++)
            c.Paint(Box(i * 10.0f + 2, y, 6, 6, 1.5f), S(Pal::Grey, 1.2f, 0.3f));
    };
    // The helper is captured by value because it is local to this function and the painter may run
    // after it has returned.
    r.Add("Tiles", "mBeltTreadA", [tread](Canvas& c, int) { tread(c, true); });
    r.Add("Tiles", "mBeltTreadB", [tread](Canvas& c, int) { tread(c, false); });
    r.Add("Tiles", "mPickupOverlay", [](Canvas& c, int) {
        // Gloss over a pickup: a curved highlight and two glints.
        c.Fill(Intersect(Ring(20, 22, 15, 3), Box(2, 2, 18, 16)), WithAlpha(Pal::White, 0.7f));
        c.Fill(Star(31, 10, 5, 1.2f, 4, 0), WithAlpha(Pal::White, 0.9f));
        c.Fill(Star(9, 31, 3, 0.8f, 4, 0), WithAlpha(Pal::White, 0.8f));
    });
    r.Add("Tiles", "mGlint", [](Canvas& c, int) {
        c.FillWith(Box(0, 0, W(c), H(c)), [&](float x, float y) {
            // Distances from the centre, scaled to reach 1 at the borders. The light falls off
            // evenly sideways but more slowly at first up and down: halfway out it is 0.5 across
            // and 0.75 along the height. The max calls stop negative factors.
            float dx = std::fabs(x - CX(c)) / (W(c) / 2), dy = std::fabs(y - CY(c)) / (H(c) / 2);
            return WithAlpha(Pal::White, std::max(0.0f, 1 - dx) * std::max(0.0f, 1 - dy * dy));
        });
    });
    r.Add("Tiles", "mColumn", [](Canvas& c, int) { Column(c); });
    r.Add("Tiles", "mColumnTop", [](Canvas& c, int) {
        // The same position, width and style as the shaft in Column, running off the bottom, so
        // the top piece continues into a column placed below it.
        c.Paint(Box(8, 14, 24, 28), S(Pal::Steel, 2.0f, 0.1f));
        c.Paint(Box(2, 4, 36, 12, 5), S(Pal::Red, 2.0f, 0.45f));
        c.Fill(Box(6, 7, 28, 2, 1), WithAlpha(Pal::White, 0.5f));
    });
    r.Add("Tiles", "mFill", [](Canvas& c, int) {
        c.Fill(Box(0, 0, W(c), H(c)), Color{1, 1, 1, 1});
    });
    r.Add("Tiles", "mPickups", [](Canvas& c, int e) {
        // Pickup kinds 21 to 30, then 35.
        static const std::pair<App, bool> kinds[11] = {
            {App::Tracks, false},    {App::Tracks, true},    {App::Jump, true},
            {App::DoubleJump, true}, {App::Rocket, true},    {App::FastFire, true},
            {App::Explozor, true},   {App::Haxxor, true},    {App::Velcro, true},
            {App::Heart, true},      {App::LazorPower, true}};
        // e must be 0 to 10. Element 3 is kind 24, the loss of the double jump; element 10 is kind
        // 35.
        AppIcon(c, kinds[e].first, kinds[e].second);
    });
    r.Add("Tiles", "mBackgroundTiles", [](Canvas& c, int) {
        // A seamless dark backdrop: soft panels with a faint grid.
        c.FillWith(Box(0, 0, W(c), H(c)), [&](float x, float y) {
            // Both sines complete whole cycles across the canvas, so opposite borders match. Their
            // weights of 0.25 around 0.5 keep wave between 0 and 1. The grid has a period of 32
            // pixels, so it joins up when the canvas size is a multiple of 32.
            float u = x / W(c), v = y / H(c);
            float wave = 0.5f +
                         0.25f * std::sin(u * 2 * std::numbers::pi_v<float> * 2) *
                             std::cos(v * 2 * std::numbers::pi_v<float> * 2) +
                         0.25f * std::sin((u + v) * 2 * std::numbers::pi_v<float> * 3);
            Color col = Mix(RGB(0x141a33), RGB(0x1f2a4d), wave);
            float gx = std::fmod(x, 32), gy = std::fmod(y, 32);
            if (gx < 1 || gy < 1) col = Mix(col, RGB(0x3a4a7a), 0.5f);
            return col;
        });
    });
    r.Add("Tiles", "mBlocks", [](Canvas& c, int e) { Block(c, e); });
    // The sheet holds the 47 pieces of one set after another: element 100 is set 2, variant 6.
    // With ten sets the last element is 469.
    r.Add("Tiles", "mTileSets", [](Canvas& c, int e) { TerrainPiece(c, e / 47, e % 47); });
    r.Add("Tiles", "mTubes", [](Canvas& c, int e) { Tube(c, e); });
}

}  // namespace ArtPainters
