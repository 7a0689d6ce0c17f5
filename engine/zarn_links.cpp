// The null links ("that layer is not there") and the installed ones.
#include "engine/zarn_links.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/zarn_console.h"
#include "engine/zarn_wad.h"

namespace
{

// These stand in while no link is installed, so callers always get a reference and need no null
// test.
EnginePlatformLink gNullPlatform;
EngineAppLink gNullApp;
std::atomic<EnginePlatformLink*> gPlatform{nullptr};
std::atomic<EngineAppLink*> gApp{nullptr};

// Passing null to %s or to std::string is undefined, so null texts become empty here before they
// are printed.
char const* Shown(char const* text)
{
    return text ? text : "";
}

}  // namespace

EnginePlatformLink& EnginePlatform()
{
    // The pointer is loaded once, so the test and the use see the same link even if another thread
    // swaps it in between. The acquire pairs with the release store of the install function, which
    // makes a link's earlier set-up visible here.
    EnginePlatformLink* link = gPlatform.load(std::memory_order_acquire);
    return link ? *link : gNullPlatform;
}

bool HasEnginePlatform()
{
    // EnginePlatform returns a link in either case, so this is how to tell an installed one from
    // the null one.
    return gPlatform.load(std::memory_order_acquire) != nullptr;
}

void InstallEnginePlatformLink(EnginePlatformLink* link)
{
    // Null brings back the null link. The link is neither copied nor deleted, so it must outlive
    // its installation and any reference already handed out.
    gPlatform.store(link, std::memory_order_release);
}

EngineAppLink& EngineApp()
{
    EngineAppLink* link = gApp.load(std::memory_order_acquire);
    return link ? *link : gNullApp;
}

void InstallEngineAppLink(EngineAppLink* link)
{
    gApp.store(link, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// No platform layer
// ---------------------------------------------------------------------------------------------

char* EnginePlatformLink::ReadFile(char const*, int* size)
{
    // The size is cleared as well, so a caller that looks only at it sees an empty result.
    if (size) *size = 0;
    return nullptr;
}

char* EnginePlatformLink::ReadPartialFile(char const*, int)
{
    return nullptr;
}

bool EnginePlatformLink::WriteFile(char const* path, char const*, int)
{
    gConsole.Out("No platform layer: file not written: %s", Shown(path));
    return false;
}

void EnginePlatformLink::DeleteFile(char const*) {}

bool EnginePlatformLink::RenameFile(char const*, char const*)
{
    return false;
}

bool EnginePlatformLink::DoesFileExist(char const*)
{
    return false;
}

bool EnginePlatformLink::IsDirectory(char const*)
{
    return false;
}

long long EnginePlatformLink::FileSize(char const*)
{
    // -1 keeps "no file" apart from an empty file, whose size is 0.
    return -1;
}

void EnginePlatformLink::MakeDirectory(char const*) {}

void EnginePlatformLink::DeleteDirectory(char const*) {}

// The array is left as it was, not cleared, so entries already in it remain.
void EnginePlatformLink::EnumDirectory(char const*, Array<String>&, bool) {}

String EnginePlatformLink::FixPath(char const* path)
{
    // Null is tested first because strstr must not receive it. A path with "://" anywhere in it
    // gives an empty String; any other comes back unchanged.
    if (!path || std::strstr(path, "://")) return String("");
    return String(path);
}

bool EnginePlatformLink::HasCloud()
{
    return false;
}

bool EnginePlatformLink::PutCloud(char const* key, void const*, int, bool)
{
    gConsole.Out("No platform layer: cloud copy not stored: %s", Shown(key));
    return false;
}

bool EnginePlatformLink::GetCloud(char const*, void** data, int* length)
{
    // Both outputs are cleared on failure, so the caller does not go on with an uninitialised
    // pointer or length.
    if (data) *data = nullptr;
    if (length) *length = 0;
    return false;
}

void EnginePlatformLink::DeleteCloud(char const*) {}

void EnginePlatformLink::EnumCloud(Array<String>&) {}

bool EnginePlatformLink::Execute(char const*)
{
    return false;
}

void EnginePlatformLink::OpenURL(char const*) {}

void EnginePlatformLink::Archive(char const* archive, Array<String>&, char const*, float*)
{
    gConsole.Out("No platform layer: archive not made: %s", Shown(archive));
}

void EnginePlatformLink::UnArchive(char const* archive, char const*, float*)
{
    gConsole.Out("No platform layer: archive not unpacked: %s", Shown(archive));
}

bool EnginePlatformLink::StartThread(void (*)(void*), void*)
{
    // The function is not run in place of the thread, so on false the work has not been done.
    return false;
}

char const* EnginePlatformLink::AppName()
{
    return "";
}

int EnginePlatformLink::MessageBox(char const* title, char const* text, int)
{
    // The line is joined first and written with one call, then flushed. Title "Load" and text "no
    // file" print "Load: no file". Nothing waits for an answer.
    std::string line = std::string(Shown(title)) + ": " + Shown(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 0;
}

bool EnginePlatformLink::Download(char const*, char** data, int* size, float*)
{
    if (data) *data = nullptr;
    if (size) *size = 0;
    return false;
}

void EnginePlatformLink::DownloadAsync(char const*, char** data, int* size, float*,
                                       void (*done)(void*), void* user)
{
    // The outputs are cleared before done runs, since the callback may read them. done is called
    // on this thread before the function returns, so whatever it uses must be ready before the
    // call, and the caller must not hold a non-recursive lock that it takes.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (done) done(user);
}

bool EnginePlatformLink::Upload(char const*, char**, int*, float*, char** reply, int* replyLength)
{
    if (reply) *reply = nullptr;
    if (replyLength) *replyLength = 0;
    return false;
}

bool EnginePlatformLink::UploadAsync(char const*, char**, int*, float*, char** reply,
                                     int* replyLength, void (*done)(void*), void* user)
{
    // As in DownloadAsync, the reply is cleared before done runs. done is called although the
    // result is false, so a caller that cleans up in both places must not do it twice.
    if (reply) *reply = nullptr;
    if (replyLength) *replyLength = 0;
    if (done) done(user);
    return false;
}

float EnginePlatformLink::ZDepth()
{
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// No application
// ---------------------------------------------------------------------------------------------

bool EngineAppLink::Exists()
{
    return false;
}

bool EngineAppLink::IsRunning()
{
    return false;
}

bool EngineAppLink::AutoCloud()
{
    return false;
}

bool EngineAppLink::Stopped()
{
    return false;
}

bool EngineAppLink::HasCloud()
{
    return false;
}

String EngineAppLink::StorageLocation(String const& name)
{
    return name;
}

String EngineAppLink::CloudKey(String const& name)
{
    return name;
}

// The queue is neither kept nor deleted, unlike the downloader in AddDownloader.
void EngineAppLink::AddCloudQueue(CloudQueue::CloudQueue*) {}

void EngineAppLink::RemoveCloudQueue(CloudQueue::CloudQueue*) {}

void EngineAppLink::AddDownloader(BufferDownloader* downloader)
{
    // This call takes ownership: the downloader is deleted at once, so the caller must not touch
    // it afterwards. The message comes before the delete because the URL text belongs to the
    // downloader.
    if (!downloader) return;
    gConsole.Out("No application: background download not run: %s", downloader->mURL.c());
    delete downloader;
}

int32_t EngineAppLink::Tick()
{
    // The tick stands still, so the difference between two readings is 0.
    return 0;
}

int32_t EngineAppLink::UpdateCount()
{
    return 0;
}

bool EngineAppLink::GetPage(AppPage&)
{
    // The page is not written, so its content means nothing unless the result is true.
    return false;
}

int EngineAppLink::ObjectSortKey(void const*)
{
    // Every object gets the same key, so sorting by it alone puts none before another.
    return 0;
}
