/*
 * Builds the sprites that accompany changes to the terrain. Each maker asks MakingEffects first,
 * so a run without effects neither allocates nor draws random numbers here. It then fills in a new
 * effect's position, motion, colour and fade and hands it to AddEffect with the world's back,
 * middle or front list. Sliding and evaporating pieces, made once per cell, also stop at a cap on
 * their list; the front effects make a fixed number of pieces per call instead.
 */
#include "game/effects/terrain_effects.h"

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_sprite.h"

namespace TerrainEffects
{

namespace
{

// A fraction between lo and hi.
float Between(float lo, float hi)
{
    // A fraction of 0 gives lo and larger ones move toward hi: Between(5, 10) with 0.5 gives 7.5.
    return lo + (hi - lo) * RandomFraction();
}

// A door run or a removed patch makes one piece per cell. No screen shows more than about 2,300
// cells (1280 x 720 at the smallest zoom), and an effect list refuses duplicates by a linear
// search, so a patch of a million cells would take minutes to fill it: a list already holding
// this many effects takes no more pieces. Looks only; the simulation never reads them.
constexpr int kMostTerrainPieces = 4096;

}  // namespace

// The result points into the tile sheet's own array, so the caller must not delete it. A code
// outside the array gives null too.
Sprite* BlockSprite(int code)
{
    if (!gBundle_Tiles || code < 0 || code >= gBundle_Tiles->mBlocks.Size()) return nullptr;
    return &gBundle_Tiles->mBlocks[code];
}

void SlidingPiece(World& world, Sprite* sprite, ZarnPoint at, ZarnPoint velocity, int life)
{
    if (!MakingEffects()) return;
    // Checked before the allocation, so a refused piece costs nothing. The count covers the whole
    // back list: at 4095 one more piece fits, at 4096 none.
    if (world.backEffects.GetCount() >= kMostTerrainPieces) return;
    Anim_Sprite* piece = new Anim_Sprite(sprite);
    piece->position = at;
    piece->velocity = velocity;
    piece->life = life;
    AddEffect(world.backEffects, piece);
}

void Evaporate(World& world, Sprite* sprite, ZarnPoint at)
{
    if (!MakingEffects()) return;
    // The middle list is counted apart from the back list, so a long door run does not use up the
    // room for evaporating tiles.
    if (world.midEffects.GetCount() >= kMostTerrainPieces) return;
    AddEffect(world.midEffects, new Anim_Evaporate(sprite, at));
}

void Debris(World& world, ZarnPoint p, bool tint, float r, float g, float b)
{
    if (!MakingEffects()) return;
    Sprite* sprite = PlaySprite(&Bundle_Play::mDebris);
    for (int a = 0; a < 360; a += 20)
    {
        ZarnPoint u = gMath.AngleToVector(static_cast<float>(a));
        // The draws go into locals one statement at a time, which fixes their order; inside one
        // expression the compiler could choose it.
        float q1 = RandomFraction();
        ZarnPoint v = gMath.AngleToVector(&gRandom);
        float q2 = RandomFraction();
        float q3 = RandomFraction();
        float q4 = RandomFraction();
        // A ring distance of 17 to 23, then up to 5 more in a random direction, so a piece starts
        // 12 to 28 from p.
        float d1 = 20.0f - 3.0f + 6.0f * q1;
        float d2 = 5.0f * q2;
        Anim_Sprite* piece = new Anim_Sprite(sprite);
        piece->position = p + u * d1 + v * d2;
        if (tint) piece->color = Color(r, g, b, 1.0f);
        ZarnPoint offset = piece->position - p;
        // The speed grows with the distance from p and is halved vertically: an offset of (20, 0)
        // gives (10, 0), one of (0, 20) gives (0, 5).
        piece->velocity = ZarnPoint(0.5f * offset.x, 0.25f * offset.y);
        piece->gravity = ZarnPoint(0.0f, 0.5f);
        // At 0.1 a step, 1.5 needs five steps to come down to 1 and fifteen to reach 0.
        piece->alpha = 1.5f;
        piece->alphaStep = -0.1f;
        piece->scale = 0.5f + 0.5f * q3;
        piece->spin = 360.0f * q4;
        AddEffect(world.frontEffects, piece);
    }
}

void CratePuff(World& world, ZarnPoint p)
{
    if (!MakingEffects()) return;
    Anim_Sprite* puff = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
    puff->position = p;
    puff->color = Color(0.8f, 0.55f, 0.3f, 1.0f);
    puff->alpha = 2.0f;
    puff->alphaStep = -0.1f;
    puff->scale = 2.0f;
    AddEffect(world.frontEffects, puff);
}

void BrickPuff(World& world, ZarnPoint p)
{
    if (!MakingEffects()) return;
    Anim_Sprite* smoke = new Anim_Sprite(PlaySprite(&Bundle_Play::mSmoke));
    smoke->position = p;
    smoke->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    smoke->alpha = 2.0f;
    smoke->alphaStep = -0.1f;
    smoke->scale = 2.0f;
    AddEffect(world.frontEffects, smoke);
    Anim_Sprite* puff = new Anim_Sprite(PlaySprite(&Bundle_Play::mPuff));
    puff->position = p;
    puff->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    puff->alpha = 1.0f;
    // The puff passes 0 on its seventh step, while the smoke, from 2.0 by 0.1, needs twenty and so
    // outlasts it.
    puff->alphaStep = -0.15f;
    puff->scale = 1.1f;
    AddEffect(world.frontEffects, puff);
}

void Blast(World& world, ZarnPoint p)
{
    if (!MakingEffects()) return;
    Anim_Sprite* explosion = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosion));
    explosion->position = p;
    explosion->spin = 360.0f * RandomFraction();
    explosion->scale = Between(1.0f, 1.25f);
    // Between gives a positive amount here, so the minus sign is what makes the sprite fade.
    explosion->alphaStep = -Between(0.075f, 0.175f);
    explosion->color = Color(1.0f, 0.25f * RandomFraction(), 0.1f, 1.0f);
    // Red falls as green rises: a start of (1.0, 0.2, 0.1) is (0.8, 0.4, 0.1) after four steps.
    explosion->colorStep = Color(-0.05f, 0.05f, 0.0f, 0.0f);
    explosion->colorAnimates = true;
    AddEffect(world.frontEffects, explosion);

    // Four quarter rings flying off diagonally, red turning toward white.
    for (int k = 0; k < 4; k++)
    {
        Anim_Sprite* ring = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosionRing));
        float angle = 90.0f * static_cast<float>(k);
        // The sprite is turned by 0, 90, 180 or 270 degrees but flies 45 degrees further round,
        // along the middle of its quarter.
        ZarnPoint out = gMath.AngleToVector(angle + 45.0f);
        ring->position = p;
        ring->spin = angle;
        ring->velocity = out * Between(5.0f, 10.0f);
        ring->damping = ZarnPoint(0.95f, 0.95f);
        ring->spinSpeed = Between(-10.0f, 10.0f);
        ring->alphaStep = -Between(0.2f, 0.3f);
        ring->color = Color(1.0f, 0.2f, 0.1f, 1.0f);
        ring->colorStep = Color(0.0f, 0.1f, 0.1f, 0.0f);
        ring->colorAnimates = true;
        AddEffect(world.frontEffects, ring);
    }

    // Eleven particles around a random start angle.
    float a = 360.0f * RandomFraction();
    // Eleven steps of 30 degrees span only 300, so a gap of about 60 degrees stays open, at a
    // place set by the random start angle.
    for (int k = 0; k <= 10; k++)
    {
        float angle = a + 30.0f * static_cast<float>(k) + Between(-10.0f, 10.0f);
        ZarnPoint direction = gMath.AngleToVector(angle);
        float speed = Between(5.0f, 10.0f);
        Anim_Particle* particle = new Anim_Particle(PlaySprite(&Bundle_Play::mParticle));
        // The start distance is tied to the speed, so faster particles also begin further out:
        // speed 5 starts 10 to 12.5 away, speed 10 starts 20 to 25.
        particle->position = p + direction * (speed * Between(2.0f, 2.5f));
        particle->velocity = direction * speed;
        particle->damping = ZarnPoint(0.9f, 0.9f);
        particle->alphaStep = -Between(0.1f, 0.2f);
        particle->color = Color(1.0f, 0.6f, 0.2f, 1.0f);
        AddEffect(world.frontEffects, particle);
    }
}

}  // namespace TerrainEffects
