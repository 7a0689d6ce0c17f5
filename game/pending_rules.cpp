// Smallest bodies of what the play-screen, map, monster and crate code own and the world rules
// call; they stand in until that code is merged, and this file goes then.
#include <algorithm>

#include "game/block_codes.h"
#include "game/world.h"

// Needed by the world rules; body comes with monsters.
void DripColumnChanged(int, int) {}
