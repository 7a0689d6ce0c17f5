// The looks that the robot's movement makes: dust, rocket smoke, sparks, the double-jump ring,
// water bubbles, the burn flame and the landing dust. Looks only: every random number comes from
// gRandom.
#include <algorithm>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/world.h"

namespace
{

// Builds short-lived sprites around the robot, gives them random looks and hands them to an effect
// list. The small helpers supply a random direction, a spin and a tinted smoke puff; the Add
// methods place these by the robot's position and direction. Dust puffs go into the robot's own
// list, which Draw paints before the body, while the others go to the world's front, middle or
// back list. When no effects are being made the sprites are skipped, but the burn crackle and the
// goo bubbling are still heard.
ZarnPoint RandomDirection()
{
    return gMath.AngleToVector(static_cast<ZarnRandom*>(nullptr));
}

// A spin of f x (5 + 5f'), negated when Get(10) is 5 or more.
float SmokeSpin()
{
    // Multiplying two random parts favours slow spins: both draws at 0.5 give 0.5 x 7.5 = 3.75,
    // and the size stays within 10.
    float f = RandomFraction();
    float spin = f * (5.0f + 5.0f * RandomFraction());
    return gRandom.Get(10) >= 5 ? -spin : spin;
}

// A grey smoke puff with the common random looks.
Anim_Sprite* Smoke(ZarnPoint at)
{
    // The puff belongs to no list yet; the caller finishes its looks and passes it to AddEffect.
    auto* puff = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
    puff->position = at;
    // One draw serves all three channels, which keeps the tint neutral; separate draws would
    // colour the smoke.
    float grey = 0.9f + 0.1f * RandomFraction();
    puff->color = Color(grey, grey, grey, 1.0f);
    return puff;
}

}  // namespace

void Robot::AddDustPuff()
{
    if (!MakingEffects()) return;
    auto* puff = new Anim_Sprite(PlaySprite(&Bundle_Play::mDust));
    // The puff appears 2 to 5 units behind the direction of travel, 1 unit above the bottom of the
    // robot's box.
    puff->position = ZarnPoint(position.x - (2.0f + 3.0f * RandomFraction()) * moveDirection,
                               position.y + 20.0f);
    puff->spin = 360.0f * RandomFraction();
    puff->spinSpeed = 16.0f * RandomFraction() - 8.0f;
    puff->alpha = 1.0f - 0.5f * RandomFraction();
    // The step lies between -0.05 and -0.15, so neighbouring puffs vanish at different times.
    puff->alphaStep = -0.5f * (0.1f + 0.2f * RandomFraction());
    puff->scale = 1.25f - 0.5f * RandomFraction();
    AddEffect(effects, puff);
}

void Robot::AddRocketSmoke()
{
    if (!MakingEffects()) return;
    World& world = *gWorld;
    // Strength of the smoke: 1 at the launch value of 120, 0.5 at 105 and 0 at 90. Below 90 it
    // would turn negative and so would the alpha, so this is meant for the first 30 ticks of the
    // burn.
    float k = static_cast<float>(rocketTicks - 90) / 30.0f;
    for (int i = 0; i < 2; i++)
    {
        ZarnPoint at = position + 5.0f * RandomDirection() + ZarnPoint(0, -5);
        // The second puff sits 7.5 units further forward, which closes gaps in the trail at rocket
        // speed.
        if (i == 1) at += ZarnPoint(7.5f * moveDirection, 0);
        Anim_Sprite* puff = Smoke(at);
        puff->alpha = (2.0f - 0.5f * RandomFraction()) * k;
        puff->alphaStep = -0.1f;
        puff->spin = 360.0f * RandomFraction();
        puff->spinSpeed = SmokeSpin();
        // The floor keeps weak smoke visible as a puff: at k 0.5 the formula gives at most 0.425,
        // so every puff gets 0.5 and only the alpha still shows the weakening.
        puff->scale = std::max(0.5f, (0.5f + 0.35f * RandomFraction()) * k);
        AddEffect(world.midEffects, puff);
    }
}

void Robot::AddRocketUpSmoke()
{
    if (!MakingEffects()) return;
    World& world = *gWorld;
    // The same scale as for the sideways rocket, taken from the upward count: 120 gives 1 and 90
    // gives 0.
    float k = static_cast<float>(rocketUpTicks - 90) / 30.0f;
    // Three puffs, centred 7, 12 and 17 units below the robot's position, make a column under it.
    for (int j = 0; j <= 10; j += 5)
    {
        ZarnPoint u = RandomDirection();
        Anim_Sprite* puff = Smoke(ZarnPoint(
            position.x + 5.0f * u.x, position.y + 7.0f + 5.0f * u.y + static_cast<float>(j)));
        puff->alpha = (2.0f - 0.5f * RandomFraction()) * k;
        puff->alphaStep = -0.125f;
        puff->spin = 360.0f * RandomFraction();
        puff->spinSpeed = SmokeSpin();
        puff->scale = std::max(0.5f, (0.35f + 0.35f * RandomFraction()) * k);
        AddEffect(world.midEffects, puff);
    }
}

void Robot::AddRocketBumpSpark()
{
    if (!MakingEffects()) return;
    auto* spark = new Anim_Sprite(PlaySprite(&Bundle_Play::mSpeck));
    // The box reaches only 7 units to the side, so the spark shows 13 units beyond it, on the side
    // the robot was moving to.
    spark->position = position + ZarnPoint(20.0f * moveDirection, 0);
    spark->alpha = 0.95f;
    spark->alphaStep = -0.1f;
    spark->spin = 90.0f * moveDirection;
    AddEffect(gWorld->frontEffects, spark);
}

void Robot::AddHelmetSpark(float alpha)
{
    if (!MakingEffects()) return;
    auto* spark = new Anim_Sprite(PlaySprite(&Bundle_Play::mSpeck));
    // 20 units up is 7 above the top of the box. The caller's alpha sets both the brightness and,
    // at 0.1 per step, how long the spark lasts.
    spark->position = position + ZarnPoint(0, -20);
    spark->alpha = alpha;
    spark->alphaStep = -0.1f;
    spark->spin = 10.0f * RandomFraction() - 5.0f;
    AddEffect(gWorld->frontEffects, spark);
}

void Robot::AddCeilingSparks()
{
    if (!MakingEffects()) return;
    World& world = *gWorld;
    for (int i = -1; i <= 1; i++)
    {
        for (float side : {90.0f, -90.0f})
        {
            // Two opposite fans of three shards, centred on 90 and -90 degrees, with 20 degrees
            // between neighbours and up to 5 degrees of scatter.
            float angle = 20.0f * static_cast<float>(i) + 10.0f * RandomFraction() - 5.0f + side;
            auto* shard = new Anim_Particle(PlaySprite(&Bundle_Play::mParticle));
            float speed = 10.0f + 2.0f * RandomFraction();
            // The middle shard of each fan flies at 15 to 18 instead of 10 to 12, which gives the
            // fan a point.
            if (i == 0) speed *= 1.5f;
            shard->velocity = gMath.AngleToVector(angle) * speed;
            shard->position = position + shard->velocity + ZarnPoint(0, -20);
            shard->damping = ZarnPoint(0.8f, 0.8f);
            shard->alpha = 0.75f;
            shard->alphaStep = -0.025f;
            AddEffect(world.frontEffects, shard);
        }
    }
}

void Robot::AddDoubleJumpPuff()
{
    if (!MakingEffects()) return;
    auto* ring = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosionRing));
    // One unit below the box, so the ring opens under the feet.
    ring->position = position + ZarnPoint(0, 22);
    ring->alphaStep = -0.1f;
    ring->spinSpeed = gRandom.Get(10) < 5 ? 5.0f : -5.0f;
    AddEffect(gWorld->frontEffects, ring);
}

void Robot::AddWaterBubble()
{
    if (!MakingEffects()) return;
    Array<Sprite>* bubbles = PlaySprites(&Bundle_Play::mBubble);
    // Only the first bubble picture is used; without the sheet the effect is made with no sprite.
    auto* bubble = new Anim_Sprite(bubbles ? &(*bubbles)[0] : nullptr);
    bubble->position =
        position + (jumped ? ZarnPoint(10.0f * facing, 20) : ZarnPoint(2.0f * facing, 18));
    bubble->alpha = 0.5f + 0.25f * RandomFraction();
    bubble->alphaStep = -(0.1f + 0.15f * RandomFraction());
    bubble->spin = 10.0f * RandomFraction() - 5.0f;
    bubble->scale = 0.5f + 0.6f * RandomFraction();
    AddEffect(gWorld->midEffects, bubble);
}

void Robot::AddBurnFlame(float v)
{
    if (MakingEffects())
    {
        World& world = *gWorld;
        // About half the flames go in front of the robot at half size, the rest behind it at full
        // size, so the fire surrounds the body without covering it.
        bool front = gRandom.Get(10) > 4;
        ZarnPoint direction = RandomDirection();
        ZarnPoint at = position + direction * (5.0f + 10.0f * RandomFraction());
        Anim_Sprite* flame = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
        flame->position = at;
        // Flames fall slightly slower than the robot: at v 100 they move 95 and so trail upward
        // from it.
        flame->velocity = ZarnPoint(0, 0.95f * v);
        flame->color = Color(1.0f, RandomFraction(), 0.0f, 1.0f);
        // Green drops three times as fast as red, so a flame turns from yellow or orange to red
        // before it darkens.
        flame->colorStep = Color(-0.1f, -0.3f, 0.0f, 1.0f);
        flame->colorAnimates = true;
        // The flames thicken with the heat: burn 0.25 starts them at 0.5, and from burn 0.5 on
        // they start at 1 or more.
        flame->alpha = 2.0f * burn;
        flame->alphaStep = -0.025f;
        flame->spin = 360.0f * RandomFraction();
        flame->scale = 1.0f + 0.25f * RandomFraction();
        if (front)
        {
            flame->scale *= 0.5f;
            AddEffect(world.frontEffects, flame);
        }
        else
        {
            AddEffect(world.backEffects, flame);
        }
    }
    // The crackle plays with or without the flame.
    if (gWorld->tickInput.appUpdates % 10 == 0)
        GameEffects().PlaySound(&Bundle_Sounds::mSndCrumble, 0.9f + 0.2f * RandomFraction(), 0.2f);
}

void Robot::AddLandingDust(float yd)
{
    if (!MakingEffects()) return;
    World& world = *gWorld;
    for (int side = 0; side < 2; side++)
    {
        auto* dust = new Anim_Sprite(PlaySprite(&Bundle_Play::mGroundPuff));
        // The height is the caller's, not the robot's own, so the dust can lie on the surface that
        // was hit.
        dust->position = ZarnPoint(position.x, yd);
        dust->velocity = ZarnPoint(side == 0 ? 3.0f : -3.0f, 0);
        // The negative scale turns the picture round for the puff that moves left.
        if (side == 1) dust->scale = -1.0f;
        dust->damping = ZarnPoint(0.75f, 1.0f);
        dust->alphaStep = -0.1f;
        AddEffect(world.frontEffects, dust);
    }
}

// The 24 puffs of a rocket launch, one every 15 degrees.
void Robot::AddLaunchPuffs(bool upward)
{
    if (!MakingEffects()) return;
    World& world = *gWorld;
    for (int a = 0; a < 360; a += 15)
    {
        ZarnPoint u = gMath.AngleToVector(static_cast<float>(a));
        // An upward launch spreads a flat ellipse at the feet, 60 units to each side but only 9 up
        // and down. A sideways launch makes a tall one around the body, 20 to each side and 40 up
        // and down.
        ZarnPoint at = upward ? position + ZarnPoint(60.0f * u.x, 22.0f + 9.0f * u.y)
                              : position + ZarnPoint(20.0f * u.x, 40.0f * u.y - 5.0f);
        Anim_Sprite* puff = Smoke(at);
        if (upward) puff->velocity = ZarnPoint(u.x, 0);
        puff->alpha = 2.0f - 0.5f * RandomFraction();
        puff->alphaStep = -0.1f;
        puff->spin = 360.0f * RandomFraction();
        // Unlike SmokeSpin this never falls below 5, so every launch puff visibly turns.
        float spin = 5.0f + 5.0f * RandomFraction();
        puff->spinSpeed = gRandom.Get(10) >= 5 ? -spin : spin;
        puff->scale = (upward ? 0.75f : 0.5f) + 0.35f * RandomFraction();
        AddEffect(world.frontEffects, puff);
    }
}

// Bubbling sounds of goo overhead: bubble1 at pitch pitchBase + pitchRange x f, bubble2 at
// 0.8 + 0.4f, times over.
void Robot::BubbleSounds(int times, float pitchBase, float pitchRange)
{
    // Each round plays both sounds with separate random pitches; a count of zero or less plays
    // nothing. Base 0.9 with range 0.2, for example, puts the first sound between 0.9 and 1.1.
    for (int i = 0; i < times; i++)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndBubble1,
                                pitchBase + pitchRange * RandomFraction(), 1.0f);
        GameEffects().PlaySound(&Bundle_Sounds::mSndBubble2, 0.8f + 0.4f * RandomFraction(), 1.0f);
    }
}
