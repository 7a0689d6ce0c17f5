#include "game/robot.h"

#include "game/block_codes.h"

Robot::Robot()
{
    typeId = kTypeRobot;
    collisionRect = ZarnRect(-7, -13, 14, 34);
}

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
    shootRequest = true;
}

void Robot::Rocket()
{
    rocketHeld = true;
}

void Robot::StopRocket()
{
    rocketHeld = false;
}

void Robot::RocketUp()
{
    rocketUpHeld = true;
}

void Robot::StopRocketUp()
{
    rocketUpHeld = false;
}
