// Random fixture arenas with the three bosses run for thousands of ticks under both physics
// versions, with cells changing under them, hits of any strength, energy levels from anywhere in
// the byte's range and forced direction scales. Run under the sanitizers, this finds memory and
// undefined-behaviour faults (eggs inserted at the front of the list while it is walked, families
// killed across the main and paused lists, bolts and drops leaving the grid).
#include <gtest/gtest.h>

#include <random>

#include "boss_test_support.h"
#include "game/world/game_state.h"
#include "kept_effects.h"

namespace
{

using gametest::BossWorld;

std::vector<std::string> RandomArena(std::mt19937& rng, int w, int h)
{
    static char const kCells[] = "..............#~O-V><e";
    static char const kBosses[] = "XYZ";
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            char& c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (y == 0 || y == h - 1 || x == 0 || x == w - 1)
                c = rng() % 8 == 0 ? 'D' : '#';
            else if (rng() % 25 == 0)
                c = kBosses[rng() % 3];
            else
                c = kCells[rng() % (sizeof kCells - 1)];
        }
    rows[1][1] = 'R';
    return rows;
}

void Stir(BossWorld& t, std::mt19937& rng)
{
    World& world = *t.world;
    int roll = static_cast<int>(rng() % 100);
    if (roll < 20)
    {
        static int const kCodes[] = {0, 0, 1, 2, 63, 68, 69, 73, 59, 60};
        world.SetGrid(1 + static_cast<int>(rng() % (world.gridWidth - 2)),
                      1 + static_cast<int>(rng() % (world.gridHeight - 2)), kCodes[rng() % 10]);
    }
    else if (roll < 45 && world.objects.GetCount() > 0)
    {
        Player* p =
            static_cast<Player*>(world.objects[static_cast<int>(rng() % world.objects.GetCount())]);
        if (!p->IsKilled()) p->Ouch(static_cast<int>(rng() % 4));
    }
    else if (roll < 48 && world.objects.GetCount() > 0)
    {
        Player* p =
            static_cast<Player*>(world.objects[static_cast<int>(rng() % world.objects.GetCount())]);
        if (!p->IsKilled()) p->energyLevel = static_cast<int8_t>(rng() % 256);
    }
    else if (roll < 50)
    {
        SetDripBossDirections(world, String(rng() % 2 ? "xq" : "qx"));
    }
}

TEST(BossesRobust, RandomArenasRunUnderBothPhysicsVersions)
{
    gametest::KeepEffects keep;  // the effects come and go as in the game
    for (int version = 1; version <= 2; version++)
        for (unsigned seed = 1; seed <= 6; seed++)
        {
            std::mt19937 rng(seed * 7919u + static_cast<unsigned>(version));
            BossWorld t(RandomArena(rng, 24, 12), version);
            gPhysicsRand.Seed(static_cast<int>(seed));
            for (int tick = 0; tick < 2500; tick++)
            {
                Stir(t, rng);
                t.Tick();
                ASSERT_GE(t.world->monsters.redChildren, 0);
            }
        }
}

}  // namespace
