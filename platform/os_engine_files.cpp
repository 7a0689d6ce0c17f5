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
    if (!block) return nullptr;
    char* copy = static_cast<char*>(std::malloc(size > 0 ? size + 1 : 1));
    if (copy)
    {
        if (size > 0) std::memcpy(copy, block, size);
        copy[size > 0 ? size : 0] = 0;
    }
    delete[] block;
    return copy;
}

void TakeNames(Array<char*>& raw, Array<String>& out)
{
    for (int i = 0; i < raw.Size(); ++i)
    {
        if (raw[i]) out.Add(String(raw[i]));
        delete[] raw[i];
    }
}

class PlatformEngineLink : public EnginePlatformLink
{
public:
    char* ReadFile(char const* path, int* size) override
    {
        int n = 0;
        char* block = OS_Core::ReadFile(path, &n);
        if (size) *size = block ? n : 0;
        return ToMalloc(block, n);
    }

    char* ReadPartialFile(char const* path, int n) override
    {
        if (n <= 0) return nullptr;
        return ToMalloc(OS_Core::ReadPartialFile(path, n), n);
    }

    bool WriteFile(char const* path, char const* data, int length) override
    {
        return OS_Core::WriteFile(path, data, length);
    }
    void DeleteFile(char const* path) override { OS_Core::DeleteFile(path); }
    bool RenameFile(char const* from, char const* to) override
    {
        return OS_Core::RenameFile(from, to);
    }
    bool DoesFileExist(char const* path) override { return OS_Core::DoesFileExist(path); }
    bool IsDirectory(char const* path) override { return OS_Core::IsDirectory(path); }
    void MakeDirectory(char const* path) override { OS_Core::MakeDirectory(path); }
    void DeleteDirectory(char const* path) override { OS_Core::DeleteDirectory(path); }

    void EnumDirectory(char const* path, Array<String>& out, bool foldersToo) override
    {
        Array<char*> raw;
        OS_Core::EnumDirectory(path, raw, foldersToo);
        TakeNames(raw, out);
    }

    String FixPath(char const* path) override { return Common::FixPath(path); }

    bool HasCloud() override { return OS_Core::HasCloud(); }
    bool PutCloud(char const* key, void const* data, int length, bool now) override
    {
        return OS_Core::PutCloud(key, data, length, now);
    }

    bool GetCloud(char const* key, void** data, int* length) override
    {
        void* block = nullptr;
        int n = 0;
        bool ok = OS_Core::GetCloud(key, &block, &n);
        if (data)
            *data = ok ? ToMalloc(static_cast<char*>(block), n) : nullptr;
        else
            delete[] static_cast<char*>(block);
        if (length) *length = ok ? n : 0;
        return ok;
    }

    void DeleteCloud(char const* key) override { OS_Core::DeleteCloud(key); }

    void EnumCloud(Array<String>& out) override
    {
        Array<char*> raw;
        OS_Core::EnumCloud(raw);
        TakeNames(raw, out);
    }

    bool Execute(char const* command) override { return OS_Core::Execute(command); }
    void OpenURL(char const* url) override { OS_Core::OpenURL(url); }

    void Archive(char const* archive, Array<String>& files, char const* root,
                 float* progress) override
    {
        Array<char*> names;
        for (int i = 0; i < files.Size(); ++i) names.Add(files[i].c());
        OS_Core::Archive(archive, names, root, progress);
    }

    void UnArchive(char const* archive, char const* folder, float* progress) override
    {
        OS_Core::UnArchive(archive, folder, progress);
    }

    bool StartThread(void (*fn)(void*), void* arg) override
    {
        try
        {
            std::thread(fn, arg).detach();
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    char const* AppName() override
    {
        char const* name = OS_Core::GetAppName();
        return name ? name : "";
    }

    int MessageBox(char const* title, char const* text, int kind) override
    {
        return OS_Core::MessageBox(title, text, kind);
    }

    // Until the HTTP layer is started, transfers fail at once, as without a platform.
    bool Download(char const* url, char** data, int* size, float* progress) override
    {
        if (!Network_Core::IsStarted())
            return EnginePlatformLink::Download(url, data, size, progress);
        return Network_Core::Download(url, data, size, progress);
    }

    void DownloadAsync(char const* url, char** data, int* size, float* progress,
                       void (*done)(void*), void* user) override
    {
        if (!Network_Core::IsStarted())
            return EnginePlatformLink::DownloadAsync(url, data, size, progress, done, user);
        Network_Core::DownloadA(url, data, size, progress, done, user);
    }

    bool Upload(char const* url, char** data, int* length, float* progress, char** reply,
                int* replyLength) override
    {
        if (!Network_Core::IsStarted())
            return EnginePlatformLink::Upload(url, data, length, progress, reply, replyLength);
        return Network_Core::Upload(url, data, length, progress, reply, replyLength);
    }

    bool UploadAsync(char const* url, char** data, int* length, float* progress, char** reply,
                     int* replyLength, void (*done)(void*), void* user) override
    {
        if (!Network_Core::IsStarted())
            return EnginePlatformLink::UploadAsync(url, data, length, progress, reply,
                                                   replyLength, done, user);
        return Network_Core::UploadA(url, data, length, progress, reply, replyLength, done,
                                     user);
    }

    float ZDepth() override { return Graphics_Core::GetZDepth(); }
};

}  // namespace

namespace OS_Core
{

void InstallEngineLink()
{
    // Never destroyed: worker threads and static destructors may still ask the engine's link.
    static PlatformEngineLink* link = new PlatformEngineLink;
    InstallEnginePlatformLink(link);
}

}  // namespace OS_Core
