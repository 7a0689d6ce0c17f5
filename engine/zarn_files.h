// Files, folders and paths: free functions over String paths.
//
// Paths are the platform's prefixed paths ("sandbox://", "cloud://", "cache://", "temp://",
// "scratch://" ...) or plain operating-system paths; the platform resolves them when a call
// reaches it and treats '\' as '/'. Everything that changes files under the player's sandbox
// and cloud folders keeps the cloud store in step: copies go through IOBuffer::CommitFile and
// deletions also delete the cloud copy.
//
// Seams: the engine does not depend on the platform or on the application framework. The
// platform installs FileSystemServices (files, folders, cloud store, processes, threads) and
// the application installs FileAppFacts (whether it exists, its automatic cloud copy setting,
// its stopped mark, its storage locations and cloud keys). Both are plain records of function
// pointers read without a lock: install them at start-up, before other threads run. Without
// the platform's record every file operation finds nothing and writes nothing; without the
// application's record there is no application, so nothing is mirrored to the cloud store.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

struct FileSystemServices
{
    // The whole file in a block from the C allocator (released with free) and its size; null
    // and 0 when it cannot be read. An empty file gives a non-null block and 0.
    char* (*readFile)(char const* path, int* size) = nullptr;
    // The first n bytes in a malloc'd block (a shorter file leaves the tail zero); null on
    // failure.
    char* (*readPartialFile)(char const* path, int n) = nullptr;
    // Replaces the file through a temporary file renamed into place, creating missing folders.
    bool (*writeFile)(char const* path, char const* data, int length) = nullptr;
    void (*deleteFile)(char const* path) = nullptr;
    bool (*renameFile)(char const* from, char const* to) = nullptr;
    bool (*doesFileExist)(char const* path) = nullptr;
    bool (*isDirectory)(char const* path) = nullptr;
    // Creates every folder before the last '/' (the whole path when it has none).
    void (*makeDirectory)(char const* path) = nullptr;
    void (*deleteDirectory)(char const* path) = nullptr;
    // Appends the raw entries: file names, and with foldersToo "::" + folder name.
    void (*enumDirectory)(char const* path, Array<String>& out, bool foldersToo) = nullptr;
    // The operating-system path of a prefixed path.
    String (*fixPath)(char const* path) = nullptr;

    bool (*hasCloud)() = nullptr;
    bool (*putCloud)(char const* key, void const* data, int length, bool now) = nullptr;
    // The key's block from the C allocator and its length; false when there is none.
    bool (*getCloud)(char const* key, void** data, int* length) = nullptr;
    void (*deleteCloud)(char const* key) = nullptr;
    void (*enumCloud)(Array<String>& out) = nullptr;

    // Runs a program with its arguments (never through a shell); true for exit status 0.
    bool (*execute)(char const* command) = nullptr;
    // Hands an http or https address to the desktop's opener as one argument.
    void (*openURL)(char const* url) = nullptr;

    void (*archive)(char const* archive, Array<String>& files, char const* root,
                    float* progress) = nullptr;
    void (*unArchive)(char const* archive, char const* folder, float* progress) = nullptr;

    // Starts a detached thread running fn(arg); false when none could be started (fn has then
    // not run).
    bool (*thread)(void (*fn)(void*), void* arg) = nullptr;
    void (*sleep)(int ms) = nullptr;
    // The name the application handed to the platform.
    char const* (*appName)() = nullptr;
};

struct FileAppFacts
{
    // An application object exists.
    bool (*exists)() = nullptr;
    // The application's "AutoCloud" setting.
    bool (*autoCloud)() = nullptr;
    // The mark its final shutdown sets after the last save.
    bool (*stopped)() = nullptr;
    // The application reports a cloud store.
    bool (*hasCloud)() = nullptr;
    // The name used for the cloud test (App::GetStorageLocation).
    String (*storageLocation)(String const& name) = nullptr;
    // FilenameToCloudKey.
    String (*cloudKey)(String const& name) = nullptr;
};

// Install (or, with null, remove) the records. They are copied.
void SetFileSystemServices(FileSystemServices const* services);
void SetFileAppFacts(FileAppFacts const* facts);
// The installed records (all members null when none is installed).
FileSystemServices const& FileSystem();
FileAppFacts const& FileApp();

// Convenience reads of the application's facts.
bool FileAppExists();
bool FileAppHasCloud();
String FilenameToCloudKey(String const& name);

// ---------------------------------------------------------------------------------------------
// Tests and single files
// ---------------------------------------------------------------------------------------------
bool DoesFileExist(String path);
// The path and the path with "." and the suffix appended both name existing files.
bool DoesFileExist(String path, String suffix);
bool IsDirectory(String path);
void MakeDirectory(String path);
// Deletes the file and, for an automatic cloud location, its cloud copy.
void RemoveFile(String path);
void RemoveFileFromCloud(String path);
// Loads the source and commits it to the target; false (writing nothing) when the source does
// not exist or could not be loaded.
bool CopyFile(String from, String to);
// For an automatic cloud location: a copy, verified, then the removal of the source; otherwise
// the platform's rename.
bool RenameFile(String from, String to);

// ---------------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------------
void DeleteDirectory(String path);
void DeleteDirectoryContents(String path);
void DeleteCacheFiles(String path);
void ClearTemp(String name);
void CopyDirectory(String from, String to, float* progress);

void EnumDirectory_Legacy(String dir, Array<String>& out, bool folders);
void EnumDirectoryFilesAndFolders(String dir, Array<String>& out);
void EnumDirectoryFiles(String dir, Array<String>& out);
void EnumDirectoryFolders(String dir, Array<String>& out);
void EnumDirectory(String dir, Array<String>& out, bool recursive);
void EnumFiles(String dir, Array<String>& out);

// ---------------------------------------------------------------------------------------------
// Whole text files
// ---------------------------------------------------------------------------------------------
String FileToString(String path);
void FileToArray(String path, Array<String>& lines);
void ArrayToFile(String path, Array<String>& lines);

// ---------------------------------------------------------------------------------------------
// Paths (a separator is '/' or '\'; one at the first position never counts)
// ---------------------------------------------------------------------------------------------
String GetFilenameFromPath(String path);
String GetPathFromPath(String path);
String GetUpPathFromPath(String path);
String GetLastFolderFromPath(String path);
String InsertFilePrefix(String path, String prefix);
String GetTruePath(String path);
String URLToFN(String url);
String URLtoWebCache(String url, String extension);

// True when a name taken from a package or a download may be joined to a destination folder:
// not empty, no "..", ".", or empty-named component that could climb out, not absolute, no
// prefix ("xyz://") and no drive form ("C:").
bool IsSafeRelativePath(String const& name);

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------
// Runs the program named by the first word with the remaining words as its arguments (quotes
// group words; no shell); true when it exited with status 0.
bool Execute(String command);
// Opens an http or https address with the desktop's opener; anything else is refused.
void OpenURL(String url);
