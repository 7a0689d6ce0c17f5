// The loading screen's sheet and its keeper.
//
// LoadingScreenBundle holds the "Loader" sheet while the loading screen is drawn. It lives in
// the application's background object list and kills itself once more than three frames have
// been drawn since the loading screen last asked for the sheet, which releases the sheet's
// textures.
#pragma once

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
