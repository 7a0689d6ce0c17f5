// The sound manifest: the game's sound list, one member per line, in the list's order.
//
//     # comment
//     mSndJump   Sound        jump              peak=0.7 | wave=square freq=300 to=700 ...
//     mMusicX    SoundStream  music_x__STREAM   -
//
// Each line holds the member name, its kind (Sound, SoundStream or SoundLoop), its file name
// under "sounds://" without an extension, and the synthesis recipe (see sfx_synth.h) or "-" for
// a sound this maker does not make. A line ending in '\' continues on the next line.
#pragma once

#include <string>
#include <vector>

namespace soundmaker
{

enum class SoundKind
{
    Sound,
    SoundStream,
    SoundLoop,
};

struct ManifestEntry
{
    std::string member;
    SoundKind kind = SoundKind::Sound;
    std::string file;
    std::string recipe;  // empty for "-"
    int line = 0;        // where the entry starts in the manifest
};

// Reads the manifest text; on failure returns false with "line N: what" in `error`. Checks that
// member names are C++ identifiers, that member names and files are unique, and that file names
// are relative paths of letters, digits, '_' and '/' (no empty, "." or ".." part).
bool ParseManifest(std::string const& text, std::vector<ManifestEntry>& entries,
                   std::string& error);

// Reads the whole file; false when it cannot be read.
bool ReadWholeFile(std::string const& path, std::string& text);

// Writes the file through a temporary file renamed into place; an existing file with the same
// bytes is left untouched (so that its time stamp does not trigger rebuilds).
bool WriteFileIfChanged(std::string const& path, std::string const& bytes, std::string& error);

char const* KindName(SoundKind kind);

}  // namespace soundmaker
