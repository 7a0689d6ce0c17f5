// The monsters' effects. They draw only from gRandom and never change the simulation; each is
// made only when the effects link makes effects (a headless run makes none).
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/monsters/monster_common.h"
#include "game/world/world.h"

void DeathBurst(World& world, ZarnPoint at, Color colour)
{
    // The sound comes before the effects test, so its pitch fraction is drawn even when no sparks
    // are made. The pitch lies within 0.05 of 1.
    GameEffects().PlaySound(&Bundle_Sounds::mSndLaserOuch, 1.0f + (RandomFraction() * 0.1f - 0.05f),
                            1.0f);
    if (!MakingEffects()) return;
    Sprite* spark = PlaySprite(&Bundle_Play::mParticle);
    for (int ring = 0; ring < 2; ring++)
    {
        for (int k = 0; k < 12; k++)
        {
            auto* p = new Anim_Particle(spark);
            p->alpha = 1.5f;
            p->alphaStep = -0.1f;
            // Sparks sit 30 degrees apart with up to 4 degrees of jitter either way: k = 3 lands
            // between 86 and 94, so neighbours never swap places.
            ZarnPoint direction =
                gMath.AngleToVector(30.0f * static_cast<float>(k) + RandomFraction() * 8.0f - 4.0f);
            float base = ring == 0 ? 8.0f : 9.0f;
            float speed = base + RandomFraction() * 4.0f - 2.0f;
            p->velocity = direction * speed;
            // Each spark starts three velocity steps out, so the burst opens as a ring: at speed 8
            // it begins 24 units from the centre.
            p->position = at + 3.0f * p->velocity;
            if (ring == 0)
            {
                p->color = colour;
                p->damping = ZarnPoint(0.75f, 0.75f);
            }
            else
            {
                p->damping = ZarnPoint(0.77f, 0.77f);
            }
            AddEffect(world.frontEffects, p);
        }
    }
}

void AddDropTrail(World& world, ZarnPoint at)
{
    // This test comes before the coin toss, so a run without effects takes nothing from gRandom
    // here.
    if (!MakingEffects()) return;
    if (gRandom.Get(2) != 1) return;
    auto* trail = new Anim_Sprite(PlaySprite(&Bundle_Play::mAcidSplash));
    trail->scale = 0.75f + RandomFraction() * 0.5f;
    ZarnPoint d = gMath.AngleToVector(gRand);
    trail->position = at + d * (RandomFraction() * 8.0f);
    trail->alpha = 1.0f;
    // A step between -0.1 and -0.15 takes alpha from 1 to 0 in 7 to 10 steps, so specks made
    // together do not vanish together.
    trail->alphaStep = -(0.1f + RandomFraction() * 0.05f);
    AddEffect(world.frontEffects, trail);
}

void AddAcidSplash(World& world, ZarnPoint at)
{
    if (!MakingEffects()) return;
    auto* splash = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
    splash->position = at;
    splash->alpha = 1.0f;
    splash->alphaStep = -0.1f;
    splash->spin = 0.0f;
    splash->spinSpeed = gRandom.Get(10) < 5 ? 5.0f : -5.0f;
    splash->color = Color(0.5f, 1.0f, 0.5f, 1.0f);
    AddEffect(world.backEffects, splash);  // under the level's tiles
    // From -90 to 80 in tens makes 18 droplets. The jitter of 5 degrees either way lets
    // neighbouring ranges meet: the droplet at 0 lies in -5 to 5 and the next in 5 to 15.
    for (int o = -90; o <= 80; o += 10)
    {
        auto* drop = new Anim_Sprite(PlaySprite(&Bundle_Play::mAcidSplash));
        drop->scale = 1.25f + RandomFraction() * 0.75f;
        ZarnPoint direction =
            gMath.AngleToVector(static_cast<float>(o) + RandomFraction() * 10.0f - 5.0f);
        float speed = 3.0f + 2.0f * RandomFraction();
        drop->velocity = direction * speed;
        drop->position = at + drop->velocity;
        // Positive y is down, so this bends the droplets' paths back toward the floor.
        drop->gravity = ZarnPoint(0, 0.5f);
        drop->alpha = 1.0f;
        drop->alphaStep = -(0.1f + RandomFraction() * 0.05f);
        AddEffect(world.frontEffects, drop);
    }
}

void AddPhageStopPuff(World& world, ZarnPoint at)
{
    if (!MakingEffects()) return;
    auto* puff = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
    puff->position = at;
    puff->scale = 1.25f;
    // The puff grows as it fades: the ten steps that take alpha from 1 to 0 take the scale from
    // 1.25 to 2.25.
    puff->scaleStep = 0.1f;
    puff->alpha = 1.0f;
    puff->alphaStep = -0.1f;
    AddEffect(world.midEffects, puff);  // just below the objects
}
