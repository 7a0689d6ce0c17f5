// Telematic_Slot: a crystal slot of a teleporter hub (type id 15).
//
// A slot within 50 units of the robot takes one of the robot's crystals and passes it to its
// hub (found by hubCell); without a crystal the robot is told once per approach that the hub
// needs one.
#pragma once

#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Telematic_Slot : public Player
{
public:
    // Type id 15, empty, the glow's angle drawn from gRandom.
    Telematic_Slot();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    bool filled = false;
    float spin = 0.0f;  // degrees
    IPoint hubCell;     // the cell of its hub
    bool robotNear = false;
};
