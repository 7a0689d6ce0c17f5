// Helpers the shell's engine-drawn screens share: every text is drawn twice at the same point,
// first in an outline font in the outline colour, then in the matching font in white, with the
// font's justification set for the call and restored after it.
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
// Draws the text in the font at the point with the given justification, restoring the font's
// own justification afterwards; nothing without a drawing interface.
void DrawJustified(Font& font, String text, float x, float y, int justification);
// The outline pass in the outline colour, then the face pass in white.
void DrawMenuText(Font& outline, Font& face, String text, float x, float y, int justification);
