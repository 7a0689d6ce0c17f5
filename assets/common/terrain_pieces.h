// The 47 joined pieces of a terrain set, shared by the art maker (which paints them) and the
// level maker (which picks one for each terrain cell).
//
// A cell's 8-neighbour mask has bits 1 N, 2 NE, 4 E, 8 SE, 16 S, 32 SW, 64 W, 128 NW. A corner
// only matters where both of its edges are joined, so a mask with its loose corners cleared
// names the piece; the 47 such masks, in ascending order, are the pieces' order in a set.
#pragma once

#include <algorithm>
#include <vector>

// The mask with every corner cleared whose two edges are not both joined.
inline int TerrainPieceMask(int mask)
{
    int n = mask & 0xff;
    if (!((n & 1) && (n & 4))) n &= ~2;
    if (!((n & 4) && (n & 16))) n &= ~8;
    if (!((n & 16) && (n & 64))) n &= ~32;
    if (!((n & 64) && (n & 1))) n &= ~128;
    return n;
}

// The 47 piece masks in ascending order.
inline std::vector<int> const& TerrainPieceMasks()
{
    static std::vector<int> const masks = [] {
        std::vector<int> out;
        for (int m = 0; m < 256; m++)
            if (TerrainPieceMask(m) == m) out.push_back(m);
        return out;
    }();
    return masks;
}

// The piece (0-46) of a cell with the given neighbour mask.
inline int TerrainPieceIndex(int mask)
{
    std::vector<int> const& masks = TerrainPieceMasks();
    return static_cast<int>(std::lower_bound(masks.begin(), masks.end(), TerrainPieceMask(mask)) -
                            masks.begin());
}
