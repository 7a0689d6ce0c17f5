// Transition: the wipe that hides a change of screen. The visible page is cut into 10 by 10
// unit tiles that cover it in random order; at full cover (the 14th update) the old screen is
// killed and the new one added to the application (a screen that went away during the wipe is
// left alone); then the tiles go again in the same order,
// and on the 28th update the wipe kills itself. It adds itself to the application as its last
// child, so it is drawn over everything and takes every touch while it runs. Callers only
// construct it (with new) and keep no pointer.
#pragma once

#include <vector>

#include "app/zarn_cpu.h"
#include "engine/zarn_point.h"

class Transition : public CPU
{
public:
    // from: the screen to kill at full cover; to: the screen to add then (either may be null).
    Transition(CPU* from, CPU* to);
    ~Transition() override;

    void Update() override;
    void Draw() override;
    // Makes the wipe the application's last child, drawn over everything and taking every
    // touch.
    void RaiseToTop();

    CPU* mFrom = nullptr;
    CPU* mTo = nullptr;
    // Each screen was one of the application's screens when the wipe began: it is only looked
    // at again while it still is.
    bool mFromOnScreen = false;
    bool mToOnScreen = false;
    // Top-left corners of the tiles in page units, in shuffled order.
    std::vector<ZarnPoint> mTiles;
    // 0 to 1 covers the page, 1 to 2 uncovers it.
    float mProgress = 0.0f;
    // The wipe moved itself to the top during the application's pass over its children.
    bool mRevisitDue = false;
};

// Whether the CPU is one of the application's live screens (its children), found by address
// alone: a screen that was killed and deleted since a pointer to it was kept is never looked at.
bool IsOnScreen(CPU const* cpu);

// The red tint part of tile number k (1-based), 0 to 1: a 32-bit hash, the same for a tile
// whenever it is drawn.
float WipeTint(int k);
