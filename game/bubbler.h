// Needed by the level reader (levels/world_reading.cpp); body comes with oldsave.
// Bubbler: a goo bubble source at the bottom goo cell of a run, owned by the super-grid bucket
// of its cell and updated from there by the world's ambient update.
#pragma once

#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class Bubbler : public Object
{
public:
    // One tick: at the end of the countdown a bubble of its kind rises when the area meets the
    // world's active rectangle.
    void Update() override;

    ZarnRect area;       // the column of goo above the emitter, world units
    ZarnPoint position;  // the centre of the emitter's cell
    int countdown = 0;   // ticks until the next bubble
    int gooKind = 0;     // 0 ordinary goo, 1 the special goo
};
