// Shared pieces of the crate tests: a robot that walks, pushes crates and stands on them, stand-in
// monsters of the kinds a crate pushes or crushes, and the legend of crate worlds.
//
//   'C'  a crate on an empty cell        'U'  a crate button (switch id 7) on an empty cell
//   'G'  a red-guy stand-in              'W'  a worm stand-in (Greenguy's type)
//   'R'  the CrateRobot                  'Z'  the goal item (also the world's goal)
//   'r'  the game's own Robot, with the tracks app
//   'X'  a boss block (37), which a switch id can remove
//   'o'  a slow-fall (water) block (63)
#pragma once

#include <algorithm>

#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/items/wumble.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace cratetest
{

// Walks 2 units a tick on its requests, starting a push (Robot::PushCrate) when a crate is
// ahead and keeping it while the push's direction alone is held, as the robot's control step
// does; never walks into a crate; falls 2 units a tick when neither a cell nor a crate is under
// it.
class CrateRobot : public Robot
{
public:
    CrateRobot()
    {
        hitPoints = 3;
        lockTicks = 0;
        apps[kAppTracks] = true;
    }

    void Update() override
    {
        World& world = *gWorld;
        if (respawnTicks > 0) respawnTicks -= 1;
        if (safetyTicks > 0) safetyTicks -= 1;
        if (pushedCrate)
        {
            bool on = pushedCrate->pushSpeed > 0.0f ? rightRequest && !leftRequest
                                                    : leftRequest && !rightRequest;
            if (!on)
            {
                pushedCrate->pushSpeed = 0.0f;
                pushedCrate = nullptr;
            }
        }
        else if (leftRequest != rightRequest)
        {
            moveDirection = rightRequest ? 1.0f : -1.0f;
            if (!PushCrate())
            {
                ZarnRect ahead = CollisionBox();
                ahead.x += 2.0f * moveDirection;
                if (!world.CrateIn(ahead, nullptr)) Move(ZarnPoint(moveDirection, 0.0f), 2.0f);
            }
        }
        ZarnRect below = CollisionBox();
        below.y += 1.0f;
        if (!world.Collide(below) && !world.CrateIn(below, nullptr))
            Move(ZarnPoint(0.0f, 1.0f), 1.0f);
        leftRequest = rightRequest = jumpRequest = shootRequest = false;
    }
};

// A red guy as far as crates care: type 6, its box, hurt by Ouch.
class GuyStandIn : public Player
{
public:
    GuyStandIn()
    {
        typeId = kTypeRedGuy;
        monster = true;
        hitPoints = 3;
        collisionRect = ZarnRect(-15, -25, 30, 45);
    }
    void Update() override {}
    void Ouch(int power) override
    {
        hitPoints -= power;
        if (hitPoints <= 0) dying = true;
    }
};

// A worm as far as crates care: type 20.
class WormStandIn : public Player
{
public:
    WormStandIn()
    {
        typeId = kTypeGreenguy;
        monster = true;
        collisionRect = ZarnRect(-20, -5, 40, 25);
    }
    void Update() override {}
};

inline gametest::Legend CrateLegend()
{
    gametest::Legend legend;
    legend['C'] = {kBlockEmpty, [] { return new Crate; }};
    legend['U'] = {kBlockEmpty, [] {
                       auto* button = new CrateButton;
                       button->switchId = 7;
                       return button;
                   }};
    legend['G'] = {kBlockEmpty, [] { return new GuyStandIn; }};
    legend['W'] = {kBlockEmpty, [] { return new WormStandIn; }};
    legend['R'] = {kBlockEmpty, [] { return new Player; }};  // replaced by the CrateRobot
    legend['r'] = {kBlockEmpty, [] { return new Player; }};  // replaced by a Robot
    legend['Z'] = {kBlockEmpty, [] {
                       auto* wumble = new Wumble;
                       if (gWorld) gWorld->goal = wumble;
                       return wumble;
                   }};
    legend['X'] = {kBlockBoss, nullptr};
    legend['o'] = {kBlockWater, nullptr};
    return legend;
}

// A world of crates under physics 2.
class CrateWorld : public gametest::TextWorld
{
public:
    explicit CrateWorld(std::vector<std::string> const& rows)
        : gametest::TextWorld(rows, 2, CrateLegend())
    {
        // The text world takes a robot it places for its own test robot; the crate robot
        // (or the game's robot) takes the place of a stand-in instead, keeping the list order.
        bool own = Placed('r') != nullptr;
        Player* mark = own ? Placed('r') : Placed('R');
        if (!mark) return;
        int index = world->objects.Find(mark);
        ZarnPoint at = mark->position;
        world->objects.Remove(mark);
        delete mark;
        Robot* made = own ? new Robot : new CrateRobot;
        made->apps[Robot::kAppTracks] = true;
        made->position = ZarnPoint(at.x, at.y - 1.0f);  // feet on the floor line
        made->cell = World::WorldToGrid(at);
        world->objects.Insert(made, index);
        world->robot = made;
        world->camera = made->position;
    }
    Crate* crate(int n = 0) { return Placed<Crate>('C', n); }
    Robot* bot() { return world->robot; }
    // Ticks with one action held.
    void Hold(uint32_t actions, int n)
    {
        for (int i = 0; i < n; i++) Tick(actions);
    }
    int LiveCrates() const
    {
        return static_cast<int>(std::count_if(world->crates.begin(), world->crates.end(),
                                              [](Crate* c) { return c && c->Live(); }));
    }
};

// The x of a cell's centre.
inline float CentreX(int col)
{
    return 40.0f * static_cast<float>(col) + 20.0f;
}
inline float CentreY(int row)
{
    return 40.0f * static_cast<float>(row) + 20.0f;
}

}  // namespace cratetest
