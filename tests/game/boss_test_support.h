// Legend entries and helpers of the boss tests on the text test world.
//
//   'X' blue boss   'Y' red boss   'Z' drip boss   'D' boss block (37)   'e' energy block with
//   its pellet   'O' code 63 (slow open cell)   'V' code 68 (spikes, open to vertical movement)
#pragma once

#include <cstring>
#include <vector>

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/bosses/blue_boss.h"
#include "game/bosses/drip_boss.h"
#include "game/bosses/energy_bolt.h"
#include "game/bosses/red_baby.h"
#include "game/bosses/red_boss.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/red_guy.h"
#include "game/robot/lazor.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace gametest
{

inline Legend BossLegend()
{
    Legend legend;
    legend['X'] = {kBlockEmpty, [] { return new Boss; }};
    legend['Y'] = {kBlockEmpty, [] { return new RedBoss; }};
    legend['Z'] = {kBlockEmpty, [] { return new DripBoss; }};
    legend['D'] = {kBlockBoss, nullptr};
    legend['e'] = {kBlockEnergy, [] { return new MonsterEnergy; }};
    legend['O'] = {kBlockWater, nullptr};
    legend['V'] = {kBlockFloorSpikes, nullptr};
    return legend;
}

// A text world of bosses under a physics version; its boss blocks (37) are listed as a loaded
// level lists them.
class BossWorld : public TextWorld
{
public:
    explicit BossWorld(std::vector<std::string> const& rows, int physicsVersion = 2)
        : TextWorld(rows, physicsVersion, BossLegend())
    {
        gMath.Go();  // the angle conversions need pi, which the application sets at start-up
        for (int row = 0; row < world->gridHeight; row++)
            for (int col = 0; col < world->gridWidth; col++)
                if (world->GetGrid(col, row) == kBlockBoss)
                    world->bossBlocks.Add(new IPoint(col, row));
    }

    // The number of boss-block cells left in the grid.
    int BossBlocks()
    {
        int n = 0;
        for (int row = 0; row < world->gridHeight; row++)
            for (int col = 0; col < world->gridWidth; col++)
                n += world->GetGrid(col, row) == kBlockBoss;
        return n;
    }

    // A robot's shot appended to the main list at a point, flying along direction.
    Lazor* Shoot(ZarnPoint from, float direction)
    {
        Lazor* shot = new Lazor;
        shot->position = from;
        shot->direction = direction;
        world->objects.Add(shot);
        return shot;
    }
};

// The live (not killed) objects of the main list for which keep holds, in list order.
template <class T>
std::vector<T*> Live(World& world)
{
    std::vector<T*> found;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        auto* p = dynamic_cast<T*>(static_cast<Player*>(world.objects[i]));
        if (p && !p->IsKilled()) found.push_back(p);
    }
    return found;
}

inline bool SameState(ZarnRandom const& a, ZarnRandom const& b)
{
    return a.j == b.j && a.k == b.k && std::memcmp(a.table, b.table, sizeof(a.table)) == 0;
}

// How many steps of the physics generator lie between a saved state and the current one (at
// most limit; -1 when the current state is not reached).
inline int PhysicsDrawsSince(ZarnRandom before, int limit = 64)
{
    for (int n = 0; n <= limit; n++)
    {
        if (SameState(before, gPhysicsRand)) return n;
        before.Generate();
    }
    return -1;
}

// Seeds the physics generator, so that draws change its state.
inline void SeedPhysics(int seed = 1234)
{
    gPhysicsRand.Seed(seed);
}

}  // namespace gametest
