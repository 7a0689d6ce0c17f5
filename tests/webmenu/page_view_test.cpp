// Where the menu page is shown over the game: the page less its letterbox margins, laid out for
// the pixels it covers there.
#include <gtest/gtest.h>

#include "webmenu/webmenu_overlay.h"

namespace
{

TEST(PageView, CoversThePageLessItsMarginsInThePixelsShownThere)
{
    struct Case
    {
        char const* what;
        int resolutionWidth, resolutionHeight, pageWidth, pageHeight;
        float marginX, marginY;
        float width, height;
        int pixelWidth, pixelHeight;
    };
    Case const cases[] = {
        // A window of the page's aspect: the whole window.
        {"window", 736, 414, 569, 320, 0.0f, 0.0f, 569.0f, 320.0f, 736, 414},
        // Full screen on a 5:4 display: the band between the top and bottom margins.
        {"5:4 full screen", 1280, 1024, 569, 455, 0.0f, 135.0f, 569.0f, 320.0f, 1280, 720},
        {"side margins", 1000, 400, 800, 320, 231.0f, 0.0f, 569.0f, 320.0f, 711, 400},
        {"no page yet", 736, 414, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
    };
    for (Case const& c : cases)
    {
        PageView view = PageViewFor(c.resolutionWidth, c.resolutionHeight, c.pageWidth,
                                    c.pageHeight, c.marginX, c.marginY);
        EXPECT_FLOAT_EQ(view.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(view.height, c.height) << c.what;
        EXPECT_EQ(view.pixelWidth, c.pixelWidth) << c.what;
        EXPECT_EQ(view.pixelHeight, c.pixelHeight) << c.what;
    }
}

}  // namespace
