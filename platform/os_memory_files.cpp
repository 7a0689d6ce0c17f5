// The player's storage kept in memory: while on (KeepStorageInMemory), the files under the
// writable storage folders live in a table of this process and nothing of them reaches the disk.
// A file named by its file-system path rather than a program path ("sandbox://...") that the
// table does not hold is read from the disk (os_files.cpp): the verifier opens a player's own
// recording that way.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"

namespace
{

struct MemoryStorage
{
    std::mutex lock;
    bool on = false;
    // Resolved folders (each ending in '/') whose files live in memory, for the application name
    // they were resolved under (the folders are named after it).
    std::vector<std::string> roots;
    std::string rootsName;
    // Resolved path -> the file's bytes.
    std::map<std::string, std::string> files;
};

MemoryStorage& Storage()
{
    static MemoryStorage* storage = new MemoryStorage;  // used until the last exit handler
    return *storage;
}

std::string AsFolder(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Whether the resolved path lies in the storage kept in memory. The folders are resolved anew
// when the application's name has changed since (it names them). A path without the name (before
// the application has named itself) lies in none.
bool UnderRoot(std::string const& resolved)
{
    MemoryStorage& storage = Storage();
    std::string name;
    {
        std::lock_guard<std::mutex> hold(storage.lock);
        if (!storage.on) return false;
        name = OS_Core::Private::AppName();
        if (name.empty()) return false;
        if (name != storage.rootsName || storage.roots.empty())
        {
            storage.rootsName = name;
            storage.roots.clear();
        }
        else
        {
            for (std::string const& root : storage.roots)
                if (resolved.compare(0, root.size(), root) == 0 || resolved + "/" == root)
                    return true;
            return false;
        }
    }
    std::vector<std::string> roots;
    for (std::string const& folder : OS_Core::Private::StorageFolders())
        roots.push_back(AsFolder(folder));
    bool under = false;
    for (std::string const& root : roots)
        if (resolved.compare(0, root.size(), root) == 0 || resolved + "/" == root) under = true;
    std::lock_guard<std::mutex> hold(storage.lock);
    if (storage.rootsName == name) storage.roots = std::move(roots);
    return under;
}

}  // namespace

namespace OS_Core
{

void KeepStorageInMemory(bool on)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    storage.on = on;
    storage.roots.clear();
    if (!on) storage.files.clear();
}

bool IsStorageInMemory()
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    return storage.on;
}

namespace Private
{

bool IsInMemory(std::string const& resolved)
{
    return UnderRoot(resolved);
}

bool MemoryRead(std::string const& resolved, std::string& data)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    auto found = storage.files.find(resolved);
    if (found == storage.files.end()) return false;
    data = found->second;
    return true;
}

char* MemoryReadBuffer(std::string const& resolved, int* size)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    auto found = storage.files.find(resolved);
    if (found == storage.files.end()) return nullptr;
    std::string const& data = found->second;
    char* buffer = new char[data.size() ? data.size() : 1];
    std::memcpy(buffer, data.data(), data.size());
    if (size) *size = static_cast<int>(data.size());
    return buffer;
}

void MemoryWrite(std::string const& resolved, char const* data, size_t length)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    storage.files[resolved].assign(data ? data : "", data ? length : 0);
}

void MemoryAppend(std::string const& resolved, std::string const& text)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    storage.files[resolved] += text;
}

bool MemoryRemove(std::string const& resolved)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    return storage.files.erase(resolved) > 0;
}

bool MemoryRename(std::string const& from, std::string const& to)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    auto found = storage.files.find(from);
    if (found == storage.files.end()) return false;
    std::string data = std::move(found->second);
    storage.files.erase(found);
    storage.files[to] = std::move(data);
    return true;
}

long long MemoryFileSize(std::string const& resolved)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    auto found = storage.files.find(resolved);
    return found == storage.files.end() ? -1 : static_cast<long long>(found->second.size());
}

bool MemoryIsFolder(std::string const& resolved)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    std::string folder = AsFolder(resolved);
    for (std::string const& root : storage.roots)
        if (root == folder) return true;
    auto next = storage.files.lower_bound(folder);
    return next != storage.files.end() && next->first.compare(0, folder.size(), folder) == 0;
}

void MemoryRemoveFolder(std::string const& resolved)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    std::string folder = AsFolder(resolved);
    auto first = storage.files.lower_bound(folder);
    auto last = first;
    while (last != storage.files.end() && last->first.compare(0, folder.size(), folder) == 0)
        ++last;
    storage.files.erase(first, last);
}

std::vector<std::string> MemoryList(std::string const& resolved, bool foldersToo)
{
    MemoryStorage& storage = Storage();
    std::lock_guard<std::mutex> hold(storage.lock);
    std::string folder = AsFolder(resolved);
    std::vector<std::string> names;
    for (auto it = storage.files.lower_bound(folder);
         it != storage.files.end() && it->first.compare(0, folder.size(), folder) == 0; ++it)
    {
        std::string rest = it->first.substr(folder.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos)
            names.push_back(rest);
        else if (foldersToo)
        {
            std::string marked = "::" + rest.substr(0, slash);
            if (names.empty() || names.back() != marked) names.push_back(marked);
        }
    }
    return names;
}

}  // namespace Private

}  // namespace OS_Core
