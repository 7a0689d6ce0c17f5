#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = testhome::Enter();
        sandbox = home + "/data/Brindlemark/_sandbox/";
    }

    // A file that cannot be opened gives an empty string, the same as an empty file, so comparing
    // with some text also proves that the file exists.
    static std::string Slurp(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Put(std::string const& path, std::string const& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Takes over the strings in the array: each is copied into the set, then freed with delete[],
    // and the array is emptied so that it can be passed to the next call. The set drops order and
    // duplicates, so tests do not depend on the order in which a folder is read.
    static std::set<std::string> Names(Array<char*>& names)
    {
        std::set<std::string> out;
        for (int i = 0; i < names.Size(); ++i)
        {
            out.insert(names[i]);
            delete[] names[i];
        }
        names.Reset();
        return out;
    }
    // Reads the folder with readdir instead of OS_Core::EnumDirectory, so hidden names and
    // leftover temporary files show up too. A folder that cannot be opened gives an empty set,
    // just like an empty one.
    static std::set<std::string> Listing(std::string const& folder)
    {
        std::set<std::string> out;
        if (DIR* dir = opendir(folder.c_str()))
        {
            while (dirent* e = readdir(dir))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    out.insert(e->d_name);
            closedir(dir);
        }
        return out;
    }

    std::string home;
    std::string sandbox;
};

TEST_F(FilesTest, WriteCreatesEveryMissingFolderAndReadsBack)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://logs/deep/er/game.log", "hello", 5));
    EXPECT_EQ(Slurp(sandbox + "logs/deep/er/game.log"), "hello");
    // Starts at a value no file can have, so the check below fails if ReadFile leaves it
    // untouched.
    int size = -1;
    char* data = OS_Core::ReadFile("sandbox://logs/deep/er/game.log", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::string(data, 5), "hello");
    delete[] data;
    // Nothing but the file is left in the folder (no temporary files).
    EXPECT_EQ(Listing(sandbox + "logs/deep/er"), std::set<std::string>{"game.log"});
}

TEST_F(FilesTest, ResolvedPathsAreNotResolvedAgain)
{
    // An alias whose text happens to occur in the real folder does not touch the write.
    Common::SetAlias("Brindlemark", "Elsewhere");
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://sub/x", "x", 1));
    EXPECT_EQ(Slurp(sandbox + "sub/x"), "x");
    EXPECT_FALSE(OS_Core::IsDirectory((home + "/data/Elsewhere").c_str()));
    ASSERT_TRUE(OS_Core::PutCloud("k", "v", 1, true));
    void* data = nullptr;
    int length = 0;
    ASSERT_TRUE(OS_Core::GetCloud("k", &data, &length));
    delete[] static_cast<char*>(data);
    EXPECT_FALSE(OS_Core::IsDirectory((home + "/data/Elsewhere").c_str()));
}

TEST_F(FilesTest, PathsTooLongToResolveNameNothing)
{
    // Cut to the path size this would name "sandbox://aaa...a", an existing file.
    std::string cut;
    // The resolved path is to be exactly kPathSize - 1 characters, the longest that still leaves
    // room for the ending null. It is filled with folders of 200 letters and a slash, since file
    // systems commonly limit one name to 255 bytes, and the file name takes the remaining 1 to
    // 201. With a room of 1000, four folders make 804 and the name gets 196 letters.
    size_t const room = Common::kPathSize - 1 - sandbox.size();
    while (cut.size() + 201 < room) cut += std::string(200, 'd') + "/";
    cut += std::string(room - cut.size(), 'a');
    ASSERT_TRUE(OS_Core::WriteFile(("sandbox://" + cut).c_str(), "keep", 4));
    // One letter more makes the resolved path kPathSize characters long, so its ending null no
    // longer fits.
    std::string const tooLong = "sandbox://" + cut + "b";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(OS_Core::WriteFile(tooLong.c_str(), "lost", 4));
    testing::internal::GetCapturedStdout();
    int size = -1;
    EXPECT_EQ(OS_Core::ReadFile(tooLong.c_str(), &size), nullptr);
    EXPECT_FALSE(OS_Core::DoesFileExist(tooLong.c_str()));
    EXPECT_EQ(Slurp(sandbox + cut), "keep");
    // The key alone is as long as the whole path size, before any store folder is put in front of
    // it.
    std::string const longKey(Common::kPathSize, 'k');
    EXPECT_FALSE(OS_Core::PutCloud(longKey.c_str(), "x", 1, true));
}

// A home folder so long that its storage folders do not fit the path size: every path under it
// is refused with a message, and nothing is written under a cut name (the log once went to
// ".../logs/ga" and the settings to a file with an empty name).
TEST_F(FilesTest, ALongHomeIsRefusedNotCut)
{
    // The folders are made level by level, because a single name cannot be that long. Each round
    // adds a slash and up to 200 letters, and the last is shortened to end at 2030: from 1900 it
    // adds the slash and 129 letters.
    std::string longHome = home;
    while (longHome.size() < 2030)
    {
        longHome += "/" + std::string(std::min<size_t>(200, 2030 - longHome.size() - 1), 'h');
        ASSERT_EQ(mkdir(longHome.c_str(), 0700), 0) << longHome.size();
    }
    // The variables are replaced before the reset, so that paths worked out after it start from
    // the long home.
    setenv("HOME", longHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (longHome + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (longHome + "/cache").c_str(), 1);
    Common::ResetForTesting();
    testing::internal::CaptureStdout();
    std::string const logPath = Common::FixPath("sandbox://logs/game.log").c();
    // Filled beforehand, so that the check below can tell a buffer that FixPath cleared from one
    // it left alone.
    char fixed[Common::kPathSize] = "x";
    Common::FixPath("sandbox://settings.txt", fixed);
    char sandboxFolder[Common::kPathSize] = "";
    OS_Core::GetSandboxFolder(sandboxFolder);
    char cloudFolder[Common::kPathSize] = "";
    OS_Core::GetFakeCloudFolder(cloudFolder);
    bool const written = OS_Core::WriteFile("sandbox://settings.txt", "v=1", 3);
    bool const stored = OS_Core::PutCloud("settings.txt", "v=1", 3, true);
    OS_Core::SecureLog("sandbox://secure.txt", "line");
    // The capture spans all the calls above, so one "too long" message from any of them satisfies
    // the search below. The results are checked after it ends, which keeps them apart from the
    // captured text.
    std::string const said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(logPath, "");
    EXPECT_STREQ(fixed, "");
    EXPECT_STREQ(sandboxFolder, "");
    EXPECT_STREQ(cloudFolder, "");
    EXPECT_FALSE(written);
    EXPECT_FALSE(stored);
    EXPECT_NE(said.find("too long"), std::string::npos);
    // Nothing but the folders made here exists along the long home (a cut path would have
    // landed in one of them).
    size_t files = 0;
    // Walks down from the first long folder. The step is in the body, where the only entry of a
    // level is appended to the path. The deepest folder has no entry and ends the walk; a level
    // with several entries ends it too, but only after its files have been counted.
    for (std::string folder = home + "/" + std::string(200, 'h'); folder.size() <= longHome.size();)
    {
        std::set<std::string> entries = Listing(folder);
        for (std::string const& entry : entries)
        {
            // lstat looks at the entry itself, so even a link to a folder would count as something
            // that should not be here.
            struct stat info;
            ASSERT_EQ(lstat((folder + "/" + entry).c_str(), &info), 0);
            if (!S_ISDIR(info.st_mode)) ++files;
        }
        if (entries.size() != 1) break;
        folder += "/" + *entries.begin();
    }
    EXPECT_EQ(files, 0u);
}

TEST_F(FilesTest, WriteReplacesAndKeepsPermissions)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://a.txt", "first version", 13));
    // The mode is set after the first write, to a value that a fresh file would not usually get:
    // 0666 under a umask of 022 gives 0644. Finding 0640 later shows that the replacement took
    // over the old mode.
    chmod((sandbox + "a.txt").c_str(), 0640);
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://a.txt", "2nd", 3));
    EXPECT_EQ(Slurp(sandbox + "a.txt"), "2nd");
    struct stat info;
    ASSERT_EQ(stat((sandbox + "a.txt").c_str(), &info), 0);
    // The mask removes the file type bits, which st_mode holds along with the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, FailedWriteReportsAndKeepsTheOldFile)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://save.dat", "old contents", 12));
    // Files may not grow past 4 bytes: every write of more fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal would
    // end the whole test program.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = OS_Core::WriteFile("sandbox://save.dat", "new contents that do not fit", 28);
    // The limit holds for every file the process writes, so it is lifted before the checks, whose
    // own output may be going to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(Slurp(sandbox + "save.dat"), "old contents");
    // The exact listing shows that the partly written data was not left behind under another name.
    EXPECT_EQ(Listing(sandbox), std::set<std::string>{"save.dat"});
}

TEST_F(FilesTest, WriteOverAFolderFails)
{
    // The ending slash is needed: MakeDirectory creates only the parts that are followed by one.
    OS_Core::MakeDirectory("sandbox://taken/");
    EXPECT_FALSE(OS_Core::WriteFile("sandbox://taken", "x", 1));
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://taken"));
    // A null buffer with a positive length and a negative length are both refused as arguments,
    // whatever the path.
    EXPECT_FALSE(OS_Core::WriteFile("sandbox://bad", nullptr, 3));
    EXPECT_FALSE(OS_Core::WriteFile("sandbox://bad", "x", -1));
}

// A link to a regular file is followed, as editors do: the file it names is replaced (through a
// temporary file beside it) and the link stays a link.
TEST_F(FilesTest, WriteThroughALinkReplacesItsTarget)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://real.txt", "a", 1));
    ASSERT_EQ(symlink((sandbox + "real.txt").c_str(), (sandbox + "link.txt").c_str()), 0);
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://link.txt", "b", 1));
    EXPECT_EQ(Slurp(sandbox + "real.txt"), "b");
    struct stat info;
    // lstat describes the link, where stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat((sandbox + "link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    // The same for a file in another folder: the temporary file is made there, not here.
    std::string const elsewhere = home + "/elsewhere/";
    mkdir(elsewhere.c_str(), 0700);
    Put(elsewhere + "settings.txt", "old");
    ASSERT_EQ(symlink((elsewhere + "settings.txt").c_str(), (sandbox + "settings.txt").c_str()), 0);
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://settings.txt", "new", 3));
    EXPECT_EQ(Slurp(elsewhere + "settings.txt"), "new");
    EXPECT_EQ(Listing(elsewhere), std::set<std::string>{"settings.txt"});
    ASSERT_EQ(lstat((sandbox + "settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Only a regular file is ever replaced. A named pipe, a socket, a folder or a device under the
// name, directly or behind a link, is refused with a message and left as it was; so is a link to
// nothing.
TEST_F(FilesTest, WriteRefusesAnythingButARegularFile)
{
    // Creates the sandbox folder itself. No file has been written yet in this test, and mkfifo
    // does not make missing parents.
    OS_Core::MakeDirectory("sandbox://");
    std::string const elsewhere = home + "/elsewhere/";
    mkdir(elsewhere.c_str(), 0700);
    ASSERT_EQ(mkfifo((elsewhere + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((sandbox + "fifo.txt").c_str(), 0600), 0);
    mkdir((elsewhere + "folder").c_str(), 0700);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string const socketPath = elsewhere + "sock";
    // sun_path is a small fixed array (108 bytes on Linux). The strict comparison leaves room for
    // the null that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind is what creates the socket file. Closing the descriptor later does not remove it, so
    // the final listing still expects "sock".
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct
    {
        char const* name;     // under the sandbox
        char const* target;   // what a link of that name points at; null: no link
        std::string checked;  // the thing that must stay as it was
        // Expected file type bits of the checked path, or 0 when nothing may exist there.
        mode_t type;
    } const cases[] = {
        {"fifo.txt", nullptr, sandbox + "fifo.txt", S_IFIFO},
        {"to-pipe.txt", "pipe", elsewhere + "pipe", S_IFIFO},
        {"to-socket.txt", "sock", elsewhere + "sock", S_IFSOCK},
        {"to-folder.txt", "folder", elsewhere + "folder", S_IFDIR},
        {"to-device.txt", "/dev/null", "/dev/null", S_IFCHR},
        {"to-nothing.txt", "missing", elsewhere + "missing", 0},
    };
    for (auto const& c : cases)
    {
        std::string const name = sandbox + c.name;
        if (c.target)
        {
            // Link targets are made absolute, since a relative one would be looked up from the
            // sandbox, where the link lies. "pipe" becomes the path under elsewhere, while
            // "/dev/null" is used as it stands.
            std::string target = c.target[0] == '/' ? c.target : elsewhere + c.target;
            ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << c.name;
        }
        // Captured anew for each case, so that every refusal has to print its own message.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(OS_Core::WriteFile((std::string("sandbox://") + c.name).c_str(), "x", 1))
            << c.name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("unable to write file"),
                  std::string::npos)
            << c.name;
        struct stat info;
        if (c.type == 0)
        {
            // The write must not create the missing target by opening it through the link.
            EXPECT_NE(lstat(c.checked.c_str(), &info), 0) << c.name;
        }
        else
        {
            ASSERT_EQ(lstat(c.checked.c_str(), &info), 0) << c.name;
            EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.name;
        }
        if (c.target)
        {
            // The link must still be there as a link, not replaced by a regular file of the same
            // name.
            ASSERT_EQ(lstat(name.c_str(), &info), 0) << c.name;
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.name;
        }
    }
    close(sock);
    // No temporary file was left anywhere.
    EXPECT_EQ(Listing(sandbox),
              (std::set<std::string>{"fifo.txt", "to-pipe.txt", "to-socket.txt", "to-folder.txt",
                                     "to-device.txt", "to-nothing.txt"}));
    EXPECT_EQ(Listing(elsewhere), (std::set<std::string>{"folder", "pipe", "sock"}));
}

// Reading opens without blocking: a named pipe where a file is expected (settings.txt as a FIFO
// with no writer) is refused at once instead of waiting for ever.
TEST_F(FilesTest, ReadRefusesANamedPipeWithoutWaiting)
{
    OS_Core::MakeDirectory("sandbox://");
    ASSERT_EQ(mkfifo((sandbox + "settings.txt").c_str(), 0600), 0);
    std::string const elsewhere = home + "/elsewhere/";
    mkdir(elsewhere.c_str(), 0700);
    ASSERT_EQ(mkfifo((elsewhere + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((elsewhere + "pipe").c_str(), (sandbox + "linked.txt").c_str()), 0);
    // The pipe is tried both directly and behind a link. Nothing ever opens the other end, so a
    // blocking open would hang the test instead of failing it.
    for (char const* path : {"sandbox://settings.txt", "sandbox://linked.txt"})
    {
        testing::internal::CaptureStdout();
        int size = -1;
        EXPECT_EQ(OS_Core::ReadFile(path, &size), nullptr) << path;
        // A failed read still sets the size, to 0, so a caller does not go on with an old value.
        EXPECT_EQ(size, 0);
        EXPECT_EQ(OS_Core::ReadPartialFile(path, 4), nullptr) << path;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not a regular file"),
                  std::string::npos)
            << path;
    }
    // The secure log does not open it for writing either (that would wait for a reader).
    testing::internal::CaptureStdout();
    OS_Core::SecureLog("sandbox://settings.txt", "line");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not a regular file"), std::string::npos);
    struct stat info;
    // The refused log call must leave the pipe in place, neither renamed nor replaced by a new log
    // file.
    ASSERT_EQ(lstat((sandbox + "settings.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(FilesTest, ReadingEmptyMissingAndPartialFiles)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://empty", "", 0));
    int size = -1;
    // An empty file gives a non-null buffer that the caller still has to free, which is how it
    // differs from a missing file: both report size 0.
    char* data = OS_Core::ReadFile("sandbox://empty", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    delete[] data;
    size = -1;
    EXPECT_EQ(OS_Core::ReadFile("sandbox://missing", &size), nullptr);
    EXPECT_EQ(size, 0);
    OS_Core::MakeDirectory("sandbox://folder/");
    EXPECT_EQ(OS_Core::ReadFile("sandbox://folder", &size), nullptr);

    ASSERT_TRUE(OS_Core::WriteFile("sandbox://p", "abcdef", 6));
    char* part = OS_Core::ReadPartialFile("sandbox://p", 3);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(part, 3), "abc");
    delete[] part;
    // Asking for more than the file holds is no error. The buffer has the requested length and the
    // rest is zero: 6 bytes of text and 2 nulls here.
    part = OS_Core::ReadPartialFile("sandbox://p", 8);
    ASSERT_NE(part, nullptr);
    // The length is given explicitly because building a string from the literal alone would stop
    // at the first null.
    EXPECT_EQ(std::string(part, 8), std::string("abcdef\0\0", 8));
    delete[] part;
    testing::internal::CaptureStdout();
    EXPECT_EQ(OS_Core::ReadPartialFile("sandbox://nope", 3), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unable to read file " + sandbox + "nope\n");
}

TEST_F(FilesTest, ExistenceRenameDelete)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://f", "x", 1));
    EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://f"));
    EXPECT_FALSE(OS_Core::IsDirectory("sandbox://f"));
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://"));
    // A folder does not count as an existing file, so the two queries give opposite answers for
    // the same path.
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://"));
    EXPECT_TRUE(OS_Core::RenameFile("sandbox://f", "sandbox://g"));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://f"));
    // The first rename moved "f" away, so this one has no source and must report failure.
    EXPECT_FALSE(OS_Core::RenameFile("sandbox://f", "sandbox://h"));
    OS_Core::DeleteFile("sandbox://g");
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://g"));
}

TEST_F(FilesTest, MakeDirectoryRules)
{
    OS_Core::MakeDirectory("sandbox://one/two/");
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://one/two"));
    // Without an ending slash the last part is taken for a file name: "three/four" makes "three"
    // only. This lets a caller pass the path of a file to get its parent folders.
    OS_Core::MakeDirectory("sandbox://three/four");
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://three"));
    EXPECT_FALSE(OS_Core::IsDirectory("sandbox://three/four"));
    // A file in the way is reported.
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://file", "x", 1));
    testing::internal::CaptureStdout();
    OS_Core::MakeDirectory("sandbox://file/sub/x");
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves open what follows the path.
    EXPECT_EQ(
        testing::internal::GetCapturedStdout().rfind("failed to make dir " + sandbox + "file", 0),
        0u);
}

TEST_F(FilesTest, DeleteDirectoryRemovesEverything)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://tree/a/b/c.txt", "x", 1));
    // A hidden file has to be removed as well, otherwise the folder would not be empty and could
    // not be deleted.
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://tree/.hidden", "x", 1));
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://tree/d.txt", "x", 1));
    OS_Core::DeleteDirectory("sandbox://tree");
    EXPECT_FALSE(OS_Core::IsDirectory("sandbox://tree"));
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://"));
}

TEST_F(FilesTest, DeleteDirectoryNeverFollowsLinks)
{
    ASSERT_TRUE(OS_Core::WriteFile("home://precious/keep.txt", "keep", 4));
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://tree/x", "x", 1));
    // One link to a folder and one to a file, both pointing outside the tree. Deleting the tree
    // must remove the links and leave what they point at.
    ASSERT_EQ(symlink((home + "/precious").c_str(), (sandbox + "tree/link").c_str()), 0);
    ASSERT_EQ(symlink((home + "/precious/keep.txt").c_str(), (sandbox + "tree/filelink").c_str()),
              0);
    OS_Core::DeleteDirectory("sandbox://tree/");
    EXPECT_FALSE(OS_Core::IsDirectory("sandbox://tree"));
    EXPECT_EQ(Slurp(home + "/precious/keep.txt"), "keep");
    // A link given as the folder itself is refused.
    ASSERT_EQ(symlink((home + "/precious").c_str(), (sandbox + "toplink").c_str()), 0);
    OS_Core::DeleteDirectory("sandbox://toplink");
    EXPECT_EQ(Slurp(home + "/precious/keep.txt"), "keep");
}

TEST_F(FilesTest, DeleteDirectoryStaysInsideWhatItWasGiven)
{
    ASSERT_TRUE(OS_Core::WriteFile("home://precious/keep.txt", "keep", 4));
    OS_Core::MakeDirectory("sandbox://inner/");
    // The first two climb out to the precious folder: the sandbox is three levels below home
    // (data, Brindlemark, _sandbox), so three ".." reach home, and starting from "inner" takes
    // four. The last one names the sandbox itself.
    char const* refused[] = {
        "sandbox://../../../precious",
        "sandbox://inner/../../../../precious/",
        "cloud://..",
        "sandbox://inner/..",
    };
    for (char const* path : refused) OS_Core::DeleteDirectory(path);
    // An absolute path is refused even though it has no ".." in it.
    std::string absolute = home + "/precious";
    OS_Core::DeleteDirectory(absolute.c_str());
    OS_Core::DeleteDirectory("HOME");
    OS_Core::DeleteDirectory("home/");
    OS_Core::DeleteDirectory(".");
    OS_Core::DeleteDirectory("C:");
    EXPECT_EQ(Slurp(home + "/precious/keep.txt"), "keep");
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://inner"));
}

TEST_F(FilesTest, DeleteDirectoryOfARelativeFolder)
{
    std::string work = home + "/work";
    mkdir(work.c_str(), 0700);
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end; otherwise later tests would run inside this one's folder.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(work.c_str()), 0);
    mkdir("rel", 0700);
    Put("rel/x", "x");
    // A plain relative name is accepted, unlike the absolute paths and the "." refused in the test
    // before.
    OS_Core::DeleteDirectory("rel");
    struct stat info;
    EXPECT_NE(stat("rel", &info), 0);
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(FilesTest, EnumDirectoryRules)
{
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://list/.dotfile", "x", 1));
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://list/plain", "x", 1));
    OS_Core::MakeDirectory("sandbox://list/.dotfolder/");
    OS_Core::MakeDirectory("sandbox://list/folder/");
    Array<char*> names;
    OS_Core::EnumDirectory("sandbox://list", names, true);
    // With the last argument true, folders are listed too, marked with a leading "::". The hidden
    // folder is left out, while the hidden file is listed in both modes.
    EXPECT_EQ(Names(names), (std::set<std::string>{".dotfile", "plain", "::folder"}));
    OS_Core::EnumDirectory("sandbox://list/", names, false);
    EXPECT_EQ(Names(names), (std::set<std::string>{".dotfile", "plain"}));
    // Entries are appended to what the array holds.
    names.Add(QuickString("kept"));
    OS_Core::EnumDirectory("sandbox://list", names, false);
    // The kept entry plus the two files of the folder.
    EXPECT_EQ(names.Size(), 3);
    EXPECT_STREQ(names[0], "kept");
    // Called only to free the strings and empty the array, so that the next check can expect 0.
    Names(names);
    // Neither "." nor a missing folder adds an entry.
    OS_Core::EnumDirectory(".", names, true);
    OS_Core::EnumDirectory("sandbox://missing", names, true);
    EXPECT_EQ(names.Size(), 0);
}

TEST_F(FilesTest, CloudRecordNames)
{
    struct Case
    {
        char const* key;
        char const* name;
    };
    // Slashes and backslashes both become "~". A run of the same separator gives a single "~", but
    // a slash followed by a backslash gives two. Different keys can therefore share a record, as
    // "a//b" and the one with three backslashes do.
    Case const cases[] = {
        {"/save.dat", "~save.dat"}, {"a/b/c", "a~b~c"}, {"a//b", "a~b"}, {"a/\\b", "a~~b"},
        {"a\\\\\\b", "a~b"},        {"plain", "plain"}, {"", ""},
    };
    for (Case const& c : cases) EXPECT_STREQ(OS_Core::CloudRecordName(c.key).c(), c.name) << c.key;
}

TEST_F(FilesTest, FakeCloudStoreUnderTheDataFolder)
{
    std::string const store = home + "/data/Brindlemark/FakeCloud/";
    bool emptyAtFirst = OS_Core::IsCloudEmpty();
    EXPECT_TRUE(emptyAtFirst);
    EXPECT_TRUE(OS_Core::HasCloud());
    EXPECT_EQ(OS_Core::GetCloudStatus(), 1);
    ASSERT_TRUE(OS_Core::PutCloud("/save.dat", "data", 4, false));
    EXPECT_EQ(Slurp(store + "~save.dat"), "data");
    // The answer is compared with the first one: storing a record does not change what
    // IsCloudEmpty returns here.
    EXPECT_EQ(OS_Core::IsCloudEmpty(), emptyAtFirst);
    void* data = nullptr;
    int length = 0;
    ASSERT_TRUE(OS_Core::GetCloud("/save.dat", &data, &length));
    EXPECT_EQ(std::string(static_cast<char*>(data), length), "data");
    delete[] static_cast<char*>(data);
    ASSERT_TRUE(OS_Core::PutCloud("empty", "", 0, true));
    // A record of length 0 is stored and listed, but reading it reports failure. data still holds
    // the freed pointer from above, so the null check proves that GetCloud resets it.
    EXPECT_FALSE(OS_Core::GetCloud("empty", &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(OS_Core::GetCloud("missing", &data, &length));
    // A folder inside the store is not a record and must not appear in the listing below.
    OS_Core::MakeDirectory((store + "sub/").c_str());
    Array<char*> names;
    OS_Core::EnumCloud(names);
    EXPECT_EQ(Names(names), (std::set<std::string>{"~save.dat", "empty"}));
    OS_Core::DeleteCloud("/save.dat");
    OS_Core::EnumCloud(names);
    EXPECT_EQ(Names(names), (std::set<std::string>{"empty"}));
    // This key removes the whole store folder, not only the records in it.
    OS_Core::DeleteCloud("*.*");
    EXPECT_FALSE(OS_Core::IsDirectory(store.c_str()));
    // Nothing went to a Desktop folder.
    EXPECT_FALSE(OS_Core::IsDirectory("desktop://"));
}

TEST_F(FilesTest, CloudKeysCannotNameTheStoreOrItsParent)
{
    // These keys contain no separator to replace, so used as file names they would mean the
    // store's parent and the store itself.
    EXPECT_FALSE(OS_Core::PutCloud("..", "x", 1, true));
    EXPECT_FALSE(OS_Core::PutCloud(".", "x", 1, true));
    ASSERT_TRUE(OS_Core::PutCloud("k", "x", 1, true));
    OS_Core::DeleteCloud("..");
    EXPECT_TRUE(OS_Core::DoesFileExist((home + "/data/Brindlemark/FakeCloud/k").c_str()));
    OS_Core::DeleteCloud("");
    EXPECT_FALSE(OS_Core::IsDirectory((home + "/data/Brindlemark/FakeCloud").c_str()));
}

TEST_F(FilesTest, SecureLogStartsAndRotates)
{
    std::string const file = sandbox + "secure.txt";
    OS_Core::SecureLog("sandbox://secure.txt", "one");
    OS_Core::SecureLog("sandbox://secure.txt", "two");
    // The notice is written once, when the file is created; the second call only appends. Each
    // line ends in a carriage return and a line feed.
    EXPECT_EQ(Slurp(file),
              "*** Previous SecureLog did not exist, created new ***\r\none\r\ntwo\r\n");
}

TEST_F(FilesTest, SecureLogMovesABigFileOnTheFirstCall)
{
    std::string const file = sandbox + "big.txt";
    // Makes only the folders above the file, because the path has no ending slash.
    OS_Core::MakeDirectory(file.c_str());
    // Big enough to be moved aside on the next log call. The size also identifies the moved file
    // later, as the older backup is only 12 bytes.
    Put(file, std::string(64001, 'x'));
    Put(file + "_backup", "older backup");
    OS_Core::SecureLog("sandbox://big.txt", "line");
    EXPECT_EQ(Slurp(file), "*** Previous SecureLog was too big, created new ***\r\nline\r\n");
    // The old log has replaced the older backup whole, without being cut or appended to it.
    EXPECT_EQ(Slurp(file + "_backup").size(), 64001u);
}

}  // namespace
