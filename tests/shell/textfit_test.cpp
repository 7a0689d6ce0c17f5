// Text fitting with an ellipsis and the filter of level-authored texts.
#include <gtest/gtest.h>

#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_textfit.h"
#include "shell_fixture.h"
#include "ui/ui_test_support.h"

namespace
{

// Every printable ASCII glyph 10 units wide.
class TenUnitFont : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::MakeSprite(glyph, 40, 8, 10);
        for (int c = 33; c < 127; c++) font.ManualLoad(c, glyph, ZarnPoint(), 10.0f);
    }
    Sprite glyph;
    Font font;
};

TEST_F(TenUnitFont, FitsWithATrailingEllipsis)
{
    struct Case
    {
        char const* text;
        int width;
        char const* fitted;
    };
    Case const cases[] = {
        {"abcdef", 60, "abcdef"},  // fits: unchanged, no ellipsis
        {"abcdef", 70, "abcdef"},
        {"abcdef", 59, "ab..."},  // "abcd..." is 70 wide, "abc..." 60
        {"abcdef", 80, "abcdef"},
        {"abcdefgh", 70, "abcd..."},  // room for four letters and the ellipsis
        {"ab", 10, "ab..."},          // under 4 bytes: the ellipsis whatever the width
        {"abc", 0, "abc..."},
        {"abcdef", 29, "..."},  // even "..." is wider: only the ellipsis is left
        {"abcd", 1, "..."},
        {"", 5, ""},
    };
    for (Case const& c : cases)
    {
        String fitted = FitTextToWidth(String(c.text), &font, c.width);
        EXPECT_STREQ(fitted.c(), c.fitted) << c.text << " in " << c.width;
    }
    EXPECT_STREQ(FitTextToWidth(String("abcdef"), nullptr, 1).c(), "abcdef");
}

using StringDisplayFitTest = ShellAppTest;

TEST_F(StringDisplayFitTest, TheApplicationFitsAsTheFreeFunction)
{
    Sprite glyph;
    uitest::MakeSprite(glyph, 40, 8, 10);
    Font font;
    for (int c = 33; c < 127; c++) font.ManualLoad(c, glyph, ZarnPoint(), 10.0f);
    EXPECT_STREQ(app->StringDisplayFit(String("abcdefgh"), &font, 70).c(), "abcd...");
    EXPECT_STREQ(app->StringDisplayFit(String("abcdef"), &font, 60).c(), "abcdef");
}

TEST(PFilterTest, SwapsTheGoalWordsAndNothingElse)
{
    Font font;
    EXPECT_STREQ(PFilter(font, String("My cat and my CATS"), true).c(), "My zibble and my ZIBBLES");
    EXPECT_STREQ(PFilterText(String("Wumblies!")).c(), "Zibbles!");
    String plain("Jump over the spikes");
    EXPECT_STREQ(PFilter(font, plain, false).c(), "Jump over the spikes");
    EXPECT_STREQ(PFilter(font, String(), false).c(), "");
    SetupPFilter();
}

}  // namespace
