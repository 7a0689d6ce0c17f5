// The monsters' shared state belongs to the world that made it: two worlds alive at once, the
// older one deleted late (after the next one exists), leave each other's Phage list, drip
// columns and hatched-RedGuy count alone.
#include <gtest/gtest.h>

#include <memory>

#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

std::vector<std::string> Level()
{
    // clang-format off
    return {
        "#########",
        "#..d..h.#",
        "#.R.....#",
        "#...r...#",
        "#########",
    };
    // clang-format on
}

struct Snapshot
{
    std::vector<Phage*> phages;
    std::vector<std::vector<Drip*>> columns;
    int redChildren = 0;

    explicit Snapshot(World& world)
    {
        for (int i = 0; i < world.monsters.phageList.GetCount(); i++)
            phages.push_back(world.monsters.phageList[i]);
        columns = world.monsters.dripColumns;
        redChildren = world.monsters.redChildren;
    }
    bool operator==(Snapshot const&) const = default;
};

TEST(MonsterState, AWorldDeletedLateLeavesTheNextWorldsMonsterStateAlone)
{
    auto old = std::make_unique<MonsterWorld>(Level());
    World* oldWorld = old->world;
    old->Placed<RedGuy>('r')->hatched = true;
    oldWorld->monsters.redChildren = 1;
    old->Run(3);
    ASSERT_EQ(oldWorld->monsters.phageList.GetCount(), 1);
    ASSERT_EQ(oldWorld->monsters.dripColumns[3].size(), 1u);

    MonsterWorld next(Level());
    ASSERT_EQ(gWorld, next.world);
    RedGuy* red = next.Placed<RedGuy>('r');
    red->hatched = true;
    next.world->monsters.redChildren = 2;
    // An extra Phage and Drip of the next world, built while it is gWorld.
    Phage* extra = new Phage;
    extra->position = ZarnPoint(100, 60);
    next.world->objects.Add(extra);
    next.Run(3);
    Snapshot before(*next.world);
    ASSERT_EQ(before.phages.size(), 2u);
    ASSERT_EQ(before.columns[3].size(), 1u);

    // The old world goes a frame late, its objects with it: its hatched RedGuy, Phage and Drip
    // leave their own world's state.
    old.reset();
    InstallGameReplayLink(&next.replay);
    gMath.Go();
    EXPECT_EQ(gWorld, next.world);
    EXPECT_TRUE(Snapshot(*next.world) == before);

    // The next world goes on with its state intact.
    next.Run(20);
    EXPECT_EQ(next.world->monsters.phageList.GetCount(), 2);
    EXPECT_EQ(next.world->monsters.dripColumns[3].size(), 1u);
    EXPECT_EQ(next.world->monsters.redChildren, 2);
}

TEST(MonsterState, EachWorldCountsItsOwnHatchedRedGuysAndListsItsOwnPhages)
{
    MonsterWorld a({"....."});
    Phage* first = new Phage;  // built in a
    a.world->objects.Add(first);
    RedGuy* child = new RedGuy;
    child->hatched = true;
    a.world->objects.Add(child);
    a.world->monsters.redChildren = 1;
    {
        MonsterWorld b({"....."});
        b.world->monsters.redChildren = 3;
        EXPECT_EQ(first->home, a.world);
        EXPECT_EQ(b.world->monsters.phageList.GetCount(), 0);
        // Deleting a's objects while b is gWorld changes a's state only.
        first->Kill();
        child->Kill();
        a.world->objects.Free();
        EXPECT_EQ(a.world->monsters.phageList.GetCount(), 0);
        EXPECT_EQ(a.world->monsters.redChildren, 0);
        EXPECT_EQ(b.world->monsters.redChildren, 3);
    }
}

}  // namespace
