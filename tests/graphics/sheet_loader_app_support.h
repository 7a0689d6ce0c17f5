// A test application whose asset loader loads sheets into the test's Graphics on its workers.
#pragma once

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_graphics.h"
#include "tests/app/loading_app_support.h"

namespace graphicstest
{

// Lets the loader's workers create textures on the test's Graphics (gGraphicsPtr).
class ThreadingLink : public AppGraphicsLink
{
public:
    void Threading() override
    {
        if (gGraphicsPtr) gGraphicsPtr->Threading();
    }
};

// Installs the graphics asset loader and the threading link. The test's class queues its sheets
// in Load and calls FinishLoading first in its destructor (see apptest::LoadingApp).
class SheetLoaderApp : public apptest::LoadingApp<App>
{
public:
    SheetLoaderApp()
    {
        SetGraphicsLink(&graphicsLink);
        InstallAssetLoader(this);
    }

protected:
    void FinishLoading()
    {
        apptest::LoadingApp<App>::FinishLoading();
        SetGraphicsLink(nullptr);
    }

    ThreadingLink graphicsLink;
};

}  // namespace graphicstest
