// The looks of the terrain rules: sliding door pieces, evaporating tiles, gate halves flying
// off, brick and crate debris and the blast of an explosion. Everything here is for the eye
// only: random numbers come from gRandom, never from the physics generator, and nothing here
// changes the grid or any object the simulation reads. Each is made only when the effects link
// makes effects (MakingEffects, anim_effect.h); a headless run makes none.
#pragma once

#include "engine/zarn_point.h"

class Sprite;
class World;

namespace TerrainEffects
{

// The tile sprite of a block code (the tile sheet's block sprites); null without the sheet.
Sprite* BlockSprite(int code);

// A piece of a tile sliding with a constant velocity for life ticks (back effects).
void SlidingPiece(World& world, Sprite* sprite, ZarnPoint at, ZarnPoint velocity, int life);
// A tile evaporating at a point (mid effects).
void Evaporate(World& world, Sprite* sprite, ZarnPoint at);
// Eighteen debris pieces around p, tinted when tint is set (front effects).
void Debris(World& world, ZarnPoint p, bool tint, float r, float g, float b);
// The puff of a broken crate (front effects).
void CratePuff(World& world, ZarnPoint p);
// The smoke and puff of a smashed brick (front effects).
void BrickPuff(World& world, ZarnPoint p);
// The explosion at a cell centre: its sprite, four rings and eleven particles (front effects).
void Blast(World& world, ZarnPoint p);

}  // namespace TerrainEffects
