// The monsters' shared state, one per world: the Phages in the order they push each other apart,
// the Drips registered under each grid column, and the number of hatched RedGuys alive.
//
// This state belongs to the world that made it (World::monsters), not to the process: a monster
// remembers its home world when it is built and only ever changes that world's state, so a world
// that is deleted a frame late, after the next one exists, leaves the next world's state alone.
#pragma once

#include <vector>

#include "engine/zarn_pointerlist.h"

class Drip;
class Phage;

class MonsterState
{
public:
    MonsterState();

    // The listed Phages in order; a Phage is never in it twice (a second add is ignored), so a
    // sleeping or destroyed Phage can never leave a stale entry behind.
    PointerList<Phage*> phageList;
    // The Drips under each grid column, in registration order (not owned).
    std::vector<std::vector<Drip*>> dripColumns;
    // Hatched RedGuys alive; never below 0.
    int redChildren = 0;
};
