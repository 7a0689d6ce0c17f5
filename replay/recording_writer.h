// The recording writer: turns the hub's calls into ".vzdrec" recording files.
//
// One recording is open at a time, bound to one world: its folder and file name, the whole file
// as it stands in memory (format, header and every finished segment) and the segment in
// progress. A segment begins when a level starts or resumes from a save and ends when the level
// ends, restarts or resumes again. The whole file is written again, through a temporary file
// renamed into place, when a segment begins and ends, at every save, at the end of the update
// that wins, and every 250 updates (5 s) in between (only the segment ends wait for the disk:
// a process that dies leaves the others in the system's cache all the same); each time the segment
// in progress is written closed as though the player had left then, so the file on disk always
// verifies for what it holds and a crash loses at most the last 5 s of play. A crash or a full disk
// never loses earlier segments. A resume from a save that the named recording does not hold (the
// file is missing or was cut before the save) starts a new recording whose first segment
// begins at that save's restore, and says so on the console.
//
// File layout (protobuf wire format):
//   Recording  1 format (4)  2 header  3 segment (repeated)
//   Header     1 version "10.0"  2 physics_version 1  3 level_hash (fixed32)  4 level_source
//              5 level_id  6 plaz_id  7 title  8 author  9 level_file  10 level_version
//              11 game_type  12 seed  13 camera_width  14 camera_height  15 touch_controls
//              16 use_controller  18 started (ms since the epoch)  19 action_name (8 names)
//   Segment    1 save_number  2 mix_counter  3 app_updates  4 start (keyframe)
//              7 clock_skip_updates  8 clock_skips (sint32)  9 event  10 keyframe  11 end
//              12 dirmod  13 action_updates  14 action_masks
//   Keyframe   1 update  2 timer  3 state_hash (fixed32)
//   Event      1 update  2 kind  3 value  4 after_tick  5 zoom (float)
//              kinds 1 hurt, 2 die, 3 win, 4 save, 5 timer saved, 6 fast time, 7 zoom
//   SegmentEnd 1 reason (1 won, 2 left, 3 saved, 4 restart)  2 updates  3 timer  4 deaths
//              5 won  6 ticks
// Keyframes fall on every multiple of 500 updates, after deaths, wins and saves, and at the
// segment's end. A save made between updates before the segment's first update is written with
// update 0 and after_tick 2 ("before the first update"), so readers place it right after the
// segment's start.
//
// File names: "%Y%m%d-%H%M%S-%03d_<base>.vzdrec" (local start time, milliseconds), at most 255
// characters; a long base name is shortened so the extension always survives. Level copies:
// "<folder>/levels/%08x.zibble" or ".wumble" by the level hash, written only when VZD_RECORDINGS
// is set.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"

class World;

// The largest recording any reader takes: larger files are refused at once, unread. A run of
// an hour with a change of keys every update stays far below it.
constexpr long long kRecordingMaxBytes = 16LL << 20;

// The recordings folder: VZD_RECORDINGS when set and not empty; else empty (recording off)
// while a replay runs or a bot drives; else "sandbox://recordings".
String Rec3Folder();
// The folder the player's recordings are listed and watched from: Rec3Folder(), except that the
// replay viewer's own playback does not hide it (the menu lists the recordings while a watched
// run winds down); empty while a replay is verified or a bot drives without VZD_RECORDINGS.
String Rec3ListFolder();
void Rec3LevelStarted(World* world, String path, bool oldVersion);
void Rec3LevelResumed(World* world, String name, int saveNumber, String dirmod);
void BeginSegment(World* world, uint32_t saveNumber, String dirmod);
void EndSegment(int reason);
// EndSegment with the reason named by the first word: "won" 1, "saved" 3, "restart" 4, else 2.
void Rec3EndSegmentAs(String text);
void Rec3WorldUpdateStart(World* world);
void Rec3BeginTick(World* world);
void Rec3Actions(World* world, uint32_t mask);
void Rec3EndTick(World* world);
void Rec3Event(World* world, char const* name);
// The name of the recording a save stores, with its save number in number.
String Rec3SaveIdentity(World* world, int* number);
void Rec3Saved(World* world);
void Rec3LevelEnded(World* world);
String Rec3OpenName();
// True when the last write of the open recording failed (a read-only or full home): the file on
// disk, if any, does not hold the run as it stands.
bool Rec3WriteFailed();
String Rec3LastFinished();
// FNV-1a 32 over the zoom (physics 1), the robot's position, the physics generator's state and
// the objects' type ids and positions (NaN made uniform).
uint32_t Rec3StateHash(World* world);

// The name of the level at path as a recording's title shows it: the file name without folders
// and last extension.
String RecordingLevelName(String path);
// The base name of a recording of the level at path: that name with every character other than
// a letter, digit, '-' or '_' made '_'.
String RecordingBaseName(String path);
// The file name "<time>-<ms>_<base>.vzdrec" for a start time in microseconds since the epoch.
String RecordingFileName(int64_t microseconds, String base);
// True for a plain file name: not empty, no '/', '\\' or ':', not "." or "..".
bool IsPlainFileName(String const& name);

// Tests: a fixed wall clock (microseconds since the epoch; 0 goes back to the real clock) and a
// return to the writer's start state.
void Rec3SetClockForTesting(int64_t microseconds);
void Rec3ResetForTesting();
