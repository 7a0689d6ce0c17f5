// Monsters meeting crates (physics 2): RedGuys and Buzzoids turn at them as at walls, acid drops
// splash on them, and a crate in a Drip's column brings its virtual drops out.
#include <gtest/gtest.h>

#include "monster_test_support.h"

namespace
{

using gametest::LiveOfType;
using gametest::MonsterWorld;

TEST(MonsterCrates, ARedGuyTurnsAtACrateAsAtAWall)
{
    MonsterWorld t({
        "##########",
        "#..C.r...#",
        "##########",
    });
    RedGuy* r = t.Placed<RedGuy>('r');
    // The wall probe 13 ahead enters the crate's square (x < 160) once x < 173.
    t.Run(42);
    EXPECT_EQ(r->direction, 1.0f);
    t.Run(1);
    EXPECT_EQ(r->direction, -1.0f);
    EXPECT_EQ(r->position.x, 220.0f - 42 * 1.125f + 1.125f);
}

TEST(MonsterCrates, ABuzzoidTurnsAtACrate)
{
    MonsterWorld t({
        "##########",
        "#.z...C..#",
        "##########",
    });
    Buzzoid* z = t.Placed<Buzzoid>('z');  // (100, 60) starts toward +1
    int ticks = 0;
    while (z->turnPause == 0 && ticks < 100)
    {
        t.Run(1);
        ticks++;
    }
    EXPECT_EQ(z->direction, -1.0f);
    // The probe 20 ahead met the crate's square (240..280): 4 behind the centre of its cell.
    EXPECT_EQ(z->position.x, 224.0f);
}

TEST(MonsterCrates, AnAcidDropSplashesOnACrate)
{
    MonsterWorld t({
        "#####",
        "#...#",
        "#...#",
        "#.C.#",
        "#####",
    });
    Acid* acid = new Acid;
    acid->position = ZarnPoint(100, 45);
    t.world->objects.Add(acid);
    int ticks = 0;
    while (!acid->IsKilled() && ticks < 40)
    {
        t.Run(1);
        ticks++;
    }
    EXPECT_TRUE(acid->IsKilled());
    EXPECT_LE(acid->position.y, 125.0f);  // at the crate's top edge (120), not the floor (160)
}

TEST(MonsterCrates, ACrateInADripsColumnBringsItsVirtualDropsOut)
{
    std::vector<std::string> rows;
    rows.push_back(std::string(30, '#'));
    std::string first(30, '.');
    first[0] = '#';
    first[1] = 'R';
    first[25] = 'd';
    rows.push_back(first);
    std::string second(30, '.');
    second[0] = second[1] = second[2] = '#';
    rows.push_back(second);
    for (int i = 0; i < 12; i++) rows.push_back(std::string(30, '.'));
    rows.push_back(std::string(30, '#'));
    MonsterWorld t(rows);
    Drip* d = t.Placed<Drip>('d');
    t.Run(200);
    for (int i = 0; i < 100 && d->virtualDrops.empty(); i++) t.Run(1);
    ASSERT_FALSE(d->virtualDrops.empty());
    ASSERT_TRUE(LiveOfType(*t.world, kTypeAcid).empty());
    t.world->AddCrate(t.world->GridToWorld(25, 13));
    EXPECT_TRUE(d->ColumnTouchesWindow());
    t.Run(1);
    EXPECT_TRUE(d->virtualDrops.empty());
    EXPECT_FALSE(LiveOfType(*t.world, kTypeAcid).empty());
}

}  // namespace
