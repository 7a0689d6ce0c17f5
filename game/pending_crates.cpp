// Smallest bodies of the robot and world operations the crates call, until their owners' real
// bodies arrive (the robot's collision move, its death, and switch activation).
#include "game/block_codes.h"
#include "game/robot.h"
#include "game/world.h"

ZarnPoint Robot::Move(ZarnPoint dir, float speed)
{
    World& world = *gWorld;
    ZarnPoint start = position;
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
        if (speed > 0.0f)
        {
            float kept = position.x;
            position.x += creep.x;
            if (world.CollideDir(CollisionBox(), dir.x)) position.x = kept;
        }
    }
    float s = dir.y > 0.0f ? 1.0f : (dir.y < 0.0f ? -1.0f : 0.0f);
    if (world.CollideY(CollisionBox(), s, true))
    {
        position.y = start.y;
        if (rocketUpTicks != 0) position.x = start.x;
        if (speed > 0.0f)
        {
            float kept = position.y;
            position.y += creep.y;
            if (world.CollideY(CollisionBox(), s, true)) position.y = kept;
        }
    }
    if (dir.y <= 0.0f) touchedGoo = touchedGoo || world.touchedGoo;
    return position - start;
}

void Robot::Die(bool goo, bool forced)
{
    touchedGoo = false;
    if (goo)
    {
        if (verticalSpeed < -0.1f) return;
        respawnTicks = 0;
        safetyTicks = 0;
    }
    else if (respawnTicks > 0 || safetyTicks > 0)
    {
        return;
    }
    if (!goo && !forced)
    {
        int before = hitPoints;
        hitPoints -= 1;
        if (before >= 2)
        {
            safetyTicks = 100;
            return;
        }
    }
    if (gWorld) gWorld->hasDied = true;
    respawnTicks = 30;
    pushedCrate = nullptr;
    verticalSpeed = 0.0f;
    lockTicks = 25;
    rocketTicks = 0;
}

void World::Activate(int key, IPoint)
{
    if (key < 1 || key > 255) return;
    if (firedThisTick.count(key)) return;
    if (activateDepth > 8) return;
    firedThisTick.insert(key);
}
