/*
 * Checks the order in which the application starts, reboots and stops. Recording links for
 * settings, loader and social services are plugged into a test app, and these, the app's own hooks
 * and the logging CPUs write to one shared log that is compared as a whole with the expected
 * lines. The reboot and stop tests clear that log just before the step they look at. Links are set
 * when the test app is built and taken out before the objects behind them are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"

namespace
{

using apptest::Log;
using apptest::Note;
using Lines = std::vector<std::string>;

class RecordingSettings : public AppSettingsLink
{
public:
    void Load(String path) override { Note(std::string("settings:load ") + path.c()); }
    void Save(String path) override { Note(std::string("settings:save '") + path.c() + "'"); }
    void SetString(String key, String value) override
    {
        Note(std::string("settings:set ") + key.c() + "=" + value.c());
    }
    void RegisterString(String key, String*, String, bool secret) override
    {
        Note(std::string("settings:string ") + key.c() + (secret ? " secret" : ""));
    }
    void RegisterInt(String key, int*, int) override
    {
        Note(std::string("settings:int ") + key.c());
    }
    void RegisterBool(String key, bool*, bool) override
    {
        Note(std::string("settings:bool ") + key.c());
    }
    void ClearDirty() override { Note("settings:clean"); }
};

class RecordingLoader : public AppLoaderLink
{
public:
    CPU* CreateLoader(bool reload) override
    {
        Note(reload ? "loader:reload" : "loader:new");
        return new apptest::LogCPU("loader");
    }
    // A value other than 0 or 1 tells the loader's answer from the 1.0 reported once loading is
    // complete.
    float GetLoadComplete(CPU*) override { return 0.25f; }
};

class RecordingServices : public AppSocialLink
{
public:
    void Go() override { Note("social:go"); }
    void Stop() override { Note("social:stop"); }
};

class StartApp : public apptest::TestApp
{
public:
    StartApp()
    {
        SetSettingsLink(&settings);
        SetLoaderLink(&loader);
        SetSocialLink(&social);
    }
    // The recording members are destroyed after this body but before the base class. The children
    // are deleted first, while the links still work, and then the links are cleared so that the
    // base class holds no pointer to a dead member.
    ~StartApp() override
    {
        delete mChildren;
        mChildren = nullptr;
        SetSettingsLink(nullptr);
        SetLoaderLink(nullptr);
        SetSocialLink(nullptr);
    }
    void Initialize() override { Note("app:initialize"); }
    void Load() override { Note("app:load"); }
    RecordingSettings settings;
    RecordingLoader loader;
    RecordingServices social;
};

TEST(StartupTest, GoStartsTheServicesInOrderAndAddsTheLoaderLast)
{
    testhome::Enter();
    StartApp app;
    app.graphics.marginY = 40.6f;
    app.mAppName = String("Brindlemark");
    app.Go(false);
    // The clean step comes after the Game.OS entry and the registrations, so starting up does not
    // by itself leave the settings dirty.
    EXPECT_EQ(Log(), (Lines{"social:go", "settings:load sandbox://settings.txt",
                            "settings:set Game.OS=linux", "settings:string Game.Username",
                            "settings:string Game.Userpassword secret",
                            "settings:int Game.Startups", "settings:string Game.Token secret",
                            "settings:bool AutoCloud", "settings:bool AskedAutoCloud",
                            "settings:int Game.PlayCount", "settings:int Game.ToolVersion",
                            "settings:clean", "app:initialize", "loader:new", "app:load"}));
    EXPECT_STREQ(OS_Core::GetAppName(), "Brindlemark");
    EXPECT_EQ(app.h, 560.0f);  // the margin is truncated before the subtraction
    ASSERT_NE(app.mChildren, nullptr);
    EXPECT_EQ(app.mChildren->GetCPU(0), app.mAssetLoader);
    EXPECT_EQ(app.GetLoadComplete(), 0.25f);
    app.mLoadComplete = true;
    EXPECT_EQ(app.GetLoadComplete(), 1.0f);
}

TEST(StartupTest, BackgroundLoadCompletionIsCountedOnTheNextTurn)
{
    testhome::Enter();
    StartApp app;
    // Called directly, without a thread. It raises a flag and leaves the rest to Throttle, which
    // counts the start, marks loading complete and lowers the flag.
    App::LoadingBackgroundThread(&app);
    EXPECT_TRUE(app.mBackgroundLoadDone);
    app.Throttle();
    EXPECT_EQ(app.mStartups, 1);
    EXPECT_TRUE(app.mLoadComplete);
    EXPECT_FALSE(app.mBackgroundLoadDone);
}

TEST(StartupTest, RebootKillsTheTreeAndStartsAFreshLoader)
{
    testhome::Enter();
    StartApp app;
    auto* screen = new apptest::LogCPU("screen");
    app.AddCPU(screen);
    app.IsolateCPU(screen, false);
    app.mLoadComplete = true;
    app.mDrawCount = 9;
    Log().clear();
    OS_Core::PushOSMessage(OS_Core::kReboot, 0, 0, 0, 0, nullptr);
    app.System_Process();
    EXPECT_TRUE(screen->IsKilled());
    EXPECT_EQ(app.mIsolation, nullptr);
    EXPECT_FALSE(app.mLoadComplete);
    EXPECT_EQ(app.mDrawCount, 0);
    EXPECT_EQ(Log(), (Lines{"settings:save ''", "loader:reload", "app:load"}));
    // The killed screen still holds slot 0 at this point, so the new loader is found in slot 1.
    EXPECT_EQ(app.mChildren->GetCPU(1), app.mAssetLoader);
}

TEST(StartupTest, StopSavesShutsDownAndEmptiesTheBackgroundList)
{
    testhome::Enter();
    StartApp app;
    class Lingering : public Object
    {
    };
    app.mBackgroundObjects.Add(new Lingering);  // never leaves by itself
    app.AddCPU(new apptest::LogCPU("screen"));
    Log().clear();
    app.Stop();
    EXPECT_TRUE(app.IsQuit());
    EXPECT_TRUE(app.mStopped);
    EXPECT_TRUE(app.mBackgroundObjects.IsEmpty());
    EXPECT_TRUE(app.mChildren->IsEmpty());
    // Settings are saved twice: before the screens go inactive, and again after the social
    // services have stopped.
    EXPECT_EQ(Log(),
              (Lines{"settings:save ''", "screen:inactive", "social:stop", "settings:save ''"}));
}

}  // namespace
