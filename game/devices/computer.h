// Computer: a sad computer guarding a door. A robot that owns the haxxor app and comes within 60
// units makes it happy (once); 50 ticks later it fires its switch id or, without one, opens the
// computer door nearest to it. Blinks, bobbing and the flash are looks only (gRandom).
#pragma once

#include "game/world/player.h"

class SaveGame;
class Computer : public Player
{
public:
    // Type 11, hit points 1, an empty box, sad; the bob angle starts random (gRandom).
    Computer();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    bool hacked = false;
    int blinkTimer = 0;
    float bobAngle = 0.0f;  // degrees
    float glow = 0.0f;
    int hackCountdown = 0;  // 50 when hacked; acts on the tick it reaches 0
};
