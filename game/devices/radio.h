// Radio: shows the level text stored for its cell when the robot comes into reach, with the goal
// item's words swapped for display (through the shell's text filter), and can fire a switch id.
// It sends out expanding rings (looks only, gRandom).
#pragma once

#include <vector>

#include "engine/zarn_string.h"
#include "game/world/player.h"

class SaveGame;
class Radio : public Player
{
public:
    // One expanding ring.
    struct Wave
    {
        float scale = 0.25f;  // +0.025 a tick; removed above 2
        float angle = 0.0f;   // degrees, fixed for its life
    };

    // Type 24, hit points 1, an empty box, no waves yet.
    Radio();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    bool touched = false;     // the robot was in reach on the previous tick
    String radioText;         // fetched on the first touch that finds it empty
    int waveTimer = 0;        // ticks until the next ring
    std::vector<Wave> waves;  // oldest first
};
