// The page fit, the resolution notice, the stretching of full-width screens and the safe area.
#include <gtest/gtest.h>

#include "app/zarn_cpu.h"
#include "shell/zarn_pagefit.h"
#include "shell_fixture.h"
#include "shell/internal/zarn_pagefit_state.h"

namespace
{

TEST(PageFit, ResolutionsGiveTheirPagesAndMargins)
{
    struct Case
    {
        int resolutionWidth, resolutionHeight;
        bool smallScreen;
        // The visible width is 320 times width over height, with 569 as the least page width.
        // Fractions are cut off, not rounded: 320 * 2560 / 1080 = 758.5 gives 758, and 569 * 600 /
        // 800 = 426.75 gives 426.
        int pageWidth, pageHeight;
        // The margin is what the page has beyond 320 in height: 455 - 320 = 135 and 426 - 320 =
        // 106.
        float marginY;
        // Set when the visible width is below 569. 1138 x 640 gives exactly 569 and is not
        // letterboxed, while 1136 x 640 gives 568 and is, though its page is the same.
        bool letterbox;
    } const cases[] = {
        // 320 / 1080 x 1920 = 568.89, just below 569: letterboxed, but the page is 320 high.
        {1920, 1080, false, 569, 320, 0.0f, true},
        // 400 units wide: a 569 x 455 page with 135 units of letterbox.
        {1280, 1024, false, 569, 455, 135.0f, true},
        {2560, 1080, false, 758, 320, 0.0f, false},
        {736, 414, false, 569, 320, 0.0f, true},
        {1136, 640, false, 569, 320, 0.0f, true},
        {800, 600, false, 569, 426, 106.0f, true},
        {1138, 640, false, 569, 320, 0.0f, false},
        // A phone-sized screen is never letterboxed.
        {1280, 1024, true, 400, 320, 0.0f, false},
    };
    for (Case const& c : cases)
    {
        PageFit fit = ComputePageFit(c.resolutionWidth, c.resolutionHeight, c.smallScreen);
        EXPECT_EQ(fit.pageWidth, c.pageWidth) << c.resolutionWidth << "x" << c.resolutionHeight;
        EXPECT_EQ(fit.pageHeight, c.pageHeight) << c.resolutionWidth << "x" << c.resolutionHeight;
        // The fit puts no margin at the sides in any of these cases: a narrow screen gets a higher
        // page instead.
        EXPECT_EQ(fit.marginX, 0.0f);
        EXPECT_EQ(fit.marginY, c.marginY) << c.resolutionWidth << "x" << c.resolutionHeight;
        EXPECT_EQ(fit.letterbox, c.letterbox) << c.resolutionWidth << "x" << c.resolutionHeight;
    }
}

using PageFitApp = ShellAppTest;

TEST_F(PageFitApp, FitPageSetsThePageTheMarginAndTheLetterboxFlag)
{
    Graphics& g = recorded->g;
    g.SetResolution(1280, 1024, false);
    app->FitPage();
    EXPECT_EQ(g.GetPageWidth(), 569);
    EXPECT_EQ(g.GetPageHeight(), 455);
    EXPECT_EQ(g.GetReservedMargins().y, 135.0f);
    EXPECT_TRUE(gLetterboxDevice);
    // The visible 569 x 320 area is drawn 67.5 units below the page top.
    EXPECT_EQ(g.GetReservedMargins().y * 0.5f, 67.5f);
    EXPECT_EQ(recorded->core.Count("Set2DCamera(569,455)"), 1);

    // Going from a letterboxed to a wide resolution shows that a fit also takes back what the one
    // before it set: the margin returns to 0 and the global flag is cleared.
    g.SetResolution(2560, 1080, false);
    app->FitPage();
    EXPECT_EQ(g.GetPageWidth(), 758);
    EXPECT_EQ(g.GetPageHeight(), 320);
    EXPECT_EQ(g.GetReservedMargins().y, 0.0f);
    EXPECT_FALSE(gLetterboxDevice);
}

TEST_F(PageFitApp, AWindowWithoutPixelsKeepsThePage)
{
    Graphics& g = recorded->g;
    g.SetResolution(2560, 1080, false);
    app->FitPage();
    // Either side being zero or negative is enough to make the size unusable; with a height of 0
    // the ratio of the sides has no value at all. The page of 758 x 320 must last through all four
    // sizes in turn.
    for (IPoint size : {IPoint(0, 0), IPoint(800, 0), IPoint(0, 600), IPoint(-5, 300)})
    {
        recorded->core.resolutionWidth = size.x;
        recorded->core.resolutionHeight = size.y;
        g.SystemNotify(String("SYSTEMNOTIFY_RESOLUTION"));
        app->FitPage();
        EXPECT_EQ(g.GetPageWidth(), 758) << size.x << "x" << size.y;
        EXPECT_EQ(g.GetPageHeight(), 320) << size.x << "x" << size.y;
        EXPECT_FALSE(gLetterboxDevice);
    }
}

TEST_F(PageFitApp, AResolutionNoticeBeforeLoadingHasCompletedDoesNothing)
{
    Graphics& g = recorded->g;
    // No fit of this resolution gives 700 x 414, so finding it unchanged proves that the notice
    // did not fit the page.
    g.SetPageSize(700, 414);
    g.SetResolution(2560, 1080, false);
    app->mLoadComplete = false;
    app->SystemNotify(String("SYSTEMNOTIFY_RESOLUTION"));
    EXPECT_EQ(g.GetPageWidth(), 700);
    EXPECT_EQ(g.GetPageHeight(), 414);
    // After loading the notice refits the page, whatever the case of its text; others are
    // ignored.
    app->mLoadComplete = true;
    app->SystemNotify(String("SYSTEMNOTIFY_SOMETHING"));
    EXPECT_EQ(g.GetPageWidth(), 700);
    app->SystemNotify(String("systemnotify_resolution"));
    EXPECT_EQ(g.GetPageWidth(), 758);
    EXPECT_EQ(g.GetPageHeight(), 320);
}

TEST_F(PageFitApp, AResolutionNoticeStretchesFullWidthScreens)
{
    Graphics& g = recorded->g;
    g.SetResolution(1280, 1024, false);
    // Without this the notice would return before it fits the page or stretches anything.
    app->mLoadComplete = true;
    // The page must be fitted to the old resolution first: the stretch is the difference between
    // the visible widths before and after the notice.
    app->FitPage();  // 569 visible
    CPU* screen = new CPU;
    screen->Resize(0, 0, 569, 320);
    CPU* left = new CPU;
    left->Resize(10, 10, 100, 40);
    CPU* right = new CPU;
    // Its centre is 450, right of the old middle at 284.5, so it moves by the full 189 to 589. The
    // left child's centre is 60, so it stays.
    right->Resize(400, 10, 100, 40);
    screen->AddCPU(left);
    screen->AddCPU(right);
    CPU* inset = new CPU;
    inset->Resize(2, 0, 569, 320);
    // The screens are added to the app because the notice looks for them among its children.
    app->AddCPU(screen);
    app->AddCPU(inset);

    g.SetResolution(2560, 1080, false);  // 758 visible: 189 more
    app->SystemNotify(String("SYSTEMNOTIFY_RESOLUTION"));
    EXPECT_EQ(screen->w, 758.0f);
    EXPECT_EQ(left->x, 10.0f);
    EXPECT_EQ(right->x, 589.0f);
    // A top-level screen that starts at x 2 is neither stretched nor moved.
    EXPECT_EQ(inset->x, 2.0f);
    EXPECT_EQ(inset->w, 569.0f);
}

TEST(FollowPage, AFullWidthScreenIsStretchedAndItsRightHalfFollows)
{
    CPU screen;
    screen.Resize(0, 0, 569, 320);
    CPU* left = new CPU;
    left->Resize(20, 0, 200, 50);  // centre 120, left of the middle 284.5
    CPU* right = new CPU;
    right->Resize(300, 0, 100, 50);  // centre 350
    CPU* wide = new CPU;
    wide->Resize(0, 100, 569, 50);  // spans the width itself
    CPU* wideChild = new CPU;
    // Its centre is 520, in the right half of its parent, so it moves by 100 inside it. The parent
    // itself stays at x 0, so the shift is not applied twice.
    wideChild->Resize(500, 0, 40, 10);
    wide->AddCPU(wideChild);
    screen.AddCPU(left);
    screen.AddCPU(right);
    screen.AddCPU(wide);

    // The arguments are the old visible width and the amount added to it. The result tells whether
    // the screen spanned the old width and was stretched.
    EXPECT_TRUE(FollowPage(&screen, 569.0f, 100.0f));
    EXPECT_EQ(screen.x, 0.0f);
    EXPECT_EQ(screen.w, 669.0f);
    EXPECT_EQ(left->x, 20.0f);
    EXPECT_EQ(left->w, 200.0f);
    EXPECT_EQ(right->x, 400.0f);
    EXPECT_EQ(right->w, 100.0f);
    // The spanning child is stretched instead of moved, and its own right-hand child moves.
    EXPECT_EQ(wide->x, 0.0f);
    EXPECT_EQ(wide->w, 669.0f);
    EXPECT_EQ(wideChild->x, 600.0f);
}

TEST(FollowPage, ScreensThatDoNotSpanTheOldWidthStayAsTheyAre)
{
    // A screen follows when it starts at x 1 or less and its right edge reaches at least 568. So 0
    // + 568 follows and 0 + 567 does not; 2 + 569 reaches far enough but starts too late; -5 + 574
    // ends at 569 and follows.
    struct Case
    {
        float x, w;
        bool follows;
    } const cases[] = {
        {0, 569, true},  {1, 568, true},  {0, 568, true},  // reaches old - 1
        {2, 569, false}, {0, 567, false}, {-5, 574, true},
    };
    for (Case const& c : cases)
    {
        CPU cpu;
        cpu.Resize(c.x, 0, c.w, 100);
        EXPECT_EQ(FollowPage(&cpu, 569.0f, 50.0f), c.follows) << c.x << "," << c.w;
        EXPECT_EQ(cpu.w, c.follows ? c.w + 50.0f : c.w);
        // Stretching moves only the right edge; even the screen that starts at -5 keeps its x.
        EXPECT_EQ(cpu.x, c.x);
    }
}

TEST_F(PageFitApp, SafeAreaLeavesOutTheReservedEdges)
{
    Graphics& g = recorded->g;
    g.SetResolution(736, 414, false);
    app->FitPage();  // 569 x 320
    // The visible width of 569 loses both edges: 569 - 30 - 40 = 499, starting at x 30. The height
    // is not affected.
    gReserveLeft = 30;
    gReserveRight = 40;
    ZarnRect a = SafeArea();
    EXPECT_EQ(a.x, 30.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.w, 499.0f);
    EXPECT_EQ(a.h, 320.0f);

    CPU cpu;
    cpu.Resize(0, 5, 569, 100);
    // The screen covers 0 to 569 and is cut to the safe range of 30 to 529. Only x and width
    // change; y keeps its 5.
    KeepInSafeArea(&cpu);
    EXPECT_EQ(cpu.x, 30.0f);
    EXPECT_EQ(cpu.w, 499.0f);
    EXPECT_EQ(cpu.y, 5.0f);
    CPU inside;
    // It covers 100 to 150, well within 30 to 529, so it is neither moved nor narrowed.
    inside.Resize(100, 0, 50, 10);
    KeepInSafeArea(&inside);
    EXPECT_EQ(inside.x, 100.0f);
    EXPECT_EQ(inside.w, 50.0f);
}

TEST_F(PageFitApp, WithoutReservedEdgesNothingIsClamped)
{
    recorded->g.SetResolution(736, 414, false);
    app->FitPage();
    CPU cpu;
    // It sticks out on both sides of the 569 wide page, from -10 to 590. With no edge reserved it
    // is left alone, although SafeArea still reports the page's bounds.
    cpu.Resize(-10, 0, 600, 100);
    KeepInSafeArea(&cpu);
    EXPECT_EQ(cpu.x, -10.0f);
    EXPECT_EQ(cpu.w, 600.0f);
    ZarnRect a = SafeArea();
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.w, 569.0f);
}

TEST_F(PageFitApp, TheSafeAreaOfALetterboxedPageIsTheVisiblePart)
{
    recorded->g.SetResolution(1280, 1024, false);
    app->FitPage();  // 569 x 455 page, 320 visible
    ZarnRect a = SafeArea();
    EXPECT_EQ(a.w, 569.0f);
    // The page is 455 high, and its reserved margin of 135 is left out.
    EXPECT_EQ(a.h, 320.0f);
}

TEST_F(PageFitApp, FullscreenSmallScreenSurroundsThePage)
{
    Graphics& g = recorded->g;
    g.SetResolution(2560, 1080, false);
    app->FitPage();  // 758 x 320
    ZarnRect r;
    // The rectangle is the page centred on the given point (half of it is 379 x 160) plus a border
    // of 13 on the left, 20 at the top, 10 on the right and 9 at the bottom: 758 + 23 = 781 and
    // 320 + 29 = 349.
    FullscreenSmallScreen(&r, ZarnPoint(400, 200));
    EXPECT_EQ(r.x, 400.0f - 379.0f - 13.0f);
    EXPECT_EQ(r.y, 200.0f - 160.0f - 20.0f);
    EXPECT_EQ(r.w, 781.0f);
    EXPECT_EQ(r.h, 349.0f);

    // A letterboxed page: both edges are lowered by half the vertical margin (135 / 2).
    g.SetResolution(1280, 1024, false);
    app->FitPage();  // 569 x 455
    // Half the page is cut to whole units, 569 / 2 to 284 and 455 / 2 to 227. The height becomes
    // 455 - 47.5 - 58.5 = 349, the same as for the page without a letterbox, since the visible
    // part is 320 in both.
    FullscreenSmallScreen(&r, ZarnPoint(0, 0));
    EXPECT_EQ(r.x, -284.0f - 13.0f);
    EXPECT_EQ(r.y, -227.0f - (20.0f - 67.5f));
    EXPECT_EQ(r.w, 592.0f);
    EXPECT_EQ(r.h, 455.0f + (20.0f - 67.5f) + (9.0f - 67.5f));
}

}  // namespace
