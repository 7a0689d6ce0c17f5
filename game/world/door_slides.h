// Door slides: which door cells open together and how their pieces slide away.
//
// A door opens as a whole run of door cells; each cell's piece slides 20 units a tick along the
// run's direction for as long as it takes to pass the run's end. These functions only plan the
// slides (cells, direction, life in ticks); the world makes the pieces and clears the cells.
#pragma once

#include <vector>

#include "engine/zarn_point.h"
#include "engine/zarn_rectcomplex.h"

class World;

struct DoorSlide
{
    IPoint cell;
    IPoint direction;
    int life = 0;  // ticks: twice the cells from this one to the first past the run's end
};

// Groups the cells into 4-connected runs (each run started from its least cell by x, then y, and
// gathered on a work stack) and plans each run's slide away from from. Duplicates count once.
std::vector<DoorSlide> PlanKeyedDoor(std::vector<IPoint> const& cells, IPoint from, int gridWidth);

// Where and how a free door (a door cell without a switch id) of one kind is searched.
struct DoorSearch
{
    int code = 0;
    RectComplex const* regions = nullptr;  // searched instead of the rectangle when not empty
    ZarnPoint centre;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// The run of free door cells around the free door cell nearest to target, in run order (the
// nearest first, then alternately one before and one after), with its slides; empty when there
// is no free door cell in the searched area.
std::vector<DoorSlide> PlanNearestDoor(World const& world, IPoint target, DoorSearch const& search);
