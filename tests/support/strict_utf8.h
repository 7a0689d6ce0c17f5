#pragma once
// A strict UTF-8 check for the tests and fuzz targets that verify what the engine writes.

#include <cstddef>
#include <string>

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool IsStrictUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        size_t need;
        unsigned cp;
        if ((b & 0xE0) == 0xC0)
        {
            need = 2;
            cp = b & 0x1F;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            need = 3;
            cp = b & 0x0F;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            need = 4;
            cp = b & 0x07;
        }
        else
        {
            return false;
        }
        if (i + need > s.size()) return false;
        for (size_t k = 1; k < need; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const unsigned min = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += need;
    }
    return true;
}
