/*
 * Holds the process-wide settings and touch state and puts them back to their start values in one
 * function. The values assigned in ResetGameGlobals repeat the initialisers below, so a start
 * value changed in one place has to be changed in the other. State kept elsewhere goes back
 * through reset functions of its own, called last.
 */
#include "game/world/game_state.h"

#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/world/world.h"

int gPhysicsVersionOverride = 0;
bool gSwipeScroll = false;
float gViewZoom = 0.0f;
bool gDrawCheck = false;
bool gDrawEverything = false;
float gMessageYMod = 0.0f;
int gSwipeScrollHash = 0;
int gPinchyCount = 0;
int gPinchyHash[2] = {0, 0};
ZarnPoint gPinchPos[2];
float gPinchyDistance = 0.0f;
bool gPinching = false;
bool gNoFixing = false;
bool gPhysicsLazyAcid = true;

void ResetPadLogLine();
void ResetRobotGlobals();
void ResetAnimGlobals();

void ResetGameGlobals()
{
    gPhysicsVersionOverride = 0;
    gSwipeScroll = false;
    gViewZoom = 0.0f;
    gDrawCheck = false;
    gDrawEverything = false;
    gMessageYMod = 0.0f;
    gSwipeScrollHash = 0;
    gPinchyCount = 0;
    gPinchyHash[0] = gPinchyHash[1] = 0;
    gPinchPos[0] = gPinchPos[1] = ZarnPoint();
    gPinchyDistance = 0.0f;
    gPinching = false;
    gNoFixing = false;
    gHelmetOuch = false;
    gOuchDir = ZarnPoint();
    // The one flag here that starts as true.
    gPhysicsLazyAcid = true;
    World::ResetPhysicsRandom();
    ResetPadLogLine();
    ResetRobotGlobals();
    ResetAnimGlobals();
}
