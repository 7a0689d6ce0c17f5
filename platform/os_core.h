// OS_Core: the platform layer's free functions over file-static state.
//
// Everything the program asks of the operating system goes through here: threads and recursive
// locks handed out as integer handles, the clock and the local calendar, console output and the
// fatal-error exit, the log files, the string query interface, files and folders under program
// paths (resolved by Common::FixPath, platform/os_paths.h), the fake cloud store and the OS
// message queue. The window, renderer, input and sound cores add their own parts beside these.
//
// Buffers handed out (file contents, names) are new[] arrays that the caller delete[]s.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/zarn_array.h"
#include "engine/zarn_console.h"
#include "engine/zarn_string.h"

namespace OS_Core
{

// ---------------------------------------------------------------------------------------------
// Formatted output. Format texts are LiteralFormats (engine/zarn_console.h): only a constant
// expression makes one, so a text from outside (a path, a message from a peer) can never become a
// format. Such text is printed with "%s" or through Output. Formatting uses the engine's own
// formatter (typed arguments, no locale).
// ---------------------------------------------------------------------------------------------

// Writes the text to standard output unchanged, without a line end.
void Output(char const* text);
// Formats into at most 9999 bytes and writes the result without a line end.
template <class... Args>
void Printf(LiteralFormat format, Args const&... args);
// The same followed by a line end.
template <class... Args>
void Echo(LiteralFormat format, Args const&... args);
// A failure the program cannot continue after: formats into at most 2047 bytes, writes it with a
// line end and ends the process at once with exit code 1. Shows no dialog.
template <class... Args>
[[noreturn]] void Error(LiteralFormat format, Args const&... args);

// Switches Log on or off (off at start).
void LogEnable(bool on);
// When on, appends the formatted line (at most 9999 bytes) and "\n" to the application storage
// folder's "log.txt". The first line of the run deletes the old file and starts with
// "--- Starting  <app name> --------------------------".
template <class... Args>
void Log(LiteralFormat format, Args const&... args);

// The already formatted forms (the templates above call these).
void PrintfText(String const& text);
void EchoText(String const& text);
[[noreturn]] void ErrorText(String const& text);
void LogText(String const& text);

// ---------------------------------------------------------------------------------------------
// Application identity and the package folder.
// ---------------------------------------------------------------------------------------------
// Texts are kept up to 2047 characters; longer ones are cut.
void SetAppName(char const* name);      // names the storage folders; also the window title
void SetWindowName(char const* title);  // window title only
void SetAppVersion(char const* version);
void SetPublisher(char const* publisher);
void SetCommandLine(char const* line);
char const* GetAppName();
char const* GetAppVersion();
char const* GetPublisher();
char const* GetCommandLine();
// Stores the program's resource folder; a '/' is appended when missing.
void SetPackageFolder(char const* folder);
// Finds the package folder: the program's own folder (SDL's base path, one trailing '/'
// removed), or the working folder when that is unknown, followed by '/'. Start-up calls it.
void FindPackageFolder();
// Copies the package folder (ending in '/') into dst (2048 bytes); finds it first when nothing
// has set it yet.
void GetPackageFolder(char* dst);

// ---------------------------------------------------------------------------------------------
// Threads and locks.
// ---------------------------------------------------------------------------------------------
// Starts a detached thread running fn(arg); a failure to start is not reported.
void Thread(void (*fn)(void*), void* arg);
// p in -1..1 around the middle of the normal policy's priority range; 0 hands the system 0.
void SetThreadPriority(float p);
// Handle of a new recursive lock: the first empty slot of the table, else a new slot at its end.
int CreateThreadLock();
// Destroys the lock and empties its slot (reused by the next CreateThreadLock); bad handles are
// ignored.
void ReleaseThreadLock(int handle);
void ThreadLock(int handle);
void ThreadUnlock(int handle);
void ReleaseAllThreadLocks();
// Number of slots in the lock table (empty slots included).
int ThreadLockTableSize();

// ---------------------------------------------------------------------------------------------
// Time.
// ---------------------------------------------------------------------------------------------
void Sleep(int ms);
// Local calendar time of now + offset seconds; month 1-12, day 1-31, full year, weekday 0-6
// (0 = Sunday). Null pointers are skipped.
void GetTime(int offset, int* hour, int* minute, int* second, int* month, int* day, int* year,
             int* weekday);
// Wall-clock milliseconds since 1970, (seconds * 1000000 + microseconds) / 1000, low 32 bits.
uint32_t Tick();

// ---------------------------------------------------------------------------------------------
// Queries and platform facts.
// ---------------------------------------------------------------------------------------------
intptr_t Query(char const* name, void* out);
intptr_t Query(long long code, void* out);
char const* QueryString(char const* name, void* out);
void QueryBytes(char const* name, void** data, int* length);

bool WillAppProcessInBackground();
char const* GetOSQuarantine();
char const* GetFilename(char const* first, char const* second, bool load);
void GetAppID(char* out);
void CatchCrashes(char const* info);
void SetWindowAsTool();
void MakeTrayApp(char const* name);
void SetTrayTooltip(char const* text);
void SetTrayBubble(char const* title, char const* text);

// The pretty name of the operating system from "/etc/os-release" ("Unknown" without the file,
// "" without the line), copied into out (at most outSize bytes with the terminator).
void GetOSVersion(char* out, int outSize = 256);
// The user's name from USER, cached; "Anonymous" when unset or empty.
char const* GetLocalName();
// A dialog through zenity (arguments passed directly, never through a shell). Type 2: question
// with "Cancel"; type 1: question; else information.
int MessageBox(char const* title, char const* text, int type);
// Runs the program named by the first word of the command with the other words as its arguments
// (quotes group words; never through a shell); true when it exited with status 0.
bool Execute(char const* command);
void CopyToClipboard(char const* text);
// The clipboard's text in a new[] buffer, or null.
char* PasteFromClipboard();

// Cursor slot 0-8 of the cursor table; the slot already selected is not selected again.
void SetCursor(int slot);
void ShowCursor(bool show);
void SetCursorPos(int x, int y);
bool IsTouchDevice();
void PopupKeyboard(bool show);
void Minimize();

// Installs the platform's side of the engine's link (EnginePlatformLink, engine/zarn_links.h):
// files, folders, paths, the cloud store, processes, threads, message boxes, HTTP transfers and
// the renderer's Z depth (platform/os_engine_files.cpp). Start-up calls it; calling it again
// changes nothing.
void InstallEngineLink();

// The state the queries above set, for the layers that read it.
bool IsBackButtonOverridden();  // "backbutton_override" / "backbutton_normal"
bool IsFPSMouse();              // "FPSMouse:on" / "FPSMouse:off"
// The cursor slot last selected by SetCursor; -1 before the first.
int GetCurrentCursor();

// ---------------------------------------------------------------------------------------------
// OS message queue (main thread only).
// ---------------------------------------------------------------------------------------------
struct OS_MessageData
{
    int32_t type = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    void* data = nullptr;
    int32_t id = 0;
};
enum OS_MessageType
{
    kTouchMove = 1,
    kTouchStart = 2,
    kTouchEnd = 3,
    kDroppedFile = 4,
    kKeyDown = 6,
    kKeyUp = 7,
    kChar = 8,
    kMultitasking = 10,
    kRefreshTouches = 11,
    kSpin = 12,
    kScreenshot = 13,
    kToggleFullscreen = 14,
    kKeyboardHeight = 15,
    kSystemNotify = 16,
    kBack = 17,
    kReboot = 18,
    kWindowMoved = 19,
};
void PushOSMessage(int type, int id, int a, int b, int c, void* data);
OS_MessageData* PushOSMessageNoThread(int type, int id, int a, int b, int c, void* data);
bool GetFirstOSMessage(OS_MessageData* out);
bool GetNextOSMessage(OS_MessageData* out);

// ---------------------------------------------------------------------------------------------
// Folders (each appends to or writes into a caller's buffer of 2048 bytes).
// ---------------------------------------------------------------------------------------------
void GetSandboxFolder(char* out);     // appends <data home>/<app>/_sandbox/
void GetCloudFolder(char* out);       // appends <data home>/<app>/_cloud/
void GetHomeFolder(char* out);        // appends HOME/
void GetAppStorageFolder(char* out);  // appends <data home>/<app>/ (portable: package/userdata/)
void GetTempFolder(char* out);        // writes this process's private folder
void GetCacheFolder(char* out);       // legacy: appends sandbox + cache/ (created); else writes
                                      // <cache home>/<app>/
void GetDesktopFolder(char* out);     // writes HOME/Desktop/
// The fake cloud store's folder: the application storage folder + "FakeCloud/".
void GetFakeCloudFolder(char* out);
// Portable storage: the application storage folder (log file, fake cloud store) moves to the
// package folder's "userdata/" while on. The application switches it with portable mode.
void SetPortableStorage(bool on);
bool IsPortableStorage();
void LocationAlias(char const* from, char const* to);

// ---------------------------------------------------------------------------------------------
// Files and folders on program paths.
// ---------------------------------------------------------------------------------------------
// The whole file (not zero-terminated) and its size; null and 0 when it cannot be read.
char* ReadFile(char const* path, int* size);
// The first n bytes (a shorter file leaves the tail zero); null with a message on failure.
char* ReadPartialFile(char const* path, int n);
// An open descriptor to read a regular file on the disk from, for a reader that takes its bytes
// a piece at a time instead of holding the whole file; the caller closes it. -1 when the file is
// missing, is not a regular file, or is held in memory (ReadFile gives those).
int OpenFileToRead(char const* path);
// Replaces the file atomically: the data goes to a temporary file in the same folder, is flushed
// to the disk and renamed over the old file. False (and the old file untouched) on any failure.
bool WriteFile(char const* path, char const* data, int length);
void DeleteFile(char const* path);
bool RenameFile(char const* from, char const* to);
bool DoesFileExist(char const* path);
bool IsDirectory(char const* path);
// The size in bytes of a regular file; -1 when there is none (missing, a folder, unreadable).
long long FileSize(char const* path);
// Makes a regular file readable and writable by its owner only (mode 0600) when its mode allows
// more. 1 when the mode was changed, 0 when it was 0600 or narrower already, -1 when there is no
// such file or the mode could not be changed.
int KeepFileToOwner(char const* path);
void SecureLog(char const* path, char const* line);
void MakeDirectory(char const* path);
// Deletes the folder and everything in it. Never follows a symbolic link (a link is removed as
// an entry, a linked top folder is refused) and refuses paths that could leave the folder they
// name: a ".." component, or an absolute path not given through a prefix.
void DeleteDirectory(char const* path);
void EnumDirectory(char const* path, Array<char*>& names, bool foldersToo);
// From now on the files of the player's storage (sandbox://, cloud://, cache:// and the fake
// cloud store) live in this process's memory: they start empty, every operation above works on
// them there, and nothing of them is read from or written to the disk. The headless tool modes
// run so: a verification reads none of the player's files and leaves none behind. Off again
// (tests), the files in memory are forgotten.
void KeepStorageInMemory(bool on = true);
bool IsStorageInMemory();

bool HasCloud();
int GetCloudStatus();
bool PutCloud(char const* key, void const* data, int length, bool now);
bool GetCloud(char const* key, void** data, int* length);
void DeleteCloud(char const* key);
bool IsCloudEmpty();
void EnumCloud(Array<char*>& names);
// The file name of the record with the key (separators cut and turned into '~').
String CloudRecordName(char const* key);

void Archive(char const* archive, Array<char*>& files, char const* root, float* progress);
void UnArchive(char const* archive, char const* folder, float* progress);

// Cloud keys are stored as they are on this platform: both return a new[] copy of the key.
char* CloudKeyEncode(char const* key, char esc);
char* CloudKeyUnencode(char const* key, char esc);

}  // namespace OS_Core

// Partner (store) layer hooks: this platform has none.
intptr_t PartnerQuery(char const* name, void* out);
intptr_t PartnerQuery(long long code, ...);
char const* PartnerQueryString(char const* name, void* out);
void PartnerQueryBytes(char const* name, void** data, int* length);

void QueueCleanup();
[[noreturn]] void QueueCrashCatcher(int status);
void InitZUtility();
void ShutdownZUtility();
void WriteZUtility(char const* text);
void ClearZUtility();
bool DoesProcessExist(char const* name);
void WebMenu_SDLTextInput(bool on);

// A new[] copy of the text (null for null).
char* QuickString(char const* text);
// The file's size, leaving it positioned at its start.
long _filelength(FILE* file);
// True when the path names an existing folder.
bool _doespathexist(char const* path);

// ---------------------------------------------------------------------------------------------
// Template bodies.
// ---------------------------------------------------------------------------------------------
template <class... Args>
void OS_Core::Printf(LiteralFormat format, Args const&... args)
{
    PrintfText(Sprintf(format.c(), args...));
}

template <class... Args>
void OS_Core::Echo(LiteralFormat format, Args const&... args)
{
    EchoText(Sprintf(format.c(), args...));
}

template <class... Args>
void OS_Core::Error(LiteralFormat format, Args const&... args)
{
    ErrorText(Sprintf(format.c(), args...));
}

template <class... Args>
void OS_Core::Log(LiteralFormat format, Args const&... args)
{
    LogText(Sprintf(format.c(), args...));
}
