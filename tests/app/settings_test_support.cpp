/*
 * Connects the settings store to plain strings by way of memory buffers, and redirects console
 * output into a list. CaptureConsole saves the current sink and ReleaseConsole restores it, so
 * calls must be paired: a second capture without a release would save the collector as the old
 * sink.
 */
#include "app/settings_test_support.h"

#include <cstdlib>

#include "app/zarn_settings.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"

namespace settingstest
{

namespace
{
ConsoleSink gSavedSink = nullptr;

void Collect(char const* text)
{
    ConsoleLines().push_back(text ? text : "");
}
}  // namespace

void LoadText(Settings& store, std::string const& text)
{
    IOBuffer buffer;
    buffer.SetMemorySource(const_cast<char*>(text.data()), static_cast<int>(text.size()));
    store.Load(buffer);
}

std::string SaveText(Settings& store)
{
    IOBuffer buffer;
    store.Save(buffer);
    // A save that produced no data gives an empty string, the same as an empty store.
    if (!buffer.GetData()) return std::string();
    return std::string(buffer.GetData(), static_cast<size_t>(buffer.GetLength()));
}

std::string FileText(char const* path)
{
    int size = 0;
    char* data = OS_Core::ReadFile(path, &size);
    if (!data) return std::string();
    std::string text(data, static_cast<size_t>(size));
    delete[] data;
    return text;
}

std::vector<std::string>& ConsoleLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void CaptureConsole()
{
    // Changes the whole process, and ReleaseConsole does not restore it.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    OS_Credentials::ResetForTesting();
    ConsoleLines().clear();
    gSavedSink = gConsoleSink;
    gConsoleSink = Collect;
}

void ReleaseConsole()
{
    gConsoleSink = gSavedSink;
    OS_Credentials::ResetForTesting();
}

}  // namespace settingstest
