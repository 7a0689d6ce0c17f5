// RedBoss: the big red boss (type id 12, block code 36), a RedGuy grown to 96 x 88 with 40 hit
// points. It walks its floor in short hops, turns at walls, ledges, crates and walls at head
// height, crushes the robot by touching it and, each time it is hit and survives, stands still,
// shakes and lays one or two eggs (RedBaby) that hatch into RedGuy children of its family. Its
// death bursts like the blue boss's, opens the way on (World::KilledBoss) and takes its family
// with it.
//
// Simulation code: single precision in the order written. The eggs' throws (in RedBaby) and the
// death countdowns handed to the family draw from gPhysicsRand; every other draw here uses
// gRandom and only changes looks.
#pragma once

#include "engine/zarn_array.h"
#include "game/monsters/red_guy.h"

class SaveGame;
class RedBaby;
class Sprite;

class RedBoss : public RedGuy
{
public:
    // RedGuy's construction, then type 12, 40 hit points, direction 0 (chosen on the first
    // update) and the box (-48, -65, 96, 88).
    RedBoss();
    // Destroying a red boss sets its world's count of hatched RedGuys to 0.
    ~RedBoss() override;

    void Update() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A survivor turns towards the robot and may start the egg timer; dying at 0 hit points.
    void Ouch(int n) override;
    // Belts under the probes at x, x - 50 and x + 50 move it; goo under the centre starts its
    // dying.
    void CheckMyFeet() override;
    // Eats the energy blocks beside it and in the row above it.
    void EatEnergy() override;
    // Hit points double, the level rises (up to 3) and the sprites follow it.
    void Energize() override;
    void DrawGuy() override;

    // Gives an egg this boss's family id and doubles its hit points once per energy level.
    void Mother(RedBaby* egg);
    // The family rule of a red boss's death over the main and paused lists.
    void KillFamily();
    // Sets the body sprites from the energy level.
    void FixBossGraphic();

    // --- State, in declaration order ---
    Array<Sprite>* bodySprites = nullptr;
    int eggTimer = 0;  // ticks until the eggs are laid; 0 idle
    int eggPause = 0;  // ticks after laying in which a hit starts no egg timer

private:
    void FallStep();
    void WalkStep();
    void LayEggs();
    void Die();
};

// The red boss's sprite set of an energy level (level 0's for anything but 1 to 3); null while
// the play sheet is not loaded.
Array<Sprite>* FixRedBossGraphic(int energyLevel);
