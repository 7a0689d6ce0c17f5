// An overview picture of a level for review: the whole grid drawn small, eight pixels a cell,
// every block code in a colour of its family (terrain by its set, hazards green, doors and gates
// in their colour, monsters red, bosses large, pickups yellow, devices blue) and the robot and
// the goal item marked. Written as a PNG (zlib through the project's own encoder below); the
// same level always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level_source.h"

// The picture's pixels, RGBA, top row first: width = 8 x grid width, height = 8 x grid height.
struct LevelPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

LevelPicture DrawLevelOverview(LevelSource const& source);

// A PNG file of the picture (8-bit RGBA, no interlace).
std::string EncodePng(LevelPicture const& picture);
