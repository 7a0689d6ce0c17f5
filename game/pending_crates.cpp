// Smallest bodies of the world operations the crates call, until their owners' real bodies
// arrive (switch activation).
#include "game/block_codes.h"
#include "game/robot.h"
#include "game/world.h"

void World::Activate(int key, IPoint)
{
    if (key < 1 || key > 255) return;
    if (firedThisTick.count(key)) return;
    if (activateDepth > 8) return;
    firedThisTick.insert(key);
}
