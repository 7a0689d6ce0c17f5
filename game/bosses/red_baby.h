// RedBaby: the red boss's egg (type id 13). Thrown from the boss, it bounces twice (up at 4, then
// at 2) and hatches on its third landing into a RedGuy of the mother's family; it sinks in goo,
// hurts the robot on touch and cannot be shot to death (its hit points, at least 1, become the
// child's).
//
// Simulation code: single precision in the order written. The constructor always draws two
// values from gPhysicsRand (the throw), also when an egg is made empty to be filled from a save;
// everything else random here uses gRandom and only changes looks.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "game/world/player.h"

class SaveGame;
class Sprite;

class RedBaby : public Player
{
public:
    // An egg thrown from p: towards the robot, one time in six away from it.
    explicit RedBaby(ZarnPoint p = ZarnPoint());

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // Flash and n + 1 hit points off; nothing else.
    void Ouch(int n) override;
    // An egg never eats.
    void EatEnergy() override {}
    // Hit points double, the level rises (up to 3).
    void Energize() override;

    // --- State, in declaration order ---
    float fallAcceleration = 0.0f;
    ZarnPoint velocity;
    float flash = 1.0f;
    float spinAngle = 0.0f;
    int bounces = 0;
    int familyId = 0;
    Array<Sprite>* bodySprites = nullptr;

private:
    // Blocked for the egg's landing: the cell holding p blocks along the velocity, or a crate
    // covers p.
    bool Landed(ZarnPoint p);
    void Hatch();
};
