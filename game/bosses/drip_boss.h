// DripBoss: the flying boss (type id 17, block code 41). A ball with seven eyes that drifts
// diagonally, bouncing off blocks like a ball in a box, dashes after each hit and every drip
// interval closes its eyes and lets acid drops fall from some of them. It kills the robot by
// touching it, eats the energy blocks of the nine cells around it and dies with the bosses'
// burst and way-opening.
//
// Its flight draws from gPhysicsRand every tick (one draw for the next tick's direction scale,
// one more for a new heading when it is trapped), its drips one or two per eye, its constructor
// one: its path depends on the physics generator. The replay verifier may set the direction
// scale after restoring a save (SetDripBossDirections). Other draws use gRandom and only change
// looks.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "game/world/player.h"

class SaveGame;
class Sprite;
class World;

class DripBoss : public Player
{
public:
    static constexpr int kEyes = 7;

    // Type id 17, monster, 40 hit points, the box (-40.5, -38.5, 79, 79); the eye wobbles from
    // gRandom and the first direction scale from one gPhysicsRand draw.
    DripBoss();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A hit: flash, n + 1 hit points off; a survivor dashes and drips sooner.
    void Ouch(int n) override;
    // No belts, no goo death.
    void CheckMyFeet() override {}
    // Eats the energy blocks of the 3 x 3 cells around its cell, top row first.
    void EatEnergy() override;
    // Hit points double, the level rises (up to 3) and the sprites follow it.
    void Energize() override;
    // The body and the seven eyes once, in the current colour and mode.
    void DrawGuy();
    // Sets the body sprites from the energy level.
    void FixBossGraphic();

    // The anchor of eye i relative to the position.
    static ZarnPoint EyeAnchor(int i);

    // --- State, in declaration order ---
    Array<Sprite>* bodySprites = nullptr;
    int deathCountdown = 40;
    float flash = 0.0f;
    int blinkTimer = 0;
    int blinkWait = 0;
    float wobbleAngles[kEyes] = {};
    float wobbleSpins[kEyes] = {};
    float spare[2] = {0.0f, 0.0f};
    ZarnPoint heading;  // each +1 or -1 once chosen
    ZarnPoint directionScale = ZarnPoint(1, 1);
    float speed = 1.0f;
    float speedDecay = 0.1f;
    int dripTimer = 100;
    int dripInterval = 100;
    int bumpCount = 0;

private:
    void ChooseHeading();
    void Blink();
    void Fly();
    void Drip();
    void Die();
};

// The drip boss's sprite set of an energy level (level 0's for anything but 1 to 3); null while
// the play sheet is not loaded.
Array<Sprite>* DripBossSprites(int energyLevel);

// Gives the drip bosses of the world's main list, then of its paused list, one letter each for
// as many as there are letters: "x" sets the direction scale (0.9, 1.0), any other letter
// (1.0, 0.9). Returns the number of drip bosses in the two lists.
int SetDripBossDirections(World& world, String const& letters);
// After a save was restored: when the replay verifier asks for it (GameReplayLink::
// RestoredDripBossDirections), prints "REPLAY   restore of save N: K drip boss(es)" with
// ", DIRMOD " and the letters when it gave any, and applies the letters.
void DripBossesRestored(World& world, int save);
