// The one pair of conversions between the engine's String and std::string.
#pragma once

#include <cstddef>
#include <string>

#include "engine/zarn_string.h"

// The String's bytes: all Len() of them, zero bytes included; empty for an unset String.
inline std::string ToStdString(String const& text)
{
    return text.IsUnset() ? std::string() : std::string(text.c(), static_cast<size_t>(text.Len()));
}

// text with every byte folded by FoldAZ (A to Z lowered, nothing else changed).
inline std::string FoldedAZ(std::string text)
{
    for (char& c : text) c = FoldAZ(c);
    return text;
}

// A String of the text up to its first zero byte (a String is zero-terminated text).
inline String FromStdString(std::string const& text)
{
    return String(text.c_str());
}
