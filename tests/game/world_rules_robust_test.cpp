// Patches of cells as large as a level can hold are walked without deep recursion: a boss-block
// patch of a million cells and a door patch of 400,000 go at once, in this build and in the
// sanitizer build, without overflowing the stack.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "kept_effects.h"

namespace
{

TEST(WorldRulesRobust, AMillionCellBossBlockPatchGoesAtOnce)
{
    gametest::KeepEffects keep;  // the patch's evaporating tiles are made, up to their cap
    ResetGameGlobals();
    gPhysicsVersionOverride = 2;
    {
        World world;
        world.InitializeGrid(1002, 1002);
        for (int row = 1; row <= 1000; row++)
            for (int col = 1; col <= 1000; col++)
            {
                world.SetGrid(col, row, kBlockBoss);
                world.bossBlocks.Add(new IPoint(col, row));
            }
        world.SetGrid(0, 0, kBlockBoss);  // joined diagonally to (1, 1)
        world.bossBlocks.Add(new IPoint(0, 0));
        world.SetGrid(1001, 0, kBlockSolid);
        ASSERT_TRUE(world.RemoveBossBlock(IPoint(500, 500)));
        int left = 0;
        for (uint32_t word : world.cells) left += (word & Cell::kBlockCode) == kBlockBoss;
        EXPECT_EQ(left, 0);
        EXPECT_EQ(world.bossBlocks.GetCount(), 0);
        EXPECT_EQ(world.GetGrid(1001, 0), kBlockSolid);
    }
    ResetGameGlobals();
}

TEST(WorldRulesRobust, ALargeDoorPatchOpensAtOnce)
{
    gametest::KeepEffects keep;  // the door's sliding pieces are made, up to their cap
    ResetGameGlobals();
    gPhysicsVersionOverride = 2;
    {
        World world;
        world.InitializeGrid(1000, 400);
        world.switchIds.assign(world.cells.size(), 7);
        for (uint32_t& word : world.cells) word = kBlockComputerDoor;
        world.Activate(7, IPoint(0, 0));
        int left = 0;
        for (uint32_t word : world.cells) left += word != 0;
        EXPECT_EQ(left, 0);
    }
    ResetGameGlobals();
}

}  // namespace
