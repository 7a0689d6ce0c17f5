// Level scripts at work in the world (script_world.cpp): queueing the scripts of a fired key,
// running them, and the operations through which their commands change the world. The world's
// tick reaches ScriptsFor and RunScriptsDue through GameLevelsLink, which the level layer's
// LevelsGameLink forwards here.
//
// The paint rules share the 47 paint shapes and their neighbour masks. A painted cell's word
// carries its paint index, (style - 1) x 47 + shape, in bits 7-15 and a marker in bits 23-31;
// the shape says which of the eight neighbours carry paint of the same style. Neighbour bits, in
// order: 0 up-left, 1 up, 2 up-right, 3 left, 4 right, 5 down-left, 6 down, 7 down-right (rows
// grow downward). A corner counts only when both edges beside it are set.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class Player;
class World;
namespace Script
{
struct Program;
}

// Queues every entity of the key that has a program, in list order (physics 2 and up only).
void ScriptsFor(World& world, int key);
// Runs the queued scripts that compiled, then turns their placed blocks into objects.
void RunScriptsDue(World& world);
// Runs every command of a program in order (the ok flag is not looked at).
void RunScript(World& world, Script::Program const& program);
// Turns the blocks that "base_block" placed into the objects they stand for.
void PromoteScriptBlocks(World& world);
// Sets a cell's block code with the bookkeeping the code needs; a cell outside the grid is
// left alone.
void ScriptSetLayout(World& world, int column, int row, int code);
// Takes an object out of play: coin total, crate list, the robot's pushed crate, Kill.
void ScriptRemove(World& world, Player* object);
// The live objects of the main list, then the paused list, whose cell lies in the inclusive
// rectangle; the robot and the goal left out.
std::vector<Player*> ScriptObjectsIn(World& world, int x1, int y1, int x2, int y2);
// Recomputes the paint shapes of the rectangle grown by one after the changed cells (cell
// indices) changed.
void ScriptFixPaint(World& world, int x1, int y1, int x2, int y2, std::set<int> const& changed);

namespace ScriptPaint
{
constexpr int kShapes = 47;
// The shape of an unjoined cell, which "paint" writes before the shapes are fixed.
constexpr int kLoneShape = 44;
// The paint markers (bits 23-31) of style 10 and of the other styles.
constexpr uint32_t kMarkerStyle10 = 0xFA800000u;
constexpr uint32_t kMarker = 0xFB000000u;
// The bits a repaint keeps: the block code and bits 16-22.
constexpr uint32_t kKeepMask = 0x7F007Fu;

// The mask with the corners that do not count cleared.
int DropIgnoredCorners(int mask);
// The shape of a neighbour mask (its ignored corners dropped first).
int ShapeOfMask(int mask);
}  // namespace ScriptPaint

// The neighbour mask of a shape 0-46 (the inverse of ShapeOfMask); 0 for other values.
int MaskOfShape(int shape);
