// Anim effects: the short-lived looks of play (sparks, puffs, particles, pops, globs, bubbles in
// goo, evaporating tiles, bouncing debris, splashes, a figure sinking into goo).
//
// An effect is an Object with a position, never a Player: it is never saved and never collided
// with. Effects made during the update leave the simulation through the effects link
// (GameEffects, game_links.h): the maker asks MakingEffects first and returns at once when no
// effects are made (a headless run's null link); else it sets the effect's fields and hands it
// over with AddEffect for an ObjectManager (the world's front, middle or back effect list, or the
// robot's own effects). That list updates it once per tick and draws it when its CanDraw holds
// (its position inside the world's draw view grown by a margin). An effect ends itself by Kill;
// its manager deletes it later.
//
// Effects draw their random numbers from gRandom, never from the physics generator: nothing the
// simulation keeps depends on them. Drawing with a missing sprite (no play sheet loaded) draws
// nothing.
//
// Also here: the random fraction of the looks, and playing a sound of the game's sound list.
#pragma once

#include "app/zarn_object.h"
#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "game/items/wumble.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"

class Sprite;

// A fresh random fraction 0..1 of gRandom: Get(resolution + 1) / resolution.
float RandomFraction();
// Sprite effects are made: the effects link's MakesEffects. Code that makes an effect returns at
// once when they are not (a headless run), before it draws the effect's looks from gRandom.
bool MakingEffects();
// Hands a new effect to the effects link for its list (GameEffects().AddEffect).
void AddEffect(ObjectManager& list, Object* effect);
// A sprite of the play sheet, or null when the sheet is not there.
Sprite* PlaySprite(Sprite Bundle_Play::*member);
// A sprite array of the play sheet, or null when the sheet is not there.
Array<Sprite>* PlaySprites(Array<Sprite> Bundle_Play::*member);

// The sideways sign of the next bouncy bit (1 at start).
extern float gXDir;
// The application update count at which the wake sound last played (-1 at start).
extern int gWakeSound;

class Anim : public Object
{
public:
    Anim();
    // World::InDrawView(position, 300).
    bool CanDraw() override;

    ZarnPoint position;
};

// One sprite moved, faded, tinted, scaled and spun by per-tick steps.
class Anim_Sprite : public Anim
{
public:
    explicit Anim_Sprite(Sprite* sprite);
    void Update() override;
    void Draw() override;
    // The draw view grown by the sprite's larger side times max(scale, 1).
    bool CanDraw() override;

    Sprite* sprite = nullptr;
    ZarnPoint velocity;
    ZarnPoint damping = ZarnPoint(1, 1);
    ZarnPoint gravity;
    ZarnPoint velocityScale = ZarnPoint(1, 1);
    float alpha = 1.0f;  // the effect dies when it falls to 0 or below
    float alphaStep = 0.0f;
    float alphaFactor = 1.0f;
    Color color;
    Color colorStep = Color(0.0f, 0.0f, 0.0f, 0.0f);
    bool colorAnimates = false;
    bool white = false;
    float spin = 0.0f;  // degrees
    float spinSpeed = 0.0f;
    float scale = 1.0f;
    float scaleStep = 0.0f;
    int life = 0;  // ticks; 0 means no limit
    bool additive = false;
};

// A pooled sprite effect: at most 1000 exist at once; beyond that a random pooled particle is
// recycled (killed) for each new one.
class Anim_Particle : public Anim_Sprite
{
public:
    static constexpr int kPoolSize = 1000;

    explicit Anim_Particle(Sprite* sprite);
    // Leaves the pool (unless recycled already): the last pooled particle moves into the slot.
    ~Anim_Particle() override;

    // The number of live pooled particles.
    static int Count();
    // The particle in a pool slot (tests).
    static Anim_Particle* InSlot(int slot);

    int poolIndex = -1;
};

// Plays a strip of sprites (not owned) at a frame speed.
class Anim_SpriteStrip : public Anim_Sprite
{
public:
    explicit Anim_SpriteStrip(Array<Sprite>* strip);
    void Update() override;
    void Draw() override;

    Array<Sprite>* strip = nullptr;
    float frameCount = 0.0f;
    float frame = 0.0f;
    float frameSpeed = 0.5f;
    bool looping = false;
};

// A hit: a glow and a spinning burst, flashing white at first.
class Anim_ExplodePop : public Anim
{
public:
    explicit Anim_ExplodePop(ZarnPoint point);
    void Update() override;
    void Draw() override;

    float glowAlpha = 1.0f;
    float burstAlpha = 1.0f;
    float growth = 1.0f;
    float size = 1.0f;
    float angle = 0.0f;
    float spinSpeed = 0.0f;
    float flash = 1.0f;
};

// A blob that waits, then squashes away.
class Anim_Glob : public Anim
{
public:
    Anim_Glob(ZarnPoint point, Sprite* sprite);
    void Update() override;
    void Draw() override;

    int wait = 0;
    float size = 1.0f;
    float height = 1.0f;
    float shrinkSpeed = 0.0f;
    Sprite* sprite = nullptr;
};

// A bubble rising in goo; pops when it leaves the goo.
class Anim_Bubble : public Anim
{
public:
    explicit Anim_Bubble(ZarnPoint point);
    void Update() override;
    void Draw() override;

    float size = 1.0f;
    float riseSpeed = 0.0f;
    float alpha = 0.0f;
    int spriteIndex = 0;
    float probeOffset = 0.0f;
};

// A tile turning white, then fading.
class Anim_Evaporate : public Anim
{
public:
    Anim_Evaporate(Sprite* sprite, ZarnPoint point);
    void Update() override;
    void Draw() override;

    float whiteness = 0.0f;
    float fade = 1.0f;
    Sprite* sprite = nullptr;
};

// A figure sinking into a goo cell, clipped at the goo's top, with bubbles; the sinking is shared
// by the robot's and the goal item's.
class Anim_GooSinkBase : public Anim
{
public:
    // At the point, into the goo cell given: the sides that are not goo hold the figure's x.
    Anim_GooSinkBase(ZarnPoint point, IPoint cell);
    void Update() override;
    void Draw() override;

    float bottomLine = 0.0f;
    float leftLimit = -999999.0f;
    float rightLimit = 999999.0f;
    float bubbleLine = 0.0f;
    float sinkSpeed = 1.0f;
    int gooStyle = 0;

protected:
    // Draws the figure at the effect's position.
    virtual void DrawFigure() = 0;
    // The x of one bubble, between the limits.
    float BubbleX();
};

// The robot sinking into goo (its death in goo).
class Anim_GooSink : public Anim_GooSinkBase
{
public:
    // The figure takes the world robot's move direction, facing and helmet.
    Anim_GooSink(ZarnPoint point, IPoint cell);

    Robot figure;  // held by value, never in a list

protected:
    void DrawFigure() override;
};

// A figure that draws itself whole (its Draw) sinking into goo.
template <class Figure>
class Anim_GooSinkDrawn : public Anim_GooSinkBase
{
public:
    using Anim_GooSinkBase::Anim_GooSinkBase;

    Figure figure;  // held by value, never in a list

protected:
    void DrawFigure() override
    {
        figure.position = position;
        figure.Draw();
    }
};

// The goal item sinking into goo.
class Anim_GooSinkWumble : public Anim_GooSinkDrawn<Wumble>
{
public:
    using Anim_GooSinkDrawn::Anim_GooSinkDrawn;
};

// A RedGuy sinking into goo. Nothing in the game makes one yet; it completes the family with
// the third figure that can sink.
class Anim_GooSinkRedguy : public Anim_GooSinkDrawn<RedGuy>
{
public:
    using Anim_GooSinkDrawn::Anim_GooSinkDrawn;
};

// A spinning bit bouncing off blocks.
class Anim_BouncyBit : public Anim
{
public:
    Anim_BouncyBit(Sprite* sprite, ZarnPoint point);
    void Update() override;
    void Draw() override;

    Sprite* sprite = nullptr;
    ZarnPoint velocity;
    float bounceSpeed = 0.0f;
    float life = 0.0f;
    float angle = 0.0f;
    float spinSpeed = 0.0f;
    float scale = 1.0f;
};

// A splash stretched by a sine, where the sideways rocket skims goo.
class Anim_Wake : public Anim
{
public:
    Anim_Wake(int kind, ZarnPoint point);
    void Update() override;
    void Draw() override;

    Sprite* sprite = nullptr;
    float height = 0.0f;
    float size = 1.0f;
    float phase = 0.0f;  // degrees
};
