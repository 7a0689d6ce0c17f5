// Robot: the hero, driven by the world every tick.
//
// This class holds what the world reads and writes of the robot: its box, its vertical speed,
// its owned apps and the commands the tick hands it. Each command of a tick is kept as a
// request flag; the robot's own movement, actions and drawing act on them in Robot::Update.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player.h"

class Robot : public Player
{
public:
    // The owned-app indices.
    enum App
    {
        kAppJump = 0,
        kAppDoubleJump = 1,
        kAppGun = 2,
        kAppFastFire = 3,
        kAppRocket = 4,
        kAppRocketUp = 5,
        kAppHelmet = 6,
        kAppRedKeycard = 7,
        kAppGreenKeycard = 8,
        kAppBlueKeycard = 9,
        kAppExplozor = 10,
        kAppHaxxor = 11,
        kAppVelcro = 12,
        kAppTracks = 13,
        kAppCount = 14
    };

    // Type id 1; the box spans x - 7 to x + 7 and y - 13 to y + 21.
    Robot();

    // --- The tick's commands, in the order the world gives them ---
    void GoLeft();
    void GoRight();
    void Jump();
    void Shoot();
    void Rocket();
    void StopRocket();
    void RocketUp();
    void StopRocketUp();

    bool HasApp(int app) const { return app >= 0 && app < kAppCount && apps[app]; }

    // Units per tick, positive downward.
    float verticalSpeed = 0.0f;
    // While above 0 the robot takes no walking requests.
    int lockTicks = 0;
    bool leftRequest = false;
    bool rightRequest = false;
    bool jumpRequest = false;
    bool shootRequest = false;
    bool rocketHeld = false;
    bool rocketUpHeld = false;
    bool apps[kAppCount] = {};

    // Needed by the world rules; the field comes with robot.
    int32_t goldKeys = 0;
    // Needed by Pickup and Computron; the fields come with the robot.
    int32_t crystals = 0;
    int32_t lazorPower = 0;
    // Powerup ids in the order collected, and how many of them the menus show.
    std::vector<int> collectedPowerups;
    int powerupsShown = 0;
    int32_t maxHearts = 1;
    // The robot still holds what the pickup of a powerup id gives (body in pickup.cpp).
    bool KeepsPowerup(int id) const;
};
