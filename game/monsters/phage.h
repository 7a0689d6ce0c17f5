// Phage: the virus. A floating, spinning body that creeps toward the robot only while the robot
// is turned away from it; when the robot's move direction points at it, it squeaks to a stop and
// drifts to rest. Touching the robot hurts it; the Phage then swells and chews before it starts
// again. Phages push each other apart, cannot be killed (a shot only knocks them back) and fall
// asleep after 400 ticks out of view.
//
// The Phages in play are listed, in order, in their home world's monster state; the order decides
// which of two overlapping Phages moves first. A Phage is in that list at most once: listing it
// again (as a level whose Phage order names it twice would) changes nothing, so falling asleep or
// being destroyed always takes it out completely.
//
// Everything that moves a Phage comes from its position (the position hash) or from gPhysicsRand;
// gRandom only chooses its first nibble pitch.
#pragma once

#include <cstdint>

#include "game/world/player.h"

class SaveGame;
class World;

class Phage : public Player
{
public:
    // Type id 25, or 24 when built while no world exists or the world's physics version is below
    // 2; monster; listed in its home world (gWorld). Draws the nibble phase from gPhysicsRand.
    Phage();
    // Leaves its home world's Phage list.
    ~Phage() override;

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // Knock-back: 8 units along gOuchDir, when that is not (0, 0).
    void Ouch(int n) override;

    // Appends the Phage to its home world's list unless it is listed already.
    void List();
    // Takes the Phage out of its home world's list.
    void Unlist();
    // The volume of a Phage sound: full within half the screen width of the robot, silent from
    // one and a half, times the size.
    float FallOffVolume() const;

    // --- State, in declaration order ---
    float heading = -9999.0f;
    float speed = 0.0f;
    float topSpeed = 0.0f;  // 0 until the first update
    float turnRate = 2.0f;
    float nibblePitch = 1.0f;
    float size = 0.0f;
    int chasing = 0;
    int mouth = 1;
    uint8_t nibblePhase = 0;
    float bloat = 1.0f;
    bool listed = false;
    int awakeTimer = 0;

    // The world this Phage was made in, whose list it belongs to.
    World* home = nullptr;

private:
    void FirstUpdate();
    void Chase(World& world);
    void Drift(World& world);
    void Separate();
    void Nibble(float volume);
};

// A Phage's hash fraction of a value: (position hash of trunc(v) + 1) mod 1000000 / 1000000.
float PhageFraction(float v);
// The angle in degrees (0 = up, 0..360) from one point toward another, as the Phages aim.
float PhageAngle(ZarnPoint from, ZarnPoint to);
