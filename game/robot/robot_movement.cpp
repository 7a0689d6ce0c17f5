// The robot's movement on the player's commands: its own collision move, the jump, and the
// control step of every tick (crate pushing, walking, both rockets' motion, the wheel).
#include <algorithm>
#include <cmath>

#include "engine/zarn_math.h"
#include "game/devices/crate.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

// Turns held directions, jumps and rocket flight into motion through Move, whose returned distance
// tells the caller how far the robot really got. UpdateControls carries out one motion a tick, a
// continued crate push, RocketUpStep or WalkStep, and then clears the direction requests, so they
// must be set anew for each tick. Jump reads the same requests and must come before that clearing
// to get its sideways nudge. Rising is only prepared here as verticalSpeed; the gravity step does
// the moving.
float Robot::SnappedX(float x, int physicsVersion)
{
    // The two differ only below zero: -3.7 gives -4 with floor and -3 with trunc.
    return physicsVersion >= 2 ? std::floor(x + 0.5f) : std::trunc(x + 0.5f);
}

ZarnPoint Robot::Move(ZarnPoint dir, float speed)
{
    World& world = *gWorld;
    ZarnPoint start = position;
    // Long moves go in parts of at most 20, so that obstacles on the way are tested for: 50
    // becomes 20, 20 and 10.
    while (speed > 20.0f)
    {
        Move(dir, 20.0f);
        speed -= 20.0f;
    }
    position += dir * speed;
    float length = dir.Length();
    ZarnPoint creep = length == 0.0f ? ZarnPoint() : dir / length;
    if (world.CollideDir(CollisionBox(), dir.x))
    {
        position.x = start.x;
        // After a blocked move one whole unit towards the obstacle is tried, whatever the speed.
        // At speed 4 with a wall 2.5 away, successive calls make 1, 1 and 0.
        if (speed > 0.0f)
        {
            float kept = position.x;
            position.x += creep.x;
            if (world.CollideDir(CollisionBox(), dir.x)) position.x = kept;
        }
    }
    bool vertical = true;
    if (rocketTicks > 0)
    {
        // A sideways rocket over floor spikes keeps its height.
        IPoint under = World::WorldToGrid(position.x, position.y + 21.0f);
        if (world.GetGrid(under.x, under.y) == kBlockFloorSpikes)
        {
            position.y = start.y;
            vertical = false;
        }
    }
    if (vertical && world.CollideY(CollisionBox(), Sign(dir.y), true))
    {
        position.y = start.y;
        if (rocketUpTicks != 0) position.x = start.x;
        if (speed > 0.0f)
        {
            float kept = position.y;
            position.y += creep.y;
            if (world.CollideY(CollisionBox(), Sign(dir.y), true)) position.y = kept;
        }
    }
    if (dir.y <= 0.0f) touchedGoo = touchedGoo || world.touchedGoo;
    return position - start;
}

// The push speed is zeroed before the pointer goes, because the crate moves by itself and would
// keep going.
void Robot::ReleaseCrate()
{
    if (!pushedCrate) return;
    pushedCrate->pushSpeed = 0.0f;
    pushedCrate = nullptr;
}

void Robot::Jump()
{
    // Set even when the jump is refused below. A press also ends a crate push before the app is
    // checked, unless the robot is locked.
    jumpRequest = true;
    if (lockTicks > 0) return;
    ReleaseCrate();
    if (!HasApp(kAppJump) || rocketTicks != 0 || rocketUpTicks != 0) return;
    // On velcro only a jump away from the wall while walking.
    if (velcroSide != 0 && !(walking && Sign(moveDirection) != static_cast<float>(velcroSide)))
        return;

    World& world = *gWorld;
    IPoint foot = World::WorldToGrid(position.x, position.y + 27.0f);
    position.x = SnappedX(position.x, world.physicsVersion);
    auto blocks = [&](float x) {
        IPoint c = World::WorldToGrid(x, position.y + 27.0f);
        return world.IsBlocked(c.x, c.y, true);
    };
    bool ground = world.IsBlocked(foot.x, foot.y, true);
    // With air under the centre, both probes on one side must hit: ground that starts 2 units to
    // the right counts, ground that starts 5 units away does not.
    if (!ground)
    {
        bool right = blocks(position.x + 7.0f);
        if (right && blocks(position.x + 3.0f))
            ground = true;
        else if (!right && blocks(position.x - 7.0f) && blocks(position.x - 3.0f))
            ground = true;
    }
    if (ground)
    {
        groundTicks += 1;
        groundGrace = 10;
        zoinging = false;
    }

    bool groundJump = groundTicks > 1 || groundGrace > 0;
    if (!groundJump)
    {
        if (!HasApp(kAppDoubleJump) || airJumps > 0) return;
        groundJump = groundTicks == 1;
    }
    if (groundJump)
    {
        airJumps = 0;
        jumpPitch = 1.0f;
        jumped = false;
        IPoint head = World::WorldToGrid(position.x, position.y - 20.0f);
        if (!world.IsBlockedGround(head.x, head.y, false))
        {
            if (leftRequest) Move(ZarnPoint(-1, 0), 15.0f);
            if (rightRequest) Move(ZarnPoint(1, 0), 15.0f);
        }
    }
    // Keeps a faster rise: -13 from a zoing stays, while a fall of 3 becomes -8.75.
    verticalSpeed = std::min(verticalSpeed, -8.75f);
    bounceOffset = 0.0f;
    bounceSpeed = 0.0f;
    jumped = true;
    GameEffects().PlaySound(&Bundle_Sounds::mSndJump, jumpPitch, 1.0f);
    if (jumpPitch > 1.1f) AddDoubleJumpPuff();
    // Must come before groundGrace is cleared, or a jump made within the grace would use up the
    // air jump.
    if (groundTicks == 0 && groundGrace == 0) airJumps += 1;
    jumpPitch += 0.25f;
    groundGrace = 0;
}

// The control step of a tick.
void Robot::UpdateControls()
{
    World& world = *gWorld;
    walking = false;
    if (pushedCrate)
    {
        float push = pushedCrate->pushSpeed;
        ZarnRect below = CollisionBox();
        below.y += 1.0f;
        // The push lasts while just its own direction is held and the robot stands on something.
        // Returning early skips WalkStep, so the robot is not moved a second time.
        bool goesOn = ((push > 0.0f && rightRequest && !leftRequest) ||
                       (push <= 0.0f && leftRequest && !rightRequest)) &&
                      rocketTicks == 0 && rocketUpTicks == 0 && world.Collide(below);
        if (goesOn)
        {
            // The crate moves itself and carries the robot.
            walking = true;
            facing = push;
            walkSpeed = 2.0f;
            moveDirection = push;
            wheelAngle += 14.0f;
            if (wheelAngle > 3600.0f) wheelAngle -= 3600.0f;
            leftRequest = false;
            rightRequest = false;
            return;
        }
        ReleaseCrate();
    }

    if (rocketTicks == 0 && rocketUpTicks == 0)
    {
        // With both directions held right wins, but the speed restarts from 0 each tick.
        if (leftRequest)
        {
            walking = true;
            if (moveDirection > 0.0f) walkSpeed = 0.0f;
            moveDirection = -1.0f;
        }
        if (rightRequest)
        {
            walking = true;
            if (moveDirection < 0.0f) walkSpeed = 0.0f;
            moveDirection = 1.0f;
        }
        if (walking)
        {
            float before = walkSpeed;
            if (velcroSide != 0)
            {
                walkSpeed += 0.1f;
                if (Sign(moveDirection) != static_cast<float>(velcroSide)) world.shake = 4.0f;
            }
            else
            {
                walkSpeed += 0.5f;
            }
            if (before < 4.0f && walkSpeed > 4.0f) walkSpeed = 4.0f;
        }
        else if (!zoinging)
        {
            walkSpeed = std::max(0.0f, walkSpeed - 0.5f);
        }
        // Speeds above 4, such as those left by a rocket, fade instead of being cut. In a free
        // walk 3.5 becomes 4, and 4 becomes 4.5 and then 3.5.
        if (walkSpeed > 4.0f) walkSpeed -= 1.0f;
        if (walkSpeed >= 2.0f && groundTicks != 0 && bounceSpeed == 0.0f) AddDustPuff();
    }
    float direction = moveDirection;

    IPoint here = World::WorldToGrid(position);
    onSlowCell = world.GetGrid(here.x, here.y) == kBlockSlow;
    if (onSlowCell)
    {
        walkSpeed = std::min(walkSpeed, 0.5f);
        GameEffects().WantAmbientVolume(GameEffectsLink::kThrob, 1.0f);
    }

    // Comes after the slow cell's cap, so a rocket is not held to 0.5; WalkStep deals with that
    // case.
    if (rocketTicks != 0)
    {
        walkSpeed = 15.0f;
        if (rocketTicks >= 91) AddRocketSmoke();
    }

    if (rocketUpTicks != 0)
        RocketUpStep();
    else
        WalkStep(direction);

    if (std::fabs(verticalSpeed) < 1.0f)
    {
        wheelAngle += 7.0f * walkSpeed;
        if (wheelAngle >= 3600.0f) wheelAngle -= 3600.0f;
    }
    leftRequest = false;
    rightRequest = false;
}

// Walking and the sideways rocket's motion, with the crate push and the coloured gates a
// blocked walk tries.
void Robot::WalkStep(float direction)
{
    World& world = *gWorld;
    float before = walkSpeed;
    // Looks ahead by this tick's travel, so that a rocket reaching velcro has velcroSide set and
    // is spared the bump below.
    if (rocketTicks > 0) CheckVelcro(walkSpeed);
    ZarnPoint made = Move(ZarnPoint(direction, 0), walkSpeed);
    walkSpeed = std::fabs(made.x);
    if (rocketTicks > 0 && onSlowCell && !wasOnSlowCell)
    {
        // A rocket into a slow cell stops dead, a little way back.
        if (world.physicsVersion < 2)
        {
            position.x -= 2.0f * made.x;
        }
        else
        {
            float dx = previousTickStartPosition.x - tickStartPosition.x;
            float dy = previousTickStartPosition.y - tickStartPosition.y;
            // The limit is 80 units, as 80 squared is 6400: if the two tick starts lie further
            // apart, this tick's start is used instead.
            position = dx * dx + dy * dy <= 6400.0f ? previousTickStartPosition : tickStartPosition;
        }
        walkSpeed = 0.0f;
        if (velcroSide == 0)
        {
            RocketBump();
            rocketTicks = 0;
        }
    }
    else if (velcroSide == 0 && walkSpeed < 5.0f)
    {
        if (rocketTicks > 0) RocketBump();
        rocketTicks = 0;
    }
    // A walk cut short by more than 0.001 tries the crate; on success the return keeps walking
    // set.
    if (world.physicsVersion >= 2 && walking && (walkSpeed == 0.0f || walkSpeed < before - 0.001f))
    {
        if (PushCrate()) return;
    }
    if (walkSpeed == 0.0f)
    {
        walking = false;
        // Still nonzero only on velcro, since the branches above have zeroed it otherwise.
        if (rocketTicks != 0)
        {
            rocketTicks = 0;
            rocketLatch = true;
        }
        // Probes 40 units ahead. If PushWall succeeds, the speed from before the block is
        // restored, so the walk does not start over from 0.
        if (before != 0.0f && world.PushWall(position + ZarnPoint(40.0f * direction, 0)))
        {
            walkSpeed = before;
            walking = true;
        }
    }
}

// The upward rocket's motion, and what it meets at a ceiling.
void Robot::RocketUpStep()
{
    World& world = *gWorld;
    float dx = 0.0f;
    if (leftRequest)
    {
        moveDirection = -1.0f;
        dx = -0.1f;
    }
    if (rightRequest)
    {
        moveDirection = 1.0f;
        dx = 0.1f;
    }
    // The direction has length 0.1, so this drifts 0.5 units a tick; a blocked drift still tries
    // to creep a whole unit.
    Move(ZarnPoint(dx, 0), 5.0f);
    // Renewed each tick; gravity is off during this flight, and the gravity step moves the robot
    // by this speed.
    verticalSpeed = -15.0f;
    bool helmet = HasApp(kAppHelmet);
    if (helmet) HeadStrike(ZarnRect(position.x - 9.5f, position.y - 35.5f, 19.0f, 19.0f));
    auto blocks = [&](float x) {
        IPoint c = World::WorldToGrid(x, position.y - 32.0f);
        return world.IsBlocked(c.x, c.y, true);
    };
    bool ceiling = blocks(position.x) || blocks(position.x - 6.0f) || blocks(position.x + 6.0f);
    if (!ceiling)
    {
        if (rocketUpTicks >= 91) AddRocketUpSmoke();
        return;
    }
    // The flight ends with a downward speed of 2, which the helmet cases below replace with 1
    // under goo or 10 elsewhere.
    rocketUpTicks = 0;
    rocketUpLatch = true;
    verticalSpeed = 2.0f;
    IPoint above = World::WorldToGrid(position.x, position.y - 30.0f);
    int code = world.GetGrid(above.x, above.y);
    if (!helmet)
    {
        if (code == kBlockGoo) touchedGoo = true;
        return;
    }
    HeadStrike(ZarnRect(position.x - 29.5f, position.y - 35.5f, 59.0f, 19.0f));
    world.Smash(ZarnPoint(position.x, position.y - 32.0f));
    world.Smash(ZarnPoint(position.x + 20.0f, position.y - 32.0f));
    world.Smash(ZarnPoint(position.x - 20.0f, position.y - 32.0f));
    if (code == kBlockGoo)
    {
        BubbleSounds(10, 0.5f, 1.0f);
        world.shake = 5.0f;
        verticalSpeed = 1.0f;
        AddHelmetSpark(0.25f);
    }
    else
    {
        verticalSpeed = 10.0f;
        GameEffects().PlaySound(&Bundle_Sounds::mSndHitHelmet, 1.0f, 1.0f);
        world.shake = 20.0f;
        AddHelmetSpark(0.75f);
        AddCeilingSparks();
    }
}

// Every monster whose box meets the box is struck by the helmet.
void Robot::HeadStrike(ZarnRect box)
{
    World& world = *gWorld;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* other = static_cast<Player*>(world.objects[i]);
        if (!other->monster || !other->CollisionBox().Intersects(box)) continue;
        // Set only around the call, so that other Ouch calls do not pass for helmet blows.
        gHelmetOuch = true;
        other->Ouch(0);
        gHelmetOuch = false;
    }
}

// Makes only the effects: ending the flight is left to the caller, and WalkStep zeroes rocketTicks
// after both its calls.
void Robot::RocketBump()
{
    World& world = *gWorld;
    AddRocketBumpSpark();
    GameEffects().PlaySound(&Bundle_Sounds::mSndHitHelmet, 0.8f, 1.0f);
    world.flash = 0.5f;
    world.shake = 20.0f;
}
