// The steps the monsters share: the random fraction of their looks, the robot collision test,
// the position hash, the time credit of a kill, the death burst and their sounds.
//
// Only the robot collision test, the position hash and the time credit touch the simulation;
// the looks draw their random fractions (RandomFraction, anim_effect.h) from gRandom.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "game/effects/anim_effect.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"

class Player;
class World;

// The key of a position for PositionHash: trunc(x * y) + 1 of the float product; a product
// outside the int range (or NaN) gives -2147483647.
int32_t PositionKey(float x, float y);
// One float value's key the same way: trunc(v) + 1, or -2147483647 outside the int range.
int32_t PositionKey(float v);
// The position hash of a key: the shift-and-multiply scramble on 32 bits, 30 bits out.
uint32_t PositionHash(int32_t k);

// The robot collision test: the box against the world's robot's box widened by 2.5 on the left
// and right and narrowed by 2.5 at the top and bottom. On a hit the robot is hurt
// (Robot::Die(false, false)). True when it hit.
bool HitRobotWith(World& world, ZarnRect box);
// The same test with the object's collision box.
bool HitRobotWith(World& world, Player const& monster);

// The belts under a walker's three foot probes, 22 below its position at its centre and at
// halfWidth to each side: each surface belt cell adds its direction (-1 left, +1 right) to the
// sum returned and its speed to feel.
int FeelBeltsUnderFeet(World& world, ZarnPoint position, float halfWidth, World::BeltFeel& feel);

// Draws a monster, then again in white over itself: fading out while it dies (over its 20-tick
// death countdown) or at the hit flash's strength. Drawing only.
void DrawWithWhiteFlash(bool dying, int deathCountdown, float flash,
                        std::function<void()> const& drawBody);

// A kill's time credit: 50 ticks off the shown level time.
void GiveKillCredit(World& world);

// The effects of the monsters (monster_effects.cpp); looks only, drawn from gRandom.
// The death burst at a point: the "laserouch" sound and two rings of 12 sparks, the first in
// the class colour.
void DeathBurst(World& world, ZarnPoint at, Color colour);
// One trail speck behind a falling acid drop, on one tick in two.
void AddDropTrail(World& world, ZarnPoint at);
// The splash of an acid drop: a spinning splash on the ground list and 18 droplets.
void AddAcidSplash(World& world, ZarnPoint at);
// The puff of a Phage stopping.
void AddPhageStopPuff(World& world, ZarnPoint at);

// The sprite set of an energy level: the level clamped to 0..3, so that a level read from a
// file can never pick outside the four sets.
int EnergySet(int energyLevel);
