// AcidBurner: a blob of burning acid that eats its way down through blocks. The world starts
// one on a cell (World::Melt) when an explosive shot hits a meltable block. It heats up on the
// hit block, melts it, sinks into the cell below and melts that, up to three cells below its
// origin; it stops at blocks it cannot melt, sets off explosive blocks, drops through empty
// space, and at the end either fades away or cools into a crust on the block that stopped it.
// While hot it hurts the robot on touch.
#pragma once

#include <climits>
#include <cstdint>

#include "game/world/player.h"

class SaveGame;
class AcidBurner : public Player
{
public:
    // Type id 18, 3000 hit points, not a monster, the box (-20, -20, 40, 40).
    AcidBurner();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // The robot collision test with the burner's box.
    void HitRobot();
    // Melts the current cell and decides what comes next.
    void MeltDown();

    // --- State, in declaration order ---
    float heat = 0.0f;
    bool hasMelted = false;
    int8_t phase = 1;  // 1 heating, 0 working, below 0 cooling
    // The cell it was created on. World::Melt hands it over as the burner's cell; a burner whose
    // origin is still unset (INT_MIN) takes its cell as its origin on its first update.
    IPoint originCell = IPoint(INT_MIN, INT_MIN);
    IPoint currentCell;
    int stepCounter = 0;
    int mode = 0;  // 0 sinking, 1 fading or cooling, 2 dropping, 3 waiting for an explosion
    float verticalSpeed = 1.0f;
    int meltsLeft = 3;
    bool done = false;
    int explodeCountdown = 0;

private:
    void Work();
    void BecomeCrust();
};
