/*
 * Runs a boss that patrols a platform, turns at ledges and walls, falls when the ground is gone,
 * drops globs and fires bolts in pairs. Update drives each step: the base Player step, the fading
 * timers, then either the death countdown or Walk or Fall followed by Glob and Shoot. Ouch raises
 * speedFactor, which quickens walking and both attack timers, and sets dying once the hit points
 * run out; Update then counts down to Die. The sprite set depends on energyLevel and is cached in
 * bodySprites, so a level change must refresh it.
 */
#include "game/bosses/blue_boss.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/energy_bolt.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

// The walk frame's whole part 0..6 to the walk entries (5 + this).
constexpr int kBossFrame[7] = {0, 1, 2, 2, 2, 1, 0};

}  // namespace

// Levels other than 1 to 3 get the base set. Each set is used by fixed entries: 0 body, 1 and 2
// closed large and little eyes, 3 death effects, 4 glob, 5 to 7 walk frames.
Array<Sprite>* BlueBossSprites(int energyLevel)
{
    switch (energyLevel)
    {
    case 1: return PlaySprites(&Bundle_Play::mBoss1);
    case 2: return PlaySprites(&Bundle_Play::mBoss2);
    case 3: return PlaySprites(&Bundle_Play::mBoss3);
    default: return PlaySprites(&Bundle_Play::mBoss);
    }
}

// The index is not checked; callers keep it within 0 to kEyes - 1.
ZarnPoint Boss::EyeAnchor(int i)
{
    return Bundle_Play::mBossEyeMapAnchors[i];
}

Boss::Boss()
{
    typeId = kTypeBoss;
    monster = true;
    // Relative to the position, this spans -60 to 60 across and -60 to 20 down, so the feet are 20
    // below the position.
    collisionRect = ZarnRect(-60, -60, 120, 80);
    hitPoints = 40;
    energyLevel = 0;
    dying = false;
    for (float& angle : lookAngles) angle = BossRand(0.0f, 360.0f);
    breathAngle = BossRand(0.0f, 360.0f);
}

void Boss::FixBossGraphic()
{
    bodySprites = BlueBossSprites(energyLevel);
}

void Boss::Update()
{
    // Zero means no direction chosen yet. Left at zero, Walk would neither move the boss nor probe
    // ahead of it.
    if (direction == 0.0f) direction = BossStartDirection(BossStartKey(position.x, position.y));
    if (!bodySprites) bodySprites = BlueBossSprites(energyLevel);
    // The base steps: goo flags, the cell step (eating, parking), the feet.
    Player::Update();
    // A hit's flash of 1 fades in about ten steps, a shot's 0.5 in about five. The clamp matters
    // because Draw tests for exactly zero.
    flash = std::max(0.0f, flash - 0.1f);
    // After a hit the raised speed holds until the counter reaches 1, then falls by 0.0025 a step;
    // the 0.1 from one hit takes about 40 steps. It stops at 1, so the attack timers keep running
    // down.
    if (speedHold > 1)
    {
        speedHold -= 1;
    }
    else
    {
        speedHold = 0;
        speedFactor = std::max(1.0f, speedFactor - 0.0025f);
    }
    if (dying)
    {
        // The old value is tested, so a countdown of 1 calls Die in this step. Until then a dying
        // boss neither moves nor attacks.
        int was = deathCountdown;
        deathCountdown -= 1;
        if (was > 1) return;
        Die();
        return;
    }
    // Kept below 7 so that its whole part indexes kBossFrame; one cycle takes about 35 steps.
    walkFrame += 0.2f;
    while (walkFrame >= 7.0f) walkFrame -= 7.0f;
    breathAngle += 10.0f;
    for (int i = 0; i < kEyes; i++)
    {
        // A blink runs from 10 down to 1 and the eye is drawn closed while the timer is not zero.
        // The new look angle is set as the eye closes, so the pupil's jump is hidden.
        blinkTimers[i] = blinkTimers[i] >= 2 ? blinkTimers[i] - 1 : 0;
        if (blinkTimers[i] == 0 && gRandom.Get(150) == 1)
        {
            blinkTimers[i] = 10;
            lookAngles[i] = BossRand(0.0f, 360.0f);
        }
    }
    if (falling)
        Fall();
    else
        Walk();
    Glob();
    Shoot();
}

void Boss::Walk()
{
    World& world = *gWorld;
    position.x += speedFactor * direction;
    // The probe lies 10 beyond the edge of the collision box and 41 below the position. The wall
    // probe further down uses the direction this test leaves, so a ledge ahead and a wall behind
    // turn the boss twice.
    ZarnPoint ledge(position.x + 70.0f * direction, position.y + 41.0f);
    IPoint ledgeCell = World::WorldToGrid(ledge);
    if (!world.IsBlockedDir(ledgeCell.x, ledgeCell.y, direction, false) &&
        (world.crates.empty() || !world.CrateAt(ledge)))
        direction = -direction;
    ZarnPoint wall(position.x + 70.0f * direction, position.y);
    IPoint wallCell = World::WorldToGrid(wall);
    if (world.IsBlockedDir(wallCell.x, wallCell.y, direction, false) ||
        (!world.crates.empty() && world.CrateAt(wall)))
        direction = -direction;
    if (Robot* robot = world.robot)
    {
        ZarnRect mine(position.x + collisionRect.x, position.y + collisionRect.y, collisionRect.w,
                      collisionRect.h);
        ZarnRect r = robot->collisionRect;
        // The robot's box is widened by 2.5 on each side and trimmed by 2.5 at top and bottom: 40
        // by 40 becomes 45 by 35.
        ZarnRect theirs(robot->position.x + r.x - 2.5f, robot->position.y + r.y + 2.5f, r.w + 5.0f,
                        r.h - 5.0f);
        if (mine.Intersects(theirs)) robot->Die(false, false);
    }
    // A trial move from 20 lower shows whether there is ground below; the position is then
    // restored. Less than 2 of free way counts as standing.
    ZarnPoint remembered = position;
    position.y += 20.0f;
    ZarnPoint made = Move(ZarnPoint(0, 1), 5.0f, world.physicsVersion < 2);
    position = remembered;
    if (made.Length() >= 2.0f)
    {
        falling = true;
        fallSpeed = 0.0f;
        position.y += 5.0f;
    }
}

void Boss::Fall()
{
    World& world = *gWorld;
    // Only the cell at the boss's centre decides. Water cuts any fall speed to 1.5 at once;
    // elsewhere it grows by 0.5 a step up to 20, in about 40 steps.
    IPoint here = World::WorldToGrid(position);
    int code = world.GetGrid(here.x, here.y);
    float acceleration = 0.5f;
    float top = 20.0f;
    if (code == kBlockWater)
    {
        acceleration = 0.1f;
        top = 1.5f;
    }
    else if (code == kBlockFloorSpikes || code == kBlockCeilingSpikes ||
             (code == kBlockGoo && world.physicsVersion >= 2))
    {
        // Ouch does the rest: it takes the points below zero, plays the screech and sets dying.
        hitPoints = 0;
        Ouch(0);
    }
    fallSpeed = std::min(fallSpeed + acceleration, top);
    ZarnPoint made = Move(ZarnPoint(0, 1), fallSpeed, world.physicsVersion < 2);
    // Landing needs a step with no movement at all; a shortened last step keeps the boss falling
    // until the next update.
    if (made.x == 0.0f && made.y == 0.0f)
    {
        falling = false;
        fallSpeed = 0.0f;
    }
}

void Boss::Glob()
{
    World& world = *gWorld;
    // The cast drops the fraction, so speeds from 1 up to just under 2 all take off 1.
    globTimer -= static_cast<int>(speedFactor);
    if (globTimer > 0 || gRandom.Get(2) != 1) return;
    // The timer waits for the glob made now to go; with no effects made it stays at 0.
    if (!MakingEffects())
    {
        globTimer = 0;
        return;
    }
    Anim_Glob* glob = new Anim_Glob(ZarnPoint(position.x - 60.0f * direction, position.y + 20.0f),
                                    BossFrame(bodySprites, 4));
    AddEffect(world.backEffects, glob);
    // A larger glob delays the next one longer. The size is read after AddEffect has received the
    // glob, so the glob must still exist then.
    globTimer = static_cast<int>(glob->size * 27.0f);
}

void Boss::Shoot()
{
    World& world = *gWorld;
    // The square is taken before the fraction is dropped: speed 1.5 gives 2.25, takes off 2 and
    // shortens the 165 steps to 83.
    shotTimer -= static_cast<int>(speedFactor * speedFactor);
    if (shotTimer > 0) return;
    flash = 0.5f;
    GameEffects().PlaySound(&Bundle_Sounds::mSndBossShoot, BossRand(1.0f, 1.1f),
                            world.GetVolume(position));
    shotTimer = 165;
    for (int side = 0; side < 2; side++)
    {
        float s = side == 0 ? -1.0f : 1.0f;
        EnergyBolt* bolt = new EnergyBolt;
        bolt->position = ZarnPoint(position.x + s * 40.0f * direction, position.y - 40.0f);
        bolt->velocity = ZarnPoint(s * 4.5f * direction, -6.0f);
        world.objects.Add(bolt);
        // The bolts belong to play and are added regardless; only the glow depends on effects
        // being made.
        if (!MakingEffects()) continue;
        Anim_Sprite* muzzle = new Anim_Sprite(PlaySprite(&Bundle_Play::mGlow));
        muzzle->position = bolt->position;
        muzzle->alphaStep = -0.1f;
        muzzle->scale = BossRand(1.0f, 1.5f);
        AddEffect(world.frontEffects, muzzle);
    }
}

void Boss::Die()
{
    World& world = *gWorld;
    BossDeathStart(world, *this);
    BossDeathEffects(world, position, Color(0.3f, 0.5f, 1, 1), BossFrame(bodySprites, 3));
}

void Boss::CheckMyFeet()
{
    BossCheckFeet(*gWorld, *this, 62.0f);
}

void Boss::Ouch(int n)
{
    flash = 1.0f;
    // A hit costs one point more than n, so Ouch(0) still takes one.
    hitPoints = hitPoints - n - 1;
    speedFactor += 0.1f;
    speedHold = 1000;
    if (hitPoints > 0) return;
    if (!dying) GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void Boss::EatEnergy()
{
    BossEatEnergy(*this);
}

void Boss::Energize()
{
    EnergizeMonster(*this);
    // Update and Draw fetch the sprites only when the pointer is null, so the old set would stay
    // without this.
    bodySprites = BlueBossSprites(energyLevel);
}

void Boss::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!bodySprites) bodySprites = BlueBossSprites(energyLevel);
    if (!g) return;
    g->Translate(0, -17);
    DrawGuy();
    // While dying the white layer grows as the countdown falls: 0 at 40, 0.75 at 10 and 1 at 0.
    float alpha = dying ? 1.0f - static_cast<float>(deathCountdown) / 40.0f : flash;
    if (dying || flash != 0.0f)
    {
        g->RenderWhite(true);
        g->SetColor(1, 1, 1, alpha);
        DrawGuy();
        g->SetColor(1, 1, 1, 1);
        g->RenderWhite(false);
    }
    g->Translate(0, 17);
}

void Boss::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !bodySprites) return;
    Matrix m;
    m.Scale(1.0f, 1.0f + 0.01f * SinDegrees(breathAngle), 1.0f);
    m.SetTranslate(position.x, position.y, 0.0f);
    g->Translate(0, 36);
    if (Sprite* body = BossFrame(bodySprites, 0)) body->Draw(m);
    g->Translate(0, -36);
    // A walk frame of 4.6 gives index 4, table value 2 and so sprite entry 7.
    if (Sprite* frame = BossFrame(bodySprites, kBossFrame[static_cast<int>(walkFrame) % 7] + 5))
        frame->Draw(m);
    float s = 1.0f + 0.025f * SinDegrees(breathAngle);
    Sprite* pupil = PlaySprite(&Bundle_Play::mEye);
    for (int i = 0; i < kEyes; i++)
    {
        ZarnPoint a = EyeAnchor(i);
        bool little = i < 3;
        // Dying forces the eyes open even in the middle of a blink. The first three eyes are the
        // little ones, with a smaller pupil that moves 2 instead of 4 from its anchor.
        if (blinkTimers[i] == 0 || dying)
        {
            if (!pupil) continue;
            ZarnPoint p(position.x + a.x - 1.0f, position.y + a.y * s - 1.0f);
            ZarnPoint v = gMath.AngleToVector(lookAngles[i]);
            if (little)
                pupil->DrawScaled(p.x + 2.0f * v.x, p.y + 2.0f * v.y, 0.7f);
            else
                pupil->Center(p.x + 4.0f * v.x, p.y + 4.0f * v.y);
        }
        else if (Sprite* closed = BossFrame(bodySprites, little ? 2 : 1))
        {
            closed->Center(position.x + a.x, position.y + a.y * s + 0.5f);
        }
    }
}

// --- The older save form ---

namespace
{

// Sync and Fields both use this table, so a change to a row affects both.
constexpr KindField kBossFields[] = {
    Field<&Boss::speedFactor>("speedFactor", 2, 1),
    Field<&Boss::direction>("direction", 1, 2),
    Field<&Boss::flash>("flash", 0, 3).Look(),
    Field<&Boss::dying>("dying", 4, 4),
    Field<&Boss::deathCountdown>("deathCountdown", 5, 5),
    Field<&Boss::globTimer>("globTimer", 0, 6).Look(),
    Field<&Boss::shotTimer>("shotTimer", 6, 7),
    Field<&Boss::speedHold>("speedHold", 3, 8).Physics2(),
    Field<&Boss::falling>("falling", 7, 9).Physics2(),
    Field<&Boss::fallSpeed>("fallSpeed", 8, 10).Physics2(),
    Field<&Boss::breathAngle>("breathAngle", 0, 11).Physics2().Look(),
    Field<&Boss::walkFrame>("walkFrame", 0, 12).Physics2().Look(),
};

}  // namespace

void Boss::Sync(SaveGame& save)
{
    Player::Sync(save);
    save.StartChunk();
    SyncFields(save, this, kBossFields);
    // Then the eyes' blinks and looks, which the table does not describe.
    if (SyncsPhysics2())
    {
        // Timer and angle alternate eye by eye; changing that order or kEyes changes the saved
        // layout.
        for (int i = 0; i < kEyes; i++)
        {
            save.Sync(&blinkTimers[i]);
            save.Sync(&lookAngles[i]);
        }
    }
    save.EndChunk();
}

std::span<KindField const> Boss::Fields() const
{
    return kBossFields;
}
