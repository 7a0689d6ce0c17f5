// The level link's script operations: a fired key queues its scripts, and the end of a
// physics-2 tick runs them (World::ScriptsFor and World::RunScriptsDue, script_world.cpp).
#include "game/world.h"
#include "levels/levels_links.h"

void LevelsGameLink::RunScriptsDue(World& world)
{
    world.RunScriptsDue();
}

void LevelsGameLink::ScriptsFor(World& world, int id)
{
    world.ScriptsFor(id);
}
