// The monsters' effects. They draw only from gRandom and never change the simulation.
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/monster_common.h"
#include "game/world.h"

void DeathBurst(World& world, ZarnPoint at, Color colour)
{
    PlaySoundOf(&Bundle_Sounds::mSndLaserOuch, 1.0f + (RandomFraction() * 0.1f - 0.05f), 1.0f);
}

void AddDropTrail(World& world, ZarnPoint at)
{
}

void AddAcidSplash(World& world, ZarnPoint at)
{
}

void AddPhageStopPuff(World& world, ZarnPoint at)
{
}
