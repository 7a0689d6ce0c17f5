// The word filter of displayed level texts and the ellipsis fit.
#include "shell/zarn_textfit.h"

#include <string>

#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "levels/zibble_words.h"
#include "shell/zarn_myapp.h"

String PFilter(Font& font, String text, bool flag)
{
    return PFilterText(text);
}

String PFilterText(String const& text)
{
    std::string bytes(text.c(), static_cast<size_t>(text.Len()));
    std::string swapped = ZibbleWords(bytes);
    return FromStdString(swapped);
}

void SetupPFilter() {}

String FitTextToWidth(String text, Font* font, int maxWidth)
{
    auto fits = [&](String& r) {
        return !font || font->Width(StringUTF8(r)) <= static_cast<float>(maxWidth);
    };
    String r = text;
    if (fits(r)) return r;
    r = r + "...";
    if (text.Len() < 4) return r;
    // Each round drops the last byte before the ellipsis (bytes, not characters).
    while (!fits(r) && r.Len() > 3)
    {
        int keep = r.Len() - 4;
        r = keep < 1 ? String("") : r.GetSubString(0, keep);
        r += "...";
    }
    return r;
}

String MyApp::StringDisplayFit(String text, Font* font, int maxWidth)
{
    return FitTextToWidth(text, font, maxWidth);
}
