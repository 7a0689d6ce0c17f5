// The loading screen's sheet keeper.
#include "shell/internal/zarn_loadingscreen.h"

#include "app/zarn_app.h"

LoadingScreenBundle* gLoadingScreenBundle = nullptr;

namespace
{

int DrawnFrames()
{
    return gAppPtr ? gAppPtr->mDrawCount : 0;
}

}  // namespace

LoadingScreenBundle::LoadingScreenBundle() = default;

LoadingScreenBundle::~LoadingScreenBundle()
{
    if (gLoadingScreenBundle == this) gLoadingScreenBundle = nullptr;
}

void LoadingScreenBundle::Update()
{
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
