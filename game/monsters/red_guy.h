// RedGuy: the walking monster. It walks along floors at 1.125 units a tick, turns at walls,
// crates and ledges, rides conveyor belts, falls when its floor goes away, dies in goo, hurts
// the robot on touch and grows stronger by eating energy blocks. The red boss builds on it.
//
// Simulation code: single precision in the order written; its random values (bob phase and
// speed, the dying shake) come from gRandom and only change its looks.
#pragma once

#include "game/world/player.h"

class SaveGame;
class World;

class RedGuy : public Player
{
public:
    // Type id 6, monster, 3 hit points, the box (-15, -25, 30, 45).
    RedGuy();
    // A hatched RedGuy leaves its home world's count of hatched RedGuys (never below 0).
    ~RedGuy() override;

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A hit of strength n takes n + 1 hit points; a survivor turns round.
    void Ouch(int n) override;
    // The belts under its three foot probes, and goo under the centre one.
    void CheckMyFeet() override;
    // Hit points double; the energy level rises by one, up to 3.
    void Energize() override;
    // The body once, in the current colour and render mode.
    virtual void DrawGuy();

    // Advances the bob and walk phases by one tick.
    void AdvancePhases();

    // --- State, in declaration order ---
    float bobPhase = 0.0f;
    float walkPhase = 0.0f;
    float direction = 1.0f;  // moves by -1.125 x direction a tick
    float bobSpeed = 0.0f;
    float flash = 0.0f;
    int deathCountdown = 20;
    bool hatched = false;
    int familyId = 0;
    bool killedWithFamily = false;
    int spareInt = 0;
    bool falling = false;
    float fallSpeed = 0.0f;
    int stepPhase = 0;

    // The world this RedGuy was made in, whose monster state it changes.
    World* home = nullptr;

private:
    void Walk();
    void Fall();
    void ProbeFloor();
};

// Doubles the hit points and raises the energy level by one, up to 3: the energizing of
// RedGuy, BlueGuy and Buzzoid.
void EnergizeMonster(Player& monster);
