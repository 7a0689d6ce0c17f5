// Importing a level file that the player opened with the program from outside into the own
// levels. Both forms are accepted: current-form files ("VZDL") and older-form files (the
// chunked container of version 16). Nothing in the file is trusted until the check has passed:
// the structural walk below reads only inside the bytes, tests every length and count against
// the bytes left and refuses nesting deeper than 64, and the import writes nothing before the
// check and removes nothing before the new file is written.
//
// Check codes: 0 importable, 1 the name cannot be an own level's name, 2 not an importable
// level (damaged, truncated, or a current-form file that carries a saved session), 3 an
// older-form file whose version is not 16, 4 a level of that name is open in the editor.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/zarn_string.h"

// A read cursor over older-form level bytes (borrowed), reading little-endian int32 values.
struct LevelBytes
{
    char const* data = nullptr;
    int size = 0;
    int pos = 0;

    // One chunk (length, payload, child count, children) from pos.
    bool Chunk(int depth);
    // One body: a chunk, then optionally a count and that many named nested bodies.
    bool Save(int depth);
    // Reads an int32 when 4 bytes are left.
    bool ReadInt(int& value);
};

// Where the header chunk, the level name's length field and the header payload's end are.
struct LevelMetadata
{
    int headerChunk = 0;
    int nameField = 0;
    int headerEnd = 0;
};

// The older-form test: 0, 2 or 3.
int ParseLevel(std::string const& bytes, LevelMetadata& metadata);
int LevelImportCheck(std::string const& bytes, char const* name);
int LevelImport(std::string const& bytes, char const* name);
// The first own level (folder-listing order) whose name equals name ignoring case; "" for none.
String LevelImportExisting(char const* name);
