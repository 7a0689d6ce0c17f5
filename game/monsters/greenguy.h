// Greenguy: the plant monster rooted on a floor cell. When the robot is above it, it shoots a
// stalk straight up toward the robot's height (at most 120 units, stopping at the first blocking
// cell), holds it for 80 ticks after the robot comes down, and pulls it back 1 unit a tick. The
// stalk is part of its body. Shots do nothing to it; it dies when the cell under it is emptied.
#pragma once

#include <cstdint>

#include "game/world/player.h"

class SaveGame;
class World;

class Greenguy : public Player
{
public:
    // Type id 20, monster, 8 hit points, the box (-20, -20, 40, 40).
    Greenguy();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    int tickCount = 0;
    float facing = -1.0f;
    float stalkLength = 0.0f;
    float stalkTarget = 0.0f;
    int holdTimer = 0;
    float eyeOffset = 0.0f;
    ZarnPoint jitter[20][2] = {};
    uint8_t floorPhase = 0;

private:
    void NearUpdate(World& world);
    void AimStalk(World& world);
};
