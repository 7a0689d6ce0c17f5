// Drip: the monster that hangs under a ceiling and lets an acid drop fall every 100 ticks. It
// dies when the cell above it is emptied or when it is shot to 0 hit points.
//
// Under physics version 2 a Drip keeps the drops that fall where nothing can see or meet them
// as records (virtual drops) instead of objects, worked out from one simulated fall down its
// column, and turns them into real drops at the heights they would have reached as soon as
// anything in or near the column matters: the view comes near, a crate enters the column, the
// column crosses an energy block, the Drip starts dying, or a cell of the column changes (the
// world reports every change through DripColumnChanged). The Drips of each grid column are
// listed in their home world's monster state.
#pragma once

#include <vector>

#include "game/world/kind_fields.h"
#include "game/world/player.h"

class SaveGame;
class World;

// One simulated acid drop.
struct DropState
{
    ZarnPoint position;
    IPoint cell;  // the cell of the position before the last step
    float speed = 5.0f;
};

class Drip : public Player
{
public:
    // A drop kept as a record: the world's tick counter when it was released and the Drip's
    // energy level then.
    struct VirtualDrop
    {
        int birthTick = 0;
        int energyLevel = 0;
    };

    // Type id 8, monster, 4 hit points, the box (-15, -25, 30, 45).
    Drip();
    // Frees the drops it released from their owner, leaves its column list.
    ~Drip() override;

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // As a BlueGuy's: n + 1 hit points; a helmet hit ends it on the next update.
    void Ouch(int n) override;
    // A Drip rides no belts.
    void CheckMyFeet() override {}
    // Hit points double, the energy level rises (up to 3) and the column is worked out again.
    void Energize() override;
    void DrawGuy();

    // --- The drop column (physics 2) ---
    // One simulated fall of the column from 20 below the Drip: its landing height, its fall
    // steps and whether it crosses an energy block the Drip would eat.
    void ComputeDropColumn();
    // The column rect holds a crate or touches the active window.
    bool ColumnTouchesWindow();
    // Registers the Drip under its column, works the column out when needed, forgets drops that
    // have landed and materializes the rest when the column matters.
    void UpdateDropColumn();
    // Turns every virtual drop into an Acid at the height it has reached (drops that landed or
    // left the level make none) and empties the list.
    void MaterializeDrops();
    // A cell of the column changed at the row: materializes and recomputes when the row lies in
    // the column's span (or the column is not computed).
    void ColumnChanged(int row);
    // Replays one virtual drop into s; stores its age through age when not null. Whether the
    // drop is still falling.
    bool VirtualDropState(VirtualDrop const& drop, DropState& s, int* age);

    // --- State, in declaration order ---
    float dripFrame = 0.0f;
    float flash = 0.0f;
    int deathCountdown = 20;
    int waitTimer = -1;
    int dripTimer = 0;
    int ceilingPhase = 0;
    std::vector<VirtualDrop> virtualDrops;
    bool columnComputed = false;
    bool columnCrossesEnergy = false;
    int columnIndex = -1;
    int fallSteps = 0;
    float landingHeight = 0.0f;

    // The world this Drip was made in, whose column lists it joins.
    World* home = nullptr;

private:
    void DripCycle(World& world);
    void ReleaseDrop(World& world);
    // The age of a virtual drop at this moment of the tick.
    int DropAge(VirtualDrop const& drop) const;
    bool ColumnSpanHolds(int row) const;
};

// Acid: a drop that falls straight down from a Drip, splashes on the first blocking cell or
// crate, hurts the robot it falls on (the helmet protects) and eats energy blocks on its way,
// which energizes its Drip too.
class Acid : public Player
{
public:
    // Type id 9, 1 hit point, no box, not a monster.
    Acid();

    void Update() override;
    void Draw() override;
    // The older save form: the base chunk, then the class chunk.
    void Sync(SaveGame& save) override;
    // The saved fields of the kind message and the older form (kind_fields.h).
    std::span<KindField const> Fields() const override;
    // A drop rides no belts.
    void CheckMyFeet() override {}
    // The level rises by one (no cap); a Drip owner at level 2 or less is energized too.
    void Energize() override;
    // The splash: sound, effects, and the drop is killed.
    void Plop();

    // One simulated fall step; whether the drop is still falling.
    static bool StepDrop(DropState& s);

    // --- State, in declaration order ---
    float wobbleAngle = 0.0f;
    float fallSpeed = 5.0f;
    Drip* owner = nullptr;
    bool hitRobot = false;
};

// The stored types of the Drip's drop list and of an Acid's owner (kind_fields.h).
template <>
struct FieldTypeOf<std::vector<Drip::VirtualDrop>> : StoredAs<FieldType::DropList>
{
};
template <>
struct FieldTypeOf<Drip*> : StoredAs<FieldType::DripLink>
{
};

// The world is about to change the block code of a cell inside its grid (physics 2): the Drips
// of that column whose span holds the row give up their virtual drops. The form without a world
// acts on gWorld.
void DripColumnChanged(World& world, int col, int row);
void DripColumnChanged(int col, int row);
