// Monsters and bosses. Arrays named by an energy level (0 to 3) share one
// design whose colour heats up and which grows sparks with each level.
#include <cmath>
#include <numbers>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

// Energy level of an array member from its name's trailing digit.
int EnergyOf(std::string const& name)
{
    // Reads only the last character, so the name must not be empty. "mBoss3" gives 3, while
    // "mRedGuy" ends in a letter and "mBlueGuy0" in a zero, and both give 0. A trailing 4 to 9
    // also counts as level 0.
    char last = name.back();
    return (last >= '1' && last <= '3') ? last - '0' : 0;
}

// Little charge sparks on a monster, one pair per energy level.
void Sparks(Canvas& c, float cx, float cy, float radius, int energy)
{
    // The pairs are added in a fixed order, so a spark keeps its place as the level rises and the
    // new pair continues round the circle.
    for (int i = 0; i < energy * 2; i++)
    {
        // Angles start at -140 degrees and go up by 45. Level 1 gives -140 and -95, level 2 adds
        // -50 and -5, level 3 adds 40 and 85. With y growing downwards, the row starts at the
        // upper left and runs over the top and down the right side.
        float a = (-140.0f + 45.0f * i) * std::numbers::pi_v<float> / 180.0f;
        c.Paint(
            Star(cx + radius * std::cos(a), cy + radius * std::sin(a), 3.2f, 1.4f, 4, 45.0f * i),
            S(Pal::Yellow, 1.0f, 0.1f));
    }
}

// A droplet with its tip up. The point (cx, cy) is neither the tip nor the middle: for r = 6 the
// shape runs from 10.8 above cy to 7.8 below it.
void Drop(Canvas& c, float cx, float cy, float r, Color col)
{
    // The triangle's base corners lie 0.85r to each side at height cy, where the circle is still
    // about 0.95r wide, so they stay inside it and the union has no notches. The floor of 1.2 in
    // the style applies up to r = 4.8, which covers the small drops of Drip.
    c.Paint(Union(Circle(cx, cy + r * 0.3f, r),
                  Polygon({cx - r * 0.85f, cy, cx, cy - r * 1.8f, cx + r * 0.85f, cy})),
            S(col, std::max(1.2f, r * 0.25f), 0.45f));
    c.Fill(Ellipse(cx - r * 0.35f, cy + r * 0.05f, r * 0.2f, r * 0.3f),
           WithAlpha(Pal::White, 0.7f));
}

// ---- Blue guy: a winged eyeball critter ----
const Color kBlueGuy = RGB(0x3f8ee8);

// Wings go down first so that the body, painted later, covers their inner ends. The eye white is
// left without a pupil; mEye below paints a pupil on its own.
void BlueGuy(Canvas& c, int energy, int frame)
{
    Color body = EnergyTint(kBlueGuy, energy);
    float cx = CX(c), cy = CY(c);
    static const float flap[4] = {-35, -5, 25, -5};
    // The mask wraps any frame number into the table, and the repeated -5 makes the flap pass
    // through the middle on the way up and on the way down.
    float a = flap[frame & 3];
    for (int side : {-1, 1})
    {
        Shape wing = Ellipse(cx + side * 15, cy - 2, 8, 4.5f);
        // Multiplying the angle by side turns the two wings in opposite directions about their own
        // shoulders, which keeps the pair mirrored.
        c.Paint(Rotate(wing, cx + side * 8, cy, side * a),
                S(Mix(Pal::White, Pal::Cyan, 0.3f), 1.5f, 0.3f));
    }
    c.Paint(Circle(cx, cy + 1, 12), S(body, 2.0f, 0.45f));
    c.Paint(Circle(cx, cy + 1, 6.5f), S(Pal::White, 1.2f, 0.1f));
    c.Paint(Box(cx - 6, cy + 12, 4, 4, 1.5f), S(Shade(body, 0.7f), 1.2f));
    c.Paint(Box(cx + 2, cy + 12, 4, 4, 1.5f), S(Shade(body, 0.7f), 1.2f));
    Sparks(c, cx, cy + 1, 14, energy);
}

// ---- Red guy: a round walker in six parts (eyes, legs, hips, body) ----
const Color kRedGuy = RGB(0xe34b3c);

// The parts share one centre and keep their offsets from it, so they fit together when laid over
// each other at one origin. The body is the default case, so any part number from 5 upwards paints
// it, and it has a mouth but no eyes.
void RedGuyPart(Canvas& c, int energy, int part)
{
    // The share of tinted purple is 0 at level 0, then 0.4, 0.6 and 0.8 for levels 1 to 3. At
    // level 0 the red is mixed with itself and stays as it is.
    Color body = Mix(kRedGuy, energy ? EnergyTint(Pal::Purple, energy) : kRedGuy,
                     0.2f * energy + (energy ? 0.2f : 0));
    float cx = CX(c), cy = CY(c);
    switch (part)
    {
    case 0: Eye(c, cx + 0, cy - 4, 3.8f, 0.6f, 0); break;
    case 1: Eye(c, cx + 8, cy - 4, 3.8f, 0.6f, 0); break;
    case 2: c.Paint(Ellipse(cx - 5, cy + 14, 5, 3.5f), S(Shade(body, 0.6f), 1.8f, 0.2f)); break;
    case 3: c.Paint(Ellipse(cx, cy + 8, 9, 5), S(Shade(body, 0.8f), 1.8f, 0.2f)); break;
    // This leg is shaded darker than the one in case 2, which keeps the two apart although their
    // shapes are equal.
    case 4: c.Paint(Ellipse(cx + 5, cy + 14, 5, 3.5f), S(Shade(body, 0.5f), 1.8f, 0.2f)); break;
    default:
        c.Paint(Circle(cx + 1, cy - 2, 12), S(body, 2.0f, 0.45f));
        c.Paint(Polygon({cx - 6, cy - 13, cx - 2, cy - 19, cx + 1, cy - 13}), S(body, 1.5f));
        c.Paint(Polygon({cx + 2, cy - 13, cx + 7, cy - 18, cx + 8, cy - 12}), S(body, 1.5f));
        c.Fill(Box(cx + 1, cy + 4, 9, 2, 1), Pal::Ink);
        Sparks(c, cx + 1, cy - 2, 13, energy);
        break;
    }
}

// ---- Drip: a slime hanging from the ceiling, forming a drop ----
const Color kDrip = RGB(0x8fd64a);

// Positions are measured from a fixed top near the canvas edge rather than from the centre, so the
// slime stays attached above while its lower end sinks with the frame.
void Drip(Canvas& c, int energy, int frame)
{
    Color body = EnergyTint(kDrip, energy);
    float cx = CX(c), top = 2;
    float stretch = frame * 2.2f;
    // The ellipse's centre moves by 0.3 and its half height grows by 0.4 of the stretch, so the
    // bottom sinks by 0.7 of it while the top stays hidden in the box. In frame 3 the stretch is
    // 6.6 and the bottom lies 26.6 below top.
    Shape blob = Union(Box(cx - 13, top, 26, 8, 3),
                       Ellipse(cx, top + 12 + stretch * 0.3f, 12, 10 + stretch * 0.4f));
    c.Paint(blob, S(body, 2.0f, 0.4f));
    Eye(c, cx - 5, top + 11, 3.5f, 0, 0.4f);
    Eye(c, cx + 5, top + 11, 3.5f, 0, 0.4f);
    // Frame 0 has no drop. In frame 1 the blob ends about 23.5 below top and the drop's tip starts
    // at about 24.4, so it hangs just clear. Changing the stretch or the drop's size moves that
    // gap.
    if (frame > 0)
        Drop(c, cx, top + 26 + stretch, 1.5f + frame * 0.6f, Mix(body, Pal::Yellow, 0.3f));
    Sparks(c, cx, top + 12, 13, energy);
}

// ---- Buzzoid: a flying bug ----
const Color kBuzzoid = RGB(0xe0b13a);

// The bug faces left, with its head at cx - 6 and its tail point at cx + 15. There are only two
// wing poses: frame 0 and any other frame.
void Buzzoid(Canvas& c, int energy, int frame)
{
    Color body = EnergyTint(kBuzzoid, energy);
    float cx = CX(c), cy = CY(c) + 2;
    float wing = frame ? 30.0f : -20.0f;
    c.Paint(Rotate(Ellipse(cx + 2, cy - 8, 6, 4), cx + 2, cy - 4, wing),
            S(WithAlpha(Pal::White, 0.85f), 1.2f, 0.2f));
    c.Paint(Ellipse(cx + 4, cy, 8, 6), S(Pal::Ink, 1.5f, 0.3f));
    // The stripes end 3 to either side of the abdomen's centre at cx + 4. There the ellipse is
    // still about 5.6 high each way, so stripes reaching 5 do not stick out.
    for (int i = 0; i < 2; i++) c.Fill(Box(cx + 1 + i * 4, cy - 5, 2, 10), body);
    c.Paint(Circle(cx - 6, cy - 1, 5.5f), S(body, 1.8f, 0.45f));
    Eye(c, cx - 8, cy - 2, 2.5f, -0.6f, 0);
    c.Paint(Polygon({cx + 11, cy - 1, cx + 15, cy, cx + 11, cy + 1.5f}), S(Pal::Ink, 0.8f));
    Sparks(c, cx, cy, 10, energy);
}

// ---- Phage: a virus on legs ----
void Phage(Canvas& c, int frame)
{
    float cx = CX(c), cy = CY(c) - 4;
    // Only the knees and feet move; the hips stay put. The knee goes from 8 to 11 and the foot
    // from 12 to 15 away from the middle.
    float spread = frame ? 3.0f : 0.0f;
    for (int side : {-1, 1})
    {
        c.Paint(Capsule(cx, cy + 8, cx + side * (8 + spread), cy + 16, 1.3f), S(Pal::Grey, 1.2f));
        c.Paint(
            Capsule(cx + side * (8 + spread), cy + 16, cx + side * (12 + spread), cy + 22, 1.3f),
            S(Pal::Grey, 1.2f));
    }
    // Painted after the legs so that it covers the place where both start, at cy + 8.
    c.Paint(Box(cx - 2.5f, cy + 2, 5, 10, 1.5f), S(Pal::Light, 1.5f));
    c.Paint(Regular(cx, cy - 5, 10, 6, 0), S(Pal::Purple, 2.0f, 0.45f));
    Eye(c, cx - 3.5f, cy - 5, 2.8f, 0, 0.2f, Pal::Red);
    Eye(c, cx + 3.5f, cy - 5, 2.8f, 0, 0.2f, Pal::Red);
}

// ---- Greenguy: a plant on a column ----
const Color kLeaf = RGB(0x4cb84a);

// ---- Wumble: the furry goal creature ----
const Color kWumble = RGB(0xf2a0c8);

// Paints either the whole creature without its tail or only the two lids. WumbleTail uses the same
// centre, 5 below the canvas middle, so a change to that offset has to be made in both.
void WumbleBody(Canvas& c, bool closedEyes)
{
    float cx = CX(c), cy = CY(c) + 5;
    if (!closedEyes)
    {
        c.Paint(Ellipse(cx, cy + 2, 12, 15), S(kWumble, 2.2f, 0.4f));
        c.Paint(Ellipse(cx - 8, cy - 13, 3.5f, 6), S(kWumble, 1.8f));
        c.Paint(Ellipse(cx + 8, cy - 13, 3.5f, 6), S(kWumble, 1.8f));
        c.Paint(Ellipse(cx, cy + 6, 7, 8), S(Mix(kWumble, Pal::White, 0.5f), 0, 0.1f));
        c.Paint(Box(cx - 9, cy + 15, 7, 4, 2), S(Shade(kWumble, 0.8f), 1.5f));
        c.Paint(Box(cx + 2, cy + 15, 7, 4, 2), S(Shade(kWumble, 0.8f), 1.5f));
        Eye(c, cx - 4.5f, cy - 5, 3.5f, 0, 0.2f);
        Eye(c, cx + 4.5f, cy - 5, 3.5f, 0, 0.2f);
        // Keeping only the part of the ring below cy leaves its lower arc, which reads as a smile.
        c.Fill(Intersect(Ring(cx, cy - 1, 3, 1.2f), Box(cx - 4, cy, 8, 4)), Pal::Ink);
    }
    else
    {
        // The eyelids alone, over the open eyes.
        for (float ex : {cx - 4.5f, cx + 4.5f})
        {
            // The lid has the eye's centre but a radius of 4.2 against 3.5, so it hides the eye
            // completely. Moving the eyes in the other branch means moving these too.
            c.Paint(Circle(ex, cy - 5, 4.2f), S(kWumble, 1.0f, 0.2f));
            ClosedEye(c, ex, cy - 5, 3.0f);
        }
    }
}

// Paints the tail alone, so a caller that wants a body paints it separately. The frame must not be
// negative, since it picks a table entry by remainder.
void WumbleTail(Canvas& c, int frame, Color col)
{
    float cx = CX(c), cy = CY(c) + 5;
    static const float swing[3] = {-25, 0, 25};
    Shape tail = Union(Capsule(cx + 10, cy + 10, cx + 18, cy + 2, 2.5f), Circle(cx + 19, cy, 4.5f));
    // The pivot is the tail's root, so the root stays fixed on the body while the tip swings.
    c.Paint(Rotate(tail, cx + 10, cy + 10, swing[frame % 3]), S(col, 1.8f, 0.35f));
}

// ---- Blue boss (eyes at fixed anchor points of the body) ----
const float kBossEyes[11][2] = {{-20.2f, -45.8f}, {45.9f, 17.4f},  {-46.7f, 14.2f}, {1.2f, -38.3f},
                                {-23.9f, -24.0f}, {-49.4f, -9.1f}, {-25.7f, 6.0f},  {25.6f, -22.1f},
                                {49.6f, -4.8f},   {24.5f, 8.2f},   {-0.3f, -8.1f}};
const Color kBoss = RGB(0x3d6fd8);

// Ties size to the order of kBossEyes: the first three entries are the small eyes. Moving an entry
// across that border changes the size of its socket and of its mark in mBossEyeMap.
float BossEyeRadius(int i)
{
    return i < 3 ? 6.0f : 9.0f;
}

void BossPart(Canvas& c, int energy, int part)
{
    Color body = EnergyTint(kBoss, energy);
    float ox = CX(c), oy = CY(c);  // the boss's drawing origin
    // Part 0 is the body with empty sockets, 1 and 2 are the large and small eyelids, 3 is a drop,
    // 4 a clump of three circles, and 5 to 7 are the walk frames.
    switch (part)
    {
    case 0:
    {
        // The body is drawn 36 lower than the eyes' origin: everything here is
        // placed 36 up so that the sockets meet the eye anchors.
        float by = oy - 36;
        // The box is as wide as the ellipse and starts at its widest line, so it fills out the
        // lower corners. The ellipse still reaches 8 below the box in the middle.
        Shape dome = Union(Ellipse(ox, by - 14, 60, 48), Box(ox - 60, by - 14, 120, 40, 14));
        c.Paint(dome, S(body, 2.5f, 0.4f));
        c.Fill(Ellipse(ox, by + 14, 48, 10), WithAlpha(Shade(body, 0.7f), 0.8f));
        for (int i = 0; i < 11; i++)
        {
            float ex = ox + kBossEyes[i][0], ey = by + kBossEyes[i][1];
            c.Paint(Circle(ex, ey, BossEyeRadius(i)), S(Pal::White, 1.8f, 0.15f));
        }
        Sparks(c, ox, by - 10, 58, energy);
        break;
    }
    case 1:
    case 2:
    {
        // Indices 5 and 0 merely stand for one large and one small eye, which gives lids of radius
        // 9 and 6 that follow any change in BossEyeRadius.
        float r = part == 1 ? BossEyeRadius(5) : BossEyeRadius(0);
        c.Paint(Circle(ox, oy, r), S(Shade(body, 0.85f), 1.8f, 0.2f));
        ClosedEye(c, ox, oy, r * 0.7f);
        break;
    }
    case 3: Drop(c, ox, oy, 6, body); break;
    case 4:
        c.Paint(Union(Circle(ox - 4, oy, 6),
                      Union(Circle(ox + 4, oy + 1, 5), Circle(ox, oy - 4, 4.5f))),
                S(body, 1.8f, 0.4f));
        break;
    default:
    {
        // Walk frames: four stubby legs under the body, stepping.
        int f = part - 5;
        static const float step[3] = {-3, 0, 3};
        // Parts 5, 6 and 7 give shifts of -3, 0 and 3.
        float s = step[f % 3];
        float legY = oy + 24;
        for (int i = 0; i < 4; i++)
        {
            // Leg centres are 30 apart, from -45 to 45. Odd and even legs shift in opposite
            // directions, so neighbours step against each other.
            float lx = ox - 45 + i * 30 + ((i % 2) ? s : -s);
            // In part 5 the odd legs are raised by 4, in part 7 the even ones, and in part 6 all
            // four stand. The leg and its foot both subtract the lift, which keeps them joined.
            float lift = ((i % 2) ? (f == 0 ? 4.0f : 0.0f) : (f == 2 ? 4.0f : 0.0f));
            c.Paint(Box(lx - 8, legY - 6 - lift, 16, 18, 6), S(Shade(body, 0.75f), 2.2f, 0.3f));
            c.Paint(Box(lx - 10, legY + 8 - lift, 20, 7, 3), S(Pal::Dark, 2.0f, 0.3f));
        }
        break;
    }
    }
}

// ---- Red boss, drawn from eight parts ----
const Color kRedBoss = RGB(0xd8362f);

void RedBossPart(Canvas& c, int energy, int part)
{
    // The same scheme as the red guy but weaker: the purple share is 0.27, 0.39 and 0.51 for
    // levels 1 to 3.
    Color body = Mix(kRedBoss, energy ? EnergyTint(Pal::Purple, energy) : kRedBoss,
                     energy ? 0.15f + 0.12f * energy : 0);
    float ox = CX(c), oy = CY(c);  // the drawing origin: the ground under the boss
    // The face, body, foot and crest are placed upwards from the ground point, so they line up at
    // one shared origin. The drop and the egg are centred on the origin instead and can be placed
    // by themselves.
    switch (part)
    {
    case 0: Eye(c, ox - 4, oy - 52, 9, 0.6f, 0.1f); break;
    case 1: Eye(c, ox + 22, oy - 52, 9, 0.6f, 0.1f); break;
    case 2:  // the mouth opened while an egg is coming
        c.Paint(Ellipse(ox + 10, oy - 28, 12, 9), S(RGB(0x5a1020), 2.0f, 0.1f));
        c.Fill(Ellipse(ox + 10, oy - 24, 6, 3), Pal::Pink);
        break;
    case 3:
        c.Paint(Ellipse(ox, oy - 42, 48, 38), S(body, 2.5f, 0.4f));
        c.Fill(Ellipse(ox - 4, oy - 26, 32, 14), WithAlpha(Mix(body, Pal::White, 0.35f), 0.8f));
        Sparks(c, ox, oy - 42, 46, energy);
        break;
    case 4:  // a foot
        c.Paint(Box(ox - 11, oy - 12, 22, 13, 6), S(Shade(body, 0.55f), 2.2f, 0.3f));
        break;
    case 5:  // the crest on top
        // The outer corners and the notches lie within the body's outline, so no gap shows between
        // crest and body. The middle tip rises 8 above the body's top at oy - 80.
        c.Paint(Polygon({ox - 28, oy - 70, ox - 20, oy - 86, ox - 10, oy - 74, ox, oy - 88, ox + 10,
                         oy - 74, ox + 20, oy - 86, ox + 28, oy - 70}),
                S(Pal::Gold, 2.2f, 0.4f));
        break;
    case 6: Drop(c, ox, oy, 6, body); break;
    default:  // the egg
        c.Paint(Ellipse(ox, oy, 9, 11), S(Mix(Pal::White, body, 0.15f), 2.0f, 0.4f));
        c.Fill(Circle(ox - 3, oy + 2, 2.2f), WithAlpha(body, 0.9f));
        c.Fill(Circle(ox + 3, oy - 4, 1.8f), WithAlpha(body, 0.9f));
        c.Fill(Circle(ox + 2, oy + 5, 1.5f), WithAlpha(body, 0.9f));
        break;
    }
}

// ---- Drip boss: a floating ball with seven eyes on stalks ----
const float kDripEyes[7][2] = {{-2.3f, -61.8f}, {-45.9f, -42.6f}, {43.0f, -43.2f}, {50.2f, 4.6f},
                               {-57.2f, 4.6f},  {-38.3f, 39.7f},  {32.8f, 42.7f}};
const Color kDripBoss = RGB(0x7fcf3a);

// Part 0 is the ball without eyes, 1 an eyelid, 2 a drop, and 3 to 9 are the seven stalks with
// their eyes. A part above 9 would index past kDripEyes.
void DripBossPart(Canvas& c, int energy, int part)
{
    Color body = EnergyTint(kDripBoss, energy);
    float ox = CX(c), oy = CY(c);
    if (part == 0)
    {
        c.Paint(Circle(ox, oy, 40), S(body, 2.5f, 0.45f));
        // Clipping the ring to the box keeps only its lower arc as the mouth.
        c.Fill(Intersect(Ring(ox, oy + 4, 18, 4), Box(ox - 20, oy + 8, 40, 20)), Pal::Ink);
        // Five spots 10 apart, with the second and fourth raised by 3. The outer two sit on the
        // rim, since at 20 from the middle the ball ends about 34.6 below its centre.
        for (int i = 0; i < 5; i++)
            c.Fill(Circle(ox - 20 + i * 10, oy + 34 - (i % 2) * 3, 2.5f),
                   Mix(body, Pal::Yellow, 0.4f));
        Sparks(c, ox, oy, 36, energy);
    }
    else if (part == 1)
    {
        c.Paint(Circle(ox, oy, 8.5f), S(Shade(body, 0.85f), 1.8f, 0.2f));
        ClosedEye(c, ox, oy, 6);
    }
    else if (part == 2)
        Drop(c, ox, oy, 6, Mix(body, Pal::Yellow, 0.3f));
    else
    {
        int i = part - 3;
        float ex = ox + kDripEyes[i][0], ey = oy + kDripEyes[i][1];
        // A stalk from the ball's edge out to the eye.
        float dx = kDripEyes[i][0], dy = kDripEyes[i][1], len = std::sqrt(dx * dx + dy * dy);
        // Dividing by the length gives a direction, and the stalk starts 30 along it, which is 10
        // inside the ball's radius of 40. For the anchor (50.2, 4.6) the length is about 50.4 and
        // the start about (29.9, 2.7). An anchor must not be (0, 0), and one nearer than 30 would
        // turn its stalk inwards.
        c.Paint(Capsule(ox + dx / len * 30, oy + dy / len * 30, ex, ey, 3.5f),
                S(Shade(body, 0.85f), 1.8f, 0.3f));
        // Painted after the stalk to cover its end. The pupil is not part of it; mDripBossEye
        // paints one.
        c.Paint(Circle(ex, ey, 8.5f), S(Pal::White, 1.8f, 0.15f));
    }
}

}  // namespace

// Ties each array name to a painter that gets a canvas and an element index. What the index means
// depends on the painter: an animation frame, a body part, an energy level or a colour.
void AddMonsters(Registry& r)
{
    for (char const* name : {"mBlueGuy0", "mBlueGuy1", "mBlueGuy2", "mBlueGuy3"})
    {
        int energy = EnergyOf(name);
        // The energy is captured by value because the local variable ends with each pass of the
        // loop. The level is therefore fixed per array, and only the element index varies from
        // call to call.
        r.Add("Play", name, [energy](Canvas& c, int e) { BlueGuy(c, energy, e); });
    }
    r.Add("Play", "mBlueGuyBlink", [](Canvas& c, int e) {
        // Here the element index is the energy level, so each lid matches the body tint of that
        // level. Its radius of 4.8 covers the pupil of 3.8 from mEye.
        c.Paint(Circle(CX(c), CY(c), 4.8f), S(EnergyTint(kBlueGuy, e), 1.0f, 0.2f));
        ClosedEye(c, CX(c), CY(c), 3.5f);
    });
    r.Add("Play", "mEye", [](Canvas& c, int) {
        c.Fill(Circle(CX(c), CY(c), 3.8f), Pal::Ink);
        c.Fill(Circle(CX(c) - 1.3f, CY(c) - 1.3f, 1.3f), Pal::White);
    });
    r.Add("Play", "mDripBossEye", [](Canvas& c, int) {
        c.Fill(Circle(CX(c), CY(c), 4.5f), RGB(0x3a1020));
        c.Fill(Circle(CX(c) - 1.5f, CY(c) - 1.5f, 1.5f), Pal::White);
    });
    for (char const* name : {"mRedGuy", "mRedGuy1", "mRedGuy2", "mRedGuy3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { RedGuyPart(c, energy, e); });
    }
    for (char const* name : {"mDrip", "mDrip1", "mDrip2", "mDrip3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { Drip(c, energy, e); });
    }
    for (char const* name : {"mBuzzoid", "mBuzzoid1", "mBuzzoid2", "mBuzzoid3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { Buzzoid(c, energy, e); });
    }
    r.Add("Play", "mSpareBuzzoidSet", [](Canvas& c, int e) {
        // A sleeping buzzoid, wings folded.
        Buzzoid(c, 0, e);
        // Buzzoid shifts its centre down by 2 and puts the eye 2 above that, so the eye is at
        // CY(c) and this lid lies right over it. The lid must come after the Buzzoid call.
        c.Paint(Circle(CX(c) - 8, CY(c), 3.2f), S(kBuzzoid, 0.8f));
        ClosedEye(c, CX(c) - 8, CY(c), 2.2f);
    });
    r.Add("Play", "mPhage", [](Canvas& c, int e) { Phage(c, e); });
    r.Add("Play", "mSparePhageSet", [](Canvas& c, int e) {
        Phage(c, e);
        c.Paint(Star(CX(c) + 10, CY(c) - 14, 4, 1.8f, 4), S(Pal::Yellow, 1.0f));
    });
    for (char const* name : {"mBoss", "mBoss1", "mBoss2", "mBoss3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { BossPart(c, energy, e); });
    }
    // Element 0 becomes part 0, the body, and elements 1 to 3 become parts 5 to 7, skipping the
    // lids, the drop and the clump.
    r.Add("Play", "mSpareBossSet", [](Canvas& c, int e) {
        // The boss's walk frames at rest, in grey: a statue of the boss.
        BossPart(c, 0, e == 0 ? 0 : 4 + e);
        // Runs after the painting because it recolours what is already there. Each colour becomes
        // the mean of its channels with blue raised by 5 percent for a cool grey; alpha is kept,
        // and fully transparent pixels pass through unchanged.
        c.Map([](int, int, Color p) {
            float g = (p.r + p.g + p.b) / 3;
            return p.a > 0 ? Color{g, g, g * 1.05f, p.a} : p;
        });
    });
    r.Add("Play", "mBossEyeMap", [](Canvas& c, int) {
        // Where the boss's eleven eyes sit, over a faint body outline.
        c.Paint(Ellipse(CX(c), CY(c) - 6, 58, 50), S(WithAlpha(kBoss, 0.35f), 1.5f, 0));
        for (int i = 0; i < 11; i++)
            c.Paint(Circle(CX(c) + kBossEyes[i][0], CY(c) + kBossEyes[i][1], BossEyeRadius(i)),
                    S(Pal::White, 1.5f, 0.1f));
    });
    for (char const* name : {"mRedBoss", "mRedBoss1", "mRedBoss2", "mRedBoss3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { RedBossPart(c, energy, e); });
    }
    for (char const* name : {"mDripBoss", "mDripBoss1", "mDripBoss2", "mDripBoss3"})
    {
        int energy = EnergyOf(name);
        r.Add("Play", name, [energy](Canvas& c, int e) { DripBossPart(c, energy, e); });
    }
    // Shows one eye per element, unlike mBossEyeMap, which shows all of them at once. The index
    // goes straight into kDripEyes, so it must be 0 to 6.
    r.Add("Play", "mDripBossEyeMap", [](Canvas& c, int e) {
        // Eye e's place: a marker at its anchor over a faint outline of the ball.
        c.Paint(Circle(CX(c), CY(c), 40), S(WithAlpha(kDripBoss, 0.3f), 1.5f, 0));
        c.Paint(Circle(CX(c) + kDripEyes[e][0], CY(c) + kDripEyes[e][1], 8.5f),
                S(Pal::White, 1.5f, 0.1f));
        c.Fill(Circle(CX(c) + kDripEyes[e][0], CY(c) + kDripEyes[e][1], 3), Pal::Red);
    });

    r.Add("Play", "mGreenguyBase", [](Canvas& c, int) {
        // The lower corners follow the canvas height while the top stays at 4, so a taller canvas
        // gives a taller column.
        c.Paint(Polygon({CX(c) - 18, H(c) - 3, CX(c) - 10, 4, CX(c) + 10, 4, CX(c) + 18, H(c) - 3}),
                S(Pal::Brown, 2.0f, 0.35f));
        c.Fill(Box(CX(c) - 12, 7, 24, 3, 1), Shade(Pal::Brown, 1.3f));
    });
    r.Add("Play", "mGreenguyStem", [](Canvas& c, int) {
        // Starts 2 above the canvas and ends 2 below it, so the rounded-off or outlined ends fall
        // outside and stacked pieces join up.
        c.Paint(Box(CX(c) - 4, -2, 8, H(c) + 4), S(Shade(kLeaf, 0.8f), 2.0f, 0.1f));
    });
    r.Add("Play", "mGreenguySide", [](Canvas& c, int) {
        c.Paint(Rotate(Ellipse(CX(c) + 1, CY(c), 5, 7.5f), CX(c), CY(c), 30),
                S(kLeaf, 1.5f, 0.35f));
        c.Fill(Capsule(CX(c) - 3, CY(c) + 5, CX(c) + 3, CY(c) - 4, 0.6f), Shade(kLeaf, 0.6f));
    });
    r.Add("Play", "mGreenguyHead", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c) + 2;
        // The petals turn about the head's centre at -75, -45, -15, 15, 45 and 75 degrees, an even
        // fan over the top with none below. The face is painted afterwards and covers their inner
        // ends.
        for (int i = 0; i < 6; i++)
            c.Paint(Rotate(Ellipse(cx, cy - 9, 4, 7), cx, cy, -75.0f + 30 * i),
                    S(Pal::Pink, 1.5f, 0.3f));
        c.Paint(Circle(cx, cy, 8), S(Pal::Yellow, 2.0f, 0.4f));
        c.Fill(Ellipse(cx, cy + 3, 4, 2.5f), Pal::Ink);
        // Two teeth that meet in the middle and hang from the upper part of the mouth, so they
        // have to follow the mouth's fill.
        c.Fill(Polygon({cx - 3, cy + 1.5f, cx - 1.5f, cy + 3.5f, cx, cy + 1.5f}), Pal::White);
        c.Fill(Polygon({cx, cy + 1.5f, cx + 1.5f, cy + 3.5f, cx + 3, cy + 1.5f}), Pal::White);
        c.Fill(Circle(cx - 3.5f, cy - 2.5f, 1.5f), Pal::Ink);
        c.Fill(Circle(cx + 3.5f, cy - 2.5f, 1.5f), Pal::Ink);
    });
    r.Add("Play", "mGreenguyMark", [](Canvas& c, int) {
        c.Paint(Regular(CX(c), CY(c), 6.5f, 4, 0), S(Pal::Lime, 1.5f, 0.4f));
    });

    r.Add("Play", "mWumbleBack", [](Canvas& c, int) { WumbleBody(c, false); });
    r.Add("Play", "mWumbleBlink", [](Canvas& c, int) { WumbleBody(c, true); });
    r.Add("Play", "mSpareWumble", [](Canvas& c, int) {
        WumbleBody(c, false);
        c.Paint(Heart(CX(c) + 12, CY(c) - 14, 10), S(Pal::Red, 1.5f));
    });
    // This array holds only the tail frames; the body is in mWumbleBack and the lids are in
    // mWumbleBlink.
    r.Add("Play", "mWumble", [](Canvas& c, int e) { WumbleTail(c, e, kWumble); });
    r.Add("Play", "mSpareWumbleSet", [](Canvas& c, int e) {
        // Wumbles of other colours, tail mid-swing.
        static const Color coats[11] = {Pal::Cyan,   Pal::Lime,  Pal::Yellow, Pal::Orange,
                                        Pal::Purple, Pal::Teal,  Pal::Tan,    Pal::Light,
                                        Pal::Blue,   Pal::Green, Pal::Red};
        // Coats repeat after 11 elements and tail poses after 3, so element 3 is orange with the
        // tail back in its first pose.
        Color coat = coats[e % 11];
        WumbleTail(c, e, coat);
        float cx = CX(c), cy = CY(c) + 5;
        // Painted after the tail so that it covers the root, which lies just inside this ellipse.
        c.Paint(Ellipse(cx, cy + 2, 12, 15), S(coat, 2.2f, 0.4f));
        Eye(c, cx - 4.5f, cy - 5, 3.5f, 0, 0.2f);
        Eye(c, cx + 4.5f, cy - 5, 3.5f, 0, 0.2f);
    });
}

}  // namespace ArtPainters
