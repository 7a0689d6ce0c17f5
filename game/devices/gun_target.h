// GunTarget: a switch worked by shooting it. Its block (code 48) stays in the grid under it. A
// lazor hit disarms it with a sound, a screen flash and a green burst; 50 ticks later it fires
// its switch id or, without one, opens the virus door nearest to it. A target is hit once.
#pragma once

#include "game/world/player.h"

class SaveGame;
class GunTarget : public Player
{
public:
    // Type 19, hit points 3000, the box x - 20 to x + 20, y - 20 to y + 20, armed.
    GunTarget();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // A lazor hit: disarms an armed target that is not off-window and starts its countdown.
    void Hit();

    // --- State, in declaration order ---
    bool armed = true;
    int flickerTimer = 0;
    float flickerScale = 1.0f;   // 0.8 to 1
    float flickerMirror = 1.0f;  // +1 or -1
    int hitCountdown = 0;        // 50 after a hit
};
