// Files, folders and paths: free functions over String paths.
//
// Paths are the platform's prefixed paths ("sandbox://", "cloud://", "cache://", "temp://",
// "scratch://" ...) or plain operating-system paths; the platform resolves them when a call
// reaches it and treats '\' as '/'. Everything that changes files under the player's sandbox
// and cloud folders keeps the cloud store in step: copies go through IOBuffer::CommitFile and
// deletions also delete the cloud copy.
//
// The platform does the work behind these functions and the application says which paths are
// mirrored to the cloud store; the engine reaches both through its links (engine/zarn_links.h).
// Without the platform every file operation finds nothing, and every write says on the console
// that nothing was written; without an application nothing is mirrored to the cloud store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

// An application exists and reports a cloud store.
bool FileAppHasCloud();
// The application's cloud key of a file name (the name itself without an application).
String FilenameToCloudKey(String const& name);

// ---------------------------------------------------------------------------------------------
// Tests and single files
// ---------------------------------------------------------------------------------------------
bool DoesFileExist(String path);
// The path and the path with "." and the suffix appended both name existing files.
bool DoesFileExist(String path, String suffix);
bool IsDirectory(String path);
// The size of a regular file in bytes, read without opening it; -1 when there is none.
long long GetFileSize(String path);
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
// Whole files
// ---------------------------------------------------------------------------------------------
// The bytes of the file at a prefixed or plain path. False, with no bytes, when there is no such
// file or it cannot be read; an empty file is read (true, no bytes). A file longer than limit
// gives its first limit bytes, and only those are read: a caller that refuses files over a size
// asks for one byte more and sees whether it came.
bool ReadWholeFile(String const& path, std::string& bytes, size_t limit = SIZE_MAX);
// The same as a value: empty for a missing, unreadable or empty file.
std::string ReadWholeFile(String const& path);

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
