/*
 * Exercises the services an App offers the rest of the program: path prefixes, portable mode, save
 * redirection, click wording, thread locks, crash info and the secure log. Each test enters a
 * fresh test home and compares resolved paths with folders under it. Path results depend on
 * process-wide state, namely gAppPtr and the alias table, so the App's lifetime inside a test
 * matters. Constructing an App sets gAppPtr and installs the engine's links; destroying it clears
 * the pointer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/zarn_app.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_console.h"
#include "engine/zarn_links.h"
#include "app/zarn_services.h"
#include "app/internal/app_state.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

// The fake graphics device outlives a single test, so TearDown clears it; otherwise a test that
// picks a phone would leave later ones on a touch device.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    void TearDown() override { Graphics_Core::ClearFakeDevice(); }
    // The text is copied into a std::string before the temporary String it points into is
    // destroyed.
    std::string Resolve(char const* path) { return ResolvePath(String(path)).c(); }
    std::string home;
};

class GameApp : public App
{
public:
    String GetStorageLocation(String prefix) override
    {
        if (prefix == "level://") return String("sandbox://levels/");
        return App::GetStorageLocation(prefix);
    }
};

TEST_F(ServicesTest, BaseApplicationAnswersWithThePrefix)
{
    App app;
    EXPECT_EQ(gAppPtr, &app);
    for (char const* prefix : {"x://", "SANDBOX://", "", "level://"})
        EXPECT_STREQ(app.GetStorageLocation(String(prefix)).c(), prefix);
    // With an application object an unlisted prefix stays in the result.
    EXPECT_EQ(Resolve("mine://a\\b"), "mine://a/b");
}

TEST_F(ServicesTest, UnlistedPrefixWithoutApplicationIsDropped)
{
    {
        // The inner scope destroys the application before the path is resolved, leaving no object
        // to ask about the prefix.
        App app;
    }
    EXPECT_EQ(gAppPtr, nullptr);
    EXPECT_EQ(Resolve("mine://a"), "a");
}

TEST_F(ServicesTest, SubclassMapsItsOwnPrefixes)
{
    GameApp app;
    EXPECT_EQ(Resolve("level://one.zibble"), home + "/data/Brindlemark/_sandbox/levels/one.zibble");
    EXPECT_EQ(PeekPath(String("sandbox://s")), ResolvePath(String("sandbox://s")));
}

TEST_F(ServicesTest, PortableModeMovesEveryWritablePrefix)
{
    App app;
    app.SetPortableApp(true);
    std::string const user = home + "/package/userdata/";
    struct Case
    {
        char const* path;
        std::string expected;
    };
    Case const cases[] = {
        {"sandbox://settings.txt", user + "_sandbox/settings.txt"},
        {"cloud://c", user + "_cloud/c"},
        {"cache://c", user + "_cache/c"},
        {"temp://t", user + "_cache/temp/t"},
        {"social://s", user + "_sandbox/_social/s"},
        {"scratch://s", user + "_cache/_scratch/s"},
        {"images://a.png", home + "/package/images/a.png"},
    };
    for (Case const& c : cases) EXPECT_EQ(Resolve(c.path), c.expected) << c.path;
    char store[Common::kPathSize];
    // The fake cloud's own store is not reached through a prefix here, yet it has to move to
    // userdata too.
    OS_Core::GetFakeCloudFolder(store);
    EXPECT_EQ(std::string(store), user + "FakeCloud/");

    app.SetPortableApp(false);
    EXPECT_EQ(Common::AliasCount(), 0);
    EXPECT_EQ(Resolve("sandbox://settings.txt"), home + "/data/Brindlemark/_sandbox/settings.txt");
}

TEST_F(ServicesTest, LeavingPortableModeThatWasNeverOnKeepsAliases)
{
    App app;
    // An alias set by someone else must survive: switching portable mode off may clear aliases
    // only if it had been on.
    OS_Core::LocationAlias("sandbox://", "home://elsewhere/");
    app.SetPortableApp(false);
    EXPECT_STREQ(Common::GetAlias("sandbox://").c(), "home://elsewhere/");
}

TEST_F(ServicesTest, PortableAliasesSurviveTheSaveRedirection)
{
    App app;
    app.SetPortableApp(true);
    std::string const user = home + "/package/userdata/";
    BeginSaveRedirect();
    EXPECT_EQ(Resolve("sandbox://save.dat"), user + "_cache/_scratch/__sandbox/save.dat");
    EXPECT_EQ(Resolve("cloud://c"), user + "_cache/_scratch/__cloud/c");
    EndSaveRedirect();
    EXPECT_EQ(Resolve("sandbox://save.dat"), user + "_sandbox/save.dat");
    EXPECT_EQ(Resolve("cloud://c"), user + "_cloud/c");
    // Ending the redirection must put the portable aliases back, not merely remove its own, so all
    // six are still there.
    EXPECT_EQ(Common::AliasCount(), 6);
}

TEST_F(ServicesTest, SaveRedirectionOutsidePortableMode)
{
    App app;
    std::string temp = Resolve("temp://");
    BeginSaveRedirect();
    EXPECT_EQ(Resolve("sandbox://s"), temp + "_scratch/__sandbox/s");
    EndSaveRedirect();
    EXPECT_EQ(Resolve("sandbox://s"), home + "/data/Brindlemark/_sandbox/s");
    EXPECT_EQ(Common::AliasCount(), 0);
}

TEST_F(ServicesTest, ClickOrTouchWording)
{
    // With touch false both functions say "click"; with touch true one says "touch" and the other
    // "tap". The capitals of the mark decide those of the word.
    struct Case
    {
        char const* text;
        bool touch;
        char const* touchWords;
        char const* tapWords;
    };
    Case const cases[] = {
        {"[Cl] here, [cl] there, [CL]!", false, "Click here, click there, CLICK!",
         "Click here, click there, CLICK!"},
        {"[Cl] here, [cl] there, [CL]!", true, "Touch here, touch there, TOUCH!",
         "Tap here, tap there, TAP!"},
        {"[cl][cl]", true, "touchtouch", "taptap"},
        {"no marks", true, "no marks", "no marks"},
        {"", false, "", ""},
    };
    for (Case const& c : cases)
    {
        EXPECT_STREQ(ClickOrTouch(String(c.text), c.touch).c(), c.touchWords) << c.text;
        EXPECT_STREQ(ClickOrTap(String(c.text), c.touch).c(), c.tapWords) << c.text;
    }
}

TEST_F(ServicesTest, TouchDeviceTurnsClicksIntoTouches)
{
    App app;
    EXPECT_FALSE(app.IsTouchDevice());
    Graphics_Core::QueryFake("fakephone:iPhone");
    EXPECT_TRUE(app.IsTouchDevice());
    // The argument says no touch, but the device reports one, and the device wins.
    EXPECT_STREQ(ClickOrTouch(String("[Cl]"), false).c(), "Touch");
}

TEST_F(ServicesTest, PlatformFacts)
{
    App app;
    EXPECT_STREQ(app.GetOSName().c(), "linux");
    EXPECT_FALSE(app.IsRetinaDevice());
    EXPECT_TRUE(app.HasCloud());
    EXPECT_FALSE(app.DoesCloudDataExist());
    EXPECT_STREQ(app.GetLoadFilename(String("a"), String("b")).c(), "");
    EXPECT_STREQ(app.GetSaveFilename(String("a"), String("b")).c(), "");
    EXPECT_STREQ(app.GetAppID().c(), "");
    EXPECT_FALSE(app.GetOSVersion().IsUnset());
    app.OverrideBackButton(true);
    EXPECT_TRUE(OS_Core::IsBackButtonOverridden());
    app.OverrideBackButton(false);
    EXPECT_FALSE(OS_Core::IsBackButtonOverridden());
    CPU* cpu = reinterpret_cast<CPU*>(&app);
    // A non-null cursor turns the FPS mouse on and null turns it off. The pointer is only stored
    // and compared here, never called through.
    app.SetFPSCursor(cpu);
    EXPECT_EQ(app.GetFPSCursor(), cpu);
    EXPECT_TRUE(OS_Core::IsFPSMouse());
    app.SetFPSCursor(nullptr);
    EXPECT_FALSE(OS_Core::IsFPSMouse());
    EXPECT_STREQ(RestoreLegacyFiles(true).c(), "");
    EXPECT_STREQ(PasteFromClipboard().c(), "");  // no video: nothing on the clipboard
    EXPECT_EQ(OSCore_Query(String("glrecover:?")), 1);
}

TEST_F(ServicesTest, CrashInfoUnderItsLock)
{
    App app;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) app.SetCrashInfo(Sprintf("step %d", i));
    });
    for (int i = 0; i < 2000; ++i)
    {
        String info = app.GetCrashInfo();
        // The reader may come before the first write and see an empty text, but it must not see a
        // half-written one.
        EXPECT_TRUE(info.Len() == 0 || info.StartsWith("step ")) << info.c();
    }
    // Joining first makes the last value certain: the loop ends with step 1999.
    writer.join();
    EXPECT_STREQ(app.GetCrashInfo().c(), "step 1999");
}

TEST_F(ServicesTest, ThrottleLockKeepsOtherThreadsOut)
{
    // Releasing all locks makes the next handle 0, and -1 marks the throttle lock as not made yet,
    // so the first ThrottleLock has to create it.
    OS_Core::ReleaseAllThreadLocks();
    gThrottleThreadlock = -1;
    ThrottleUnlock();  // not made yet: nothing happens
    ThrottleLock();
    EXPECT_EQ(gThrottleThreadlock, 0);  // handle 0 is a real lock
    ThrottleLock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ThrottleLock();
        entered = true;
        ThrottleUnlock();
    });
    // This thread locked twice, so one unlock still leaves the lock held and the other thread must
    // stay outside. Only the second unlock lets it in.
    ThrottleUnlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    ThrottleUnlock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(gThrottleThreadlock, 0);
    OS_Core::ReleaseAllThreadLocks();
    // The handle is reset along with the release; a leftover 0 would name a lock that is gone, and
    // ThrottleLock would not make a new one.
    gThrottleThreadlock = -1;
}

TEST_F(ServicesTest, LockWrappers)
{
    OS_Core::ReleaseAllThreadLocks();
    int a = CreateThreadLock();
    int b = CreateThreadLock();
    KillThreadLock(a);
    // A killed lock's handle is free again, and the next lock created gets it.
    EXPECT_EQ(CreateThreadLock(), a);
    DeleteThreadLock(b);
    ThreadLock(b);  // released: ignored
    ThreadUnlock(b);
    OS_Core::ReleaseAllThreadLocks();
}

std::atomic<int> gRan{0};
void MarkRan(void*)
{
    gRan = 1;
}

TEST_F(ServicesTest, ThreadWrapperRuns)
{
    gRan = 0;
    Thread(MarkRan, nullptr);
    // Waits at most 200 times 5 ms, about one second, and stops as soon as the flag is set.
    for (int i = 0; i < 200 && !gRan; ++i) Sleep(5);
    EXPECT_EQ(gRan, 1);
}

TEST_F(ServicesTest, SecureLogFormatsIntoTheSandbox)
{
    // The argument "%x" must come out as plain text, which shows that the formatted line is not
    // formatted a second time.
    SecureLog("%s=%d", "%x", 5);
    // Opened in binary so the \r\n line ends can be compared exactly.
    std::ifstream in(home + "/data/Brindlemark/_sandbox/securelog.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "*** Previous SecureLog did not exist, created new ***\r\n%x=5\r\n");
}

}  // namespace

namespace
{

TEST_F(ServicesTest, ApplicationInstallsTheEngineSeams)
{
    // Nothing else is called to set up the links: construction alone must give the engine its
    // clock, its platform and its path resolver.
    App app;
    int32_t const difference = AppTick() - static_cast<int32_t>(App::Tick());
    EXPECT_LE(difference, 0);
    EXPECT_GE(difference, -1000);
    EXPECT_TRUE(HasEnginePlatform());
    EXPECT_EQ(ResolveDiagnosticPath("sandbox://logs/game.log"),
              home + "/data/Brindlemark/_sandbox/logs/game.log");
}

}  // namespace
