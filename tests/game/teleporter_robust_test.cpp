// Hostile teleporter data, as a damaged level could carry it: tube layers of random bytes, hub
// cells anywhere, machines outside the grid, random router grids. Nothing may read or write
// outside its layer (the sanitizer build runs these), and the results stay well formed.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/zarn_random.h"
#include "game/teleporters/pathfinder.h"
#include "game/teleporters/teleporter_tubes.h"
#include "teleporter_support.h"

namespace
{

TEST(TeleporterRobust, TheFloodReadsAnyTubeBytesSafely)
{
    ZarnRandom random;
    random.Seed(99);
    for (int trial = 0; trial < 200; trial++)
    {
        int w = 1 + random.Get(20);
        int h = 1 + random.Get(20);
        std::vector<char> tubes(static_cast<size_t>(w * h));
        for (char& b : tubes) b = static_cast<char>(random.Get(256) - 128);
        std::vector<TubeNode> nodes;
        int count = random.Get(12);
        for (int i = 0; i < count; i++)
            nodes.push_back(TubeNode{random.Get(w + 4) - 2, random.Get(h + 4) - 2,
                                     static_cast<uint8_t>(random.Get(3))});
        TubeJoins joins;
        FollowTubes(w, h, trial % 5 == 0 ? nullptr : tubes.data(), nodes, joins);
        ASSERT_EQ(joins.hubOf.size(), nodes.size());
        ASSERT_EQ(joins.padSide.size(), nodes.size());
        for (size_t v = 0; v < nodes.size(); v++)
        {
            EXPECT_GE(joins.hubOf[v], -2);
            EXPECT_LT(joins.hubOf[v], static_cast<int>(nodes.size()));
            EXPECT_GE(joins.padSide[v], -1);
            EXPECT_LE(joins.padSide[v], 3);
        }
    }
}

TEST(TeleporterRobust, StoredLinksAndTubeLayersFromALevelAreCheckedBeforeUse)
{
    ZarnRandom random;
    random.Seed(5);
    gametest::TextWorld t(
        {
            "##########",
            "#H.D..S.H#",
            "#..D.....#",
            "##########",
        },
        2, gametest::TeleporterLegend());
    World& world = *t.world;
    int const cells = world.gridWidth * world.gridHeight;
    IPoint const wild[] = {
        IPoint(-1, 0),      IPoint(0, -1), IPoint(10, 1), IPoint(3, 4), IPoint(INT_MAX, INT_MAX),
        IPoint(INT_MIN, 2), IPoint(1, 1)};
    for (int trial = 0; trial < 100; trial++)
    {
        // A layer of the right size with random bytes, or one of a wrong size.
        int size = trial % 7 == 0 ? random.Get(2 * cells) : cells;
        world.tubes.assign(static_cast<size_t>(size), 0);
        for (int8_t& b : world.tubes) b = static_cast<int8_t>(random.Get(256) - 128);
        for (int i = 0; i < world.objects.GetCount(); i++)
        {
            auto* p = static_cast<Player*>(world.objects[i]);
            IPoint cell = wild[random.Get(7)];
            if (p->typeId == kTypeTelepad) static_cast<Telepad*>(p)->hubCell = cell;
            if (p->typeId == kTypeTelematicSlot) static_cast<Telematic_Slot*>(p)->hubCell = cell;
            if (p->typeId == kTypeTelematic)
                static_cast<Telematic*>(p)->slotsNeeded = random.Get(3);
        }
        int off = world.SwitchOffBrokenTeleporters();
        EXPECT_GE(off, 0);
        EXPECT_LE(off, 2);
    }
    // A machine far outside the grid is no node and gets no route.
    t.Placed<Telepad>('D')->position = ZarnPoint(-1.0e9f, 3.0e38f);
    t.Placed<Telematic_Slot>('S')->position = ZarnPoint(1.0e9f, -40.0f);
    world.tubes.clear();
    world.ConnectTeleporters();
    world.physicsVersion = 1;
    world.tubes.clear();
    world.ConnectTeleporters();
    EXPECT_EQ(world.SwitchOffBrokenTeleporters(), 0);
}

TEST(TeleporterRobust, TheRouterStaysInsideItsGrid)
{
    ZarnRandom random;
    random.Seed(17);
    for (int trial = 0; trial < 300; trial++)
    {
        int w = 1 + random.Get(16);
        int h = 1 + random.Get(16);
        std::vector<uint8_t> cells(static_cast<size_t>(w * h));
        for (uint8_t& c : cells) c = static_cast<uint8_t>(random.Get(3));
        Pathfinder finder;
        finder.width = w;
        finder.height = h;
        finder.blocked = cells.data();
        // Sometimes no cost array at all: the router makes its own.
        if (trial % 3) finder.cost.assign(cells.size(), 0u);
        int x1 = random.Get(w + 2) - 1;
        int y1 = random.Get(h + 2) - 1;
        int x2 = random.Get(w + 2) - 1;
        int y2 = random.Get(h + 2) - 1;
        // A route back onto its own start cell holds no cell.
        if (finder.Go(x1, y1, x2, y2) && !(x1 == x2 && y1 == y2))
        {
            ASSERT_FALSE(finder.route.empty());
            for (RouteCell const& c : finder.route)
            {
                EXPECT_GE(c.x, 0);
                EXPECT_LT(c.x, w);
                EXPECT_GE(c.y, 0);
                EXPECT_LT(c.y, h);
            }
            EXPECT_EQ(finder.route.back().x, x2);
            EXPECT_EQ(finder.route.back().y, y2);
        }
    }
}

}  // namespace
