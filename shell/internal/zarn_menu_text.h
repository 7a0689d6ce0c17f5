// Drawing helpers of the engine-drawn screens: a text drawn in a font with a justification for
// the one call (1 left, 0 centred, other values right), and the outlined texts (the outline
// font in a colour first, the matching font at the same point after).
#pragma once

#include "engine/zarn_string.h"

class Font;

void DrawFontText(Font& font, String const& text, float x, float y, int justification);
// The menu font over its outline: outline in (0.18, 0.73, 0.8), text in white; centred.
void DrawMenuText(String const& text, float x, float y);
// The same with the given colours (counters: a black outline, white or gold text).
void DrawMenuTextColored(String const& text, float x, float y, float const* outline,
                         float const* fill);
