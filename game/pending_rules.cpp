// Smallest bodies of what the play-screen, map, monster and crate code own and the world rules
// call; they stand in until that code is merged, and this file goes then.
#include <algorithm>

#include "game/block_codes.h"
#include "game/crate.h"
#include "game/world.h"

// Needed by the world rules; body comes with monsters.
void DripColumnChanged(int, int) {}

// Needed by the world rules; the class comes with crates.
Crate::Crate()
{
    typeId = kTypeCrate;
    collisionRect = ZarnRect(-20, -20, 40, 40);
    if (gWorld) gWorld->crates.push_back(this);
}

Crate::~Crate()
{
    if (!gWorld) return;
    auto found = std::find(gWorld->crates.begin(), gWorld->crates.end(), this);
    if (found != gWorld->crates.end()) gWorld->crates.erase(found);
}
