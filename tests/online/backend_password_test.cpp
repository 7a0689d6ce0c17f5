// The service password of backend.cfg moves into a real credential store: the test runs
// itself again inside a private session bus with gnome-keyring (private HOME and XDG folders,
// so the user's keyring is never touched) and checks that the password left the file, that
// the next start reads it from the store, and that no file holds it in the clear.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/settings_test_support.h"
#include "engine/zarn_iobuffer.h"
#include "online/backend_plazzo.h"
#include "platform/keyring_child_support.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_home.h"

using namespace keyringtest;

namespace
{

TEST(BackendPasswordTest, APasswordInTheFileMovesIntoARealCredentialStore)
{
    if (IsChild()) GTEST_SKIP() << "the parent of the child run";
    if (!HaveTool("dbus-run-session") || !HaveTool("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    std::string folder = testhome::Enter() + "/keyring";
    std::filesystem::create_directories(folder + "/data");
    int rc = RunChild(KeyringSetup(folder), "BackendPasswordChild.*", folder);
    std::string log = ChildLog(folder);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
    EXPECT_FALSE(AnyFileHolds(folder + "/data", "pass word:42"))
        << "the password is kept, not in the clear";
}

TEST(BackendPasswordChild, MovesAndComesBack)
{
    if (!IsChild()) GTEST_SKIP() << "runs inside the test's own session bus";
    testhome::Enter();
    OS_Core::InstallEngineLink();
    ASSERT_TRUE(WaitForPersistentStore());
    for (char const* name : {"VZD_API_URL", "VZD_API_USER", "VZD_API_PASSWORD", "QJT_HIDDEN"})
        unsetenv(name);
    std::string text =
        "url=https://levels.example/api/v1\nuser=ada\npassword = pass word:42\n# kept\n";
    IOBuffer file;
    file.WriteRaw(text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(file.CommitFile("sandbox://backend.cfg"));

    ResetBackendPlazzoForTesting();
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().password, "pass word:42");
    EXPECT_EQ(settingstest::FileText("sandbox://backend.cfg"),
              "url=https://levels.example/api/v1\nuser=ada\n# kept\n");

    // The next run (nothing in memory) takes it from the store.
    OS_Credentials::ResetForTesting();
    ResetBackendPlazzoForTesting();
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().password, "pass word:42");
    EXPECT_EQ(BackendConfiguration().user, "ada");
    OS_Credentials::Remove(kBackendPasswordSecret);
}

}  // namespace
