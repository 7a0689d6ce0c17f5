// Helpers the font's files share for walking texts.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_utf8.h"

// Walks a text code point by code point with the engine's UTF-8 reader, telling the byte index
// of the next code point.
class FontTextWalker
{
public:
    explicit FontTextWalker(String const& text) : mText(text) { mText.StartUTF8(0); }

    // The next code point (0 at the end, where the walk stays).
    int Next() { return static_cast<int>(mText.GetUTF8()); }
    // Byte index of the code point that Next reads.
    int Position()
    {
        char* p = mText.HelpUTF8();
        return p ? static_cast<int>(p - mText.c()) : 0;
    }

private:
    StringUTF8 mText;
};

// Justified drawing draws a text after its first line break as a text of its own, of at most
// this many bytes.
constexpr int kFontRestLimit = 9999;

// The bytes after the break at breakIndex, at most kFontRestLimit of them.
inline String FontTextRest(String const& text, int breakIndex)
{
    int start = breakIndex + 1;
    int count = text.Len() - start;
    if (count > kFontRestLimit) count = kFontRestLimit;
    if (count <= 0) return String("");
    return text.GetSubString(start, count);
}

// The pen position at which the last Font::Draw or Font::DrawEX ended (GetLastFontDrawPos).
extern ZarnPoint gFontDrawPos;
