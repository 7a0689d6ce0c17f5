// A level won by pushing a crate: the crate must go into a pit onto its button, whose switch id
// opens the block in front of the goal item, and the robot crosses the pit on the crate.
#include <gtest/gtest.h>

#include "crate_test_support.h"

namespace
{

using cratetest::CentreX;
using cratetest::CentreY;
using cratetest::CrateWorld;

// The boss blocks ('X') carry the button's switch id 7.
class CrateLevel : public CrateWorld
{
public:
    explicit CrateLevel(std::vector<std::string> const& rows) : CrateWorld(rows)
    {
        world->switchIds.assign(world->cells.size(), 0);
        for (int row = 0; row < world->gridHeight; row++)
            for (int col = 0; col < world->gridWidth; col++)
                if (rows[row][col] == 'X') world->switchIds[world->CellIndex(col, row)] = 7;
    }

    // Holds RIGHT until the level is won, for at most n ticks; the ticks it took.
    int RunRightUntilWon(int n)
    {
        int ticks = 0;
        while (!world->won && ticks < n)
        {
            Tick(World::kActionRight);
            ticks += 1;
        }
        return ticks;
    }
};

// robot: 'r' for the game's robot, 'R' for the crate tests' walking robot.
std::vector<std::string> LevelRows(bool withCrate, char robot)
{
    std::string play = withCrate ? "#.RC......X..Z.#" : "#.R.......X..Z.#";
    play[2] = robot;
    // clang-format off
    return {
        "################",
        "#..............#",
        play,
        "#####U##########",
        "################",
    };
    // clang-format on
}

TEST(CrateLevel, PushingTheCrateOntoItsButtonOpensTheWayAndTheLevelIsWon)
{
    for (char robot : {'r', 'R'})
    {
        SCOPED_TRACE(robot == 'r' ? "the game's robot" : "the walking test robot");
        CrateLevel t(LevelRows(true, robot));
        ASSERT_EQ(t.world->GetGrid(10, 2), kBlockBoss);
        int ticks = t.RunRightUntilWon(600);
        EXPECT_TRUE(t.world->won) << "after " << ticks << " ticks, robot at " << t.bot()->position.x
                                  << ", " << t.bot()->position.y;
        EXPECT_EQ(t.world->GetGrid(10, 2), kBlockEmpty);
        EXPECT_TRUE(t.Placed<CrateButton>('U')->pressed);
        EXPECT_EQ(t.crate()->position.x, CentreX(5));
        EXPECT_EQ(t.crate()->position.y, CentreY(3));
    }
}

TEST(CrateLevel, WithoutTheCrateTheWayStaysShut)
{
    for (char robot : {'r', 'R'})
    {
        SCOPED_TRACE(robot);
        CrateLevel t(LevelRows(false, robot));
        t.RunRightUntilWon(600);
        EXPECT_FALSE(t.world->won);
        EXPECT_EQ(t.world->GetGrid(10, 2), kBlockBoss);
    }
}

TEST(CrateLevel, TheWinningRunReplaysToTheSameState)
{
    auto run = []() {
        CrateLevel t(LevelRows(true, 'r'));
        t.RunRightUntilWon(600);
        t.Run(20);
        return gametest::StateHash(*t.world);
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
