// The texts of the shell's engine-drawn screens: a text drawn in a font with a justification for
// the one call, and the outlined texts, drawn twice at the same point (the outline font in the
// outline colour first, the matching font in white or a given colour after).
#pragma once

#include "engine/zarn_string.h"

class Font;

// Justifications of Font::mJustification.
constexpr int kJustifyLeft = 1;
constexpr int kJustifyCentre = 0;
constexpr int kJustifyRight = 2;

// The outline colour (0.18, 0.73, 0.8, 1).
void SetMenuOutlineColor();
void SetMenuWhite();
// Draws the text in the font at the point with the justification, restoring the font's own
// justification afterwards; nothing without a drawing interface.
void DrawFontText(Font& font, String const& text, float x, float y, int justification);
// The outline pass in the outline colour, then the face pass in white.
void DrawMenuText(Font& outline, Font& face, String const& text, float x, float y,
                  int justification);
// The play bundle's menu font over its outline, centred, in the outline colour and white.
void DrawMenuText(String const& text, float x, float y);
// The same with the given colours (counters: a black outline, white or gold text).
void DrawMenuTextColored(String const& text, float x, float y, float const* outline,
                         float const* fill);
