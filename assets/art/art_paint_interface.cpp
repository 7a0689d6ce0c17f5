// Loading screen, control picker, settings dialog, and the play sheet's
// menus, frames, touch buttons and hearts.
#include <cmath>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

// The unnamed int is there to match the painter signature, which lets this function be registered
// directly under mFill in several sheets without a lambda around it.
void White(Canvas& c, int)
{
    c.Fill(Box(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height())),
           Color{1, 1, 1, 1});
}

// A key cap with a symbol painted by the caller.
void KeyCap(Canvas& c, float x, float y, float w, float h, Color face)
{
    // The dark base goes down first, from y + 3 to y + h. The face then covers y to y + h - 5,
    // which leaves the lowest 5 units of the base showing as the key's front edge. Swapping the
    // two calls would bury the face.
    c.Paint(Box(x, y + 3, w, h - 3, 6), S(Shade(face, 0.55f), 2.0f, 0.1f));
    c.Paint(Box(x, y, w, h - 5, 6), S(face, 2.0f, 0.3f));
}

// Gear outline for the settings icon.
Shape Gear(float cx, float cy, float r)
{
    // Each tooth runs from r inwards to 0.5 r, so it overlaps the 0.72 r disc and stays clear of
    // the 0.3 r hole. Eight teeth at 45 degrees close the circle; another count needs another
    // angle.
    Shape body = Circle(cx, cy, r * 0.72f);
    for (int i = 0; i < 8; i++)
        body = Union(body, Rotate(Box(cx - r * 0.16f, cy - r, r * 0.32f, r * 0.5f, 1.5f), cx, cy,
                                  45.0f * i));
    return Subtract(body, Circle(cx, cy, r * 0.3f));
}

// The round pause-menu and menu buttons: a disc in the face colour with an icon.
void MenuDisc(Canvas& c, Color face)
{
    // The dark disc is centred 1.5 low and the face 1 high with a radius 1.5 smaller. At the
    // bottom that leaves 4 units of dark rim, while at the top the face covers it, so the button
    // seems raised. Icon uses the same centre, H(c) / 2 - 1, and has to move along with the face.
    float r = std::min(W(c), H(c)) / 2 - 3;
    c.Paint(Circle(W(c) / 2, H(c) / 2 + 1.5f, r), S(Shade(face, 0.55f), 2.5f, 0.1f));
    c.Paint(Circle(W(c) / 2, H(c) / 2 - 1, r - 1.5f), S(face, 2.0f, 0.4f));
}

// Draws only the symbol, so the backing must be painted first. The case numbers are relied on
// elsewhere: the pause and browser buttons pass them as literals, and the mSpareMenu loop walks
// through 7 to 26. Renumbering a case changes those sprites without any compile error.
void Icon(Canvas& c, int which)
{
    // Icons centred on the canvas, sized by its smaller side.
    float cx = W(c) / 2, cy = H(c) / 2 - 1, s = std::min(W(c), H(c)) * 0.28f;
    Style ink = S(Pal::White, 1.8f, 0.15f);
    switch (which)
    {
    case 0:  // play / resume
        c.Paint(Polygon({cx - s * 0.6f, cy - s, cx + s, cy, cx - s * 0.6f, cy + s}), ink);
        break;
    case 1:  // map: a folded sheet with a path
        c.Paint(Polygon({cx - s, cy - s * 0.8f, cx - s * 0.33f, cy - s, cx + s * 0.33f,
                         cy - s * 0.8f, cx + s, cy - s, cx + s, cy + s * 0.8f, cx + s * 0.33f,
                         cy + s, cx - s * 0.33f, cy + s * 0.8f, cx - s, cy + s}),
                S(Pal::Tan, 1.8f, 0.2f));
        // The two creases end exactly on the sheet's fold corners at 0.33 s left and right of the
        // centre, so the outline and these lines have to be changed together.
        c.Fill(Capsule(cx - s * 0.33f, cy - s, cx - s * 0.33f, cy + s * 0.8f, 0.8f),
               Shade(Pal::Tan, 0.6f));
        c.Fill(Capsule(cx + s * 0.33f, cy - s * 0.8f, cx + s * 0.33f, cy + s, 0.8f),
               Shade(Pal::Tan, 0.6f));
        c.Paint(Star(cx + s * 0.55f, cy - s * 0.35f, s * 0.32f, s * 0.14f, 5),
                S(Pal::Red, 1.2f, 0.1f));
        break;
    case 2:  // leave: a door with an arrow out
        c.Paint(Box(cx - s, cy - s, s * 1.1f, s * 2, 2), S(Pal::Brown, 1.8f, 0.2f));
        c.Fill(Circle(cx - s * 0.2f, cy, s * 0.1f), Pal::Yellow);
        // The arrow is painted last and starts inside the door at -0.2 s. It ends at 1.05 s, well
        // past the door's right edge at 0.1 s, which is what makes it read as going out.
        c.Paint(ArrowRight(cx - s * 0.2f, cy, s * 1.25f, s * 0.45f), ink);
        break;
    case 3:  // settings: a gear
        c.Paint(Gear(cx, cy, s * 1.1f), S(Pal::Light, 1.8f, 0.25f));
        break;
    case 4:  // restart: a circular arrow
    {
        // The triangle cuts a 45-degree wedge out of the ring, between straight right and
        // up-right, because y grows downwards. The arrow head fills the lower end of that gap: it
        // is centred on 0.8 s, the ring's own radius, and points down.
        Shape ring = Subtract(Ring(cx, cy, s * 0.8f, s * 0.38f),
                              Polygon({cx, cy, cx + s * 2, cy - s * 2, cx + s * 2, cy}));
        Shape head = Polygon({cx + s * 0.35f, cy - s * 0.2f, cx + s * 1.25f, cy - s * 0.2f,
                              cx + s * 0.8f, cy + s * 0.45f});
        // Joining the two shapes before painting gives one outline round the whole arrow, with no
        // line where the head meets the ring.
        c.Paint(Union(ring, head), ink);
        break;
    }
    case 5:  // pause: two bars
        c.Paint(Box(cx - s * 0.75f, cy - s, s * 0.55f, s * 2, 2), ink);
        c.Paint(Box(cx + s * 0.2f, cy - s, s * 0.55f, s * 2, 2), ink);
        break;
    case 6:  // home
        c.Paint(Polygon({cx, cy - s * 1.1f, cx + s * 1.1f, cy, cx + s * 0.75f, cy, cx + s * 0.75f,
                         cy + s, cx - s * 0.75f, cy + s, cx - s * 0.75f, cy, cx - s * 1.1f, cy}),
                ink);
        // The doorway starts at 0.3 s and is 0.7 s high, so it ends level with the bottom of the
        // walls at cy + s.
        c.Fill(Box(cx - s * 0.22f, cy + s * 0.3f, s * 0.44f, s * 0.7f), Pal::Brown);
        break;
    case 7:  // sound on: speaker with waves
    // Both sound icons share the speaker, and the second test on the number picks what goes beside
    // it. A change to the speaker shows in both.
    case 8:  // sound off: speaker with a cross
        c.Paint(Polygon({cx - s, cy - s * 0.35f, cx - s * 0.5f, cy - s * 0.35f, cx, cy - s, cx,
                         cy + s, cx - s * 0.5f, cy + s * 0.35f, cx - s, cy + s * 0.35f}),
                ink);
        if (which == 7)
        {
            // Intersecting a full ring with a box that starts at 0.2 s keeps only its right-hand
            // part, which turns it into a sound wave. The outer wave needs a taller box because
            // its ring reaches beyond s.
            c.Fill(
                Intersect(Ring(cx, cy, s * 0.55f, s * 0.18f), Box(cx + s * 0.2f, cy - s, s, s * 2)),
                Pal::White);
            c.Fill(Intersect(Ring(cx, cy, s * 0.95f, s * 0.18f),
                             Box(cx + s * 0.2f, cy - s * 1.2f, s * 1.2f, s * 2.4f)),
                   Pal::White);
        }
        else
        {
            c.Paint(
                Capsule(cx + s * 0.3f, cy - s * 0.45f, cx + s * 1.1f, cy + s * 0.45f, s * 0.13f),
                S(Pal::Red, 1.2f));
            c.Paint(
                Capsule(cx + s * 0.3f, cy + s * 0.45f, cx + s * 1.1f, cy - s * 0.45f, s * 0.13f),
                S(Pal::Red, 1.2f));
        }
        break;
    case 9:  // music note
        c.Paint(Union(Union(Ellipse(cx - s * 0.5f, cy + s * 0.65f, s * 0.38f, s * 0.3f),
                            Box(cx - s * 0.2f, cy - s, s * 0.18f, s * 1.6f)),
                      Polygon({cx - s * 0.2f, cy - s, cx + s * 0.8f, cy - s * 0.55f, cx + s * 0.8f,
                               cy - s * 0.2f, cx - s * 0.2f, cy - s * 0.62f})),
                ink);
        break;
    case 10:  // star
        c.Paint(Star(cx, cy, s * 1.1f, s * 0.48f, 5), S(Pal::Yellow, 1.8f, 0.3f));
        break;
    case 11:  // trophy
        c.Paint(Union(Polygon({cx - s * 0.8f, cy - s, cx + s * 0.8f, cy - s, cx + s * 0.5f,
                               cy + s * 0.1f, cx - s * 0.5f, cy + s * 0.1f}),
                      Box(cx - s * 0.5f, cy + s * 0.65f, s, s * 0.35f, 1)),
                S(Pal::Gold, 1.8f, 0.3f));
        // The stem is painted after the cup and foot. It runs from the cup's bottom at 0.1 s down
        // to 0.7 s, so it overlaps the foot, which starts at 0.65 s, and leaves no gap.
        c.Paint(Box(cx - s * 0.12f, cy + s * 0.1f, s * 0.24f, s * 0.6f), S(Pal::Gold, 1.5f, 0.2f));
        break;
    case 12:  // lock
        // The whole ring is drawn first and the body then hides its lower half, which leaves an
        // arch. Painted after the body, it would show as a full circle across the lock.
        c.Paint(Ring(cx, cy - s * 0.25f, s * 0.5f, s * 0.22f), S(Pal::Light, 1.5f, 0.2f));
        c.Paint(Box(cx - s * 0.8f, cy - s * 0.2f, s * 1.6f, s * 1.2f, 3), S(Pal::Gold, 1.8f, 0.3f));
        c.Fill(Circle(cx, cy + s * 0.3f, s * 0.16f), Pal::Ink);
        break;
    case 13:  // question mark
        // The letter size follows the icon scale and is cut to a whole number: with a smaller side
        // of 60, s is 16.8 and the size is 40.
        Text(c, "?", cx, cy, static_cast<int>(s * 2.4f), Pal::White);
        break;
    case 14:  // info
        Text(c, "i", cx, cy, static_cast<int>(s * 2.4f), Pal::White);
        break;
    case 15:  // plus
        c.Paint(Union(Box(cx - s, cy - s * 0.25f, s * 2, s * 0.5f, 2),
                      Box(cx - s * 0.25f, cy - s, s * 0.5f, s * 2, 2)),
                ink);
        break;
    case 16:  // minus
        c.Paint(Box(cx - s, cy - s * 0.25f, s * 2, s * 0.5f, 2), ink);
        break;
    case 17:  // check
        // The two strokes share the point at -0.2 s, 0.6 s, and Union merges them there, so the
        // tick has a clean elbow without an inner outline.
        c.Paint(
            Union(Capsule(cx - s * 0.8f, cy, cx - s * 0.2f, cy + s * 0.6f, s * 0.22f),
                  Capsule(cx - s * 0.2f, cy + s * 0.6f, cx + s * 0.9f, cy - s * 0.7f, s * 0.22f)),
            S(Pal::Lime, 1.8f, 0.2f));
        break;
    case 18:  // cross
        c.Paint(
            Union(
                Capsule(cx - s * 0.75f, cy - s * 0.75f, cx + s * 0.75f, cy + s * 0.75f, s * 0.22f),
                Capsule(cx - s * 0.75f, cy + s * 0.75f, cx + s * 0.75f, cy - s * 0.75f, s * 0.22f)),
            S(Pal::Red, 1.8f, 0.2f));
        break;
    case 19:  // left arrow
        // The four arrow icons are one right-pointing arrow turned about the icon's centre. It
        // spans -s to +s, so it stays centred at any angle. With y growing downwards, -90 points
        // up and 90 points down.
        c.Paint(Rotate(ArrowRight(cx - s, cy, s * 2, s * 0.7f), cx, cy, 180), ink);
        break;
    case 20:  // right arrow
        c.Paint(ArrowRight(cx - s, cy, s * 2, s * 0.7f), ink);
        break;
    case 21:  // up arrow
        c.Paint(Rotate(ArrowRight(cx - s, cy, s * 2, s * 0.7f), cx, cy, -90), ink);
        break;
    case 22:  // down arrow
        c.Paint(Rotate(ArrowRight(cx - s, cy, s * 2, s * 0.7f), cx, cy, 90), ink);
        break;
    case 23:  // list
        for (int i = 0; i < 3; i++)
        {
            c.Paint(Circle(cx - s * 0.8f, cy - s * 0.65f + s * 0.65f * i, s * 0.16f), ink);
            // The bar's top starts 0.15 s above the dot's centre and the bar is 0.3 s high, so
            // each bar is level with its dot: both centres are at -0.65 s, 0 and 0.65 s.
            c.Paint(Box(cx - s * 0.45f, cy - s * 0.8f + s * 0.65f * i, s * 1.4f, s * 0.3f, 1), ink);
        }
        break;
    case 24:  // camera
        c.Paint(Box(cx - s, cy - s * 0.5f, s * 2, s * 1.4f, 3), S(Pal::Dark, 1.8f, 0.2f));
        c.Paint(Box(cx - s * 0.4f, cy - s * 0.8f, s * 0.8f, s * 0.4f, 2), S(Pal::Dark, 1.5f, 0.2f));
        c.Paint(Circle(cx, cy + s * 0.2f, s * 0.45f), S(Pal::Cyan, 1.5f, 0.4f));
        break;
    case 25:  // share: three linked dots
        // The links come before the dots so that the dots cover their ends.
        c.Fill(Capsule(cx - s * 0.6f, cy, cx + s * 0.6f, cy - s * 0.6f, s * 0.1f), Pal::White);
        c.Fill(Capsule(cx - s * 0.6f, cy, cx + s * 0.6f, cy + s * 0.6f, s * 0.1f), Pal::White);
        c.Paint(Circle(cx - s * 0.6f, cy, s * 0.3f), ink);
        c.Paint(Circle(cx + s * 0.6f, cy - s * 0.6f, s * 0.3f), ink);
        c.Paint(Circle(cx + s * 0.6f, cy + s * 0.6f, s * 0.3f), ink);
        break;
    case 26:  // globe
        c.Paint(Circle(cx, cy, s), S(Pal::Blue, 1.8f, 0.35f));
        c.Paint(Polygon({cx - s * 0.6f, cy - s * 0.5f, cx, cy - s * 0.7f, cx + s * 0.1f, cy,
                         cx - s * 0.4f, cy + s * 0.3f}),
                S(Pal::Green, 1.2f, 0.2f));
        c.Paint(Ellipse(cx + s * 0.45f, cy + s * 0.35f, s * 0.3f, s * 0.35f),
                S(Pal::Green, 1.2f, 0.2f));
        break;
    // An unknown number still gives a visible icon instead of an empty disc.
    default:  // refresh-like ring for anything else
        c.Paint(Ring(cx, cy, s * 0.8f, s * 0.35f), ink);
        break;
    }
}

// Touch buttons: a translucent-looking disc with a bold symbol.
void TouchButton(Canvas& c, Color face, int symbol)
{
    // The backing has to come first, as the symbol is painted over it. The symbol number is local
    // to this function and has nothing to do with the numbers Icon takes; a value outside 0 to 4
    // gives the down arrow, which is how mSpareControls2 gets its picture with 5.
    RoundButton(c, face);
    float cx = W(c) / 2, cy = H(c) / 2, s = W(c) * 0.22f;
    Style ink = S(Pal::White, 2.5f, 0.2f);
    switch (symbol)
    {
    case 0:  // jump: two chevrons up
        c.Paint(Polygon({cx - s, cy, cx, cy - s, cx + s, cy, cx + s * 0.65f, cy + s * 0.35f, cx,
                         cy - s * 0.3f, cx - s * 0.65f, cy + s * 0.35f}),
                ink);
        // This is the first chevron again, each point moved down by 0.75 s. The two polygons must
        // keep the same offsets for the pair to match.
        c.Paint(Polygon({cx - s, cy + s * 0.75f, cx, cy - s * 0.25f, cx + s, cy + s * 0.75f,
                         cx + s * 0.65f, cy + s * 1.1f, cx, cy + s * 0.45f, cx - s * 0.65f,
                         cy + s * 1.1f}),
                ink);
        break;
    case 1:  // rocket sideways: arrow with a flame
        c.Paint(Polygon({cx - s * 1.2f, cy - s * 0.3f, cx - s * 0.6f, cy, cx - s * 1.2f,
                         cy + s * 0.3f}),
                S(Pal::Orange, 1.5f));
        // The arrow starts at -0.7 s, a little behind the flame's tip at -0.6 s, so the two touch,
        // and it is painted second to cover the join.
        c.Paint(ArrowRight(cx - s * 0.7f, cy, s * 1.9f, s * 0.6f), ink);
        break;
    case 2:  // rocket up: a little rocket
        c.Paint(Polygon({cx - s * 0.3f, cy + s * 0.7f, cx, cy + s * 1.3f, cx + s * 0.3f,
                         cy + s * 0.7f}),
                S(Pal::Orange, 1.5f));
        // The flame's flat top lies at 0.7 s while the hull reaches down to 0.85 s, so painting
        // the body afterwards hides where the flame begins.
        c.Paint(Union(Ellipse(cx, cy - s * 0.1f, s * 0.42f, s * 0.95f),
                      Polygon({cx - s * 0.75f, cy + s * 0.85f, cx - s * 0.3f, cy + s * 0.1f,
                               cx + s * 0.3f, cy + s * 0.1f, cx + s * 0.75f, cy + s * 0.85f})),
                ink);
        c.Paint(Circle(cx, cy - s * 0.25f, s * 0.2f), S(Pal::Cyan, 1.2f));
        break;
    case 3:  // shoot: crosshair with a bolt
        c.Paint(Ring(cx, cy, s * 0.85f, s * 0.22f), ink);
        // Each tick runs from 0.5 s to 1.2 s, so its middle falls on the ring's radius of 0.85 s
        // and it crosses the ring evenly on both sides.
        c.Paint(Box(cx - s * 1.2f, cy - s * 0.1f, s * 0.7f, s * 0.2f), ink);
        c.Paint(Box(cx + s * 0.5f, cy - s * 0.1f, s * 0.7f, s * 0.2f), ink);
        c.Paint(Box(cx - s * 0.1f, cy - s * 1.2f, s * 0.2f, s * 0.7f), ink);
        c.Paint(Box(cx - s * 0.1f, cy + s * 0.5f, s * 0.2f, s * 0.7f), ink);
        c.Paint(Circle(cx, cy, s * 0.25f), S(Pal::Red, 1.5f));
        break;
    case 4:  // use: a hand
        c.Paint(Union(Box(cx - s * 0.6f, cy - s * 0.2f, s * 1.2f, s * 1.0f, 4),
                      Box(cx - s * 0.6f, cy - s, s * 0.3f, s, 2)),
                S(Pal::Tan, 2.0f));
        // These three fingers are painted one by one to keep an outline between them, whereas the
        // first, taller one is merged with the palm. They end at cy, inside the palm's top edge at
        // -0.2 s, so they look attached.
        for (int i = 0; i < 3; i++)
            c.Paint(Box(cx - s * 0.25f + s * 0.3f * i, cy - s * 0.8f, s * 0.26f, s * 0.8f, 2),
                    S(Pal::Tan, 1.5f));
        break;
    default:  // down
        c.Paint(Rotate(ArrowRight(cx - s, cy, s * 2, s * 0.8f), cx, cy, 90), ink);
        break;
    }
}

void Pad(Canvas& c)
{
    float cx = W(c) / 2, cy = H(c) / 2, r = W(c) / 2 - 3;
    c.Paint(Circle(cx, cy, r), S(Shade(Pal::Steel, 0.65f), 2.5f, 0.25f));
    // The two bars are joined before painting, so no outline runs through the middle of the cross.
    c.Paint(Union(Box(cx - r * 0.3f, cy - r * 0.85f, r * 0.6f, r * 1.7f, 6),
                  Box(cx - r * 0.85f, cy - r * 0.3f, r * 1.7f, r * 0.6f, 6)),
            S(Pal::Dark, 2.0f, 0.35f));
    for (int i = 0; i < 4; i++)
    {
        // One triangle pointing right is turned by 0, 90, 180 and 270 degrees. Its tip at 0.72 r
        // stays within the bars, which end at 0.85 r.
        Shape tri = Polygon(
            {cx + r * 0.72f, cy, cx + r * 0.5f, cy - r * 0.17f, cx + r * 0.5f, cy + r * 0.17f});
        c.Paint(Rotate(tri, cx, cy, 90.0f * i), S(Pal::White, 1.5f, 0.2f));
    }
    c.Paint(Circle(cx, cy, r * 0.14f), S(Pal::Grey, 1.5f));
}

void Controls(Canvas& c, bool wasd)
{
    float w = W(c), h = H(c);
    c.Paint(Box(3, 3, w - 6, h - 6, 14), S(Pal::Navy, 2.5f, 0.25f));
    // Three keys of 46 and two gaps of 6 make a row 150 wide, so x0 lies 75 left of the middle.
    // The rows cover 28 to 74 and 80 to 126, all fixed numbers: a smaller canvas would bring the
    // lower row into the caption at h - 24.
    float k = 46, gap = 6, top = 28;
    float x0 = w / 2 - k * 1.5f - gap;
    // The letters, the key positions and the arrow angles below are matched by index and share one
    // order: up, left, down, right. Changing the order of one means changing all three.
    char const* letters[4] = {"W", "A", "S", "D"};
    // Up key above the middle of the three lower keys.
    float keys[4][2] = {{w / 2 - k / 2, top},
                        {x0, top + k + gap},
                        {w / 2 - k / 2, top + k + gap},
                        {x0 + 2 * (k + gap), top + k + gap}};
    for (int i = 0; i < 4; i++)
    {
        KeyCap(c, keys[i][0], keys[i][1], k, k, Pal::Light);
        // The symbol is lifted by 3 because the face of a key cap is 5 shorter than the cap. For a
        // key of 46 the face's middle is at 20.5 and the symbol's at 20.
        float cx = keys[i][0] + k / 2, cy = keys[i][1] + k / 2 - 3;
        if (wasd)
            Text(c, letters[i], cx, cy, 22, Pal::Navy, Pal::White, 0);
        else
        {
            static const float turn[4] = {-90, 180, 90, 0};
            c.Paint(Rotate(ArrowRight(cx - 12, cy, 24, 9), cx, cy, turn[i]), S(Pal::Navy, 0, 0));
        }
    }
    Text(c, wasd ? "W A S D" : "ARROWS", w / 2, h - 24, 20, Pal::Yellow);
}

}  // namespace

void AddInterface(Registry& r)
{
    // ---- Loading screen ----
    r.Add("Loader", "mLoadBar", [](Canvas& c, int) {
        Shape bar = Box(3, 2, W(c) - 6, H(c) - 4, 8);
        c.Paint(bar, S(Pal::Cyan, 1.5f, 0.2f));
        // Diagonal stripes across the bar.
        c.FillWith(Box(5, 4, W(c) - 10, H(c) - 8, 6), [](float x, float y) {
            // Points with the same x + y share a stripe, which makes the bands run diagonally,
            // changing every 8 units. A sum of 20 gives 2, an even number, so white; a sum of 28
            // gives 3, so the blue tint.
            bool stripe = static_cast<int>(std::floor((x + y) / 8.0f)) % 2 == 0;
            return stripe ? WithAlpha(Pal::White, 0.35f) : WithAlpha(Pal::Blue, 0.15f);
        });
    });
    r.Add("Loader", "mLoadBarBack", [](Canvas& c, int) {
        c.Paint(Box(2, 2, W(c) - 4, H(c) - 4, 10), S(Pal::Navy, 2.0f, -0.3f));
    });
    r.Add("Loader", "mLoadPicture", [](Canvas& c, int) {
        float w = W(c), h = H(c);
        c.Paint(Box(4, 4, w - 8, h - 8, 18), S(Pal::Navy, 2.5f, 0.3f));
        // Hills and a little robot face.
        c.Paint(Intersect(Ellipse(w * 0.3f, h * 0.95f, w * 0.4f, h * 0.35f),
                          Box(6, 6, w - 12, h - 12, 16)),
                S(Pal::Green, 2.0f, 0.3f));
        // Half of this ellipse lies below the canvas. Intersecting it with a rounded box set in by
        // 6 trims the hill to the picture's own shape, so the navy border stays visible around it.
        c.Paint(Intersect(Ellipse(w * 0.8f, h, w * 0.35f, h * 0.3f), Box(6, 6, w - 12, h - 12, 16)),
                S(Shade(Pal::Green, 0.8f), 2.0f, 0.3f));
        c.Paint(Box(w / 2 - 26, h * 0.22f, 52, 40, 10), S(Pal::Light, 2.5f, 0.4f));
        Eye(c, w / 2 - 11, h * 0.22f + 18, 7);
        Eye(c, w / 2 + 11, h * 0.22f + 18, 7);
        c.Paint(Capsule(w / 2, h * 0.22f, w / 2, h * 0.22f - 12, 2), S(Pal::Grey, 1.5f));
        c.Paint(Circle(w / 2, h * 0.22f - 14, 4), S(Pal::Red, 1.5f));
        Text(c, "BRINDLEMARK", w / 2, h * 0.72f, 28, Pal::Yellow, Pal::Ink, 3);
    });
    r.Add("Loader", "mFill", White);

    // ---- Control picker ----
    r.Add("Controls", "mArrowKeysChoice", [](Canvas& c, int) { Controls(c, false); });
    r.Add("Controls", "mWasdChoice", [](Canvas& c, int) { Controls(c, true); });
    r.Add("Controls", "mFill", White);

    // ---- Settings dialog ----
    r.Add("FunDialog", "mFrame",
          [](Canvas& c, int) { Frame(c, Pal::Steel, RGB(0x2a3358), 14, 6); });
    r.Add("FunDialog", "mNextArrow", [](Canvas& c, int) {
        c.Paint(ArrowRight(4, H(c) / 2, W(c) - 8, 12), S(Pal::Yellow, 2.0f));
    });
    r.Add("FunDialog", "mOuterFrame", [](Canvas& c, int) {
        float w = W(c), h = H(c);
        // Subtracting the inner box leaves a border 12 wide with a real hole, so whatever lies
        // behind the dialog frame still shows through the middle.
        c.Paint(Subtract(Box(2, 2, w - 4, h - 4, 20), Box(14, 14, w - 28, h - 28, 10)),
                S(Pal::Gold, 2.0f, 0.35f));
        for (float x : {10.0f, w - 10.0f})
            for (float y : {10.0f, h - 10.0f}) c.Paint(Circle(x, y, 5), S(Pal::Light, 1.5f));
    });
    r.Add("FunDialog", "mGroupBox", [](Canvas& c, int) {
        // One corner, mirrored into all four: it is small so that a group of a single row
        // (44 high) still holds two corners one above the other.
        FrameCorner(c, WithAlpha(Pal::Steel, 0.9f), WithAlpha(RGB(0x3d4a7a), 0.85f), 10, 3);
    });
    r.Add("FunDialog", "mRowLine", [](Canvas& c, int) {
        // The left end of a line: it fades in, then runs on at full strength.
        c.FillWith(Box(0, 1, W(c), 2), [&](float x, float) {
            // The strength climbs with x and is capped at 1 from two units before the right end,
            // so the line finishes at its full 0.75. With W(c) = 32, x = 15 gives half of that,
            // 0.375.
            return WithAlpha(Pal::Light, 0.75f * std::min(1.0f, x / (W(c) - 2)));
        });
    });
    r.Add("FunDialog", "mKeyCap", [](Canvas& c, int) {
        // The key name is written on it in white: a deep steel blue keeps it readable.
        KeyCap(c, 2, 2, W(c) - 4, H(c) - 4, Shade(Pal::Steel, 0.7f));
    });
    r.Add("FunDialog", "mTitleBar", [](Canvas& c, int) {
        // The dialog's header band across its top, with the side borders running on from the
        // bottom row down the dialog's sides; the middle below the band stays clear.
        float w = W(c), h = H(c);
        // The side strips start at 40, behind the band that is painted next and reaches down to
        // 64, so their upper ends are hidden. Their height of h + 20 carries them past the bottom
        // edge, so no closing outline appears there.
        for (float x : {2.0f, w - 12.0f})
            c.Paint(Box(x, 40, 10, h + 20, 0), S(Pal::Blue, 2.0f, 0.0f));
        c.Paint(Box(2, 2, w - 4, 62, 18), S(Pal::Blue, 2.5f, 0.4f));
        // The highlight weakens by 0.005 per unit of y and would reach zero at 50. A box reaching
        // further down needs a gentler slope to keep the alpha from going negative.
        c.FillWith(Box(10, 8, w - 20, 22, 10),
                   [](float, float y) { return WithAlpha(Pal::White, 0.25f - y * 0.005f); });
    });
    r.Add("FunDialog", "mSliderKnob", [](Canvas& c, int) {
        // This is the flat groove, 8 high and centred; the round handle is painted by
        // mSliderParts.
        c.Paint(Box(2, H(c) / 2 - 4, W(c) - 4, 8, 4), S(Pal::Dark, 1.5f, -0.3f));
    });
    r.Add("FunDialog", "mTextField", [](Canvas& c, int) {
        c.Paint(Box(2, 2, W(c) - 4, H(c) - 4, 5), S(RGB(0x151a30), 1.5f, -0.2f));
    });
    r.Add("FunDialog", "mButtonFace",
          [](Canvas& c, int) { PanelButton(c, 2, 2, W(c) - 4, H(c) - 4, Pal::Blue); });
    r.Add("FunDialog", "mFill", White);
    r.Add("FunDialog", "mBackArrow", [](Canvas& c, int e) {
        // A non-zero cell darkens both the arrow and the disc, while the geometry stays the same,
        // so switching cells changes only the colours.
        Color face = e ? Shade(Pal::Yellow, 0.75f) : Pal::Yellow;
        MenuDisc(c, e ? Shade(Pal::Blue, 0.7f) : Pal::Blue);
        c.Paint(
            Rotate(ArrowRight(W(c) / 2 - 13, H(c) / 2 - 1, 26, 10), W(c) / 2, H(c) / 2 - 1, 180),
            S(face, 1.8f));
    });
    r.Add("FunDialog", "mCheckbox", [](Canvas& c, int e) {
        c.Paint(Box(3, 3, W(c) - 6, H(c) - 6, 5), S(RGB(0x151a30), 2.0f, -0.2f));
        if (e)
            c.Paint(Union(Capsule(9, 16, 14, 22, 2.5f), Capsule(14, 22, 24, 9, 2.5f)),
                    S(Pal::Lime, 1.5f));
    });
    r.Add("FunDialog", "mDoneButton", [](Canvas& c, int e) {
        // In the second cell the top edge moves down by 3 and the height shrinks by 3, so the
        // bottom edge stays put and the button looks pushed in. The label has to move by the same
        // amount to stay on the face.
        float dy = e ? 3.0f : 0.0f;
        PanelButton(c, 2, 2 + dy, W(c) - 4, H(c) - 4 - dy,
                    e ? Shade(Pal::Green, 0.75f) : Pal::Green);
        Text(c, "DONE", W(c) / 2, H(c) / 2 - 1 + dy, 18, Pal::White);
    });
    r.Add("FunDialog", "mSliderParts", [](Canvas& c, int e) {
        c.Paint(Circle(W(c) / 2, H(c) / 2, W(c) / 2 - 3),
                S(e ? Pal::Yellow : Pal::Light, 2.0f, 0.45f));
    });

    // ---- Play sheet: frames, buttons, hearts, menus ----
    r.Add("Play", "mPanelBorder",
          [](Canvas& c, int) { Frame(c, Pal::Steel, RGB(0x232b4d), 12, 5); });
    r.Add("Play", "mPopupBorder",
          [](Canvas& c, int) { Frame(c, Pal::Gold, RGB(0x3b2a52), 12, 5); });
    r.Add("Play", "mMarkupBorder",
          [](Canvas& c, int) { FrameCorner(c, Pal::Light, RGB(0x1d2440), 8, 3); });
    r.Add("Play", "mMsgButtonFirst",
          [](Canvas& c, int) { PanelButton(c, 2, 2, W(c) - 4, H(c) - 4, Pal::Green); });
    r.Add("Play", "mMsgButtonSecond",
          [](Canvas& c, int) { PanelButton(c, 2, 2, W(c) - 4, H(c) - 4, Pal::Red); });
    r.Add("Play", "mMsgButtonSingle",
          [](Canvas& c, int) { PanelButton(c, 2, 2, W(c) - 4, H(c) - 4, Pal::Blue); });
    r.Add("Play", "mPauseResume", [](Canvas& c, int) {
        // The disc comes before the icon here and in the menu buttons that follow, because it
        // would otherwise paint over the symbol.
        MenuDisc(c, Pal::Green);
        Icon(c, 0);
    });
    r.Add("Play", "mPauseMap", [](Canvas& c, int) {
        MenuDisc(c, Pal::Teal);
        Icon(c, 1);
    });
    r.Add("Play", "mPauseLeave", [](Canvas& c, int) {
        MenuDisc(c, Pal::Red);
        Icon(c, 2);
    });
    r.Add("Play", "mPauseSettings", [](Canvas& c, int) {
        MenuDisc(c, Pal::Steel);
        Icon(c, 3);
    });
    r.Add("Play", "mPauseRestart", [](Canvas& c, int) {
        MenuDisc(c, Pal::Orange);
        Icon(c, 4);
    });
    r.Add("Play", "mSparePause", [](Canvas& c, int) {
        MenuDisc(c, Pal::Purple);
        Icon(c, 6);
    });
    r.Add("Play", "mMenuButton", [](Canvas& c, int) {
        MenuDisc(c, Pal::Steel);
        Icon(c, 5);
    });
    // Static storage lets the painters below use the array without capturing it, and keeps it
    // alive after AddInterface returns, when they may still be called.
    static const Color spareFaces[4] = {Pal::Blue, Pal::Teal, Pal::Purple, Pal::Steel};
    for (int i = 1; i <= 20; i++)
        r.Add("Play", "mSpareMenu" + std::to_string(i), [i](Canvas& c, int) {
            MenuDisc(c, spareFaces[i % 4]);
            // i runs from 1 to 20, so this picks icons 7 to 26, one per sprite. Raising the loop's
            // limit without adding cases to Icon would only repeat its default ring.
            Icon(c, 6 + i);
        });
    r.Add("Play", "mBrowserIconA", [](Canvas& c, int) {
        MenuDisc(c, Pal::Blue);
        Icon(c, 26);
    });
    r.Add("Play", "mBrowserIconB", [](Canvas& c, int) {
        MenuDisc(c, Pal::Teal);
        Icon(c, 19);
    });
    r.Add("Play", "mBrowserIconC", [](Canvas& c, int) {
        MenuDisc(c, Pal::Teal);
        Icon(c, 20);
    });
    r.Add("Play", "mBrowserIconD", [](Canvas& c, int) {
        MenuDisc(c, Pal::Orange);
        Icon(c, 4);
    });
    r.Add("Play", "mSpareBrowser", [](Canvas& c, int) {
        MenuDisc(c, Pal::Steel);
        Icon(c, 23);
    });
    r.Add("Play", "mSpareBrowser2", [](Canvas& c, int) {
        MenuDisc(c, Pal::Steel);
        Icon(c, 6);
    });

    r.Add("Play", "mTouchJump", [](Canvas& c, int) { TouchButton(c, Pal::Green, 0); });
    r.Add("Play", "mTouchRocket", [](Canvas& c, int) { TouchButton(c, Pal::Orange, 1); });
    r.Add("Play", "mTouchRocketUp", [](Canvas& c, int) { TouchButton(c, Pal::Purple, 2); });
    r.Add("Play", "mTouchShoot", [](Canvas& c, int) { TouchButton(c, Pal::Red, 3); });
    r.Add("Play", "mSpareControls1", [](Canvas& c, int) { TouchButton(c, Pal::Teal, 4); });
    r.Add("Play", "mSpareControls2", [](Canvas& c, int) { TouchButton(c, Pal::Steel, 5); });
    r.Add("Play", "mTouchPad", [](Canvas& c, int) { Pad(c); });
    r.Add("Play", "mControlsBackdrop", [](Canvas& c, int) {
        float w = W(c), h = H(c);
        // A phone held sideways, its screen dim.
        c.Paint(Box(3, 3, w - 6, h - 6, 16), S(Pal::Dark, 2.5f, 0.3f));
        c.Paint(Box(20, 10, w - 40, h - 20, 4), S(RGB(0x1b2f4a), 1.5f, -0.2f));
        // The button sits in the left margin between the case edge at 3 and the screen at 20.
        c.Paint(Circle(11, h / 2, 3.5f), S(Pal::Grey, 1.0f));
    });

    r.Add("Play", "mHeartFull", [](Canvas& c, int) {
        c.Paint(Heart(W(c) / 2, H(c) / 2 + 1, W(c) - 6), S(Pal::Red, 2.0f, 0.5f));
    });
    r.Add("Play", "mHeartEmpty", [](Canvas& c, int) {
        // Size and position match mHeartFull exactly, so swapping one for the other doesn't make
        // the heart jump. Change them together.
        c.Paint(Heart(W(c) / 2, H(c) / 2 + 1, W(c) - 6), S(RGB(0x3a3550), 2.0f, 0.2f));
    });
    r.Add("Play", "mSpareHeart", [](Canvas& c, int) {
        c.Paint(Heart(W(c) / 2, H(c) / 2 + 1, W(c) - 6), S(RGB(0x3a3550), 2.0f, 0.2f));
        // The dark heart is painted whole first, then the left half is covered in red. The clip
        // box ends at the same W(c) / 2 the heart is centred on, so the split falls in the middle.
        c.Paint(Intersect(Heart(W(c) / 2, H(c) / 2 + 1, W(c) - 6), Box(0, 0, W(c) / 2, H(c))),
                S(Pal::Red, 0, 0.5f));
    });

    r.Add("Play", "mWipeB", [](Canvas& c, int) { c.Fill(Box(0, 0, W(c), H(c)), RGB(0x121024)); });
    r.Add("Play", "mWipeA", [](Canvas& c, int) {
        // A white rounded square: the transition tints it per cell.
        c.Fill(Box(3, 3, W(c) - 6, H(c) - 6, 8), Pal::White);
        // The slightly darker square is set in 5 further on each side, which leaves a lighter rim
        // round the cell.
        c.Fill(Box(8, 8, W(c) - 16, H(c) - 16, 5), Shade(Pal::White, 0.85f));
    });
    r.Add("Play", "mSpareWipe",
          [](Canvas& c, int) { c.Fill(Circle(W(c) / 2, H(c) / 2, W(c) / 2 - 2), Pal::White); });

    r.Add("Play", "mWinBanner", [](Canvas& c, int) {
        float w = W(c), h = H(c);
        // Ribbon ends behind the banner.
        c.Paint(Polygon({4, 18, 40, 18, 40, h - 6, 4, h - 6, 16, (18 + h - 6) / 2}),
                S(Shade(Pal::Red, 0.7f), 2.0f));
        // This is the left ribbon end mirrored, with each x replaced by w - x. The notch lies
        // halfway between 18 and h - 6: for h = 80 it is at 46.
        c.Paint(
            Polygon({w - 4, 18, w - 40, 18, w - 40, h - 6, w - 4, h - 6, w - 16, (18 + h - 6) / 2}),
            S(Shade(Pal::Red, 0.7f), 2.0f));
        // The banner starts at 24 while the ribbon ends run to 40, so 16 units of each are tucked
        // behind it. Painting it earlier would put the ribbons in front.
        c.Paint(Box(24, 6, w - 48, h - 20, 6), S(Pal::Red, 2.5f, 0.4f));
        Text(c, "YOU WIN!", w / 2, h / 2 - 7, 30, Pal::Yellow, Pal::Ink, 3);
    });
    r.Add("Play", "mFill", White);
}

// This one stands apart from the registry: it takes no cell index and is called directly with a
// canvas. The face scales with the canvas, but the inset of 2 and the corner sizes are fixed, so
// they weigh more on a small icon.
void PaintIcon(Canvas& c)
{
    // The robot's face on a rounded square.
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Paint(Box(2, 2, w - 4, h - 4, 14), S(Pal::Navy, 2.0f, 0.3f));
    c.Paint(Box(w * 0.18f, h * 0.3f, w * 0.64f, h * 0.5f, 10), S(Pal::Light, 2.5f, 0.4f));
    Eye(c, w * 0.37f, h * 0.54f, w * 0.1f, 0.3f, 0);
    Eye(c, w * 0.63f, h * 0.54f, w * 0.1f, 0.3f, 0);
    c.Paint(Capsule(w / 2, h * 0.3f, w / 2, h * 0.16f, 2), S(Pal::Grey, 1.5f));
    // The ball is painted after the stem and centred at 0.14 h, just above the stem's end at 0.16
    // h, so it covers that end.
    c.Paint(Circle(w / 2, h * 0.14f, w * 0.06f), S(Pal::Red, 1.5f));
}

}  // namespace ArtPainters
