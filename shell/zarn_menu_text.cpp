// The texts of the shell's engine-drawn screens (internal/zarn_menu_text.h).
#include "shell/internal/zarn_menu_text.h"

#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"

namespace
{
// Draws each menu text in two passes at the same point, first in the outline font and then in the
// face font on top. Both passes go through DrawFontText, which sets the font's justification for
// one call. The colour belongs to the shared graphics object, so each two-pass text finishes by
// leaving it white.
float const kOutline[4] = {0.18f, 0.73f, 0.8f, 1.0f};
float const kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void SetColor(float const* color)
{
    if (gGraphicsPtr) gGraphicsPtr->SetColor(color[0], color[1], color[2], color[3]);
}
}  // namespace

void SetMenuOutlineColor()
{
    SetColor(kOutline);
}

void SetMenuWhite()
{
    SetColor(kWhite);
}

void DrawFontText(Font& font, String const& text, float x, float y, int justification)
{
    if (!gGraphicsPtr) return;
    // The caller's font is changed in place, so its old justification goes back after the draw, or
    // later texts would inherit this one.
    int saved = font.mJustification;
    font.mJustification = justification;
    font.Draw(StringUTF8(text), x, y);
    font.mJustification = saved;
}

void DrawMenuText(Font& outline, Font& face, String const& text, float x, float y,
                  int justification)
{
    SetMenuOutlineColor();
    DrawFontText(outline, text, x, y, justification);
    SetMenuWhite();
    DrawFontText(face, text, x, y, justification);
}

void DrawMenuTextColored(String const& text, float x, float y, float const* outline,
                         float const* fill)
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    SetColor(outline);
    DrawFontText(gBundle_Play->mFontMenuBack, text, x, y, kJustifyCentre);
    SetColor(fill);
    DrawFontText(gBundle_Play->mFontMenu, text, x, y, kJustifyCentre);
    SetMenuWhite();
}

void DrawMenuText(String const& text, float x, float y)
{
    DrawMenuTextColored(text, x, y, kOutline, kWhite);
}
