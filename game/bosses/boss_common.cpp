/*
 * Gives the boss classes their start direction, their foot and feeding rules and the two stages of
 * a boss's death. A start position is hashed into a key without touching a random generator, so
 * the same position leads to the same direction. BossDeathStart changes the world and
 * BossDeathEffects then adds only looks; a dying boss calls them in that order, as DripBoss::Die
 * does.
 */
#include "game/bosses/boss_common.h"

#include <cmath>

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/monsters/monster_common.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"

int32_t BossStartKey(float x, float y)
{
    // The negated test also turns NaN away, because both comparisons are false for it.
    float product = x * y;
    // The int range as floats: [-2^31, 2^31).
    if (!(product >= -2147483648.0f && product < 2147483648.0f))
        return static_cast<int32_t>(0x80000001u);
    int64_t t = static_cast<int64_t>(product);
    return static_cast<int32_t>(static_cast<uint32_t>(t) + 1u);
}

float BossStartDirection(int32_t d)
{
    // Unsigned, so the shift brings in zeros for a negative key. Key 2048 is even, but 2048 >> 11
    // is 1, so the xor sets bit 0 and the boss walks right.
    uint32_t u = static_cast<uint32_t>(d);
    return ((u ^ (u >> 11)) & 1u) ? 1.0f : -1.0f;
}

float BossRand(float a, float b)
{
    return a + RandomFraction() * (b - a);
}

Sprite* BossFrame(Array<Sprite>* set, int i)
{
    if (!set || i < 0 || i >= set->Size()) return nullptr;
    return &(*set)[i];
}

void BossDeathStart(World& world, Player& boss)
{
    boss.Kill();
    GameShellScores().GetAchievement("DavidBotVsGoliathoid");
    GameEffects().PlaySound(&Bundle_Sounds::mSndLaserOuch, BossRand(0.95f, 1.05f), 1.0f);
    GameEffects().PlaySound(&Bundle_Sounds::mSndKillBoss, 1.0f, 1.0f);
    world.flash = 1.0f;
    world.shake = 20.0f;
    world.KilledBoss(World::WorldToGrid(boss.position), boss.switchId);
}

void BossDeathEffects(World& world, ZarnPoint at, Color firstRing, Sprite* drop)
{
    // With effects off gRandom is not advanced either, so the simulation must not come to depend
    // on these draws.
    if (!MakingEffects()) return;
    Sprite* spark = PlaySprite(&Bundle_Play::mParticle);
    for (int ring = 0; ring < 2; ring++)
    {
        for (int a = 0; a < 360; a += 10)
        {
            Anim_Particle* p = new Anim_Particle(spark);
            float angle = static_cast<float>(a) + BossRand(-4.0f, 4.0f);
            ZarnPoint v = gMath.AngleToVector(angle) * BossRand(0.0f, ring == 0 ? 16.0f : 20.0f);
            p->velocity = v;
            // A spark starts 3 to 8 of its own steps out, so the faster ones begin farther from
            // the centre.
            p->position = at + v * BossRand(3.0f, 8.0f);
            p->alpha = 1.5f;
            p->alphaStep = -0.025f;
            p->scale = BossRand(1.0f, 1.5f);
            p->velocityScale = ring == 0 ? ZarnPoint(0.85f, 0.85f) : ZarnPoint(0.87f, 0.87f);
            p->color = ring == 0 ? firstRing : Color(1, 1, 1, 1);
            AddEffect(world.frontEffects, p);
        }
    }
    Anim_Sprite* ring = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosionRing));
    ring->position = at;
    ring->scale = 3.0f;
    ring->alphaStep = -0.1f;
    ring->color = Color(0.5f, 1, 0.5f, 1);
    ring->spinSpeed = gRandom.Get(10) < 5 ? 5.0f : -5.0f;
    AddEffect(world.midEffects, ring);
    // Angles -90 to 85 give 36 drops spread over a half circle. Both axes are stretched, y more
    // than x, and some drops are halved in speed so that the debris does not fly as one front.
    for (int a = -90; a < 90; a += 5)
    {
        Anim_Particle* p = new Anim_Particle(drop);
        p->scale = BossRand(0.75f, 1.0f);
        ZarnPoint dir = gMath.AngleToVector(static_cast<float>(a) + BossRand(-10.0f, 10.0f));
        float s = BossRand(3.0f, 5.0f) * 1.5f;
        ZarnPoint v = dir * s;
        float k = BossRand(1.0f, 1.2f);
        v = ZarnPoint(v.x * k * 1.5f, v.y * k * 2.0f);
        if (gRandom.Get(2) == 1) v = v * 0.5f;
        p->velocity = v;
        p->position = at + v * BossRand(8.0f, 16.0f);
        p->gravity = ZarnPoint(0, 0.5f);
        p->alpha = 2.0f;
        p->alphaStep = -(BossRand(0.1f, 0.15f) * 0.5f);
        AddEffect(world.frontEffects, p);
    }
    for (float x = world.viewRect.x; x < world.viewRect.x + world.viewRect.w; x += 20.0f)
    {
        Anim_Particle* p = new Anim_Particle(drop);
        // The drops start 500 to 900 units above the view at different speeds, so they come down
        // staggered instead of as one line.
        p->position =
            ZarnPoint(x + BossRand(-10.0f, 10.0f), world.viewRect.y - BossRand(500.0f, 900.0f));
        p->velocity = ZarnPoint(0, BossRand(5.0f, 20.0f));
        p->scale = BossRand(0.75f, 1.5f);
        p->gravity = ZarnPoint(0, 0.5f);
        p->alpha = 2.0f;
        p->alphaStep = -0.02f;
        AddEffect(world.frontEffects, p);
    }
}

void BossCheckFeet(World& world, Player& boss, float halfWidth)
{
    ZarnPoint const feet(boss.position.x, boss.position.y + 22.0f);  // before any belt move
    World::BeltFeel feel;
    int sum = FeelBeltsUnderFeet(world, boss.position, halfWidth, feel);
    // Opposing belts cancel out. Beyond that only the sign of the sum gives the direction, so
    // three belts push the same way as one.
    if (sum != 0)
    {
        float s = sum < 0 ? -1.0f : 1.0f;
        boss.Move(ZarnPoint(s, 0), feel.Speed(s), true);
    }
    IPoint centre = World::WorldToGrid(feet);
    if (world.GetGrid(centre.x, centre.y) == kBlockGoo)
    {
        // The screech marks the change to dying; a boss that goes on standing in goo sets the flag
        // again in silence.
        if (!boss.dying) GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
        boss.dying = true;
    }
}

void BossEatEnergy(Player& boss)
{
    // The boss's own cell and the row below it are left out.
    IPoint const cell = boss.cell;
    boss.EatEnergyAt(cell.x - 1, cell.y);
    boss.EatEnergyAt(cell.x + 1, cell.y);
    boss.EatEnergyAt(cell.x - 1, cell.y - 1);
    boss.EatEnergyAt(cell.x, cell.y - 1);
    boss.EatEnergyAt(cell.x + 1, cell.y - 1);
}
