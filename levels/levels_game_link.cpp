// The level layer's GameLevelsLink object and its installation (levels_links.h).
#include "levels/levels_links.h"

LevelsGameLink& LevelsLink()
{
    static LevelsGameLink link;
    return link;
}

void InstallLevelsLinks()
{
    InstallGameLevelsLink(&LevelsLink());
}
