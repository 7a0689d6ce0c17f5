// MonsterEnergy: the pulsing pellet drawn on an energy block (block code 73). The block itself
// stays in the grid; a monster that enters the cell eats the block, kills the pellets standing
// there and is energized once for each (Player::EatEnergyAt). Energizing doubles a monster's hit
// points and raises its energy level by one, up to 3; the level picks the monster's sprite set.
#pragma once

#include "game/world/player.h"

class MonsterEnergy : public Player
{
public:
    // Type id 26, not a monster, the box (0, 0, 60, 60). Its cell row 0 means "not worked out
    // yet": the first eater works it out from the position.
    MonsterEnergy();

    // The energy block's picture, pulsing between scale 1.0 and 1.192 over 25 updates.
    void Draw() override;

    // The drawn scale at an application update count: 1 + 0.2 x ((3 x count) mod 25) / 25.
    static float PulseScale(int updateCount);
};
