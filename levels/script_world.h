// Level scripts at work in the world: the World members declared under "Level scripts" in
// game/world.h have their bodies in script_world.cpp, and the level layer's GameLevelsLink
// forwards the tick's two script calls to them (World::ScriptsFor, World::RunScriptsDue).
//
// This header adds what the paint rules share: the 47 paint shapes and their neighbour masks.
// A painted cell's word carries its paint index, (style - 1) x 47 + shape, in bits 7-15 and a
// marker in bits 23-31; the shape says which of the eight neighbours carry paint of the same
// style. Neighbour bits, in order: 0 up-left, 1 up, 2 up-right, 3 left, 4 right, 5 down-left,
// 6 down, 7 down-right (rows grow downward). A corner counts only when both edges beside it are
// set.
#pragma once

#include <cstdint>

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
