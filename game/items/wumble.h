// Wumble: the level's goal item. The level is won when the robot comes within 35 units of it.
//
// On its first update it settles onto the ground; it stands on solid cells, crates and goo, rides
// conveyor belts, falls when nothing is under its feet, dies in goo or on spikes and is lost when
// it falls out of the level. Dying or being lost raises the world's goal-lost flag and clears the
// world's goal pointer, after which the level can no longer be won. While it lives it blinks
// (looks only, from gRandom) and wags its tail.
#pragma once

#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Wumble : public Player
{
public:
    // How DieWumble ends the item.
    static constexpr int kDieGoo = 0;
    static constexpr int kDieSpikes = 2;

    // Type 3, hit points 1, the box x - 10 to x + 10 and y - 12 to y + 24 (the feet).
    Wumble();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The foot probe: goo and spikes under the item, belts, and whether to start falling.
    void CheckMyFeet() override;

    // Ends the item: kDieGoo sinks it into the goo cell, kDieSpikes bursts it in sparks (the cell
    // is ignored), any other value only ends it.
    void DieWumble(int how, IPoint cell);

    // The tail strip frame shown while the tail frame's whole part is n; 0 for n outside 0-7.
    static int TailStripFrame(int n);
    // Sets the tail frame from stored data: a value outside 0-6 (or NaN) starts at 0, so it
    // always selects an entry of the tail table.
    void SetTailFrame(float value);

    // --- State, in declaration order ---
    float tailFrame = 0.0f;  // 0 to 6, +0.1 a tick
    int blinkTimer = 0;      // ticks left of a blink
    bool needsPlacing = true;
    bool falling = false;
    float fallSpeed = 0.0f;
    // Stands in for a missing goal item in an old-form save: never updated nor drawn.
    bool placeholder = false;
};

// The tail strip frame for each whole part of the tail frame.
extern int const mTailFrame[8];
