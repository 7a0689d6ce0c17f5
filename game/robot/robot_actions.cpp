// The robot's fire and rocket commands, how it is hurt and dies, and how it comes back at the
// checkpoint.
#include <algorithm>
#include <cmath>

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/devices/computron.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

// Turns held controls into one-off actions and carries the robot from a hit through death to its
// return. Fire and launch commands give way to lockTicks, then to the owned apps and to timers:
// shotCooldown spaces the shots, while a latch keeps a held rocket control from launching twice.
// Die either takes a heart and grants safety time, or resets the motion and starts respawnTicks,
// which also hides the body and blocks a second death. Respawn clears that count, puts the robot
// at the checkpoint and grants safety time again.
void Robot::Shoot()
{
    if (lockTicks > 0) return;
    // Set before the tests below, so even a refused shot leaves the flag up, and DrawBot then
    // picks a gun pose when standing or jumping.
    shootRequest = true;
    if (rocketTicks != 0 || walkSpeed > 4.0f || rocketUpTicks != 0 || !HasApp(kAppGun) ||
        shotCooldown > 0)
        return;
    World& world = *gWorld;
    shotCooldown = HasApp(kAppFastFire) ? 6 : 20;
    // At 15 less per tick the barrel glow lasts 12 ticks, longer than the fast-fire cooldown of 6.
    gunTimer = 180;
    GameEffects().PlaySound(&Bundle_Sounds::mSndLaser, 0.95f + 0.1f * RandomFraction(), 1.0f);
    glowAngles[0] = 360.0f * RandomFraction();
    glowAngles[1] = 360.0f * RandomFraction();

    auto* shot = new Lazor;
    shot->explozor = HasApp(kAppExplozor);
    shot->position = position + ZarnPoint((walking ? 32.0f : 20.0f) * facing, -13.0f);
    shot->direction = facing;
    shot->lazorPower = lazorPower;
    world.objects.Add(shot);

    // A muzzle inside a wall: the shot starts at the first free place back toward the robot.
    float step = 7.0f * shot->direction * shot->speedFactor;
    // The probe looks one step ahead of the muzzle. With a step of 7 and a robot standing at x 100
    // facing right, the shot is at 120 and the probe at 127; if 127 is blocked, 120 is tried, then
    // 113, and so on. A free first probe leaves the shot at 120.
    float x = shot->position.x + step;
    auto blocked = [&](float at) {
        IPoint c = World::WorldToGrid(at, shot->position.y);
        return world.IsBlockedDir(c.x, c.y, facing, true);
    };
    if (!blocked(x)) return;
    while (blocked(x)) x -= step;
    shot->position.x = x;
}

void Robot::Rocket()
{
    // Recorded before the lock test, so the flag shows the control even while commands are
    // ignored.
    rocketHeld = true;
    if (lockTicks > 0) return;
    // The crate is let go and an upward flight ends before the app is checked, so this command
    // does both even for a robot that does not own the sideways rocket.
    ReleaseCrate();
    rocketUpTicks = 0;
    rocketUpLatch = false;
    if (!HasApp(kAppRocket)) return;
    moveDirection = facing;
    zoinging = false;
    // One launch per press.
    if (rocketTicks > 0 || rocketLatch) return;
    // The whole body needs room 25 units ahead. Taking 2 off the height lifts the box's lower
    // edge, so the floor under the robot does not count as a wall. A refused launch leaves the
    // latch open, so a control still held tries again next tick.
    ZarnRect ahead = CollisionBox();
    ahead.x += 25.0f * facing;
    ahead.h -= 2.0f;
    if (gWorld->Collide(ahead)) return;
    verticalSpeed = 0.0f;
    bounceOffset = 0.0f;
    bounceSpeed = 0.0f;
    rocketTicks = 120;
    rocketLatch = true;
    GameEffects().PlaySound(&Bundle_Sounds::mSndRocket, 1.0f, 1.0f);
    AddLaunchPuffs(false);
}

void Robot::RocketUp()
{
    rocketUpHeld = true;
    if (lockTicks > 0) return;
    ReleaseCrate();
    World& world = *gWorld;
    // Only from the ground: a 3-unit probe downward must not get 1 unit or more.
    ZarnPoint kept = position;
    // Move really shifts the robot, so the position is saved before the probe and put back after
    // it. A fall of 1 unit or more means no ground.
    ZarnPoint down = Move(ZarnPoint(0, 1), 3.0f);
    position = kept;
    // A burning sideways rocket refuses the upward one, whereas Rocket cancels an upward flight:
    // sideways wins when both are held.
    if (down.y >= 1.0f || rocketTicks != 0 || !HasApp(kAppRocketUp)) return;
    // The snap comes before the headroom test, so the box is tested in the column the robot will
    // rise in. It stays in place even if the launch is then refused.
    position.x = SnappedX(position.x, world.physicsVersion);
    ZarnRect above = CollisionBox();
    above.y -= 25.0f;
    if (rocketUpTicks > 0 || rocketUpLatch || world.Collide(above))
    {
        zoinging = false;
        return;
    }
    verticalSpeed = 0.0f;
    bounceOffset = 0.0f;
    bounceSpeed = 0.0f;
    rocketUpTicks = 120;
    rocketUpLatch = true;
    GameEffects().PlaySound(&Bundle_Sounds::mSndRocket, 1.0f, 1.0f);
    AddLaunchPuffs(true);
    zoinging = false;
}

// Hurts or kills the robot.
void Robot::Die(bool goo, bool forced)
{
    World& world = *gWorld;
    // The goo contact is used up by this call, whatever the outcome.
    touchedGoo = false;
    if (goo)
    {
        // Rising robots are immune to goo; a burning sideways rocket skims over it.
        if (verticalSpeed < -0.1f) return;
        if (rocketTicks != 0)
        {
            // The picture index of the goo cell selects the wake: 235 to 281 give kind 1, others
            // kind 0. A cell without a grid word counts as index 0, hence kind 0.
            uint32_t* word = world.GetGridPtr(gooCell.x, gooCell.y);
            int paint =
                word ? static_cast<int>((*word & Cell::kTileIndex) >> Cell::kTileIndexShift) : 0;
            int kind = paint >= 235 && paint <= 281 ? 1 : 0;
            float top = world.GridToWorld(gooCell.x, gooCell.y).y - world.gridOrigin.y;
            if (MakingEffects())
            {
                float x = position.x + 10.0f * RandomFraction() - 5.0f;
                AddEffect(world.frontEffects, new Anim_Wake(kind, ZarnPoint(x, top + 4.0f)));
            }
            return;
        }
        // Goo kills through the safety time, but a robot that is dead already (goo found it
        // twice in its death tick: below the cell, below the feet, touched) dies only once, so
        // a death costs one penalty and leaves one sinking figure.
        if (respawnTicks > 0) return;
        safetyTicks = 0;
    }
    else if (respawnTicks > 0 || safetyTicks > 0)
    {
        // A forced death skips the hearts but not this test, so safety time holds off a crushing
        // crate too.
        return;
    }

    if (!goo && !forced)
    {
        // With 2 hearts the first hit leaves 1 and only hurts; the next finds 1 and falls through
        // to the death below.
        int32_t before = hitPoints;
        hitPoints -= 1;
        if (before >= 2)
        {
            GameReplay().RecorderEvent(world, "hurt");
            world.flash = 1.0f;
            world.shake = 10.0f;
            GameEffects().PlaySound(&Bundle_Sounds::mSndRobotOuch, 1.0f, 1.0f);
            safetyTicks = 100;
            return;
        }
    }

    // Hearts are refilled at death already, so Respawn has no need to touch them.
    hitPoints = maxHearts;
    GameReplay().RecorderEvent(world, "die");
    if (!goo) Explode();
    world.hasDied = true;
    respawnTicks = 30;
    pushedCrate = nullptr;
    world.flash = 1.0f;
    world.cameraRate = 0.0f;
    world.timePenalty += 1000;
    world.penaltyShowTicks = 125;
    verticalSpeed = 0.0f;
    hardFall = false;
    jumped = false;
    bounceOffset = 0.0f;
    bounceSpeed = 0.0f;
    walking = false;
    lockTicks = 25;
    walkSpeed = 0.0f;
    rocketTicks = 0;
    rocketLatch = false;
    if (goo)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndGooped, 1.0f, 1.0f);
        if (MakingEffects())
            AddEffect(world.backEffects,
                      new Anim_GooSink(ZarnPoint(position.x, position.y + 10.0f), gooCell));
    }
}

// The robot flies apart: shards, a bang and bits that bounce off the blocks.
void Robot::Explode()
{
    World& world = *gWorld;
    GameEffects().PlaySound(&Bundle_Sounds::mSndDie, 1.0f, 1.0f);
    world.shake = 30.0f;
    // The sound and the shake above happen even when no effects are being made.
    if (!MakingEffects()) return;
    Sprite* shard = PlaySprite(&Bundle_Play::mParticle);
    for (int pass = 0; pass < 2; pass++)
    {
        for (int k = 0; k < 14; k++)
        {
            // Fourteen shards 25 degrees apart cover 0 to 325, each shifted by up to 4 degrees so
            // that the ring looks uneven.
            float angle = 25.0f * static_cast<float>(k) + 8.0f * RandomFraction() - 4.0f;
            float speed = (pass == 0 ? 6.0f : 7.0f) + 4.0f * RandomFraction();
            auto* p = new Anim_Particle(shard);
            p->velocity = gMath.AngleToVector(angle) * speed;
            // Starting three velocities out, the first pass begins 18 to 30 units from the robot,
            // already spread into a ring.
            p->position = position + 3.0f * p->velocity;
            float factor = pass == 0 ? 0.75f : 0.85f;
            p->damping = ZarnPoint(factor, factor);
            p->alpha = pass == 0 ? 2.5f : 2.0f;
            p->alphaStep = -0.05f;
            p->spin = 360.0f * RandomFraction();
            p->scale = 0.75f + 0.25f * RandomFraction();
            if (pass == 0) p->color = Color(0.6323529f, 0.6f, 0.5411765f, 1.0f);
            AddEffect(world.frontEffects, p);
        }
    }
    Array<Sprite>* bits = PlaySprites(&Bundle_Play::mRobotBits);
    auto bit = [&](int piece) { return bits ? &(*bits)[piece] : nullptr; };
    ZarnPoint centre(position.x, position.y - 20.0f);
    AddEffect(world.frontEffects, new Anim_BouncyBit(bit(0), centre));
    for (int i = 0; i < 8; i++)
    {
        // Piece 0 was thrown once above; these eight draw from pieces 1 to 5 and so must repeat
        // some. The sheet needs at least six pictures.
        int piece = 1 + gRandom.Get(5);
        ZarnPoint direction = gMath.AngleToVector(static_cast<ZarnRandom*>(nullptr));
        ZarnPoint at = centre + direction * (20.0f * RandomFraction());
        auto* b = new Anim_BouncyBit(bit(piece), at);
        b->scale += 0.25f + 0.2f * RandomFraction();
        b->velocity.y = -b->bounceSpeed;
        AddEffect(world.frontEffects, b);
    }
}

// Back at the checkpoint, with full hearts, safety and locked commands for a while.
void Robot::Respawn()
{
    World& world = *gWorld;
    // Saving comes before the changes below, so the call sees the robot still at its old position
    // with its old timers.
    GameLevels().SaveRunningGame(world);
    respawnTicks = 0;
    position = world.respawnPoint;
    // The music changes only if the checkpoint's track differs, so a respawn within the same track
    // does not restart it.
    if (world.respawnTrack != world.musicTrack)
    {
        world.pendingTrack = world.respawnTrack;
        world.musicChangePending = true;
    }
    world.cameraRate = 0.0f;
    verticalSpeed = 0.0f;
    hardFall = false;
    jumped = false;
    bounceOffset = 0.0f;
    bounceSpeed = 0.0f;
    walking = false;
    lockTicks = 25;
    walkSpeed = 0.0f;
    onSlowCell = false;
    wasOnSlowCell = false;
    rocketTicks = 0;
    rocketLatch = false;
    FixPosition(true);
    safetyTicks = 100;
    if (world.physicsVersion < 2) return;
    // The checkpoint the robot reappears in does not fire again at once.
    auto mark = [&](Player* object) {
        // The type test must precede the cast, since both lists hold other kinds of objects.
        if (object->typeId != kTypeComputron) return;
        float d = gMath.Distance(position.x, position.y, object->position.x, object->position.y);
        // The limit is about 26.7 units: a Computron 20 across and 15 down is 25 away and gets
        // marked, one 20 across and 20 down is 28.3 away and does not.
        if (d < 80.0f / 3.0f) static_cast<Computron*>(object)->robotWasInside = true;
    };
    for (int i = 0; i < world.objects.GetCount(); i++) mark(static_cast<Player*>(world.objects[i]));
    // Paused objects sit in a list of their own, so without this pass a nearby Computron that is
    // paused would stay unmarked.
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) mark(world.pausedObjects[i]);
}
