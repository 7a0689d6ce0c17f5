// Determinism of the tick: the same scripted action bits on the same world give the same state,
// and the pinned run's hash shows any change to the simulation.
#include <gtest/gtest.h>

#include "engine/zarn_random.h"
#include "text_world_support.h"

namespace
{

using gametest::ScriptedRunHash;

TEST(GameDeterminism, TheSameScriptGivesTheSameState)
{
    EXPECT_EQ(ScriptedRunHash(), ScriptedRunHash());
}

TEST(GameDeterminism, TheScriptedRunParksFarMonstersAndMovesTheRobot)
{
    ScriptedRunHash([](gametest::TextWorld& t) {
        EXPECT_EQ(t.world->updateCount, 600);
        EXPECT_GT(t.world->pausedObjects.GetCount(), 0);
        EXPECT_GT(t.world->objects.GetCount(), 5);
        EXPECT_NE(t.robot->position, t.world->GridToWorld(3, 6));
    });
}

TEST(GameDeterminism, TheScriptedRunKeepsItsPinnedHash)
{
    // Pinned on purpose: a change here means the simulation changed. Update the constant in
    // text_world_support.h only when that change is intended, and say so in the commit.
    EXPECT_EQ(ScriptedRunHash(), gametest::kPinnedScriptedRunHash);
}

TEST(GameDeterminism, OtherActionsOrAnotherSeedGiveAnotherState)
{
    auto run = [](uint32_t bits, int seed) {
        gametest::TextWorld t({
            "##########",
            "#R...M...#",
            "#........#",
            "##########",
        });
        gPhysicsRand.Seed(seed);
        for (int i = 0; i < 200; i++) t.Tick(bits);
        return gametest::StateHash(*t.world);
    };
    uint64_t base = run(World::kActionRight, 7);
    EXPECT_EQ(run(World::kActionRight, 7), base);
    EXPECT_NE(run(World::kActionLeft, 7), base);
    EXPECT_NE(run(World::kActionRight, 8), base);
}

}  // namespace
