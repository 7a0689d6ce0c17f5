/*
 * Reduces a world to two values for comparison: one chained hash of the physics generator's state,
 * and one sum over the active and paused objects. Null entries add nothing.
 */
#include "replay/world_state_hash.h"

#include <cmath>
#include <cstring>

#include "engine/zarn_hash.h"
#include "engine/zarn_random.h"
#include "game/world/player.h"
#include "game/world/world.h"

uint32_t StateBits(float f, StateFloatBits bits)
{
    // Zeros are not merged: 0.0 and -0.0 keep different bits and hash differently in both modes.
    if (bits == StateFloatBits::OneNaN && std::isnan(f)) return 0x7fc00000u;
    uint32_t raw;
    std::memcpy(&raw, &f, 4);
    return raw;
}

WorldStateHashes WorldStateHash(World* world, uint32_t randomFrom, StateFloatBits bits)
{
    WorldStateHashes hashes;
    uint32_t h = randomFrom;
    h = Fnv1aWord(h, static_cast<uint32_t>(gPhysicsRand.j));
    h = Fnv1aWord(h, static_cast<uint32_t>(gPhysicsRand.k));
    for (uint32_t word : gPhysicsRand.table) h = Fnv1aWord(h, word);
    hashes.random = h;
    auto add = [&](Player* p) {
        if (!p) return;
        // Each object starts afresh from the basis, so the sum does not depend on the order of the
        // lists.
        uint32_t o = kFnv1aBasis;
        o = Fnv1aWord(o, static_cast<uint32_t>(p->typeId));
        o = Fnv1aWord(o, StateBits(p->position.x, bits));
        o = Fnv1aWord(o, StateBits(p->position.y, bits));
        hashes.objects += o;
    };
    for (int i = 0; i < world->objects.GetCount(); i++)
        add(static_cast<Player*>(world->objects[i]));
    for (int i = 0; i < world->pausedObjects.GetCount(); i++) add(world->pausedObjects[i]);
    return hashes;
}
