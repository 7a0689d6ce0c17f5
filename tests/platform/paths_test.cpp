#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/zarn_string_std.h"
#include "platform/os_core.h"
#include "platform/os_links.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

// The application's answers for unlisted prefixes, as a test sets them.
class PrefixAnswers : public PlatformAppLink
{
public:
    // While this is null, StorageLocation returns false and leaves out untouched; otherwise it
    // returns true, even for an empty answer.
    String (*answer)(String const& prefix) = nullptr;
    bool StorageLocation(String const& prefix, String& out) override
    {
        if (!answer) return false;
        out = answer(prefix);
        return true;
    }
};

// Lives as long as the program, so the pointer given to InstallPlatformAppLink stays valid from
// one test to the next.
PrefixAnswers gAnswers;

// Installs answer as the application's (nullptr: no application).
void SetAnswers(String (*answer)(String const& prefix))
{
    // Set before the link is installed, so the link already has its answer when it can first be
    // asked.
    gAnswers.answer = answer;
    InstallPlatformAppLink(answer ? &gAnswers : nullptr);
}

class PathsTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    // Takes the application away again, so that a test which sets no answers runs without one.
    void TearDown() override { SetAnswers(nullptr); }

    // The text is copied into a std::string before the temporary String it points into is
    // destroyed.
    std::string Fix(char const* path) { return Common::FixPath(path).c(); }
    std::string Temp()
    {
        char out[Common::kPathSize] = "";
        OS_Core::GetTempFolder(out);
        return out;
    }

    std::string home;
};

TEST_F(PathsTest, PrefixTable)
{
    std::string const data = home + "/data/Brindlemark/";
    std::string const package = home + "/package/";
    struct Case
    {
        char const* path;
        std::string expected;
    };
    Case const cases[] = {
        {"sandbox://settings.txt", data + "_sandbox/settings.txt"},
        {"cloud://a.sav", data + "_cloud/a.sav"},
        {"social://HS.HS", data + "_sandbox/_social/HS.HS"},
        {"cache://x", home + "/cache/Brindlemark/x"},
        {"home://x", home + "/x"},
        {"desktop://x", home + "/Desktop/x"},
        {"package://x", package + "x"},
        {"local://x", package + "x"},
        {"images://a.png", package + "images/a.png"},
        {"data://gamecontrollerdb.txt", package + "data/gamecontrollerdb.txt"},
        {"sounds://a.ogg", package + "sounds/a.ogg"},
        {"music://a", package + "music/a"},
        {"models://a", package + "models/a"},
        {"shaders://a", package + "shaders/a"},
        // A rest that begins with '/' keeps the doubled separator.
        {"sandbox:///x", data + "_sandbox//x"},
        // Backslashes are turned after a listed prefix.
        {"sandbox://a\\b", data + "_sandbox/a/b"},
    };
    for (Case const& c : cases) EXPECT_EQ(Fix(c.path), c.expected) << c.path;
}

TEST_F(PathsTest, TempAndScratchArePrivateToThisProcess)
{
    std::string temp = Temp();
    ASSERT_FALSE(temp.empty());
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(temp.rfind(home + "/run/Brindlemark-", 0), 0u) << temp;
    EXPECT_EQ(temp.back(), '/');
    struct stat info;
    ASSERT_EQ(stat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits; 0700 gives access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Fix("temp://a"), temp + "a");
    EXPECT_EQ(Fix("scratch://a"), temp + "_scratch/a");
    // The same folder for the rest of the run...
    EXPECT_EQ(Temp(), temp);
    // ...and a fresh random one when it has gone, never the old name.
    Common::RemovePrivateFolder();
    std::string again = Temp();
    EXPECT_NE(again, temp);
    // The old folder was really deleted, not just forgotten.
    EXPECT_EQ(stat(temp.c_str(), &info), -1);
}

TEST_F(PathsTest, TempFallsBackToTmpWithoutRuntimeFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    std::string temp = Temp();
    EXPECT_EQ(temp.rfind("/tmp/Brindlemark-", 0), 0u) << temp;
    // This folder was made in the real /tmp and not under the test home, so the test removes it
    // itself.
    Common::RemovePrivateFolder();
}

TEST_F(PathsTest, XdgDefaultsUnderHome)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    // Forgets the folders already worked out, so that the changed environment is read on the next
    // use.
    Common::ResetForTesting();
    EXPECT_EQ(Fix("sandbox://s"), home + "/.local/share/Brindlemark/_sandbox/s");
    EXPECT_EQ(Fix("cache://c"), home + "/.cache/Brindlemark/c");
    EXPECT_EQ(std::string(Common::GetStorageBase().c()), home + "/.local/share/");
}

TEST_F(PathsTest, RelativeXdgValuesAreIgnored)
{
    setenv("XDG_DATA_HOME", "relative/data", 1);
    Common::ResetForTesting();
    EXPECT_EQ(Fix("sandbox://s"), home + "/.local/share/Brindlemark/_sandbox/s");
}

TEST_F(PathsTest, UnsetHomeBecomesDot)
{
    // XDG_DATA_HOME has to go as well, or the sandbox would not be derived from the home folder.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    Common::ResetForTesting();
    EXPECT_EQ(Fix("home://x"), "./x");
    EXPECT_EQ(Fix("sandbox://x"), "./.local/share/Brindlemark/_sandbox/x");
}

TEST_F(PathsTest, FoldersAreFixedAtFirstUse)
{
    std::string before = Fix("sandbox://x");
    setenv("XDG_DATA_HOME", "/elsewhere", 1);
    OS_Core::SetAppName("Other");
    EXPECT_EQ(Fix("sandbox://x"), before);
    // Puts the name back for other tests, whose expected paths contain Brindlemark.
    OS_Core::SetAppName("Brindlemark");
}

TEST_F(PathsTest, LegacyCacheLivesInTheSandboxAndIsCreated)
{
    std::string const cache = home + "/data/Brindlemark/_sandbox/cache/";
    EXPECT_EQ(OS_Core::Query("CLOUD_IN_SANDBOX", nullptr), 0);
    EXPECT_NE(Fix("cache://x"), cache + "x");
    EXPECT_FALSE(OS_Core::IsDirectory(cache.c_str()));
    // This query is a switch: it returns 0, yet from here on the cache resolves inside the sandbox
    // and CLOUD_IN_SANDBOX answers 1.
    EXPECT_EQ(OS_Core::Query("legacysandbox", nullptr), 0);
    EXPECT_EQ(OS_Core::Query("CLOUD_IN_SANDBOX", nullptr), 1);
    EXPECT_EQ(Fix("cache://x"), cache + "x");
    EXPECT_TRUE(OS_Core::IsDirectory(cache.c_str()));
}

TEST_F(PathsTest, PassThroughForms)
{
    struct Case
    {
        char const* path;
        char const* expected;
    };
    Case const cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"ab", "ab"},
        {"a\\", "a/"},
        {"", ""},
        {"content://a\\b", "content://a\\b"},
        {"intent://x\\y", "intent://x\\y"},
        // Another letter case is an unlisted prefix; without an application it is dropped.
        {"SANDBOX://a\\b", "a/b"},
        // A "://" anywhere in the text counts.
        {"x/y/sandbox://z", "z"},
    };
    for (Case const& c : cases) EXPECT_EQ(Fix(c.path), c.expected) << c.path;
}

String Unchanged(String const& prefix)
{
    return prefix;
}
// Covers the kinds of answer: a listed prefix with a subfolder, two prefixes that name each other,
// an empty text, and the prefix itself for anything else.
String MapGame(String const& prefix)
{
    if (prefix == "game://") return String("sandbox://games/");
    if (prefix == "loop://") return String("loop2://");
    if (prefix == "loop2://") return String("loop://");
    if (prefix == "gone://") return String("");
    return prefix;
}

TEST_F(PathsTest, UnlistedPrefixesAskTheApplication)
{
    SetAnswers(Unchanged);
    // A prefix answered with itself stays in the path, but the backslashes after it are still
    // turned.
    EXPECT_EQ(Fix("SANDBOX://a\\b"), "SANDBOX://a/b");
    EXPECT_EQ(Fix("mine://x"), "mine://x");
    SetAnswers(MapGame);
    EXPECT_EQ(Fix("game://a"), home + "/data/Brindlemark/_sandbox/games/a");
    EXPECT_EQ(Fix("gone://a\\b"), "a/b");
    // A chain that never settles ends after a bounded number of answers.
    std::string looped = Fix("loop://z");
    // Which of the two names remains depends on how many answers are asked for, so either is
    // accepted.
    EXPECT_TRUE(looped == "loop://z" || looped == "loop2://z") << looped;
}

// No application and an empty answer differ: the first leaves the buffer as it was, the second
// empties it.
TEST_F(PathsTest, CustomPathLeavesOutUnchangedWithoutApplication)
{
    char out[Common::kPathSize] = "keep";
    Common::GetCustomPath("x://", out);
    EXPECT_STREQ(out, "keep");
    SetAnswers(MapGame);
    Common::GetCustomPath("gone://", out);
    EXPECT_STREQ(out, "");
}

TEST_F(PathsTest, AliasMaintenance)
{
    Common::SetAlias("a://", "b://");
    Common::SetAlias("c://", "d://");
    Common::SetAlias("a://", "e://");
    EXPECT_EQ(Common::AliasCount(), 2);
    EXPECT_STREQ(Common::GetAlias("a://").c(), "e://");
    // In place: a later entry still sees the earlier one's result.
    Common::SetAlias("e://", "sandbox://");
    String path("a://x");
    Common::FixAlias(path);
    EXPECT_STREQ(path.c(), "sandbox://x");
    Common::SetAlias("a://", "");
    EXPECT_EQ(Common::AliasCount(), 2);
    EXPECT_STREQ(Common::GetAlias("a://").c(), "");
    Common::SetAlias("zz://", "");  // removing what does not exist
    Common::SetAlias("", "x");      // an empty from
    EXPECT_EQ(Common::AliasCount(), 2);
}

TEST_F(PathsTest, AliasReplacesOnlyTheFirstOccurrence)
{
    Common::SetAlias("ab", "X");
    String path("abab");
    Common::FixAlias(path);
    EXPECT_STREQ(path.c(), "Xab");
    // An alias can turn a listed prefix into an unlisted one.
    Common::SetAlias("sandbox", "sandbag");
    EXPECT_EQ(Fix("sandbox://a"), "a");
}

TEST_F(PathsTest, ContentPathsIgnoreAliases)
{
    Common::SetAlias("content://", "sandbox://");
    EXPECT_EQ(Fix("content://a\\b"), home + "/data/Brindlemark/_sandbox/a/b");
    Common::SetAlias("content://", "");
    Common::SetAlias("\\", "/");
    EXPECT_EQ(Fix("content://a\\b"), "content://a\\b");
}

TEST_F(PathsTest, PushedAliasesRestoreWhatWasThere)
{
    Common::SetAlias("sandbox://", "local://userdata/_sandbox/");
    Common::SetAlias("scratch://", "local://userdata/_cache/_scratch/");
    Common::PushAlias("sandbox://", "scratch://__sandbox/");
    EXPECT_EQ(Fix("sandbox://s"), home + "/package/userdata/_cache/_scratch/__sandbox/s");
    Common::PopAlias("sandbox://");
    EXPECT_EQ(Fix("sandbox://s"), home + "/package/userdata/_sandbox/s");
    // Without an alias before, popping removes the redirection.
    Common::PushAlias("cloud://", "scratch://__cloud/");
    Common::PopAlias("cloud://");
    EXPECT_STREQ(Common::GetAlias("cloud://").c(), "");
    EXPECT_EQ(Common::AliasCount(), 2);
}

// A path cut short would name another file: one that does not fit is refused with a message.
TEST_F(PathsTest, LongPathsAreRefusedNotCut)
{
    std::string longPath = "sandbox://" + std::string(5000, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(Fix(longPath.c_str()), "");
    // The old text shows that a refusal empties the buffer rather than leaving it alone.
    char out[Common::kPathSize] = "keep";
    Common::FixPath(longPath.c_str(), out);
    EXPECT_STREQ(out, "");
    // An application's answer that does not fit is refused the same way.
    SetAnswers([](String const&) { return FromStdString(std::string(3000, 'q')); });
    strcpy(out, "keep");
    Common::GetCustomPath("long://", out);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Fix("long://x"), "");
    // Appending past the path size leaves the buffer empty rather than cut.
    std::string nearlyFull(Common::kPathSize - 5, 'p');
    strcpy(out, nearlyFull.c_str());
    OS_Core::GetSandboxFolder(out);
    EXPECT_STREQ(out, "");
    std::string const said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("too long"), std::string::npos);
    // A path that just fits is whole.
    std::string const sandbox = home + "/data/Brindlemark/_sandbox/";
    // The resolved path is then exactly kPathSize - 1 characters long, which with its terminator
    // fills the buffer.
    std::string fits(Common::kPathSize - 1 - sandbox.size(), 'f');
    EXPECT_EQ(Fix(("sandbox://" + fits).c_str()), sandbox + fits);
}

TEST_F(PathsTest, FolderGettersAppend)
{
    char out[Common::kPathSize] = "X";
    OS_Core::GetSandboxFolder(out);
    EXPECT_EQ(std::string(out), "X" + home + "/data/Brindlemark/_sandbox/");
    out[0] = 0;
    OS_Core::GetAppStorageFolder(out);
    EXPECT_EQ(std::string(out), home + "/data/Brindlemark/");
    out[0] = 0;
    OS_Core::GetFakeCloudFolder(out);
    EXPECT_EQ(std::string(out), home + "/data/Brindlemark/FakeCloud/");
    OS_Core::SetPortableStorage(true);
    // The buffer still holds the folder from the call before, yet the expected text is the new
    // folder alone: this getter replaces the text, while GetSandboxFolder above appends to it.
    OS_Core::GetFakeCloudFolder(out);
    EXPECT_EQ(std::string(out), home + "/package/userdata/FakeCloud/");
    out[0] = 0;
    OS_Core::GetDesktopFolder(out);
    EXPECT_EQ(std::string(out), home + "/Desktop/");
}

}  // namespace

namespace
{

TEST_F(PathsTest, PackageFolderIsTheProgramsFolder)
{
    // With an empty package folder, the folder of the running program is used.
    OS_Core::SetPackageFolder("");
    char folder[Common::kPathSize] = "";
    OS_Core::GetPackageFolder(folder);
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminator, so the length it returned sets the end of the text.
    std::string exe(self, static_cast<size_t>(n));
    // The +1 keeps the final separator, as in the other folder texts.
    EXPECT_EQ(std::string(folder), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_EQ(Fix("data://x"), std::string(folder) + "data/x");
}

}  // namespace
