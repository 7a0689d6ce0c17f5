// ColorCycler: a repeating colour gradient made of colours with lengths, sampled at any position
// (for cycling tints).
//
// AddColor appends spans one after the other; Generate (called by Get when needed) closes the
// cycle with a span back to the first colour. Positions past the end wrap in whole units with
// the number of spans minus one as the cycle length, which equals the total length when every
// span has length 1.
#pragma once

#include "engine/zarn_color.h"
#include "engine/zarn_pointerlist.h"

class ColorCycler
{
public:
    struct SpanStruct
    {
        float position = 0.0f;  // where the span starts
        Color color;
    };

    ColorCycler() = default;
    virtual ~ColorCycler() = default;

    // Appends a span at the current total and adds length to the total. A closed cycler first
    // drops its closing span, so the gradient then closes over the new colour.
    void AddColor(Color colour, float length);
    // Appends the closing span (the first colour at the total) and marks the cycler closed;
    // nothing without spans.
    void Generate();
    // The colour at position: linear between a span and the next by the fraction of position,
    // alpha the capped sum of both; (0, 0, 0, 0) without colours.
    Color Get(float position);

    PointerList<SmartPointer<SpanStruct>> mSpans;
    float mTotal = 0.0f;
    bool mClosed = false;
};
