/*
 * Moves, draws and ends the short-lived effects. Each constructor rolls an effect's random looks,
 * Update advances them by one tick and calls Kill when a fade, a life or a boundary is reached,
 * and Draw only reads the result. Effects share the play sheet, the graphics state, which each
 * Draw puts back to plain white after tinting, and a few globals: the particle pool, the bouncy
 * bits' alternating direction and the time of the last wake sound. A sinking figure also makes
 * bubbles of its own, handed to the world's front list.
 */
#include "game/effects/anim_effect.h"

#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "engine/cr_trig.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/game_links.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"

float gXDir = 1.0f;
int gWakeSound = -1;

// The particle pool: the pooled particles fill slots 0 to gParticleCount - 1, each knowing its
// slot.
static Anim_Particle* gParticles[Anim_Particle::kPoolSize];
// Slots below the count are filled without gaps, which lets InSlot and the removal in the
// destructor work without searching.
static int gParticleCount = 0;

namespace
{

// The application's update count of the tick in progress (that of the last tick without a world).
int UpdateCount()
{
    return gWorld ? gWorld->tickInput.appUpdates : AppUpdateCount();
}

}  // namespace

void ResetAnimGlobals()
{
    gXDir = 1.0f;
    // The value is an absolute update count: if the count began again from a low number while an
    // old value stayed here, wakes would be silent until it caught up.
    gWakeSound = -1;
}

float RandomFraction()
{
    return gRandom.Fraction();
}

bool MakingEffects()
{
    return GameEffects().MakesEffects();
}

void AddEffect(ObjectManager& list, Object* effect)
{
    GameEffects().AddEffect(list, effect);
}

Sprite* PlaySprite(Sprite Bundle_Play::*member)
{
    return gBundle_Play ? &(gBundle_Play->*member) : nullptr;
}

Array<Sprite>* PlaySprites(Array<Sprite> Bundle_Play::*member)
{
    return gBundle_Play ? &(gBundle_Play->*member) : nullptr;
}

// --- Anim ---

Anim::Anim() = default;

bool Anim::CanDraw()
{
    return gWorld && gWorld->InDrawView(position, 300.0f);
}

// --- Anim_Sprite ---

Anim_Sprite::Anim_Sprite(Sprite* sprite) : sprite(sprite) {}

void Anim_Sprite::Update()
{
    spin += spinSpeed;
    // The move uses the velocity of the tick before; damping, gravity and velocityScale shape the
    // next one. A velocity of 10 with damping 0.9 and gravity 1 moves 10 and stays at 10.
    position += velocity;
    velocity.x = velocityScale.x * (damping.x * velocity.x + gravity.x);
    velocity.y = velocityScale.y * (damping.y * velocity.y + gravity.y);
    scale += scaleStep;
    // The step comes before the factor: alpha 1 with step -0.1 and factor 0.5 gives 0.45. A factor
    // alone only creeps towards 0, so such an effect needs a life to end it promptly.
    alpha = (alpha + alphaStep) * alphaFactor;
    if (alpha <= 0.0f) Kill();
    if (colorAnimates)
    {
        color.r = std::clamp(color.r + colorStep.r, 0.0f, 1.0f);
        color.g = std::clamp(color.g + colorStep.g, 0.0f, 1.0f);
        color.b = std::clamp(color.b + colorStep.b, 0.0f, 1.0f);
        color.a = std::clamp(color.a + colorStep.a, 0.0f, 1.0f);
    }
    if (life > 0)
    {
        life -= 1;
        // Kill only on the tick that brings life down to 0; an effect that starts at 0 never
        // enters this block and has no time limit.
        if (life == 0) Kill();
    }
}

void Anim_Sprite::Draw()
{
    if (!sprite || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    if (additive) g.RenderAdditive();
    g.SetColor(color.r, color.g, color.b, std::clamp(alpha, 0.0f, 1.0f));
    if (white) g.RenderWhite(true);
    Matrix m;
    if (scale != 1.0f) m.Scale(scale, scale, 1.0f);
    if (spin != 0.0f) m.RotateZ(spin);
    m.SetTranslate(position.x, position.y, 0.0f);
    sprite->Draw(m);
    if (white) g.RenderWhite(false);
    // Tint, white and additive modes belong to the shared Graphics, so they are put back or they
    // would colour whatever is drawn next.
    g.SetColor(1, 1, 1, 1);
    if (additive) g.RenderNormal();
}

bool Anim_Sprite::CanDraw()
{
    if (!gWorld) return false;
    float side = sprite ? static_cast<float>(std::max(sprite->mWidth, sprite->mHeight)) : 0.0f;
    // Shrinking does not narrow the margin: a 40 by 60 sprite gets 120 at scale 2 but still 60 at
    // scale 0.5.
    return gWorld->InDrawView(position, side * std::max(scale, 1.0f));
}

// --- Anim_Particle ---

Anim_Particle::Anim_Particle(Sprite* sprite) : Anim_Sprite(sprite)
{
    if (gParticleCount < kPoolSize)
    {
        poolIndex = gParticleCount;
        gParticles[gParticleCount] = this;
        gParticleCount += 1;
        return;
    }
    // The pool is full, so the new particle takes over a random slot and the count stays at 1000.
    int slot = gRandom.Get(kPoolSize);
    Anim_Particle* old = gParticles[slot];
    // The old particle must forget its slot before it is deleted; otherwise its destructor would
    // give away the slot that now belongs to the new one.
    old->poolIndex = -1;
    old->Kill();
    poolIndex = slot;
    gParticles[slot] = this;
}

Anim_Particle::~Anim_Particle()
{
    if (poolIndex < 0) return;
    // Lowering the count first makes it the index of the last particle, which fills the gap. With
    // five pooled, deleting slot 1 moves slot 4 into it and clears slot 4; deleting the last one
    // just moves it onto itself first.
    gParticleCount -= 1;
    Anim_Particle* last = gParticles[gParticleCount];
    gParticles[poolIndex] = last;
    last->poolIndex = poolIndex;
    gParticles[gParticleCount] = nullptr;
}

int Anim_Particle::Count()
{
    return gParticleCount;
}

Anim_Particle* Anim_Particle::InSlot(int slot)
{
    return slot >= 0 && slot < gParticleCount ? gParticles[slot] : nullptr;
}

// --- Anim_SpriteStrip ---

Anim_SpriteStrip::Anim_SpriteStrip(Array<Sprite>* strip) : Anim_Sprite(nullptr), strip(strip)
{
    if (!strip) return;
    // An empty strip that does not wrap is grown to one sprite, so that element 0 below exists.
    if (!strip->IsWrap() && strip->Size() < 1) strip->GuaranteeSize(1, false);
    frameCount = static_cast<float>(strip->Size());
    // The first frame is set now because CanDraw measures sprite, and it runs before Draw picks a
    // frame.
    sprite = &(*strip)[0];
}

void Anim_SpriteStrip::Update()
{
    Anim_Sprite::Update();
    frame += frameSpeed;
    if (frame >= frameCount)
    {
        if (looping)
            frame -= frameCount;
        else
            Kill();
    }
}

void Anim_SpriteStrip::Draw()
{
    if (strip) sprite = &(*strip)[static_cast<int>(frame)];
    Anim_Sprite::Draw();
}

// --- Anim_ExplodePop ---

Anim_ExplodePop::Anim_ExplodePop(ZarnPoint point)
{
    ZarnPoint d = gMath.AngleToVector(static_cast<ZarnRandom*>(nullptr));
    float distance = 10.0f * RandomFraction();
    position = point + d * distance;
    angle = 360.0f * RandomFraction();
    spinSpeed = 4.0f * RandomFraction() + 4.0f;
    size = 1.0f + 0.25f * RandomFraction();
}

void Anim_ExplodePop::Update()
{
    angle += spinSpeed;
    growth += 0.01f;
    flash = std::max(0.0f, flash - 0.2f);
    glowAlpha = std::max(0.0f, glowAlpha - 0.1f);
    // The burst outlasts the others: the flash is gone after about 5 ticks, the glow after 10 and
    // the burst after 20, so it alone decides the end. The clamp to exactly 0 makes the equality
    // test work.
    burstAlpha = std::max(0.0f, burstAlpha - 0.05f);
    if (burstAlpha == 0.0f) Kill();
}

void Anim_ExplodePop::Draw()
{
    Sprite* glowSprite = PlaySprite(&Bundle_Play::mGlow);
    Sprite* burst = PlaySprite(&Bundle_Play::mExplodePop);
    if (!glowSprite || !burst || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    g.SetColor(1, 1, 1, glowAlpha);
    glowSprite->DrawScaled(position.x, position.y, size);
    g.SetColor(1, 1, 1, burstAlpha);
    burst->DrawRotatedScaled(position.x, position.y, angle, growth * size);
    // While the flash lasts, the same two sprites are drawn again in white on top, at the same
    // place and size.
    if (flash > 0.0f)
    {
        g.RenderWhite(true);
        g.SetColor(1, 1, 1, flash * glowAlpha);
        glowSprite->DrawScaled(position.x, position.y, size);
        g.SetColor(1, 1, 1, std::min(1.0f, 2.0f * flash * burstAlpha));
        burst->DrawRotatedScaled(position.x, position.y, angle, growth * size);
        g.RenderWhite(false);
    }
    g.SetColor(1, 1, 1, 1);
}

// --- Anim_Glob ---

Anim_Glob::Anim_Glob(ZarnPoint point, Sprite* sprite) : sprite(sprite)
{
    position = point;
    wait = gRandom.Get(20) + 10;
    size = 0.5f + 0.65f * RandomFraction();
    shrinkSpeed = 0.01f + 0.015f * RandomFraction();
}

void Anim_Glob::Update()
{
    int before = wait;
    wait -= 1;
    // With a wait of 10, nine updates do nothing and the tenth begins the squash, which then takes
    // about 40 to 100 ticks.
    if (before > 1) return;
    height -= shrinkSpeed;
    if (height <= 0.0f) Kill();
}

void Anim_Glob::Draw()
{
    if (!sprite) return;
    Matrix m;
    // Only y follows height, so the blob flattens while its width stays the same.
    m.Scale(size, height * size, size);
    m.SetTranslate(position.x, position.y, 0.0f);
    sprite->Draw(m);
}

// --- Anim_Bubble ---

Anim_Bubble::Anim_Bubble(ZarnPoint point)
{
    position = ZarnPoint(point.x, point.y + 15.0f);
    size = 0.75f + 0.5f * RandomFraction();
    // Bigger bubbles start closer to the point: size 0.75 spreads 13.3 to either side, size 1.25
    // only 8.
    float c = 10.0f / size;
    position.x = position.x + 2.0f * c * RandomFraction() - c;
    riseSpeed = (2.0f * RandomFraction() + 1.0f) * 0.5f;
}

void Anim_Bubble::Update()
{
    position.y -= riseSpeed;
    riseSpeed += 0.025f;
    World& world = *gWorld;
    // Up is negative y, so the probe sits 3 above the bubble; a positive probeOffset lowers it and
    // lets the bubble rise further before it pops.
    IPoint probe = World::WorldToGrid(position.x, position.y - 3.0f + probeOffset);
    uint32_t* word = world.GetGridPtr(probe.x, probe.y);
    if (!word)
    {
        // A bubble that leaves the grid vanishes silently; only one that meets a cell without goo
        // makes a pop.
        Kill();
    }
    else if ((*word & Cell::kBlockCode) != kBlockGoo)
    {
        bool second = gRandom.Get(2) != 0;
        float pitch = 1.0f + 0.25f * RandomFraction();
        GameEffects().PlaySound(second ? &Bundle_Sounds::mSndBubble2 : &Bundle_Sounds::mSndBubble1,
                                pitch, world.GetVolume(position));
        Kill();
    }
    alpha = std::min(1.0f, alpha + 0.025f);
}

void Anim_Bubble::Draw()
{
    Array<Sprite>* bubbles = PlaySprites(&Bundle_Play::mBubble);
    if (!bubbles || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    g.SetColor(1, 1, 1, alpha);
    (*bubbles)[spriteIndex].DrawScaled(position.x, position.y, size);
    g.SetColor(1, 1, 1, 1);
}

// --- Anim_Evaporate ---

Anim_Evaporate::Anim_Evaporate(Sprite* sprite, ZarnPoint point) : sprite(sprite)
{
    position = point;
}

void Anim_Evaporate::Update()
{
    whiteness = std::min(1.0f, whiteness + 0.05f);
    // Whitening takes about 20 ticks; the fade starts on the tick that completes it and lasts
    // about 67 more.
    if (whiteness < 1.0f) return;
    fade -= 0.015f;
    if (fade <= 0.0f) Kill();
}

void Anim_Evaporate::Draw()
{
    if (!sprite || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    // While turning white, the plain sprite lies under a white copy of growing opacity. Once fully
    // white it is left out, so the fading copy reveals the background and not the tile.
    if (whiteness < 1.0f) sprite->Center(position.x, position.y);
    g.RenderWhite(true);
    g.SetColor(1, 1, 1, whiteness * fade);
    sprite->Center(position.x, position.y);
    g.SetColor(1, 1, 1, 1);
    g.RenderWhite(false);
}

// --- The goo sinks ---

Anim_GooSinkBase::Anim_GooSinkBase(ZarnPoint point, IPoint cell)
{
    World& world = *gWorld;
    position = point;
    ZarnPoint c = world.GridToWorld(cell.x, cell.y);
    ZarnPoint o = world.gridOrigin;
    if (world.GetGrid(cell.x - 1, cell.y) != kBlockGoo)
    {
        // A side without goo keeps the figure from leaning past c.x and limits the bubbles: with
        // c.x 100 and o.x 20, the left limit is 90 and the right one 110. A side with goo keeps
        // its very distant default.
        position.x = std::max(position.x, c.x);
        leftLimit = c.x - o.x + 10.0f;
    }
    if (world.GetGrid(cell.x + 1, cell.y) != kBlockGoo)
    {
        position.x = std::min(position.x, c.x);
        rightLimit = c.x + o.x - 10.0f;
    }
    uint32_t* word = world.GetGridPtr(cell.x, cell.y);
    int paint = word ? static_cast<int>((*word & Cell::kTileIndex) >> Cell::kTileIndexShift) : 0;
    gooStyle = paint >= 235 && paint <= 281 ? 1 : 0;
    bottomLine = c.y + o.y;
    bubbleLine = c.y - o.y + 5.0f;
}

Anim_GooSink::Anim_GooSink(ZarnPoint point, IPoint cell) : Anim_GooSinkBase(point, cell)
{
    Robot* robot = gWorld->robot;
    // Without a robot the figure keeps its default pose.
    if (!robot) return;
    figure.moveDirection = robot->moveDirection;
    figure.facing = robot->facing;
    figure.apps[Robot::kAppHelmet] = robot->HasApp(Robot::kAppHelmet);
}

void Anim_GooSink::DrawFigure()
{
    // The figure is never updated itself, so it is given the effect's sinking position before each
    // drawing.
    figure.position = position;
    figure.DrawBot();
}

// Picks x within 30 of the figure, or a limit. Each test rolls afresh, so a passed test says
// nothing about the value used, and the final clamp keeps it in range: at x 100 with limits 90 and
// 110, a last roll of 25 gives 125, then 110. If the limits cross, the right one wins.
float Anim_GooSinkBase::BubbleX()
{
    auto r = [] { return 60.0f * RandomFraction() - 30.0f; };
    float x = position.x;
    float chosen;
    float r1 = r();
    bool stepA = false;
    if (leftLimit > x + r1)
    {
        if (leftLimit > rightLimit)
            chosen = rightLimit;
        else
            stepA = true;
    }
    else
    {
        float r2 = r();
        if (x + r2 > rightLimit)
            chosen = rightLimit;
        else
            stepA = true;
    }
    if (stepA)
    {
        float r3 = r();
        if (leftLimit > x + r3)
            chosen = leftLimit;
        else
            chosen = x + r();
    }
    return std::min(std::max(leftLimit, chosen), rightLimit);
}

void Anim_GooSinkBase::Update()
{
    position.y += sinkSpeed;
    sinkSpeed += 0.05f;
    if (position.y > bottomLine) Kill();
    // The sinking goes on without effects; only the bubbles and their random rolls are skipped.
    if (!MakingEffects()) return;
    World& world = *gWorld;
    for (int i = 0; i < 4; i++)
    {
        float bx = BubbleX();
        float by = bubbleLine + 10.0f * RandomFraction();
        auto* bubble = new Anim_Bubble(ZarnPoint(bx, by));
        bubble->spriteIndex = gooStyle;
        bubble->alpha = 0.5f;
        // Bubbles over the figure probe 5 lower, falling to 0 at 30 to the side, so those in the
        // middle rise highest; 15 to the side gives 2.5.
        bubble->probeOffset = 5.0f * (1.0f - std::fabs(bx - position.x) / 30.0f);
        bubble->size *= 1.25f;
        // Set again because the bubble's constructor moves its point 15 down and scatters it
        // sideways.
        bubble->position = ZarnPoint(bx, by);
        AddEffect(world.frontEffects, bubble);
    }
}

void Anim_GooSinkBase::Draw()
{
    if (!gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    g.PushClip();
    // The top of the clip follows the figure, but its bottom edge stays at bottomLine - 40, so the
    // figure disappears below that line as it sinks.
    g.Clip(position.x - 100.0f, position.y - 100.0f, 1000.0f,
           (bottomLine - 40.0f) - (position.y - 100.0f));
    DrawFigure();
    g.PopClip();
}

// --- Anim_BouncyBit ---

Anim_BouncyBit::Anim_BouncyBit(Sprite* sprite, ZarnPoint point) : sprite(sprite)
{
    position = point;
    angle = 360.0f * RandomFraction();
    float s = gXDir;
    // Flipping the shared sign sends successive bits to opposite sides; spin and sideways speed
    // use the same sign.
    gXDir = -gXDir;
    spinSpeed = (25.0f * RandomFraction() + 0.5f) * s;
    velocity.x = (3.5f * RandomFraction() + 0.5f) * s * 2.0f;
    velocity.y = (5.0f * RandomFraction() + 5.0f) * -0.35f;
    // Each floor bounce returns to this launch speed, so bounces do not lose height, only sideways
    // speed.
    bounceSpeed = velocity.y;
    life = 4.0f * RandomFraction() + 12.0f;
}

void Anim_BouncyBit::Update()
{
    World& world = *gWorld;
    position += velocity;
    velocity.y += 0.2f;
    angle += spinSpeed;
    auto hit = [&](float x, float y) {
        IPoint c = World::WorldToGrid(x, y);
        return world.GetGrid(c.x, c.y) != 0;
    };
    bool any = false;
    if (hit(position.x, position.y + 7.0f))
    {
        velocity.x *= 0.75f;
        velocity.y = bounceSpeed;
        any = true;
    }
    if (hit(position.x + 7.0f, position.y))
    {
        // The sign is forced, not flipped, so a bit still touching the wall on the next tick is
        // not turned back into it.
        velocity.x = -0.5f * std::fabs(velocity.x);
        any = true;
    }
    if (hit(position.x - 7.0f, position.y))
    {
        velocity.x = 0.5f * std::fabs(velocity.x);
        any = true;
    }
    if (hit(position.x, position.y - 7.0f))
    {
        // Tested after the floor, so a bit touching blocks both above and below is sent down.
        velocity.y = std::fabs(velocity.y);
        any = true;
    }
    // One sound per tick, however many sides were hit.
    if (any)
        GameEffects().PlaySound(&Bundle_Sounds::mSndPlink, 1.0f + 0.1f * RandomFraction(),
                                world.GetVolume(position));
    life -= 0.15f;
    if (life <= 0.0f) Kill();
}

void Anim_BouncyBit::Draw()
{
    if (!sprite || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    // Life falls by 0.15 a tick, so the bit stays opaque until about its last 7 ticks.
    g.SetColor(1, 1, 1, std::min(life, 1.0f));
    sprite->DrawRotatedScaled(position.x, position.y, angle, scale);
    g.SetColor(1, 1, 1, 1);
}

// --- Anim_Wake ---

Anim_Wake::Anim_Wake(int kind, ZarnPoint point)
{
    position = point;
    Array<Sprite>* wakes = PlaySprites(&Bundle_Play::mWake);
    if (wakes) sprite = &(*wakes)[kind];
    int now = UpdateCount();
    // Wakes made in quick succession share one sound: after one at count 100, the next can play at
    // 106.
    if (now > gWakeSound + 5)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndWake, 1.0f + 0.5f * RandomFraction(), 1.0f);
        gWakeSound = now;
    }
    size = 1.0f - 0.5f * RandomFraction();
}

void Anim_Wake::Update()
{
    float next = phase + 20.0f;
    // Steps of 20 while the result stays within 90, then steps of 10: 20, 40, 60, 80, 90, 100 and
    // on to 180. The splash shoots up in 5 ticks and sinks back in 9.
    phase = next > 90.0f ? phase + 10.0f : next;
    height = cr_sinf(gMath.mPI * phase / 180.0f);
    if (phase >= 180.0f) Kill();
}

void Anim_Wake::Draw()
{
    if (!sprite) return;
    Matrix m;
    m.Scale(1.0f, height * size, 1.0f);
    m.SetTranslate(position.x, position.y, 0.0f);
    sprite->Draw(m);
}
