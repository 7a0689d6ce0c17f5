// Small text helpers the level library's files share: the bytes of a String, and comparisons of
// level names that ignore the letter case of ASCII letters.
#pragma once

#include <string>

#include "engine/zarn_string.h"

namespace onlinetext
{

// The String's bytes (empty for an unset String).
inline std::string Str(String const& text)
{
    return text.IsUnset() ? std::string() : std::string(text.c(), static_cast<size_t>(text.Len()));
}

inline std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline bool EqualIgnoringCase(std::string const& a, std::string const& b)
{
    return UpperAscii(a) == UpperAscii(b);
}

}  // namespace onlinetext
