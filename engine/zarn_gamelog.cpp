// The rolling game log: memory buffer before the file opens, the file with
// its start marker, rotation at 512 KiB and the tail for issue reports.
#include "engine/zarn_gamelog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

// Every console line also goes to the program's log. Set by constant
// initialisation, so lines printed by other files' static constructors are
// logged too.
ConsoleSink gConsoleSink = LogLine;

namespace
{
// The program's log, made on first use and never destroyed, so lines logged
// by static destructors at exit still find it.
RollingLog& ProgramLog()
{
    static RollingLog* log = new RollingLog;
    return *log;
}
}  // namespace

uint64_t RollingLog::Recent(uint64_t after, std::vector<std::string>& out)
{
    std::lock_guard<std::mutex> hold(mLock);
    uint64_t first = mLines - mRecent.size() + 1;
    for (uint64_t n = std::max(after + 1, first); n <= mLines; n++)
        out.push_back(mRecent[static_cast<size_t>(n - first)]);
    return mLines;
}

uint64_t GameLogRecent(uint64_t after, std::vector<std::string>& out)
{
    return ProgramLog().Recent(after, out);
}

RollingLog::~RollingLog()
{
    if (mFile != nullptr) std::fclose(mFile);
}

std::string RollingLog::StampAt(int64_t microseconds)
{
    int64_t const milliseconds = (microseconds / 1000) % 1000;
    std::time_t const seconds = static_cast<std::time_t>(microseconds / 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2d-%.2d %.2d:%.2d:%.2d.%.3d", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds));
    return std::string(buffer);
}

std::string RollingLog::Stamp()
{
    auto const now = std::chrono::system_clock::now().time_since_epoch();
    return StampAt(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::string RollingLog::ReadAll(std::string const& path)
{
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char chunk[kReadChunk];
    for (;;)
    {
        size_t const got = std::fread(chunk, 1, sizeof(chunk), file);
        if (got == 0) break;
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

void RollingLog::LogLine(char const* text)
{
    std::lock_guard<std::mutex> hold(mLock);
    std::string kept = CutConsoleLine(text != nullptr ? text : "");
    mRecent.emplace_back(kept);
    if (mRecent.size() > kRecentLines) mRecent.pop_front();
    mLines++;
    std::string line = Stamp();
    line += ' ';
    line += kept;
    line += '\n';
    if (mFile != nullptr)
    {
        Write(line);
        return;
    }
    mEarly += line;
    if (mEarly.size() > kEarlyLimit)
    {
        // Keep the end, starting at a line start when the kept part has one.
        size_t const keepFrom = mEarly.size() - kEarlyKeep;
        size_t const lineFeed = mEarly.find('\n', keepFrom);
        mEarly.erase(0, lineFeed == std::string::npos ? keepFrom : lineFeed + 1);
    }
}

void RollingLog::Write(std::string const& text)
{
    // Write errors are ignored; the size counts what was handed to the file.
    std::fwrite(text.data(), 1, text.size(), mFile);
    std::fflush(mFile);
    mSize += static_cast<int64_t>(text.size());
    if (mSize >= kRotationSize) Rotate();
}

void RollingLog::Rotate()
{
    // The full file is renamed while it is still open, so a failed rename
    // loses nothing: the file stays open and rotation is tried again with the
    // next line. rename replaces an existing "game.1.log"; only when it fails
    // is the old file removed first (this also clears an empty folder in the
    // way) and the rename tried once more.
    if (std::rename(mPath.c_str(), mOldPath.c_str()) != 0)
    {
        std::remove(mOldPath.c_str());
        if (std::rename(mPath.c_str(), mOldPath.c_str()) != 0) return;
    }
    std::fclose(mFile);
    mFile = std::fopen(mPath.c_str(), "ab");
    mSize = 0;
    // When the new file cannot be opened, mFile is null and later lines go to
    // the memory buffer again.
}

bool RollingLog::Start(std::string const& path, std::string const& oldPath)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (mFile != nullptr) return true;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    mPath = path;
    mOldPath = oldPath;
    mFile = file;
    std::fseek(mFile, 0, SEEK_END);
    long const length = std::ftell(mFile);
    mSize = length > 0 ? length : 0;
    std::string text = "\n";
    text += Stamp();
    text += " ---- the game starts\n";
    text += mEarly;
    mEarly.clear();
    Write(text);
    return true;
}

bool RollingLog::IsOpen()
{
    std::lock_guard<std::mutex> hold(mLock);
    return mFile != nullptr;
}

std::string RollingLog::Tail(unsigned long n)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (mFile == nullptr)
    {
        if (mEarly.size() <= n) return mEarly;
        return mEarly.substr(mEarly.size() - n);
    }
    std::string text = ReadAll(mPath);
    if (text.size() < n) text = ReadAll(mOldPath) + text;
    if (text.size() <= n) return text;
    size_t const from = text.size() - n;
    size_t const lineFeed = text.find('\n', from);
    if (lineFeed != std::string::npos) return text.substr(lineFeed + 1);
    return text.substr(from);
}

void LogLine(char const* text)
{
    ProgramLog().LogLine(text);
}

void StartGameLog()
{
    std::string const folder = ResolveDiagnosticPath("sandbox://logs/");
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string const path = ResolveDiagnosticPath("sandbox://logs/game.log");
    std::string const oldPath = ResolveDiagnosticPath("sandbox://logs/game.1.log");
    if (path.empty() || oldPath.empty()) return;
    ProgramLog().Start(path, oldPath);
}

std::string LogPath(char const* path)
{
    std::string shown = path ? path : "";
    for (char& c : shown)
        if (c == '\\') c = '/';
    return shown;
}

std::string GameLogTail(unsigned long n)
{
    return ProgramLog().Tail(n);
}

void GameLogFormatted(char const* format, String::FormatArgList args)
{
    String const formatted = Sprintf(format, args);
    std::string text(formatted.c());
    if (text.size() > RollingLog::kMaxFormattedLength) text.resize(RollingLog::kMaxFormattedLength);
    LogLine(text.c_str());
}
