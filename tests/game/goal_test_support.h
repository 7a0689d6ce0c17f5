// Shared pieces of the goal item's and the devices' tests: a robot that stays where a test puts
// it, and the legend characters of the goal item, pickups and devices.
//
//   'r'  a StillRobot on an empty cell      'W'  the goal item (also the world's goal)
//   'K'  a pickup of kind 0                  'C'  a Computron     'H'  a Computer
//   'G'  a GunTarget on its block (48)       '$'  a Coin (counted in the coin total)
//   'L'  a Lever                             'Y'  a Radio (its cell is its block's cell)
//   '^'  floor spikes (68)                   'v'  ceiling spikes (69)   'w'  water (63)
#pragma once

#include "game/devices/computer.h"
#include "game/devices/computron.h"
#include "game/devices/gun_target.h"
#include "game/devices/lever.h"
#include "game/devices/radio.h"
#include "game/items/coin.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace goaltest
{

// A robot that does nothing on its own: tests move it by setting its position.
class StillRobot : public gametest::TestRobot
{
public:
    StillRobot() { hitPoints = 1; }
    void Update() override {}
};

inline gametest::Legend GoalLegend()
{
    gametest::Legend legend;
    legend['r'] = {kBlockEmpty, [] { return new StillRobot; }};
    legend['W'] = {kBlockEmpty, [] {
                       auto* wumble = new Wumble;
                       if (gWorld) gWorld->goal = wumble;
                       return wumble;
                   }};
    legend['K'] = {kBlockEmpty, [] { return new Pickup; }};
    legend['C'] = {kBlockEmpty, [] { return new Computron; }};
    legend['H'] = {kBlockEmpty, [] { return new Computer; }};
    legend['G'] = {kBlockGunTarget, [] { return new GunTarget; }};
    legend['$'] = {kBlockEmpty, [] {
                       if (gWorld) gWorld->coinsTotal += 1;
                       return new Coin;
                   }};
    legend['L'] = {kBlockEmpty, [] { return new Lever; }};
    legend['Y'] = {kBlockEmpty, [] { return new Radio; }};
    legend['^'] = {68, nullptr};
    legend['v'] = {69, nullptr};
    legend['w'] = {kBlockWater, nullptr};
    return legend;
}

}  // namespace goaltest
