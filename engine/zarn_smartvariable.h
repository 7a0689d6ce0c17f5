// SmartVariable: one value seen at once as an integer, a truth value, a float and a text. The
// tweak panels hand control values around this way; each From operation sets all four views.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"

class SmartVariable
{
public:
    // 0, false, 0 and no text.
    SmartVariable() = default;
    // FromString of a copy of the text.
    SmartVariable(String const& text);

    // The value; the text view is "%d" of it.
    void FromInt(int value);
    // 1 or 0; the text view is "TRUE" or "FALSE".
    void FromBool(bool value);
    // The int view truncates toward zero; the bool view is value != 0 (a NaN counts as true);
    // the text view is "%.2f" of it (engine formatter: 2.756 gives "2.76", 2 gives "2").
    void FromFloat(float value);
    // atoi and atof of the text (0 when it is no number; never the process locale), ToBool of
    // it, and the text itself, sharing its buffer.
    void FromString(String text);

    int32_t mInt = 0;
    bool mBool = false;
    float mFloat = 0.0f;
    String mText;
};
