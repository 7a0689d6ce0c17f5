// Effects: debris, dust, smoke, puffs, explosions and their strips, glows,
// specks, particles, bubbles, wakes and trails.
#include <cmath>
#include <numbers>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

// A cloud of overlapping circles.
Shape Cloud(float cx, float cy, float r, int lumps, uint32_t seed)
{
    // One seeded generator feeds the whole shape in call order, so adding or reordering a Range
    // call redraws every cloud.
    Rand rnd(seed);
    // Lump centres lie at most 0.5 r out, inside this 0.7 r core, so the cloud stays in one piece.
    // A lump can reach 0.5 r + 0.55 r = 1.05 r, slightly past r, so callers need some margin.
    Shape s = Circle(cx, cy, r * 0.7f);
    for (int i = 0; i < lumps; i++)
    {
        // The jitter is at most 0.3 rad either way. With 7 lumps the step is about 0.9 rad, so
        // neighbours can't swap places.
        float a = 2 * std::numbers::pi_v<float> * i / lumps + rnd.Range(-0.3f, 0.3f);
        float d = r * rnd.Range(0.35f, 0.5f);
        s = Union(s,
                  Circle(cx + d * std::cos(a), cy + d * std::sin(a), r * rnd.Range(0.4f, 0.55f)));
    }
    return s;
}

void Rock(Canvas& c, float scale, uint32_t seed, Color col)
{
    Rand rnd(seed);
    std::vector<float> v;
    int n = 6 + static_cast<int>(rnd.Unit() * 3);
    for (int i = 0; i < n; i++)
    {
        float a = 2 * std::numbers::pi_v<float> * i / n;
        // Only the distance is random. The angles rise in even steps, so the outline goes once
        // round the centre and can't cross itself.
        float rr = scale * rnd.Range(0.65f, 1.0f);
        v.push_back(CX(c) + rr * std::cos(a));
        v.push_back(CY(c) + rr * std::sin(a));
    }
    c.Paint(Polygon(v), S(col, 1.5f, 0.4f));
}

// Explosion at stage t (0 young .. 1 spent): a fireball fading to smoke.
void Blast(Canvas& c, float t, uint32_t seed)
{
    float cx = CX(c), cy = CY(c), r = std::min(W(c), H(c)) / 2 - 4;
    // The cloud grows over the first half and then holds: t = 0.15 gives 0.685 r, and 0.5 or more
    // gives the full r.
    float size = r * (0.55f + 0.45f * std::min(1.0f, t * 2.0f));
    // The outer colour stays orange until t is about 0.29 and reaches grey at 1. The inner one
    // starts to turn at about 0.21; its weight would end above 1, but it is drawn only below t =
    // 0.8, where the weight is under 0.82.
    Color outer = Mix(Pal::Orange, Pal::Grey, std::max(0.0f, t * 1.4f - 0.4f));
    Color inner =
        Mix(Pal::Yellow, Mix(Pal::Grey, Pal::White, 0.3f), std::max(0.0f, t * 1.4f - 0.3f));
    c.Paint(Cloud(cx, cy, size, 7, seed), S(outer, 2.0f, 0.35f));
    // Layers are painted from back to front and drop out with age. With t = e / 7, as
    // mExplosionStrip passes it, the white heart shows for e = 0 to 2 and the inner cloud for 0 to
    // 5, then smoke alone.
    if (t < 0.8f) c.Fill(Cloud(cx, cy - size * 0.1f, size * 0.6f, 5, seed + 1), inner);
    if (t < 0.4f) c.Fill(Circle(cx, cy - size * 0.1f, size * 0.25f), Pal::White);
}

void PaintRing(Canvas& c, Color col, float thickness)
{
    // Half the thickness comes off the radius besides the margin of 3: thickness 6 takes off 6 in
    // all, thickness 8 takes off 7. A thicker ring therefore doesn't spill over the edge.
    float r = std::min(W(c), H(c)) / 2 - 3 - thickness / 2;
    c.Fill(Art::Ring(CX(c), CY(c), r, thickness), col);
    c.Fill(Art::Ring(CX(c), CY(c), r, thickness * 0.4f), WithAlpha(Pal::White, 0.8f));
}

void Puff(Canvas& c, Color col, uint32_t seed)
{
    float r = std::min(W(c), H(c)) / 2 - 3;
    c.Paint(Cloud(CX(c), CY(c), r, 5, seed), S(col, 1.5f, 0.35f));
}

// The unused animation strips: eight families of 31 frames each.
void StripFrame(Canvas& c, int index)
{
    // Index 100 gives family 3, frame 7. Dividing by 30 rather than 31 makes t exactly 0 on the
    // first frame and exactly 1 on the last.
    int family = index / 31, frame = index % 31;
    float t = frame / 30.0f;
    float cx = CX(c), cy = CY(c), r = W(c) / 2 - 3;
    switch (family)
    {
    case 0:  // a sparkle that grows and fades
        c.Fill(Star(cx, cy, r * (0.3f + 0.7f * t), r * 0.12f, 4, t * 90),
               WithAlpha(Pal::White, 1 - t * 0.8f));
        break;
    case 1:  // an expanding ring
        c.Fill(Art::Ring(cx, cy, 3 + (r - 4) * t, 3 * (1 - t) + 1),
               WithAlpha(Pal::Cyan, 1 - t * 0.7f));
        break;
    case 2:  // a swirl
        for (int i = 0; i < 3; i++)
            c.Fill(Rotate(Ellipse(cx + r * 0.5f, cy, r * 0.45f, r * 0.15f), cx, cy,
                          120.0f * i + t * 360),
                   WithAlpha(Pal::Purple, 0.9f - t * 0.5f));
        break;
    case 3:  // a flame flickering
        c.Paint(Union(Ellipse(cx, cy + 4, r * 0.45f, r * 0.5f),
                      Polygon({cx - r * 0.45f, cy + 4,
                               cx + std::sin(t * 2 * std::numbers::pi_v<float>) * 4,
                               cy - r * (0.6f + 0.3f * t), cx + r * 0.45f, cy + 4})),
                S(Pal::Orange, 1.2f, 0.3f));
        c.Fill(Ellipse(cx, cy + 6, r * 0.22f, r * 0.28f), Pal::Yellow);
        break;
    case 4:  // smoke rising
        // The seed moves with the frame, so the outline changes at every step while the smoke
        // climbs from cy + 6 to cy - 4.
        c.Paint(Cloud(cx, cy + 6 - t * 10, r * (0.4f + 0.4f * t), 5, 400 + frame),
                S(WithAlpha(Pal::Grey, 1 - t * 0.7f), 1.2f, 0.3f));
        break;
    case 5:  // a bubble wobbling
        // Width and height swing in opposite directions, so the bubble looks squeezed rather than
        // resized. The sine makes three full turns and ends where it began.
        c.Paint(Ellipse(cx, cy, r * (0.6f + 0.05f * std::sin(t * 6 * std::numbers::pi_v<float>)),
                        r * (0.6f - 0.05f * std::sin(t * 6 * std::numbers::pi_v<float>))),
                S(WithAlpha(Pal::Cyan, 0.5f), 1.2f, 0.2f));
        c.Fill(Circle(cx - r * 0.2f, cy - r * 0.25f, r * 0.12f), Pal::White);
        break;
    case 6:  // a star spinning
        // 72 degrees is a fifth of a turn, so the five-pointed star ends on the pose it started
        // from.
        c.Paint(Star(cx, cy, r * 0.8f, r * 0.35f, 5, -90 + t * 72), S(Pal::Yellow, 1.5f, 0.35f));
        break;
    default:  // a lightning flash
    {
        Rand rnd(700 + frame);
        std::vector<float> pts;
        float x = cx + rnd.Range(-4, 4), y = cy - r;
        Shape bolt = Circle(x, y, 0.1f);
        for (int i = 0; i < 5; i++)
        {
            // Five steps of 0.4 r cover the 2 r from cy - r to cy + r; changing the number of
            // steps means changing the step height too.
            float nx = cx + rnd.Range(-r * 0.5f, r * 0.5f), ny = y + r * 0.4f;
            bolt = Union(bolt, Capsule(x, y, nx, ny, 1.3f));
            x = nx;
            y = ny;
        }
        c.Paint(bolt, S(Mix(Pal::Yellow, Pal::White, t), 1.0f, 0));
        break;
    }
    }
}

}  // namespace

void AddEffects(Registry& r)
{
    r.Add("Play", "mDebris", [](Canvas& c, int) { Rock(c, 9, 11, Pal::Brown); });
    // The number is captured by value because the loop variable is gone by the time a stored
    // painter runs.
    for (int i = 1; i <= 3; i++)
        r.Add("Play", "mSpareDebris" + std::to_string(i),
              [i](Canvas& c, int) { Rock(c, 6, 20 + i, i == 2 ? Pal::Grey : Pal::Tan); });
    r.Add("Play", "mDust", [](Canvas& c, int) { Puff(c, RGB(0xd8cbb0), 31); });
    r.Add("Play", "mSpareDust1", [](Canvas& c, int) { Puff(c, RGB(0xc9b894), 32); });
    r.Add("Play", "mSpareDust2", [](Canvas& c, int) { Puff(c, RGB(0xe6dcc6), 33); });
    r.Add("Play", "mSmoke", [](Canvas& c, int) { Puff(c, Pal::Grey, 41); });
    r.Add("Play", "mPuff", [](Canvas& c, int) { Puff(c, Pal::Light, 42); });
    r.Add("Play", "mGroundPuff", [](Canvas& c, int) {
        c.Paint(Union(Ellipse(CX(c) - 4, CY(c) + 2, 7, 4.5f), Ellipse(CX(c) + 4, CY(c), 6, 5)),
                S(RGB(0xe6dcc6), 1.5f, 0.3f));
    });
    r.Add("Play", "mExplosion", [](Canvas& c, int) { Blast(c, 0.15f, 51); });
    r.Add("Play", "mSpareExplode", [](Canvas& c, int) { Blast(c, 0.5f, 52); });
    r.Add("Play", "mSpareExplosion1", [](Canvas& c, int) { Blast(c, 0.3f, 53); });
    r.Add("Play", "mSpareExplosion2", [](Canvas& c, int) { Blast(c, 0.7f, 54); });
    r.Add("Play", "mExplodePop", [](Canvas& c, int) {
        c.Fill(Star(CX(c), CY(c), W(c) / 2 - 2, W(c) / 5, 8), Pal::White);
        c.Fill(Circle(CX(c), CY(c), W(c) / 6), Pal::Yellow);
    });
    r.Add("Play", "mExplodePopRing",
          [](Canvas& c, int) { PaintRing(c, WithAlpha(Pal::Yellow, 0.9f), 6); });
    r.Add("Play", "mExplosionRing",
          [](Canvas& c, int) { PaintRing(c, WithAlpha(Pal::Orange, 0.9f), 8); });
    // 7.0f forces a float division; whole numbers would give stage 0 for each e below 7. The seed
    // changes with e too, so the cloud's shape differs from step to step.
    r.Add("Play", "mExplosionStrip", [](Canvas& c, int e) { Blast(c, e / 7.0f, 60 + e); });
    r.Add("Play", "mSpareStrip", [](Canvas& c, int e) { StripFrame(c, e); });
    r.Add("Play", "mTrail", [](Canvas& c, int) { c.Glow(CX(c), CY(c), 5.5f, Pal::Cyan, 1.2f); });
    r.Add("Play", "mGlow",
          [](Canvas& c, int) { c.Glow(CX(c), CY(c), W(c) / 2 - 1, Pal::White, 1.8f); });
    r.Add("Play", "mSpeck", [](Canvas& c, int) { c.Glow(CX(c), CY(c), 3, Pal::White, 0.8f); });
    r.Add("Play", "mSpareSpeck1",
          [](Canvas& c, int) { c.Glow(CX(c), CY(c), 3, Pal::Yellow, 0.8f); });
    r.Add("Play", "mSpareSpeck2",
          [](Canvas& c, int) { c.Fill(Star(CX(c), CY(c), 3.8f, 1.2f, 4, 0), Pal::White); });
    r.Add("Play", "mSpareSpeck3",
          [](Canvas& c, int) { c.Fill(Star(CX(c), CY(c), 3.8f, 1.2f, 4, 45), Pal::Cyan); });
    r.Add("Play", "mSpareSpeck4",
          [](Canvas& c, int) { c.Glow(CX(c), CY(c), 4.8f, Pal::Pink, 1.0f); });
    r.Add("Play", "mParticle", [](Canvas& c, int) { c.Fill(Circle(CX(c), CY(c), 3), Pal::White); });
    r.Add("Play", "mSpareParticle",
          [](Canvas& c, int) { c.Fill(Box(1.5f, 1.5f, 5, 5, 1), Pal::White); });
    r.Add("Play", "mRocketFlame", [](Canvas& c, int) {
        c.Paint(Cloud(CX(c), CY(c), 9, 5, 70), S(Pal::Orange, 1.5f, 0.3f));
        c.Fill(Circle(CX(c), CY(c), 4.5f), Pal::Yellow);
    });
    r.Add("Play", "mBubble", [](Canvas& c, int e) {
        float rr = e ? 3.5f : 4.8f;
        c.Paint(Circle(CX(c), CY(c), rr), S(WithAlpha(Pal::Cyan, 0.45f), 1.0f, 0.1f));
        c.Fill(Circle(CX(c) - rr * 0.35f, CY(c) - rr * 0.35f, rr * 0.3f), Pal::White);
    });
    // The colour is a third argument, so this can't be registered directly. The two painters below
    // wrap it and hold a copy, since this local ends with AddEffects.
    auto wake = [](Canvas& c, int e, Color col) {
        // Splashes of water thrown up on both sides.
        Rand rnd(90 + e);
        c.Paint(Ellipse(CX(c), H(c) - 4, W(c) / 2 - 4, 2.5f), S(col, 1.2f, 0.2f));
        for (int i = 0; i < 4; i++)
        {
            float x = CX(c) + rnd.Range(-11, 11), y = H(c) - 7 - rnd.Range(0, 5);
            c.Paint(Circle(x, y, rnd.Range(1.2f, 2.4f)), S(col, 1.0f, 0.2f));
        }
    };
    r.Add("Play", "mWake",
          [wake](Canvas& c, int e) { wake(c, e, Mix(Pal::Cyan, Pal::White, 0.4f)); });
    r.Add("Play", "mSpareWakeSet", [wake](Canvas& c, int e) {
        static const Color waters[3] = {Pal::Lime, Pal::Cyan, Pal::Orange};  // goo, water, lava
        // The colour repeats every three cells, while e + 2 keeps changing the seed, so cells 0
        // and 3 share a colour but not their droplets.
        wake(c, e + 2, waters[e % 3]);
    });
}

}  // namespace ArtPainters
