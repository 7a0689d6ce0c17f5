/*
 * Keeps the tick's commands as request and held flags on the robot. Walking and shooting requests
 * are dropped, not queued, while lockTicks is above 0; jump and rocket commands are taken
 * regardless. Stopping either rocket also clears its tick count and latch.
 */
#include "game/robot.h"

#include "game/block_codes.h"
#include "game/world.h"

bool gHelmetOuch = false;

// The application update count of the last velcro sound, shared by all robots.
int gLastVelcroSound = -1;

void ResetRobotGlobals()
{
    gHelmetOuch = false;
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

void Robot::Update() {}

void Robot::Draw() {}

bool Robot::CanDraw()
{
    // The answer is ignored, so a robot outside the view still counts as drawable.
    if (gWorld) gWorld->InDrawView(position, 0.0f);
    return true;
}

void Robot::CheckMyFeet() {}

void Robot::GoLeft()
{
    if (lockTicks <= 0) leftRequest = true;
}

void Robot::GoRight()
{
    if (lockTicks <= 0) rightRequest = true;
}

void Robot::Jump()
{
    jumpRequest = true;
}

void Robot::Shoot()
{
    if (lockTicks > 0) return;
    shootRequest = true;
}

void Robot::Rocket()
{
    rocketHeld = true;
}

void Robot::StopRocket()
{
    rocketHeld = false;
    rocketTicks = 0;
    rocketLatch = false;
}

void Robot::RocketUp()
{
    rocketUpHeld = true;
}

void Robot::StopRocketUp()
{
    rocketUpHeld = false;
    rocketUpTicks = 0;
    rocketUpLatch = false;
}

void Robot::Die(bool, bool) {}

void Robot::Respawn() {}

ZarnPoint Robot::Move(ZarnPoint dir, float speed)
{
    return Player::Move(dir, speed, true);
}
