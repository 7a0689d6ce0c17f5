// Buzzoid: the flying insect that patrols sideways. It flies one way, and at a wall or a crate
// it stops, turns, hangs still for 45 ticks and speeds up again to 7 units a tick. It hurts the
// robot on touch, can be shot and grows stronger by eating energy blocks. Its first direction
// comes from its position, so a level always starts its Buzzoids the same way.
#pragma once

#include "game/world/player.h"

class SaveGame;
class World;

class Buzzoid : public Player
{
public:
    // Type id 21, monster, 2 hit points, the box (-20, -20, 40, 40).
    Buzzoid();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A hit of strength n takes n + 1 hit points.
    void Ouch(int n) override;
    // A Buzzoid rides no belts.
    void CheckMyFeet() override {}
    // Hit points double; the energy level rises by one, up to 3.
    void Energize() override;

    // --- State, in declaration order ---
    float direction = 0.0f;  // 0 until the first update
    int turnPause = 0;
    float speed = 1.0f;
    float wingPhase = 0.0f;
    int deathCountdown = 10;
    float flash = 0.0f;
    bool firstMove = true;

private:
    // The side probe at a point: a blocking cell for horizontal movement (goo blocks) or a crate.
    bool Blocked(World& world, ZarnPoint probe, float dx);
};
