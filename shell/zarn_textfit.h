// Two text helpers of the shell: the filter through which texts written by level authors pass
// before they are shown (radio messages, texts of level scripts), and the ellipsis fit
// (MyApp::StringDisplayFit, declared with the application object, defined in zarn_textfit.cpp).
//
// The application's GameShellMenusLink::FilterText answers with PFilter.
#pragma once

#include "engine/zarn_string.h"

class Font;

// The text with the goal item's words swapped (ZibbleWords); the font and the flag do not
// change the result.
String PFilter(Font& font, String text, bool flag);
// The same without a font, for callers that have none at hand (the game's link).
String PFilterText(String const& text);
// Nothing to set up: the filter has no word list of its own.
void SetupPFilter();
// The text shortened byte by byte with a trailing "..." until its widest line fits the width
// in the font (MyApp::StringDisplayFit without the application object). A fitting text comes
// back unchanged; a text shorter than 4 bytes that does not fit comes back with "..." added
// whatever its width; the result is never shorter than "...". Without a font every text fits.
String FitTextToWidth(String text, Font* font, int maxWidth);
