// The loading screen's sheet and its keeper, and what the loading screen takes from the player.
//
// LoadingScreenBundle holds the "Loader" sheet while the loading screen is drawn. It lives in
// the application's background object list and kills itself once more than three frames have
// been drawn since the loading screen last asked for the sheet, which releases the sheet's
// textures.
#pragma once

#include "app/zarn_cpu.h"
#include "app/zarn_object.h"
#include "graphics/zarn_bundle_loader.h"

class LoadingScreenBundle : public Object
{
public:
    LoadingScreenBundle();
    // Clears gLoadingScreenBundle; the sheet releases its pages as it goes.
    ~LoadingScreenBundle() override;
    // Kills the keeper once the application's drawn-frame count is past mLastDrawn + 3.
    void Update() override;

    Bundle_Loader mBundle;
    int mLastDrawn = 0;
};

// The live keeper, or null.
extern LoadingScreenBundle* gLoadingScreenBundle;

// The loading screen's sheet: makes and loads the keeper on first use (into the application's
// background objects) and stamps it with the current drawn-frame count on every call.
Bundle_Loader& GetBundleLoader();

// What the player can do while the game loads (the loading screen, then the first-start control
// picker): leave. It holds the keyboard and the back key from the start: Escape (the back key)
// quits as closing the window does, asking nothing; every other key is taken here and does
// nothing, so that a press made while loading never reaches a screen that comes later. It draws
// nothing and covers nothing (the loading screen is the asset loader's, the picker draws itself
// and takes the keyboard from it). StartLoadingScreenInput makes it as the loading begins;
// EndLoadingScreenInput ends it when the game's first screen after the loading takes over (the
// menu page's view, which stands for the loading screen until the page shows, the game's own
// first screen, or the replay viewer).
class LoadingScreenInput : public CPU
{
public:
    void Initialize() override;
    void Back() override;
};

void StartLoadingScreenInput();
void EndLoadingScreenInput();
// The live one, or null.
LoadingScreenInput* CurrentLoadingScreenInput();
