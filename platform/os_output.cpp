// Console output, the fatal-error exit and the platform log file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"

namespace
{

constexpr int kPrintfSize = 10000;
constexpr int kErrorSize = 2048;
constexpr int kLogSize = 10000;

// Held across the write and the flush, so texts from several threads come out whole, one after
// another.
std::mutex gOutputLock;
// Guards both log flags and stays held while a line is appended, so the first-use steps in LogText
// run once and log lines don't interleave.
std::mutex gLogLock;
bool gLogEnabled = false;
bool gLogStarted = false;

// The text cut to fit a buffer of size bytes with its terminating zero.
std::string Cut(String const& text, int size)
{
    // With size 10000, a text whose Len() is 12000 keeps its first 9999 characters.
    int n = text.Len();
    if (n > size - 1) n = size - 1;
    return std::string(text.c(), static_cast<size_t>(n));
}

void WriteOut(char const* text, size_t length)
{
    std::lock_guard<std::mutex> hold(gOutputLock);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void AppendLogLine(std::string const& path, std::string const& line)
{
    // Opened and closed for each line, so nothing waits in a stdio buffer between calls. A file
    // that can't be opened drops the line silently.
    if (FILE* file = std::fopen(path.c_str(), "ab"))
    {
        std::fputs(line.c_str(), file);
        std::fputs("\n", file);
        std::fclose(file);
    }
}

}  // namespace

namespace OS_Core
{

void Output(char const* text)
{
    if (text) WriteOut(text, std::strlen(text));
}

void PrintfText(String const& text)
{
    std::string cut = Cut(text, kPrintfSize);
    WriteOut(cut.data(), cut.size());
}

void EchoText(String const& text)
{
    // The newline is added after the cut, so even a shortened text ends its line.
    std::string cut = Cut(text, kPrintfSize) + "\n";
    WriteOut(cut.data(), cut.size());
}

void ErrorText(String const& text)
{
    std::string cut = Cut(text, kErrorSize) + "\n";
    WriteOut(cut.data(), cut.size());
    // _Exit need not flush stdio buffers, so other open output streams are written out here first.
    std::fflush(nullptr);
    // Ends at once: other threads may still hold locks that exit handlers would need.
    std::_Exit(1);
}

void LogEnable(bool on)
{
    std::lock_guard<std::mutex> hold(gLogLock);
    gLogEnabled = on;
}

void LogText(String const& text)
{
    std::lock_guard<std::mutex> hold(gLogLock);
    if (!gLogEnabled) return;
    // Must start empty: GetAppStorageFolder appends to what the buffer already holds.
    char path[Common::kPathSize] = "";
    GetAppStorageFolder(path);
    std::string file = std::string(path) + "log.txt";
    // Runs at the first enabled log call of the process, replacing the previous run's file.
    // LogEnable leaves this flag alone, so switching the log off and on again continues the same
    // file.
    if (!gLogStarted)
    {
        gLogStarted = true;
        std::remove(file.c_str());
        Private::MakeFolders(file);
        String first = Sprintf("--- Starting  %s --------------------------", GetAppName());
        AppendLogLine(file, Cut(first, kLogSize));
    }
    AppendLogLine(file, Cut(text, kLogSize));
}

}  // namespace OS_Core
