// What the three bosses share: choosing the first walking direction or heading from the start
// position, the first half of a boss's death (the kill, the achievement, the sounds, the screen
// flash and shake, and the world opening the way on) and the burst of effects that follows it.
//
// The direction choice and World::KilledBoss change the simulation; everything else here only
// changes looks and sounds and draws from gRandom.
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"

class Player;
class Sprite;
class World;

// The start key of a position: trunc(x * y) + 1 of the float product, or 0x80000001 when the
// product lies outside the int range (NaN too).
int32_t BossStartKey(float x, float y);
// The walking direction of a key: +1 when bit 0 of d ^ (d >> 11), shifted as an unsigned 32-bit
// value, is set, else -1. (trunc(x * y) = 100 walks right, 101 walks left.)
float BossStartDirection(int32_t d);

// The first half of a boss's death: kills it, grants the boss achievement, plays the burst
// sounds, flashes and shakes the screen and tells the world a boss died in its cell.
void BossDeathStart(World& world, Player& boss);
// The burst at a point: two rings of 36 sparks (the first in the colour), a spinning ring on
// the ground, 36 debris drops and a rain of drops over the whole view.
void BossDeathEffects(World& world, ZarnPoint at, Color firstRing, Sprite* drop);

// A walking boss's feet: rides the belts under its three foot probes (at its centre and
// halfWidth to each side) and, when its centre probe stood in goo before that move, starts its
// death with a screech.
void BossCheckFeet(World& world, Player& boss, float halfWidth);
// A walking boss eats the energy blocks beside it and in the three cells above its shoulders.
void BossEatEnergy(Player& boss);

// rand(a..b) of the looks: a + fraction x (b - a) with a fresh gRandom fraction.
float BossRand(float a, float b);

// Frame i of a boss's sprite set, or null (missing set, or i outside it).
Sprite* BossFrame(Array<Sprite>* set, int i);
