// Program paths: the prefix table, the alias list and the per-user folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_string_std.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/os_links.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/os_private.h"

namespace
{

// Copies the whole path into out (Common::kPathSize bytes). A path that does not fit is refused
// with a message and out left empty: a path cut short names another file (a log written to
// ".../logs/ga", settings saved under an empty name).
bool CopyWhole(char* out, std::string const& text)
{
    if (text.size() > static_cast<size_t>(Common::kPathSize - 1))
    {
        gConsole.Out("path of %d characters is too long (at most %d): %s...",
                     static_cast<int>(text.size()), Common::kPathSize - 1,
                     text.substr(0, 64).c_str());
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

struct AliasStruct
{
    std::string from;
    std::string to;
};

// A pushed alias: the from text and what it mapped to before (empty: no alias).
struct SavedAlias
{
    std::string from;
    std::string previous;
};

// One lock guards the alias list, the saved aliases and the folders computed at first use:
// worker threads resolve paths while the main thread changes aliases.
std::recursive_mutex gPathLock;
std::vector<AliasStruct> gAliasList;
std::vector<SavedAlias> gSavedAliases;

bool gFoldersKnown = false;
std::string gStorageBase;    // $XDG_DATA_HOME/ or HOME/.local/share/
std::string gSandboxFolder;  // base + app + /_sandbox/
std::string gAppStorage;     // base + app + /
std::string gCloudFolder;    // base + app + /_cloud/
std::string gHomeFolder;     // HOME/
std::string gPrivateFolder;  // this process's temporary folder, with a trailing '/'
bool gPortableStorage = false;
bool gCleanupRegistered = false;

// Resolution of storage-location answers nests at most this deep (a hook mapping one unlisted
// prefix to another); deeper answers end the resolution as if the prefix had come back unchanged.
constexpr int kMaxCustomDepth = 8;

std::string Home()
{
    char const* home = std::getenv("HOME");
    if (!home || !*home) return ".";
    return home;
}

// An XDG base variable counts only when it holds an absolute path.
std::string XdgFolder(char const* variable, char const* fallbackUnderHome)
{
    char const* value = std::getenv(variable);
    std::string folder;
    if (value && value[0] == '/')
        folder = value;
    else
        folder = Home() + fallbackUnderHome;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string AppNameOrDefault()
{
    std::string name = OS_Core::Private::AppName();
    return name;
}

void ComputeFolders()
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    if (gFoldersKnown) return;
    std::string app = AppNameOrDefault();
    gStorageBase = XdgFolder("XDG_DATA_HOME", "/.local/share");
    gAppStorage = gStorageBase + app + "/";
    gSandboxFolder = gAppStorage + "_sandbox/";
    gCloudFolder = gAppStorage + "_cloud/";
    gHomeFolder = Home() + "/";
    gFoldersKnown = true;
}

std::string PackageFolder()
{
    char buffer[Common::kPathSize];
    OS_Core::GetPackageFolder(buffer);
    return buffer;
}

bool IsOwnPrivateFolder(std::string const& folder)
{
    struct stat info;
    if (folder.empty() || lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

void RemovePrivateFolderAtExit()
{
    Common::RemovePrivateFolder();
}

// The private temporary folder, made on first use and made anew (under a new random name) when
// it has gone, never reused by name: another user could have put something in its place.
std::string PrivateFolder()
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    if (!gPrivateFolder.empty() && IsOwnPrivateFolder(gPrivateFolder)) return gPrivateFolder;
    gPrivateFolder.clear();
    std::string app = AppNameOrDefault();
    if (app.empty()) app = "zarn";
    std::vector<std::string> parents;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') parents.push_back(runtime);
    parents.push_back("/tmp");
    for (std::string const& parent : parents)
    {
        std::string pattern = parent;
        if (pattern.back() != '/') pattern += '/';
        pattern += app + "-XXXXXX";
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back(0);
        if (mkdtemp(text.data()))
        {
            gPrivateFolder = std::string(text.data()) + "/";
            if (!gCleanupRegistered)
            {
                gCleanupRegistered = true;
                std::atexit(RemovePrivateFolderAtExit);
            }
            return gPrivateFolder;
        }
    }
    gConsole.Out("unable to make a private temporary folder");
    return "";
}

// The cache folder, whole (GetCacheFolder copies it into a path buffer).
std::string CacheFolder()
{
    if (OS_Core::gLegacySandbox)
    {
        ComputeFolders();
        std::string folder;
        {
            std::lock_guard<std::recursive_mutex> hold(gPathLock);
            folder = gSandboxFolder + "cache/";
        }
        OS_Core::Private::MakeFolders(folder);
        return folder;
    }
    return XdgFolder("XDG_CACHE_HOME", "/.cache") + AppNameOrDefault() + "/";
}

// The folder of a listed prefix; false for an unlisted one.
bool ListedFolder(std::string const& prefix, std::string& folder)
{
    ComputeFolders();
    if (prefix == "desktop://")
        folder = Home() + "/Desktop/";
    else if (prefix == "sandbox://")
        folder = gSandboxFolder;
    else if (prefix == "cache://")
        folder = CacheFolder();
    else if (prefix == "temp://")
        folder = PrivateFolder();
    else if (prefix == "package://" || prefix == "local://")
        folder = PackageFolder();
    else if (prefix == "images://")
        folder = PackageFolder() + "images/";
    else if (prefix == "data://")
        folder = PackageFolder() + "data/";
    else if (prefix == "sounds://")
        folder = PackageFolder() + "sounds/";
    else if (prefix == "music://")
        folder = PackageFolder() + "music/";
    else if (prefix == "models://")
        folder = PackageFolder() + "models/";
    else if (prefix == "shaders://")
        folder = PackageFolder() + "shaders/";
    else if (prefix == "social://")
        folder = gSandboxFolder + "_social/";
    else if (prefix == "scratch://")
        folder = PrivateFolder() + "_scratch/";
    else if (prefix == "home://")
        folder = gHomeFolder;
    else if (prefix == "cloud://")
        folder = gCloudFolder;
    else
        return false;
    return true;
}

std::string ApplyAliases(std::string path)
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    for (AliasStruct const& alias : gAliasList)
    {
        size_t at = path.find(alias.from);
        if (at != std::string::npos) path.replace(at, alias.from.size(), alias.to);
    }
    return path;
}

void SetAliasLocked(std::string const& from, std::string const& to)
{
    if (from.empty()) return;
    for (size_t i = 0; i < gAliasList.size(); ++i)
    {
        if (gAliasList[i].from != from) continue;
        if (to.empty())
            gAliasList.erase(gAliasList.begin() + static_cast<long>(i));
        else
            gAliasList[i].to = to;
        return;
    }
    if (!to.empty()) gAliasList.push_back({from, to});
}

std::string TurnBackslashes(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The application's answer for an unlisted prefix; false without an application.
bool CustomLocation(std::string const& prefix, std::string& answer)
{
    String answered;
    if (!PlatformApp().StorageLocation(FromStdString(prefix), answered)) return false;
    answer = answered.c();
    return true;
}

std::string Resolve(std::string const& original, int depth)
{
    std::string path = ApplyAliases(original);
    if (path.size() >= 3)
    {
        size_t mark = path.find("://");
        if (mark != std::string::npos)
        {
            std::string prefix = path.substr(0, mark + 3);
            std::string rest = path.substr(mark + 3);
            if (prefix == "content://" || prefix == "intent://") return original;
            std::string folder;
            if (ListedFolder(prefix, folder)) return TurnBackslashes(folder + rest);
            // Unlisted: ask the application.
            std::string custom;
            if (!CustomLocation(prefix, custom)) custom.clear();
            if (prefix == custom || depth >= kMaxCustomDepth) return TurnBackslashes(path);
            return Resolve(custom + rest, depth + 1);
        }
    }
    return TurnBackslashes(path);
}

}  // namespace

std::string OS_Core::Private::ResolveUncut(char const* path)
{
    return Resolve(path ? path : "", 0);
}

namespace Common
{

void FixPath(char const* path, char* out)
{
    CopyWhole(out, Resolve(path ? path : "", 0));
}

String FixPath(char const* path)
{
    std::string resolved = Resolve(path ? path : "", 0);
    if (resolved.size() > static_cast<size_t>(kPathSize - 1))
    {
        char refused[1];
        CopyWhole(refused, resolved);  // says so
        return String("");
    }
    return FromStdString(resolved);
}

void SetAlias(char const* from, char const* to)
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    SetAliasLocked(from ? from : "", to ? to : "");
}

void FixAlias(String& path)
{
    std::string text = ApplyAliases(path.c());
    path = text.c_str();
}

String GetAlias(char const* from)
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    for (AliasStruct const& alias : gAliasList)
        if (from && alias.from == from) return FromStdString(alias.to);
    return String("");
}

int AliasCount()
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    return static_cast<int>(gAliasList.size());
}

void PushAlias(char const* from, char const* to)
{
    if (!from || !*from) return;
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    gSavedAliases.push_back({from, GetAlias(from).c()});
    SetAliasLocked(from, to ? to : "");
}

void PopAlias(char const* from)
{
    if (!from || !*from) return;
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    for (size_t i = gSavedAliases.size(); i-- > 0;)
    {
        if (gSavedAliases[i].from != from) continue;
        std::string previous = gSavedAliases[i].previous;
        gSavedAliases.erase(gSavedAliases.begin() + static_cast<long>(i));
        SetAliasLocked(from, previous);
        return;
    }
    // Nothing was pushed: the redirection is simply removed.
    SetAliasLocked(from, "");
}

void GetCustomPath(char const* prefix, char* out)
{
    std::string answer;
    if (CustomLocation(prefix ? prefix : "", answer)) CopyWhole(out, answer);
}

String GetStorageBase()
{
    ComputeFolders();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    return FromStdString(gStorageBase);
}

void ResetForTesting()
{
    RemovePrivateFolder();
    OS_Core::Private::ResetFileStateForTesting();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    gFoldersKnown = false;
    gAliasList.clear();
    gSavedAliases.clear();
    gPortableStorage = false;
    OS_Core::gLegacySandbox = false;
}

void RemovePrivateFolder()
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    if (gPrivateFolder.empty()) return;
    if (IsOwnPrivateFolder(gPrivateFolder)) OS_Core::Private::DeleteTree(gPrivateFolder.c_str());
    gPrivateFolder.clear();
}

}  // namespace Common

namespace OS_Core
{

void LocationAlias(char const* from, char const* to)
{
    Common::SetAlias(from, to);
}

// Appends the folder to the path in out; a result that does not fit leaves out empty (with a
// message), never a cut path.
static void Append(char* out, std::string const& folder)
{
    size_t have = strnlen(out, Common::kPathSize - 1);
    CopyWhole(out, std::string(out, have) + folder);
}

void GetSandboxFolder(char* out)
{
    ComputeFolders();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    Append(out, gSandboxFolder);
}

void GetCloudFolder(char* out)
{
    ComputeFolders();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    Append(out, gCloudFolder);
}

void GetHomeFolder(char* out)
{
    ComputeFolders();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    Append(out, gHomeFolder);
}

void GetAppStorageFolder(char* out)
{
    ComputeFolders();
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    Append(out, gPortableStorage ? PackageFolder() + "userdata/" : gAppStorage);
}

void GetTempFolder(char* out)
{
    CopyWhole(out, PrivateFolder());
}

namespace Private
{

std::vector<std::string> StorageFolders()
{
    char storage[Common::kPathSize] = {};
    GetAppStorageFolder(storage);
    std::vector<std::string> folders;
    if (storage[0]) folders.push_back(storage);
    // The cache folder as CacheFolder names it, without creating it (the legacy one lies in the
    // sandbox, inside the storage folder).
    if (!gLegacySandbox)
        folders.push_back(XdgFolder("XDG_CACHE_HOME", "/.cache") + AppNameOrDefault() + "/");
    return folders;
}

}  // namespace Private

void GetCacheFolder(char* out)
{
    if (gLegacySandbox)
    {
        Append(out, CacheFolder());
        return;
    }
    CopyWhole(out, CacheFolder());
}

void GetDesktopFolder(char* out)
{
    CopyWhole(out, Home() + "/Desktop/");
}

void GetFakeCloudFolder(char* out)
{
    out[0] = 0;
    GetAppStorageFolder(out);
    if (out[0]) Append(out, "FakeCloud/");
}

void SetPortableStorage(bool on)
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    gPortableStorage = on;
}

bool IsPortableStorage()
{
    std::lock_guard<std::recursive_mutex> hold(gPathLock);
    return gPortableStorage;
}

}  // namespace OS_Core
