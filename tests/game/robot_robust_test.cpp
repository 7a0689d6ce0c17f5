// The real robot under random action bits in random worlds of every cell kind it reads, with
// every app, under both physics versions: it never leaves finite numbers, its shots and effects
// come and go, and the same seed replays to the same state, also when no effects are made (a
// headless run). Also run under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/effects/anim_effect.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;

std::vector<std::string> RandomRows(std::mt19937& rng, int w, int h)
{
    static char const kCells[] = "....................##~~-<>[]Bwzv^VE";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCells) - 2);
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++) rows[row][col] = kCells[pick(rng)];
    for (int col = 0; col < w; col++) rows[h - 1][col] = '#';
    return rows;
}

uint64_t RunOnce(unsigned seed, int version, bool* finite, GameEffectsLink* effects)
{
    InstallGameEffectsLink(effects);
    std::mt19937 rng(seed);
    TextWorld t(RandomRows(rng, 40, 20), version, robottest::RobotLegend());
    robottest::MarkZoingTops(*t.world);
    t.world->respawnPoint = t.world->GridToWorld(3, 2);
    Robot* robot = robottest::PlaceRobot(t, 3, 2);
    for (bool& app : robot->apps) app = true;
    robot->maxHearts = robot->hitPoints = 3;
    std::uniform_int_distribution<int> bits(0, 63);
    *finite = true;
    for (int i = 0; i < 1500; i++)
    {
        t.Tick(static_cast<uint32_t>(bits(rng)));
        bool ok = std::isfinite(robot->position.x) && std::isfinite(robot->position.y) &&
                  std::isfinite(robot->verticalSpeed) && std::isfinite(robot->walkSpeed);
        if (!ok) *finite = false;
        // Now and then far outside the grid, where no cell exists.
        if (i % 500 == 250) robot->position = ZarnPoint(-1.0e6f, 3.0e7f);
    }
    uint64_t hash = gametest::StateHash(*t.world);
    InstallGameEffectsLink(nullptr);
    return hash;
}

TEST(RobotRobust, RandomWorldsAndRandomActionBitsKeepTheRobotFiniteAndReplayable)
{
    for (int version : {1, 2})
    {
        for (unsigned seed = 1; seed <= 6; seed++)
        {
            bool finite = false;
            gametest::KeptEffects kept;
            uint64_t first = RunOnce(seed, version, &finite, &kept);
            EXPECT_TRUE(finite) << "seed " << seed << " physics " << version;
            bool again = false;
            EXPECT_EQ(RunOnce(seed, version, &again, &kept), first) << "seed " << seed;
            EXPECT_EQ(RunOnce(seed, version, &again, nullptr), first)
                << "seed " << seed << ", no effects";
        }
    }
    EXPECT_LE(Anim_Particle::Count(), Anim_Particle::kPoolSize);
}

}  // namespace
