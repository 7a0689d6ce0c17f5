// Rolling game log: stamps, memory buffer and its trim, the start marker,
// rotation at 512 KiB (also when the rename fails), the tail and the program
// log behind the console sink. Every file lives in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"

namespace
{
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder
{
public:
    // mkdtemp replaces the X characters in place, so pattern needs a writable buffer and holds the
    // real folder name afterwards. The check is an EXPECT because an ASSERT returns from its
    // function, which a constructor does not allow.
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "gamelog_test_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        mPath = pattern;
    }
    // The error_code overload reports a failed removal without throwing, as an exception leaving a
    // destructor would end the process.
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    std::string operator/(char const* name) const { return (fs::path(mPath) / name).string(); }
    std::string const& Path() const { return mPath; }

private:
    std::string mPath;
};

// Reads through the log's own ReadAll, so these tests exercise that reader as well.
std::string ReadFile(std::string const& path)
{
    return RollingLog::ReadAll(path);
}

// Replaces any existing content. The stream is a temporary that closes at the end of the
// statement, so the text is in the file before the next step looks at it.
void WriteFile(std::string const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A stamp has 18 characters, the number that the size calculations below build on.
std::regex const kStamp("[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3}");
std::regex const kLine("[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3} (.*)");

// The texts of the lines of a log, stamps checked and taken off; the start
// marker's empty line reads as "".
std::vector<std::string> Texts(std::string const& log)
{
    std::vector<std::string> texts;
    size_t start = 0;
    // Each pass takes one line and moves start behind its line feed. Text after the last line feed
    // is never taken as a line.
    for (size_t lf; (lf = log.find('\n', start)) != std::string::npos; start = lf + 1)
    {
        std::string const line = log.substr(start, lf - start);
        std::smatch m;
        if (line.empty())
            texts.push_back("");
        else if (std::regex_match(line, m, kLine))
            texts.push_back(m[1]);
        else
            ADD_FAILURE() << "not a log line: " << line;
    }
    // If the log ends in a line feed, or is empty, start has reached its size. An unfinished last
    // line leaves it short.
    EXPECT_EQ(start, log.size()) << "log does not end in a line feed";
    return texts;
}

using Strings = std::vector<std::string>;
}  // namespace

TEST(GameLog, StampIsLocalMonthDayAndTimeToTheMillisecond)
{
    char const* savedTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards savedTz serves only
    // as a null test, which tells an unset variable from an empty one when restoring.
    std::string const saved = savedTz ? savedTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ. The same call is needed again after the restore,
    // or later tests would keep running in UTC.
    tzset();
    struct Case
    {
        int64_t microseconds;
        char const* stamp;
    };
    Case const cases[] = {
        {0, "01-01 00:00:00.000"},
        {1720098309042999LL, "07-04 13:05:09.042"},  // microseconds below a millisecond drop
        {1735689599999000LL, "12-31 23:59:59.999"},
    };
    for (Case const& c : cases) EXPECT_EQ(RollingLog::StampAt(c.microseconds), c.stamp);
    if (savedTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_TRUE(std::regex_match(RollingLog::Stamp(), kStamp));
}

TEST(GameLog, EarlyLinesFollowTheStartMarkerWithTheirOwnStamps)
{
    TempFolder folder;
    RollingLog log;
    WriteFile(folder / "game.log", "older run\n");
    log.LogLine("first");
    log.LogLine("second");
    // Taken before the start, so that the exact bytes, stamps included, can be looked for in the
    // file later.
    std::string const early = log.Tail(1 << 20);
    EXPECT_EQ(Texts(early), (Strings{"first", "second"}));
    EXPECT_FALSE(log.IsOpen());

    ASSERT_TRUE(log.Start(folder / "game.log", folder / "game.1.log"));
    log.LogLine("third");
    std::string const file = ReadFile(folder / "game.log");
    // Searching backwards from position 0 is a test for a prefix. The first line feed ends the old
    // line and the second is the marker's empty line.
    ASSERT_EQ(file.rfind("older run\n\n", 0), 0u) << "appends to the existing file";
    // Cuts off only the old line, so the marker's empty line remains as the first entry, "".
    std::string const run = file.substr(std::string("older run\n").size());
    EXPECT_EQ(Texts(run), (Strings{"", "---- the game starts", "first", "second", "third"}));
    // The buffered lines keep the stamps they got when they were logged.
    EXPECT_NE(run.find(early), std::string::npos);

    // A second start changes nothing.
    EXPECT_TRUE(log.Start(folder / "other.log", folder / "other.1.log"));
    log.LogLine("fourth");
    EXPECT_FALSE(fs::exists(folder / "other.log"));
    std::string const after = ReadFile(folder / "game.log");
    // The last seven characters are "fourth" and its line feed, so the line went to the first
    // file.
    EXPECT_EQ(after.substr(after.size() - 7), "fourth\n");
}

TEST(GameLog, FileThatCannotOpenKeepsLinesInMemory)
{
    TempFolder folder;
    RollingLog log;
    log.LogLine("kept");
    // The parent folders do not exist, so the file cannot be opened. The failed start must keep
    // the earlier line and leave the log able to take more.
    EXPECT_FALSE(log.Start(folder / "missing/folder/game.log", folder / "game.1.log"));
    EXPECT_FALSE(log.IsOpen());
    log.LogLine("also kept");
    EXPECT_EQ(Texts(log.Tail(4096)), (Strings{"kept", "also kept"}));
}

TEST(GameLog, MemoryBufferTrimKeepsWholeLinesOfItsEnd)
{
    RollingLog log;
    std::string const text(80, 'x');  // 18 stamp + 1 space + 80 + LF = 100 bytes a line
    size_t before = 0;
    int trims = 0;
    // At 100 bytes a line this logs 600,000 bytes, enough for several trims.
    for (int i = 0; i < 6000; ++i)
    {
        log.LogLine(text.c_str());
        std::string const buffer = log.Tail(1 << 30);
        // Logging only adds bytes, so a smaller buffer than in the previous round means that a
        // trim took place.
        if (buffer.size() < before)
        {
            ++trims;
            EXPECT_LE(buffer.size(), RollingLog::kEarlyKeep);
            // All lines are 100 bytes long, so a remainder would mean a partial line. The stamp
            // check below shows that the buffer also begins at a line start.
            EXPECT_EQ(buffer.size() % 100, 0u);
            EXPECT_TRUE(std::regex_match(buffer.substr(0, 18), kStamp));
        }
        before = buffer.size();
        ASSERT_LE(before, RollingLog::kEarlyLimit);
    }
    EXPECT_GE(trims, 3);
}

TEST(GameLog, LineThatReachesTheLimitIsTheOldFilesLast)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    std::string const oldPath = folder / "game.1.log";
    WriteFile(oldPath, "replaced\n");
    RollingLog log;
    ASSERT_TRUE(log.Start(path, oldPath));
    std::string const filler(1000, 'f');
    while (fs::file_size(path) + 1020 < RollingLog::kRotationSize) log.LogLine(filler.c_str());
    // One line that brings the file to exactly 524288 bytes.
    size_t const room = RollingLog::kRotationSize - fs::file_size(path);
    // Takes off the stamp, the space, the four letters of "last" and the line feed. The marker
    // takes 41 bytes and 513 filler lines of 1020 bytes bring the file to 523301, so room is 987
    // and 963 letters are added.
    std::string const last = "last" + std::string(room - 18 - 1 - 4 - 1, 'l');
    log.LogLine(last.c_str());

    ASSERT_TRUE(fs::exists(oldPath));
    // Reaching the limit exactly is enough to rotate, and the line that does so goes into the old
    // file. The equal size also shows that the earlier content "replaced" is gone.
    EXPECT_EQ(fs::file_size(oldPath), static_cast<uintmax_t>(RollingLog::kRotationSize));
    EXPECT_EQ(Texts(ReadFile(oldPath)).back(), last);
    // The rotation leaves a new, empty file in place at once, before another line is logged.
    EXPECT_EQ(fs::file_size(path), 0u);
    log.LogLine("next");
    EXPECT_EQ(Texts(ReadFile(path)), (Strings{"next"}));
}

TEST(GameLog, AHugeLineIsCutSoRotationKeepsThePromisedHistory)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    std::string const oldPath = folder / "game.1.log";
    RollingLog log;
    ASSERT_TRUE(log.Start(path, oldPath));
    // With stamp, space and line feed such a line takes 120 bytes, so 3000 of them make 360,000
    // and stay below the rotation size.
    std::string const filler(100, 'f');
    for (int i = 0; i < 3000; i++) log.LogLine(filler.c_str());  // 357 KB of history
    // A megabyte-long error answer becomes one line of a few KiB.
    std::string const error = "{\"error\":\"" + std::string(1 << 20, 'e') + "\"}";
    log.LogLine(error.c_str());
    log.LogLine("after");
    // Old file first, then the current one, which gives the lines in the order of logging whether
    // or not a rotation took place.
    std::string const both = ReadFile(oldPath) + ReadFile(path);
    EXPECT_LT(both.size(), static_cast<size_t>(RollingLog::kRotationSize));
    Strings texts = Texts(both);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), "after");
    // The kept part is the first kConsoleLineMaxBytes bytes, and the note counts the rest. The
    // error text is longer than 1 MiB, so uncut it would exceed the rotation size by itself.
    EXPECT_EQ(texts[texts.size() - 2], error.substr(0, kConsoleLineMaxBytes) + "... [" +
                                           std::to_string(error.size() - kConsoleLineMaxBytes) +
                                           " bytes left out]");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), filler), 3000);
}

TEST(GameLog, StartNearTheLimitRotatesAtOnce)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    // The file starts 9 bytes below the limit, so the 41 bytes of the marker already pass it. The
    // rotation inside Start must carry the marker and the buffered line into the old file.
    WriteFile(path, std::string(RollingLog::kRotationSize - 10, 'a') + "\n");
    RollingLog log;
    log.LogLine("early");
    ASSERT_TRUE(log.Start(path, folder / "game.1.log"));
    std::string const old = ReadFile(folder / "game.1.log");
    EXPECT_NE(old.find("---- the game starts\n"), std::string::npos);
    EXPECT_NE(old.find(" early\n"), std::string::npos);
    log.LogLine("fresh");
    EXPECT_EQ(Texts(ReadFile(path)), (Strings{"fresh"}));
}

TEST(GameLog, FailedRenameLosesNothing)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    std::string const oldPath = folder / "game.1.log";
    // A folder that is not empty stands where the old log would go, so the
    // rename fails.
    fs::create_directories(fs::path(oldPath) / "blocker");
    RollingLog log;
    ASSERT_TRUE(log.Start(path, oldPath));
    std::string const filler(1000, 'f');
    int lines = 0;
    // Goes on for 5000 bytes past the limit, so several lines in a row meet the failing rename and
    // must still be appended to the same file.
    while (fs::file_size(path) < RollingLog::kRotationSize + 5000)
    {
        log.LogLine(filler.c_str());
        ++lines;
    }
    EXPECT_TRUE(fs::is_directory(oldPath));
    Strings texts = Texts(ReadFile(path));
    ASSERT_EQ(texts.size(), static_cast<size_t>(lines) + 2);  // the marker's two lines
    EXPECT_TRUE(log.IsOpen());

    // Once the way is clear the next line rotates the whole file.
    fs::remove_all(oldPath);
    log.LogLine("clear");
    EXPECT_EQ(Texts(ReadFile(oldPath)).back(), "clear");
    // Three more than the loop logged: the marker's two lines and "clear".
    EXPECT_EQ(Texts(ReadFile(oldPath)).size(), static_cast<size_t>(lines) + 3);
    log.LogLine("new file");
    EXPECT_EQ(Texts(ReadFile(path)), (Strings{"new file"}));
}

TEST(GameLog, EmptyFolderInTheWayIsCleared)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    std::string const oldPath = folder / "game.1.log";
    fs::create_directories(oldPath);
    // One byte below the limit, so the marker that Start writes triggers the rotation. An empty
    // folder at the old path, unlike the filled one in FailedRenameLosesNothing, gives way to the
    // file.
    WriteFile(path, std::string(RollingLog::kRotationSize - 1, 'a'));
    RollingLog log;
    ASSERT_TRUE(log.Start(path, oldPath));
    EXPECT_TRUE(fs::is_regular_file(oldPath));
    log.LogLine("after");
    EXPECT_EQ(Texts(ReadFile(path)), (Strings{"after"}));
}

TEST(GameLog, TailCutsToALineStart)
{
    TempFolder folder;
    std::string const path = folder / "game.log";
    std::string const oldPath = folder / "game.1.log";
    RollingLog log;
    ASSERT_TRUE(log.Start(path, oldPath));
    // Rewrite the file behind the log's back to set up exact contents; the
    // log appends, so its view stays consistent.
    std::string const exact = std::string(499, 'a') + "\n" + std::string(499, 'b') + "\n";
    WriteFile(path, exact);
    WriteFile(oldPath, "old1\nold2\n");
    struct Case
    {
        unsigned long n;
        std::string tail;
    };
    // The current file has 1000 bytes and the previous one 10. For 1006 the last six of the
    // previous file are a line feed and "old2" with its own, and cutting after the first line feed
    // leaves "old2". For 600 the cut falls inside the first line, whose remaining 99 letters and
    // line feed are dropped.
    Case const cases[] = {
        {1000, exact},                        // exactly n bytes: all of it
        {1006, "old2\n" + exact},             // previous file's end in front
        {1004, exact},                        // "ld2" is cut at its LF
        {600, std::string(499, 'b') + "\n"},  // after the first LF
        {100000, "old1\nold2\n" + exact},     // everything there is
        {510, std::string(499, 'b') + "\n"},
        {10, ""},  // the only LF is the last byte: no whole line fits
    };
    for (Case const& c : cases) EXPECT_EQ(log.Tail(c.n), c.tail) << c.n;

    WriteFile(path, std::string(3000, 'z'));
    EXPECT_EQ(log.Tail(1000), std::string(1000, 'z'));  // no LF at all: exactly n bytes
}

TEST(GameLog, TailBeforeTheFileOpensServesTheMemoryBuffer)
{
    RollingLog log;
    log.LogLine("abc");
    std::string const all = log.Tail(1000);
    // Stamp, space, "abc" and line feed: 23 bytes.
    EXPECT_EQ(all.size(), 18u + 1 + 3 + 1);
    EXPECT_EQ(log.Tail(all.size()), all);
    EXPECT_EQ(log.Tail(3), "bc\n");  // exactly the last n bytes
}

TEST(GameLog, LinesOfManyThreadsStayWhole)
{
    TempFolder folder;
    RollingLog log;
    ASSERT_TRUE(log.Start(folder / "game.log", folder / "game.1.log"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The log is shared by reference, but t is captured by value because the loop goes on
        // changing it while the threads run.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.LogLine(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str());
        });
    }
    // All threads must end before the file is read, and before folder and log go out of scope.
    for (std::thread& thread : threads) thread.join();
    Strings texts = Texts(ReadFile(folder / "game.log"));
    // Four threads with 500 lines each, and the marker's two.
    ASSERT_EQ(texts.size(), 2002u);
    std::vector<int> next(4, 0);
    for (size_t k = 2; k < texts.size(); ++k)
    {
        int t = -1, i = -1;
        // This must be an ASSERT: after a failed parse t could still be -1, which would index
        // outside next in the line below.
        ASSERT_EQ(std::sscanf(texts[k].c_str(), "thread %d line %d", &t, &i), 2) << texts[k];
        // Lines of different threads may mix freely, but those of one thread must keep their
        // order, so a counter is kept per thread.
        EXPECT_EQ(i, next[t]++);
    }
}

TEST(GameLog, ProgramLogTakesConsoleLinesAndFormattedLines)
{
    TempFolder folder;
    // Static because a class defined inside a function cannot use that function's automatic
    // variables. The value is assigned separately, so a repeated run gets its new folder.
    static std::string root;
    root = folder.Path();
    // A platform that resolves "sandbox://" into the folder.
    class SandboxResolver : public EnginePlatformLink
    {
    public:
        String FixPath(char const* path) override
        {
            std::string p(path);
            if (p.rfind("sandbox://", 0) != 0) return String("");
            return FromStdString(root + "/sandbox/" + p.substr(10));
        }
    } resolver;
    InstallEnginePlatformLink(&resolver);
    EXPECT_EQ(gConsoleSink, &LogLine);

    testing::internal::CaptureStdout();
    gConsole.Out("console %d", 1);
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "console 1\n");
    // The "%d" inside the argument must come out as it is, since only the format itself is
    // interpreted.
    GameLog("formatted %s %d", "100%d", 2);
    // A formatted line is limited to 2047 characters, so the 3000 letters arrive shortened.
    GameLog("%s", std::string(3000, 'y').c_str());
    // Nothing in this test creates the logs folder, so the start has to. The second call must add
    // no marker, which would otherwise stand between the last two of the four lines checked below.
    StartGameLog();
    StartGameLog();
    LogLine("direct");
    std::string const path = folder / "sandbox/logs/game.log";
    ASSERT_TRUE(fs::exists(path));
    Strings texts = Texts(ReadFile(path));
    // Lines logged by earlier tests of this process may come first.
    auto const marker = std::find(texts.begin(), texts.end(), "---- the game starts");
    ASSERT_NE(marker, texts.end());
    Strings const mine(texts.end() - 4, texts.end());
    EXPECT_EQ(mine[0], "console 1");
    EXPECT_EQ(mine[1], "formatted 100%d 2");
    EXPECT_EQ(mine[2], std::string(2047, 'y'));
    EXPECT_EQ(mine[3], "direct");
    // Asking for just 26 bytes would find only the line's own line feed, and the cut to a line
    // start would leave nothing.
    std::string const tail = GameLogTail(27);  // the line of 26 bytes and the LF before it
    EXPECT_EQ(tail.size(), 26u);
    EXPECT_EQ(tail.substr(18), " direct\n");
    // The resolver is a local object, so the link is taken out before it is destroyed.
    InstallEnginePlatformLink(nullptr);
}

TEST(GameLog, RecentLinesFollowTheLogAndKeepTheLast150)
{
    RollingLog log;
    std::vector<std::string> lines;
    // The first argument is how many lines the reader has already seen, and the result is the
    // count to pass next time.
    EXPECT_EQ(log.Recent(0, lines), 0u);
    EXPECT_TRUE(lines.empty());
    log.LogLine("one");
    log.LogLine("two");
    uint64_t read = log.Recent(0, lines);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    lines.clear();
    EXPECT_EQ(log.Recent(read, lines), 2u);
    EXPECT_TRUE(lines.empty()) << "nothing new";
    for (int i = 0; i < 200; i++) log.LogLine(std::to_string(i).c_str());
    read = log.Recent(read, lines);
    // The count covers every line logged, 2 + 200, including those no longer kept.
    EXPECT_EQ(read, 202u);
    ASSERT_EQ(lines.size(), RollingLog::kRecentLines)
        << "a reader that fell behind gets what is kept";
    // Of the numbers 0 to 199 the last 150 begin at 50.
    EXPECT_EQ(lines.front(), "50");
    EXPECT_EQ(lines.back(), "199");
}

TEST(GameLog, APathIsShownWithSlashes)
{
    // Only the backslash changes: the prefix, the letter case and the spaces stay. A null path
    // gives an empty text.
    EXPECT_EQ(LogPath("sandbox://EXTRALEVELS64\\My level 1.zibble"),
              "sandbox://EXTRALEVELS64/My level 1.zibble");
    EXPECT_EQ(LogPath("data://NOVICELEVEL.wumble"), "data://NOVICELEVEL.wumble");
    EXPECT_EQ(LogPath(nullptr), "");
}
