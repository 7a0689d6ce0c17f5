// The world message: one level's world as a protobuf message, part 1 of every level file. It
// holds the grid with all its cell layers, the robot, the goal item, every game object, the
// level's script and music entities, its three song texts and the running state of belts, keys,
// explosions, door regions and music, so that a world written while it runs reads back into a
// world that continues exactly where the written one stood.
//
// Top-level fields (varints are int32 sign-extended unless noted uint32; floats fixed32):
//    1 format (uint32, 1)            2 physics version (uint32)     3 level seed (fixed32)
//    6 grid                          7 robot (robot_message.h)      8 goal item
//    9 object message, repeated (object_messages.h)               10 phage order (packed)
//   11 entity, repeated              12 song text x3 or none        13 current song
//   14 checkpoint song               15 pending song                16 song-change cooldown
//   17 restart point                 18 world belts                 19 keyed belt, repeated
//   20 queued explosion, repeated    21 boss-kill cell, repeated    22 boss-block countdown
//   23 coin-chime countdown          24 red-boss family counter     25 hatched RedGuys alive
//   26 computer-door rect, repeated  27 virus-door rect, repeated   28 goal lost (bool)
//   29 robot place                   30 goal place                  31 last touched cell
//   32 key due, repeated
// Fields equal to 0, false, empty or +0.0 are left out (a -0.0 is written); a submessage whose
// fields are all left out is not written. Readers take fields in any order, keep the last of a
// single-valued field and skip unknown numbers (world_reading.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class World;

// Writes the world message of the world. seed becomes field 3 (callers pass the world's level
// seed). When objectMessages is not null, a copy of each object message (the bytes of one
// field-9 entry) is appended to it in write order. Cannot fail; changes nothing in the world.
std::string WriteWorld(World& world, uint32_t seed,
                       std::vector<std::string>* objectMessages = nullptr);
