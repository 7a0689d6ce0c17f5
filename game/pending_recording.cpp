// Stand-in until the level loading code exists: no level file is hashed yet.
#include "game/world.h"

int HashLevelContent(String path)
{
    return 0;
}
