// Font: drawing text through the application's Graphics.
#include <cmath>

#include "graphics/zarn_font.h"
#include "graphics/internal/zarn_font_text.h"
#include "graphics/zarn_graphics.h"

void Font::Draw(StringUTF8 text, float x, float y)
{
    if (!gGraphicsPtr) return;
    // A justified text with line breaks draws its first line justified by its own width, then
    // the rest (at most kFontRestLimit bytes) the same way one line lower. The rest is taken in
    // a loop rather than by a nested call per line.
    StringUTF8 rest = text;
    for (;;)
    {
        float w = 0.0f;
        if (mJustification != 1)
        {
            int breakIndex, breakCode;
            w = GetJustifyWidth(rest, breakIndex, breakCode);
            if (mJustification == 0) w = w / 2.0f;
            if (breakIndex >= 0 && !mBlockJustification)
            {
                Draw(StringUTF8(rest.GetSubString(0, breakIndex)), x, y);
                y += BreakDrop(breakCode);
                rest = StringUTF8(FontTextRest(rest, breakIndex));
                continue;
            }
        }
        DrawRun(rest, x - w, y);
        return;
    }
}

void Font::BeginRun(Graphics& g, float& x, float& y)
{
    g.PushTranslate();
    if (gSharpenFonts)
    {
        ZarnPoint t = g.GetTranslate();
        g.SetTranslate(ZarnPoint(std::trunc(t.x), std::trunc(t.y)));
    }
    x = std::trunc(x);
    y = std::trunc(y);
}

void Font::DrawRun(StringUTF8 text, float x, float y)
{
    Graphics& g = *gGraphicsPtr;
    BeginRun(g, x, y);
    float lineStart = x;
    float pen = x;
    FontTextWalker walk(text);
    int p = 0;
    for (;;)
    {
        int c = walk.Next();
        if (c == 0) break;
        if (c == 13)
        {
            y += 2.0f * (mLineHeight + 1.0f) + mReturnGap;
            pen = lineStart;
        }
        else if (c == 10)
        {
            y += mLineHeight + 1.0f;
            pen = lineStart;
        }
        else
        {
            Character* glyph = GetCharacterPtr(c, false);
            pen += KernBefore(p, c);
            if (glyph)
            {
                ZarnPoint at(pen + glyph->mXOffset, y + glyph->mYOffset);
                if (!mDrawHook || !mDrawHook(c, at, glyph)) glyph->mSprite.Center(at.x, at.y);
            }
            pen += AdvanceOf(c);
        }
        p = c;
    }
    gFontDrawPos = ZarnPoint(pen, y);
    g.PopTranslate();
}
