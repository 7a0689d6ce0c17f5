// Drawing the robot: its own effects, the pose chosen from its state (standing, walking on its
// wheel, pushing a crate on its treads, jumping, rocketing sideways or upward, each with a helmet
// and a gun variant), the flickering rocket flames, the gun-barrel glows after a shot, the red
// blink of the safety time and the glows of an old save and an over-long fall.
//
// The pictures face left; the body matrix mirrors them by the facing. Drawing only reads the
// robot; its flicker and sparkle come from gRandom.
#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "engine/cr_trig.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"

namespace
{

// A pose: the body, its helmet overlay and, for the gun poses, the barrel points' sprite.
struct PoseSprites
{
    Sprite Bundle_Play::*body;
    Sprite Bundle_Play::*helmet;
};

constexpr PoseSprites kStand = {&Bundle_Play::mRobotStand, &Bundle_Play::mRobotStandHelmet};
constexpr PoseSprites kStandGun = {&Bundle_Play::mRobotShoot, &Bundle_Play::mRobotShootHelmet};
constexpr PoseSprites kJump = {&Bundle_Play::mRobotJump, &Bundle_Play::mRobotJumpHelmet};
constexpr PoseSprites kJumpGun = {&Bundle_Play::mRobotJumpShoot,
                                  &Bundle_Play::mRobotJumpShootHelmet};
constexpr PoseSprites kWalk = {&Bundle_Play::mRobotRun, &Bundle_Play::mRobotRunHelmet};
constexpr PoseSprites kRocket = {&Bundle_Play::mRobotDash, &Bundle_Play::mRobotDashHelmet};

}  // namespace

void Robot::Draw()
{
    effects.DrawConditionally();
    if (!gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    int updates = AppUpdateCount();
    if (safetyTicks != 0 && (updates / 3) % 2 == 0) g.SetClipColor(1, 0, 0, 1);
    DrawBot();
    if (glow != 0.0f)
    {
        g.RenderWhite(true);
        g.SetClipColor(glow, 0, 0, 0.5f);
        DrawBot();
        g.RenderWhite(false);
    }
    if (burn != 0.0f)
    {
        g.RenderWhite(true);
        g.SetClipColor(1, 0, 0, burn);
        DrawBot();
        g.RenderWhite(false);
    }
    g.SetClipColor(1, 1, 1, 1);
}

void Robot::DrawBot()
{
    if (respawnTicks != 0 || !gGraphicsPtr || !gBundle_Play) return;
    Graphics& g = *gGraphicsPtr;
    Bundle_Play& play = *gBundle_Play;
    bool helmet = HasApp(kAppHelmet);
    g.Translate(0, -6);
    Matrix body;
    body.Scale(-facing, 1.0f, 1.0f);
    body.SetTranslate(position.x, position.y + bounceOffset, 0.0f);
    auto pose = [&](PoseSprites const& p) {
        (play.*p.body).Draw(body);
        if (helmet) (play.*p.helmet).Draw(body);
    };
    // The flame flickers yellow one draw in five.
    auto flame = [&](Sprite& sprite, Matrix& m) {
        bool flicker = gRandom.Get(5) == 1;
        if (flicker)
        {
            g.RenderWhite(true);
            g.SetColor(1, 1, 0, 1);
        }
        sprite.Draw(m);
        if (flicker)
        {
            g.RenderWhite(false);
            g.SetColor(1, 1, 1, 1);
        }
    };
    auto glows = [&](Sprite& points, float direction) {
        for (int i = 0; i < 2; i++)
        {
            // Read without growing the array (a sheet without points reads (0, 0)).
            ZarnPoint p = static_cast<Array<ZarnPoint> const&>(points.mPoints)[i];
            DrawBoltGlow(ZarnPoint(position.x - direction * p.x, position.y + p.y), i);
        }
    };
    bool gun = gunTimer != 0 || shootRequest;

    if (rocketUpTicks != 0)
    {
        Matrix m;
        m.Scale(1.0f, 1.5f + 0.25f * SinDegrees(6.0f * position.y), 1.0f);
        m.SetTranslate(facing > 0.0f ? position.x + 1.0f : position.x + 2.0f, position.y + 12.0f,
                       0.0f);
        flame(play.mRobotRocketUpFlame, m);
        (helmet ? play.mRobotRocketUpHelmet : play.mRobotRocketUp).Draw(body);
    }
    else if (walkSpeed > 4.0f)
    {
        if (rocketTicks != 0)
        {
            Matrix m;
            m.Scale(-facing * (1.0f + 0.25f * SinDegrees(6.0f * position.x)), 1.0f, 1.0f);
            m.SetTranslate(position.x - 5.0f * facing, position.y, 0.0f);
            flame(play.mRobotDashFlame, m);
        }
        pose(kRocket);
    }
    else if (jumped)
    {
        pose(gun ? kJumpGun : kJump);
        if (gunTimer != 0) glows(play.mRobotJumpShoot, facing);
    }
    else if (walking)
    {
        if (pushedCrate)
        {
            int k = static_cast<int>(std::floor(position.x / 3.0f * facing)) % 3;
            if (k < 0) k += 3;
            play.mRobotPushFrames[k].Draw(body);
        }
        else
        {
            float shake = 0.5f * SinDegrees(0.5f * wheelAngle);
            g.Translate(shake, 0);
            play.mRobotRunBase.Draw(body);
            g.Translate(-shake, 0);
        }
        float bob = SinDegrees(wheelAngle);
        g.Translate(0, bob);
        // The running body holds the gun out; without the gun (taken away, as in DISARMED) the
        // robot rolls with the empty-handed standing body.
        if (HasApp(kAppGun))
        {
            pose(kWalk);
            if (gunTimer != 0) glows(play.mRobotRun, moveDirection);
        }
        else
        {
            pose(kStand);
        }
        g.Translate(0, -bob);
    }
    else
    {
        pose(gun ? kStandGun : kStand);
        if (gunTimer != 0) glows(play.mRobotShoot, facing);
    }
    g.SetColor(1, 1, 1, 1);
    g.Translate(0, 6);
}

void Robot::DrawBoltGlow(ZarnPoint point, int index)
{
    if (!gGraphicsPtr || !gBundle_Play) return;
    Graphics& g = *gGraphicsPtr;
    Sprite& dot = gBundle_Play->mGlow;
    float timer = static_cast<float>(gunTimer);
    g.SetColor(1, 0.45f, 1, std::min(1.0f, timer / 180.0f));
    dot.DrawScaled(point.x, point.y, 0.6f);
    g.SetColor(1, 1, 1, 1);
    if (timer >= 91.0f)
    {
        g.RenderWhite(true);
        g.SetColor(1, 1, 1, std::min(1.0f, (timer - 90.0f) / 90.0f));
        dot.DrawScaled(point.x, point.y, 0.8f);
        g.SetColor(1, 1, 1, 1);
        g.RenderWhite(false);
    }
    float s = SinDegrees(timer);
    Matrix m;
    m.Scale(s, s, s);
    m.RotateZ(timer + glowAngles[index & 1]);
    m.SetTranslate(point.x, point.y, 0.0f);
    g.RenderWhite(true);
    g.SetColor(1, 1, 1, (0.75f + 0.25f * RandomFraction()) * std::min(1.0f, 3.0f * timer / 180.0f));
    gBundle_Play->mBolt.Draw(m);
    g.SetColor(1, 1, 1, 1);
    g.RenderWhite(false);
}
