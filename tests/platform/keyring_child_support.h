// Tests of the credential store that need a real Secret Service run themselves again as a child:
// inside a private session bus (dbus-run-session), optionally with a gnome-keyring daemon, with
// private HOME and XDG folders, so the user's own bus and keyring are never touched. The child
// runs only the named tests; its output lands in <folder>/child.log.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os_credentials.h"

namespace keyringtest
{

// Whether this process is such a child.
inline bool IsChild()
{
    char const* flag = std::getenv("BRINDLEMARK_CREDENTIALS_CHILD");
    return flag && *flag;
}

inline bool HaveTool(char const* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// The shell words that start an unlocked gnome-keyring daemon in the folder (for RunChild's
// setup); the child's end stops it.
inline std::string KeyringSetup(std::string const& folder)
{
    return "printf 'test-password' | env HOME='" + folder + "' XDG_DATA_HOME='" + folder +
           "/data' XDG_RUNTIME_DIR='" + folder +
           "/run' gnome-keyring-daemon --foreground --unlock --components=secrets > '" + folder +
           "/keyring.log' 2>&1 & keyring=\\$!;";
}

// Runs this test program again with only the tests the filter names, under the shell command
// that starts the bus (and whatever setup adds); its exit status.
inline int RunChild(std::string const& setup, std::string const& filter, std::string const& folder)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string env = "HOME='" + folder + "' XDG_DATA_HOME='" + folder +
                      "/data' XDG_CONFIG_HOME='" + folder + "/config' XDG_CACHE_HOME='" + folder +
                      "/cache' XDG_RUNTIME_DIR='" + folder +
                      "/run' BRINDLEMARK_CREDENTIALS_CHILD=1";
    std::string script = setup + " env " + env + " '" + self + "' --gtest_filter='" + filter +
                         "' > '" + folder + "/child.log' 2>&1; rc=\\$?; " +
                         "[ -n \\\"\\$keyring\\\" ] && kill \\$keyring; exit \\$rc";
    std::filesystem::create_directories(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    std::string command = "cd '" + folder + "' && env -u DBUS_SESSION_BUS_ADDRESS HOME='" + folder +
                          "' XDG_DATA_HOME='" + folder + "/data' XDG_RUNTIME_DIR='" + folder +
                          "/run' timeout 60 dbus-run-session -- sh -c \"" + script + "\"";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ChildLog(std::string const& folder)
{
    std::ifstream in(folder + "/child.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True when some regular file under the folder holds the text (no secret may lie in the clear).
inline bool AnyFileHolds(std::string const& folder, std::string const& text)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
    {
        if (!it->is_regular_file(error)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

// Inside a child: waits (up to ten seconds) until the keyring daemon has claimed its name on the
// bus and the store keeps secrets between runs.
inline bool WaitForPersistentStore()
{
    bool persistent = false;
    for (int i = 0; i < 100 && !persistent; i++)
    {
        OS_Credentials::ResetForTesting();
        persistent = OS_Credentials::IsPersistent();
        if (!persistent) usleep(100000);
    }
    return persistent;
}

}  // namespace keyringtest
