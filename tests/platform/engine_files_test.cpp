// The engine's files, folders, cloud copies and WAD packages over the real platform layer, in
// a private HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_wad.h"
#include "platform/http_test_server.h"
#include "platform/http_test_support.h"
#include "platform/os_engine_files.h"
#include "platform/os_http.h"
#include "platform/platform_test_home.h"

namespace
{

// TestApp reads these switches anew on each call, so a test can change them halfway through.
bool gAutoCloud = true;
bool gStopped = false;
bool gCaseSensitiveLocations = false;
// Owns its entries: RunDownloaders deletes those that have finished, and TearDown deletes what a
// test left behind.
std::vector<BufferDownloader*> gDownloaders;

String CloudKeyOf(String const& name)
{
    // The application's key: the prefix replaced, backslashes turned into '/', doubled
    // separators folded.
    String key = name;
    key.ReplaceI("sandbox://", "/", 0);
    key.Replace('\\', '/', 0);
    while (key.Find("//", 0) >= 0) key.Replace("//", "/", 0);
    return key;
}

// A running application with a cloud store, whose "AutoCloud" setting and stopped mark are
// gAutoCloud and gStopped, and whose background list is gDownloaders.
class TestApp : public EngineAppLink
{
public:
    bool Exists() override { return true; }
    bool IsRunning() override { return true; }
    bool AutoCloud() override { return gAutoCloud; }
    bool Stopped() override { return gStopped; }
    bool HasCloud() override { return true; }
    // Returns the name unchanged, but can mark it case-sensitive, which changes how the engine
    // compares its prefix.
    String StorageLocation(String const& name) override
    {
        String s = name;
        if (gCaseSensitiveLocations) s.SetCaseSensitive(true);
        return s;
    }
    String CloudKey(String const& name) override { return CloudKeyOf(name); }
    void AddDownloader(BufferDownloader* downloader) override
    {
        gDownloaders.push_back(downloader);
    }
};

class EngineFilesTest : public ::testing::Test
{
protected:
    // The switches are reset before the application is linked, and the cloud queue is enabled
    // last. TearDown ends the queue first, so the application link is in place for as long as the
    // queue is enabled.
    void SetUp() override
    {
        home = testhome::Enter();
        OS_Core::InstallEngineLink();
        gAutoCloud = true;
        gStopped = false;
        gCaseSensitiveLocations = false;
        InstallEngineAppLink(&mApp);
        CloudQueue::Enable();
    }
    void TearDown() override
    {
        CloudQueue::Kill();
        CloudQueue::Disable();
        InstallEngineAppLink(nullptr);
        // Covers tests that stopped before their downloads were done.
        for (BufferDownloader* d : gDownloaders) delete d;
        gDownloaders.clear();
    }

    // Reads with a plain stream, so that the check does not rest on the engine's own reader. A
    // missing file also gives an empty string, so absence has to be tested with DoesFileExist.
    static std::string Read(String path)
    {
        std::ifstream in(GetTruePath(path).c(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(String path, std::string const& bytes)
    {
        IOBuffer b;
        b.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(b.CommitFile(path.c()));
    }
    static int QueuedEntries()
    {
        // The queue may be null, which counts as no entries.
        return CloudQueue::Queued() ? CloudQueue::Queued()->GetEntryCount() : 0;
    }

    // Lives as long as the fixture, and TearDown unlinks it before it is destroyed.
    TestApp mApp;
    std::string home;
};

// ---------------------------------------------------------------------------------------------
// Buffers on files and texts
// ---------------------------------------------------------------------------------------------

TEST_F(EngineFilesTest, CommitAndLoadRoundTrip)
{
    IOBuffer out;
    out.WriteInt(42);
    out.WriteString("hello");
    // The folders in this path do not exist yet, so the commit has to create them.
    ASSERT_TRUE(out.CommitFile("cache://deep/folder/value.bin"));
    IOBuffer in;
    in.SetFileSource("cache://deep/folder/value.bin");
    EXPECT_FALSE(in.IsError());
    EXPECT_EQ(in.GetLength(), out.GetLength());
    // Capacity equal to length shows that loading reserves exactly the size of the file.
    EXPECT_EQ(in.GetCapacity(), out.GetLength());
    EXPECT_EQ(in.ReadInt(), 42);
    EXPECT_STREQ(in.ReadString().c(), "hello");

    IOBuffer part;
    // The second argument limits how much is read. The number 42 is stored with its lowest byte
    // first, so the first two of its four bytes still read as 42.
    part.SetFileSource("cache://deep/folder/value.bin", 2);
    EXPECT_EQ(part.GetLength(), 2);
    EXPECT_EQ(part.ReadShort(), 42);
}

TEST_F(EngineFilesTest, MissingAndEmptyFiles)
{
    IOBuffer b;
    // Gives the buffer old contents, so that length 0 below shows that a failed load discards
    // them.
    b.WriteInt(1);
    b.SetFileSource("cache://nothing-here.bin");
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetLength(), 0);

    Write("cache://empty.bin", "");
    b.SetFileSource("cache://empty.bin");
    // An empty file is a valid source; only a missing one sets the error.
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_TRUE(DoesFileExist("cache://empty.bin"));
}

// The one whole-file reader, on prefixed and plain paths: bytes with zeros kept, a missing file
// told from an empty one, and a limit that reads no more than it keeps.
TEST_F(EngineFilesTest, ReadWholeFileOnPrefixedAndPlainPaths)
{
    // The explicit length keeps the zero in the middle, where the text would otherwise end after
    // five characters. The 13 bytes are 5 for "level", a zero, 5 for "bytes", the 0xff and the
    // literal's own terminating zero.
    std::string const bytes("level\0bytes\xff", 13);
    Write("sandbox://runs/one.vzdrec", bytes);
    std::string read;
    EXPECT_TRUE(ReadWholeFile("sandbox://runs/one.vzdrec", read));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(ReadWholeFile(String("sandbox://runs/one.vzdrec")), bytes);
    EXPECT_TRUE(ReadWholeFile(GetTruePath("sandbox://runs/one.vzdrec"), read)) << "the plain path";
    EXPECT_EQ(read, bytes);

    struct Case
    {
        size_t limit;
        size_t kept;
    };
    // The limits lie at zero, at one, and just below, at and just above the 13 bytes of the file.
    // SIZE_MAX catches arithmetic that adds to the limit and overflows.
    for (Case c :
         {Case{0, 0}, Case{1, 1}, Case{12, 12}, Case{13, 13}, Case{14, 13}, Case{SIZE_MAX, 13}})
    {
        EXPECT_TRUE(ReadWholeFile("sandbox://runs/one.vzdrec", read, c.limit)) << c.limit;
        EXPECT_EQ(read, bytes.substr(0, c.kept)) << c.limit;
    }

    // Old text in the result shows that a failed read clears it.
    read = "left over";
    EXPECT_FALSE(ReadWholeFile("sandbox://runs/none.vzdrec", read));
    EXPECT_EQ(read, "");
    // On Linux a folder can be opened for reading and fails only when it is read, so a successful
    // open is not proof of a file.
    EXPECT_FALSE(ReadWholeFile("sandbox://runs", read)) << "a folder is no file";
    EXPECT_FALSE(ReadWholeFile(String(""), read));
    Write("sandbox://runs/empty.vzdrec", "");
    EXPECT_TRUE(ReadWholeFile("sandbox://runs/empty.vzdrec", read));
    EXPECT_EQ(read, "");
    EXPECT_TRUE(ReadWholeFile("sandbox://runs/empty.vzdrec", read, 4));
}

TEST_F(EngineFilesTest, LoadFromString)
{
    IOBuffer b;
    b.LoadFromString(String(""));
    // Empty text counts as an error here, although an empty file does not.
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetLength(), 0);
    b.LoadFromString(String("ab"));
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(b.GetLength(), 2);
}

TEST_F(EngineFilesTest, CommitReplacesThroughATemporaryFile)
{
    // The first text is longer than the second, so a file overwritten in place without being
    // shortened would show the old tail.
    Write("cache://save.txt", "old contents");
    Write("cache://save.txt", "new");
    EXPECT_EQ(Read("cache://save.txt"), "new");
    // No temporary file is left beside it.
    Array<String> names;
    EnumDirectoryFiles("cache://", names);
    // A leftover temporary file would be counted as a second name.
    EXPECT_EQ(names.Size(), 1);
}

TEST_F(EngineFilesTest, ExportAsCCharList)
{
    IOBuffer b;
    b.WriteChar(1);
    // A negative value shows that the bytes are written as signed numbers, -2 and not 254.
    b.WriteChar(-2);
    b.ExportAsCCharList("cache://list.h");
    EXPECT_EQ(Read("cache://list.h"), "char aCharList[2]={1,-2};\r\n");
}

// ---------------------------------------------------------------------------------------------
// Automatic cloud copies
// ---------------------------------------------------------------------------------------------

TEST_F(EngineFilesTest, AutoCloudLocations)
{
    struct Case
    {
        char const* name;
        bool autoCloud;
        bool stopped;
        bool expected;
    } cases[] = {
        {"sandbox://a.txt", true, false, true},          {"SANDBOX://a.txt", true, false, true},
        {"cloud://x/b.txt", true, false, true},          {"cache://a.txt", true, false, false},
        {"sandbox://a.NoCloud.txt", true, false, false}, {"sandbox://a.txt", false, false, false},
        {"sandbox://a.txt", true, true, false},
    };
    for (Case const& c : cases)
    {
        gAutoCloud = c.autoCloud;
        gStopped = c.stopped;
        EXPECT_EQ(IOBuffer::IsAutoCloudLocation(c.name), c.expected) << c.name;
    }
    String sensitive("SANDBOX://a.txt");
    sensitive.SetCaseSensitive(true);
    gAutoCloud = true;
    gStopped = false;
    // Locations now come back case-sensitive, so the upper-case prefix that matched above no
    // longer does. This shows that the check uses the string from StorageLocation and its case
    // mark.
    gCaseSensitiveLocations = true;
    EXPECT_FALSE(IOBuffer::IsAutoCloudLocation("SANDBOX://a.txt"));
    EXPECT_TRUE(IOBuffer::IsAutoCloudLocation("sandbox://a.txt"));
}

TEST_F(EngineFilesTest, CommitQueuesOneCloudCopy)
{
    Write("sandbox://settings.txt", "v=1");
    ASSERT_EQ(QueuedEntries(), 1);
    // The key is the path without its prefix, as CloudKeyOf makes it.
    EXPECT_STREQ(CloudQueue::Queued()->GetEntry(0)->key.c(), "/settings.txt");
    Write("cache://other.txt", "x");
    Write("sandbox://a.nocloud", "x");
    EXPECT_EQ(QueuedEntries(), 1);
    // Stopping ends the queuing but not the writing: the file below must still be stored on disk.
    gStopped = true;
    Write("sandbox://later.txt", "x");
    EXPECT_EQ(QueuedEntries(), 1);
    EXPECT_EQ(Read("sandbox://later.txt"), "x");

    // The final dispatch writes the queue into the store.
    CloudQueue::Dispatch(false);
    EXPECT_EQ(QueuedEntries(), 0);
    IOBuffer back;
    EXPECT_TRUE(back.CloudLoad("/settings.txt"));
    EXPECT_EQ(back.ToString(), String("v=1"));
    Array<String> keys;
    IOBuffer::EnumCloud(keys);
    // One key in the store shows that the cache file, the ".nocloud" file and the file written
    // after stopping were left out.
    EXPECT_EQ(keys.Size(), 1);
}

TEST_F(EngineFilesTest, CloudSaveAndLoad)
{
    IOBuffer b;
    b.WriteRaw("abc", 3);
    // With true the copy is stored at once, so it can be loaded without a dispatch. With false,
    // further down, it only joins the queue.
    EXPECT_TRUE(b.CloudSave("/now.bin", true));
    IOBuffer in;
    EXPECT_TRUE(in.CloudLoad("/now.bin"));
    EXPECT_EQ(in.GetLength(), 3);
    EXPECT_FALSE(in.CloudLoad("/missing.bin"));
    EXPECT_TRUE(in.IsError());
    EXPECT_TRUE(b.CloudSave("/later.bin", false));
    EXPECT_EQ(QueuedEntries(), 1);
}

TEST_F(EngineFilesTest, RemoveFileDeletesTheCloudCopy)
{
    Write("sandbox://gone.txt", "data");
    // Puts the copy into the store first; without this, its absence at the end would prove nothing
    // about RemoveFile.
    CloudQueue::Dispatch(false);
    IOBuffer probe;
    ASSERT_TRUE(probe.CloudLoad("/gone.txt"));
    RemoveFile("sandbox://gone.txt");
    EXPECT_FALSE(DoesFileExist("sandbox://gone.txt"));
    EXPECT_FALSE(probe.CloudLoad("/gone.txt"));
}

TEST_F(EngineFilesTest, CloudAwareRenameKeepsTheSourceWhenTheCopyFails)
{
    Write("sandbox://keep.txt", "precious");
    // The target's folder is a file, so the copy cannot be written.
    Write("sandbox://blocker", "x");
    // The source may be removed only once the copy has been written, so this failure must leave
    // keep.txt with its contents.
    EXPECT_FALSE(RenameFile("sandbox://keep.txt", "sandbox://blocker/keep.txt"));
    EXPECT_EQ(Read("sandbox://keep.txt"), "precious");

    EXPECT_TRUE(RenameFile("sandbox://keep.txt", "sandbox://moved.txt"));
    EXPECT_FALSE(DoesFileExist("sandbox://keep.txt"));
    EXPECT_EQ(Read("sandbox://moved.txt"), "precious");
    // The source was moved away above, so there is nothing left to rename.
    EXPECT_FALSE(RenameFile("sandbox://keep.txt", "sandbox://again.txt"));
}

TEST_F(EngineFilesTest, CopyFileOfAMissingSourceWritesNothing)
{
    EXPECT_FALSE(CopyFile("cache://none.txt", "cache://copy.txt"));
    // The target must not be created before the source is known to exist, or an empty file would
    // be left here.
    EXPECT_FALSE(DoesFileExist("cache://copy.txt"));
    Write("cache://one.txt", "1");
    EXPECT_TRUE(CopyFile("cache://one.txt", "cache://copy.txt"));
    EXPECT_EQ(Read("cache://copy.txt"), "1");
    Write("cache://one.txt.v2", "");
    EXPECT_TRUE(DoesFileExist("cache://one.txt", "v2"));
    EXPECT_FALSE(DoesFileExist("cache://one.txt", "v3"));
    EXPECT_FALSE(DoesFileExist("cache://two.txt", "v2"));
}

// ---------------------------------------------------------------------------------------------
// Folders and text files
// ---------------------------------------------------------------------------------------------

TEST_F(EngineFilesTest, EnumDirectoryWithAndWithoutRecursion)
{
    Write("cache://tree/top.txt", "1");
    Write("cache://tree/sub/inner.txt", "2");
    Array<String> flat, deep, both, folders, missing;
    EnumDirectory("cache://tree/", flat, false);
    EnumDirectory("cache://tree/", deep, true);
    EnumDirectoryFilesAndFolders("cache://tree", both);
    EnumDirectoryFolders("cache://tree", folders);
    EnumDirectory("cache://nothing/", missing, true);
    ASSERT_EQ(flat.Size(), 1);
    EXPECT_STREQ(flat[0].c(), "cache://tree/top.txt");
    EXPECT_EQ(deep.Size(), 2);
    // One file and one folder: this listing names the folder but does not enter it.
    EXPECT_EQ(both.Size(), 2);
    ASSERT_EQ(folders.Size(), 1);
    // Folders are listed by bare name, while EnumDirectory gives files with the path that was
    // passed in.
    EXPECT_STREQ(folders[0].c(), "sub");
    EXPECT_EQ(missing.Size(), 0);
    Array<String> all;
    EnumFiles("cache://tree", all);
    EXPECT_EQ(all.Size(), 2);
}

TEST_F(EngineFilesTest, FileToArrayLineEnds)
{
    // A line end closes a line and does not open another, so "a\nb\n" has two lines, just as
    // "a\nb" does. Only a further line end adds an empty third line, and an empty file has none.
    struct Case
    {
        char const* bytes;
        int lines;
        bool lastEmpty;
    } cases[] = {
        {"a\nb\n", 2, false}, {"a\r\nb\r\n", 2, false}, {"a\r\nb\r\n\r\n", 3, true},
        {"a\nb", 2, false},   {"", 0, false},
    };
    for (Case const& c : cases)
    {
        Write("cache://lines.txt", c.bytes);
        Array<String> lines;
        FileToArray("cache://lines.txt", lines);
        ASSERT_EQ(lines.Size(), c.lines) << c.bytes;
        // The guard is needed for the empty file, where the index would be -1.
        if (c.lines > 0) EXPECT_EQ(lines[c.lines - 1].Len() == 0, c.lastEmpty) << c.bytes;
    }
    Array<String> none;
    FileToArray("cache://missing.txt", none);
    EXPECT_EQ(none.Size(), 0);

    Array<String> out;
    out.Add(String("one"));
    out.Add(String("two"));
    ArrayToFile("cache://out.txt", out);
    // Lines are written with a carriage return and line feed after each, the last one included.
    EXPECT_EQ(Read("cache://out.txt"), "one\r\ntwo\r\n");
    EXPECT_STREQ(FileToString("cache://out.txt").c(), "one\r\ntwo\r\n");
    EXPECT_STREQ(FileToString("cache://missing.txt").c(), "");
}

TEST_F(EngineFilesTest, DeleteDirectoryContentsRemovesCloudCopies)
{
    Write("sandbox://saves/a.txt", "a");
    Write("sandbox://saves/sub/b.txt", "b");
    CloudQueue::Dispatch(false);
    IOBuffer probe;
    // The key repeats the path below the prefix, folders included, which is how deleting a folder
    // can find the copies of nested files.
    ASSERT_TRUE(probe.CloudLoad("/saves/sub/b.txt"));
    DeleteDirectoryContents("sandbox://saves");
    EXPECT_FALSE(probe.CloudLoad("/saves/sub/b.txt"));
    EXPECT_FALSE(probe.CloudLoad("/saves/a.txt"));
    EXPECT_FALSE(IsDirectory("sandbox://saves/sub"));
    // Deleting the contents keeps the folder itself; only DeleteDirectory below removes it.
    EXPECT_TRUE(IsDirectory("sandbox://saves"));
    DeleteDirectory("sandbox://saves");
    EXPECT_FALSE(IsDirectory("sandbox://saves"));
}

TEST_F(EngineFilesTest, CopyDirectoryAndProgress)
{
    Write("cache://from/a.txt", "a");
    Write("cache://from/sub/b.txt", "b");
    // Starts at a value outside 0 to 1, so that the 1.0 below must have been written by the copy.
    float progress = -1;
    // The source ends with a slash and the target does not; the paths must be joined correctly in
    // both cases.
    CopyDirectory("cache://from/", "cache://to", &progress);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(Read("cache://to/a.txt"), "a");
    EXPECT_EQ(Read("cache://to/sub/b.txt"), "b");
    Write("cache://x._cache.1", "1");
    Write("cache://keep.txt", "1");
    DeleteCacheFiles("cache://");
    EXPECT_FALSE(DoesFileExist("cache://x._cache.1"));
    EXPECT_TRUE(DoesFileExist("cache://keep.txt"));
}

// ---------------------------------------------------------------------------------------------
// WAD packages
// ---------------------------------------------------------------------------------------------

std::string WadRecord(std::string const& name, std::string const& data, int size)
{
    std::string r;
    // The stored name length includes the terminating zero. A record is this length in 4 bytes,
    // the name and its zero, the data size in 4 bytes, then the data.
    int n = static_cast<int>(name.size()) + 1;
    r.append(reinterpret_cast<char*>(&n), 4);
    r += name;
    r += '\0';
    // The size is a separate parameter, so that tests can write records whose size does not match
    // their data.
    r.append(reinterpret_cast<char*>(&size), 4);
    r += data;
    return r;
}

TEST_F(EngineFilesTest, PackingOneFileGivesTheDocumentedBytes)
{
    Write("cache://pack/a.txt", "abc");
    IOBuffer wad;
    MakeWAD("cache://pack", wad, "", "", false);
    std::string expected = std::string("::WadFile_Starts_Here") + WadRecord("/a.txt", "abc", 3);
    // The marker has 21 characters and the record has 4 + 7 + 4 + 3 = 18 bytes, 39 in all.
    ASSERT_EQ(wad.GetLength(), 39);
    EXPECT_EQ(std::string(wad.GetData(), wad.GetLength()), expected);
}

TEST_F(EngineFilesTest, PackAndUnpackATree)
{
    Write("cache://pack/a.txt", "abc");
    Write("cache://pack/x.png", "png");
    Write("cache://pack/y.PNG", "png");
    Write("cache://pack/noext", "n");
    Write("cache://pack/sub/b.bin", std::string("\0\1\2", 3));
    Write("cache://pack/skip/c.txt", "c");
    // Leaves out the extension "png" in any letter case and the folder "skip". Of the six files,
    // a.txt, noext and sub/b.bin remain.
    MakeWAD("cache://pack", "cache://pack.wad", "png", "skip");
    EXPECT_TRUE(IsWAD(String("cache://pack.wad")));
    Array<String> names;
    ExtractWAD(String("cache://pack.wad"), "cache://out", &names);
    EXPECT_EQ(names.Size(), 3);
    EXPECT_EQ(Read("cache://out/a.txt"), "abc");
    EXPECT_EQ(Read("cache://out/noext"), "n");
    // The length is given because the first byte is a zero, which would otherwise make the
    // expected text empty.
    EXPECT_EQ(Read("cache://out/sub/b.bin"), std::string("\0\1\2", 3));
    EXPECT_FALSE(DoesFileExist("cache://out/x.png"));
    EXPECT_FALSE(DoesFileExist("cache://out/y.PNG"));
    EXPECT_FALSE(IsDirectory("cache://out/skip"));
}

TEST_F(EngineFilesTest, JustTheMarkerIsNotAWad)
{
    IOBuffer b;
    // 21 is the length of the marker alone, so no record follows it.
    b.WriteRaw("::WadFile_Starts_Here", 21);
    EXPECT_FALSE(IsWAD(b));
    ExtractWAD(b, "cache://none", nullptr);
    // A rejected package must not even create the destination folder.
    EXPECT_FALSE(IsDirectory("cache://none"));
}

TEST_F(EngineFilesTest, UnsafeNamesNeverLeaveTheDestination)
{
    // The names climb out at the start or in the middle, use backslashes, carry an engine prefix
    // or a drive letter, end in a parent step, or name no file at all.
    char const* bad[] = {"../escape.txt",
                         "/sub/../../escape.txt",
                         "..\\escape.txt",
                         "cache://escape.txt",
                         "C:\\escape.txt",
                         "sub/..",
                         "/",
                         ""};
    std::string bytes = "::WadFile_Starts_Here";
    for (char const* name : bad) bytes += WadRecord(name, "bad", 3);
    // The good record comes last, so it is unpacked only if the bad ones are skipped one by one
    // without ending the run.
    bytes += WadRecord("/ok.txt", "ok", 2);
    IOBuffer wad;
    wad.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    Array<String> names;
    ExtractWAD(wad, "cache://dest/inner", &names);
    ASSERT_EQ(names.Size(), 1);
    EXPECT_EQ(Read("cache://dest/inner/ok.txt"), "ok");
    EXPECT_FALSE(DoesFileExist("cache://dest/escape.txt"));
    EXPECT_FALSE(DoesFileExist("cache://escape.txt"));
    Array<String> top;
    EnumDirectoryFilesAndFolders("cache://dest", top);
    // The only entry allowed here is the folder "inner".
    EXPECT_EQ(top.Size(), 1);
}

TEST_F(EngineFilesTest, ShortAndNegativeRecordsAreDropped)
{
    // The second record promises 100 bytes but holds 3. What was unpacked before it stays, nothing
    // is written for it, and the buffer is marked as failed.
    std::string bytes = std::string("::WadFile_Starts_Here") + WadRecord("/first.txt", "1", 1) +
                        WadRecord("/short.txt", "abc", 100);
    IOBuffer wad;
    wad.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    Array<String> names;
    ExtractWAD(wad, "cache://cut", &names);
    EXPECT_TRUE(wad.IsError());
    EXPECT_EQ(names.Size(), 1);
    EXPECT_EQ(Read("cache://cut/first.txt"), "1");
    EXPECT_FALSE(DoesFileExist("cache://cut/short.txt"));

    // After a size of -5 there is no telling where the next record starts, so reading stops and
    // after.txt is not unpacked although its record is whole.
    bytes = std::string("::WadFile_Starts_Here") + WadRecord("/neg.txt", "", -5) +
            WadRecord("/after.txt", "a", 1);
    IOBuffer neg;
    neg.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    ExtractWAD(neg, "cache://neg", nullptr);
    EXPECT_TRUE(neg.IsError());
    EXPECT_FALSE(DoesFileExist("cache://neg/neg.txt"));
    EXPECT_FALSE(DoesFileExist("cache://neg/after.txt"));
}

// ---------------------------------------------------------------------------------------------
// Versioned downloads: a stand-in transport for content, the real HTTP layer for failures
// ---------------------------------------------------------------------------------------------

// The platform with HTTP pages served from memory.
struct PageTransport : public OS_Core::EngineLink
{
    // A plain map with no lock, although Get also runs on download threads, so tests change the
    // pages only while no download is running.
    static std::map<std::string, std::string>& Pages()
    {
        static std::map<std::string, std::string> pages;
        return pages;
    }
    static std::atomic<int>& Requests()
    {
        // Atomic because Get counts requests from several threads.
        static std::atomic<int> n{0};
        return n;
    }
    // Hands over a malloc'd block that nothing here frees, with one spare byte that the size does
    // not count. A missing or empty page gives false, a null pointer and size 0.
    static bool Get(const char* url, char** data, int* size)
    {
        ++Requests();
        auto found = Pages().find(url);
        *data = nullptr;
        *size = 0;
        if (found == Pages().end() || found->second.empty()) return false;
        *data = static_cast<char*>(std::malloc(found->second.size() + 1));
        std::memcpy(*data, found->second.data(), found->second.size());
        *size = static_cast<int>(found->second.size());
        return true;
    }
    // Pages and counter are static and would otherwise carry over from the previous test.
    PageTransport()
    {
        Pages().clear();
        Requests() = 0;
        InstallEnginePlatformLink(this);
    }
    // Puts the real platform link back, so that the engine does not keep a pointer to this object
    // after it is gone.
    ~PageTransport() override { OS_Core::InstallEngineLink(); }
    bool Download(const char* url, char** data, int* size, float*) override
    {
        return Get(url, data, size);
    }
    void DownloadAsync(const char* url, char** data, int* size, float*, void (*done)(void*),
                       void* user) override
    {
        // The thread gets its own copy of the address, because the caller's text may be gone
        // before the thread runs. The data and size pointers are used directly and must stay valid
        // until done is called.
        std::string u = url;
        std::thread([u, data, size, done, user] {
            Get(u.c_str(), data, size);
            // Called last, when data and size are already filled in, since the receiver may use
            // them at once.
            done(user);
        }).detach();
    }
};

TEST_F(EngineFilesTest, DownloadWadRecordsTheVersionOnlyAfterSuccess)
{
    PageTransport t;
    std::string wad = std::string("::WadFile_Starts_Here") + WadRecord("/level.txt", "L1", 2);
    PageTransport::Pages()["http://host/pack.wad"] = wad;

    EXPECT_TRUE(DownloadWad("host/pack.wad", "v1", false));
    EXPECT_EQ(Read("cache://level.txt"), "L1");
    // The marker's name comes from the address: "host/pack.wad" gives host_pack.version, with the
    // slash replaced by an underscore.
    ASSERT_TRUE(DoesFileExist("cache://host_pack.version"));
    EXPECT_EQ(PageTransport::Requests().load(), 1);

    // The same version in any letter case: nothing is downloaded.
    EXPECT_TRUE(DownloadWad("host/pack.wad", "V1", false));
    EXPECT_EQ(PageTransport::Requests().load(), 1);
    // The last argument forces a download although the version matches, so the request count rises
    // to 2.
    EXPECT_TRUE(DownloadWad("host/pack.wad", "v1", true));
    EXPECT_EQ(PageTransport::Requests().load(), 2);

    // A failed download of a new version keeps the old marker.
    PageTransport::Pages().clear();
    EXPECT_FALSE(DownloadWad("host/pack.wad", "v2", false));
    IOBuffer marker;
    marker.SetFileSource("cache://host_pack.version");
    EXPECT_STREQ(marker.ReadString().c(), "v1");
    // Content that is not a package records nothing either.
    PageTransport::Pages()["http://host/pack.wad"] = "<html>error</html>";
    // The transfer itself succeeds here, so the new version may be recorded only after the
    // contents have been recognised as a package.
    EXPECT_FALSE(DownloadWad("host/pack.wad", "v3", false));
    marker.SetFileSource("cache://host_pack.version");
    EXPECT_STREQ(marker.ReadString().c(), "v1");
}

// Global because completions are plain function pointers, so the lambdas passed in cannot capture
// anything.
int gDoneCalls = 0;

// Does the application's part: updates each downloader, then deletes those that report being
// killed. The step limit ends the loop if a transfer never completes; 2000 steps of 5 ms allow at
// least ten seconds.
void RunDownloaders(int maxSteps)
{
    for (int step = 0; step < maxSteps && !gDownloaders.empty(); ++step)
    {
        for (BufferDownloader* d : gDownloaders) d->Update();
        // The index moves on only when nothing was erased, because erasing shifts the next entry
        // into the current place.
        for (size_t i = 0; i < gDownloaders.size();)
        {
            if (gDownloaders[i]->IsKilled())
            {
                delete gDownloaders[i];
                gDownloaders.erase(gDownloaders.begin() + i);
            }
            else
                ++i;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(EngineFilesTest, DownloadFileStoresOnlyWhatArrived)
{
    PageTransport t;
    gDoneCalls = 0;
    PageTransport::Pages()["http://host/ok.bin"] = "payload";

    float progress = 0;
    SmartPointer<IOBuffer> ok = DownloadFile(
        "host/ok.bin", "cache://ok.bin", "7", &progress, [](void*) { ++gDoneCalls; }, nullptr);
    // The marker is written only once the file is in place.
    EXPECT_FALSE(DoesFileExist("cache://ok.bin.7"));
    SmartPointer<IOBuffer> bad = DownloadFile(
        "host/missing.bin", "cache://bad.bin", "7", nullptr, [](void*) { ++gDoneCalls; }, nullptr);
    RunDownloaders(2000);
    // Completion is reported for the failed download as well as for the good one, so a caller must
    // look at the buffer's error mark to tell them apart.
    EXPECT_EQ(gDoneCalls, 2);
    EXPECT_EQ(PendingDownloadCount(), 0);
    EXPECT_EQ(Read("cache://ok.bin"), "payload");
    EXPECT_TRUE(DoesFileExist("cache://ok.bin", "7"));
    EXPECT_FALSE(DoesFileExist("cache://bad.bin"));
    EXPECT_FALSE(DoesFileExist("cache://bad.bin.7"));
    EXPECT_TRUE(bad->IsError());

    // Now both exist: loaded at once, no completion.
    progress = 0;
    // The file and its marker for version 7 are both present, so the contents come from disk:
    // progress is full at once and no downloader is added.
    SmartPointer<IOBuffer> again = DownloadFile(
        "host/ok.bin", "cache://ok.bin", "7", &progress, [](void*) { ++gDoneCalls; }, nullptr);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(again->GetLength(), 7);
    EXPECT_TRUE(gDownloaders.empty());
}

TEST_F(EngineFilesTest, AtMostThreeBackgroundDownloadsRun)
{
    {
        // A platform whose transfers stay open until released.
        static std::atomic<bool> release{false};
        // Static because a member function of a local class cannot use the ordinary local
        // variables of the function around it.
        static std::atomic<int> started{0};
        // Reset on entry, since static values would survive into a repeated run of the test.
        release = false;
        started = 0;
        struct SlowTransport : public OS_Core::EngineLink
        {
            void DownloadAsync(const char*, char** data, int* size, float*, void (*done)(void*),
                               void* user) override
            {
                ++started;
                // Holds the transfer open until released, then reports it with no data. Even a
                // failed transfer must free its place for the one that waits.
                std::thread([data, size, done, user] {
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    *data = nullptr;
                    *size = 0;
                    done(user);
                }).detach();
            }
        } slow;
        InstallEnginePlatformLink(&slow);
        for (int i = 0; i < 4; ++i)
            DownloadFile(String("host/f") + i, String("cache://f") + i, "1", nullptr, nullptr,
                         nullptr);
        // Each downloader gets one update, which is enough to start a transfer if a place is free.
        // Three start and the fourth has to wait.
        for (BufferDownloader* d : gDownloaders) d->Update();
        EXPECT_EQ(started.load(), 3);
        EXPECT_EQ(PendingDownloadCount(), 3);
        release = true;
        RunDownloaders(2000);
        // The fourth starts only during these later updates, after one of the first three has
        // finished.
        EXPECT_EQ(started.load(), 4);
        EXPECT_EQ(PendingDownloadCount(), 0);
        // Must happen before the block ends, because the transport just installed is a local
        // object.
        OS_Core::InstallEngineLink();
    }
}

TEST_F(EngineFilesTest, AFailedHttpStatusIsNeverStored)
{
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    Network_Core::Startup();
    Network_Core::SetTransferSettings(ShortLimits());
    String url = server.Url("/status/404").c_str();
    EXPECT_FALSE(DownloadWad(url, "v1", false));
    Array<String> cached;
    EnumDirectoryFiles("cache://", cached);
    // Neither the error page nor a version marker may be left in the cache.
    EXPECT_EQ(cached.Size(), 0);

    gDoneCalls = 0;
    DownloadFile(
        url, "cache://page.txt", "1", nullptr, [](void*) { ++gDoneCalls; }, nullptr);
    RunDownloaders(2000);
    EXPECT_EQ(gDoneCalls, 1);
    EXPECT_FALSE(DoesFileExist("cache://page.txt"));
    EXPECT_FALSE(DoesFileExist("cache://page.txt.1"));

    // The same steps with a good page do store the file, which shows that the failures above come
    // from the status and not from the set-up.
    DownloadFile(server.Url("/hello").c_str(), "cache://hello.txt", "1", nullptr, nullptr, nullptr);
    RunDownloaders(2000);
    EXPECT_EQ(Read("cache://hello.txt"), "hello from the test server");
    EXPECT_TRUE(DoesFileExist("cache://hello.txt.1"));
}

// ---------------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------------

TEST_F(EngineFilesTest, ExecuteRunsWithoutAShell)
{
    EXPECT_TRUE(Execute("true"));
    EXPECT_FALSE(Execute("false"));
    // A program that cannot be found must be reported as a failure, just like one that exits with
    // a non-zero status.
    EXPECT_FALSE(Execute("no-such-program-anywhere-xyz"));
    EXPECT_FALSE(Execute(""));
    std::string dir = home + "/exec";
    mkdir(dir.c_str(), 0700);
    // Shell syntax stays text: one file with that whole name, nothing else runs.
    std::string command = "touch '" + dir + "/a b; echo x > ran'";
    // The quotes are removed and everything between them is one argument, so touch creates a
    // single file.
    EXPECT_TRUE(Execute(command.c_str()));
    EXPECT_TRUE(OS_Core::DoesFileExist((dir + "/a b; echo x > ran").c_str()));
    // A relative path: a redirection carried out by a shell would have created this file in the
    // current folder.
    EXPECT_FALSE(OS_Core::DoesFileExist("ran"));
    // Not quoted this time: a shell would replace $(id) with that program's output, so a file with
    // the literal name shows that no shell was involved.
    EXPECT_TRUE(Execute(("touch " + dir + "/$(id)").c_str()));
    EXPECT_TRUE(OS_Core::DoesFileExist((dir + "/$(id)").c_str()));
}

TEST_F(EngineFilesTest, SplittingCommands)
{
    // Runs of spaces separate words once, and either kind of quote keeps spaces inside a word. A
    // backslash protects a quote within double quotes and a space outside them. Empty quotes give
    // an empty word, while an unclosed quote or a blank command is refused.
    struct Case
    {
        char const* command;
        std::vector<std::string> words;
        bool ok;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}, true},
        {"a 'b c' \"d e\"", {"a", "b c", "d e"}, true},
        {"a \"x\\\"y\"", {"a", "x\"y"}, true},
        {"a b\\ c", {"a", "b c"}, true},
        {"a ''", {"a", ""}, true},
        {"a 'open", {}, false},
        {"   ", {}, false},
    };
    for (Case const& c : cases)
    {
        std::vector<std::string> words;
        EXPECT_EQ(OS_Core::SplitCommand(c.command, words), c.ok) << c.command;
        // The words are compared only on success; after a refusal their contents are left open.
        if (c.ok) EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST_F(EngineFilesTest, OpenURLTakesOnlyWebAddressesAsOneArgument)
{
    std::vector<std::string> words;
    ASSERT_TRUE(OS_Core::OpenURLCommand("https://example.invalid/a b;c&d", words));
    // The program and the whole address make two words: the space, semicolon and ampersand do not
    // split it, because no shell reads it.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], "xdg-open");
    EXPECT_EQ(words[1], "https://example.invalid/a b;c&d");
    EXPECT_TRUE(OS_Core::OpenURLCommand("HTTP://x", words));
    // Refused are other schemes, a plain path, an empty text and an address with a line break in
    // it. A text starting with a dash is refused too, since the opener would take it for an
    // option.
    for (char const* bad : {"file:///etc/passwd", "javascript:alert(1)", "-x", "/bin/sh",
                            "http://a\nb", "ftp://x", ""})
        EXPECT_FALSE(OS_Core::OpenURLCommand(bad, words)) << bad;
}

}  // namespace
