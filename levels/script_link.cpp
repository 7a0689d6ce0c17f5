// The level link's script operations: a fired key queues its scripts, and the end of a
// physics-2 tick runs them (ScriptsFor and RunScriptsDue, script_world.h).
#include "game/world/world.h"
#include "levels/levels_links.h"
#include "levels/script_world.h"

void LevelsGameLink::RunScriptsDue(World& world)
{
    ::RunScriptsDue(world);
}

void LevelsGameLink::ScriptsFor(World& world, int id)
{
    ::ScriptsFor(world, id);
}
