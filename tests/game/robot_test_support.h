// Helpers of the robot's tests: the real Robot placed in a text world (the text world's 'R' is
// the simple test robot), the legend of the codes the robot reads, and per-tick records.
#pragma once

#include <vector>

#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "text_world_support.h"

namespace robottest
{

// Legend characters for the cells the robot reads (besides the default ones).
inline gametest::Legend RobotLegend()
{
    return {
        {'w', {kBlockWater, nullptr}},         {'z', {kBlockZoing, nullptr}},
        {'v', {kBlockVelcro, nullptr}},        {'^', {kBlockFloorSpikes, nullptr}},
        {'V', {kBlockCeilingSpikes, nullptr}},
    };
}

// A real robot at the cell, settled onto the ground below it (or left in the air when nothing is
// within 299 units), made the world's robot, with its command lock already run out unless asked.
inline Robot* PlaceRobot(gametest::TextWorld& t, int col, int row, bool locked = false)
{
    World& world = *t.world;
    auto* robot = new Robot;
    robot->position = world.GridToWorld(col, row);
    robot->cell = World::WorldToGrid(robot->position);
    if (!locked) robot->lockTicks = 0;
    world.objects.Add(robot);
    world.robot = robot;
    world.camera = robot->position;
    robot->FixPosition(true);
    return robot;
}

// Marks the top cell of every zoing column (a code-61 cell whose upper neighbour is not 61).
inline void MarkZoingTops(World& world)
{
    for (int row = 0; row < world.gridHeight; row++)
        for (int col = 0; col < world.gridWidth; col++)
            if (world.GetGrid(col, row) == kBlockZoing &&
                world.GetGrid(col, row - 1) != kBlockZoing)
                *world.GetGridPtr(col, row) |= Cell::kColumnTop;
}

// The robot's position after each of the ticks of the script.
inline std::vector<ZarnPoint> Track(gametest::TextWorld& t, Robot* robot,
                                    std::vector<uint32_t> const& script)
{
    std::vector<ZarnPoint> out;
    for (uint32_t bits : script)
    {
        t.Tick(bits);
        out.push_back(robot->position);
    }
    return out;
}

}  // namespace robottest
