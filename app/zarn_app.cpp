/*
 * Brings the application object to life and takes it down again, and answers the platform's and
 * the game's questions in between. The constructor publishes gAppPtr and then installs the
 * platform's and the engine's links; the destructor frees the object tree first and removes those
 * links afterwards. Calls to subsystems go through link pointers that hold a base link or the
 * application's own one until a subsystem installs its own, so callers need no null check. Account
 * setters store the value and then report the settings as changed. The crash text has its own
 * thread lock, shared by its setter and getter.
 */
#include "app/zarn_app.h"

#include "app/zarn_app_engine_hooks.h"

#include "platform/os_core.h"
#include "platform/os_links.h"
#include "platform/os_http.h"
#include "platform/os_paths.h"

#include "app/internal/app_state.h"

App* gAppPtr = nullptr;

namespace
{

// The writable prefixes and where portable mode puts them.
struct PortableAlias
{
    char const* from;
    char const* to;
};
// SetPortableApp walks this table both to set and to remove the aliases, so a new row is covered
// in both directions.
constexpr PortableAlias kPortableAliases[] = {
    {"sandbox://", "local://userdata/_sandbox/"},
    {"cloud://", "local://userdata/_cloud/"},
    {"cache://", "local://userdata/_cache/"},
    {"temp://", "local://userdata/_cache/temp/"},
    {"social://", "local://userdata/_sandbox/_social/"},
    {"scratch://", "local://userdata/_cache/_scratch/"},
};

// What the platform asks of the application: the update count of the pad log's lines and the
// folders of the application's own path prefixes.
class AppForPlatform : public PlatformAppLink
{
public:
    // Answers -1 while no application object exists.
    int UpdateCount() override { return gAppPtr ? gAppPtr->mUpdateCount : -1; }
    bool StorageLocation(String const& prefix, String& answer) override
    {
        // Without an application the prefix answers for itself, just as the base
        // GetStorageLocation does.
        App* app = gAppPtr;
        answer = app ? app->GetStorageLocation(prefix) : prefix;
        return true;
    }
};

AppForPlatform gAppForPlatform;

}  // namespace

namespace
{

// The links used while no subsystem has installed its own. They are never destroyed, so the
// application object (a static object itself) can use them to the end of its own destructor.
template <class Link>
Link* BaseLink()
{
    // Each Link type gets one instance, made on first use and shared by everyone who falls back to
    // it.
    static Link* link = new Link;
    return link;
}

}  // namespace

App::App()
    : mTimingStartTick(0),
      mHoverCPU(this),
      mGraphics(BaseLink<AppGraphicsLink>()),
      mAudio(BaseLink<AppAudioLink>()),
      mInput(&mInputServiceLink),
      mSettings(&mSettingsStoreLink),
      mLoader(BaseLink<AppLoaderLink>()),
      mSocial(BaseLink<AppSocialLink>()),
      mPlatform(BaseLink<AppPlatformLink>())
{
    // Set here and not in the initializer list because members are initialized in declaration
    // order, and mPlatform is declared after mTimingStartTick.
    mTimingStartTick = mPlatform->FrameTick();
    mSpinStack.Reset();
    // Must precede InstallPlatformAppLink: the installed object reads gAppPtr in its answers.
    gAppPtr = this;
    gObjectUID = static_cast<int>(OS_Core::Tick());
    mCrashInfoLock = OS_Core::CreateThreadLock();
    InstallPlatformAppLink(&gAppForPlatform);
    OS_Core::InstallEngineLink();
    InstallAppEngineLink();
}

uint32_t App::Tick()
{
    return OS_Core::Tick();
}

App::~App()
{
    // The records are owned by this list, unlike the CPUs they point at, so only the records are
    // deleted.
    for (TouchFocus* record : mTouchFocusRecords) delete record;
    mTouchFocusRecords = PointerList<TouchFocus*>();
    // The isolation and timeslice lists only point at CPUs owned by the tree.
    if (mIsolation)
    {
        while (!mIsolation->IsEmpty()) mIsolation->PointerList<Object*>::Remove(0);
        delete mIsolation;
        mIsolation = nullptr;
    }
    while (!mTimesliceList.IsEmpty()) mTimesliceList.PointerList<Object*>::Remove(0);
    // The objects go while gAppPtr is still set, so their destructors can still reach the
    // application.
    mBackgroundObjects.Free();
    delete mChildren;
    mChildren = nullptr;
    // Only the object that gAppPtr names may remove the links and clear the pointer.
    if (gAppPtr == this)
    {
        RemoveAppEngineLink();
        InstallPlatformAppLink(nullptr);
        gAppPtr = nullptr;
    }
    Network_Core::Shutdown();
    OS_Core::ReleaseThreadLock(mCrashInfoLock);
}

void App::SetGraphicsLink(AppGraphicsLink* link)
{
    mGraphics = link ? link : BaseLink<AppGraphicsLink>();
}
void App::SetAudioLink(AppAudioLink* link)
{
    mAudio = link ? link : BaseLink<AppAudioLink>();
}
void App::SetInputLink(AppInputLink* link)
{
    mInput = link ? link : &mInputServiceLink;
}
void App::SetSettingsLink(AppSettingsLink* link)
{
    mSettings = link ? link : &mSettingsStoreLink;
}
void App::SetLoaderLink(AppLoaderLink* link)
{
    mLoader = link ? link : BaseLink<AppLoaderLink>();
}
void App::SetSocialLink(AppSocialLink* link)
{
    mSocial = link ? link : BaseLink<AppSocialLink>();
}
void App::SetPlatformLink(AppPlatformLink* link)
{
    mPlatform = link ? link : BaseLink<AppPlatformLink>();
}

float App::UsableWidth()
{
    // The margin is truncated before the subtraction: a page of 800 with a margin of 50.7 gives
    // 800 - 50 = 750, not 749.3.
    return static_cast<float>(mGraphics->PageWidth() -
                              static_cast<int>(mGraphics->ReservedMarginX()));
}

float App::UsableHeight()
{
    return static_cast<float>(mGraphics->PageHeight() -
                              static_cast<int>(mGraphics->ReservedMarginY()));
}

String App::GetStorageLocation(String prefix)
{
    return prefix;
}

void App::SetPortableApp(bool portable)
{
    // The aliases are removed only on a change from on to off, so mPortable is tested before it is
    // overwritten.
    if (!portable && mPortable)
        for (PortableAlias const& alias : kPortableAliases) OS_Core::LocationAlias(alias.from, "");
    mPortable = portable;
    if (portable)
        for (PortableAlias const& alias : kPortableAliases)
            OS_Core::LocationAlias(alias.from, alias.to);
    OS_Core::SetPortableStorage(portable);
}

bool App::IsTouchDevice()
{
    return OS_Core::IsTouchDevice();
}
bool App::IsSmallScreen()
{
    return mGraphics->IsSmallScreen();
}
bool App::HasCloud()
{
    return OS_Core::HasCloud();
}

void App::OverrideBackButton(bool on)
{
    OS_Core::Query(on ? "backbutton_override" : "backbutton_normal", nullptr);
}

String App::GetLoadFilename(String first, String second)
{
    char const* name = OS_Core::GetFilename(first.c(), second.c(), true);
    // A null answer becomes the empty text, so callers test for that.
    return String(name ? name : "");
}

String App::GetSaveFilename(String first, String second)
{
    char const* name = OS_Core::GetFilename(first.c(), second.c(), false);
    return String(name ? name : "");
}

String App::GetOSVersion()
{
    // Starts as the empty text, which is the result if the call writes nothing.
    char buffer[256] = "";
    OS_Core::GetOSVersion(buffer, sizeof buffer);
    return String(buffer);
}

String App::GetAppID()
{
    char buffer[2048] = "";
    OS_Core::GetAppID(buffer);
    return String(buffer);
}

void App::Minimize()
{
    OS_Core::Minimize();
}
bool App::DoesCloudDataExist()
{
    return !OS_Core::IsCloudEmpty();
}

void App::SetFPSCursor(CPU* cpu)
{
    // System_ProcessMessage tests this pointer on each move; null returns moves to the normal
    // touch routing.
    mPointerLockCPU = cpu;
    OS_Core::Query(cpu ? "FPSMouse:on" : "FPSMouse:off", nullptr);
}

void App::SetUserName(String name)
{
    mUserName = name;
    mSettings->Changed();
}

void App::SetUserPassword(String password)
{
    mUserPassword = password;
    mSettings->StoreSecret(String("Game.Userpassword"), password);
    mSettings->Changed();
}

void App::SetSessionToken(String token)
{
    mSessionToken = token;
    mSettings->StoreSecret(String("Game.Token"), token);
    mSettings->Changed();
}

void App::SetComputerName(String name)
{
    mComputerName = name;
    mSettings->Changed();
}

void App::SetIPAddress(String address)
{
    mIPAddress = address;
    mSettings->Changed();
}

void App::SetCrashInfo(String info)
{
    // The assignment happens under the lock that GetCrashInfo takes, so a reader on another thread
    // cannot meet a half-changed String.
    OS_Core::ThreadLock(mCrashInfoLock);
    mCrashInfo = info;
    OS_Core::ThreadUnlock(mCrashInfoLock);
}

String App::GetCrashInfo()
{
    OS_Core::ThreadLock(mCrashInfoLock);
    String info(mCrashInfo.c());  // a copy of its own: String counts are not thread-safe
    OS_Core::ThreadUnlock(mCrashInfoLock);
    return info;
}
