// Telematic: the teleporter hub (type id 14).
//
// A hub counts the crystal slots of its system (slotsNeeded, set by the network builders) and
// keeps its pads in teleport order. It switches on once it holds as many crystals as it has
// slots (a hub without slots when the level loads) and then powers its pads; a robot charged on
// one of its pads is sent to the next pad. A hub whose system disagrees with its tubes is broken
// and stays off for good.
//
// Everything random here is for looks and draws from gRandom, never from gPhysicsRand.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "game/world/player.h"

class SaveGame;
class Telepad;

class Telematic : public Player
{
public:
    // Type id 14, off, the sway direction drawn from gRandom.
    Telematic();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // Adds n crystals; switches the hub on when it is not broken and holds enough.
    void AddCrystal(int n);
    // Puts telepads into teleport order: by the angle around the hub (0 straight up, growing
    // clockwise, or against it unless clockwise), the first pad repeated at the end.
    void SortTelepads();
    // Sends the robot from the pad to the next pad of the list.
    void Teleport(Player* from);

    // --- State, in declaration order ---
    int slotsNeeded = 0;
    int crystals = 0;
    bool on = false;
    bool broken = false;
    float swing = 0.0f;
    float swingStep = 1.0f;
    int swingPause = 0;
    int fidget = 0;
    int fidgetWait = 0;
    int blinkTime = 0;
    int blinkWait = 100;
    float lightLevels[6] = {};
    float lightTargets[6] = {};
    float bulbPhase = 0.0f;
    float whiteFlash = 0.0f;
    IPoint lastPadCell;
    PointerList<Telepad*> telepads;  // not owned
    bool clockwise = false;
};
