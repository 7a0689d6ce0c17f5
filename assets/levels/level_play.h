// Playing a solution on a made level, headless: the level is loaded by the game's own loader into
// a World under a Game in a headless application (a 569 x 320 page, the program's default window
// fitted as the shell fits it), and the application's update loop runs one world tick per update
// with the solution's action bits supplied through the world's replay link, as a replay would.
//
// A solution (solutions/NAME.solution, see README.md) is a run-length text of action bits per
// tick: one run per line, the actions (L R J S K U, "-" for none, or a number) and the count.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "level_source.h"

// The action bits of every tick of a solution. Throws LevelSourceError naming the file and line.
std::vector<uint32_t> ReadSolution(std::string const& text, std::string const& fileName);
std::vector<uint32_t> ReadSolutionFile(std::string const& path);
// The run-length text of a list of action bits (what ReadSolution reads back).
std::string WriteSolution(std::vector<uint32_t> const& ticks);

struct PlayOptions
{
    int every = 50;       // a trace line every this many ticks; 0 for none
    int until = -1;       // stop after this tick (-1: the solution's end and the grace)
    int grace = 200;      // ticks without input after the solution, for the win to register
    bool builtIn = true;  // the file is a version-1 (built-in) level
    int physics = 0;      // a physics version to impose (0: the level's own)
    std::ostream* trace = nullptr;   // where the lines go; null for none
    bool stopAtDeath = false;        // end the play at the first death
    int targetX = -1, targetY = -1;  // end the play when the robot stands in this cell
};

struct PlayOutcome
{
    bool won = false;
    int wonTick = -1;
    int deaths = 0;
    int firstDeathTick = -1;
    std::string firstDeathCause;
    bool refused = false;  // the loader refused the level
    std::string refusal;
    bool goalLost = false;  // the goal item was destroyed
    int goalLostTick = -1;
    int ticks = 0;  // ticks played
    int lastCellX = 0, lastCellY = 0;
    float lastX = 0.0f, lastY = 0.0f;
    int reachedTick = -1;                // the tick the robot stood in the target cell
    int hitPoints = 0;                   // the robot's at the end
    int maxHearts = 0;                   // the robot's at the end
    int coinsTaken = 0, coinsTotal = 0;  // the level's at the end
    int timeBonus = 0;                   // the level's time credit at the end (timesavers)
    std::string apps;                    // the robot's apps at the end, as the trace names them
    unsigned tracksPlayed = 0;           // bit N set once the world's song N played
    // One line: "WON at tick T", "DIED at tick T: cause", "STALLED: ...", "REFUSED: ...".
    std::string summary;
    // Won without dying.
    bool Passed() const { return won && deaths == 0 && !refused; }
};

// Plays the action bits on the level file at path (a plain file path, or "data://NAME.wumble"
// with dataDir the folder "data://" stands for).
PlayOutcome PlayLevel(std::string const& path, std::string const& dataDir,
                      std::vector<uint32_t> const& ticks, PlayOptions const& options);

// A search aid: runs of action bits that bring the robot, after the prefix, into the target
// cell (standing there) without dying, found by a beam search over short runs (walk, jump
// while walking, double jump, wait, in both directions). Empty when none is found within maxRuns
// runs.
std::vector<uint32_t> SearchToCell(std::string const& path, std::vector<uint32_t> const& prefix,
                                   int targetX, int targetY, int maxRuns, std::ostream* log);
