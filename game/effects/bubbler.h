// Bubbler: a goo bubble source at the bottom cell of a run of goo, made when a level's grid is
// turned into objects (World::PositionPlayers). It is in no object list: the super-grid bucket
// of its cell owns it, and the world's ambient update runs the buckets around the view.
//
// Looks only: everything random here draws from gRandom.
#pragma once

#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class Bubbler : public Object
{
public:
    // Every few ticks a bubble rises from the cell when the goo column above it meets the
    // world's active rectangle.
    void Update() override;

    // --- State, in declaration order ---
    ZarnRect area;       // the goo column above the emitter, in world units
    ZarnPoint position;  // the emitter cell's centre
    int countdown = 0;   // ticks until the next bubble
    int gooKind = 0;     // 0 ordinary goo, 1 the special goo
};
