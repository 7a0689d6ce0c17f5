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
// file's encoding is unknown", "the file's compressed data is damaged", "the file is damaged"
// or "the file can't be read"; callers print "Level refused: %s" or "Save refused: %s".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The most bytes a level file's message may inflate to; a compressed file that would inflate
// to more is refused as "the file's compressed data is damaged", so a small download cannot
// make the game allocate without bound. 1 GiB holds the largest grid the world reader accepts
// (67,108,864 cells) with every per-cell layer a world message can carry (block, paint of at
// most two varint bytes, map, object-map, tube and crate bytes: 7 bytes a cell, 448 MiB) and
// leaves 576 MiB for objects, keyed cells, scripts, songs and the session part. zlib's best
// ratio is about 1032:1, so reaching the limit at all takes a file of about a megabyte.
constexpr size_t kLevelFileMaxInflatedBytes = size_t(1) << 30;

// True when data is not null, length is more than 4 and the data begins with "VZDL".
bool IsLevelFile(char const* data, int length);

// Reads a whole file held in memory into parts (reset first). On failure the message, when
// given, is replaced by the refusal text; the fields read before a damaged field stay in
// parts. On success the message is left untouched.
bool ReadLevelFile(std::string const& bytes, LevelFileParts& parts, std::string* message);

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
// file is "the file can't be read".
bool LoadLevelFile(char const* path, LevelFileParts& parts, std::string* message);

// 32-bit FNV-1a of the bytes of a world part; the empty part hashes to 0x811c9dc5. Users
// that store it as a level identity or seed mask it to 30 bits (0x3fffffff).
uint32_t LevelContentHash(std::string const& world);
