// The application's account setters, the small-screen and load-status answers, the graphics
// core query and the call-soon object.
#include <gtest/gtest.h>

#include <string>

#include "app/app_test_support.h"
#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_services.h"
#include "engine/zarn_string_std.h"
#include "platform/graphics_core.h"
#include "platform/os_credentials.h"

namespace
{

using settingstest::ConsoleLines;
using settingstest::FileText;

// Each test starts in the test home with the console captured. The capture is released afterwards,
// so it does not reach into the next test.
class AppAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        settingstest::CaptureConsole();
    }
    void TearDown() override { settingstest::ReleaseConsole(); }
};

// Sets the account values, then looks for the two secrets on both sides: in the credential store,
// where they must be, and in the saved file and the console lines, where they must not.
TEST_F(AppAccountTest, SecretsGoToTheCredentialStoreAndTheRestToTheFile)
{
    apptest::TestApp app;
    app.LoadSettings();
    app.SetUserName("ada");
    app.SetUserPassword("hunter2pw");
    app.SetSessionToken("tok3nvalue");
    app.SetComputerName("engine-room");
    app.SetIPAddress("10.0.0.7");
    EXPECT_TRUE(app.mSettingsStore.mDirty);  // registered values will be saved
    EXPECT_EQ(app.mUserPassword, "hunter2pw");
    EXPECT_EQ(app.mSessionToken, "tok3nvalue");
    EXPECT_EQ(app.mComputerName, "engine-room");
    EXPECT_EQ(app.mIPAddress, "10.0.0.7");

    String stored;
    ASSERT_TRUE(OS_Credentials::Get("Game.Userpassword", stored));
    EXPECT_EQ(stored, "hunter2pw");
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", stored));
    EXPECT_EQ(stored, "tok3nvalue");

    app.SaveSettings();
    std::string file = FileText("sandbox://settings.txt");
    EXPECT_NE(file.find("Game.Username=ada\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("hunter2pw"), std::string::npos) << file;
    EXPECT_EQ(file.find("tok3nvalue"), std::string::npos) << file;
    EXPECT_EQ(file.find("Game.Userpassword"), std::string::npos) << file;
    EXPECT_EQ(file.find("Game.Token"), std::string::npos) << file;
    // The setters and the save have run by now, so the captured lines cover both.
    for (std::string const& line : ConsoleLines())
    {
        EXPECT_EQ(line.find("hunter2pw"), std::string::npos) << line;
        EXPECT_EQ(line.find("tok3nvalue"), std::string::npos) << line;
    }

    // An empty token forgets the stored one.
    app.SetSessionToken("");
    EXPECT_FALSE(OS_Credentials::Get("Game.Token", stored));
}

TEST_F(AppAccountTest, WithoutASettingsStoreASecretIsNotKeptAndTheConsoleSaysSo)
{
    apptest::TestApp app;
    AppSettingsLink none;
    app.SetSettingsLink(&none);
    app.SetUserPassword("hunter2pw");
    String stored;
    EXPECT_FALSE(OS_Credentials::Get("Game.Userpassword", stored));
    // ASSERT rather than EXPECT: the checks below index the first console line, so it must exist.
    ASSERT_EQ(ConsoleLines().size(), 1u);
    EXPECT_NE(ConsoleLines()[0].find("Game.Userpassword"), std::string::npos);
    // Only the start of the password is searched for, so a shortened copy in the message would
    // fail the test as well.
    EXPECT_EQ(ConsoleLines()[0].find("hunter2"), std::string::npos);
    // The link was declared after the application and is destroyed before it, so the application
    // must let go of it first.
    app.SetSettingsLink(nullptr);
}

class SmallScreen : public apptest::FakeGraphics
{
public:
    bool IsSmallScreen() override { return small; }
    bool small = true;
};

TEST_F(AppAccountTest, SmallScreenLoadStatusAndGraphicsQuery)
{
    apptest::TestApp app;
    EXPECT_FALSE(app.IsSmallScreen());  // the fake drawing layer has no opinion
    SmallScreen graphics;
    app.SetGraphicsLink(&graphics);
    EXPECT_TRUE(app.IsSmallScreen());
    graphics.small = false;
    EXPECT_FALSE(app.IsSmallScreen());
    // The local graphics object is destroyed before the application, so the application's own fake
    // is put back while both are alive.
    app.SetGraphicsLink(&app.graphics);

    EXPECT_EQ(app.GetLoadStatus(), "");
    app.mLoadComplete = true;
    EXPECT_EQ(app.GetLoadStatus(), "Done!");

    // Only agreement with the core is checked, so the test holds whatever the platform answers.
    EXPECT_EQ(GraphicsCore_Query("NoShaders"), Graphics_Core::Query("NoShaders"));
}

int gCalls = 0;
// Adds the int behind data instead of counting calls: with 5, a second run would give 10 and fail
// the check.
void CountCall(void* data)
{
    gCalls += *static_cast<int*>(data);
}

TEST_F(AppAccountTest, CallSoonRunsOnceAtItsFirstUpdateUnlessQuitting)
{
    int step = 5;
    for (bool quitting : {false, true})
    {
        SCOPED_TRACE(quitting ? "quitting" : "running");
        gCalls = 0;
        apptest::TestApp app;
        app.platform.quit = quitting;
        auto* soon = new CallSoonObject(&CountCall, &step);
        app.mBackgroundObjects.Add(soon);
        app.mBackgroundObjects.Update();
        // The second update is what proves the single run: the sum must still be 5.
        app.mBackgroundObjects.Update();
        EXPECT_EQ(gCalls, quitting ? 0 : 5);
    }
    // No function: nothing happens, and the object still retires.
    apptest::TestApp app;
    // A local object that is never added to a list, so the test updates it by hand.
    CallSoonObject idle;
    idle.Update();
    EXPECT_TRUE(idle.IsKilled());
}

TEST_F(AppAccountTest, APathTooLongForTheBufferIsRefusedNotCut)
{
    // Too long as given, and short enough as given but too long once resolved under the home.
    for (std::string path :
         {"sandbox://" + std::string(2100, 'p'), "sandbox://" + std::string(2020, 'q')})
    {
        // Cleared for each path, so the message about the first cannot satisfy the check for the
        // second.
        ConsoleLines().clear();
        EXPECT_EQ(ResolvePath(FromStdString(path)), "");
        EXPECT_FALSE(ConsoleLines().empty());
    }
    // A short path still resolves, which shows that the empty results above come from the length.
    EXPECT_NE(ResolvePath(String("sandbox://settings.txt")), "");
}

}  // namespace
