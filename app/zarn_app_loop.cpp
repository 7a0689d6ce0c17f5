// App: start-up, the fixed-step main loop, drawing a frame, shutdown, saving everything and
// rebooting.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_app_engine_hooks.h"
#include "app/zarn_services.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_console.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "platform/os_core.h"
#include "platform/os_http.h"
#include "platform/os_window.h"

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void App::ResetSchedule()
{
    // Setting mResynced ends a catch-up loop running in FrameController, whose due count no longer
    // applies. The -1 makes the next ThrottleDraw assume a slice of about one update instead of
    // measuring the gap.
    mTimingStartTick = mPlatform->FrameTick();
    mUpdatesSinceScheduleStart = 0;
    mResynced = true;
    mUpdatesDue = 0.0f;
    mLastTimesliceTick = -1;
}

// Call this after long work on the loop's thread, as FinishLoading does; otherwise the time it
// took would be made up in a burst of updates.
void App::RecoverTime()
{
    ResetSchedule();
}

// Starts the services, loads, then runs turns until quit. With run false it returns a started
// application, and the caller has to drive Throttle and call Stop itself.
void App::Go(bool run)
{
    if (mCrashInfoLock < 0) mCrashInfoLock = OS_Core::CreateThreadLock();
    // A headless run makes no transfer: the network (and libcurl) is never started.
    if (!mHeadless) Network_Core::Startup();
    OS_Core::SetAppName(mAppName.c());
    OS_Core::SetPublisher(mPublisher.c());
    OS_Core::SetAppVersion(mVersion.c());
    mSocial->Go();
    LoadSettings();
    gRandom.Seed(static_cast<int>(OS_Core::Tick()));
    gMath.Go();
    gConsole.Go();
    mGraphics->Go();
    mInput->Go();
    mAudio->Go();
    char const* line = OS_Core::GetCommandLine();
    mCommandLine = String(line ? line : "");
    OS_Core::DoesFileExist("cache://nothing.here");
    Initialize();
    CPU::Resize(0.0f, 0.0f, UsableWidth(), UsableHeight());
    // Has to precede CreateLoader, since the loader's threads may create textures as soon as they
    // exist.
    mGraphics->Threading();
    // A headless application loads nothing that would need an asset loader's workers.
    mAssetLoader = mHeadless ? nullptr : mLoader->CreateLoader(false);
    Load();
    // Drops the time that start-up took, so the first turn does not try to catch up on it.
    ResetSchedule();
    if (mAssetLoader)
        AddCPU(mAssetLoader);
    else if (mHeadless)
        FinishLoading();
    if (!run) return;

    // The loop runs ten more turns once a quit is seen: each lowers the countdown by one, from 10
    // to 0, and the test at the top then ends it. UpdateStep refuses to update during these turns
    // if the platform wants to shut down.
    int16_t countdown = 10;
    for (;;)
    {
        if (IsQuit() && countdown <= 0) break;
        Throttle();
        if (IsQuit()) countdown--;
    }
    Stop();
}

// Binds the persistent members to their keys under the store's lock. ClearDirty comes after
// SetString and the registrations, so that filling the store does not itself count as a change to
// save.
void App::LoadSettings()
{
    AppSettingsLink& settings = *mSettings;
    settings.Load(String("sandbox://settings.txt"));
    settings.ThreadLock(false);
    settings.SetString(String("Game.OS"), String("linux"));
    settings.RegisterString(String("Game.Username"), &mUserName, String(""), false);
    settings.RegisterString(String("Game.Userpassword"), &mUserPassword, String(""), true);
    settings.RegisterInt(String("Game.Startups"), &mStartups, 0);
    settings.RegisterString(String("Game.Token"), &mSessionToken, String(""), true);
    settings.RegisterBool(String("AutoCloud"), &mAutoCloud, false);
    settings.RegisterBool(String("AskedAutoCloud"), &mAskedAutoCloud, false);
    settings.RegisterInt(String("Game.PlayCount"), &mPlayCount, 0);
    settings.RegisterInt(String("Game.ToolVersion"), &mToolVersion, 0);
    settings.ClearDirty();
    settings.ThreadUnlock();
}

// The audio service must write its volumes into the store before the store is saved, or the file
// would keep the old ones.
void App::SaveSettings()
{
    mAudio->Save();
    mSettings->Save(String(""));
}

// The flag is tested first because FinishLoading also clears mAssetLoader; testing the pointer
// first would report 0 for a finished load.
float App::GetLoadComplete()
{
    if (mLoadComplete) return 1.0f;
    if (!mAssetLoader) return 0.0f;
    return mLoader->GetLoadComplete(mAssetLoader);
}

String App::GetLoadStatus()
{
    return String(mLoadComplete ? "Done!" : "");
}

int App::TickUpdates()
{
    return static_cast<int>(static_cast<float>(OS_Core::Tick() / 1000) * mUpdatesPerSecond);
}

// Ends the loading phase. The loader pointer is dropped, not deleted, because the CPU tree owns
// the loader. LoadComplete() returns before the background load starts; headless, that load runs
// right here on the calling thread instead of on its own.
void App::FinishLoading()
{
    mLoadComplete = true;
    mAssetLoader = nullptr;
    GameLog("Start-up: the assets are loaded");
    DrawLoadingScreen(2);
    if (OS_Core::HasCloud()) CloudQueue::Enable();
    LoadComplete();
    if (mHeadless)
        LoadingBackgroundThread(this);
    else
        OS_Core::Thread(&App::LoadingBackgroundThread, this);
    RecoverTime();
}

// Runs on a worker thread unless headless. The done flag is set last because Throttle takes it as
// the signal to call LoadBackgroundComplete on the loop's thread.
void App::LoadingBackgroundThread(void* app)
{
    App* self = static_cast<App*>(app);
    self->mGraphics->Threading();
    self->LoadBackground();
    self->mBackgroundLoadDone = true;
}

// ---------------------------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------------------------

void App::Quit()
{
    // The running flag falls before the shutdown request, so transfer completions on worker
    // threads hear of the quit first. Nothing is torn down here; the loop in Go winds down and
    // calls Stop.
    MarkAppQuitting();
    mPlatform->RequestShutdown();
}

bool App::IsQuit()
{
    return !gAppPtr || mPlatform->WantShutdown();
}

// One turn of the program. The end of a background load is handled after the throttle lock is
// released, and each one counts as a start-up.
void App::Throttle()
{
    ThrottleLock();
    FrameController();
    ThrottleUnlock();
    mKeyboardHeightChanged = false;
    if (mBackgroundLoadDone)
    {
        mStartups++;
        mLoadComplete = true;
        LoadBackgroundComplete();
        mBackgroundLoadDone = false;
    }
}

// Handles pending events, then runs one update. Returns false, with nothing counted or updated,
// once shutdown is wanted; looping callers must stop then.
bool App::UpdateStep()
{
    mPlatform->Pump();
    System_Process();
    if (mPlatform->WantShutdown()) return false;
    // Counted before the update runs, so that a ResetSchedule made during the update leaves the
    // count at zero rather than one.
    mUpdatesSinceScheduleStart++;
    ThrottleUpdate();
    mKeyboardHeightChanged = false;
    return true;
}

// Each turn takes one path: a bare update when headless or in fast mode, a fast-forward burst, a
// background rest, or the normal schedule, which runs the due updates, perhaps draws a frame, and
// rests.
void App::FrameController()
{
    AppPlatformLink& platform = *mPlatform;

    // Fast mode: one update per turn, no drawing, no sleeping; headless, from the first turn.
    if (mHeadless || (mFastMode && mLoadComplete))
    {
        UpdateStep();
        return;
    }

    // Fast forward: updates back to back for up to 30 ms, then one frame.
    if (mFastForward && mLoadComplete && !mInBackground && mFastForward->FastForward())
    {
        uint32_t t0 = platform.FrameTick();
        // At least one update runs per burst. The link is tested again after each one because an
        // update may remove it.
        do
        {
            if (!UpdateStep()) return;
        } while (mFastForward && mFastForward->FastForward() &&
                 static_cast<uint32_t>(platform.FrameTick() - t0) < 30u);
        ResetSchedule();
        ThrottleDraw();
        return;
    }

    // With neither the pause nor the update flag set, a background application falls through to
    // the normal schedule below.
    if (mInBackground)
    {
        if (!OS_Core::WillAppProcessInBackground())
        {
            System_Process();
            platform.Sleep(20);
            return;
        }
        if (mPauseInBackground)
        {
            platform.Pump();
            System_Process();
            platform.Sleep(20);
            if (mDrawOnceInBackground)
            {
                ThrottleDraw();
                mDrawOnceInBackground = false;
            }
            return;
        }
        // Updating in the background goes on into the schedule below, but slowly: after the 200 ms
        // sleep several updates are due, the loop breaks after the first, and the end of the turn
        // drops the rest.
        if (mUpdateInBackground)
        {
            platform.Pump();
            System_Process();
            if (mDrawOnceInBackground)
            {
                ThrottleDraw();
                mDrawOnceInBackground = false;
            }
            else
            {
                platform.Sleep(200);
            }
        }
    }

    // Due updates.
    uint32_t elapsed = static_cast<uint32_t>(platform.FrameTick() - mTimingStartTick);
    // Time counts in whole 10 ms steps: at 50 updates per second, 105 ms gives 10 steps and 5 due
    // updates. The unsigned difference stays right when the clock wraps.
    mUpdatesDue = static_cast<float>(elapsed / 10) * (mUpdatesPerSecond / 100.0f);
    // The count gets ahead when mSpeedMultiplier adds updates. At 100 per second and multiplier 2,
    // one due update runs two; the next turn finds 2 > 1 and restarts the schedule, so the extra
    // update is not paid back by waiting.
    if (static_cast<float>(mUpdatesSinceScheduleStart) > mUpdatesDue) ResetSchedule();
    // Cleared after the possible reset above, so that from here on it reports a reset made during
    // the updates.
    mResynced = false;
    mFrameStart = platform.FrameTick();

    bool draw = false;
    if (mUpdatesSinceScheduleStart < static_cast<int>(mUpdatesDue))
    {
        draw = true;
        // A hold has to be requested anew during each batch of updates; one left from earlier must
        // not suppress this frame.
        mHoldFrame = false;
        int k = 0;
        for (;;)
        {
            if (!UpdateStep()) break;
            if (mSpeedMultiplier >= 2)
            {
                // The extra updates count toward the schedule but skip the event pump and the
                // shutdown test, which UpdateStep makes once per round.
                for (int m = 1; m < mSpeedMultiplier; m++)
                {
                    mUpdatesSinceScheduleStart++;
                    ThrottleUpdate();
                }
            }
            else
            {
                k++;
                // Limits catching up to about a quarter second of updates. At 60 per second the
                // limit is 15, so the 16th update drops the remaining backlog and the program runs
                // slower instead of falling further behind.
                if (static_cast<float>(k) > mUpdatesPerSecond * 0.25f)
                {
                    ResetSchedule();
                    break;
                }
            }
            if (mInBackground && mUpdateInBackground) break;
            platform.Sleep(0);
            if (mUpdatesSinceScheduleStart >= static_cast<int>(mUpdatesDue) || mResynced) break;
        }
    }
    else if (!mTimesliceList.IsEmpty() || (mRest && mRest->HasNewPicture()))
    {
        // A screen that moves with every frame, or a picture that came between updates.
        draw = true;
    }

    if (draw)
    {
        bool drawNow;
        if (mLoadComplete)
        {
            bool beforeVSync = mGraphics->IsTimeBeforeVSync(mLastDraw, mLastDrawTime);
            if (mSkippedDraws > 0)
            {
                mSkippedDraws--;
                drawNow = false;
            }
            else
            {
                drawNow = beforeVSync;
            }
        }
        else if (mSkippedDraws > 0)
        {
            mSkippedDraws--;
            drawNow = false;
        }
        else
        {
            drawNow = true;
        }
        // A held frame: the picture on screen is still right.
        if (drawNow && mHoldFrame && mHeldFrames < kMostHeldFrames)
        {
            drawNow = false;
            // Once kMostHeldFrames frames in a row were held, the next is drawn anyway and the
            // count restarts. A count above zero also makes RestAfterTurn sleep longer.
            mHeldFrames++;
        }
        else if (drawNow)
            mHeldFrames = 0;
        mHoldFrame = false;
        if (drawNow)
        {
            uint32_t t0 = platform.FrameTick();
            ThrottleDraw();
            mLastDraw = platform.FrameTick();
            mLastDrawTime = mLastDraw - t0;
            uint32_t d = static_cast<uint32_t>(platform.FrameTick() - mFrameStart);
            // The time covers this turn's updates as well as the draw. Anything under 17 ms reads
            // as 60, 40 ms gives 25, and 0 ms keeps the previous value.
            if (d != 0) mFrameRate = d < 17 ? 60 : static_cast<int>(1000 / d);
            // While loading, each drawn frame makes the next five drawing turns skip, leaving more
            // of the time to the load.
            if (!mLoadComplete) mSkippedDraws = 5;
        }
    }

    if (mRest)
        mRest->Rest(platform, RestAfterTurn());
    else
        platform.Sleep(RestAfterTurn());
    // Drops the updates that came due while resting, so that they do not pile up and run in a
    // burst when the application returns to the foreground.
    if (mInBackground && mUpdateInBackground) ResetSchedule();
}

int App::RestAfterTurn()
{
    // While frames are held nothing is drawn before the next update: the loop rests until that
    // update is due instead of waking every millisecond to find nothing to do.
    if (mHeldFrames == 0 || mUpdatesPerSecond <= 0.0f) return mSleepPerFrame;
    uint32_t elapsed = static_cast<uint32_t>(mPlatform->FrameTick() - mTimingStartTick);
    // Updates fall due in steps of 10 ms (see the due count above).
    float step =
        std::ceil(static_cast<float>(mUpdatesSinceScheduleStart + 1) * 100.0f / mUpdatesPerSecond);
    // With 3 updates done at 60 per second, the fourth needs 400 / 60 = 6.67 steps, rounded up to
    // 7, so it is due at 70 ms; at 55 ms elapsed the rest is 15 ms.
    uint32_t due = static_cast<uint32_t>(step) * 10u;
    int rest = due > elapsed ? static_cast<int>(due - elapsed) : 0;
    // std::clamp needs ordered bounds, so mSleepPerFrame must not exceed 20.
    return std::clamp(rest, mSleepPerFrame, 20);
}

// Background objects are updated even under isolation. The isolation list replaces the tree's
// update unless mIsolationKeepsTree is set; it is tested for emptiness after the update, which may
// have removed its last CPU, and the tree resumes with the next update.
void App::ThrottleUpdate()
{
    mSocial->Pump();
    mBackgroundObjects.Update();
    if (mIsolation && !mIsolationKeepsTree)
        mIsolation->Update();
    else
        Core_Update();
    if (mIsolation && mIsolation->IsEmpty())
    {
        delete mIsolation;
        mIsolation = nullptr;
    }
}

void App::ThrottleDraw()
{
    if (!IsVisible()) return;
    mDrawCount++;
    if (mPlatform->WantShutdown()) return;
    if (!mTimesliceList.IsEmpty())
    {
        int now = static_cast<int>(mPlatform->FrameTick());
        // The first drawing after a reset has no earlier tick to measure from, so one update's
        // length is assumed: at 60 per second that is 16 ms, giving a slice of 0.96 updates.
        if (mLastTimesliceTick == -1)
            mLastTimesliceTick = now - static_cast<int>(1.0f / mUpdatesPerSecond * 1000.0f);
        float slice = static_cast<float>(static_cast<uint32_t>(now - mLastTimesliceTick)) /
                      1000.0f * mUpdatesPerSecond;
        for (int i = 0; i < mTimesliceList.GetCount(); i++)
        {
            CPU* cpu = mTimesliceList.GetCPU(i);
            if (cpu->IsKilled()) continue;
            // A CPU whose mFirstDraw is set gets a zero slice, so it is not moved on by time that
            // passed before it was drawn.
            cpu->UpdateTimeslice(cpu->mFirstDraw ? 0.0f : slice);
        }
        mLastTimesliceTick = now;
    }
    mGraphics->ThreadLock(true);
    PreRender();
    Render();
    PostRender();
    mGraphics->Show();
    mGraphics->ThreadLock(false);
}

void App::PreRender()
{
    mGraphics->BeginRender();
    TranslateForVisibility();
}

void App::PostRender()
{
    UnTranslateForVisibility();
    mGraphics->EndRender();
}

// The tooltip comes after the overlay so that it lies on top of everything else.
void App::Render()
{
    Draw();
    if (mIsolation && !mIsolationKeepsTree)
        mIsolation->Draw();
    else if (mChildren)
        mChildren->Draw();
    DrawOverlay();
    if (mToolTipCPU)
    {
        AppGraphicsLink& g = *mGraphics;
        g.PushTranslate();
        g.PushClip();
        g.Clip(mToolTipClip);
        g.Translate(mToolTipTranslate.x, mToolTipTranslate.y);
        CPU* tip = mToolTipCPU;
        // Cleared before the call, so a request lasts for one frame and the CPU must ask again
        // while drawing the next.
        mToolTipCPU = nullptr;
        tip->DrawToolTip();
        g.PopTranslate();
        g.PopClip();
    }
}

// Stores the clip and translation in force at the call, because Render draws the tip later, when
// both have changed. The pointer is not owned, so the CPU must live until then.
void App::ToolTip(CPU* cpu)
{
    mToolTipCPU = cpu;
    mToolTipClip = mGraphics->GetClipRect();
    mToolTipTranslate = mGraphics->GetTranslate();
}

// Splits a frame in two, so the caller can draw in between. The graphics lock is held from the
// begin call to the end call, so every begin needs its end.
void App::CustomDraw(bool begin, bool render)
{
    if (begin)
    {
        mDrawCount++;
        mGraphics->ThreadLock(true);
        PreRender();
        if (render) Render();
    }
    else
    {
        PostRender();
        mGraphics->Show();
        mGraphics->ThreadLock(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Shutdown and reboot
// ---------------------------------------------------------------------------------------------

namespace
{

// Empties the isolation list without deleting its CPUs (the tree owns them) and deletes it.
void DropIsolation(CPUManager*& isolation)
{
    if (!isolation) return;
    while (!isolation->IsEmpty()) isolation->PointerList<Object*>::Remove(0);
    delete isolation;
    isolation = nullptr;
}

}  // namespace

// The isolation list goes first, without its CPUs; Stop frees those once, through the tree.
void App::ThrottleShutdown()
{
    DropIsolation(mIsolation);
    Shutdown();
}

void App::Stop()
{
    if (!IsQuit()) Quit();
    // The platform may have asked to quit without App::Quit: either way, from here on
    // transfers finishing on worker threads leave the application's buffers alone.
    MarkAppQuitting();
    // Saving comes before Shutdown and before the tree is freed, while the state to be saved still
    // exists.
    gApp_SaveEverything();
    if (!mHeadless) OS_Core::FinalSaveWritten();
    ThrottleShutdown();
    Core_Multitasking(false);
    if (mChildren) mChildren->Free();
    mSocial->Stop();
    mAudio->Stop();
    mInput->Stop();
    mGraphics->Stop();
    // Gives background transfers and the cloud queue up to 99 updates to finish. Free then deletes
    // what is left, including downloaders still held by their carriers.
    for (int i = 0; i < 99 && !mBackgroundObjects.IsEmpty(); i++) mBackgroundObjects.Update();
    mBackgroundObjects.Free();
    mStopped = true;
    // Saves again to catch settings changed during shutdown. The audio service has already
    // stopped, so its volumes are not written again.
    mSettings->Save(String(""));
}

// Starts loading over without stopping the services. The old children are killed, not freed, and
// the new loader is created in reload mode, where it can ask whether an asset is already in
// memory.
void App::Reboot()
{
    SaveSettings();
    DropIsolation(mIsolation);
    if (mChildren)
        for (int i = 0; i < mChildren->GetCount(); i++) mChildren->GetCPU(i)->Kill();
    mLoadComplete = false;
    mDrawCount = 0;
    mBackgroundLoadDone = false;
    mAudio->StopAllSound();
    mAudio->StopAllMusic();
    mAssetLoader = mLoader->CreateLoader(true);
    Load();
    ResetSchedule();
    AddCPU(mAssetLoader);
}

// ---------------------------------------------------------------------------------------------
// Saving everything
// ---------------------------------------------------------------------------------------------

namespace
{

// Copies every file of the folder tree under `from` into `to`, creating folders as needed; each
// file is replaced atomically.
void CopyFolder(String const& from, String const& to)
{
    Array<char*> names;
    OS_Core::EnumDirectory(from.c(), names, true);
    OS_Core::MakeDirectory(to.c());
    for (int i = 0; i < names.Size(); i++)
    {
        char* name = names[i];
        if (!name) continue;
        bool folder = name[0] == ':' && name[1] == ':';  // folders come marked "::name"
        String plain(folder ? name + 2 : name);
        String source = from + plain;
        String target = to + plain;
        if (folder)
        {
            CopyFolder(source + String("/"), target + String("/"));
        }
        else
        {
            int size = 0;
            char* data = OS_Core::ReadFile(source.c(), &size);
            // A file that cannot be read is skipped, leaving an existing target as it was.
            if (data)
            {
                OS_Core::WriteFile(target.c(), data, size);
                delete[] data;
            }
        }
        delete[] name;
    }
}

}  // namespace

// Writes the save in the scratch area first and copies it over the real folders afterwards. The
// redirect must end before the copying, which has to reach the real folders, and the scratch area
// is deleted after both copies. The cloud queue is dispatched last.
void gApp_SaveEverything()
{
    if (OS_Core::Query("core:outofbattery", nullptr) != 0)
    {
        gConsole.OutText("Not saving, out of battery, too risky!");
        return;
    }
    App* app = gAppPtr;
    if (!app) return;
    BeginSaveRedirect();
    app->SaveEverything();
    if (app->mSaveSettingsWithEverything) app->SaveSettings();
    EndSaveRedirect();
    app->Platform().Sleep(100);
    CopyFolder(String("scratch://__sandbox/"), String("sandbox://"));
    CopyFolder(String("scratch://__cloud/"), String("cloud://"));
    OS_Core::DeleteDirectory("scratch://");
    app->Social().DispatchCloudQueue(false);
}

// ---------------------------------------------------------------------------------------------
// The platform link: the OS core's calls, with a monotonic clock for frame timing
// ---------------------------------------------------------------------------------------------

uint32_t AppPlatformLink::FrameTick()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, which wrap after about 49.7 days. Compare ticks by unsigned
    // difference: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<uint32_t>(ms);
}

void AppPlatformLink::Sleep(int ms)
{
    OS_Core::Sleep(ms);
}

void AppRestLink::Rest(AppPlatformLink& platform, int ms)
{
    platform.Sleep(ms);
}
