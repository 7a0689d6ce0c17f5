// Pieces shared by the platform layer's own files; not for use outside platform/.
#pragma once

#include <string>
#include <vector>

namespace OS_Core::Private
{

// Deletes a resolved folder path and everything in it without following symbolic links.
// False when the folder could not be opened as a real folder (a link, missing, not a folder).
bool DeleteTree(char const* resolved);

// The resolution of a program path without cutting it to the path size.
std::string ResolveUncut(char const* path);

// The file operations on paths that are already resolved (no prefix or alias is applied again).
char* ReadResolved(char const* resolved, int* size);
bool WriteResolved(char const* resolved, char const* data, int length);
// Creates every missing folder of the path; the text after the last '/' is a file name.
void MakeFolders(std::string const& resolved);

// Copies text into out (Common::kPathSize bytes), cut to 2047 characters.
void CopyPath(char* out, std::string const& text);
void CopyPath(char* out, char const* text);

// The application name as stored (empty before it is set).
std::string AppName();

// The storage kept in memory (os_memory_files.cpp, OS_Core::KeepStorageInMemory): whether a
// resolved path lies in it, and its files' operations. A folder exists while a file lies in it;
// the list gives file names, and with foldersToo "::" + the name of each sub-folder.
bool IsInMemory(std::string const& resolved);
// The folders of the player's storage, resolved without creating anything: the application's
// storage folder (sandbox, cloud and fake cloud lie in it, or in portable mode's "userdata/") and
// the cache folder.
std::vector<std::string> StorageFolders();
bool MemoryRead(std::string const& resolved, std::string& data);
// The file's bytes in a new[] buffer of their own (one byte when empty) and their count in
// *size; null when there is no such file.
char* MemoryReadBuffer(std::string const& resolved, int* size);
void MemoryWrite(std::string const& resolved, char const* data, size_t length);
void MemoryAppend(std::string const& resolved, std::string const& text);
bool MemoryRemove(std::string const& resolved);
bool MemoryRename(std::string const& from, std::string const& to);
long long MemoryFileSize(std::string const& resolved);
bool MemoryIsFolder(std::string const& resolved);
void MemoryRemoveFolder(std::string const& resolved);
std::vector<std::string> MemoryList(std::string const& resolved, bool foldersToo);

// Forgets the first-call state of SecureLog and the cached IsCloudEmpty answer (tests only).
void ResetFileStateForTesting();

// GetOSVersion and DoesProcessExist over a given file or process folder.
void ReadOSVersion(char const* file, char* out, int outSize);
bool ProcessExists(char const* procFolder, char const* name);

}  // namespace OS_Core::Private
