// Devices and level furniture of the play sheet: acid and burners,
// computers, checkpoints, crates, targets, radios, lazors, teleporters,
// levers, coins, crate buttons and crack marks.
#include <cmath>
#include <numbers>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

// Shared by the drops, the puddle, the splash and the burner, so a change here recolours them
// together.
const Color kAcid = RGB(0xb4f03c);

// A circle with a pointed cap whose lower corners lie inside it, so the two join without a step.
// The tip rises 2.2 * r above cy but the circle ends only 1.4 * r below; moving cy down by 2 *
// scale brings the whole drop close to the middle of the canvas.
void AcidDrop(Canvas& c, float scale)
{
    float cx = CX(c), cy = CY(c) + 2 * scale;
    float r = 4.2f * scale;
    c.Paint(Union(Circle(cx, cy + r * 0.4f, r),
                  Polygon({cx - r * 0.85f, cy, cx, cy - r * 2.2f, cx + r * 0.85f, cy})),
            S(kAcid, 1.5f, 0.45f));
    c.Fill(Ellipse(cx - r * 0.35f, cy, r * 0.22f, r * 0.35f), WithAlpha(Pal::White, 0.8f));
}

// The metal form returns early and never uses band. In the wooden form the planks sit at fixed
// heights of 11, 20 and 29, so they do not follow the canvas size, and the brace comes last to lie
// over the planks and both bands.
void Crate(Canvas& c, Color wood, Color band, bool metal)
{
    float w = W(c), h = H(c);
    c.Paint(Box(1.5f, 1.5f, w - 3, h - 3, 3), S(wood, 2.0f, 0.3f));
    if (metal)
    {
        for (float x : {7.0f, w - 7.0f})
            for (float y : {7.0f, h - 7.0f}) c.Paint(Circle(x, y, 2.2f), S(Pal::Light, 1.0f));
        c.Paint(Box(10, 10, w - 20, h - 20, 2), S(Shade(wood, 0.85f), 1.5f, -0.2f));
        return;
    }
    for (float y : {11.0f, 20.0f, 29.0f}) c.Fill(Box(4, y, w - 8, 1.2f), Shade(wood, 0.7f));
    c.Paint(Box(3, 3, w - 6, 5, 1), S(band, 1.2f, 0.2f));
    c.Paint(Box(3, h - 8, w - 6, 5, 1), S(band, 1.2f, 0.2f));
    c.Paint(Rotate(Box(w / 2 - 2.5f, 2, 5, h * 1.3f - 4), w / 2, h / 2, 45), S(band, 1.2f, 0.2f));
}

// The screen stays blank here, because the faces are separate sprites painted by Screen. The small
// lamp sits in the strip of casing between the screen's lower edge at cy + 8 and the body's at cy
// + 14.
void Computer(Canvas& c)
{
    float cx = CX(c), cy = CY(c);
    c.Paint(Box(cx - 20, cy - 20, 40, 34, 5), S(Pal::Light, 2.2f, 0.35f));
    c.Paint(Box(cx - 16, cy - 16, 32, 24, 3), S(RGB(0x162238), 1.5f, -0.2f));
    c.Paint(Polygon({cx - 8, cy + 14, cx + 8, cy + 14, cx + 12, cy + 22, cx - 12, cy + 22}),
            S(Pal::Grey, 2.0f, 0.3f));
    c.Fill(Circle(cx + 15, cy + 10.5f, 1.5f), Pal::Lime);
}

// Blinking changes the eyes alone, so the two frames of a mood keep the same mouth and backdrop.
// The sad face gets a backdrop of alpha 0, which leaves its background clear.
void Screen(Canvas& c, bool happy, bool blink)
{
    float cx = CX(c), cy = CY(c);
    Color face = happy ? Pal::Lime : Pal::Cyan;
    c.Fill(Box(1, 1, W(c) - 2, H(c) - 2, 2), WithAlpha(RGB(0x0d2a1a), happy ? 0.9f : 0.0f));
    for (float ex : {cx - 6, cx + 6})
    {
        if (blink)
            c.Fill(Box(ex - 3, cy - 3, 6, 1.6f), face);
        else
            c.Fill(Box(ex - 2, cy - 5, 3.5f, 4.5f, 1), face);
    }
    // Both mouths are pieces of a ring cut by a box. The happy ring is centred at cy + 1, so the
    // part below cy + 2 curves as a smile; the sad one is centred at cy + 9, so the box catches
    // its top and gives a frown.
    Shape mouth = happy ? Intersect(Ring(cx, cy + 1, 5.5f, 1.8f), Box(cx - 7, cy + 2, 14, 6))
                        : Intersect(Ring(cx, cy + 9, 5.5f, 1.8f), Box(cx - 7, cy + 2, 14, 5));
    c.Fill(mouth, face);
}

// The extra lamp of the on state lies wholly inside the shell, so both states have the same
// silhouette and can replace each other without a shift.
void Computron(Canvas& c, bool on)
{
    float cx = CX(c), cy = CY(c);
    Color shell = on ? RGB(0x5fc26a) : Pal::Grey;
    c.Paint(Box(cx - 20, cy - 22, 40, 50, 6), S(shell, 2.2f, 0.35f));
    // Lamp panel: the game lights a 7 x 5 grid of lamps 4.65 apart, 4.5 down.
    c.Paint(Box(cx - 17, cy - 16, 34, 26, 3), S(RGB(0x14203a), 1.5f, -0.2f));
    // The start of -13.95 is 3 * 4.65, which puts the fourth column exactly on cx. The rows run
    // from cy - 12 to cy + 6, centred on the panel.
    for (int row = 0; row < 5; row++)
        for (int col = 0; col < 7; col++)
            c.Fill(Circle(cx - 13.95f + col * 4.65f, cy - 12 + row * 4.5f, 1.1f),
                   WithAlpha(Pal::Grey, 0.6f));
    c.Paint(Box(cx - 12, cy + 16, 24, 6, 2), S(Shade(shell, 0.7f), 1.5f));
    c.Paint(Box(cx - 22, cy + 27, 44, 5, 2), S(Pal::Dark, 1.8f, 0.2f));
    if (on) c.Paint(Circle(cx + 14, cy - 19, 2.5f), S(Pal::Lime, 1.2f));
}

void Radio(Canvas& c, Color body, int dial)
{
    float cx = CX(c), cy = CY(c) + 3;
    // The antenna is painted before the body, which then covers its foot.
    c.Paint(Capsule(cx + 8, cy - 10, cx + 14, cy - 19, 1.0f), S(Pal::Grey, 1.2f));
    c.Paint(Circle(cx + 14, cy - 19, 2), S(Pal::Red, 1.2f));
    c.Paint(Box(cx - 16, cy - 11, 32, 22, 5), S(body, 2.2f, 0.4f));
    c.Paint(Circle(cx - 6, cy, 7), S(Pal::Dark, 1.5f, 0.2f));
    for (int i = 0; i < 3; i++) c.Fill(Box(cx - 11, cy - 4 + i * 3.2f, 10, 1.2f), Pal::Grey);
    c.Paint(Box(cx + 3, cy - 7, 10, 5, 1), S(RGB(0xf5e7a0), 1.2f, 0.1f));
    // The remainder keeps the needle inside the window, which spans cx + 3 to cx + 13: dial 14
    // gives 14 % 5 = 4, so the needle runs from cx + 11.2 to cx + 12.4.
    c.Fill(Box(cx + 4 + (dial % 5) * 1.8f, cy - 6.5f, 1.2f, 4), Pal::Red);
    c.Paint(Circle(cx + 8, cy + 5, 3), S(Pal::Light, 1.2f));
}

// Each arc is a ring cut by a wedge opening to the right, with radii 8, 16 and 24 for three arcs.
// The wedge ends 40 pixels from the centre, so a fifth arc, at radius 40, would be cut by its flat
// end.
void Waves(Canvas& c, int arcs, Color col)
{
    float cx = 4, cy = CY(c);
    for (int i = 0; i < arcs; i++)
    {
        float rr = 8 + i * 8.0f;
        Shape arc =
            Intersect(Ring(cx, cy, rr, 3), Polygon({cx, cy, cx + 40, cy - 30, cx + 40, cy + 30}));
        c.Paint(arc, S(col, 1.2f, 0.2f));
    }
}

void Lever(Canvas& c, bool on, Color knob)
{
    float cx = CX(c), cy = CY(c) + 8;
    // Zero degrees is upright, and a positive angle leans to the right. The knob ends up about 9.2
    // pixels to the side of the pivot and 13.1 above it.
    float a = (on ? 35.0f : -35.0f) * std::numbers::pi_v<float> / 180.0f;
    float tx = cx + 16 * std::sin(a), ty = cy - 16 * std::cos(a);
    c.Paint(Capsule(cx, cy, tx, ty, 2.2f), S(Pal::Light, 1.8f, 0.3f));
    c.Paint(Circle(tx, ty, 5), S(knob, 2.0f, 0.45f));
    // Only the upper half of this ellipse is kept, as a dome. It and the base plate follow the
    // stick so that they hide the pivot end.
    c.Paint(Intersect(Ellipse(cx, cy + 4, 14, 10), Box(cx - 16, cy - 8, 32, 12)),
            S(Pal::Dark, 2.0f, 0.3f));
    c.Paint(Box(cx - 16, cy + 3, 32, 6, 2), S(Pal::Steel, 2.0f, 0.3f));
    c.Fill(Circle(cx + 11, cy + 6, 1.6f), on ? Pal::Lime : Pal::Red);
}

void Telepad(Canvas& c, int side, bool glow)
{
    // side: the exit side of the pad's connection: 0 down, 1 up, 2 right, 3 left.
    float cx = CX(c), cy = CY(c);
    // The pad is laid out along the bottom edge, as for side 0, and then turned about the canvas
    // centre; -90 carries the bottom to the right. Side indexes this table unchecked, so it must
    // be 0 to 3.
    static const float turn[4] = {0, 180, -90, 90};
    // The glow sprite holds the light alone, without the pad's body, and its ellipse uses the same
    // turn as the pad so that the two line up.
    if (glow)
    {
        c.Glow(cx, cy + 8, 18, WithAlpha(Pal::Cyan, 0.9f), 1.5f);
        c.Fill(Rotate(Ellipse(cx, cy + 12, 14, 3.5f), cx, cy, turn[side]),
               WithAlpha(Pal::White, 0.85f));
        return;
    }
    c.Paint(Rotate(Box(cx - 18, cy + 10, 36, 8, 3), cx, cy, turn[side]),
            S(Pal::Steel, 2.0f, 0.35f));
    c.Paint(Rotate(Ellipse(cx, cy + 10, 14, 3.5f), cx, cy, turn[side]),
            S(RGB(0x1d4a66), 1.5f, 0.1f));
    c.Paint(Rotate(Box(cx - 4, cy + 17, 8, 3, 1), cx, cy, turn[side]), S(Pal::Dark, 1.2f));
}

}  // namespace

// Registers one painter per member name of the sheet "Play". The int handed to a painter selects
// the variant, such as a side, a switch state or a spin frame; painters of plain sprites ignore
// it. The loops capture i by value, because each painter needs the number it was registered with.
void AddDevices(Registry& r)
{
    r.Add("Play", "mAcid", [](Canvas& c, int) { AcidDrop(c, 1.0f); });
    r.Add("Play", "mSpareAcid0", [](Canvas& c, int) { AcidDrop(c, 1.3f); });
    r.Add("Play", "mSpareAcid5", [](Canvas& c, int) {
        c.Paint(Ellipse(CX(c), CY(c) + 5, 10, 4), S(kAcid, 1.5f, 0.3f));
        c.Paint(Circle(CX(c) + 4, CY(c) + 2, 2), S(kAcid, 1.0f));
    });
    r.Add("Play", "mAcidSplash", [](Canvas& c, int) {
        float cx = CX(c), by = H(c) - 4;
        c.Paint(Ellipse(cx, by, 12, 3), S(kAcid, 1.5f, 0.2f));
        // The drops fan out above the puddle at -160, -125, -90, -55 and -20 degrees, negative
        // angles pointing up. Their radii of 1.6, 1.9, 2.2, 1.9 and 1.6 make the middle one the
        // largest.
        for (int i = 0; i < 5; i++)
        {
            float a = (-160.0f + 35.0f * i) * std::numbers::pi_v<float> / 180.0f;
            c.Paint(Circle(cx + 11 * std::cos(a), by - 2 + 11 * std::sin(a),
                           2.2f - std::fabs(i - 2.0f) * 0.3f),
                    S(kAcid, 1.2f));
        }
    });
    r.Add("Play", "mAcidBurner", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c);
        // The mount is placed from the top of the canvas and the nozzle's lower end from its
        // centre, so on a taller canvas the nozzle stretches while the mount stays at the top.
        c.Paint(Box(cx - 16, 1.5f, 32, 10, 2), S(Pal::Steel, 2.0f, 0.3f));
        c.Paint(Polygon({cx - 10, 11, cx + 10, 11, cx + 6, cy + 10, cx - 6, cy + 10}),
                S(Pal::Dark, 2.0f, 0.3f));
        c.Paint(Ellipse(cx, cy + 11, 7, 3), S(kAcid, 1.5f, 0.2f));
        c.Fill(Box(cx - 14, 5, 28, 2), Pal::Yellow);
        // The dark stripes are 3.5 wide at a step of 7, so stripes and gaps are equal. The last
        // one ends at cx + 12.5, inside the yellow strip's end at cx + 14.
        for (int i = 0; i < 4; i++) c.Fill(Box(cx - 12 + i * 7, 5, 3.5f, 2), Pal::Ink);
    });
    r.Add("Play", "mAcidBurnerGlow",
          [](Canvas& c, int) { c.Glow(CX(c), CY(c), W(c) / 2 - 1, WithAlpha(kAcid, 0.9f), 1.6f); });
    r.Add("Play", "mBolt", [](Canvas& c, int) {
        c.Paint(Star(CX(c), CY(c), 10, 4.5f, 6), S(Pal::Pink, 1.5f, 0.4f));
        c.Paint(Circle(CX(c), CY(c), 3.5f), S(Pal::White, 1.0f));
    });
    r.Add("Play", "mComputer", [](Canvas& c, int) { Computer(c); });
    r.Add("Play", "mComputerHappy", [](Canvas& c, int) { Screen(c, true, false); });
    r.Add("Play", "mComputerHappyBlink", [](Canvas& c, int) { Screen(c, true, true); });
    r.Add("Play", "mComputerSad", [](Canvas& c, int) { Screen(c, false, false); });
    r.Add("Play", "mComputerSadBlink", [](Canvas& c, int) { Screen(c, false, true); });
    r.Add("Play", "mComputronOff", [](Canvas& c, int) { Computron(c, false); });
    r.Add("Play", "mComputronOn", [](Canvas& c, int) { Computron(c, true); });
    r.Add("Play", "mComputronPartA", [](Canvas& c, int) {
        // The checkpoint's flag, waving.
        c.Paint(Polygon({2, 2, W(c) - 3, 4, 6, 7, W(c) - 6, H(c) - 3, 2, H(c) - 3}),
                S(Pal::Yellow, 1.5f, 0.3f));
    });
    r.Add("Play", "mComputronPartB", [](Canvas& c, int) {
        c.Paint(Box(2, 2, W(c) - 4, H(c) - 4, 2), S(Pal::Yellow, 1.5f, 0.3f));
        c.Fill(Box(5, CY(c) - 1, W(c) - 10, 2), Pal::Orange);
    });
    r.Add("Play", "mComputronLight",
          [](Canvas& c, int) { c.Fill(Circle(CX(c), CY(c), 2.6f), Pal::White); });
    r.Add("Play", "mComputronLightGlow",
          [](Canvas& c, int) { c.Glow(CX(c), CY(c), 7, Pal::White, 1.5f); });
    r.Add("Play", "mCrate", [](Canvas& c, int) { Crate(c, Pal::Tan, Pal::Brown, false); });
    r.Add("Play", "mSpareCrate1", [](Canvas& c, int) { Crate(c, Pal::Steel, Pal::Dark, true); });
    r.Add("Play", "mSpareCrate2", [](Canvas& c, int) {
        Crate(c, Pal::Tan, Pal::Brown, false);
        c.Paint(Box(CX(c) - 8, CY(c) - 6, 16, 12, 2), S(Pal::White, 1.2f, 0.1f));
        c.Paint(Polygon({CX(c) - 4, CY(c) + 3, CX(c), CY(c) - 4, CX(c) + 4, CY(c) + 3}),
                S(Pal::Red, 0.8f));
    });
    r.Add("Play", "mGunTarget", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c);
        c.Paint(Box(cx - 3, cy + 10, 6, 9), S(Pal::Grey, 1.5f));
        // The discs go from largest to smallest, each leaving a rim of the one before. The inner
        // ones have outline width 0, so the colour bands meet directly.
        c.Paint(Circle(cx, cy - 1, 14), S(Pal::White, 2.0f, 0.3f));
        c.Paint(Circle(cx, cy - 1, 10), S(Pal::Red, 0, 0.3f));
        c.Paint(Circle(cx, cy - 1, 6), S(Pal::White, 0, 0.3f));
        c.Paint(Circle(cx, cy - 1, 2.5f), S(Pal::Red, 0, 0.3f));
    });
    r.Add("Play", "mGunTargetArmed", [](Canvas& c, int) {
        // The same centre as the disc of mGunTarget, one pixel above the middle. The ring at 16.5
        // lies outside that disc's radius of 14, so the marks surround the target without covering
        // it.
        float cx = CX(c), cy = CY(c) - 1;
        c.Fill(Ring(cx, cy, 16.5f, 2.5f), Pal::Yellow);
        for (int i = 0; i < 4; i++)
            c.Fill(Rotate(Polygon({cx + 15, cy, cx + 19, cy - 3, cx + 19, cy + 3}), cx, cy,
                          90.0f * i + 45),
                   Pal::Yellow);
    });
    r.Add("Play", "mPickupGlow", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c);
        // Each ray is about 19 degrees wide and they stand 45 degrees apart, so the translucent
        // rays do not overlap and double their alpha.
        for (int i = 0; i < 8; i++)
            c.Fill(Rotate(Polygon({cx, cy, cx + 30, cy - 5, cx + 30, cy + 5}), cx, cy, 45.0f * i),
                   WithAlpha(Pal::White, 0.35f));
        c.Glow(cx, cy, 24, WithAlpha(Pal::White, 0.8f), 1.5f);
    });
    r.Add("Play", "mPickupShine", [](Canvas& c, int) {
        c.Glow(CX(c), CY(c), 20, WithAlpha(Pal::White, 0.6f), 2.0f);
        c.Fill(Star(CX(c), CY(c), 22, 3, 4, 0), WithAlpha(Pal::White, 0.9f));
    });
    r.Add("Play", "mRadio", [](Canvas& c, int) { Radio(c, Pal::Orange, 2); });
    // The table is static, so painters can use it without capturing it and it outlives this
    // function.
    static const Color radioColours[7] = {Pal::Red,  Pal::Teal, Pal::Purple, Pal::Green,
                                          Pal::Blue, Pal::Pink, Pal::Gold};
    // Each colour serves two radios, seven numbers apart, but their needles differ: radios 1 and 8
    // are both Teal with dial remainders 1 and 3. Radios 7 and 14 take entry 0.
    for (int i = 1; i <= 14; i++)
        r.Add("Play", "mSpareRadio" + std::to_string(i),
              [i](Canvas& c, int) { Radio(c, radioColours[i % 7], i); });
    r.Add("Play", "mRadioWave", [](Canvas& c, int) { Waves(c, 3, Pal::White); });
    static const Color waveColours[5] = {Pal::Cyan, Pal::Yellow, Pal::Lime, Pal::Pink, Pal::Orange};
    // The arc count for 1 to 5 runs 2, 3, 1, 2, 3. Numbering starts at 1 and the table at 0, hence
    // i - 1 for the colour.
    for (int i = 1; i <= 5; i++)
        r.Add("Play", "mSpareWave" + std::to_string(i),
              [i](Canvas& c, int) { Waves(c, 1 + i % 3, waveColours[i - 1]); });
    r.Add("Play", "mLazor", [](Canvas& c, int) {
        c.Paint(Capsule(3, CY(c), W(c) - 3, CY(c), 2.2f), S(Pal::Pink, 1.0f, 0.2f));
        c.Fill(Capsule(5, CY(c), W(c) - 5, CY(c), 0.9f), Pal::White);
    });
    r.Add("Play", "mSpareLazor", [](Canvas& c, int) {
        c.Paint(Capsule(3, CY(c), W(c) - 3, CY(c), 2.2f), S(Pal::Lime, 1.0f, 0.2f));
        c.Fill(Capsule(5, CY(c), W(c) - 5, CY(c), 0.9f), Pal::White);
    });
    r.Add("Play", "mLazorGlow", [](Canvas& c, int) {
        c.FillWith(Ellipse(CX(c), CY(c), W(c) / 2 - 1, H(c) / 2 - 1), [&](float x, float y) {
            float dx = (x - CX(c)) / (W(c) / 2), dy = (y - CY(c)) / (H(c) / 2);
            // Distance is scaled by the half width and half height, so brightness follows the
            // ellipse. Squaring t makes it fall quickly: halfway out the alpha is 0.25, and near
            // the rim it is almost 0, which hides the edge.
            float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            return WithAlpha(Pal::Pink, t * t);
        });
    });
    r.Add("Play", "mTelepadBeam", [](Canvas& c, int) {
        c.FillWith(Box(CX(c) - 14, 0, 28, H(c)), [&](float x, float y) {
            float dx = std::fabs(x - CX(c)) / 14;
            float fade = 1.0f - y / H(c);
            // Alpha falls to 0 at both sides of the beam, and from full strength at the top to 0.3
            // at the bottom. On the centre line at half height it is 0.3 + 0.7 * 0.5 = 0.65.
            return WithAlpha(Mix(Pal::White, Pal::Cyan, dx), (1 - dx * dx) * (0.3f + 0.7f * fade));
        });
    });
    // The six columns split into two groups of three, one on each side of the core. Columns 0 to 2
    // start at cx - 33, -28.5 and -24; the extra 39.5 moves columns 3 to 5 to cx + 20, 24.5 and
    // 29, clear of the core's radius of 20.
    r.Add("Play", "mTelematic", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c);
        c.Paint(Box(cx - 36, cy - 30, 72, 66, 10), S(Pal::Steel, 2.5f, 0.35f));
        c.Paint(Circle(cx, cy - 4, 20), S(RGB(0x1d2a4a), 2.0f, -0.2f));
        c.Paint(Ring(cx, cy - 4, 14, 3), S(Pal::Cyan, 1.2f, 0.2f));
        // Six light columns of pips and a lamp on top are drawn over this.
        for (int col = 0; col < 6; col++)
            c.Paint(Box(cx - 33 + col * (col < 3 ? 4.5f : 4.5f) + (col >= 3 ? 39.5f : 0.0f),
                        cy - 22, 3.5f, 40, 1.5f),
                    S(RGB(0x101828), 1.0f, 0));
        c.Paint(Box(cx - 10, cy - 40, 20, 10, 3), S(Pal::Dark, 2.0f, 0.3f));
        c.Paint(Box(cx - 30, cy + 30, 60, 8, 3), S(Pal::Dark, 2.0f, 0.3f));
    });
    r.Add("Play", "mTelematicPart", [](Canvas& c, int) {
        // Shutters closed over the core while the hub is off.
        float cx = CX(c), cy = CY(c) - 4;
        // Same centre and radius as the core in mTelematic, so the shutters cover it exactly when
        // both sprites are centred on one point.
        c.Paint(Circle(cx, cy, 20), S(Pal::Grey, 2.0f, 0.3f));
        c.Fill(Box(cx - 20, cy - 1, 40, 2), Pal::Ink);
        c.Paint(Box(cx - 4, cy - 4, 8, 8, 2), S(Pal::Red, 1.2f));
    });
    r.Add("Play", "mTelematicLampOn", [](Canvas& c, int) {
        // The glow goes first and is wider than the lamp, so it shows as a halo. The lamp itself
        // has the same radius as in mTelematicLampOff, so it does not change size when switched.
        c.Glow(CX(c), CY(c), 7.5f, WithAlpha(Pal::Yellow, 0.8f), 1.2f);
        c.Paint(Circle(CX(c), CY(c), 4.5f), S(Pal::Yellow, 1.2f, 0.4f));
    });
    r.Add("Play", "mTelematicLampOff",
          [](Canvas& c, int) { c.Paint(Circle(CX(c), CY(c), 4.5f), S(Pal::Dark, 1.2f, 0.3f)); });
    r.Add("Play", "mTelematicSlot", [](Canvas& c, int) {
        float cx = CX(c), cy = CY(c);
        c.Paint(Box(cx - 15, cy - 15, 30, 30, 5), S(Pal::Steel, 2.0f, 0.35f));
        // Both hexagons start at 0 degrees, with corners to the left and right, so the inner one's
        // sides run parallel to the socket's.
        c.Paint(Regular(cx, cy, 9, 6, 0), S(RGB(0x14203a), 1.5f, -0.2f));
        c.Paint(Regular(cx, cy, 5, 6, 0), S(Pal::Cyan, 1.0f, 0.4f));
    });
    r.Add("Play", "mTelematicCrystal",
          [](Canvas& c, int) { c.Fill(Box(1, 1, W(c) - 2, H(c) - 2, 1.5f), Pal::Cyan); });
    // The element number is passed straight on as the exit side, so the member's elements must
    // follow the order of the table in Telepad.
    r.Add("Play", "mTelepad", [](Canvas& c, int e) { Telepad(c, e, false); });
    r.Add("Play", "mTelepadGlow", [](Canvas& c, int e) { Telepad(c, e, true); });
    r.Add("Play", "mLever", [](Canvas& c, int e) { Lever(c, e != 0, Pal::Red); });
    r.Add("Play", "mSpareLeverSet", [](Canvas& c, int e) { Lever(c, e != 0, Pal::Blue); });
    r.Add("Play", "mCoin", [](Canvas& c, int e) {
        // Spin frames: the coin's width follows the turn.
        static const float width[4] = {1.0f, 0.7f, 0.25f, 0.7f};
        // Masking with 3 wraps the frame number to the table's four entries. The half widths are
        // 10, 7, 2.5 and 7, so the coin narrows and widens again over one cycle.
        float rx = 10 * width[e & 3];
        c.Paint(Ellipse(CX(c), CY(c), std::max(rx, 2.5f), 10), S(Pal::Gold, 1.8f, 0.45f));
        // The edge-on frame, at 0.25, gets no inner disc, which would be under 1.5 pixels in half
        // width there.
        if (width[e & 3] > 0.5f)
            c.Paint(Ellipse(CX(c), CY(c), rx * 0.55f, 5.5f),
                    S(Shade(Pal::Gold, 1.15f), 1.0f, 0.3f));
    });
    r.Add("Play", "mCrateButton", [](Canvas& c, int e) {
        // Pressing moves the cap's top from 2 to 6 and shortens it from 7 to 5 pixels. The base is
        // painted afterwards and covers whatever reaches into it.
        float press = e ? 4.0f : 0.0f;
        c.Paint(Box(2, 2 + press, W(c) - 4, 7 - press * 0.5f, 3),
                S(e ? Pal::Lime : Pal::Red, 1.8f, 0.4f));
        c.Paint(Box(1, H(c) - 7, W(c) - 2, 6, 2), S(Pal::Dark, 1.8f, 0.3f));
    });
    r.Add("Play", "mDecals", [](Canvas& c, int e) {
        // Crack marks of a brick hit once, then twice.
        float cx = CX(c), cy = CY(c);
        Shape crack = Union(Capsule(cx - 2, cy - 12, cx + 3, cy - 2, 1.0f),
                            Capsule(cx + 3, cy - 2, cx - 4, cy + 6, 1.0f));
        crack = Union(crack, Capsule(cx + 3, cy - 2, cx + 11, cy + 1, 0.8f));
        // The second stage only adds branches to end points of the first, so the earlier crack
        // stays in place when the sprite changes.
        if (e)
        {
            crack = Union(crack, Capsule(cx - 4, cy + 6, cx + 1, cy + 14, 1.0f));
            crack = Union(crack, Capsule(cx - 2, cy - 12, cx - 12, cy - 9, 0.8f));
            crack = Union(crack, Capsule(cx - 4, cy + 6, cx - 13, cy + 9, 0.8f));
        }
        // The strokes are joined into one shape and filled once, because separate translucent
        // fills would darken where they cross.
        c.Fill(crack, WithAlpha(Pal::Ink, 0.85f));
    });
}

}  // namespace ArtPainters
