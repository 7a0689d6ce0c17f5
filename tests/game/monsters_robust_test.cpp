// Random fixture worlds full of monsters run for 10,000 ticks under both physics versions, with
// cells changing under them, shots and helmet bumps, acid burners and energy levels from
// anywhere in the byte's range. Run under the sanitizers, this finds memory and undefined-
// behaviour faults; the checks in between hold the monsters' shared state to what is alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/zarn_random.h"
#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "kept_effects.h"
#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

std::vector<std::string> RandomLevel(std::mt19937& rng, int w, int h)
{
    static char const kCells[] = "..........#BB~O-V><E";
    static char const kMonsters[] = "rrbbddgzzhhe";
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            char& c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (y == 0 || y == h - 1 || x == 0 || x == w - 1)
                c = '#';
            else if (rng() % 6 == 0)
                c = kMonsters[rng() % (sizeof kMonsters - 1)];
            else
                c = kCells[rng() % (sizeof kCells - 1)];
        }
    rows[1][1] = 'R';
    return rows;
}

// Every listed Phage and every Drip under a column is alive in the world, listed once.
void CheckSharedState(World& world)
{
    std::vector<Player*> alive;
    for (int i = 0; i < world.objects.GetCount(); i++)
        alive.push_back(static_cast<Player*>(world.objects[i]));
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
        alive.push_back(world.pausedObjects[i]);
    auto isAlive = [&](Player* p) {
        return std::find(alive.begin(), alive.end(), p) != alive.end();
    };
    PointerList<Phage*>& phages = world.monsters.phageList;
    for (int i = 0; i < phages.GetCount(); i++)
    {
        ASSERT_TRUE(isAlive(phages[i]));
        ASSERT_EQ(phages.Find(phages[i]), i);
        ASSERT_TRUE(phages[i]->listed);
    }
    for (size_t c = 0; c < world.monsters.dripColumns.size(); c++)
        for (Drip* d : world.monsters.dripColumns[c])
        {
            ASSERT_TRUE(isAlive(d));
            ASSERT_EQ(d->columnIndex, static_cast<int>(c));
        }
}

void Stir(gametest::TextWorld& t, std::mt19937& rng)
{
    World& world = *t.world;
    int w = world.gridWidth;
    int h = world.gridHeight;
    int roll = static_cast<int>(rng() % 100);
    if (roll < 30)
    {
        // A cell changes (as doors, bricks and scripts change them).
        static int const kCodes[] = {0, 0, 1, 2, 3, 29, 47, 63, 68, 73};
        world.SetGrid(1 + static_cast<int>(rng() % (w - 2)), 1 + static_cast<int>(rng() % (h - 2)),
                      kCodes[rng() % 10]);
    }
    else if (roll < 50 && world.objects.GetCount() > 0)
    {
        // A shot or a helmet bump on a random object.
        Player* p =
            static_cast<Player*>(world.objects[static_cast<int>(rng() % world.objects.GetCount())]);
        gOuchDir = ZarnPoint(static_cast<float>(static_cast<int>(rng() % 3) - 1), 0);
        gHelmetOuch = rng() % 4 == 0;
        p->Ouch(static_cast<int>(rng() % 3));
        gHelmetOuch = false;
    }
    else if (roll < 55)
    {
        AcidBurner* b = new AcidBurner;
        b->originCell =
            IPoint(1 + static_cast<int>(rng() % (w - 2)), 1 + static_cast<int>(rng() % (h - 2)));
        b->position = world.GridToWorld(b->originCell.x, b->originCell.y);
        world.objects.Add(b);
    }
    else if (roll < 60 && world.objects.GetCount() > 0)
    {
        // An energy level from anywhere in the byte's range, as a damaged file could give.
        Player* p =
            static_cast<Player*>(world.objects[static_cast<int>(rng() % world.objects.GetCount())]);
        if (p->typeId != kTypeRobot) p->energyLevel = static_cast<int8_t>(rng() % 256);
    }
    else if (roll < 75)
    {
        // A new monster from the object factory, so the world stays full.
        static int const kTypes[] = {kTypeRedGuy,  kTypeBlueGuy, kTypeDrip,          kTypeGreenguy,
                                     kTypeBuzzoid, kTypePhage,   kTypeMonsterEnergy, kTypeAcid};
        Player* p = World::CreatePlayerByID(kTypes[rng() % 8]);
        int col = 1 + static_cast<int>(rng() % (w - 2));
        int row = 1 + static_cast<int>(rng() % (h - 2));
        p->position = world.GridToWorld(col, row);
        p->cell = IPoint(col, row);
        world.objects.Add(p);
    }
    else if (roll < 77)
    {
        // The robot jumps somewhere else, dragging the view and the active window along.
        t.robot->position =
            world.GridToWorld(static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    }
}

TEST(MonstersRobust, RandomWorldsFullOfMonstersRunTenThousandTicks)
{
    gametest::KeepEffects keep;  // the effects come and go as in the game
    for (int version : {1, 2})
    {
        std::mt19937 rng(20261216u + static_cast<unsigned>(version));
        MonsterWorld t(RandomLevel(rng, 48, 24), version);
        gPhysicsRand.Seed(1234);
        t.robot->moveDirection = 1.0f;
        for (int tick = 0; tick < 10000; tick++)
        {
            uint32_t bits = 0;
            if (rng() % 3 == 0) bits |= World::kActionLeft;
            if (rng() % 3 == 0) bits |= World::kActionRight;
            if (rng() % 10 == 0) bits |= World::kActionJump;
            if (tick % 97 == 0) t.robot->moveDirection = -t.robot->moveDirection;
            if (t.robot->hitPoints < -1000) t.robot->hitPoints = 3;
            t.Tick(bits);
            if (tick % 7 == 0) Stir(t, rng);
            if (tick % 500 == 0) CheckSharedState(*t.world);
        }
        CheckSharedState(*t.world);
        EXPECT_EQ(t.world->updateCount, 10000);
    }
}

}  // namespace
