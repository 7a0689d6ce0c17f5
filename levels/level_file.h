// Level files (".zibble"): every level of the current format and every save of a level that
// runs with physics version 2 or higher.
//
// Layout, byte for byte:
//   0  4     the magic "VZDL"
//   4  1     encoding: 0 = the message follows unchanged, 1 = the message follows as one
//            zlib stream (header, deflate data, Adler-32); other values are refused
//   5  rest  the LevelFileParts message, raw or compressed
// The message (protobuf wire format, written in field order, every field length-delimited):
//   1 world part (always, also empty), 2 session part of a save (when hasSession, also
//   empty), 3 marker part (when hasMarker; always written empty, whatever marker holds; a
//   reader keeps what it finds), 4 level name (when not empty),
//   5 one tag name per entry of tags, in order, empty entries included.
// The container does not look inside the parts. Files of the older format (".wumble") are
// SaveGame containers (engine/zarn_savegame.h), told apart by the magic.
//
// Readers report a refusal as false with one of the messages "not a .zibble file", "the
// file's encoding is unknown", "the file's compressed data is damaged", "the file is too
// large", "the file is damaged" or "the file can't be read"; callers print "Level refused: %s"
// or "Save refused: %s".
//
// Limits. Every level file comes from outside (dropped on the window, downloaded, written by
// the menu page), so its size, what it inflates to and the grid it declares are bounded before
// anything is allocated for them. The limits follow from what a real level is, not from what
// the formats could express:
// - Grid: at most kLevelMaxGridCells = 1,048,576 cells (game/world/world.h; 1024 x 1024, or any
//   other shape of that area), in both forms. The largest built-in level has 10,000 cells
//   (200 x 50), so the limit is a hundred times any real level. A world of that size holds
//   about 8 bytes a cell (cell word, map, object map, keys, tubes): 8 MiB.
// - Inflated message: at most kLevelFileMaxInflatedBytes = 16 MiB. The per-cell layers a world
//   message can carry (block, paint of at most two varint bytes, map, object map, tube and
//   crate bytes) take at most 7 bytes a cell, 7 MiB at the grid limit, which leaves 9 MiB for
//   objects, keyed cells, scripts, songs and a save's session part; a built-in level's world
//   part is a few kilobytes. A compressed file that would inflate to more is refused as "the
//   file is too large" as soon as its inflated bytes pass the limit, so a zlib bomb costs at
//   most 16 MiB and the time to inflate them (a few hundredths of a second).
// - Whole file: at most kLevelFileMaxBytes (the inflated limit and the header). No level of
//   either form can be larger: the current form's raw message is bounded by the same limit,
//   and an older-form level holds 5 bytes a cell (5 MiB at the grid limit) and its objects.
//   Files are measured before they are read, so a larger file is refused at once, unread.
// - A grid must store its blocks (field 3 of the grid), so a few bytes can never declare a
//   large empty grid; writers always write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LevelFileParts
{
    std::string world;    // part 1: the world message
    std::string session;  // part 2: the session message of a save
    std::string marker;   // part 3: carries no data
    bool hasSession = false;
    bool hasMarker = false;
    std::string name;               // part 4
    std::vector<std::string> tags;  // part 5, in file order
};

// The most bytes a level file's message may inflate to (see Limits above).
constexpr size_t kLevelFileMaxInflatedBytes = size_t(16) << 20;
// The largest level file of either form (see Limits above); larger files are refused unread.
constexpr size_t kLevelFileMaxBytes = kLevelFileMaxInflatedBytes + 5;

// True when data is not null, length is more than 4 and the data begins with "VZDL".
bool IsLevelFile(char const* data, int length);

// Reads a whole file held in memory into parts (reset first). On failure the message, when
// given, is replaced by the refusal text; the fields read before a damaged field stay in
// parts. On success the message is left untouched.
bool ReadLevelFile(std::string_view bytes, LevelFileParts& parts, std::string* message);

// The zlib level the writer compresses at: level 9 for messages up to
// kLevelFileBestCompressionBytes, where it costs a few milliseconds at most, and level 4 above
// that. On a 2.6 MB world message (bench_levels_load, BM_CompressAtLevel) level 9 takes about
// 1.5 s for a 1,006 KB stream, level 4 about 65 ms for 1,054 KB (5% more); level 1 is 40 ms for
// 1,119 KB, level 6 260 ms for 1,029 KB.
constexpr size_t kLevelFileBestCompressionBytes = 64 * 1024;
int LevelFileCompressionLevel(size_t messageBytes);

// The whole file: compressed (encoding 1, zlib at LevelFileCompressionLevel) when that is
// strictly shorter than the encoded message, otherwise raw (encoding 0).
std::string WriteLevelFile(LevelFileParts const& parts);

// Reads the file at path (path prefixes allowed) and then ReadLevelFile; a missing or empty
// file is "the file can't be read", a file larger than kLevelFileMaxBytes "the file is too
// large" (measured before it is read).
bool LoadLevelFile(char const* path, LevelFileParts& parts, std::string* message);

// 32-bit FNV-1a of the bytes of a world part; the empty part hashes to 0x811c9dc5. Users
// that store it as a level identity or seed mask it to 30 bits (0x3fffffff).
uint32_t LevelContentHash(std::string const& world);
