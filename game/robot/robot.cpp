/*
 * Runs the robot's tick and transfers its state in the older save form. Update deals with spikes
 * and the respawn wait first, then counts timers down, runs controls and gravity, and only then
 * judges goo contact, walls and the floor under the robot. The goo flags on the world and the
 * robot are cleared at the start and read after movement, so that order has to hold. Walking
 * requests arrive between ticks through GoLeft and GoRight, which refuse them during a lock.
 */
#include "game/robot/robot.h"

#include <algorithm>
#include <cmath>

#include "engine/zarn_savegame.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/robot/lazor.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

bool gHelmetOuch = false;

// The application update count of the last velcro sound, shared by all robots.
int gLastVelcroSound = -1;

void ResetRobotGlobals()
{
    gHelmetOuch = false;
    gOuchDir = ZarnPoint();
    gLastVelcroSound = -1;
}

Robot::Robot()
{
    typeId = kTypeRobot;
    collisionRect = ZarnRect(-7, -13, 14, 34);
}

Robot::~Robot()
{
    effects.Free();
}

bool Robot::CanDraw()
{
    // Every draw test asks the view (it prepares the cull check's state); the robot is drawn
    // whatever it answers.
    if (gWorld) gWorld->InDrawView(position, 0.0f);
    return true;
}

// One tick, in order.
void Robot::Update()
{
    World& world = *gWorld;
    world.touchedGoo = false;
    touchedGoo = false;
    // No real cell lies in that row, so a goo cell left from an earlier tick cannot match the row
    // test after movement. Before physics version 2 the old value stays.
    if (world.physicsVersion >= 2) gooCell = IPoint(0, -1000000);
    wasOnSlowCell = onSlowCell;
    // Has to come before the next line, which overwrites the value being kept.
    previousTickStartPosition = tickStartPosition;
    tickStartPosition = position;
    cell = World::WorldToGrid(position);
    SpikesInCell();
    groundGrace = std::max(groundGrace - 1, 0);
    if (respawnTicks > 0)
    {
        respawnTicks -= 1;
        // Respawn runs at 1, not 0. If nothing else changes the count, 3 goes to 2, then to 1 with
        // the respawn, then to 0, and normal ticks resume after that. Jumps asked for during the
        // wait are dropped.
        if (respawnTicks == 1) Respawn();
        jumpRequest = false;
        return;
    }
    if (safetyTicks != 0)
    {
        safetyTicks = std::max(safetyTicks - 1, 0);
        // Reached only on the tick the protection runs out, since a count of 0 skips the whole
        // block.
        if (safetyTicks == 0) LavaDoubleCheck(5);
    }
    lockTicks = std::max(lockTicks - 1, 0);
    shootRequest = false;
    effects.Update();
    world.Touch(World::WorldToGrid(position));
    if (world.GetGrid(cell.x, cell.y + 1) == kBlockGoo)
    {
        gooCell = IPoint(cell.x, cell.y + 1);
        Die(true, true);
    }
    UpdateControls();
    UpdateGravity();
    // Falls by 15 a tick and stops at 0: 40 goes to 25, 10, then 0.
    gunTimer = std::max(gunTimer - 15, 0);
    shotCooldown = std::max(shotCooldown - 1, 0);
    rocketTicks = std::max(rocketTicks - 1, 0);
    rocketUpTicks = std::max(rocketUpTicks - 1, 0);
    // The world's flag takes precedence and ignores the timers; the robot's own flag counts only
    // with no respawn, protection or lock running. The first argument is true only for goo in the
    // row right below the cell.
    if (world.touchedGoo)
        Die(gooCell.y == cell.y + 1, false);
    else if (respawnTicks == 0 && safetyTicks == 0 && lockTicks == 0 && touchedGoo)
        Die(false, true);
    if (walkSpeed > 0.0f)
    {
        // Looks 6 units ahead of the new position. Only x goes back to the tick's start, so a rise
        // or fall made this tick is kept.
        IPoint ahead = World::WorldToGrid(position.x + 6.0f * moveDirection, position.y);
        if (world.IsBlockedOneWayWall(ahead.x, ahead.y, moveDirection))
            position.x = tickStartPosition.x;
    }
    CheckMyFeet();
    if (walking || rocketUpTicks != 0)
    {
        zoinging = false;
        // Facing is updated only while walking or rocketing up, so a robot standing still keeps
        // its last facing.
        facing = moveDirection;
    }
    jumpRequest = false;
}

// Ceiling and floor spikes in the robot's cell.
void Robot::SpikesInCell()
{
    World& world = *gWorld;
    int code = world.GetGrid(cell.x, cell.y);
    float row = position.y / 40.0f;
    // True from 10 units down in a 40-unit row: y = 410 gives 10.25 and counts, y = 405 gives
    // 10.125 and does not. Using floor keeps this right for negative y too.
    bool deep = row - std::floor(row) >= 0.25f;
    if (!(code == kBlockCeilingSpikes || (code == kBlockFloorSpikes && deep))) return;
    // Floor spikes kill whatever the robot owns. Ceiling spikes spare a helmet wearer unless it is
    // falling faster than 0.5.
    if (code == kBlockFloorSpikes || !HasApp(kAppHelmet) || verticalSpeed > 0.5f)
    {
        // Protection and hit points are cleared first, so Die starts with neither left.
        safetyTicks = 0;
        hitPoints = 0;
        Die(false, false);
        return;
    }
    // Turns a rise into an equal fall, -3 becoming 3. A speed above 1 below can only come from
    // this, as faster falls have already died.
    if (verticalSpeed < 0.0f) verticalSpeed = std::fabs(verticalSpeed);
    IPoint above = World::WorldToGrid(position.x, position.y - 30.0f);
    if (world.GetGrid(above.x, above.y) == kBlockGoo)
    {
        BubbleSounds(3, 0.8f, 0.4f);
    }
    else if (verticalSpeed > 1.0f)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndHitHelmet, 1.2f, 1.0f);
        AddHelmetSpark(0.75f);
        world.shake = 5.0f;
    }
}

void Robot::GoLeft()
{
    if (lockTicks <= 0) leftRequest = true;
}

void Robot::GoRight()
{
    if (lockTicks <= 0) rightRequest = true;
}

void Robot::StopRocket()
{
    rocketHeld = false;
    rocketTicks = 0;
    rocketLatch = false;
}

void Robot::StopRocketUp()
{
    rocketUpHeld = false;
    rocketUpTicks = 0;
    rocketUpLatch = false;
}

// --- The older save form ---

void Robot::Sync(SaveGame& save)
{
    // The same calls save and load, so their order is the stored layout and must match on both
    // sides.
    Player::Sync(save);
    save.StartChunk();
    save.Sync(&walkSpeed);
    save.Sync(&moveDirection);
    save.Sync(&verticalSpeed);
    save.Sync(&bounceOffset);
    save.Sync(&bounceSpeed);
    save.Sync(&walking);
    save.Sync(&wheelAngle);
    save.Sync(&hardFall);
    save.Sync(&jumped);
    save.Sync(&airJumps);
    save.Sync(&groundTicks);
    save.Sync(&jumpPitch);
    save.Sync(&leftRequest);
    save.Sync(&rightRequest);
    save.Sync(&gunTimer);
    save.Sync(&shotCooldown);
    save.Sync(&shootRequest);
    save.Sync(&rocketTicks);
    save.Sync(&rocketLatch);
    save.Sync(&rocketUpTicks);
    save.Sync(&rocketUpLatch);
    save.Sync(&glow);
    // Stops at kAppHaxxor because the velcro flag has its own place further down.
    for (int app = kAppJump; app <= kAppHaxxor; app++) save.Sync(&apps[app]);
    save.Sync(&crystals);
    save.Sync(&gooCell);
    save.Sync(&safetyTicks);
    save.Sync(&lockTicks);
    save.Sync(&maxHearts);
    save.Sync(&respawnTicks);
    // The collected powerups: a count, then the ids. Loading grows the list to hold them.
    int n = SyncCount(save, static_cast<int>(collectedPowerups.size()), 4);
    // Must come before the loop, which writes to indices up to n - 1.
    if (!save.IsSaving() && collectedPowerups.size() < static_cast<size_t>(n))
        collectedPowerups.resize(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; i++) save.Sync(&collectedPowerups[static_cast<size_t>(i)]);
    save.Sync(&goldKeys);
    save.Sync(&zoinging);
    save.Sync(&gravityFactor);
    // A save written before the factor existed reads 0: full gravity.
    if (gravityFactor == 0.0f) gravityFactor = 1.0f;
    save.Sync(&onSlowCell);
    save.Sync(&wasOnSlowCell);
    save.Sync(&apps[kAppVelcro]);
    save.Sync(reinterpret_cast<char*>(&velcroSide));
    save.Sync(&lazorPower);
    if (SyncsPhysics2())
    {
        save.Sync(&facing);
        save.Sync(&groundGrace);
        save.Sync(&burn);
        save.Sync(&burnTicks);
        save.Sync(&spareCount);
        save.Sync(&glowAngles[0]);
        save.Sync(&glowAngles[1]);
    }
    save.EndChunk();
}
