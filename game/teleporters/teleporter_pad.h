// Telepad: a teleporter pad (type id 16).
//
// A pad is powered by its hub switching on. A robot standing on a powered pad charges it by 0.03
// a tick (34 ticks reach 1); a full charge asks the hub to send the robot on. After the robot
// arrives on a pad it cannot charge it before it has been off the pad for 10 ticks.
//
// The ordinary object drawing skips pads (CanDraw is false): the level drawing draws them itself
// after the main list.
#pragma once

#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Telepad : public Player
{
public:
    // Type id 16, unpowered, the glow's angle drawn from gRandom.
    Telepad();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    bool CanDraw() override { return false; }

    // The robot stands on the pad this tick.
    bool RobotOnPad() const;

    // --- State, in declaration order ---
    int exitSide = 0;  // side its tube leaves it: 0 down, 1 up, 2 right, 3 left
    bool powered = false;
    IPoint hubCell;  // the cell of its hub
    float fade = 0.0f;
    float spin = 0.0f;  // degrees
    float charge = 0.0f;
    int cooldown = 0;
};
