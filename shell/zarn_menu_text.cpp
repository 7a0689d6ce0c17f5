#include "shell/internal/zarn_menu_text.h"

#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"

void DrawFontText(Font& font, String const& text, float x, float y, int justification)
{
    int old = font.mJustification;
    font.mJustification = justification;
    font.Draw(StringUTF8(text), x, y);
    font.mJustification = old;
}

void DrawMenuTextColored(String const& text, float x, float y, float const* outline,
                         float const* fill)
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    gGraphicsPtr->SetColor(outline[0], outline[1], outline[2], outline[3]);
    DrawFontText(gBundle_Play->mFontMenuBack, text, x, y, 0);
    gGraphicsPtr->SetColor(fill[0], fill[1], fill[2], fill[3]);
    DrawFontText(gBundle_Play->mFontMenu, text, x, y, 0);
    gGraphicsPtr->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawMenuText(String const& text, float x, float y)
{
    float const outline[4] = {0.18f, 0.73f, 0.8f, 1.0f};
    float const white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawMenuTextColored(text, x, y, outline, white);
}
