// Pieces shared by the platform layer's own files; not for use outside platform/.
#pragma once

#include <string>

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

// Forgets the first-call state of SecureLog and the cached IsCloudEmpty answer (tests only).
void ResetFileStateForTesting();

// GetOSVersion and DoesProcessExist over a given file or process folder.
void ReadOSVersion(char const* file, char* out, int outSize);
bool ProcessExists(char const* procFolder, char const* name);

}  // namespace OS_Core::Private
