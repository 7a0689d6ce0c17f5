// Pickup: a collectable placed on a cell. Its kind (0-35) decides what it gives or takes away
// when the robot touches it: apps, keycards, lazor power, crystals, hearts or time. Kinds 15-17
// and 22-35 are losses. On collection it plays a sound, applies its effect, shows a HUD message,
// keeps the robot's collected powerups list up to date and fades out over 10 ticks.
//
// PowerupID names a kind's effect in the robot's collected powerups list; Robot::KeepsPowerup
// tells whether the robot still holds the powerup of an id. The menus and the level loader list
// the robot's powerups through these two.
#pragma once

#include "game/world/player.h"

class SaveGame;
class Robot;
class Sprite;

class Pickup : public Player
{
public:
    // The kinds the level places (block codes 4-13, 25-28, 42, 44-46, 50, 65, 72, 102-116).
    static constexpr int kKindCount = 36;

    // Type 4, hit points 1, an empty box; the pulse angle starts at a random angle (gRandom).
    Pickup();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // The powerup id of a kind: 42 for kind 14, kind + 4 below 10, else kind + 15.
    static int PowerupID(int kind);
    // Losses take something away: kinds 15-17 and 22 and up.
    static bool IsLoss(int kind);
    // The block code whose tile pictures a kind 0-20, or -1.
    static int BlockCodeOfKind(int kind);

    // Sets the kind. Any int is kept (a kind outside 0-35 only adds its powerup id when taken),
    // but only kinds 0-35 select a picture, and only one the sheet holds: a kind from a file
    // never indexes outside a table nor grows a sheet's array.
    void SetKind(int value) { kind = value; }

    // Applies the kind's effect, message and list change to the robot (the collection step
    // without the sound and the fade).
    void Give(Robot& robot);

    // --- State, in declaration order ---
    int kind = 0;
    float pulseAngle = 0.0f;  // degrees, +1 a tick
    bool collected = false;
    float fade = 1.0f;  // scales every drawing; -0.1 a tick once collected

    // The picture of the kind: a tile sheet entry, or null when the kind has none or the sheet
    // does not hold it.
    Sprite* Picture() const;
};
