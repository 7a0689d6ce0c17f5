// Loading a level file (the current form): the reading itself belongs to the level layer,
// which the game reaches through its levels link.
#include "game/game_links.h"
#include "game/world/world.h"

bool World::LoadZibbleLevel(String path)
{
    return GameLevels().LoadZibbleLevel(*this, path);
}
