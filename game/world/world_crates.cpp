// Adding a crate to the world. The crate enters the world's crate list (World::crates) itself
// when it is built; this appends it to the main object list.
#include "game/devices/crate.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

Crate* World::AddCrate(ZarnPoint point)
{
    Crate* crate = new Crate;
    crate->position = point;
    crate->cell = WorldToGrid(point);
    objects.Add(crate);
    return crate;
}
