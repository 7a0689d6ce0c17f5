// The application's identity texts and the package folder.
#include <SDL2/SDL.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <mutex>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/os_private.h"

namespace
{

// Keeps the application's name, version, publisher, command line and package folder in fixed
// buffers of kTextSize bytes. Writers fill them under gIdentityLock through CopyPath, which cuts
// text that is too long. The package folder is looked up on the first request unless one was set
// before, and is stored with a closing slash.
constexpr int kTextSize = Common::kPathSize;

char gAppName[kTextSize];
char gAppVersion[kTextSize];
char gAppPublisher[kTextSize];
char gBundlePath[kTextSize];
char gCommandLine[kTextSize];
std::mutex gIdentityLock;

// A null text clears the buffer; dst must have room for kTextSize bytes.
void Store(char* dst, char const* text)
{
    std::lock_guard<std::mutex> hold(gIdentityLock);
    OS_Core::Private::CopyPath(dst, text ? text : "");
}

}  // namespace

namespace OS_Core
{

void SetAppName(char const* name)
{
    Store(gAppName, name);
    if (gWindow) SDL_SetWindowTitle(gWindow, gAppName);
}

void SetWindowName(char const* title)
{
    if (gWindow) SDL_SetWindowTitle(gWindow, title ? title : "");
}

void SetAppVersion(char const* version)
{
    Store(gAppVersion, version);
}
void SetPublisher(char const* publisher)
{
    Store(gAppPublisher, publisher);
}
void SetCommandLine(char const* line)
{
    Store(gCommandLine, line);
}

char const* GetAppName()
{
    return gAppName;
}
char const* GetAppVersion()
{
    return gAppVersion;
}
char const* GetPublisher()
{
    return gAppPublisher;
}
char const* GetCommandLine()
{
    return gCommandLine;
}

void SetPackageFolder(char const* folder)
{
    // Null or empty text leaves the stored folder empty, so the next GetPackageFolder searches for
    // it again.
    std::string text = folder ? folder : "";
    if (!text.empty() && text.back() != '/') text += '/';
    std::lock_guard<std::mutex> hold(gIdentityLock);
    Private::CopyPath(gBundlePath, text);
}

void FindPackageFolder()
{
    // The folder of the running program, as the kernel names it (what SDL_GetBasePath answers on
    // Linux, without loading SDL for a run that never opens a window).
    std::string folder;
    char self[kTextSize];
    // readlink writes no terminating zero, so the returned length alone marks the end of the path.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
    {
        folder.assign(self, static_cast<size_t>(length));
        size_t slash = folder.rfind('/');
        // Drops the program's own name: "/opt/app/run" becomes "/opt/app", and the slash is added
        // back below.
        folder.resize(slash == std::string::npos ? 0 : slash);
    }
    if (folder.empty())
    {
        char cwd[kTextSize];
        if (getcwd(cwd, sizeof cwd)) folder = cwd;
    }
    // Even when both lookups fail the result is "/", so the stored folder is no longer empty and
    // counts as known.
    folder += '/';
    std::lock_guard<std::mutex> hold(gIdentityLock);
    Private::CopyPath(gBundlePath, folder);
}

void GetPackageFolder(char* dst)
{
    bool known;
    {
        // The lock is released before FindPackageFolder, which takes the same non-recursive mutex
        // itself.
        std::lock_guard<std::mutex> hold(gIdentityLock);
        known = gBundlePath[0] != 0;
    }
    if (!known) FindPackageFolder();
    std::lock_guard<std::mutex> hold(gIdentityLock);
    Private::CopyPath(dst, gBundlePath);
}

namespace Private
{

std::string AppName()
{
    // The copy is made under the lock, so a later SetAppName does not alter the returned string.
    std::lock_guard<std::mutex> hold(gIdentityLock);
    return gAppName;
}

void CopyPath(char* out, std::string const& text)
{
    size_t n = text.size();
    if (n > static_cast<size_t>(kTextSize - 1)) n = kTextSize - 1;
    std::memmove(out, text.data(), n);
    out[n] = 0;
}

void CopyPath(char* out, char const* text)
{
    // strnlen stops after kTextSize - 1 bytes, which leaves room for the zero.
    size_t n = text ? strnlen(text, kTextSize - 1) : 0;
    std::memmove(out, text, n);
    out[n] = 0;
}

}  // namespace Private

}  // namespace OS_Core
