// Level scripts: the language and its compiler.
//
// A level may bind scripts to switch ids. A script is plain text, one command a line (or several
// separated by ";"), "#" starting a comment:
//
//   # a wall, painted, and a terminal
//   base_block(1, @(2,3)..@(6,3))
//   paint(1, @(2,3)..@(6,3)); base_block(31, @(8,5))
//   print("Hello"); activate(2, 10)
//
// Script::Compile turns the text into a Program: the commands with every argument checked and
// every location resolved to an inclusive rectangle of cells, or, at the first fault, an empty
// program holding the error's line and message. A program that did not compile stays with its
// script (so the source survives saving) but never runs. Running programs against the world is
// levels/script_world.h.
//
// Script is a namespace rather than a class so that the world (in game/, below this layer) can
// hold a compiled program by a shared pointer through a forward declaration alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Script
{

// One lexical token.
struct Token
{
    enum Kind
    {
        kName = 0,         // a letter or "_", then letters, digits and "_"; folded to lower case
        kNumber = 1,       // digits, optionally after a "-" directly before a digit
        kText = 2,         // the bytes between two double quotes on one line
        kAt = 3,           // "@"
        kOpen = 4,         // "("
        kClose = 5,        // ")"
        kComma = 6,        // ","
        kDots = 7,         // ".."
        kEnd = 8,          // a line feed or ";"
        kStray = 9,        // any other single character, a lone "." included
        kBrokenText = 10,  // a text without its closing quote on its line, or with a bad escape
        kEndOfSource = 11  // once, after the last byte
    };

    int kind = kEndOfSource;
    int line = 1;
    std::string text;  // a name folded to lower case, or a text's resolved content
    int number = 0;
    bool tooBig = false;  // the number's magnitude exceeds 100000
};

// One parsed argument: a number, a text or a location (kind is that of its first token: number,
// text or at sign).
struct Arg
{
    int kind = Token::kNumber;
    int number = 0;
    std::string text;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool singleCell = true;
    int line = 1;
};

// One parameter of a command. The name selects the argument kind: "region" takes a region or a
// single cell, "cell" a single cell only, "text" a text; any other name a number from min to max.
struct Param
{
    char const* name = "";
    int min = 0;
    int max = 0;
    bool optional = false;
    int defaultValue = 0;
};

struct CommandDef
{
    char const* name = "";
    int kind = 0;
    std::vector<Param> params;
};

// The command kinds, in table order.
enum CommandKind
{
    kBaseBlock = 0,
    kErase = 1,
    kPaint = 2,
    kPaintTile = 3,
    kKey = 4,
    kActivate = 5,
    kPrint = 6,
    kRobot = 7,
    kZibble = 8
};

// One compiled command.
struct Command
{
    int kind = 0;
    int firstNumber = 0;   // the first number argument; 0 without
    int secondNumber = 0;  // paint_tile's shape, activate's delay; 0 without
    // The location as an inclusive rectangle, x1 <= x2 and y1 <= y2, as written (it may lie off
    // the grid); all 0 for commands without one.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool singleCell = true;  // written as one cell (also for commands without a location)
    std::string text;        // print's text, escapes resolved
    int line = 0;            // the source line of the command's name
};

// The result of compiling.
struct Program
{
    bool ok = false;
    std::vector<Command> commands;  // empty when ok is false
    int errorLine = 0;              // lines count from 1; 0 when ok
    std::string errorMessage;       // empty when ok
};

// The first fault found while compiling; thrown and caught inside Compile only.
struct Fail
{
    int line = 0;
    std::string message;
};

// The limits of one script.
constexpr int kMaxCommands = 100;
constexpr int64_t kMaxCells = 1000;
constexpr int kMaxNumber = 100000;
constexpr size_t kMaxTextBytes = 255;

// The nine command definitions in kind order, built on first use and kept for the process.
std::vector<CommandDef> const& Commands();

// Cuts a source into tokens, ending with one end-of-source token. Never fails.
std::vector<Token> Tokenize(std::string const& source);

// Compiles a source. Never throws; keeps no state between calls but the command table.
Program Compile(std::string const& source);

// A diagnostic text form of a program: "error <line>" for one that did not compile, else one
// line per command: its name, then (each after a blank) its numbers and its location (x1 y1, and
// x2 y2 for a region); print writes its text in lower-case hexadecimal ("-" when empty).
std::string Canonical(Program const& program);

}  // namespace Script
