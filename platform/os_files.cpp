// Files, folders and the fake cloud store, all on program paths.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_string_std.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"

namespace
{

// The resolved path, or "" (which names nothing, so every operation fails or does nothing) when
// it would not fit in the path size: cutting it could name another file. The refusal is said.
std::string Resolve(char const* path)
{
    std::string resolved = OS_Core::Private::ResolveUncut(path);
    if (resolved.size() > static_cast<size_t>(Common::kPathSize - 1))
    {
        gConsole.Out("path of %d characters is too long (at most %d): %s...",
                     static_cast<int>(resolved.size()), Common::kPathSize - 1,
                     resolved.substr(0, 64).c_str());
        return "";
    }
    return resolved;
}

// Whether a read of path (resolved) goes to the storage kept in memory. A file named by its
// file-system path (no "prefix://") that the memory does not hold is read from the disk: the
// headless verifier opens a player's own recording by its path. A program path
// ("sandbox://settings.txt") never reaches the disk while the storage is in memory, and no write
// ever does.
bool ReadsMemory(char const* path, std::string const& resolved)
{
    if (!OS_Core::Private::IsInMemory(resolved)) return false;
    if (path && std::strstr(path, "://")) return true;
    return OS_Core::Private::MemoryFileSize(resolved) >= 0 ||
           OS_Core::Private::MemoryIsFolder(resolved);
}

// Opens a file to read without ever blocking: a named pipe would otherwise wait for a writer
// for ever, and a device could hand out endless bytes. Anything but a regular file is refused
// (with a message naming it); -1 then, or when it cannot be opened.
int OpenRegularToRead(char const* resolved)
{
    int fd = open(resolved, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode))
    {
        // A folder is simply not a file to read; anything else is worth a line.
        if (known && !S_ISDIR(info.st_mode))
            gConsole.Out("unable to read file %s: not a regular file", resolved);
        close(fd);
        return -1;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads the whole descriptor; false on a read error or a size beyond int32. The bytes are read
// straight into the string, with room for the file's size as it stands and one byte more, so
// that the end is seen without growing it (the file may still change: the room grows then).
bool ReadAll(int fd, std::string& data)
{
    size_t have = data.size();
    size_t room = 65536;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        info.st_size < INT_MAX)
        room = static_cast<size_t>(info.st_size) + 1;
    data.resize(have + room);
    for (;;)
    {
        if (have == data.size()) data.resize(have + 65536);
        ssize_t got = read(fd, data.data() + have, data.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
        {
            data.resize(have);
            return got == 0;
        }
        have += static_cast<size_t>(got);
        if (have > static_cast<size_t>(INT_MAX))
        {
            data.resize(have);
            return false;
        }
    }
}

bool WriteAll(int fd, char const* data, size_t length)
{
    while (length > 0)
    {
        ssize_t put = write(fd, data, length);
        if (put < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

// The process's file-creation mask, read once without changing it for other threads.
mode_t CreationMode()
{
    static mode_t const mode = [] {
        mode_t mask = 022;
        if (FILE* status = std::fopen("/proc/self/status", "r"))
        {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::strncmp(line, "Umask:", 6) == 0)
                    mask = static_cast<mode_t>(std::strtol(line + 6, nullptr, 8));
            std::fclose(status);
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Path components of a resolved path: true when one of them is "..".
bool HasParentStep(std::string const& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool IsRefusedFolderPath(std::string const& path)
{
    if (path.size() < 2 || path[0] == '.') return true;
    if ((path.size() == 2 || path.size() == 3) && path[1] == ':') return true;
    return false;
}

bool IsHome(std::string const& path)
{
    return strcasecmp(path.c_str(), "HOME") == 0 || strcasecmp(path.c_str(), "HOME/") == 0;
}

// Deletes everything inside the open folder dirFd; depth bounds the descent.
constexpr int kMaxDepth = 128;

bool DeleteContents(int dirFd, int depth)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir)
    {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir))
    {
        char const* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info;
        if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            if (depth >= kMaxDepth)
            {
                ok = false;
                continue;
            }
            int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !DeleteContents(child, depth + 1))
            {
                ok = false;
                continue;
            }
            if (unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0) ok = false;
        }
        else if (unlinkat(dirfd(dir), name, 0) != 0)
            ok = false;
    }
    closedir(dir);
    return ok;
}

std::string FakeCloudFolder()
{
    char folder[Common::kPathSize];
    OS_Core::GetFakeCloudFolder(folder);
    return folder;
}

std::string CloudRecordPath(char const* key)
{
    std::string folder = FakeCloudFolder();
    if (folder.empty()) return "";  // refused as too long: a bare name would land elsewhere
    String name = OS_Core::CloudRecordName(key);
    // "." and ".." would name the store's folder or its parent, not a record.
    if (name == "." || name == "..") return "";
    std::string path = folder + name.c();
    if (path.size() > static_cast<size_t>(Common::kPathSize - 1)) return "";
    return path;
}

std::atomic<bool> gSecureLogChecked{false};
std::mutex gCloudLock;
int gCloudEmpty = -1;  // -1 until the first IsCloudEmpty

}  // namespace

namespace OS_Core
{

namespace Private
{

bool DeleteTree(char const* resolved)
{
    std::string path = resolved;
    if (IsInMemory(path))
    {
        MemoryRemoveFolder(path);
        return true;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DeleteContents(fd, 0);
    rmdir(path.c_str());
    return true;
}

void ResetFileStateForTesting()
{
    gSecureLogChecked = false;
    std::lock_guard<std::mutex> hold(gCloudLock);
    gCloudEmpty = -1;
}

}  // namespace Private

namespace
{

// A file's bytes in a buffer of new[] (one byte for an empty file), its size in *size.
char* NewFileBuffer(std::string const& data, int* size)
{
    char* buffer = new char[data.size() ? data.size() : 1];
    std::memcpy(buffer, data.data(), data.size());
    if (size) *size = static_cast<int>(data.size());
    return buffer;
}

// Reads a resolved path from the disk, whatever the in-memory store holds.
char* ReadFromDisk(char const* resolved, int* size)
{
    if (size) *size = 0;
    int fd = OpenRegularToRead(resolved);
    if (fd < 0) return nullptr;
    std::string data;
    bool ok = ReadAll(fd, data);
    close(fd);
    if (!ok) return nullptr;
    return NewFileBuffer(data, size);
}

}  // namespace

char* ReadFile(char const* path, int* size)
{
    std::string resolved = Resolve(path);
    if (!resolved.empty() && !ReadsMemory(path, resolved) && Private::IsInMemory(resolved))
        return ReadFromDisk(resolved.c_str(), size);
    return Private::ReadResolved(resolved.c_str(), size);
}

namespace Private
{

char* ReadResolved(char const* resolved, int* size)
{
    if (size) *size = 0;
    errno = 0;
    if (!IsInMemory(resolved)) return ReadFromDisk(resolved, size);
    return MemoryReadBuffer(resolved, size);
}

}  // namespace Private

int OpenFileToRead(char const* path)
{
    std::string resolved = Resolve(path);
    if (resolved.empty() || ReadsMemory(path, resolved)) return -1;
    return OpenRegularToRead(resolved.c_str());
}

char* ReadPartialFile(char const* path, int n)
{
    std::string resolved = Resolve(path);
    if (ReadsMemory(path, resolved))
    {
        std::string data;
        if (n < 0 || !Private::MemoryRead(resolved, data))
        {
            gConsole.Out("unable to read file %s", resolved.c_str());
            return nullptr;
        }
        char* buffer = new char[n ? n : 1]();
        std::memcpy(buffer, data.data(), std::min(data.size(), static_cast<size_t>(n)));
        return buffer;
    }
    int fd = OpenRegularToRead(resolved.c_str());
    if (fd < 0 || n < 0)
    {
        if (fd >= 0) close(fd);
        gConsole.Out("unable to read file %s", resolved.c_str());
        return nullptr;
    }
    char* buffer = new char[n ? n : 1]();
    int have = 0;
    while (have < n)
    {
        ssize_t got = read(fd, buffer + have, static_cast<size_t>(n - have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<int>(got);
    }
    close(fd);
    return buffer;
}

bool WriteFile(char const* path, char const* data, int length)
{
    return Private::WriteResolved(Resolve(path).c_str(), data, length);
}

namespace Private
{

bool WriteResolved(char const* resolved, char const* data, int length)
{
    std::string target = resolved;
    if (target.empty())
    {
        gConsole.Out("unable to open file %s", resolved);
        return false;
    }
    if (length < 0 || (length > 0 && !data))
    {
        gConsole.Out("unable to open file %s", target.c_str());
        return false;
    }
    if (IsInMemory(target))
    {
        if (target.back() == '/') return false;
        MemoryWrite(target, data, static_cast<size_t>(length));
        return true;
    }
    MakeFolders(target);
    // A symbolic link is followed, as editors do: the new file is written beside the file the
    // link names and renamed over that file, so the link stays and goes on naming the saved
    // file. A link that names nothing is refused rather than replaced.
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        char* real = realpath(target.c_str(), nullptr);
        if (!real)
        {
            gConsole.Out("unable to write file %s: it is a link to nothing that can be written",
                         target.c_str());
            return false;
        }
        target = real;
        std::free(real);
    }
    if (!target.empty() && target.back() == '/')
    {
        gConsole.Out("unable to create file %s with error %d", target.c_str(), EISDIR);
        return false;
    }
    // Only a regular file is ever replaced: a device, a named pipe, a socket or a folder under
    // the name is left as it is.
    if (lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    {
        gConsole.Out("unable to write file %s: it exists and is not a regular file",
                     target.c_str());
        return false;
    }
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back(0);
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
    {
        gConsole.Out("unable to create file %s with error %d", target.c_str(), errno);
        return false;
    }
    // The new file keeps the old one's permissions, or gets those a plain create would give.
    struct stat old;
    mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : CreationMode();
    fchmod(fd, mode);
    bool ok = WriteAll(fd, data, static_cast<size_t>(length)) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(pattern.data(), target.c_str()) == 0;
    if (!ok)
    {
        int error = errno;
        unlink(pattern.data());
        gConsole.Out("unable to open file %s", target.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace Private

void DeleteFile(char const* path)
{
    std::string resolved = Resolve(path);
    if (Private::IsInMemory(resolved))
        Private::MemoryRemove(resolved);
    else
        std::remove(resolved.c_str());
}

bool RenameFile(char const* from, char const* to)
{
    std::string source = Resolve(from);
    std::string target = Resolve(to);
    bool sourceInMemory = Private::IsInMemory(source);
    if (sourceInMemory != Private::IsInMemory(target)) return false;
    if (sourceInMemory) return Private::MemoryRename(source, target);
    return std::rename(source.c_str(), target.c_str()) == 0;
}

bool DoesFileExist(char const* path)
{
    std::string resolved = Resolve(path);
    if (ReadsMemory(path, resolved)) return Private::MemoryFileSize(resolved) >= 0;
    struct stat info;
    return stat(resolved.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsDirectory(char const* path)
{
    std::string resolved = Resolve(path);
    if (ReadsMemory(path, resolved)) return Private::MemoryIsFolder(resolved);
    struct stat info;
    return stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int KeepFileToOwner(char const* path)
{
    std::string resolved = Resolve(path);
    if (Private::IsInMemory(resolved)) return Private::MemoryFileSize(resolved) >= 0 ? 0 : -1;
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    if ((info.st_mode & 07777 & ~mode_t(0600)) == 0) return 0;
    return chmod(resolved.c_str(), 0600) == 0 ? 1 : -1;
}

long long FileSize(char const* path)
{
    std::string resolved = Resolve(path);
    if (ReadsMemory(path, resolved)) return Private::MemoryFileSize(resolved);
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

void SecureLog(char const* path, char const* line)
{
    std::string file = Resolve(path);
    if (file.empty()) return;
    std::string text = line ? line : "";
    if (Private::IsInMemory(file))
    {
        Private::MemoryAppend(file, text + "\r\n");
        return;
    }
    struct stat info;
    bool exists = stat(file.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
    {
        gConsole.Out("unable to write file %s: it exists and is not a regular file", file.c_str());
        return;
    }
    bool firstCall = !gSecureLogChecked.exchange(true);
    std::string header;
    if (!exists)
        header = "*** Previous SecureLog did not exist, created new ***\r\n";
    else if (firstCall && info.st_size > 64000)
    {
        std::string backup = file + "_backup";
        std::remove(backup.c_str());
        std::rename(file.c_str(), backup.c_str());
        header = "*** Previous SecureLog was too big, created new ***\r\n";
    }
    Private::MakeFolders(file);
    FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) return;
    std::fputs(header.c_str(), out);
    std::fputs(text.c_str(), out);
    std::fputs("\r\n", out);
    std::fclose(out);
}

void MakeDirectory(char const* path)
{
    Private::MakeFolders(Resolve(path));
}

void Private::MakeFolders(std::string const& resolved)
{
    // Folders in memory exist while a file lies in them.
    if (IsInMemory(resolved)) return;
    mode_t const mode = 0777;
    if (resolved.find('/') == std::string::npos)
    {
        if (!resolved.empty()) mkdir(resolved.c_str(), mode);
        return;
    }
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        if (resolved[i] != '/' || i == 0) continue;
        std::string part = resolved.substr(0, i);
        struct stat info;
        if (stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            gConsole.Out("failed to make dir %s", part.c_str());
    }
}

void DeleteDirectory(char const* path)
{
    std::string given = path ? path : "";
    std::string resolved = Resolve(given.c_str());
    if (IsRefusedFolderPath(resolved) || IsHome(resolved)) return;
    // Never leave the folder that was named: no ".." step anywhere, and a path without a prefix
    // must be relative (a prefix's own folder may of course be absolute).
    if (HasParentStep(given) || HasParentStep(resolved)) return;
    bool prefixed = given.find("://") != std::string::npos;
    if (!prefixed && !given.empty() && (given[0] == '/' || given[0] == '\\')) return;
    if (given.rfind("content://", 0) == 0 || given.rfind("intent://", 0) == 0) return;
    Private::DeleteTree(resolved.c_str());
}

void EnumDirectory(char const* path, Array<char*>& names, bool foldersToo)
{
    std::string folder = Resolve(path);
    if (IsRefusedFolderPath(folder)) return;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    if (Private::IsInMemory(folder))
    {
        for (std::string const& name : Private::MemoryList(folder, foldersToo))
            names.Add(QuickString(name.c_str()));
        return;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir))
    {
        char const* name = entry->d_name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isFolder =
                fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
        {
            if (!foldersToo || name[0] == '.') continue;
            std::string marked = std::string("::") + name;
            names.Add(QuickString(marked.c_str()));
        }
        else
            names.Add(QuickString(name));
    }
    closedir(dir);
}

bool HasCloud()
{
    return true;
}
int GetCloudStatus()
{
    return 1;
}

String CloudRecordName(char const* key)
{
    std::string name;
    char const* text = key ? key : "";
    for (size_t i = 0; text[i]; ++i)
    {
        char c = text[i];
        bool separator = c == '/' || c == '\\';
        if (separator && i > 0 && text[i - 1] == c) continue;
        name += separator ? '~' : c;
    }
    return FromStdString(name);
}

bool PutCloud(char const* key, void const* data, int length, bool now)
{
    std::string folder = FakeCloudFolder();
    Private::MakeFolders(folder);
    std::string record = CloudRecordPath(key);
    if (record.empty()) return false;
    return Private::WriteResolved(record.c_str(), static_cast<char const*>(data), length);
}

bool GetCloud(char const* key, void** data, int* length)
{
    if (data) *data = nullptr;
    if (length) *length = 0;
    std::string folder = FakeCloudFolder();
    Private::MakeFolders(folder);
    std::string record = CloudRecordPath(key);
    if (record.empty()) return false;
    int size = 0;
    char* buffer = Private::ReadResolved(record.c_str(), &size);
    if (!buffer || size < 1)
    {
        delete[] buffer;
        return false;
    }
    if (data)
        *data = buffer;
    else
        delete[] buffer;
    if (length) *length = size;
    return true;
}

void DeleteCloud(char const* key)
{
    std::string folder = FakeCloudFolder();
    if (key && std::strcmp(key, "*.*") == 0)
    {
        Private::DeleteTree(folder.c_str());
        return;
    }
    if (!key || !*key)
    {
        Private::DeleteTree(folder.c_str());
        return;
    }
    std::string record = CloudRecordPath(key);
    if (record.empty()) return;
    if (Private::IsInMemory(record))
        Private::MemoryRemove(record);
    else
        std::remove(record.c_str());
}

bool IsCloudEmpty()
{
    std::lock_guard<std::mutex> hold(gCloudLock);
    if (gCloudEmpty < 0)
    {
        Array<char*> names;
        EnumCloud(names);
        gCloudEmpty = names.Size() == 0 ? 1 : 0;
        for (int i = 0; i < names.Size(); ++i) delete[] names[i];
    }
    return gCloudEmpty == 1;
}

void EnumCloud(Array<char*>& names)
{
    std::string folder = FakeCloudFolder();
    if (Private::IsInMemory(folder))
    {
        int index = 0;
        for (std::string const& name : Private::MemoryList(folder, false))
            names[index++] = QuickString(name.c_str());
        return;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    int index = 0;
    while (dirent* entry = readdir(dir))
    {
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) continue;
        names[index++] = QuickString(entry->d_name);
    }
    closedir(dir);
}

void Archive(char const*, Array<char*>&, char const*, float*) {}
void UnArchive(char const*, char const*, float*) {}

char* CloudKeyEncode(char const* key, char)
{
    return QuickString(key ? key : "");
}
char* CloudKeyUnencode(char const* key, char)
{
    return QuickString(key ? key : "");
}

}  // namespace OS_Core

char* QuickString(char const* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// _filelength and _doespathexist keep their historical spelling, by which callers know them.
// Names with a leading underscore at global scope are reserved to the compiler in C++; these two
// are the only ones the program keeps, and no other name takes that form.
long _filelength(FILE* file)
{
    if (!file) return 0;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

bool _doespathexist(char const* path)
{
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
