// Font: inline format codes (the EX operations) and hot areas.
//
// A format code is the font's escape character, a code letter and for some letters an argument:
//   s(n)        glyph scale n            o(x,y)      offset of the later glyphs
//   c[d] c[d]   preset colour d          c(r,g,b[,a]) colour (a = 1 when absent or empty)
//   c?          back to the colour the drawing began with (any other byte after the c)
//   i, b        toggle slanted and bold drawing;  anything else: no effect.
// Codes take no width. The EX operations walk texts byte by byte, every byte a code of its own.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/zarn_rectcomplex.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "graphics/internal/zarn_font_text.h"
#include "graphics/zarn_graphics.h"

namespace
{

// Reads inline format codes out of a text and measures, boxes, draws, wraps or strips the text
// around them, or collects its hot areas. ReadCode turns the bytes at an escape into a FormatCode,
// and the byte loops built on it act on the kind and step by the length; WrapEX skips codes by
// itself. For a justification other than 1 without block justification, the drawing, box and hot
// area operations cut off one line at a time, handle it in a nested call and loop on the rest.
// Scale and the other code state belong to one run, so each such line starts afresh.
struct FormatCode
{
    enum Kind
    {
        kScale,
        kOffset,
        kPreset,
        kColour,
        kReset,
        kItalic,
        kBold,
        kOther,
    };
    Kind kind = kOther;
    int length = 2;  // bytes the code takes, escape included
    // Read by kind: kScale uses the first, kOffset the first two as x and y, kColour all four as
    // r, g, b and a.
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int preset = -1;  // digit of a preset colour code; -1 when the byte is no digit
};

// The parenthesised argument that starts at open (the "(" byte): its text up to the next ")"
// or the end, and the index just after the ")" (or the end).
std::string Argument(char const* s, int len, int open, int& end)
{
    int close = open + 1;
    while (close < len && s[close] != ')') ++close;
    // In "_s(1.5)A" open is 2, the bracket closes at 6 and end is 7, the A. Without a ")" the
    // argument takes the rest of the text.
    end = close < len ? close + 1 : len;
    return std::string(s + open + 1, s + close);
}

// The comma-separated parts of an argument as numbers; a missing part reads 0.
void Parts(std::string const& arg, float* out, int count)
{
    size_t start = 0;
    for (int k = 0; k < count; ++k)
    {
        // A start equal to the size is still a part, the empty one after a last comma; past it the
        // parts are used up. "4,5" with count 3 gives 4, 5, 0.
        if (start > arg.size())
        {
            out[k] = 0.0f;
            continue;
        }
        size_t comma = arg.find(',', start);
        std::string part =
            arg.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out[k] = static_cast<float>(TextToDouble(part.c_str()));
        start = comma == std::string::npos ? arg.size() + 1 : comma + 1;
    }
}

// Reads the code whose escape character is at byte i. With ignoreCase false only the lower-case
// letters are codes with an effect.
FormatCode ReadCode(char const* s, int len, int i, bool ignoreCase)
{
    FormatCode code;
    if (i + 1 >= len)
    {
        // The length is 1 here and at least 2 elsewhere, so a loop that steps by it always moves
        // on.
        code.length = len - i;  // a lone escape at the end
        return code;
    }
    char letter = s[i + 1];
    if (ignoreCase) letter = FoldAZ(letter);
    char next = i + 2 < len ? s[i + 2] : 0;
    // Just past the letter. A code without an argument ends here: "_s" with no "(" after it stays
    // kOther and two bytes long.
    int end = i + 2;
    switch (letter)
    {
    case 's':
        if (next == '(')
        {
            std::string arg = Argument(s, len, i + 2, end);
            code.kind = FormatCode::kScale;
            code.values[0] = static_cast<float>(TextToDouble(arg.c_str()));
        }
        break;
    case 'o':
        if (next == '(')
        {
            std::string arg = Argument(s, len, i + 2, end);
            code.kind = FormatCode::kOffset;
            Parts(arg, code.values, 2);
        }
        break;
    // With neither bracket the code is two bytes long, so in "_cHi" the colour goes back and Hi is
    // still text.
    case 'c':
        if (next == '[')
        {
            code.kind = FormatCode::kPreset;
            end = i + 3;
            if (end < len)
            {
                char digit = s[end];
                // "_c[7]" gives preset 7 and length 5. The byte is used up even when it is no
                // digit, and the "]" may be missing: "_c[7" has length 4.
                if (digit >= '0' && digit <= '9') code.preset = digit - '0';
                ++end;
                if (end < len && s[end] == ']') ++end;
            }
        }
        else if (next == '(')
        {
            std::string arg = Argument(s, len, i + 2, end);
            code.kind = FormatCode::kColour;
            float parts[4] = {};
            Parts(arg, parts, 3);
            code.values[0] = parts[0];
            code.values[1] = parts[1];
            code.values[2] = parts[2];
            // The alpha part: 1 when absent or empty.
            int commas = static_cast<int>(std::count(arg.begin(), arg.end(), ','));
            code.values[3] = 1.0f;
            if (commas >= 3)
            {
                size_t at = 0;
                // The comma count makes sure that each find succeeds. In "1,0,0,0.5" at ends up as
                // 6, where the alpha text 0.5 begins.
                for (int k = 0; k < 3; ++k) at = arg.find(',', at) + 1;
                std::string alpha = arg.substr(at);
                size_t comma = alpha.find(',');
                if (comma != std::string::npos) alpha.resize(comma);
                if (!alpha.empty())
                    code.values[3] = static_cast<float>(TextToDouble(alpha.c_str()));
            }
        }
        else
            code.kind = FormatCode::kReset;
        break;
    case 'i': code.kind = FormatCode::kItalic; break;
    case 'b': code.kind = FormatCode::kBold; break;
    default: break;
    }
    code.length = end - i;
    return code;
}

bool IsBreakByte(int b)
{
    return b == 10 || b == 13;
}

}  // namespace

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------

float Font::GetJustifyWidthEX(String text, int& breakIndex)
{
    // Block justification places the whole text by its widest line; otherwise the callers place
    // one line at a time and need the first line's width.
    return MeasureLinesEX(text, !mBlockJustification, false, breakIndex);
}

float Font::WidthEX(String text)
{
    int breakIndex = -1;
    return MeasureLinesEX(text, false, true, breakIndex);
}

// The width of formatted text: the widest line, or only the first line when firstLineOnly is
// set (breakIndex then holds the byte index of the break; otherwise the index just after the
// first break). Scale codes scale the glyphs after them; a line-break code starts a new line
// and is itself counted as its first code point.
float Font::MeasureLinesEX(String const& text, bool firstLineOnly, bool ignoreCase, int& breakIndex)
{
    breakIndex = -1;
    char const* s = text.c();
    int len = text.Len();
    float scale = 1.0f;
    int p = 0;
    float widest = 0.0f;
    float line = 0.0f;
    for (int i = 0; i < len;)
    {
        int b = static_cast<unsigned char>(s[i]);
        if (b == 0) break;
        if (b == static_cast<unsigned char>(mEscape))
        {
            FormatCode code = ReadCode(s, len, i, ignoreCase);
            if (code.kind == FormatCode::kScale) scale = code.values[0];
            i += code.length;
            continue;
        }
        if (IsBreakByte(b))
        {
            if (firstLineOnly)
            {
                breakIndex = i;
                return line;
            }
            if (breakIndex < 0) breakIndex = i + 1;
            // The finished line must count before it is cleared. The last line has no break after
            // it and is counted in the return instead.
            widest = std::max(widest, line);
            line = 0.0f;
        }
        line += KernBefore(p, b) * scale;
        // AdvanceOf includes letter spacing, so that is scaled as well: advance 12, spacing 1 and
        // scale 2 widen the line by 26.
        line += AdvanceOf(b) * scale;
        p = b;
        ++i;
    }
    return std::max(widest, line);
}

ZarnRect Font::LineBoundingRectEX(String text, float x, float y)
{
    // Starts as a 1 by 1 box at the top of the line, so an empty text still has width 1.
    ZarnRect rect(x, y - mTopOffset, 1.0f, 1.0f);
    char const* s = text.c();
    int len = text.Len();
    float scale = 1.0f;
    float pen = x;
    int p = 0;
    for (int i = 0; i < len;)
    {
        int b = static_cast<unsigned char>(s[i]);
        if (b == 0) break;
        if (b == static_cast<unsigned char>(mEscape))
        {
            FormatCode code = ReadCode(s, len, i, true);
            if (code.kind == FormatCode::kScale) scale = code.values[0];
            i += code.length;
            continue;
        }
        ++i;
        if (IsBreakByte(b))
        {
            y += BreakDrop(b);
            pen = x;
            continue;
        }
        pen += KernBefore(p, b) * scale;
        pen += AdvanceOf(b) * scale;
        rect.w = std::max(rect.w, pen - x);
        p = b;
    }
    // Reaches from the first line's top to the last line's drawing y. With y 100, top offset and
    // line height 15 and one line feed, y ends at 116, rect.y is 85 and the height is 31.
    rect.h = y - rect.y;
    rect.x = x;
    return rect;
}

ZarnRect Font::GetBoundingRectEX(StringUTF8 text, float x, float y, int justification)
{
    // One box per line cut off, joined after the loop. Nested calls stay one deep however many
    // lines the text has.
    std::vector<ZarnRect> levels;
    ZarnRect tail;
    String rest = text;
    for (;;)
    {
        if (justification == 1)
        {
            tail = LineBoundingRectEX(rest, x, y);
            break;
        }
        int breakIndex;
        float w = GetJustifyWidthEX(rest, breakIndex);
        int firstBreak = FirstBreakByte(rest);
        if (firstBreak >= 0 && !mBlockJustification)
        {
            ZarnRect start(x, y - mTopOffset, 1.0f, 1.0f);
            StringUTF8 first(rest.GetSubString(0, firstBreak));
            levels.push_back(start.Union(GetBoundingRectEX(first, x, y, justification)));
            // The same step down as in DrawEX, so that the box follows the drawn lines.
            y += mLineHeight + 1.0f;
            rest = FontTextRest(rest, firstBreak);
            continue;
        }
        // A width of 40 at x 100 starts at 80 when centred and at 60 when the text ends at x.
        tail = LineBoundingRectEX(rest, justification == 0 ? x - w / 2.0f : x - w, y);
        break;
    }
    for (size_t k = levels.size(); k-- > 0;) tail = levels[k].Union(tail);
    return tail;
}

int Font::FirstBreakByte(String const& text)
{
    char const* s = text.c();
    // Looks at raw bytes and does not skip codes, so a break inside an argument counts too.
    for (int i = 0; i < text.Len() && s[i] != 0; ++i)
        if (IsBreakByte(static_cast<unsigned char>(s[i]))) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void Font::DrawEX(String text, float x, float y)
{
    if (!gGraphicsPtr) return;
    String rest = text;
    for (;;)
    {
        // Justification 1 draws all lines in one run, so scale, offset and colour codes carry over
        // line breaks.
        if (mJustification != 1)
        {
            int breakIndex;
            float w = GetJustifyWidthEX(rest, breakIndex);
            int firstBreak = FirstBreakByte(rest);
            if (!mBlockJustification && firstBreak >= 0)
            {
                // The nested run puts back the colour it found, and the next run starts with scale
                // 1 and no offset, so codes of this line do not reach the next.
                DrawEX(rest.GetSubString(0, firstBreak), x, y);
                y += mLineHeight + 1.0f;
                rest = FontTextRest(rest, firstBreak);
                continue;
            }
            x -= mJustification == 0 ? w / 2.0f : w;
        }
        DrawRunEX(rest, x, y);
        return;
    }
}

void Font::DrawRunEX(String text, float x, float y)
{
    Graphics& g = *gGraphicsPtr;
    // Pushes a translation that the PopTranslate at the end takes off; a return in between would
    // leave it on the stack.
    BeginRun(g, x, y);
    float lineStart = x;
    float pen = x;
    Color startColour = g.GetColor();
    bool startLinear = g.IsFilterLinear();
    // With line height 16 and factor 0.125 this is 2 units.
    float slant = mLineHeight * mSlantFactor;
    float scale = 1.0f;
    ZarnPoint offset;
    bool italic = false;
    bool bold = false;

    char const* s = text.c();
    int len = text.Len();
    int p = 0;
    for (int i = 0; i < len;)
    {
        int b = static_cast<unsigned char>(s[i]);
        if (b == 0) break;
        if (b == 13)
        {
            // The same distance as BreakDrop(13), which LineBoundingRectEX uses; change both
            // together or boxes and drawing drift apart.
            y += 2.0f * (mLineHeight + 1.0f) + mReturnGap;
            pen = lineStart;
            ++i;
            continue;
        }
        if (b == 10)
        {
            y += mLineHeight + 1.0f;
            pen = lineStart;
            ++i;
            continue;
        }
        if (b == static_cast<unsigned char>(mEscape))
        {
            FormatCode code = ReadCode(s, len, i, true);
            switch (code.kind)
            {
            case FormatCode::kScale:
                scale = code.values[0];
                // A scale other than 1 turns the filter on; scale 1 returns to the setting the run
                // began with.
                g.Filter(scale != 1.0f || startLinear, true);
                break;
            // Replaces the earlier offset rather than adding to it. It shifts the glyphs but not
            // the pen, and the scale does not apply to it.
            case FormatCode::kOffset: offset = ZarnPoint(code.values[0], code.values[1]); break;
            case FormatCode::kPreset:
                // A byte that is no digit names no preset colour and changes nothing.
                if (code.preset >= 0) g.SetColor(mPresetColors[code.preset]);
                break;
            case FormatCode::kColour:
                g.SetColor(code.values[0], code.values[1], code.values[2], code.values[3]);
                break;
            case FormatCode::kReset: g.SetColor(startColour); break;
            case FormatCode::kItalic: italic = !italic; break;
            case FormatCode::kBold: bold = !bold; break;
            case FormatCode::kOther: break;
            }
            i += code.length;
            continue;
        }

        ++i;
        Character* glyph = GetCharacterPtr(b, false);
        if (p != 0) pen += KernBefore(p, b) * scale;
        if (glyph)
        {
            Sprite& sprite = glyph->mSprite;
            if (!italic && !bold)
                sprite.DrawScaled(pen + offset.x + glyph->mXOffset * scale,
                                  y + offset.y + glyph->mYOffset * scale, scale);
            else
            {
                // A copy, since the glyph's sprite is used again by later draws and must keep its
                // shape.
                QuadT<ZarnPoint> quad = sprite.mQuad;
                if (italic)
                {
                    // Corners 0 and 1 go right and 2 and 3 go left by the same amount, so the mean
                    // of the corners, the centre used for scaling, does not move.
                    quad[0].x += slant;
                    quad[1].x += slant;
                    quad[2].x -= slant;
                    quad[3].x -= slant;
                }
                if (scale != 0.0f)
                {
                    float cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4.0f;
                    float cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4.0f;
                    for (int k = 0; k < 4; ++k)
                    {
                        // Scales about the centre: with cx 2 and scale 2, a corner at 6 goes to 10
                        // and one at -2 goes to -6.
                        quad[k].x = (quad[k].x - cx) * scale + cx;
                        quad[k].y = (quad[k].y - cy) * scale + cy;
                    }
                }
                g.PushTranslate();
                g.Translate(pen + offset.x + glyph->mXOffset, y + offset.y + glyph->mYOffset);
                g.SetTexture(sprite.mTexture);
                if (bold)
                {
                    // Bold draws the same quad again one unit further right each pass: the default
                    // 2 covers shifts 0 and 1. PopTranslate undoes the shifts, and the pen takes
                    // no extra width.
                    for (int pass = 0; pass < mBoldPasses; ++pass)
                    {
                        g.DrawTexturedQuad(quad, sprite.mUV);
                        g.Translate(1.0f, 0.0f);
                    }
                }
                else
                {
                    g.Filter(true, false);
                    g.DrawTexturedQuad(quad, sprite.mUV);
                    g.Filter(startLinear, false);
                }
                g.PopTranslate();
            }
        }
        pen += AdvanceOf(b) * scale;
        p = b;
    }
    gFontDrawPos = ZarnPoint(pen, y);
    g.SetColor(startColour);
    g.Filter(startLinear, false);
    g.PopTranslate();
}

// ---------------------------------------------------------------------------
// Wrapping texts with colour codes
// ---------------------------------------------------------------------------

String Font::WrapEX(String text, float width)
{
    // Edited in place, with positions held as indices since erasing and inserting move the bytes.
    // The copy ends at the first zero byte.
    std::string work(text.c());
    // 0 for the first line, later the index of the break byte that begins the line.
    int lineStart = 0;
    float lineWidth = 0.0f;
    auto byteAt = [&](int i) { return static_cast<unsigned char>(work[static_cast<size_t>(i)]); };
    auto dropSpacesAt = [&](int at) {
        while (at < static_cast<int>(work.size()) && work[static_cast<size_t>(at)] == ' ')
            work.erase(static_cast<size_t>(at), 1);
    };

    for (int i = 0; i < static_cast<int>(work.size());)
    {
        int b = byteAt(i);
        if (b == static_cast<unsigned char>(mEscape))
        {
            int len = static_cast<int>(work.size());
            char letter = i + 1 < len ? work[static_cast<size_t>(i + 1)] : 0;
            char next = i + 2 < len ? work[static_cast<size_t>(i + 2)] : 0;
            // Two bytes for a code other than c[ and c(; only those two have their argument
            // skipped here.
            int skip = 2;
            if (letter == 'c' && next == '[')
                skip = (i + 4 < len && work[static_cast<size_t>(i + 4)] == ']') ? 5 : 4;
            else if (letter == 'c' && next == '(')
            {
                size_t close = work.find(')', static_cast<size_t>(i + 2));
                skip = close == std::string::npos ? len - i : static_cast<int>(close) + 1 - i;
            }
            // The cap matters for a code cut short by the end, such as a lone escape, where a step
            // of 2 would pass the text.
            i = std::min(i + skip, len);
            continue;
        }
        if (IsBreakByte(b))
        {
            lineWidth = 0.0f;
            lineStart = i;
        }
        // The line's sum is made of advances and letter spacing, without kerning. A line that
        // fills the width exactly still fits.
        float w = AdvanceOf(b);
        if (lineWidth + w <= width || IsBreakByte(b))
        {
            // A line-break byte starts its line whatever its own width.
            lineWidth += w;
            ++i;
            continue;
        }

        // The first line has no break byte in front, so its own bytes begin at lineStart itself.
        int contentStart = IsBreakByte(byteAt(lineStart)) ? lineStart + 1 : lineStart;
        // Look for a space or a hyphen from the byte before the overflowing one back to the
        // line start (not included); only the overflowing byte when the one before it starts
        // the line.
        int breakAt = -1;
        if (i - 1 <= lineStart)
        {
            if (b == ' ' || b == '-') breakAt = i;
        }
        else
        {
            for (int j = i - 1; j > lineStart; --j)
                if (byteAt(j) == ' ' || byteAt(j) == '-')
                {
                    breakAt = j;
                    break;
                }
        }
        if (breakAt >= 0)
        {
            // With advance 10 and width 35, "AB CD" overflows at C, and the space at index 2
            // becomes the line feed between "AB" and "CD". Overwriting keeps the other indices
            // valid.
            work[static_cast<size_t>(breakAt)] = '\n';
            dropSpacesAt(breakAt + 1);
            lineStart = breakAt;
            lineWidth = w;
            // Goes back to the byte after the break, so the bytes that moved down are counted for
            // their new line.
            i = breakAt + 1;
            continue;
        }
        // One byte earlier leaves room for the hyphen: "ABCDE" with advance 10 and width 35
        // overflows at D (index 3) and is cut at 2, so the first line reads "AB-" and C moves
        // down.
        int at = i >= 2 ? i - 1 : i;
        if (at <= contentStart)
        {
            // Breaking there would leave the line without a byte of its own and never end:
            // break right before the overflowing byte, or keep a byte alone on its line.
            if (i > contentStart)
                at = i;
            else
            {
                lineWidth += w;
                ++i;
                continue;
            }
        }
        work.insert(static_cast<size_t>(at), "-\n");
        dropSpacesAt(at + 2);
        lineStart = at + 1;
        lineWidth = w;
        i = at + 1;  // the inserted line feed is read next
    }
    return FromStdString(work);
}

// ---------------------------------------------------------------------------
// Removing codes
// ---------------------------------------------------------------------------

String Font::Unformat(StringUTF8 text)
{
    char const* s = text.c();
    int len = text.Len();
    std::string out;
    for (int i = 0; i < len && s[i] != 0;)
    {
        // Codes go whole, argument included, in either letter case: "_c[3]Hi_s(2)!" becomes "Hi!".
        // Line breaks stay.
        if (s[i] == mEscape)
        {
            i += ReadCode(s, len, i, true).length;
            continue;
        }
        out += s[i++];
    }
    return FromStdString(out);
}

// ---------------------------------------------------------------------------
// Hot areas
// ---------------------------------------------------------------------------

void Font::GetHotArea(StringUTF8 text, RectComplex& region, int from, int to, ZarnPoint position)
{
    // from and to are byte indices into the text, both included in the range.
    StringUTF8 rest = text;
    for (;;)
    {
        int len = rest.Len();
        if (to < 0 || from >= len) return;
        float w = 0.0f;
        if (mJustification != 1)
        {
            int breakIndex, breakCode;
            w = GetJustifyWidth(rest, breakIndex, breakCode);
            if (breakIndex >= 0 && !mBlockJustification)
            {
                GetHotArea(StringUTF8(rest.GetSubString(0, breakIndex)), region, from, to,
                           position);
                // The range moves along with the rest: after a break at 5, byte 6 becomes byte 0.
                // A from below 0 is clamped for the height scan, and a to below 0 ends the loop.
                from -= breakIndex + 1;
                to -= breakIndex + 1;
                position.y += BreakDrop(breakCode);
                rest = StringUTF8(FontTextRest(rest, breakIndex));
                continue;
            }
            position.x -= mJustification == 0 ? w / 2.0f : w;
        }

        // The height of the area: from the line top (or the highest glyph top) down to the
        // lowest glyph bottom, over the glyphs in the range.
        int first = std::max(from, 0);
        int last = std::min(to, len - 1);
        bool any = false;
        float top = -mTopOffset;
        float bottom = 0.0f;
        FontTextWalker scan(rest);
        for (;;)
        {
            // Taken before Next, so it is the first byte of the code point; a range that starts
            // inside a multi-byte point leaves that point out.
            int at = scan.Position();
            int c = scan.Next();
            if (c == 0 || at > last) break;
            if (at < first) continue;
            Character* glyph = GetCharacterPtr(c, false);
            if (!glyph) continue;
            QuadT<ZarnPoint> const& q = glyph->mSprite.mQuad;
            float qTop = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
            float qBottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
            top = std::min(top, qTop);
            // The first glyph replaces the starting 0, so a negative bottom can count too. With
            // top offset 20 and one glyph from -10 to 6, the height is 6 + 20 = 26.
            bottom = any ? std::max(bottom, qBottom) : qBottom;
            any = true;
        }
        float height = bottom - top;

        // Starts again at the first byte, because the pen position at the range depends on each
        // advance and kerning before it.
        FontTextWalker walk(rest);
        float pen = position.x;
        float lineY = position.y;
        int p = 0;
        for (;;)
        {
            int at = walk.Position();
            int c = walk.Next();
            if (c == 0) break;
            if (c == 10 || c == 13)
            {
                lineY += BreakDrop(c);
                pen = position.x;
                continue;
            }
            pen += KernBefore(p, c);
            Character* glyph = GetCharacterPtr(c, false);
            float advance = glyph ? glyph->mAdvance : 0.0f;
            // One rectangle per code point, as wide as the plain advance; letter spacing is left
            // between neighbours.
            if (at >= from && at <= to) region.Add(pen, lineY - mTopOffset, advance, height);
            pen += advance + mLetterSpacing;
            p = c;
        }
        return;
    }
}

void Font::GetHotAreaEX(String text, RectComplex& region, int from, int to, ZarnPoint position)
{
    // from and to count bytes of the formatted text, codes included.
    String rest = text;
    for (;;)
    {
        int len = rest.Len();
        if (to < 0 || from >= len) return;
        if (mJustification != 1)
        {
            int breakIndex;
            float w = GetJustifyWidthEX(rest, breakIndex);
            int firstBreak = FirstBreakByte(rest);
            if (firstBreak >= 0 && !mBlockJustification)
            {
                GetHotAreaEX(rest.GetSubString(0, firstBreak), region, from, to, position);
                from -= firstBreak + 1;
                to -= firstBreak + 1;
                // Steps down as DrawEX does, so the areas stay on the drawn lines.
                position.y += mLineHeight + 1.0f;
                rest = FontTextRest(rest, firstBreak);
                continue;
            }
            position.x -= mJustification == 0 ? w / 2.0f : w;
        }

        char const* s = rest.c();
        // Which bytes are glyphs (not part of a code), and the height over those in range.
        std::vector<char> isGlyph(static_cast<size_t>(len), 0);
        for (int i = 0; i < len && s[i] != 0;)
        {
            if (s[i] == mEscape)
            {
                i += ReadCode(s, len, i, true).length;
                continue;
            }
            // Marked in a pass from the start, since a range may begin inside a code and a byte
            // alone does not tell whether it belongs to one.
            isGlyph[static_cast<size_t>(i)] = 1;
            ++i;
        }
        bool any = false;
        float top = -mTopOffset;
        float bottom = 0.0f;
        for (int i = std::max(from, 0); i <= std::min(to, len - 1); ++i)
        {
            int b = static_cast<unsigned char>(s[i]);
            if (!isGlyph[static_cast<size_t>(i)] || IsBreakByte(b)) continue;
            Character* glyph = GetCharacterPtr(b, false);
            if (!glyph) continue;
            QuadT<ZarnPoint> const& q = glyph->mSprite.mQuad;
            top = std::min({top, q[0].y, q[1].y, q[2].y, q[3].y});
            float qBottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
            bottom = any ? std::max(bottom, qBottom) : qBottom;
            any = true;
        }
        // Without a glyph in the range this is just mTopOffset.
        float height = bottom - top;

        float scale = 1.0f;
        float pen = position.x;
        float lineY = position.y;
        int p = 0;
        for (int i = 0; i < len && s[i] != 0;)
        {
            int b = static_cast<unsigned char>(s[i]);
            if (b == static_cast<unsigned char>(mEscape))
            {
                FormatCode code = ReadCode(s, len, i, true);
                // Scale codes before the range count as well, since they change how far the pen
                // has moved when it gets there.
                if (code.kind == FormatCode::kScale) scale = code.values[0];
                i += code.length;
                continue;
            }
            if (IsBreakByte(b))
            {
                lineY += BreakDrop(b);
                pen = position.x;
                ++i;
                continue;
            }
            pen += KernBefore(p, b) * scale;
            Character* glyph = GetCharacterPtr(b, false);
            float advance = glyph ? glyph->mAdvance : 0.0f;
            if (i >= from && i <= to) region.Add(pen, lineY - mTopOffset, advance, height);
            pen += (advance + mLetterSpacing) * scale;
            p = b;
            ++i;
        }
        return;
    }
}
