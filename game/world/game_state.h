// The game's process-wide state outside the world object: the physics-version override, the
// swipe-scroll flag, and the one function that puts all of it (and the physics generator) back
// to its start values.
//
// Every global of the game that outlives a world is listed here and reset by ResetGameGlobals,
// so that a level always starts from the same state: the level session and the tools call it
// before they build a world for a level, every test calls it before it builds one. A tool that
// imposes a physics version sets the override after the reset, before building the world.
#pragma once

#include "engine/zarn_point.h"

// When not 0, the physics version of every world built and every level read.
extern int gPhysicsVersionOverride;
// A swipe gesture scrolls the camera; the tick then leaves the look offset alone.
extern bool gSwipeScroll;

// True only while the robot's helmet bumps a monster from below and calls its Ouch(0).
extern bool gHelmetOuch;
// The horizontal direction (x, 0) of the last shot that called a monster's Ouch; (0, 0) before.
extern ZarnPoint gOuchDir;
// Drips keep the drops nobody can see as records instead of objects (physics 2); always true in
// play.
extern bool gPhysicsLazyAcid;

// Resets the globals above, the physics generator gPhysicsRand (seed, indices and table zeroed,
// the fraction resolution kept) and the tick's remembered pad-log line.
void ResetGameGlobals();

// --- The play screen's drawing and touches ---

// The replay viewer's zoom; 0 follows the world's zoom.
extern float gViewZoom;
// Cull-check mode of the level-preview tool: every visibility test starts from a clean drawing
// state. Never cleared by the game.
extern bool gDrawCheck;
// Every visibility test answers true.
extern bool gDrawEverything;
// Vertical offset of the on-screen message: 0, or -40 for a message without a text line.
extern float gMessageYMod;
// The touch id of the swipe that scrolls the camera.
extern int gSwipeScrollHash;
// The two-finger pinch: touches counted (0-2), their ids and points, their last distance.
extern int gPinchyCount;
extern int gPinchyHash[2];
extern ZarnPoint gPinchPos[2];
extern float gPinchyDistance;
extern bool gPinching;
// While set (the level set-up places its objects), map values are the plain block codes.
extern bool gNoFixing;
