// EnergyBolt: the blue boss's projectile (type id 27 under physics version 2, 0 before). It flies
// in an arc (0.8 of its velocity a tick, its vertical velocity growing by 0.2), bursts on a wall
// or a crate, is dropped once it falls fast outside the view, and hurts the robot it passes
// through without stopping.
//
// Simulation code: single precision in the order written; its spin and pulse come from gRandom
// and only change looks.
#pragma once

#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class EnergyBolt : public Player
{
public:
    // Type 27 when a world of physics version 2 or more exists, else 0; 1 hit point, no box.
    EnergyBolt();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    float spin = 0.0f;   // degrees
    float pulse = 0.0f;  // 0..2, advanced and saved, never drawn
    ZarnPoint velocity;  // units per tick, set by the boss
};
