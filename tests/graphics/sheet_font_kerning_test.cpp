// The fonts of the play sheet the build made carry the kerning pairs of their faces: loaded
// through the generated Bundle_Play (pages through a recording graphics core), known pairs of
// the DejaVu faces such as "To" and "AV" pull the second glyph closer, and pairs without
// kerning read 0.
#include <gtest/gtest.h>

#include <string>

#include "graphics/zarn_bundle_play.h"
#include "made_sheets_support.h"

namespace
{

class SheetFontKerning : public graphicstest::MadeSheetsTest
{
};

float Kern(Font& font, int first, int second)
{
    Font::Character* glyph = font.GetCharacterPtr(first, false);
    return glyph ? glyph->Kerning(second) : 0.0f;
}

TEST_F(SheetFontKerning, PlaySheetFontsKernKnownPairs)
{
    Bundle_Play play;
    play.Load();
    ASSERT_FALSE(play.mPages.Size() == 0);
    // Kerning is kept in whole pixels of the hinted face: "To" kerns in every font, "AV"
    // from 16 pixels up (DejaVu Sans' "AV" is under a pixel at 12 and 14 pixels and rounds
    // to nothing there).
    struct Case
    {
        char const* name;
        Font* font;
        bool kernsAV;
    };
    Case const fonts[] = {
        {"mFontMarkup", &play.mFontMarkup, false},  // DejaVu Sans 14
        {"mSpareFont1", &play.mSpareFont1, false},  // DejaVu Sans 12
        {"mFontScore", &play.mFontScore, true},     // DejaVu Sans Bold 24
        {"mSpareFont3", &play.mSpareFont3, true},   // DejaVu Sans 16
        {"mFontMenu", &play.mFontMenu, true},       // DejaVu Sans Bold 20
        {"mFontBig", &play.mFontBig, true},         // DejaVu Sans Bold 30
        {"mFontScoreBack", &play.mFontScoreBack, true},
        {"mFontMenuBack", &play.mFontMenuBack, true},
        {"mFontBigBack", &play.mFontBigBack, true},
    };
    for (Case const& c : fonts)
    {
        EXPECT_LT(Kern(*c.font, 'T', 'o'), 0.0f) << c.name << " To";
        EXPECT_LT(Kern(*c.font, 'L', 'T'), 0.0f) << c.name << " LT";
        if (c.kernsAV)
        {
            EXPECT_LT(Kern(*c.font, 'A', 'V'), 0.0f) << c.name << " AV";
            EXPECT_LT(Kern(*c.font, 'V', 'A'), 0.0f) << c.name << " VA";
        }
        // Straight-sided pairs are not kerned.
        EXPECT_EQ(Kern(*c.font, 'H', 'H'), 0.0f) << c.name << " HH";
        EXPECT_EQ(Kern(*c.font, 'n', 'n'), 0.0f) << c.name << " nn";
    }
    // A back font kerns as its face does; the bigger face kerns more.
    EXPECT_EQ(Kern(play.mFontMenuBack, 'T', 'o'), Kern(play.mFontMenu, 'T', 'o'));
    EXPECT_EQ(Kern(play.mFontBigBack, 'A', 'V'), Kern(play.mFontBig, 'A', 'V'));
    EXPECT_LT(Kern(play.mFontBig, 'T', 'o'), Kern(play.mFontMenu, 'T', 'o'));
}

}  // namespace
