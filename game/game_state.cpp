#include "game/game_state.h"

#include "game/world.h"

int gPhysicsVersionOverride = 0;
bool gSwipeScroll = false;

void ResetPadLogLine();
void ResetRobotGlobals();

void ResetGameGlobals()
{
    gPhysicsVersionOverride = 0;
    gSwipeScroll = false;
    World::ResetPhysicsRandom();
    ResetPadLogLine();
    ResetRobotGlobals();
}
