// Lazor: the robot's shot. It flies straight along x at 7 units per tick until it hits a blocking
// cell, a crate or a monster, or leaves the neighbourhood of the view. A wall hit can strike gun
// targets; a monster hit calls the monster's Ouch with the shot's power. With the explozor the
// shot explodes: a wider reach for gun targets, a blast that strikes every monster within 45
// units, and broken crates and blocks around the hit.
#pragma once

#include <cstdint>

#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Anim_ExplodePop;

class Lazor : public Player
{
public:
    // Type 2; the glow's spin drawn from gRandom.
    Lazor();

    // One tick of flight.
    void Update() override;
    // The shot, mirrored to its direction, and its spinning glow.
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // The explozor's effect on crates and blocks around the shot.
    void ExplodeBlocks();

    // --- State, in declaration order ---
    float spinAngle = 0.0f;    // degrees, +4 per tick
    float direction = 1.0f;    // -1 or +1, the shooter's facing
    float speedFactor = 1.0f;  // times the 7 units per tick
    int32_t hitCountdown = 0;  // ticks to the next monster test
    int32_t lazorPower = 0;    // handed to the monster's Ouch
    bool explozor = false;

private:
    // The hit's effects at the point just behind the shot; the explosion pop is returned (null
    // when no effects are made).
    Anim_ExplodePop* Pop(ZarnPoint behind);
    // The explozor's blast after a hit; pop may be null.
    void Blast(ZarnPoint behind, Anim_ExplodePop* pop);
};
