// The credential store: a real Secret Service started inside the test (a private session bus
// with gnome-keyring and private HOME and XDG folders, so the user's keyring is never touched),
// the in-memory fallback without one, and time-outs against a bus that never answers.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "platform/os_credentials.h"
#include "platform/keyring_child_support.h"
#include "platform/platform_test_home.h"

using namespace keyringtest;

namespace
{

// Global because the console sink is a plain function pointer and has no way to carry the test
// object.
std::vector<std::string> gLines;
void Collect(char const* text)
{
    // A std::string must not be built from a null pointer, so a null line is recorded as an empty
    // one.
    gLines.push_back(text ? text : "");
}

class CredentialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = testhome::Enter();
        // The previous sink is kept so that TearDown can put it back; otherwise later tests would
        // go on filling gLines.
        saved = gConsoleSink;
        gConsoleSink = Collect;
        gLines.clear();
    }
    void TearDown() override
    {
        gConsoleSink = saved;
        // Drops secrets held in memory, so that no test finds those of the one before.
        OS_Credentials::ResetForTesting();
    }
    // Counts instead of testing for presence, because the notice may appear only once however many
    // secrets are stored.
    int NotRememberedLines()
    {
        int n = 0;
        for (std::string const& line : gLines)
            if (line.find("will not be remembered") != std::string::npos) n++;
        return n;
    }

    std::string home;
    ConsoleSink saved = nullptr;
};

TEST_F(CredentialsTest, WithoutABusSecretsLiveInMemoryAndTheConsoleSaysSoOnce)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The reset follows the change of environment, so that the store is set up anew without a bus.
    OS_Credentials::ResetForTesting();
    EXPECT_FALSE(OS_Credentials::IsPersistent());
    // A failed Get must leave the caller's value alone, which this text makes visible.
    String value("unchanged");
    EXPECT_FALSE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("unchanged"));
    // Set reports success even when the secret is kept in memory only; IsPersistent is what tells
    // the two cases apart.
    EXPECT_TRUE(OS_Credentials::Set("Game.Token", "s3cret-token-value"));
    EXPECT_TRUE(OS_Credentials::Set("VZDSession", "other-s3cret"));
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("s3cret-token-value"));
    EXPECT_TRUE(OS_Credentials::Set("Game.Token", "replaced"));
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("replaced"));
    EXPECT_TRUE(OS_Credentials::Remove("Game.Token"));
    EXPECT_FALSE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(NotRememberedLines(), 1);
    // Nothing was written in the clear.
    EXPECT_FALSE(AnyFileHolds(home, "s3cret"));
    // The next run starts empty.
    OS_Credentials::ResetForTesting();
    EXPECT_FALSE(OS_Credentials::Get("VZDSession", value));
}

TEST_F(CredentialsTest, ABusThatNeverAnswersTimesOut)
{
    std::string path = home + "/silent.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // connections wait in the backlog, never answered
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    // A short time-out keeps the test quick. The address must already be set when the store is
    // reset.
    OS_Credentials::ResetForTesting(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OS_Credentials::IsPersistent());
    EXPECT_TRUE(OS_Credentials::Set("Game.Token", "t"));
    auto took = std::chrono::steady_clock::now() - start;
    // The bound is far above the time-out, so a slow machine passes while a call that waits
    // without limit does not.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 10);
    String value;
    EXPECT_TRUE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("t"));
    // The environment belongs to the whole process, and this address names a socket that is about
    // to be closed.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    close(listener);
}

TEST_F(CredentialsTest, ABusWithoutASecretServiceFallsBackToMemory)
{
    if (!HaveTool("dbus-run-session")) GTEST_SKIP() << "dbus-run-session is not installed";
    std::string folder = home + "/nobus";
    std::filesystem::create_directories(folder);
    int rc = RunChild("", "CredentialsChild.NoSecretServiceOnTheBus", folder);
    EXPECT_EQ(rc, 0) << ChildLog(folder);
    // The exit code alone is not enough: GoogleTest also returns 0 when the filter matches no test
    // or the test is skipped. The line with one passed test shows that the child really ran it.
    EXPECT_NE(ChildLog(folder).find("[  PASSED  ] 1 test"), std::string::npos) << ChildLog(folder);
}

TEST_F(CredentialsTest, ARealSecretServiceKeepsSecretsAcrossRuns)
{
    if (!HaveTool("dbus-run-session") || !HaveTool("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    std::string folder = home + "/keyring";
    std::filesystem::create_directories(folder + "/data");
    int rc = RunChild(KeyringSetup(folder), "CredentialsChild.RealSecretService", folder);
    EXPECT_EQ(rc, 0) << ChildLog(folder);
    EXPECT_NE(ChildLog(folder).find("[  PASSED  ] 1 test"), std::string::npos) << ChildLog(folder);
    // The keyring lives in the private folder and holds no secret in the clear.
    EXPECT_TRUE(std::filesystem::exists(folder + "/data/keyrings"));
    // Searches the files for the secret that the child stored under "Game.Token".
    EXPECT_FALSE(AnyFileHolds(folder, "kept-across-runs"));
}

// --- Run only inside the sessions that the tests above start ---

class CredentialsChild : public CredentialsTest
{
protected:
    // In an ordinary run the skip returns from here, so neither the base set-up nor the test body
    // runs.
    void SetUp() override
    {
        if (!IsChild()) GTEST_SKIP() << "runs inside the tests' own session bus";
        CredentialsTest::SetUp();
    }
};

TEST_F(CredentialsChild, NoSecretServiceOnTheBus)
{
    // Without a bus address this would only repeat the case of no bus at all, not that of a bus
    // lacking the service.
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    OS_Credentials::ResetForTesting();
    EXPECT_FALSE(OS_Credentials::IsPersistent());
    EXPECT_TRUE(OS_Credentials::Set("Game.Userpassword", "pw"));
    String value;
    ASSERT_TRUE(OS_Credentials::Get("Game.Userpassword", value));
    EXPECT_EQ(value, String("pw"));
    EXPECT_EQ(NotRememberedLines(), 1);
}

TEST_F(CredentialsChild, RealSecretService)
{
    // The keyring daemon claims its name on the bus shortly after it starts.
    ASSERT_TRUE(WaitForPersistentStore());
    EXPECT_TRUE(OS_Credentials::Set("Game.Token", "kept-across-runs"));
    EXPECT_TRUE(OS_Credentials::Set("VZDSession", "session-2"));
    // A new run (nothing in memory) reads them back from the service.
    OS_Credentials::ResetForTesting();
    String value;
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("kept-across-runs"));
    ASSERT_TRUE(OS_Credentials::Get("VZDSession", value));
    EXPECT_EQ(value, String("session-2"));
    // Setting an existing name must replace its value, so that Get does not return the older one.
    EXPECT_TRUE(OS_Credentials::Set("Game.Token", "second"));
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", value));
    EXPECT_EQ(value, String("second"));
    EXPECT_TRUE(OS_Credentials::Remove("Game.Token"));
    // Forgetting the memory before the next Get shows that the removal reached the service itself.
    OS_Credentials::ResetForTesting();
    EXPECT_FALSE(OS_Credentials::Get("Game.Token", value));
    EXPECT_TRUE(OS_Credentials::Remove("Game.Token"));  // nothing left is fine
    // With a persistent store the notice must not appear at all.
    EXPECT_EQ(NotRememberedLines(), 0);
}

}  // namespace
