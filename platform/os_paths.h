// Common: program paths and their aliases.
//
// A program path is a prefix naming a storage area followed by a path inside it
// ("sandbox://settings.txt"). FixPath turns it into a file-system path; run-time aliases may
// rewrite the text first (portable mode and the save-time redirection use them).
//
// Where the areas live on Linux (APP is the application name, "Brindlemark"):
//   sandbox://   $XDG_DATA_HOME/APP/_sandbox/   ($XDG_DATA_HOME defaults to ~/.local/share)
//   cloud://     $XDG_DATA_HOME/APP/_cloud/
//   social://    the sandbox folder + _social/
//   cache://     $XDG_CACHE_HOME/APP/ (default ~/.cache); with the legacy flag the sandbox
//                folder + cache/, created on resolution
//   temp://      a private folder of this process (mode 0700, made by mkdtemp under
//                $XDG_RUNTIME_DIR or /tmp), so side-by-side runs never share files
//   scratch://   that private folder + _scratch/
//   home://      HOME/;  desktop://  HOME/Desktop/
//   package://, local://  the program's resource folder; images://, data://, sounds://,
//                music://, models://, shaders:// its sub-folders of those names (read-only)
//   content://, intent://  passed through untouched
// Any other prefix is handed to the application's storage-location hook.
#pragma once

#include "engine/zarn_string.h"

namespace Common
{

constexpr int kPathSize = 2048;  // every resolved path fits in this many bytes with its zero

// Resolves path into out (kPathSize bytes).
void FixPath(char const* path, char* out);
String FixPath(char const* path);

// Adds, changes or removes (empty to) the alias of from; entries keep their insertion order.
void SetAlias(char const* from, char const* to);
// Applies every alias once, in list order, each to the first occurrence of its text.
void FixAlias(String& path);
// The replacement of from, or "" when it has no alias.
String GetAlias(char const* from);
int AliasCount();

// A temporary alias over whatever from maps to now (an alias or nothing). PopAlias puts the
// earlier state back, so an alias such as portable mode's survives a redirection made while it
// is set. Pushes nest per from text.
void PushAlias(char const* from, char const* to);
void PopAlias(char const* from);

// An unlisted prefix is answered by the application (PlatformAppLink::StorageLocation in
// platform/os_links.h); without one it is dropped and the rest is resolved on its own.
// out receives the application's answer for prefix, or "" when it is empty; without an
// application out is left unchanged.
void GetCustomPath(char const* prefix, char* out);

// The per-user storage base: $XDG_DATA_HOME/ or HOME/.local/share/.
String GetStorageBase();

// Forgets the folders computed at their first use, the private temporary folder (removing it)
// and every alias, so that a test can change HOME or the XDG variables. Not for the program.
void ResetForTesting();

// Removes this process's private temporary folder with everything in it (also done at exit).
void RemovePrivateFolder();

}  // namespace Common
