/*
 * Attaches substitute links to an application and detaches them again, remembering the application
 * in between. The destructor also detaches, so the application must outlive this object unless
 * Remove was called earlier.
 */
#include "app/zarn_headless.h"

#include "app/zarn_app.h"

HeadlessLinks::~HeadlessLinks()
{
    Remove();
}

void HeadlessLinks::Install(App& app, AppPlatformLink* platformLink, AppGraphicsLink* graphics,
                            AppAudioLink* audio, bool run)
{
    mApp = &app;
    app.SetPlatformLink(platformLink ? platformLink : &platform);
    app.SetGraphicsLink(graphics ? graphics : &page);
    app.SetAudioLink(audio);
    mRun = run;
    if (run)
    {
        app.mInputService.SetPlatformInput(false);
        app.mHeadless = true;
    }
    // Read after the platform link is set, so that the schedule starts on the new clock.
    app.mTimingStartTick = app.Platform().FrameTick();
    AppGraphicsLink& drawing = app.Graphics();
    app.Resize(0, 0, static_cast<float>(drawing.PageWidth()),
               static_cast<float>(drawing.PageHeight()));
}

void HeadlessLinks::Remove()
{
    App* app = mApp;
    if (!app) return;
    // Cleared first, which makes a second Remove, such as the destructor's, do nothing.
    mApp = nullptr;
    // The tree goes first, while the links still exist.
    delete app->mChildren;
    app->mChildren = nullptr;
    app->mBackgroundObjects.Free();
    app->SetPlatformLink(nullptr);
    app->SetGraphicsLink(nullptr);
    app->SetAudioLink(nullptr);
    if (mRun)
    {
        app->mInputService.SetPlatformInput(true);
        app->mHeadless = false;
    }
}
