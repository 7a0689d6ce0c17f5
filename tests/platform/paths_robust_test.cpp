// Random and hostile program paths: resolution always ends in a bounded text, and deleting a
// folder never reaches outside the storage area it names.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

std::string RandomPath(std::mt19937& rng)
{
    static char const* const pieces[] = {
        "sandbox://", "cloud://", "temp://",  "scratch://", "content://", "://", "..",
        "/",          "\\",       ".",        "a",          "bb",         "~",   "%s",
        "%n",         "//",       "local://", "x://",       "\xff",       ":",   "home://",
    };
    std::uniform_int_distribution<int> count(0, 12);
    // The distribution includes both its ends, so the upper bound is the number of pieces minus
    // one.
    std::uniform_int_distribution<int> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::string path;
    for (int n = count(rng); n > 0; --n) path += pieces[pick(rng)];
    return path;
}

TEST(PathsRobust, ResolutionIsBoundedAndNeverFails)
{
    testhome::Enter();
    std::mt19937 rng(1234);
    // Both alias names are also pieces of the random paths, so replacements take place in the
    // middle of a path too.
    Common::SetAlias("a", "sandbox://");
    Common::SetAlias("bb", "content://x");
    for (int i = 0; i < 20000; ++i)
    {
        std::string path = RandomPath(rng);
        char out[Common::kPathSize];
        Common::FixPath(path.c_str(), out);
        ASSERT_LT(std::strlen(out), static_cast<size_t>(Common::kPathSize)) << path;
        String name = OS_Core::CloudRecordName(path.c_str());
        ASSERT_EQ(name.Find('/', 0), -1) << path;
        ASSERT_EQ(name.Find('\\', 0), -1) << path;
    }
    Common::SetAlias("a", "");
    Common::SetAlias("bb", "");
    std::string huge(100000, 'z');
    huge = "sandbox://" + huge;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Common::FixPath(huge.c_str()).Len(), 0);  // refused, not cut
    testing::internal::GetCapturedStdout();
}

TEST(PathsRobust, RandomDeletesStayInsideTheSandbox)
{
    std::string home = testhome::Enter();
    std::string const outside = home + "/outside/keep.txt";
    OS_Core::WriteFile(outside.c_str(), "keep", 4);
    std::mt19937 rng(99);
    std::string const sandbox = home + "/data/Brindlemark/_sandbox/";
    for (int i = 0; i < 400; ++i)
    {
        // Made anew in each round, because an earlier delete may have taken the folder away.
        OS_Core::MakeDirectory("sandbox://a/bb/");
        std::ofstream(sandbox + "a/bb/c") << "x";
        std::string path = "sandbox://" + RandomPath(rng);
        OS_Core::DeleteDirectory(path.c_str());
        // If the file is gone the read leaves text empty, and the assertion fails with the path
        // that did it.
        std::ifstream in(outside);
        std::string text;
        in >> text;
        ASSERT_EQ(text, "keep") << path;
    }
    EXPECT_TRUE(OS_Core::IsDirectory((home + "/data").c_str()));
}

}  // namespace
