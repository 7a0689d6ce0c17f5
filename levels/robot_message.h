// The robot message (field 7 of the world message): the robot's position, hearts and
// inventory, and every value of its motion, controls and timers that the next update depends
// on, so that a resumed save continues the robot's movement exactly.
//
// Fields: 1 position (point), 2 hit points, 3 inventory, 4 move direction, 5 facing, 6 walk
// speed, 7 vertical speed, 8 jumped, 9 air jumps, 10 ground ticks, 11 ground grace, 12 walking,
// 13 zoinging, 14 gravity factor, 15 on slow cell, 16 was on slow cell, 17 velcro side (int8,
// sign-extended: -1 takes 10 bytes), 18 goo cell, 19 burn, 20 burn ticks, 21 safety ticks,
// 22 lock ticks, 23 respawn ticks, 24 shot cooldown, 25 shot requested, 26 rocket ticks,
// 27 rocket latch, 28 rocket-up ticks, 29 rocket-up latch, 30 left request, 31 right request,
// 32 hard fall, 33 pushed crate (object index + 1), 34 tick start position (only when it
// differs from the position).
// Inventory: 1 app numbers (packed, 1 jump, 2 double jump, 3 gun, 4 rocket, 5 rocket up, 6 fast
// fire, 7 helmet, 8 explozor, 9 haxxor, 10 velcro, 11 tracks), 2 lazor power, 3-5 red, green
// and blue keycards, 6 gold keys, 7 crystals, 8 the world's coins collected, 9 max hearts.
#pragma once

#include <string>
#include <vector>

class ProtoReader;
class ProtoWriter;
class Robot;
class World;

// Sets to 0 (false, +0.0, cell (0, 0)) every robot field the message carries except the
// position, the tick start position, the apps, the keycards, lazor power, gold keys and
// crystals.
void ClearRobot(Robot* robot);

// Reads a robot message into a robot that ClearRobot has just cleared; stores inventory field 8
// through coinsCollected and field 33 through pushedCrate (the caller sets both to 0 first).
// Malformed wire data throws ProtoError.
void ReadRobot(ProtoReader reader, Robot* robot, int* coinsCollected, unsigned int* pushedCrate);

// Rebuilds the robot's collected-powerups list from its apps, in a fixed order.
void RebuildPowerupOrder(Robot* robot);

// Writes the robot message as field `field` of the writer; pushedCrate is the crate's object
// index + 1 among the written objects, 0 for none.
void WriteRobot(ProtoWriter& writer, int field, World& world, Robot const* robot,
                unsigned int pushedCrate);
