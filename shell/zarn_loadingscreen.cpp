// The loading screen's sheet keeper.
#include "shell/internal/zarn_loadingscreen.h"

#include "app/zarn_app.h"

// Loads the loading screen's sheet on first request and lets it go after a few frames in which
// nobody asks for it. GetBundleLoader stamps the current draw count on each call, and the bundle's
// Update measures the frames since that stamp. The other functions add, end and look up the one
// input object that lets Back quit the application.
LoadingScreenBundle* gLoadingScreenBundle = nullptr;

namespace
{
// The loading screen's input while it lives (hooked: null once it is gone).
CPU* gLoadingInput = nullptr;

int DrawnFrames()
{
    return gAppPtr ? gAppPtr->mDrawCount : 0;
}

}  // namespace

LoadingScreenBundle::LoadingScreenBundle() = default;

LoadingScreenBundle::~LoadingScreenBundle()
{
    // Clearing the pointer here lets a later GetBundleLoader load the sheet afresh instead of
    // using a deleted one.
    if (gLoadingScreenBundle == this) gLoadingScreenBundle = nullptr;
}

void LoadingScreenBundle::Update()
{
    // A sheet last asked for at frame 10 survives frame 13 and is killed at frame 14.
    if (DrawnFrames() > mLastDrawn + 3) Kill();
}

Bundle_Loader& GetBundleLoader()
{
    if (!gLoadingScreenBundle)
    {
        LoadingScreenBundle* holder = new LoadingScreenBundle;
        holder->mBundle.Load();
        holder->mLastDrawn = DrawnFrames();
        gLoadingScreenBundle = holder;
        if (gAppPtr) gAppPtr->mBackgroundObjects.Add(holder);
    }
    gLoadingScreenBundle->mLastDrawn = DrawnFrames();
    return gLoadingScreenBundle->mBundle;
}

void LoadingScreenInput::Initialize()
{
    FocusKeyboard(true);
    FocusBackButton(true);
}

void LoadingScreenInput::Back()
{
    if (gAppPtr) gAppPtr->Quit();
}

void StartLoadingScreenInput()
{
    if (!gAppPtr || gLoadingInput) return;
    LoadingScreenInput* input = new LoadingScreenInput();
    input->HookTo(&gLoadingInput);
    gAppPtr->AddCPU(input);
}

void EndLoadingScreenInput()
{
    if (!gLoadingInput) return;
    CPU* input = gLoadingInput;
    input->FocusKeyboard(false);
    input->FocusBackButton(false);
    input->Kill();
}

LoadingScreenInput* CurrentLoadingScreenInput()
{
    // A killed input can stay hooked until it is deleted, hence the extra test.
    return gLoadingInput && !gLoadingInput->IsKilled()
               ? static_cast<LoadingScreenInput*>(gLoadingInput)
               : nullptr;
}
