// The 3D shapes that the shader objects and the debug draw list take: a box by its corner and
// sizes, a plane by a point, its normal and constant, and the crossing of a line with a plane.
// They are kept here, under names of their own, until the engine's math offers them.
#pragma once

#include "engine/zarn_point.h"

// A box given by its minimum corner (x, y, z) and its sizes.
struct ToolsCube
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float xsize = 0.0f;
    float ysize = 0.0f;
    float zsize = 0.0f;
};

// The plane through mPoint with normal mNormal: d = -(normal · point).
struct ToolsPlane
{
    Vector mPoint;
    Vector mNormal;
    float mD = 0.0f;
};

// Intersects the infinite line through a and b with the plane into *out. A line parallel to
// the plane (absolute denominator below 1e-8) counts only when it lies in the plane, and then
// gives a. False when there is no intersection.
bool ToolsLineIntersectPlane(Vector a, Vector b, ToolsPlane const& plane, Vector* out);
