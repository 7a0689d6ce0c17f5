// The engine's link to the platform layer: files, folders, paths, the fake cloud store,
// processes, threads, message boxes, HTTP transfers and the renderer's Z depth.
#include "platform/os_engine_files.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/zarn_links.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_http.h"
#include "platform/os_paths.h"

namespace
{

// The engine's buffers release their blocks with free(); the platform hands out new[] arrays.
char* ToMalloc(char* block, int size)
{
    // Null stays null, so a failed read remains distinct from an empty file, which yields a
    // one-byte block holding just the terminator.
    if (!block) return nullptr;
    // One byte more than the data is allocated for a closing zero that the reported size leaves
    // out: size 5 takes 6 bytes with the zero at index 5. A zero or negative size copies nothing.
    char* copy = static_cast<char*>(std::malloc(size > 0 ? size + 1 : 1));
    if (copy)
    {
        if (size > 0) std::memcpy(copy, block, size);
        copy[size > 0 ? size : 0] = 0;
    }
    // The source block is released even when malloc failed and null is returned, so the caller
    // must not touch it after this call.
    delete[] block;
    return copy;
}

// Turns the platform's new[] names into Strings added to out, deleting each array once copied. The
// pointers left in raw are dangling afterwards, so callers pass a local array and drop it.
void TakeNames(Array<char*>& raw, Array<String>& out)
{
    for (int i = 0; i < raw.Size(); ++i)
    {
        if (raw[i]) out.Add(String(raw[i]));
        delete[] raw[i];
    }
}

}  // namespace

namespace OS_Core
{

char* EngineLink::ReadFile(char const* path, int* size)
{
    // The length goes to a local first because ToMalloc needs it even when the caller passes no
    // size pointer.
    int n = 0;
    char* block = OS_Core::ReadFile(path, &n);
    if (size) *size = block ? n : 0;
    return ToMalloc(block, n);
}

char* EngineLink::ReadPartialFile(char const* path, int n)
{
    if (n <= 0) return nullptr;
    // The requested n is the block's length, not the file's: the platform reader leaves the tail
    // of a shorter file zero. A 3-byte file read with n = 8 gives 8 bytes, the last five zero,
    // plus the terminator.
    return ToMalloc(OS_Core::ReadPartialFile(path, n), n);
}

bool EngineLink::WriteFile(char const* path, char const* data, int length)
{
    return OS_Core::WriteFile(path, data, length);
}

void EngineLink::DeleteFile(char const* path)
{
    OS_Core::DeleteFile(path);
}

bool EngineLink::RenameFile(char const* from, char const* to)
{
    return OS_Core::RenameFile(from, to);
}

bool EngineLink::DoesFileExist(char const* path)
{
    return OS_Core::DoesFileExist(path);
}

bool EngineLink::IsDirectory(char const* path)
{
    return OS_Core::IsDirectory(path);
}

long long EngineLink::FileSize(char const* path)
{
    return OS_Core::FileSize(path);
}

void EngineLink::MakeDirectory(char const* path)
{
    OS_Core::MakeDirectory(path);
}

void EngineLink::DeleteDirectory(char const* path)
{
    OS_Core::DeleteDirectory(path);
}

void EngineLink::EnumDirectory(char const* path, Array<String>& out, bool foldersToo)
{
    Array<char*> raw;
    OS_Core::EnumDirectory(path, raw, foldersToo);
    TakeNames(raw, out);
}

String EngineLink::FixPath(char const* path)
{
    return Common::FixPath(path);
}

bool EngineLink::HasCloud()
{
    return OS_Core::HasCloud();
}

bool EngineLink::PutCloud(char const* key, void const* data, int length, bool now)
{
    return OS_Core::PutCloud(key, data, length, now);
}

bool EngineLink::GetCloud(char const* key, void** data, int* length)
{
    void* block = nullptr;
    int n = 0;
    bool ok = OS_Core::GetCloud(key, &block, &n);
    // A caller that passes no data pointer may still want the result or the length, so the block
    // is deleted here instead of being handed over.
    if (data)
        *data = ok ? ToMalloc(static_cast<char*>(block), n) : nullptr;
    else
        delete[] static_cast<char*>(block);
    if (length) *length = ok ? n : 0;
    return ok;
}

void EngineLink::DeleteCloud(char const* key)
{
    OS_Core::DeleteCloud(key);
}

void EngineLink::EnumCloud(Array<String>& out)
{
    Array<char*> raw;
    OS_Core::EnumCloud(raw);
    TakeNames(raw, out);
}

bool EngineLink::Execute(char const* command)
{
    return OS_Core::Execute(command);
}

void EngineLink::OpenURL(char const* url)
{
    OS_Core::OpenURL(url);
}

void EngineLink::Archive(char const* archive, Array<String>& files, char const* root,
                         float* progress)
{
    // These entries borrow the text of the Strings in files, so unlike the names TakeNames
    // receives, they are not deleted here.
    Array<char*> names;
    for (int i = 0; i < files.Size(); ++i) names.Add(files[i].c());
    OS_Core::Archive(archive, names, root, progress);
}

void EngineLink::UnArchive(char const* archive, char const* folder, float* progress)
{
    OS_Core::UnArchive(archive, folder, progress);
}

bool EngineLink::StartThread(void (*fn)(void*), void* arg)
{
    try
    {
        // The std::thread constructor throws when no thread can be started, and the catch turns
        // that into false; fn has not run then, so arg is still the caller's to clean up. A
        // detached thread cannot be joined, so arg must stay valid for as long as fn uses it.
        std::thread(fn, arg).detach();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

char const* EngineLink::AppName()
{
    char const* name = OS_Core::GetAppName();
    return name ? name : "";
}

int EngineLink::MessageBox(char const* title, char const* text, int kind)
{
    return OS_Core::MessageBox(title, text, kind);
}

bool EngineLink::Download(char const* url, char** data, int* size, float* progress)
{
    // Until Network_Core is started the base class handles the transfer. The qualified name
    // bypasses virtual dispatch; an unqualified call would come straight back to this method.
    if (!Network_Core::IsStarted()) return EnginePlatformLink::Download(url, data, size, progress);
    return Network_Core::Download(url, data, size, progress);
}

void EngineLink::DownloadAsync(char const* url, char** data, int* size, float* progress,
                               void (*done)(void*), void* user)
{
    // The callback and its user pointer go along to whichever side takes the transfer; done is not
    // called here.
    if (!Network_Core::IsStarted())
        return EnginePlatformLink::DownloadAsync(url, data, size, progress, done, user);
    Network_Core::DownloadA(url, data, size, progress, done, user);
}

bool EngineLink::Upload(char const* url, char** data, int* length, float* progress, char** reply,
                        int* replyLength)
{
    // The check is made on each call, so transfers move to Network_Core once it has started,
    // without installing the link again.
    if (!Network_Core::IsStarted())
        return EnginePlatformLink::Upload(url, data, length, progress, reply, replyLength);
    return Network_Core::Upload(url, data, length, progress, reply, replyLength);
}

bool EngineLink::UploadAsync(char const* url, char** data, int* length, float* progress,
                             char** reply, int* replyLength, void (*done)(void*), void* user)
{
    if (!Network_Core::IsStarted())
        return EnginePlatformLink::UploadAsync(url, data, length, progress, reply, replyLength,
                                               done, user);
    return Network_Core::UploadA(url, data, length, progress, reply, replyLength, done, user);
}

float EngineLink::ZDepth()
{
    return Graphics_Core::GetZDepth();
}

void InstallEngineLink()
{
    // Never destroyed: worker threads and static destructors may still ask the engine's link.
    static EngineLink* link = new EngineLink;
    // A repeated call passes the same object again, since the static is initialised only once.
    InstallEnginePlatformLink(link);
}

}  // namespace OS_Core
