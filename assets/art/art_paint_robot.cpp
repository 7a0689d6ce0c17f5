// The robot: every pose (the pictures face left; the game mirrors them),
// the helmet drawn over each pose, the wheel, the crate-pushing treads, the
// rocket flames and the pieces it breaks into.
#include <cmath>

#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{

using namespace ArtPaint;

namespace
{

const Color kBody = RGB(0xdfe4ee);
const Color kVisor = RGB(0x1f3550);
const Color kGun = RGB(0x59617a);
const Color kHelmet = Pal::Yellow;

struct Pose
{
    float lean = 0;   // degrees; negative leans forward (left)
    float bodyY = 0;  // body centre offset
    float gunX = 0;   // muzzle x (0: no gun)
    float gunY = 0;
    bool wheel = false;    // the wheel is part of this picture
    bool tucked = false;   // jump: legs tucked, arms up
    bool jetpack = false;  // sideways rocket
    bool boots = false;    // upward rocket
};

// Draws the robot centred at (ox, oy) in the canvas (the robot's position).
void RobotBody(Canvas& c, float ox, float oy, Pose const& p)
{
    float bx = ox, by = oy + p.bodyY;
    auto turn = [&](Shape const& s) { return Rotate(s, bx, by, p.lean); };
    if (p.wheel)
    {
        c.Paint(Box(bx - 3, by + 8, 6, 8), S(kGun, 1.5f));
        c.Paint(Circle(ox, oy + 16, 8), S(Pal::Dark, 2.0f, 0.3f));
        c.Paint(Circle(ox, oy + 16, 3.5f), S(Pal::Light, 1.5f));
    }
    if (p.tucked)
    {
        c.Paint(Circle(bx - 7, by + 15, 4.5f), S(Pal::Dark, 1.8f));
        c.Paint(Circle(bx + 7, by + 15, 4.5f), S(Pal::Dark, 1.8f));
    }
    if (p.boots)
    {
        c.Paint(Polygon({bx - 9, by + 10, bx + 9, by + 10, bx + 6, by + 19, bx - 6, by + 19}),
                S(Pal::Red, 2.0f));
        c.Fill(Box(bx - 6, by + 17, 12, 2), Pal::Orange);
    }
    if (p.jetpack)
    {
        c.Paint(turn(Box(bx + 10, by - 10, 9, 18, 3)), S(Pal::Red, 2.0f));
        c.Paint(turn(Box(bx + 12, by + 8, 6, 3, 1)), S(Pal::Dark, 1.5f));
    }
    // Back arm (behind the body).
    if (!p.gunX)
        c.Paint(turn(Capsule(bx + 10, by + 1, bx + 14, by + (p.tucked ? -10.0f : 7.0f), 2.8f)),
                S(Pal::Light, 1.8f));
    // Body and head in one rounded box, with a visor and two eyes looking left.
    c.Paint(turn(Box(bx - 13, by - 14, 26, 24, 8)), S(kBody, 2.2f, 0.4f));
    c.Paint(turn(Box(bx - 11, by - 10, 18, 11, 4)), S(kVisor, 1.5f, 0.2f));
    c.Fill(turn(Circle(bx - 6, by - 4.5f, 2.3f)), Pal::Cyan);
    c.Fill(turn(Circle(bx + 1, by - 4.5f, 2.3f)), Pal::Cyan);
    c.Fill(turn(Box(bx - 9, by + 4, 10, 2, 1)), Shade(kBody, 0.7f));
    // Antenna.
    c.Paint(turn(Capsule(bx + 5, by - 14, bx + 7, by - 21, 1.0f)), S(Pal::Grey, 1.2f));
    c.Paint(turn(Circle(bx + 7, by - 22, 2.5f)), S(Pal::Red, 1.5f));
    if (p.gunX)
    {
        // Blaster held out in front: its muzzle ends at (gunX, gunY); the arm
        // reaches it from the shoulder, below the visor.
        float gx = ox + p.gunX, gy = oy + p.gunY;
        c.Paint(Capsule(bx - 9, by + 3, ox - 15, gy + 4, 2.6f), S(Pal::Light, 1.8f));
        c.Paint(Box(gx, gy - 3.5f, (ox - 12) - gx, 7, 2.5f), S(kGun, 2.0f, 0.4f));
        c.Paint(Box(gx - 1, gy - 2, 4, 4, 1), S(Pal::Purple, 1.2f));
        c.Paint(Circle(ox - 15, gy + 4, 3.2f), S(Pal::Light, 1.6f));
    }
    else
        c.Paint(turn(Capsule(bx - 10, by + 1, bx - 14, by + (p.tucked ? -10.0f : 7.0f), 2.8f)),
                S(Pal::Light, 1.8f));
}

// The helmet alone, where RobotBody puts the head for the same pose.
void Helmet(Canvas& c, float ox, float oy, Pose const& p)
{
    float bx = ox, by = oy + p.bodyY;
    Shape dome = Intersect(Ellipse(bx, by - 12, 16, 12), Box(bx - 20, by - 30, 40, 20));
    Shape brim = Box(bx - 17, by - 13, 34, 4, 2);
    c.Paint(Rotate(Union(dome, brim), bx, by, p.lean), S(kHelmet, 2.2f, 0.45f));
    c.Fill(Rotate(Box(bx - 2, by - 23, 4, 9, 1.5f), bx, by, p.lean), Shade(kHelmet, 0.75f));
}

Pose Stand()
{
    Pose p;
    p.wheel = true;
    return p;
}
Pose Shoot()
{
    Pose p;
    p.wheel = true;
    p.gunX = -28.7f;
    p.gunY = -6.8f;
    return p;
}
Pose Jump()
{
    Pose p;
    p.tucked = true;
    p.bodyY = -2;
    return p;
}
Pose JumpShoot()
{
    Pose p;
    p.tucked = true;
    p.bodyY = -2;
    p.gunX = -30.1f;
    p.gunY = -5.7f;
    return p;
}
Pose Dash()
{
    Pose p;
    p.lean = -14;
    p.jetpack = true;
    p.bodyY = 2;
    return p;
}
Pose RocketUp()
{
    Pose p;
    p.boots = true;
    p.bodyY = -2;
    return p;
}
Pose Run()
{
    Pose p;
    p.lean = -6;
    p.gunX = -39.9f;
    p.gunY = -5.7f;
    return p;
}

void Flame(Canvas& c, float cx, float cy, float length, float width, float degrees)
{
    // A flame pointing right from (cx - length/2): outer orange, inner yellow, white core.
    Shape outer = Union(Ellipse(cx - length * 0.2f, cy, length * 0.3f, width / 2),
                        Polygon({cx - length * 0.2f, cy - width / 2, cx + length / 2, cy,
                                 cx - length * 0.2f, cy + width / 2}));
    Shape inner = Union(Ellipse(cx - length * 0.22f, cy, length * 0.2f, width * 0.3f),
                        Polygon({cx - length * 0.22f, cy - width * 0.3f, cx + length * 0.25f, cy,
                                 cx - length * 0.22f, cy + width * 0.3f}));
    c.Paint(Rotate(outer, cx, cy, degrees), S(Pal::Orange, 1.5f, 0.2f));
    c.Fill(Rotate(inner, cx, cy, degrees), Pal::Yellow);
    c.Fill(Rotate(Ellipse(cx - length * 0.25f, cy, length * 0.1f, width * 0.15f), cx, cy, degrees),
           Pal::White);
}

}  // namespace

void AddRobot(Registry& r)
{
    struct Named
    {
        char const* body;
        char const* helmet;
        Pose (*pose)();
    };
    static const Named poses[] = {
        {"mRobotStand", "mRobotStandHelmet", Stand},
        {"mRobotShoot", "mRobotShootHelmet", Shoot},
        {"mRobotJump", "mRobotJumpHelmet", Jump},
        {"mRobotJumpShoot", "mRobotJumpShootHelmet", JumpShoot},
        {"mRobotDash", "mRobotDashHelmet", Dash},
        {"mRobotRun", "mRobotRunHelmet", Run},
    };
    for (Named const& n : poses)
    {
        Pose (*pose)() = n.pose;
        r.Add("Play", n.body, [pose](Canvas& c, int) { RobotBody(c, CX(c), CY(c), pose()); });
        r.Add("Play", n.helmet, [pose](Canvas& c, int) { Helmet(c, CX(c), CY(c), pose()); });
    }
    r.Add("Play", "mRobotRocketUp", [](Canvas& c, int) { RobotBody(c, CX(c), CY(c), RocketUp()); });
    r.Add("Play", "mRobotRocketUpHelmet", [](Canvas& c, int) {
        // The whole rocketing robot wearing the helmet (drawn instead of the plain one).
        RobotBody(c, CX(c), CY(c), RocketUp());
        Helmet(c, CX(c), CY(c), RocketUp());
    });
    r.Add("Play", "mRobotRunBase", [](Canvas& c, int) {
        float ox = CX(c), oy = CY(c);
        c.Paint(Box(ox - 3, oy + 6, 6, 8), S(kGun, 1.5f));
        c.Paint(Circle(ox, oy + 16, 8), S(Pal::Dark, 2.0f, 0.3f));
        for (int i = 0; i < 3; i++)
            c.Fill(Rotate(Box(ox - 0.8f, oy + 9, 1.6f, 14), ox, oy + 16, 60.0f * i),
                   Shade(Pal::Dark, 0.6f));
        c.Paint(Circle(ox, oy + 16, 3.5f), S(Pal::Light, 1.5f));
    });
    r.Add("Play", "mRobotPushFrames", [](Canvas& c, int e) {
        // Caterpillar treads under the body; the tread blocks move a third of
        // their spacing per frame.
        float ox = CX(c), oy = CY(c);
        c.Paint(Box(ox - 3, oy + 5, 6, 6), S(kGun, 1.5f));
        Shape tread = Box(ox - 16, oy + 9, 32, 15, 7.5f);
        c.Paint(tread, S(Pal::Dark, 2.0f, 0.2f));
        for (int i = -3; i <= 3; i++)
        {
            float x = ox + i * 6 + e * 2.0f;
            if (x < ox - 13 || x > ox + 13) continue;
            c.Fill(Box(x - 1.2f, oy + 9.5f, 2.4f, 2.5f), Pal::Grey);
            c.Fill(Box(x - 1.2f, oy + 21, 2.4f, 2.5f), Pal::Grey);
        }
        for (float wx : {ox - 9.0f, ox, ox + 9.0f})
            c.Paint(Circle(wx, oy + 16.5f, 3.2f), S(Pal::Light, 1.2f));
    });
    r.Add("Play", "mRobotDashFlame",
          [](Canvas& c, int) { Flame(c, CX(c) + 1, CY(c), W(c) - 4, H(c) - 6, 0); });
    r.Add("Play", "mRobotRocketUpFlame",
          [](Canvas& c, int) { Flame(c, CX(c), CY(c), H(c) - 4, W(c) - 6, 90); });
    r.Add("Play", "mSpareRobot1", [](Canvas& c, int) {
        // Waving: the standing robot with an arm raised.
        Pose p = Stand();
        p.tucked = false;
        RobotBody(c, CX(c), CY(c), p);
        c.Paint(Capsule(CX(c) - 12, CY(c) - 2, CX(c) - 20, CY(c) - 16, 2.8f), S(Pal::Light, 1.8f));
    });
    r.Add("Play", "mSpareRobot2", [](Canvas& c, int) {
        // Knocked over: the robot on its back.
        Pose p = Stand();
        p.lean = 90;
        RobotBody(c, CX(c), CY(c) + 4, p);
    });
    r.Add("Play", "mRobotBits", [](Canvas& c, int e) {
        float cx = CX(c), cy = CY(c);
        switch (e)
        {
        case 0:  // the visor with its eyes
            c.Paint(Box(cx - 7, cy - 4, 14, 8, 3), S(kVisor, 1.5f));
            c.Fill(Circle(cx - 3, cy, 1.6f), Pal::Cyan);
            c.Fill(Circle(cx + 3, cy, 1.6f), Pal::Cyan);
            break;
        case 1:  // a bolt
            c.Paint(Regular(cx, cy, 5, 6), S(Pal::Grey, 1.5f));
            c.Fill(Circle(cx, cy, 2), Pal::Dark);
            break;
        case 2:  // the antenna
            c.Paint(Capsule(cx - 4, cy + 5, cx + 3, cy - 3, 1.2f), S(Pal::Grey, 1.2f));
            c.Paint(Circle(cx + 3, cy - 4, 2.5f), S(Pal::Red, 1.2f));
            break;
        case 3:  // a body panel
            c.Paint(Polygon({cx - 6, cy - 5, cx + 6, cy - 3, cx + 5, cy + 5, cx - 5, cy + 4}),
                    S(kBody, 1.6f));
            break;
        case 4:  // a spring
            for (int i = 0; i < 3; i++)
                c.Paint(Capsule(cx - 5, cy - 4 + i * 4, cx + 5, cy - 2 + i * 4, 1.2f),
                        S(Pal::Light, 1.0f));
            break;
        default:  // a gear
            c.Paint(Star(cx, cy, 6.5f, 4.5f, 8), S(Pal::Steel, 1.5f));
            c.Fill(Circle(cx, cy, 1.8f), Pal::Ink);
            break;
        }
    });
}

}  // namespace ArtPainters
