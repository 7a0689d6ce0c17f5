// Solutions of levels: the action bits of every world tick that win a level, kept as a
// run-length text. One run per line: the actions, then the number of ticks; "#" starts a
// comment.
//
//   R 40      right for 40 ticks
//   RJ 1      right and jump for one tick
//   - 10      nothing for 10 ticks
//
// Actions: L left (1), R right (2), J jump (4), S shoot (8), K rocket (0x10), U rocket up
// (0x20), "-" none, or a number 0 to 0x3f ("0x12"). A count is 1 to 1000000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a solution into one entry per tick; false with "line N: why" in error.
bool ReadSolutionText(std::string const& text, std::vector<uint32_t>& ticks, std::string& error);
// The run-length text of a list of action bits (what ReadSolutionText reads back).
std::string WriteSolutionText(std::vector<uint32_t> const& ticks);
