// The rolling game log: a persistent, time-stamped record of everything the
// program reports, kept for the player's issue reports.
//
// The log is the console's sink (gConsoleSink, engine/zarn_console.h), so
// every console line is logged; other code logs with GameLog or LogLine. Until
// StartGameLog opens "sandbox://logs/game.log" at start-up, lines are held in
// memory; when the file opens they are written after a start marker. Each line
// is "MM-DD hh:mm:ss.mmm text" (local time, no year) ending in a single LF.
// Once the file reaches 512 KiB it becomes "game.1.log" (replacing the older
// one) and a new "game.log" is begun. A line is at most kConsoleLineMaxBytes
// long (longer ones are cut with the count of bytes left out), so the two
// files always hold at least the last 512 KiB of the log.
//
// Any thread may log at any time, also during static initialisation and
// before StartGameLog. One plain mutex per log serialises the lines, the file
// and rotation; nothing called under it logs.
//
// Seams: "sandbox://" is resolved through ResolveDiagnosticPath, that is the
// platform's path resolver (engine/zarn_links.h). The time
// comes from the system clock (std::chrono) and the local-time conversion of
// the C library; files are C stdio files; folders are made with
// std::filesystem. Without a resolver StartGameLog cannot place the file and
// logging stays in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_string.h"

// One rolling log file with its memory buffer. The program's log is one
// instance behind the free functions below; tests make their own.
class RollingLog
{
public:
    static constexpr int64_t kRotationSize = 0x80000;    // 524288 bytes
    static constexpr size_t kEarlyLimit = 0x40000;       // memory buffer trimmed above this
    static constexpr size_t kEarlyKeep = 0x20000;        // how much of its end a trim keeps
    static constexpr size_t kReadChunk = 0x4000;         // ReadAll's chunk
    static constexpr size_t kMaxFormattedLength = 2047;  // GameLog cuts longer texts
    static constexpr size_t kRecentLines = 150;          // lines kept for live readers

    RollingLog() = default;
    ~RollingLog();

    RollingLog(RollingLog const&) = delete;
    RollingLog& operator=(RollingLog const&) = delete;

    // Logs one line (the text should hold no line break): the time stamp, a
    // space, the text and LF, into the file when it is open, else into the
    // memory buffer.
    void LogLine(char const* text);

    // Opens the log at the platform path "path" for appending, with "oldPath"
    // as the rotated file, and writes the start marker and the buffered lines.
    // Does nothing when a file is open already. False when the file cannot be
    // opened; lines then stay in memory.
    bool Start(std::string const& path, std::string const& oldPath);

    // The last n bytes of the log, cut to begin at a line start when it is
    // longer (see the source); the previous file's end is put in front when
    // the current one is shorter than n.
    std::string Tail(unsigned long n);

    bool IsOpen();

    // The lines logged after line number `after` (counting from 1; 0 for all that are kept),
    // without their time stamps, oldest first, appended to out; at most the last kRecentLines
    // are kept. Returns the number of the last line logged, the `after` of the next call.
    uint64_t Recent(uint64_t after, std::vector<std::string>& out);

    // The current local time stamp, "%.2d-%.2d %.2d:%.2d:%.2d.%.3d" of month,
    // day, hours, minutes, seconds and milliseconds.
    static std::string Stamp();
    // The same for a time given in microseconds since the epoch.
    static std::string StampAt(int64_t microseconds);
    // The whole file at a platform path, or "" when it cannot be opened.
    static std::string ReadAll(std::string const& path);

private:
    // Writes to the open file (lock held) and rotates once it is large enough.
    void Write(std::string const& text);
    void Rotate();

    std::mutex mLock;
    std::FILE* mFile = nullptr;
    int64_t mSize = 0;
    std::string mPath;
    std::string mOldPath;
    std::string mEarly;
    std::deque<std::string> mRecent;
    uint64_t mLines = 0;
};

// The program's log. LogLine is also the console sink.
void LogLine(char const* text);

// Opens "sandbox://logs/game.log" (making the folder first); does nothing when
// it is open already.
void StartGameLog();

// RollingLog::Recent of the program's log: how an on-screen reader follows the log live.
uint64_t GameLogRecent(uint64_t after, std::vector<std::string>& out);

// A game path ("sandbox://EXTRALEVELS64\\My level 1.zibble") as the log and the console show
// it: the game's own paths may separate folders with a backslash, written here as '/'.
std::string LogPath(char const* path);

// The last n bytes of the program's log; the issue report asks for 262144.
std::string GameLogTail(unsigned long n);

// Formats with the engine's formatter (the format is a literal; pass outside
// text as an argument of "%s" or log it with LogLine), cuts the text to 2047
// bytes and logs it without printing it.
void GameLogFormatted(char const* format, String::FormatArgList args);
template <class... Args>
void GameLog(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    GameLogFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))));
}
