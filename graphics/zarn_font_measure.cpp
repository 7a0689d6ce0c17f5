// Font: justification widths, widths, heights, pen positions, wrapping, truncating and bounding
// rectangles. Texts are walked code point by code point with the engine's UTF-8 reader, except
// Truncate, which looks every byte up as a code of its own.
#include <cmath>
#include <vector>

#include "graphics/zarn_font.h"
#include "graphics/internal/zarn_font_text.h"

// ---------------------------------------------------------------------------
// Justification width
// ---------------------------------------------------------------------------

float Font::GetJustifyWidth(StringUTF8 text, int& breakIndex, int& breakCode)
{
    breakCode = 0;
    breakIndex = -1;
    FontTextWalker walk(text);
    int p = 0;
    if (!mBlockJustification)
    {
        float sum = 0.0f;
        for (;;)
        {
            int at = walk.Position();
            int c = walk.Next();
            if (c == 0) break;
            if (c == 10 || c == 13)
            {
                breakIndex = at;
                breakCode = c;
                break;
            }
            sum += KernBefore(p, c);
            sum += AdvanceOf(c);
            p = c;
        }
        return sum;
    }

    // Block justification: the widest line of the whole text. A line-break code ends the line
    // and then counts as the first code point of the next one.
    float widest = 0.0f;
    float line = 0.0f;
    for (;;)
    {
        int c = walk.Next();
        if (c == 0) break;
        if (c == 10 || c == 13)
        {
            if (breakIndex < 0)
            {
                breakIndex = walk.Position();
                breakCode = c;
            }
            if (line > widest) widest = line;
            line = 0.0f;
        }
        line += KernBefore(p, c);
        line += AdvanceOf(c);
        p = c;
    }
    return line > widest ? line : widest;
}

// ---------------------------------------------------------------------------
// Widths, heights and positions
// ---------------------------------------------------------------------------

float Font::Width(StringUTF8 text)
{
    return Width(text, -1);
}

float Font::Width(StringUTF8 text, int n)
{
    FontTextWalker walk(text);
    float widest = 0.0f;
    float line = 0.0f;
    int p = 0;
    for (int count = 0; n < 0 || count < n; ++count)
    {
        int c = walk.Next();
        if (c == 0) break;
        if (c == 10 || c == 13)
        {
            if (line > widest) widest = line;
            line = 0.0f;
        }
        else
        {
            line += KernBefore(p, c);
            line += AdvanceOf(c);
        }
        p = c;
    }
    return line > widest ? line : widest;
}

float Font::Height(StringUTF8 text)
{
    FontTextWalker walk(text);
    float h = mLineHeight;
    int c = walk.Next();
    while (c != 0)
    {
        int next = walk.Next();
        // A break adds its drop only when something follows it.
        if ((c == 10 || c == 13) && next != 0) h += BreakDrop(c);
        c = next;
    }
    return h;
}

float Font::Height(StringUTF8 text, int n)
{
    FontTextWalker walk(text);
    float h = mLineHeight;
    if (n == 0) return h;
    int count = 1;
    int c = walk.Next();
    while (c != 0)
    {
        bool last = (n > 0 && count >= n);
        int next = last ? 0 : walk.Next();
        if ((c == 10 || c == 13) && next != 0)
        {
            if (c == 13)
                h += 2.0f * (mLineHeight + 1.0f);
            else
                h += mLineHeight + 1.0f;
        }
        c = next;
        ++count;
    }
    return h;
}

ZarnPoint Font::Size(StringUTF8 text)
{
    return ZarnPoint(Width(text), Height(text));
}

ZarnPoint Font::CharacterPos(StringUTF8 text, int n)
{
    ZarnPoint pos;
    if (n <= 0) return pos;
    FontTextWalker walk(text);
    int p = 0;
    for (int count = 0; count < n; ++count)
    {
        int c = walk.Next();
        if (c == 0) break;
        if (c == 10 || c == 13)
        {
            pos.y += BreakDrop(c);
            pos.x = 0.0f;
        }
        else
        {
            pos.x += KernBefore(p, c);
            pos.x += AdvanceOf(c);
        }
        p = c;
    }
    return pos;
}

// ---------------------------------------------------------------------------
// Wrapping
// ---------------------------------------------------------------------------

String Font::Wrap(StringUTF8 text, float width)
{
    // Works on its own copy; the cursor is a byte index into it.
    StringUTF8 work(String(text.c()));
    int cursor = 0;
    int lineStart = 0;
    float lineWidth = 0.0f;
    auto isBreak = [](int c) { return c == 10 || c == 13; };
    auto byteAt = [&](int i) { return static_cast<unsigned char>(work.c()[i]); };

    for (;;)
    {
        int i = cursor;
        work.StartUTF8(i);
        int c = static_cast<int>(work.GetUTF8());
        if (c == 0) break;
        char* after = work.HelpUTF8();
        cursor = after ? static_cast<int>(after - work.c()) : work.Len();

        if (isBreak(c))
        {
            lineWidth = 0.0f;
            lineStart = i;
        }
        float w = AdvanceOf(c);
        if (lineWidth + w < width)
        {
            lineWidth += w;
            continue;
        }
        // A line-break code starts its line whatever its own width: breaking before it would
        // only put another break in front of it.
        if (isBreak(c))
        {
            lineWidth = w;
            continue;
        }

        // The first byte of the line's own text (after the break code that starts it).
        int contentStart =
            (lineStart < work.Len() && isBreak(byteAt(lineStart))) ? lineStart + 1 : lineStart;

        // Look back from c for a space or a hyphen, not looking at the line start itself.
        int breakAt = -1;
        for (int j = i; j > lineStart;)
        {
            int b = byteAt(j);
            if (b == ' ' || b == '-')
            {
                breakAt = j;
                break;
            }
            work.StartUTF8(j);
            work.RewindUTF8();
            char* prev = work.HelpUTF8();
            j = prev ? static_cast<int>(prev - work.c()) : 0;
        }
        if (i == lineStart) breakAt = (c == ' ' || c == '-') ? i : -1;

        if (breakAt >= 0)
        {
            // The space or hyphen becomes the line feed.
            work.Delete(breakAt, 1);
            work.Insert('\n', breakAt);
            lineStart = breakAt;
            lineWidth = w;
            cursor = breakAt;
            continue;
        }

        // A word longer than the line: a hyphen and a line feed go in before the last code
        // point that fitted, which starts the next line.
        int at = i;
        if (i >= 2)
        {
            work.StartUTF8(i);
            work.RewindUTF8();
            char* prev = work.HelpUTF8();
            at = prev ? static_cast<int>(prev - work.c()) : 0;
        }
        if (at <= contentStart)
        {
            // That would leave the line without a code point of its own and never end. Break
            // right before c instead when something precedes it on the line; a code point that
            // is alone on its line stays there, wider than the width.
            if (i > contentStart)
                at = i;
            else
            {
                lineWidth += w;
                continue;
            }
        }
        work.Insert("-\n", at);
        lineStart = i;
        lineWidth = w;
        // Continue with the inserted line feed (the hyphen has been measured with the line).
        cursor = at + 1;
    }
    return String(work.c());
}

// ---------------------------------------------------------------------------
// Truncating
// ---------------------------------------------------------------------------

String Font::Truncate(StringUTF8 text, float width, String suffix)
{
    float s = Width(StringUTF8(suffix));
    float room = width - s;
    char const* bytes = text.c();
    float sum = 0.0f;
    for (int i = 0;; ++i)
    {
        int b = static_cast<unsigned char>(bytes[i]);
        if (b == 0 || b == 10 || b == 13) return String(text.c());
        sum += AdvanceOf(b);
        if (sum > room)
        {
            String out = i > 1 ? text.GetSubString(0, i - 1) : String("");
            out += suffix;
            return out;
        }
    }
}

// ---------------------------------------------------------------------------
// Bounding rectangle
// ---------------------------------------------------------------------------

ZarnRect Font::LineBoundingRect(StringUTF8 text, float x, float y)
{
    ZarnRect rect(x, y - mTopOffset, 1.0f, 1.0f);
    FontTextWalker walk(text);
    float pen = x;
    int p = 0;
    for (;;)
    {
        int c = walk.Next();
        if (c == 0) break;
        if (c == 10 || c == 13)
        {
            y += BreakDrop(c);
            pen = x;
        }
        pen += KernBefore(p, c);
        pen += AdvanceOf(c);
        if (pen - x > rect.w) rect.w = pen - x;
        p = c;
    }
    rect.h = y - rect.y;
    rect.x = x;
    return rect;
}

ZarnRect Font::GetBoundingRect(StringUTF8 text, float x, float y, int justification)
{
    // A justified text with line breaks is the union of its first line and the rest, the rest
    // taken the same way again. The levels are gathered first and joined from the last one
    // back, as nested calls would join them, without nesting one call per line.
    std::vector<ZarnRect> levels;  // per split level: its start rect joined with its first line
    ZarnRect tail;
    StringUTF8 rest = text;
    for (;;)
    {
        if (justification == 1)
        {
            tail = LineBoundingRect(rest, x, y);
            break;
        }
        int breakIndex, breakCode;
        float w = GetJustifyWidth(rest, breakIndex, breakCode);
        if (breakIndex >= 0 && !mBlockJustification)
        {
            ZarnRect start(x, y - mTopOffset, 1.0f, 1.0f);
            StringUTF8 first(rest.GetSubString(0, breakIndex));
            levels.push_back(start.Union(GetBoundingRect(first, x, y, justification)));
            y += BreakDrop(breakCode);
            rest = StringUTF8(FontTextRest(rest, breakIndex));
            continue;
        }
        tail = LineBoundingRect(rest, justification == 0 ? x - w / 2.0f : x - w, y);
        break;
    }
    for (size_t k = levels.size(); k-- > 0;) tail = levels[k].Union(tail);
    return tail;
}
