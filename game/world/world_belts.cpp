// Belt speeds. Belt cells without a switch id run at the world's shared beltSpeed; a cell with a
// switch id runs at its keyed-belt entry's speed. Speeds in world units per tick are five times
// the stored speeds.
#include "game/world/world.h"

namespace
{

// The speed of one cell and whether the cell carries a switch id.
float CellBeltSpeed(World& world, int col, int row, bool& keyed)
{
    int id = 0;
    if (world.IsInsideGrid(col, row) && !world.switchIds.empty())
    {
        size_t index = static_cast<size_t>(col) + static_cast<size_t>(row) * world.gridWidth;
        if (index < world.switchIds.size()) id = world.switchIds[index];
    }
    keyed = id != 0;
    if (id == 0) return world.beltSpeed * 5.0f;
    for (World::KeyedBelts const& belt : world.keyedBelts)
        if (belt.key == static_cast<uint8_t>(id)) return belt.speed * 5.0f;
    return 2.5f;
}

}  // namespace

World::KeyedBelts* World::BeltsFor(int id, bool create)
{
    for (KeyedBelts& belt : keyedBelts)
        if (id >= 0 && id <= 255 && belt.key == static_cast<uint8_t>(id)) return &belt;
    if (!create || id < 1 || id > 255) return nullptr;
    KeyedBelts belt;
    belt.key = static_cast<uint8_t>(id);
    keyedBelts.push_back(belt);
    return &keyedBelts.back();
}

float World::BeltSpeedAt(int col, int row, bool* keyed)
{
    bool isKeyed = false;
    float speed = CellBeltSpeed(*this, col, row, isKeyed);
    if (keyed) *keyed = isKeyed;
    return speed;
}

void World::BeltFeel::Add(IPoint cell, int direction)
{
    bool isKeyed = false;
    float speed = gWorld ? CellBeltSpeed(*gWorld, cell.x, cell.y, isKeyed) : 0.0f;
    sum += static_cast<float>(direction) * speed;
    count += 1;
    if (isKeyed) keyed = true;
}

float World::BeltFeel::Speed(float v) const
{
    if (!keyed) return gWorld ? gWorld->beltSpeed * 5.0f : 0.0f;
    if (count == 0) return 0.0f;
    float s = v == 0.0f ? 0.0f : (v < 0.0f ? -1.0f : 1.0f);
    return s * sum / static_cast<float>(count);
}
