// Everything the engine may ask of the layers above it, in one place.
//
// The engine is the lowest layer: it never includes a higher layer's header. Where it needs
// the platform (files, folders, paths, the cloud store, processes, threads, message boxes,
// HTTP transfers, the renderer's Z depth) or the application (whether one exists, its
// settings and marks, its background list, its clocks and page) it asks through one of the
// two links below.
//
// Each base class is the null implementation: it stands for "that layer is not there". It
// answers "no", nothing or an empty value, and where that silence would lose data (a file
// that would not be written, an archive that would not be made, a download that would never
// run) it prints one console line naming the missing layer and the operation.
//
// The higher layer installs its link once at start-up with one call and keeps ownership of
// the object; installing null puts the null link back. Tests install fakes the same way. The
// installed pointer is read from any thread (cloud-save senders, transfer workers), so install
// before other threads start and keep the object alive until it is replaced.
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

class BufferDownloader;
struct AppPage;
namespace CloudQueue
{
class CloudQueue;
}

// ---------------------------------------------------------------------------------------------
// The platform layer
// ---------------------------------------------------------------------------------------------
class EnginePlatformLink
{
public:
    virtual ~EnginePlatformLink() = default;

    // --- Files and folders (prefixed paths such as "sandbox://" or operating-system paths) ---

    // The whole file in a block from the C allocator (released with free) and its size; null
    // and 0 when it cannot be read. An empty file gives a non-null block and 0.
    virtual char* ReadFile(char const* path, int* size);
    // The first n bytes in a block from the C allocator (a shorter file leaves the tail zero);
    // null on failure.
    virtual char* ReadPartialFile(char const* path, int n);
    // Replaces the file through a temporary file renamed into place, creating missing folders.
    // The null link writes nothing, says so and answers false.
    virtual bool WriteFile(char const* path, char const* data, int length);
    virtual void DeleteFile(char const* path);
    virtual bool RenameFile(char const* from, char const* to);
    virtual bool DoesFileExist(char const* path);
    virtual bool IsDirectory(char const* path);
    // The size of a regular file in bytes; -1 when there is none.
    virtual long long FileSize(char const* path);
    // Creates every folder before the last '/' (the whole path when it has none).
    virtual void MakeDirectory(char const* path);
    virtual void DeleteDirectory(char const* path);
    // Appends the raw entries: file names, and with foldersToo "::" + folder name.
    virtual void EnumDirectory(char const* path, Array<String>& out, bool foldersToo);
    // The operating-system path of a prefixed path; empty when it cannot be resolved. The null
    // link resolves no prefix and takes any other path as an operating-system path already.
    virtual String FixPath(char const* path);

    // --- The cloud store ---
    virtual bool HasCloud();
    // The null link stores nothing, says so and answers false.
    virtual bool PutCloud(char const* key, void const* data, int length, bool now);
    // The key's block from the C allocator and its length; false when there is none.
    virtual bool GetCloud(char const* key, void** data, int* length);
    virtual void DeleteCloud(char const* key);
    virtual void EnumCloud(Array<String>& out);

    // --- Processes ---
    // Runs a program with its arguments (never through a shell); true for exit status 0.
    virtual bool Execute(char const* command);
    // Hands an http or https address to the desktop's opener as one argument.
    virtual void OpenURL(char const* url);
    // Packs the files (paths under root) into the archive; unpacks an archive into a folder.
    // The null link makes or unpacks nothing and says so.
    virtual void Archive(char const* archive, Array<String>& files, char const* root,
                         float* progress);
    virtual void UnArchive(char const* archive, char const* folder, float* progress);

    // --- Threads ---
    // Starts a detached thread running fn(arg); false when none could be started (fn has then
    // not run). The null link starts none.
    virtual bool StartThread(void (*fn)(void*), void* arg);
    // The name the application handed to the platform; "" for none.
    virtual char const* AppName();

    // --- Message boxes ---
    // Shows a message box (title and text shown as data; kind 0 is an information box) and
    // returns once it is closed. The null link writes the title, ": ", the text and a line
    // break to standard error.
    virtual int MessageBox(char const* title, char const* text, int kind);

    // --- HTTP transfers ---
    // Blocking GET: on success a block from the C allocator (zero byte after it) and its
    // length; null and 0 when nothing arrived. The null link receives nothing.
    virtual bool Download(char const* url, char** data, int* size, float* progress);
    // The same on a worker thread, then done(user) on that thread. The null link receives
    // nothing and calls done(user) at once.
    virtual void DownloadAsync(char const* url, char** data, int* size, float* progress,
                               void (*done)(void*), void* user);
    // Blocking multipart POST of *length bytes at *data; the answer as for Download.
    virtual bool Upload(char const* url, char** data, int* length, float* progress, char** reply,
                        int* replyLength);
    // The same on a worker thread, then done(user) on that thread.
    virtual bool UploadAsync(char const* url, char** data, int* length, float* progress,
                             char** reply, int* replyLength, void (*done)(void*), void* user);

    // --- Drawing ---
    // The renderer's Z depth, read by Matrix::Perspective(); 0 without a renderer.
    virtual float ZDepth();
};

// The installed platform link, or the null one.
EnginePlatformLink& EnginePlatform();
// True while a platform link other than the null one is installed.
bool HasEnginePlatform();
void InstallEnginePlatformLink(EnginePlatformLink* link);

// ---------------------------------------------------------------------------------------------
// The application framework
// ---------------------------------------------------------------------------------------------
class EngineAppLink
{
public:
    virtual ~EngineAppLink() = default;

    // An application object exists.
    virtual bool Exists();
    // True while it exists and has not begun to quit. Transfer completions on worker threads
    // ask it: a transfer that ends while it is false is not finished.
    virtual bool IsRunning();
    // Its "AutoCloud" setting.
    virtual bool AutoCloud();
    // The mark its final shutdown sets after the last save.
    virtual bool Stopped();
    // It reports a cloud store.
    virtual bool HasCloud();
    // The name used for the automatic cloud location test (the null link: the name itself).
    virtual String StorageLocation(String const& name);
    // The cloud key of a file name (the null link: the name itself).
    virtual String CloudKey(String const& name);

    // The application's background list, updated once per application update. The cloud-save
    // queue belongs to the engine (its sender deletes it): the list only carries it. A
    // downloader handed over belongs to the list from then on; the null link cannot run it,
    // so it says so and deletes it.
    virtual void AddCloudQueue(CloudQueue::CloudQueue* queue);
    virtual void RemoveCloudQueue(CloudQueue::CloudQueue* queue);
    virtual void AddDownloader(BufferDownloader* downloader);

    // The millisecond tick (the platform tick as a signed 32-bit integer that wraps) and the
    // number of updates run; 0 without an application.
    virtual int32_t Tick();
    virtual int32_t UpdateCount();
    // The page size and letterbox margins; false (page untouched) without an application.
    virtual bool GetPage(AppPage& page);
    // The sort key of an application object (Object, above the engine) at this address, read by
    // the engine's object sorts; 0 without an application, which leaves their order unchanged.
    virtual int ObjectSortKey(void const* object);
};

// The installed application link, or the null one.
EngineAppLink& EngineApp();
void InstallEngineAppLink(EngineAppLink* link);
