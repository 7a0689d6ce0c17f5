// The level maker's text source: one file per built-in level, read into a LevelSource and
// turned into the older level form (a SaveGame container, "NAME.wumble") by the world's own
// save code. The format is described in assets/levels/README.md; in short:
//
//   name NOVICELEVEL
//   legend j pickup.jump          a character of the grid stands for a block code
//   terrain a 0                   a character paints terrain set 0 (joined pieces) on solid
//   radio 1 HELLO, ROBOT!         a character is a radio that says this text
//   song 1 key=C mode=major tempo=7 mood=bright seed=1
//   grid
//   ##########
//   #R.1...W.#
//   ##########
//   end
//
// Every error names the file and the line.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A fault in a source file: "FILE:LINE: what".
class LevelSourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What one grid character stands for.
struct LevelLegendEntry
{
    enum class Kind
    {
        kBlock,    // a block code
        kTerrain,  // a block code painted with a terrain set's joined piece
        kRadio,    // a radio (code 70) with its text
        kRobot,    // the robot's start (an empty cell)
        kGoal      // the goal item (an empty cell)
    };
    Kind kind = Kind::kBlock;
    int code = 0;
    int terrainSet = 0;  // 0..9, kTerrain only
    std::string text;    // kRadio only
};

// The settings of one of the level's three songs, composed by level_songs.h.
struct LevelSongSettings
{
    int number = 0;              // 1..3
    std::string key = "C";       // tonic: C, C#, Db, D, ... B
    std::string mode = "major";  // major, minor, dorian, mixolydian, lydian, phrygian
    int tempo = 7;               // 0..14 (beats per minute round(120 * 2^((tempo - 4) / 9)))
    std::string mood = "calm";   // calm, bright, heroic, tense, spooky, bouncy
    int seed = 1;                // picks the melody among those the settings allow
};

struct LevelSource
{
    std::string fileName;  // for messages
    std::string name;
    int version = 1;         // SaveGame version: 1 built-in level, 16 a player's or the template
    int headerValue = 0;     // the header chunk's first value (-1 for the template)
    int64_t tags = 0;        // the header chunk's tag mask
    float beltSpeed = 0.0f;  // 0: the world's default
    std::map<char, LevelLegendEntry> legend;
    std::vector<std::string> rows;  // the grid, top row first
    std::vector<LevelSongSettings> songs;
    // The grid line of each row, for messages.
    std::vector<int> rowLines;
};

// The block code of a legend name ("solid", "pickup.jump", "redguy", ...) or of a number 0..127;
// -1 when unknown.
int LevelBlockCodeOfName(std::string const& name);
// The legend names in code order (code, name), for the documentation and the coverage check.
std::vector<std::pair<int, std::string>> const& LevelBlockNames();

// The legend every level starts with (a level's own lines add to it or replace entries).
std::map<char, LevelLegendEntry> DefaultLevelLegend();

// Reads a source text. Throws LevelSourceError naming the file and line of the fault.
LevelSource ReadLevelSource(std::string const& text, std::string const& fileName);
// Reads a source file.
LevelSource ReadLevelSourceFile(std::string const& path);

// The variant 0..46 of a terrain piece whose 8 neighbours are joined as in mask (bits: 1 N,
// 2 NE, 4 E, 8 SE, 16 S, 32 SW, 64 W, 128 NW); corners count only where both of their edges
// are joined, as the tile sheet's pieces are drawn.
int TerrainVariant(int mask);

// The cell word of every cell, row by row (block code, painted terrain pieces). The robot's
// and the goal's cells are empty.
std::vector<uint32_t> LevelCellWords(LevelSource const& source);
