// Player: the base class of every game object on the grid (the robot, its shots, the goal,
// pickups, monsters, bosses, devices, crates).
//
// A Player is an Object, not a CPU: it lives in one of the world's object lists, which update it
// once per tick and draw it once per frame. The base class holds what every object has (type id,
// position, hit points, cell, collision box) and the shared steps the classes build on: the
// per-tick base step (cell tracking, eating energy, parking far from the view, riding belts),
// moving against the grid, unsticking from walls and the draw-view test.
//
// Simulation code: single precision in the order written; nothing here draws a random number.
#pragma once

#include <cstdint>
#include <span>

#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class SaveGame;
struct KindField;

class Player : public Object
{
public:
    // Type id 0, hit points 1, everything else zero; clears the needs-initialize flag, so
    // Initialize is never called on a game object.
    Player();
    ~Player() override = default;

    // --- Object ---
    // The base step.
    void Update() override;
    // The object's own drawing; drawing never changes simulation state.
    void Draw() override {}
    // Inside the world's draw view grown by 300.
    bool CanDraw() override;

    // --- Game object operations ---
    // The hit reaction of monsters.
    virtual void Ouch(int power) {}
    // Called by the base step after the cell changed: parks a monster that keeps moving far
    // from the view.
    virtual void CheckLive();
    // Rides the conveyor belt under the object.
    virtual void CheckMyFeet();
    // Writes the object's state into the older save form, or reads it back (one routine for
    // both directions): the base chunk with the fields every object has, then, in the classes
    // that have their own fields, a class chunk.
    virtual void Sync(SaveGame& save);
    using Object::Sync;
    // The class's saved fields (kind_fields.h): what its kind message carries and what its
    // older-form class chunk stores. Empty for a class with none.
    virtual std::span<KindField const> Fields() const;
    // Eats the energy block on the object's stored cell.
    virtual void EatEnergy();
    // Called once for each energy pellet the object has eaten.
    virtual void Energize() {}

    // Eats the energy block at a cell: clears it and kills the pellets standing there.
    void EatEnergyAt(int col, int row);
    // Moves by dir x speed against the grid in steps of at most 20 units and returns the
    // displacement made.
    ZarnPoint Move(ZarnPoint dir, float speed, bool gooSolid);
    // Lifts the object out of solid cells (at most 299 units) and, with settle, drops it onto
    // the ground (at most 299 units).
    void FixPosition(bool settle);

    // Whether the values of the older save form that only physics 2 and later keep are written
    // and read: the world in gWorld runs physics 2 or later.
    static bool SyncsPhysics2();
    // Syncs a count of stored records of bytesEach bytes. While loading, a count that is
    // negative or larger than the current chunk's bytes left could hold reads as the most that
    // fit (0 for a negative one), so a damaged save can never make a list allocate without
    // bound.
    static int SyncCount(SaveGame& save, int count, int bytesEach);

    // The collision box in world units.
    ZarnRect CollisionBox() const;

    // --- State, in declaration order ---
    int32_t typeId = 0;
    ZarnPoint position;
    int32_t hitPoints = 1;
    bool monster = false;
    IPoint cell;
    int8_t energyLevel = 0;
    uint8_t switchId = 0;
    bool dying = false;
    ZarnRect collisionRect;  // relative to the position
    int32_t offWindowCount = 0;
    bool touchedGoo = false;
};
