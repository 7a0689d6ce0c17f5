// The two-pass texts of the shell's engine-drawn screens.
#include "shell/internal/zarn_menutext.h"

#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"

// Draws a text twice at one point, the outline font first and the face font over it. DrawMenuText
// sets a colour before each pass and leaves white behind. DrawJustified puts the font's own
// justification back after every draw.
void SetMenuOutlineColor()
{
    if (gGraphicsPtr) gGraphicsPtr->SetColor(0.18f, 0.73f, 0.8f, 1.0f);
}

void SetMenuWhite()
{
    if (gGraphicsPtr) gGraphicsPtr->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawJustified(Font& font, String text, float x, float y, int justification)
{
    if (!gGraphicsPtr) return;
    int saved = font.mJustification;
    font.mJustification = justification;
    font.Draw(StringUTF8(text), x, y);
    font.mJustification = saved;
}

void DrawMenuText(Font& outline, Font& face, String text, float x, float y, int justification)
{
    SetMenuOutlineColor();
    DrawJustified(outline, text, x, y, justification);
    SetMenuWhite();
    DrawJustified(face, text, x, y, justification);
}
