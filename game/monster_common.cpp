/*
 * Small helpers the monsters share: integer keys made from positions, the deadly touch on the
 * robot, kill credit, sound playback and the energy level's clamp.
 */
#include "game/monster_common.h"

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/player.h"
#include "game/robot.h"
#include "game/world.h"

int32_t PositionKey(float v)
{
    // trunc(v) + 1: the largest float below 2^31 is 2147483520, so the sum cannot overflow.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return -2147483647;
    // The cast truncates toward zero: 3.7 gives 4 and -3.7 gives -2.
    return static_cast<int32_t>(v) + 1;
}

int32_t PositionKey(float x, float y)
{
    float product = x * y;
    return PositionKey(product);
}

uint32_t PositionHash(int32_t k)
{
    return ScrambleInt(k);
}

bool HitRobotWith(World& world, ZarnRect box)
{
    Robot* robot = world.robot;
    if (!robot) return false;
    ZarnRect r = robot->collisionRect;
    // The robot's box grows 2.5 on each side and loses 2.5 at top and bottom: 20 by 40 becomes 25
    // by 35.
    ZarnRect robotBox(robot->position.x + r.x - 2.5f, robot->position.y + r.y + 2.5f, r.w + 5.0f,
                      r.h - 5.0f);
    if (!box.Intersects(robotBox)) return false;
    robot->Die(false, false);
    return true;
}

bool HitRobotWith(World& world, Player const& monster)
{
    return HitRobotWith(world, monster.CollisionBox());
}

void GiveKillCredit(World& world)
{
    world.timeBonus += 50;
}

void PlaySoundOf(Sound Bundle_Sounds::*member, float volume)
{
    // Without a loaded sound bundle the call is silent.
    if (gSounds) (gSounds->*member).Play(volume);
}

void PlaySoundOf(Sound Bundle_Sounds::*member, float pitch, float volume)
{
    if (gSounds) (gSounds->*member).PlayPitched(pitch, volume);
}

int EnergySet(int energyLevel)
{
    // Limits the level to 0-3: -2 gives 0 and 7 gives 3.
    return energyLevel < 0 ? 0 : (energyLevel > 3 ? 3 : energyLevel);
}
