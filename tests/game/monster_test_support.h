// Legend entries and small helpers for the monster tests on the text test world.
//
//   'r' RedGuy   'b' BlueGuy   'd' Drip    'g' Greenguy   'z' Buzzoid   'h' Phage
//   'e' an energy block (73) with its pellet (MonsterEnergy)
//   'O' code 63 (slow open cell)   'V' code 68 (spikes, open to vertical movement)
//   'A' code 47 (meltable by acid) 'X' code 29 (explosive)
//   'C' a crate (physics 2)
#pragma once

#include <vector>

#include "engine/zarn_math.h"
#include "game/devices/crate.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/drip.h"
#include "game/monsters/greenguy.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/phage.h"
#include "game/monsters/red_guy.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace gametest
{

inline Legend MonsterLegend()
{
    Legend legend;
    legend['r'] = {kBlockEmpty, [] { return new RedGuy; }};
    legend['b'] = {kBlockEmpty, [] { return new BlueGuy; }};
    legend['d'] = {kBlockEmpty, [] { return new Drip; }};
    legend['g'] = {kBlockEmpty, [] { return new Greenguy; }};
    legend['z'] = {kBlockEmpty, [] { return new Buzzoid; }};
    legend['h'] = {kBlockEmpty, [] { return new Phage; }};
    legend['e'] = {kBlockEnergy, [] { return new MonsterEnergy; }};
    legend['O'] = {kBlockWater, nullptr};
    legend['V'] = {kBlockFloorSpikes, nullptr};
    legend['A'] = {47, nullptr};
    legend['X'] = {29, nullptr};
    legend['C'] = {kBlockEmpty, [] { return new Crate; }};
    return legend;
}

// The live (not killed) objects of a type id in the main list, in list order.
inline std::vector<Player*> LiveOfType(World& world, int typeId)
{
    std::vector<Player*> found;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        if (p->typeId == typeId && !p->IsKilled()) found.push_back(p);
    }
    return found;
}

// A text world of monsters under a physics version.
class MonsterWorld : public TextWorld
{
public:
    explicit MonsterWorld(std::vector<std::string> const& rows, int physicsVersion = 2)
        : TextWorld(rows, physicsVersion, MonsterLegend())
    {
        gMath.Go();  // the angle conversions need pi, which the application sets at start-up
    }
};

}  // namespace gametest
