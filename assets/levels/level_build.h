// Turning a level source into the older level form that the game reads for "data://NAME.wumble":
// a SaveGame container (version 1 for a built-in level, 16 for a player's level and the
// new-level template) whose root holds the header chunk and then the world's sections, written
// by the world's own save code (World::Sync) from a world built from the source. The maker keeps
// the level part of what World::Sync writes, the grid with its radio texts, the robot's and the
// goal's places and the screen values with the songs, and stores the "more" flag as false, so
// the loader makes the objects from the grid's block codes exactly once.
#pragma once

#include <string>
#include <vector>

#include "level_source.h"

// The file's bytes. songTexts holds up to three song texts (the world's songs 1 to 3). Output
// is the same for the same input. Needs no platform layer; resets the game's globals.
std::string BuildLevelFile(LevelSource const& source, std::vector<std::string> const& songTexts);

// The seven values of an older file's header chunk.
struct LevelHeader
{
    int value = -1;
    std::string name;
    long long tags = 0;
    int v4 = 0;
    bool v5 = false;
    bool v6 = false;
    int v7 = 0;
};

// Reads the header chunk of an older file (version given); false when it is no such file.
bool ReadLevelHeader(std::string const& bytes, int version, LevelHeader& header);
