// Coin: a bitcoin. Every coin placed at level set-up raises the world's coin total. Taking one
// counts it and shows the count over the total; the last one shows "ALL THE BITCOINS!" and starts
// the world's all-coins countdown, after which the coin gates open. A taken coin rises, glows and
// is killed on the tenth tick after it was taken.
#pragma once

#include "engine/zarn_rect.h"
#include "game/world/player.h"

class SaveGame;
class Coin : public Player
{
public:
    // Frames of the spin strip.
    static constexpr int kSpinFrames = 4;

    // Type 22, hit points 1, an empty box; the spin frame starts random (gRandom).
    Coin();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // Sets the spin frame from stored data: a value outside the strip (or NaN) starts at 0, so it
    // always selects a frame of the strip.
    void SetSpinFrame(float value);

    // The rectangle in which the robot's box (placed at the robot) takes the coin.
    static ZarnRect ReachRect(ZarnRect robotBox);

    // --- State, in declaration order ---
    float spinFrame = 0.0f;
    float rise = 0.0f;  // 0 until taken, then -1 and 5 more upward a tick
    float glow = 0.0f;
};
