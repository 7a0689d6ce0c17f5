// Boss: the big blue boss (type id 10, block code 24). A heavy walker 120 units wide that paces
// its floor, turns at ledges, walls and crates, falls when its floor goes, crushes the robot by
// touching it and every 165 ticks (sooner once hits have sped it up) throws a pair of energy
// bolts in arcs to both sides. At 0 hit points it glows white for 40 ticks and bursts; its death
// takes 1000 ticks off the level time and opens the way on (World::KilledBoss).
//
// Simulation code: single precision in the order written. Nothing here draws from gPhysicsRand:
// the random draws (eyes, globs, effects, sound pitch) come from gRandom and only change looks.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Sprite;

class Boss : public Player
{
public:
    static constexpr int kEyes = 11;

    // Type id 10, monster, 40 hit points, the box (-60, -60, 120, 80); the look and breath
    // angles drawn from gRandom.
    Boss();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A hit of strength n: flash, n + 1 hit points off, a speed-up held for 1000 ticks; dying at
    // 0 hit points.
    void Ouch(int n) override;
    // Belts under the three foot probes move it; goo under the centre probe starts its dying.
    void CheckMyFeet() override;
    // Eats the energy blocks beside it and in the row above it.
    void EatEnergy() override;
    // Hit points double, the level rises (up to 3) and the sprites follow it.
    void Energize() override;
    // The body, the walk frame and the eyes once, in the current colour and mode.
    void DrawGuy();
    // Sets the body sprites from the energy level.
    void FixBossGraphic();

    // The eleven eye anchors relative to the position (eyes 0 to 2 little, 3 to 10 large).
    static ZarnPoint EyeAnchor(int i);

    // --- State, in declaration order ---
    Array<Sprite>* bodySprites = nullptr;
    float walkFrame = 0.0f;
    int blinkTimers[kEyes] = {};
    float lookAngles[kEyes] = {};
    float breathAngle = 0.0f;
    float speedFactor = 1.0f;
    float direction = 0.0f;  // +1 right, -1 left, 0 not chosen yet
    float flash = 0.0f;
    int deathCountdown = 40;
    int globTimer = 0;  // a look: waits for the last glob (drawn from gRandom) to go
    int shotTimer = 10;
    int speedHold = 500;
    bool falling = false;
    float fallSpeed = 0.0f;

private:
    void Walk();
    void Fall();
    void Glob();
    void Shoot();
    void Die();
};

// The blue boss's sprite set of an energy level (level 0's for anything but 1 to 3); null while
// the play sheet is not loaded.
Array<Sprite>* BlueBossSprites(int energyLevel);
