/*
 * Builds a looping colour ramp and samples it by interpolation. The flag mClosed records that the
 * last span is the closing copy of the first colour: Get has it appended on demand, so sampling
 * can modify the list, and AddColor removes it before extending.
 */
#include "engine/zarn_colorcycler.h"

#include <cmath>
#include <cstdint>

#include "engine/zarn_truncate.h"

void ColorCycler::AddColor(Color colour, float length)
{
    if (mClosed)
    {
        mClosed = false;
        // Generate leaves mTotal alone, so the new colour starts exactly where the closing span
        // stood.
        mSpans.Remove(mSpans.GetCount() - 1);
    }
    SpanStruct* span = new SpanStruct;
    span->position = mTotal;
    span->color = colour;
    mSpans.Add(SmartPointer<SpanStruct>(span));
    mTotal = mTotal + length;
}

void ColorCycler::Generate()
{
    if (mSpans.GetCount() == 0) return;
    SpanStruct* span = new SpanStruct;
    span->position = mTotal;
    span->color = mSpans[0]->color;
    mSpans.Add(SmartPointer<SpanStruct>(span));
    mClosed = true;
}

Color ColorCycler::Get(float position)
{
    if (!mClosed) Generate();
    const int n = mSpans.GetCount();
    if (n == 0) return Color(0.0f, 0.0f, 0.0f, 0.0f);

    // Wrap in whole units. The integer arithmetic is 64-bit and the truncation defined for any
    // float, so huge positions land past the end (the last colour) instead of overflowing.
    if (n > 1 && position > static_cast<float>(n - 1))
    {
        const int64_t k = TruncateToInt(position);
        // With three colours of length 1, n is 4; position 7.25 gives k = 7, base = 6 and wraps to
        // 1.25.
        const int64_t base = k - (k % (n - 1));
        position = position - static_cast<float>(base);
    }
    if (position < 0.0f) return mSpans[0]->color;
    if (position >= static_cast<float>(n)) return mSpans[n - 1]->color;

    // Scanning from the end picks the last span sharing a position, so the next one starts later
    // and the divisor below is not zero.
    int i = n - 1;
    while (i >= 0 && !(mSpans[i]->position <= position)) --i;
    // A NaN position fails every comparison above and ends here.
    if (i < 0) return Color(0.0f, 0.0f, 0.0f, 0.0f);
    SpanStruct const& span = *mSpans[i];
    if (i == n - 1) return span.color;
    SpanStruct const& next = *mSpans[i + 1];

    float f = (position - std::floor(position)) / (next.position - span.position);
    if (f > 1.0f) f = 1.0f;
    auto cap = [](float v) { return v > 1.0f ? 1.0f : v; };
    return Color(cap(span.color.r * (1.0f - f) + next.color.r * f),
                 cap(span.color.g * (1.0f - f) + next.color.g * f),
                 cap(span.color.b * (1.0f - f) + next.color.b * f),
                 cap(span.color.a + next.color.a));
}
