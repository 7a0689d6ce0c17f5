// Teleporter fixtures for the text world: legend entries for hubs, slots and pads, the level
// loader's last steps (networks built, every hub given its first crystal count of 0) and a
// text picture of the tube layer.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "text_world_support.h"

namespace gametest
{

// 'H' a hub (code 38), 'K' a clockwise hub (code 43), 'S' a slot (code 39, kept), 'D' a pad
// (its block is not kept, so the cell is empty).
inline Legend TeleporterLegend()
{
    Legend legend;
    legend['H'] = {38, [] { return new Telematic; }};
    legend['K'] = {43, [] {
                       auto* hub = new Telematic;
                       hub->clockwise = true;
                       return hub;
                   }};
    legend['S'] = {39, [] { return new Telematic_Slot; }};
    legend['D'] = {0, [] { return new Telepad; }};
    return legend;
}

// Builds the networks as level loading does and gives every hub AddCrystal(0). The math
// constants are started first, as the application does (the pad order reads its pi).
inline void ConnectAsLoaded(World& world)
{
    gMath.Go();
    world.ConnectTeleporters();
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        auto* p = static_cast<Player*>(world.objects[i]);
        if (p->typeId == kTypeTelematic) static_cast<Telematic*>(p)->AddCrystal(0);
    }
}

// One text row per grid row: '.' no tube, the byte in hexadecimal for 1-15, '@' a route end
// mark, '?' anything else. Empty when the world has no tube layer.
inline std::vector<std::string> TubeRows(World& world)
{
    std::vector<std::string> rows;
    int8_t const* tubes = world.TubeLayer();
    if (!tubes) return rows;
    for (int y = 0; y < world.gridHeight; y++)
    {
        std::string row;
        for (int x = 0; x < world.gridWidth; x++)
        {
            int b = tubes[world.CellIndex(x, y)];
            row += b == 0 ? '.' : b == 64 ? '@' : (b > 0 && b < 16) ? "0123456789abcdef"[b] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace gametest
