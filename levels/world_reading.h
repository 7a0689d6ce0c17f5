// Reading a world message (world_message.h) into a freshly constructed world, and deriving from
// its grid what the message does not store (door regions, boss blocks, coin gates, keyed belts,
// the cell words' flag bits, goo bubblers).
//
// A message that does not describe a playable world is refused with a short lower-case text
// ("the grid's size is wrong", "belts faster than 1.1", "the level is damaged", ...) that the
// callers show as "Level refused: %s" or "Save refused: %s". Every count and size read from the
// message is checked before anything is allocated from it.
#pragma once

#include <string>

#include "engine/zarn_string.h"

class IOBuffer;
class World;
struct ReadObject;

// Builds the world from a world message. False when the message is refused; the text is then
// stored in *error when error is not null. A refused world is not playable (the callers replace
// or discard it); game objects read before the refusal are deleted.
bool ReadWorld(World& world, std::string const& message, std::string* error);

// Derives the grid lists and flags of a loaded grid; regionsGiven keeps the door regions that
// the message stored instead of building them from the door cells.
void SetUpLoadedGrid(World& world, bool regionsGiven);

// "" when every teleporter object (types 14-16) of the records lies inside the grid and no two
// share a cell; otherwise the refusal text.
std::string CheckTeleporterCells(World& world, ReadObject const* first, ReadObject const* end,
                                 int width, int height);

// Loads a level file into a world that was just constructed: false when the file at path is
// not a level file (nothing is changed; the caller reads it as an older-form level); true
// otherwise, also when the level was refused: the world is then a one-cell placeholder level
// that shows "THIS LEVEL CAN'T BE PLAYED" and why, and "Level refused: ..." is printed. A file
// larger than any level of either form (kLevelFileMaxBytes) is refused here, unread.
bool LoadZibbleLevel(World& world, String const& path);
// The same for a file already read whole into data (which is only looked at, not read from).
bool LoadZibbleLevel(World& world, IOBuffer const& data);
