// The engine's file seams over the platform layer.
#include "platform/os_engine_files.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/zarn_files.h"
#include "platform/os_core.h"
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

char* EngineReadFile(char const* path, int* size)
{
    int n = 0;
    char* block = OS_Core::ReadFile(path, &n);
    if (size) *size = block ? n : 0;
    return ToMalloc(block, n);
}

char* EngineReadPartialFile(char const* path, int n)
{
    if (n <= 0) return nullptr;
    return ToMalloc(OS_Core::ReadPartialFile(path, n), n);
}

void TakeNames(Array<char*>& raw, Array<String>& out)
{
    for (int i = 0; i < raw.Size(); ++i)
    {
        if (raw[i]) out.Add(String(raw[i]));
        delete[] raw[i];
    }
}

void EngineEnumDirectory(char const* path, Array<String>& out, bool foldersToo)
{
    Array<char*> raw;
    OS_Core::EnumDirectory(path, raw, foldersToo);
    TakeNames(raw, out);
}

String EngineFixPath(char const* path)
{
    return Common::FixPath(path);
}

bool EngineGetCloud(char const* key, void** data, int* length)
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

void EngineEnumCloud(Array<String>& out)
{
    Array<char*> raw;
    OS_Core::EnumCloud(raw);
    TakeNames(raw, out);
}

void EngineArchive(char const* archive, Array<String>& files, char const* root, float* progress)
{
    Array<char*> names;
    for (int i = 0; i < files.Size(); ++i) names.Add(files[i].c());
    OS_Core::Archive(archive, names, root, progress);
}

bool StartThread(void (*fn)(void*), void* arg)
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

}  // namespace

namespace OS_Core
{

void InstallEngineFileHooks()
{
    FileSystemServices services;
    services.readFile = EngineReadFile;
    services.readPartialFile = EngineReadPartialFile;
    services.writeFile = OS_Core::WriteFile;
    services.deleteFile = OS_Core::DeleteFile;
    services.renameFile = OS_Core::RenameFile;
    services.doesFileExist = OS_Core::DoesFileExist;
    services.isDirectory = OS_Core::IsDirectory;
    services.makeDirectory = OS_Core::MakeDirectory;
    services.deleteDirectory = OS_Core::DeleteDirectory;
    services.enumDirectory = EngineEnumDirectory;
    services.fixPath = EngineFixPath;
    services.hasCloud = OS_Core::HasCloud;
    services.putCloud = OS_Core::PutCloud;
    services.getCloud = EngineGetCloud;
    services.deleteCloud = OS_Core::DeleteCloud;
    services.enumCloud = EngineEnumCloud;
    services.execute = OS_Core::Execute;
    services.openURL = OS_Core::OpenURL;
    services.archive = EngineArchive;
    services.unArchive = OS_Core::UnArchive;
    services.thread = StartThread;
    services.sleep = OS_Core::Sleep;
    services.appName = OS_Core::GetAppName;
    SetFileSystemServices(&services);
}

}  // namespace OS_Core
