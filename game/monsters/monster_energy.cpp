/*
 * Sets up the energy pellet and draws it at a scale worked out afresh from the application's
 * update count, so the pellet keeps no pulse state of its own.
 */
#include "game/monsters/monster_energy.h"

#include "engine/zarn_appclock.h"
#include "game/monsters/monster_draw.h"
#include "game/world/block_codes.h"
#include "graphics/zarn_sprite.h"

MonsterEnergy::MonsterEnergy()
{
    typeId = kTypeMonsterEnergy;
    collisionRect = ZarnRect(0, 0, 60, 60);
}

float MonsterEnergy::PulseScale(int updateCount)
{
    // In 64 bits, then a non-negative remainder: any count gives a step of 0..24.
    int64_t step = (3 * static_cast<int64_t>(updateCount)) % 25;
    // The remainder takes the sign of the count: -1 gives -3, which becomes 22.
    if (step < 0) step += 25;
    return 1.0f + 0.2f * static_cast<float>(step) / 25.0f;
}

void MonsterEnergy::Draw()
{
    if (Sprite* pellet = EnergyBlockSprite())
        pellet->DrawScaled(position.x, position.y, PulseScale(AppUpdateCount()));
}
