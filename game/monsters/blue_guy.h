// BlueGuy: the floating eye. It moves straight up and down, turning at blocking cells and
// crates, hurts the robot on touch and grows stronger by eating energy blocks. Its eye rolls
// and blinks by gRandom, which only changes its looks.
#pragma once

#include "game/world/player.h"

class SaveGame;
class BlueGuy : public Player
{
public:
    // Type id 7, monster, 1 hit point, the box (-15, -25, 30, 45).
    BlueGuy();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A hit of strength n takes n + 1 hit points; a helmet hit ends it on the next update.
    void Ouch(int n) override;
    // A BlueGuy rides no belts.
    void CheckMyFeet() override {}
    // Hit points double; the energy level rises by one, up to 3.
    void Energize() override;
    // The body once, in the current colour and render mode.
    void DrawGuy();

    // --- State, in declaration order ---
    float wingPhase = 0.0f;
    float wingDirection = 1.0f;
    float flash = 0.0f;
    int deathCountdown = 20;
    float verticalSpeed = -1.0f;
    int blinkTimer = 0;
    float eyeAngle = 0.0f;
    float eyeTargetAngle = 0.0f;
    float eyeDistance = 4.0f;
    float eyeTargetDistance = 4.0f;
};
