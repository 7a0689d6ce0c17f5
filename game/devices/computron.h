// Computron: the checkpoint machine. When the robot steps into one it becomes the level's only
// active Computron: the world's respawn point moves to it, the song playing (or the one queued)
// is remembered for the respawn, the robot's hearts are refilled and the HUD says so. While the
// robot stands in the active Computron its hearts stay full. Under physics 2 the robot must come
// in from outside to activate it. The face, lights, blinks and flash are looks only (gRandom).
#pragma once

#include "game/world/player.h"

class SaveGame;
class Computron : public Player
{
public:
    // Type 5, hit points 1, an empty box, inactive; the face's first direction from gRandom.
    Computron();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;

    // The robot is within 26.666666 units of the Computron (or on its exact position).
    bool RobotInside() const;

    // --- State, in declaration order ---
    bool active = false;
    bool robotWasInside = false;  // physics 2: the robot was inside on the previous tick
    float faceOffset = 0.0f;      // -8 to 8
    float faceSpeed = 1.0f;       // +1 or -1
    int facePause = 0;
    int displaySeed = 0;  // 0-9999, the pattern of the display lights
    int displayTimer = 0;
    int blinkTimer = 0;
    int blinkWait = 100;
    float glow = 0.0f;  // white flash, 1 at activation
};
