// Graphics::TempFont: one default-constructed font, made on the first call and kept for the
// life of the process, the same for every Graphics object.
#include <gtest/gtest.h>

#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics_recorder.h"

namespace
{

TEST(GraphicsFontTest, TempFontIsADefaultFont)
{
    RecordedGraphics graphics;
    Font& font = graphics.g.TempFont();
    Font fresh;
    EXPECT_EQ(font.mJustification, fresh.mJustification);
    EXPECT_EQ(font.mJustification, 1);
    EXPECT_FALSE(font.mBlockJustification);
    EXPECT_EQ(font.mLowestCode, -1);
    EXPECT_EQ(font.mHighestCode, -1);
    EXPECT_EQ(font.mBlocks.Size(), 0);
    EXPECT_EQ(font.mEscape, '_');
    EXPECT_EQ(font.mSlantFactor, 0.125f);
    EXPECT_EQ(font.mBoldPasses, 2);
    ASSERT_EQ(font.mPresetColors.Size(), 10);
    for (int i = 0; i < 10; i++)
    {
        Color want = Color::GetSpectrum(i);
        EXPECT_EQ(font.mPresetColors[i].r, want.r) << i;
        EXPECT_EQ(font.mPresetColors[i].g, want.g) << i;
        EXPECT_EQ(font.mPresetColors[i].b, want.b) << i;
    }
    EXPECT_EQ(font.mLetterSpacing, 0.0f);
    EXPECT_EQ(font.mReturnGap, 0.0f);
    EXPECT_FALSE(static_cast<bool>(font.mDrawHook));
    // No glyphs: every code measures nothing.
    EXPECT_EQ(font.GetCharacterPtr('A', false), nullptr);
}

TEST(GraphicsFontTest, TempFontIsOneFontKeptForTheProcess)
{
    Font* first = nullptr;
    {
        RecordedGraphics graphics;
        first = &graphics.g.TempFont();
        EXPECT_EQ(&graphics.g.TempFont(), first);
        first->mLetterSpacing = 2.5f;
    }
    // Another Graphics object, after the first is gone, hands out the same font with the
    // change still in it.
    RecordedGraphics other;
    Font& again = other.g.TempFont();
    EXPECT_EQ(&again, first);
    EXPECT_EQ(again.mLetterSpacing, 2.5f);
    again.mLetterSpacing = 0.0f;
}

}  // namespace
