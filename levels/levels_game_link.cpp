// The level layer's GameLevelsLink object and its installation (levels_links.h).
#include "levels/levels_links.h"
#include "levels/world_reading.h"

LevelsGameLink& LevelsLink()
{
    static LevelsGameLink link;
    return link;
}

void InstallLevelsLinks()
{
    InstallGameLevelsLink(&LevelsLink());
}

bool LevelsGameLink::LoadZibbleLevel(World& world, String const& path)
{
    return ::LoadZibbleLevel(world, path);
}
