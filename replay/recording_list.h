// The player's own recordings: a short summary of one recording file, the list of the
// recordings folder, the level each recording was played on, and what watching one locally
// needs.
//
// The summary reader walks the protobuf file itself (levels/proto_wire.h) and keeps nothing of
// the replay module's shared state, so listing the folder never disturbs a running viewer or
// the verifier. It trusts nothing in the bytes: damaged or hostile files are refused, never
// fatal.
//
// A recording's level is found as the verifier finds it: the level copy beside the recording
// ("<folder>/levels/<hash>.zibble" or ".wumble"), else the recorded level path when the
// level's content hash still equals the header's, else (an own level renamed since) a level
// file beside the recorded "sandbox://" path with that content hash: a level is known by its
// content, whatever it is called. A recorded path is only read when it is a "data://" or
// "sandbox://" path made of plain names (so nothing outside the game's data and the player's
// own files, the own levels among them, is ever opened).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zarn_string.h"

// What the list shows of one recording.
struct RecordingSummary
{
    std::string file;       // the plain file name in the recordings folder
    std::string title;      // the header's title (the level's name)
    std::string levelFile;  // the recorded level path
    uint32_t levelHash = 0;
    bool hasLevelHash = false;
    int64_t started = 0;  // ms since the epoch; 0 when unknown
    // From the last segment's end (false, 0, 0 without one): ticks is the run's time in updates,
    // the end's level timer as the won screen and the best times show it (its update count in
    // a file without a timer).
    bool won = false;
    int32_t ticks = 0;
    int32_t deaths = 0;
    bool watchable = false;  // the run's level can be found (see RecordingLevelPath)
};

// The most recordings the list holds.
constexpr size_t kMaxListedRecordings = 100;
// A larger file is not read for the list (nor watched): no real recording comes near it.
constexpr size_t kMaxRecordingBytes = size_t(256) << 20;

// Reads the summary of a protobuf recording (formats 3 and 4) held in bytes; false, with
// summary emptied, when the bytes are not one (damaged wire data, no header, another format).
// Fills every field but file and watchable.
bool ReadRecordingSummary(std::string_view bytes, RecordingSummary& summary);

// The ".vzdrec" files of folder with plain names, newest first (by file name, which begins
// with the start time), at most max of them; a file that cannot be read or is no recording is
// skipped. Empty for an empty folder text (recording off) or a missing folder.
std::vector<RecordingSummary> ListRecordings(String const& folder,
                                             size_t max = kMaxListedRecordings);

// True for a recorded level path the game may read: "data://" or "sandbox://" followed by one
// or more plain names (not empty, not "." or "..", no ':' and no control byte) separated by
// '/' or '\'.
bool IsReadableLevelPath(std::string const& path);

// The level file the recording was played on: the level copy beside it, or the recorded level
// path when that path is readable (IsReadableLevelPath) and its content hash equals the
// header's, or a level file with that content hash in the folder of a recorded "sandbox://"
// path (the level renamed). Empty when none is found.
std::string RecordingLevelPath(String const& folder, RecordingSummary const& summary);

// A recording ready to be watched from files: its path (named in messages), the player's name,
// the recording's bytes and the level's bytes (empty: the viewer reads the level copy beside
// the recording itself).
struct LocalRun
{
    std::string path;
    std::string player;
    std::string recording;
    std::string level;
};

enum class LocalRunFound
{
    kFound,
    kNoSuchRecording,  // not a plain ".vzdrec" file name, missing, unreadable or no recording
    kLevelGone,        // the level it was played on has changed or is gone
};

// Finds the recording file of folder and the level it was played on, and reads both into run.
LocalRunFound FindLocalRun(String const& folder, std::string const& file, LocalRun& run);

// The whole file at a path (prefixes allowed) when it holds at most limit bytes; empty when it
// cannot be read or is larger.
std::string ReadRecordingFile(std::string const& path, size_t limit = kMaxRecordingBytes);
