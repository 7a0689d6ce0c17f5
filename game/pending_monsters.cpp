// Bodies the monsters need from classes whose owners have not built them yet, each the smallest
// the rules allow. This file goes away when the owners' bodies exist.
#include "game/robot.h"
#include "game/world.h"

void Robot::Die(bool goo, bool forced)
{
    if (goo || forced)
        hitPoints = 0;
    else
        hitPoints -= 1;
}

bool World::CrateAt(ZarnPoint)
{
    return false;
}

Crate* World::CrateIn(ZarnRect, Crate*)
{
    return nullptr;
}

void World::SetGridEX(int col, int row, char code)
{
    SetGrid(col, row, code);
}

void World::Explode(int, int, int) {}
