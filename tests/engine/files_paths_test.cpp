// Path and URL helpers, and the name check for paths built from packages and downloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_wad.h"

namespace
{

struct PathCase
{
    char const* path;
    char const* expected;
};

TEST(FilePaths, FilenameFromPath)
{
    // A separator at index 0 does not split: "/abc" stays whole here and has the path "" in the
    // next test, so both parts still join to the input.
    PathCase cases[] = {{"/abc", "/abc"},
                        {"a/", ""},
                        {"dir\\file.txt", "file.txt"},
                        {"abc", "abc"},
                        {"a/b/c.txt", "c.txt"}};
    for (PathCase const& c : cases)
        EXPECT_STREQ(GetFilenameFromPath(c.path).c(), c.expected) << c.path;
}

TEST(FilePaths, PathFromPath)
{
    PathCase cases[] = {{"a/b/c.txt", "a/b/"}, {"abc", ""}, {"/abc", ""}, {"a\\b", "a\\"}};
    for (PathCase const& c : cases) EXPECT_STREQ(GetPathFromPath(c.path).c(), c.expected) << c.path;
}

TEST(FilePaths, UpPathFromPath)
{
    // The results fit one trailing separator being dropped before the cut: "a/b/c/" becomes
    // "a/b/c", then "a/b"; "a//" becomes "a/", then "a".
    PathCase cases[] = {{"a/b/c.txt", "a/b"}, {"a/b/c/", "a/b"}, {"a//", "a"}, {"abc", ""}};
    for (PathCase const& c : cases)
        EXPECT_STREQ(GetUpPathFromPath(c.path).c(), c.expected) << c.path;
}

TEST(FilePaths, LastFolderFromPath)
{
    // Without a separator the result is "a", not empty, so an empty result cannot be used to
    // detect a path with no folder.
    PathCase cases[] = {{"a/b/c.txt", "b"}, {"a/b/c/", "c"}, {"a/b//", "b"}, {"abc", "a"}};
    for (PathCase const& c : cases)
        EXPECT_STREQ(GetLastFolderFromPath(c.path).c(), c.expected) << c.path;
}

TEST(FilePaths, PrefixesAndUrls)
{
    EXPECT_STREQ(InsertFilePrefix("images/tile.png", "hd_").c(), "images/hd_tile.png");
    EXPECT_STREQ(InsertFilePrefix("tile.png", "hd_").c(), "hd_tile.png");
    EXPECT_STREQ(URLToFN("http://site/a?b=1").c(), "site_a_b_1");
    // The scheme is matched in any case, and each replaced character gives its own underscore: the
    // two in c%"d become "c__d".
    EXPECT_STREQ(URLToFN("HTTPS://site/a b+c%\"d").c(), "site_a_b_c__d");
    EXPECT_STREQ(URLToFN("pz://x.y").c(), "plazzo_x_y");
    // The dot in the URL turns into an underscore, so the extension has to be passed in
    // separately; an empty one adds no dot either.
    EXPECT_STREQ(URLtoWebCache("https://site/a.png", "png").c(), "cache://site_a_png.png");
    EXPECT_STREQ(URLtoWebCache("https://site/a", "").c(), "cache://site_a");
}

TEST(FilePaths, SafeRelativeNames)
{
    // ".." is refused only as a whole path part, after either kind of slash, so "a..b.txt" passes.
    // A leading slash is accepted, a prefix or drive letter is not, and a name that holds no file,
    // such as "/" or "./", fails.
    struct Case
    {
        char const* name;
        bool safe;
    } cases[] = {
        {"/a.txt", true},   {"sub//b.txt", true}, {"/sub//b.txt", true}, {"./a.txt", true},
        {"a..b.txt", true}, {"../a", false},      {"a/../../b", false},  {"a\\..\\b", false},
        {"..", false},      {"cache://a", false}, {"C:\\a", false},      {"C:", false},
        {"", false},        {"/", false},         {"./", false},
    };
    for (Case const& c : cases) EXPECT_EQ(IsSafeRelativePath(c.name), c.safe) << c.name;
}

TEST(FilePaths, NothingInstalledFindsNothing)
{
    InstallEnginePlatformLink(nullptr);
    EXPECT_FALSE(DoesFileExist("cache://x"));
    EXPECT_FALSE(Execute("true"));
    Array<String> out;
    EnumDirectory("cache://", out, true);
    EXPECT_EQ(out.Size(), 0);
}

// Without the platform nothing is written, and the writes that would silently lose data say so:
// a committed file and a packed folder.
TEST(FilePaths, WithoutThePlatformWritesSaySoAndFail)
{
    InstallEnginePlatformLink(nullptr);
    std::vector<std::string> lines;
    static std::vector<std::string>* sLines;
    // Assigned apart from the declaration, because a static's initialiser runs once and a repeated
    // run would keep the address of a vector that is gone. Being static, it is reached by the sink
    // without a capture.
    sLines = &lines;
    ConsoleSink const saved = gConsoleSink;
    gConsoleSink = [](char const* text) { sLines->push_back(text); };
    testing::internal::CaptureStdout();
    IOBuffer b;
    b.WriteInt(1);
    EXPECT_FALSE(b.CommitFile("sandbox://save.dat"));
    IOBuffer wad;
    MakeWAD("cache://pack", wad, "", "", false);
    EXPECT_EQ(wad.GetLength(), 0);
    MakeWAD("cache://pack", "cache://pack.wad", "", "");
    testing::internal::GetCapturedStdout();
    gConsoleSink = saved;
    // One line for each call, in order: the commit, the pack into a buffer, the pack into a file.
    // The last one stops at reading and adds no "file not written" line.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "No platform layer: file not written: sandbox://save.dat",
                         "No platform layer: MakeWAD cannot read cache://pack; nothing packed",
                         "No platform layer: MakeWAD cannot read cache://pack; nothing packed",
                     }));
}

// A resolved path longer than the platform's path buffer is refused, never cut to another name.
TEST(FilePaths, TruePathsThatDoNotFitAreRefused)
{
    class LongPaths : public EnginePlatformLink
    {
    public:
        String FixPath(char const* path) override
        {
            // 2040 characters and a slash come before the name: "ab" makes 2043, which must pass
            // whole, and "abcdefgh" makes 2049, which must come back empty.
            return FromStdString(std::string(2040, 'h') + "/" + path);
        }
    } platform;
    InstallEnginePlatformLink(&platform);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetTruePath("ab").Len(), 2043);
    EXPECT_EQ(GetTruePath("abcdefgh").Len(), 0);
    std::string const said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("too long"), std::string::npos);
    // The link is a local object, so it has to be uninstalled before the test returns.
    InstallEnginePlatformLink(nullptr);
}

}  // namespace
