/*
 * Defines a few global game settings and resets them together with other modules' globals.
 */
#include "game/game_state.h"

#include "game/world.h"

int gPhysicsVersionOverride = 0;
bool gSwipeScroll = false;
bool gHelmetOuch = false;
ZarnPoint gOuchDir;
bool gPhysicsLazyAcid = true;

void ResetPadLogLine();
void ResetRobotGlobals();
void ResetAnimGlobals();

// The values repeat the initialisers above, so change both together.
void ResetGameGlobals()
{
    gPhysicsVersionOverride = 0;
    gSwipeScroll = false;
    gHelmetOuch = false;
    gOuchDir = ZarnPoint();
    gPhysicsLazyAcid = true;
    World::ResetPhysicsRandom();
    ResetPadLogLine();
    ResetRobotGlobals();
    ResetAnimGlobals();
}
