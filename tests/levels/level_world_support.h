// Test helpers for the world, robot and object messages: fresh worlds made the current one, a
// world holding every kind of object with values that are not their defaults (for round trips
// and as the seed of hostile inputs), and small message builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/world.h"

class Player;

namespace levelstest
{

// A new world, made gWorld, after the game's globals were reset (and the physics version
// override set when not 0). Deletes its world, with that world current, at the end.
class FreshWorld
{
public:
    explicit FreshWorld(int physicsOverride = 0);
    ~FreshWorld();
    FreshWorld(FreshWorld const&) = delete;
    FreshWorld& operator=(FreshWorld const&) = delete;

    World* operator->() { return world; }
    World& operator*() { return *world; }
    // Makes this world gWorld again (a later FreshWorld took it over).
    void MakeCurrent() { gWorld = world; }

    World* world = nullptr;
};

// Fills a world of physics version 2 with a 40 x 20 grid of every layer, a robot and a goal
// item, and one or more objects of every object kind (also a paused one), each with field
// values that are not their defaults. The world must be gWorld.
void FillEveryKind(World& world);

// Adds an object at the centre of the cell to the main object list (or the paused list).
template <class T>
T* AddObject(World& world, int col, int row, bool paused = false)
{
    T* object = new T();
    object->position = world.GridToWorld(col, row);
    object->cell = World::WorldToGrid(object->position);
    if (paused)
        world.pausedObjects.Add(object);
    else
        world.objects.Add(object);
    return object;
}

// The kind numbers (20-47) of the object messages in a world message, in order.
std::vector<int> ObjectKinds(std::string const& worldMessage);

// A minimal world message that reads: format 1, physics 2, a width x height grid of air (its
// blocks layer all zero, no other layer) and a robot at (60, 60).
std::string MinimalWorld(int width = 1, int height = 1);

// The bytes of one field: key and value. Varint fields take the value as an int32
// (sign-extended); Bytes fields take a byte string (messages included).
std::string VarintField(int field, int64_t value);
std::string BytesField(int field, std::string const& bytes);
std::string FloatField(int field, float value);

// Reads a world message into a fresh world; the refusal text, or "" when it read.
std::string ReadRefusal(std::string const& message, int physicsOverride = 0);

}  // namespace levelstest
