// Test helper: points HOME and the XDG folders of this test process at a temporary folder of its
// own, so no test touches the real ones and test processes never share files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"

namespace testhome
{

inline void RemoveHomeAtExit();

inline std::string& HomeText()
{
    static std::string home;
    return home;
}

inline int& HomeCount()
{
    static int count = 0;
    return count;
}

// Makes the folder (once per process), sets the variables and forgets every computed folder,
// alias and flag so that each test starts from the same state.
inline std::string Enter()
{
    std::string& base = HomeText();
    if (base.empty())
    {
        // A test process started by another (a death test's child, which may end with _exit and
        // so never remove anything) lives inside the folder of the process that started it,
        // which removes the whole folder when it ends.
        char const* parent = std::getenv("BRINDLEMARK_TEST_BASE");
        if (parent && *parent && access(parent, W_OK) == 0)
        {
            base = std::string(parent) + "/child-" + std::to_string(getpid());
            mkdir(base.c_str(), 0700);
        }
        else
        {
            char pattern[] = "/tmp/brindlemark-test-XXXXXX";
            char* made = mkdtemp(pattern);
            if (!made) std::abort();
            base = made;
            std::atexit(RemoveHomeAtExit);
            setenv("BRINDLEMARK_TEST_BASE", base.c_str(), 1);
        }
    }
    // A fresh home for every test, also when several run in one process.
    std::string home = base + "/" + std::to_string(++HomeCount());
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    std::string runtime = home + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    OS_Core::SetAppName("Brindlemark");
    OS_Core::SetPackageFolder((home + "/package").c_str());
    Common::ResetForTesting();
    return home;
}

inline void RemoveHomeAtExit()
{
    Common::RemovePrivateFolder();
    if (!HomeText().empty()) OS_Core::Private::DeleteTree(HomeText().c_str());
}

}  // namespace testhome
