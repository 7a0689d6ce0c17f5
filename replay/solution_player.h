// The solution player: a tool mode that plays a level's solution through the real game, with the
// solution's actions reaching the world as the player's keys do (through the input service's
// key injection), so that the run is recorded like any other.
//
//   BRINDLEMARK_SOLUTION=<solution file> BRINDLEMARK_SOLUTION_LEVEL=data://NAME.wumble
//   VZD_RECORDINGS=<folder> brindlemark
//
// The player waits until the game has loaded, ends whatever start-up opened, starts the level in
// a new game (no resume), and before each world update holds the keys of that update's action
// bits (a jump bit is a press of the jump key, so two jump ticks in a row cannot be played). Once
// the level is won it ends the level, so that the recording is finished, and prints
// "SOLUTION RECORDED <recording file>" (exit 0). A solution that is unreadable, has two jump ticks
// in a row or does not win prints "SOLUTION FAILED <reason>" (exit 1).
//
// The key lender, for tests that play the whole game through its window:
//
//   BRINDLEMARK_SOLUTION_KEYS=<folder of NAME.solution files> brindlemark
//
// starts and ends nothing. Whenever a world starts, it reads the solution named after the
// world's level file (NAME.solution for ".../NAME.wumble" or ".../NAME.zibble") and, while that
// world runs and is not yet won, holds the keys of each update as above; it prints
// "SOLUTION KEYS <level path>" then, or "SOLUTION NONE <level path>" when the folder holds no
// usable solution for it (the keys are then left alone). The player's own input reaches the
// level, then goes on from the won screen.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts the player when BRINDLEMARK_SOLUTION is set, the key lender when
// BRINDLEMARK_SOLUTION_KEYS is; nothing otherwise.
void StartSolutionPlayer();
// The key states (512 bytes) of an update's action bits, given the bits of the update before:
// left, right, shoot, rocket and rocket-up held, jump pressed only on its own tick.
void SolutionKeys(uint32_t bits, char* keys);
// The first tick whose jump bit follows a jump bit on the tick before; -1 when there is none.
int FirstHeldJump(std::vector<uint32_t> const& ticks);
// The name of a level's solution file: "NAME.solution" for a level path ending in
// "NAME.<extension>" after its last '/', '\\' or ':'.
std::string SolutionFileName(std::string const& levelPath);
