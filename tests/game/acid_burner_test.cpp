// AcidBurner tick by tick: heating, melting down through up to three cells, dropping through
// empty cells, stopping, exploding, fading and the crust.
#include <gtest/gtest.h>

#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

AcidBurner* StartBurner(World& world, int col, int row)
{
    AcidBurner* b = new AcidBurner;
    b->originCell = IPoint(col, row);
    b->position = world.GridToWorld(col, row);
    world.objects.Add(b);
    return b;
}

// Runs until the burner is killed or done, at most n ticks; the ticks taken.
int RunBurner(gametest::TextWorld& t, AcidBurner* b, int n)
{
    for (int i = 0; i < n; i++)
    {
        if (b->IsKilled() || b->done) return i;
        t.Run(1);
    }
    return n;
}

TEST(AcidBurner, HeatPassesOneOnItsFiftyFirstUpdate)
{
    MonsterWorld t({
        ".....",
        "..A..",
        "..#..",
        "#####",
    });
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    EXPECT_EQ(b->hitPoints, 3000);
    EXPECT_FALSE(b->monster);
    t.Run(50);
    EXPECT_EQ(b->phase, 1);
    EXPECT_LE(b->heat, 1.0f);
    EXPECT_EQ(t.world->GetGrid(2, 1), 47);
    t.Run(1);
    EXPECT_EQ(b->phase, 0);
    EXPECT_EQ(b->heat, 1.0f);
    EXPECT_EQ(t.world->GetGrid(2, 1), kBlockEmpty);
}

TEST(AcidBurner, MeltsTheOriginAndThreeCellsThenLeavesACrustOnTheFourth)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                ".....",
                "..A..",
                "..B..",
                "..B..",
                "..B..",
                "..#..",
                "#####",
            },
            version);
        *t.world->GetGridPtr(2, 3) |= 0xff800000u;  // a painted brick
        AcidBurner* b = StartBurner(*t.world, 2, 1);
        int ticks = RunBurner(t, b, 1000);
        ASSERT_TRUE(b->done) << version;
        EXPECT_FALSE(b->IsKilled());
        for (int row = 1; row <= 4; row++) EXPECT_EQ(t.world->GetGrid(2, row), kBlockEmpty) << row;
        EXPECT_EQ(*t.world->GetGridPtr(2, 3), 0u);  // the paint went with the block
        EXPECT_EQ(t.world->GetGrid(2, 5), kBlockSolid);
        EXPECT_EQ(b->meltsLeft, 0);
        EXPECT_EQ(b->currentCell, IPoint(2, 5));
        EXPECT_EQ(b->position, t.world->GridToWorld(2, 5));
        // 51 heating, 3 x 40 sinking, then cooling from 1 by 0.06 a tick.
        EXPECT_EQ(ticks, 51 + 120 + 17) << version;
        // The crust is now updated before the other objects.
        EXPECT_EQ(t.world->objects[0], b);
        t.Run(30);
        EXPECT_FALSE(b->IsKilled());
        t.world->SetGrid(2, 5, kBlockEmpty);
        t.Run(12);  // killed on a tenth tick, then taken out of the list
        EXPECT_TRUE(gametest::LiveOfType(*t.world, kTypeAcidBurner).empty()) << version;
    }
}

TEST(AcidBurner, DropsThroughEmptyCellsAndGoesOnMeltingBelow)
{
    MonsterWorld t({
        ".....",
        "..A..",
        ".....",
        ".....",
        "..B..",
        "..~..",
        "#####",
    });
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    t.Run(51);
    EXPECT_EQ(b->mode, 2);
    float speed = b->verticalSpeed;
    t.Run(1);
    EXPECT_EQ(b->verticalSpeed, speed + 0.5f);
    RunBurner(t, b, 1000);
    EXPECT_EQ(t.world->GetGrid(2, 4), kBlockEmpty);
    EXPECT_TRUE(b->hasMelted);
    EXPECT_EQ(b->meltsLeft, 2);
    EXPECT_TRUE(b->IsKilled());  // melts left: it faded without a crust above the goo
    EXPECT_EQ(t.world->GetGrid(2, 5), kBlockGoo);
}

TEST(AcidBurner, StopsAboveGooAndFadesWithoutACrust)
{
    MonsterWorld t({
        ".....",
        "..A..",
        "..~..",
        "#####",
    });
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    t.Run(51);
    EXPECT_EQ(b->mode, 1);
    EXPECT_EQ(b->verticalSpeed, 0.0f);
    EXPECT_EQ(b->currentCell, IPoint(2, 1));
    RunBurner(t, b, 100);
    EXPECT_TRUE(b->IsKilled());
    EXPECT_FALSE(b->done);
    EXPECT_EQ(t.world->GetGrid(2, 2), kBlockGoo);
}

TEST(AcidBurner, AMeltedBlockOverEmptySpaceFallsAwayFasterAndFaster)
{
    MonsterWorld t({
        ".....",
        "..A..",
        "..B..",
        ".....",
        ".....",
        ".....",
        ".....",
    });
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    t.Run(51 + 40);  // the brick is melted on the 40th tick of sinking
    EXPECT_EQ(b->mode, 1);
    EXPECT_EQ(b->verticalSpeed, 1.0f);
    t.Run(5);
    EXPECT_EQ(b->verticalSpeed, 3.5f);
    RunBurner(t, b, 100);
    EXPECT_TRUE(b->IsKilled());
}

TEST(AcidBurner, SetsOffAnExplosiveBlockAndVanishesTenTicksLater)
{
    MonsterWorld t({
        ".....",
        "..A..",
        "..X..",
        "#####",
    });
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    t.Run(51);
    EXPECT_EQ(b->mode, 3);
    EXPECT_EQ(b->explodeCountdown, 10);
    t.Run(9);
    EXPECT_FALSE(b->IsKilled());
    t.Run(1);
    EXPECT_TRUE(b->IsKilled());
}

TEST(AcidBurner, TheWorldsMeltStartsOneBurnerOnTheCellItIsGiven)
{
    MonsterWorld t({
        ".....",
        "..A..",
        "..#..",
        "#####",
    });
    t.world->Melt(2, 1);
    t.world->Melt(2, 1);
    std::vector<Player*> burners = gametest::LiveOfType(*t.world, kTypeAcidBurner);
    ASSERT_EQ(burners.size(), 1u);
    AcidBurner* b = static_cast<AcidBurner*>(burners[0]);
    EXPECT_EQ(b->position, t.world->GridToWorld(2, 1));
    t.Run(51);
    EXPECT_EQ(b->originCell, IPoint(2, 1));
    EXPECT_EQ(t.world->GetGrid(2, 1), kBlockEmpty);
    EXPECT_EQ(b->currentCell, IPoint(2, 2));
}

TEST(AcidBurner, HurtsTheRobotOnlyWhileHot)
{
    MonsterWorld t({
        "......",
        "..AR..",
        "######",
    });
    // The robot beside the block: its box meets the burner's 40 x 40 box.
    t.robot->position.x = 125.0f;
    AcidBurner* b = StartBurner(*t.world, 2, 1);
    int hp = t.robot->hitPoints;
    t.Run(25);
    EXPECT_EQ(t.robot->hitPoints, hp);
    t.Run(1);  // heat above 0.5 from the 26th update on
    EXPECT_EQ(t.robot->hitPoints, hp - 1);
    EXPECT_LT(b->heat, 0.55f);
}

}  // namespace
