// The tile pass's arithmetic: which cells a draw rectangle covers, the animation values of one
// pass and the raise of a bounced column top. World::DrawTileLayer (tile_layer.cpp) draws with
// them; they are pure functions of their arguments.
#pragma once

#include "engine/zarn_rect.h"

namespace tilelayer
{

// The animation values of one pass, from the application's update count T: four phases a
// quarter cycle apart (0, 0.05 ... 0.95, one cycle per 80 updates), the distance each travels
// across a cell (40 p), a fading alpha (1 - 2 p) and a swell sin(p^2 x 180 degrees).
struct Animation
{
    float p[4];
    float q[4];
    float a[4];
    float s[4];
};
Animation AnimationAt(int updateCount);

// The column or row index of a coordinate (both axes use the grid origin's 20).
int CellIndexOf(float v);

// The inclusive cell range of a draw rectangle: columns c(x) to c(x + w) + 1, rows likewise.
struct CellRange
{
    int firstColumn, lastColumn, firstRow, lastRow;
};
CellRange CellRangeOf(ZarnRect const& drawRect);

// The vertical offset of a bounced column top, age updates after the bounce: -14 while under
// 8, then back by one unit an update to rest at 14.
float ColumnTopOffset(int age);

}  // namespace tilelayer
