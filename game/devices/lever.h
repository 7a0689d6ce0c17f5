// Lever: a switch that toggles each time the robot comes into reach. It fires its switch id; a
// lever without one reverses every belt that has no switch id of its own.
#pragma once

#include "engine/zarn_rect.h"
#include "game/world/player.h"

class SaveGame;
class Lever : public Player
{
public:
    // Type 23, hit points 1, an empty box, off.
    Lever();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // The rectangle in which the robot's box (placed at the robot) works a lever or a radio.
    static ZarnRect ReachRect(ZarnRect robotBox);

    // --- State, in declaration order ---
    bool on = false;
    bool touched = false;  // the robot was in reach on the previous tick
};
