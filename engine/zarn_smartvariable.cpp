/*
 * Turns an input of one of four kinds into all four views at once, so a reader can take whichever
 * member it needs without converting.
 */
#include "engine/zarn_smartvariable.h"

#include "engine/zarn_truncate.h"

SmartVariable::SmartVariable(String const& text)
{
    FromString(String(text));
}

void SmartVariable::FromInt(int value)
{
    mInt = value;
    mFloat = static_cast<float>(value);
    mBool = value != 0;
    mText = Sprintf("%d", value);
}

void SmartVariable::FromBool(bool value)
{
    mInt = value ? 1 : 0;
    mFloat = value ? 1.0f : 0.0f;
    mBool = value;
    mText = value ? "TRUE" : "FALSE";
}

void SmartVariable::FromFloat(float value)
{
    mInt = TruncateToInt(value);
    mFloat = value;
    mBool = value != 0.0f;
    mText = Sprintf("%.2f", value);
}

void SmartVariable::FromString(String text)
{
    // Each view reads the text on its own: "yes" gives true beside two zeros.
    mInt = TextToInt(text.c());
    mFloat = static_cast<float>(TextToDouble(text.c()));
    mBool = text.ToBool();
    mText = text;
}
