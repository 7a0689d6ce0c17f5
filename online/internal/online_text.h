// Small text helpers the level library's files share: the bytes of a String (the engine's
// ToStdString), the lines of a
// file, and comparisons of level names that ignore the letter case of ASCII letters.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_string_std.h"

namespace onlinetext
{

inline std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The lines of a text file, without their '\n' (a last line without one counts too).
inline std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

inline bool EqualIgnoringCase(std::string const& a, std::string const& b)
{
    return UpperAscii(a) == UpperAscii(b);
}

}  // namespace onlinetext
