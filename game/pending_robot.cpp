// The smallest forms of the world operations that the robot and its shots call before the world
// rules bring their own; this file goes when they do.
#include "game/block_codes.h"
#include "game/robot.h"
#include "game/world.h"

void World::Touch(IPoint) {}

bool World::PushWall(ZarnPoint)
{
    return false;
}

void World::Crack(ZarnPoint) {}

void World::Smash(ZarnPoint p)
{
    IPoint cell = WorldToGrid(p);
    if (GetGrid(cell.x, cell.y) == kBlockBrick) SetGrid(cell.x, cell.y, kBlockEmpty);
}

void World::Explode(int, int, int) {}

void World::Melt(int, int) {}

