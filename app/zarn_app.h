// App: the application object, root CPU of the object tree and owner of the engine's services.
//
// It runs the fixed-step main loop (zarn_app_loop.cpp): pump the platform's events into the OS
// message queue, dispatch them (zarn_app_dispatch.cpp), run a fixed number of updates per second
// through the background objects and the CPU tree, draw a frame when one is due, and save
// everything on the way out. It also offers the services of zarn_app.cpp: the storage-location
// hook of the path resolver, portable mode, platform facts, the pointer-lock CPU and the crash
// information. Exactly one application object exists; gAppPtr points at it.
//
// The subsystems above the framework (drawing, audio, input, settings, asset loader, score
// boards) are reached through the links of zarn_app_links.h that they install.
#pragma once

#include <cstdint>

#include "app/zarn_app_links.h"
#include "app/zarn_cpu.h"
#include "app/zarn_input.h"
#include "app/zarn_object.h"
#include "app/zarn_settings.h"
#include "app/zarn_settings_link.h"
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

class App : public CPU
{
public:
    // Makes this the application object (gAppPtr), the path resolver's source of storage
    // locations for prefixes it does not know and the engine's tick; installs the platform's
    // seams into the engine; seeds the unique object ids with the start-up tick.
    App();
    ~App() override;

    // The platform's millisecond tick (it wraps).
    static uint32_t Tick();

    // --- Hooks of the game's application class ---
    void Initialize() override {}
    void Update() override {}
    void Draw() override {}
    void DrawOverlay() override {}
    virtual void Shutdown() {}
    virtual void ResetGlobals() {}
    // Writes every save; the writable prefixes are redirected to scratch folders meanwhile.
    virtual void SaveEverything() {}
    virtual void Load() {}
    virtual void LoadBackground() {}
    virtual void LoadComplete() {}
    virtual void LoadBackgroundComplete() {}
    virtual void Rehup(String) {}
    virtual bool DrawWorking() { return false; }
    virtual void* Factory(int) { return nullptr; }
    virtual float GetLoadComplete();
    // "Done!" once loading has completed, else the empty text.
    String GetLoadStatus();

    // --- Start-up, loop and shutdown ---
    virtual void Go(bool run);
    virtual void Stop();
    // One loop turn under the throttle lock.
    virtual void Throttle();
    virtual void FrameController();
    virtual void FrameControllerTimeSlice() {}
    virtual void ThrottleUpdate();
    virtual void ThrottleDraw();
    virtual void PreRender();
    virtual void Render();
    virtual void PostRender();
    virtual void Quit();
    virtual bool IsQuit();
    virtual void ThrottleShutdown();
    virtual void Reboot();
    virtual void DroppedFile(String path) {}
    virtual void DrawLoadingScreen(int stage) {}
    // The frame on screen is still right: a screen that covers the window and whose picture did
    // not change calls this during an update, and that loop turn draws no frame. At most
    // kMostHeldFrames turns in a row are held, so a window that lost its picture (uncovered,
    // resized) is drawn again soon.
    void HoldFrame() { mHoldFrame = true; }
    static constexpr int kMostHeldFrames = 25;
    // How long the loop sleeps after a turn, in ms: mSleepPerFrame, or while frames are held,
    // until the next update is due (at most 20 ms).
    int RestAfterTurn();
    virtual void CustomLoad(String name) {}
    void LoadSettings();
    void SaveSettings();
    // Restarts the update schedule from now.
    void RecoverTime();
    int TickUpdates();
    void CustomDraw(bool begin, bool render);
    void ToolTip(CPU* cpu);
    // Called by the asset loader on the background-load thread's behalf.
    static void LoadingBackgroundThread(void* app);
    // The end of loading, once everything queued has loaded (the asset loader calls it; a
    // headless application, which queues nothing, at once): the loading-complete flag, the
    // loading screen's last stage, the cloud queue, LoadComplete, then the background loading
    // (on a thread of its own; headless, right here) and a fresh schedule.
    void FinishLoading();

    // --- OS message dispatch ---
    virtual void System_Process();
    virtual void System_Clear();
    virtual void System_ProcessMessage(int type, int id, int a, int b, int c, void* data);
    virtual void System_PostMessage(int type, int id, int a, int b, int c, void* data);
    virtual void System_TouchMove(int x, int y);
    virtual void System_TouchStart(int x, int y);
    virtual void System_TouchEnd(int x, int y);
    virtual void System_Spin(int n);
    virtual void System_KeyDown(int key);
    virtual void System_KeyUp(int key);
    virtual void System_Char(int c);
    virtual void System_Back();
    virtual void System_Accelerometer(int x, int y, int z);
    virtual void System_PostTouch(int x, int y);
    virtual void TouchedCPU(CPU* cpu) {}

    void RefreshTouches();
    void ForceTouchStart(ZarnPoint p);
    void ForceTouchEnd(bool ignoreNextEnd, ZarnPoint p);
    // A screen has handed over to the next one: every press made so far is spent. The presses
    // waiting in the platform's queue are dropped (their releases kept), and the keys held now
    // count as taken until released, so the next screen acts only on presses made once it is
    // there, never on the press that led to it or on presses made while it was being started.
    void SpendPresses();
    void FocusKeyboard(CPU* cpu);
    void FocusTouchesByID(int id, CPU* cpu);
    void UnfocusTouchesByID(int id);
    void UnfocusTouchesByCPU(CPU* cpu);
    CPU* GetFocusTouches(int id);
    bool IsCPUTouchFocused(CPU* cpu);
    void SetHoverCPU(CPU* cpu);
    void RefreshCursor();
    void UniquifyTouchID(CPU* cpu);
    void IsolateCPU(CPU* cpu, bool keepTree);
    void UnIsolateCPU(CPU* cpu);
    CPU* GetCPUAtPos(int x, int y);
    void RehupVisibilityScroll();
    void TranslateForVisibility();
    void UnTranslateForVisibility();

    // --- Services ---
    // The folder or program path that stands for an unlisted prefix; this base answers with the
    // prefix itself, so such a prefix stays in the resolved path.
    virtual String GetStorageLocation(String prefix);

    // Portable mode: every writable prefix maps under "local://userdata/" (and the log file and
    // the fake cloud store move to the package folder's "userdata/"); turning it off removes the
    // aliases again.
    void SetPortableApp(bool portable);
    bool IsPortable() const { return mPortable; }

    bool IsTouchDevice();
    bool IsRetinaDevice() { return false; }
    // The drawing layer's answer: a phone-sized screen.
    bool IsSmallScreen();
    String GetOSName() { return String("linux"); }
    bool HasCloud();
    void OverrideBackButton(bool on);
    String GetLoadFilename(String first, String second);
    String GetSaveFilename(String first, String second);
    String GetOSVersion();
    String GetAppID();
    void Minimize();
    bool DoesCloudDataExist();

    // While set, raw pointer moves go to this CPU and the platform reports relative motion.
    void SetFPSCursor(CPU* cpu);
    CPU* GetFPSCursor() const { return mPointerLockCPU; }
    void SetCursorPos(int x, int y) {}

    // The account texts. Each marks the settings changed so that registered values are saved;
    // the password and the session token go to the platform's credential store, never to the
    // settings file or a log.
    void SetUserName(String name);
    void SetUserPassword(String password);
    void SetSessionToken(String token);
    void SetComputerName(String name);
    void SetIPAddress(String address);

    void SetCrashInfo(String info);
    String GetCrashInfo();
    void CatchCrashes(String) {}

    // --- Daily seeds and the date of now (zarn_calendar.cpp; the date `days` days from today) ---
    // YYYYMMDD of the day as an int.
    virtual int DailySeed(int days);
    // YYYYMM of the day as an int.
    virtual int MonthlySeed(int days);
    // DailySeed of the first of the next 13 days (today too when includeToday) that falls on the
    // weekday (0 = Sunday); 0 when none does.
    virtual int NextWeekdaySeed(int weekday, bool includeToday);
    // Digits 1-4, 5-6 and 7-8 of the seed; a missing part reads 0.
    virtual void DailySeedToMDY(int seed, int& month, int& day, int& year);
    // The day number (DateToInt) of the seed's date; today's when a part is -1.
    virtual int DailySeedToInt(int seed);
    int GetNowWeekday(int days);
    int GetNowMonth(int days);
    int GetNowDay(int days);
    int GetNowYear(int days);
    int GetNowHour(int days);
    int GetNowMinute(int days);

    // --- Links to the subsystems (null restores the base link; for the settings and the input,
    // the link to the application's own store or service) ---
    void SetGraphicsLink(AppGraphicsLink* link);
    void SetAudioLink(AppAudioLink* link);
    void SetInputLink(AppInputLink* link);
    void SetSettingsLink(AppSettingsLink* link);
    void SetLoaderLink(AppLoaderLink* link);
    void SetSocialLink(AppSocialLink* link);
    void SetPlatformLink(AppPlatformLink* link);
    // The fast forward of the loop, or null for none (the link stays the caller's).
    void SetFastForwardLink(AppFastForwardLink* link) { mFastForward = link; }
    AppFastForwardLink* GetFastForwardLink() const { return mFastForward; }
    // The loop's rest between turns, or null to sleep (the link stays the caller's).
    void SetRestLink(AppRestLink* link) { mRest = link; }
    AppRestLink* GetRestLink() const { return mRest; }
    AppGraphicsLink& Graphics() { return *mGraphics; }
    AppAudioLink& Audio() { return *mAudio; }
    AppInputLink& Input() { return *mInput; }
    AppSettingsLink& Settings() { return *mSettings; }
    AppPlatformLink& Platform() { return *mPlatform; }
    AppLoaderLink& Loader() { return *mLoader; }
    AppSocialLink& Social() { return *mSocial; }

    // The usable page: page size less the reserved margins (truncated to whole units).
    float UsableWidth();
    float UsableHeight();

    // --- State (in the order of the application's fields) ---
    bool mLoadComplete = false;
    String mAppName = String("Unnamed App");
    String mVersion = String("0.01a");
    String mPublisher;
    String mUserName;
    String mUserPassword;
    String mSessionToken;
    String mComputerName;
    String mIPAddress;
    int mToolVersion = 0;
    CPU* mPointerLockCPU = nullptr;
    String mCrashInfo;
    int mCrashInfoLock = -1;
    ObjectManager mBackgroundObjects;
    CPU* mToolTipCPU = nullptr;
    ZarnRect mToolTipClip;
    ZarnPoint mToolTipTranslate;
    CPUManager mTimesliceList;
    int mLastTimesliceTick = -1;
    String mCommandLine;
    float mUpdatesPerSecond = 100.0f;
    int mSleepPerFrame = 1;
    bool mFastMode = false;
    // A run without a display (app/zarn_headless.h): every loop turn runs one update, from the
    // first turn on (loading too), and nothing is ever drawn or waited for.
    bool mHeadless = false;
    // The loop's schedule: it started at mTimingStartTick (ResetSchedule), has run
    // mUpdatesSinceScheduleStart updates since (a fast-forward's extra ones too) and owes
    // mUpdatesDue by now. The application's update count is the CPU's mUpdateCount.
    uint32_t mTimingStartTick;
    int mUpdatesSinceScheduleStart = 0;
    bool mResynced = true;
    float mUpdatesDue = 0.0f;
    int mFrameRate = 60;
    int mDrawCount = 0;
    int mSkippedDraws = 0;
    bool mStopped = false;
    bool mPortable = false;
    bool mPauseInBackground = true;
    bool mUpdateInBackground = false;
    bool mInBackground = false;
    bool mDrawOnceInBackground = false;
    // HoldFrame was called by an update of this loop turn; turns held in a row.
    bool mHoldFrame = false;
    int mHeldFrames = 0;
    bool mMultitaskAudio = true;

    // Touch state: points in page units with the margins and the keyboard scroll taken out.
    int mCurrentTouchID = 0;
    IPoint mTouchPoint = IPoint(400, 300);
    IPoint mPreviousTouchPoint = IPoint(400, 300);
    IPoint mTouchStartPoint = IPoint(400, 300);
    int mTouchButton = -1;
    int mTouchesDown = 0;
    int mLastTouchStartUpdate = -1;
    int mPreviousTouchStartUpdate = -9999;
    int mTouchStarts = 0;
    // The last press was a click or a touch (else a key): screens that name the device in use
    // (the pause map's help lines) start from it.
    bool mMouseUsedLast = false;
    bool mNoTouchYet = true;
    uint16_t mButtonsDown = 0;
    // The touch ids now down; a free slot holds -99999.
    CleanArray<unsigned int> mCurrentTouchIDs;
    // While set, the next touch-end message is dropped (and the flag cleared).
    bool mIgnoreNextTouchEnd = false;

    // Focus state.
    struct TouchFocus
    {
        CPU* cpu;
        int id;
    };
    CPU* mKeyboardFocus = nullptr;
    CPU* mTouchFocus = nullptr;
    Stack<CPU*> mSpinStack;
    CPU* mAccelerometerFocus = nullptr;
    PointerList<CPU*> mBackButtonList;
    PointerList<TouchFocus*> mTouchFocusRecords;
    CPU* mHoverCPU;

    bool mSaveSettingsWithEverything = true;
    CPUManager* mIsolation = nullptr;
    bool mIsolationKeepsTree = false;

    // On-screen keyboard state.
    float mVisibilityScroll = 0.0f;
    float mFocusBottom = 0.0f;
    float mKeyboardMargin = 10.0f;
    float mKeyboardHeight = 0.0f;
    bool mKeyboardHeightChanged = false;

    bool mAutoCloud = false;
    bool mAskedAutoCloud = false;
    int mPlayCount = 0;
    int mStartups = 0;
    bool mBackgroundLoadDone = false;
    int mSpeedMultiplier = 1;
    int mIgnoreFocusChanges = 0;
    CPU* mAssetLoader = nullptr;
    bool mDailySeedFlag = false;

    // The application's settings store (sandbox://settings.txt) and its link.
    ::Settings mSettingsStore;
    SettingsStoreLink mSettingsStoreLink{mSettingsStore};
    // The application's input service (gInputPtr) and its link.
    ::Input mInputService;
    InputServiceLink mInputServiceLink{mInputService};

private:
    void ResetSchedule();
    // Pump, dispatch and, unless a shutdown is pending, one update; false when a shutdown ended
    // the step.
    bool UpdateStep();
    CPU* RouteTouch(int x, int y, IPoint& local);
    void RemoveFromSpinStack(CPU* cpu);
    void FocusChange(bool active);
    friend class CPU;

    AppGraphicsLink* mGraphics;
    AppAudioLink* mAudio;
    AppInputLink* mInput;
    AppSettingsLink* mSettings;
    AppLoaderLink* mLoader;
    AppSocialLink* mSocial;
    AppPlatformLink* mPlatform;
    AppFastForwardLink* mFastForward = nullptr;
    AppRestLink* mRest = nullptr;
    uint32_t mFrameStart = 0;
    bool mSwapping = false;
    // Frame bookkeeping of the loop: when the last frame finished drawing and how long it took.
    uint32_t mLastDraw = 0;
    uint32_t mLastDrawTime = 0;
};

// The one application object, or null.
extern App* gAppPtr;

// Saves everything through the application with the writable prefixes redirected to scratch
// folders, then copies the finished saves over the real ones.
void gApp_SaveEverything();
