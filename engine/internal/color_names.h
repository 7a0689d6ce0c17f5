// The colour-name table behind Color::FromString (engine/zarn_color.cpp).
#pragma once

// A flat array of (name, web value) text pairs, the CSS named colours (only the "Gray"
// spellings) plus "Lilac", ended by a pair whose name is "xxx". engine/zarn_color.h gives their
// number, kColorNameCount.
extern char const* const gColorNames[];
