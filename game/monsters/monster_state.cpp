/*
 * Sets the rules of the shared Phage list before any Phage joins it.
 */
#include "game/monsters/monster_state.h"

MonsterState::MonsterState()
{
    phageList.SetUnique(true);
    phageList.SetAllowNull(false);
    phageList.SetGrowable(true);
}
