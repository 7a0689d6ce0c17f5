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
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_home.h"

namespace
{

bool IsChild()
{
    char const* flag = std::getenv("BRINDLEMARK_BACKEND_CHILD");
    return flag && *flag;
}

bool HaveTool(char const* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

std::string FileText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool AnyFileHolds(std::string const& folder, std::string const& text)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error) && FileText(it->path().string()).find(text) != std::string::npos)
            return true;
    return false;
}

TEST(BackendPasswordTest, APasswordInTheFileMovesIntoARealCredentialStore)
{
    if (IsChild()) GTEST_SKIP() << "the parent of the child run";
    if (!HaveTool("dbus-run-session") || !HaveTool("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    std::string folder = testhome::Enter() + "/keyring";
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::create_directories(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string env = "HOME='" + folder + "' XDG_DATA_HOME='" + folder + "/data' XDG_CONFIG_HOME='" + folder +
                      "/config' XDG_CACHE_HOME='" + folder + "/cache' XDG_RUNTIME_DIR='" + folder + "/run'";
    std::string script = "printf 'test-password' | env " + env +
                         " gnome-keyring-daemon --foreground --unlock --components=secrets > '" + folder +
                         "/keyring.log' 2>&1 & keyring=\\$!; env " + env + " BRINDLEMARK_BACKEND_CHILD=1 '" + self +
                         "' --gtest_filter='BackendPasswordChild.*' > '" + folder +
                         "/child.log' 2>&1; rc=\\$?; kill \\$keyring; exit \\$rc";
    std::string command = "cd '" + folder + "' && env -u DBUS_SESSION_BUS_ADDRESS " + env +
                          " timeout 60 dbus-run-session -- sh -c \"" + script + "\"";
    int status = std::system(command.c_str());
    std::string log = FileText(folder + "/child.log");
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
    EXPECT_FALSE(AnyFileHolds(folder + "/data", "pass word:42")) << "the password is kept, not in the clear";
}

TEST(BackendPasswordChild, MovesAndComesBack)
{
    if (!IsChild()) GTEST_SKIP() << "runs inside the test's own session bus";
    testhome::Enter();
    OS_Core::InstallEngineLink();
    bool persistent = false;
    for (int i = 0; i < 100 && !persistent; i++)
    {
        OS_Credentials::ResetForTesting();
        persistent = OS_Credentials::IsPersistent();
        if (!persistent) usleep(100000);
    }
    ASSERT_TRUE(persistent);
    for (char const* name : {"VZD_API_URL", "VZD_API_USER", "VZD_API_PASSWORD", "QJT_HIDDEN"}) unsetenv(name);
    std::string text = "url=https://levels.example/api/v1\nuser=ada\npassword = pass word:42\n# kept\n";
    IOBuffer file;
    file.WriteRaw(text.data(), static_cast<int>(text.size()));
    ASSERT_TRUE(file.CommitFile("sandbox://backend.cfg"));

    ResetBackendPlazzoForTesting();
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().password, "pass word:42");
    EXPECT_EQ(settingstest::FileText("sandbox://backend.cfg"), "url=https://levels.example/api/v1\nuser=ada\n# kept\n");

    // The next run (nothing in memory) takes it from the store.
    OS_Credentials::ResetForTesting();
    ResetBackendPlazzoForTesting();
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().password, "pass word:42");
    EXPECT_EQ(BackendConfiguration().user, "ada");
    OS_Credentials::Remove(kBackendPasswordSecret);
}

}  // namespace
