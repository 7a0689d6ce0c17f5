// Bodies the monsters need from code whose owners have not built them yet, each the smallest the
// rules allow. This file goes away when the owners' bodies exist.
#include "game/world.h"

void World::SetGridEX(int col, int row, char code)
{
    SetGrid(col, row, code);
}
