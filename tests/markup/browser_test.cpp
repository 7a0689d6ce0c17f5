// The browser screens without their art: set-up of the box, the close paths, PZBrowser's link
// answers, MsgBrowser's layout, the pending state and the custom items' prefixes.
#include <gtest/gtest.h>

#include <algorithm>

#include "markup/zarn_browser.h"
#include "markup/zarn_markup_links.h"
#include "markup_test_support.h"

namespace
{

using BrowserTest = markuptest::MarkupFixture;

// The screens take their fonts from the Play sheet; these tests give the box a measured font.
template <class Screen>
Screen* Open(uitest::UIApp& app, Font& font, char const* markup)
{
    // Font, markup and size go in before the screen joins the app, so they are already there when
    // the first Step runs. Tests that need other fields set beforehand repeat these steps by hand.
    Screen* screen = new Screen;
    screen->mBox.AddFont(&font, "NORMAL");
    screen->mMarkup = markup;
    screen->Resize(100, 50, 400, 300);
    app.AddCPU(screen);
    app.Step();
    return screen;
}

// Compares addresses before reading any flag, so a screen that has already left the child list
// counts as closed without being dereferenced. One still listed but marked kKilled counts as
// closed too.
bool Alive(uitest::UIApp& app, CPU* cpu)
{
    for (int i = 0; app.mChildren && i < app.mChildren->GetCount(); i++)
        if ((*app.mChildren)[i] == cpu) return !(cpu->mFlags & Object::kKilled);
    return false;
}

TEST_F(BrowserTest, InitializeSetsUpTheBoxAndTheCloseButton)
{
    app->mUserName = "pat";
    Browser* b = Open<Browser>(*app, *normal, "Hi #username #avatar_width");
    MyMLBox& box = b->mBox;
    EXPECT_EQ(box.mBrowser, b);
    // Box coordinates are relative to the screen, so its position (100, 50) does not show up in
    // them. The width is 400 - 2 * 15 = 370, and the bottom edge at 59 + 235 = 294 leaves 6 units
    // of the 300.
    EXPECT_FLOAT_EQ(box.x, 15);
    EXPECT_FLOAT_EQ(box.y, 59);
    EXPECT_FLOAT_EQ(box.w, 370);
    EXPECT_FLOAT_EQ(box.h, 235);
    EXPECT_TRUE(box.IsReady());
    EXPECT_EQ(markuptest::Words(box), (std::vector<std::string>{"Hi", "pat", "110"}));
    EXPECT_EQ(box.GetDefine("#width"), String("370.000000"));
    EXPECT_EQ(b->mCloseButton.mParent, b);
    EXPECT_FLOAT_EQ(b->mCloseButton.x, 400 - 57);
    EXPECT_FLOAT_EQ(b->mCloseButton.y, -3);
    // The markup is handed over to the box during set-up and does not stay in the screen.
    EXPECT_TRUE(b->mMarkup.Len() == 0);
}

// A shell whose safe area leaves out 40 units at the left of the page and 60 at its right.
class NotchedShell : public MarkupShellLink
{
public:
    void KeepInSafeArea(CPU& screen) override
    {
        // The right edge has to be worked out before x moves, because it depends on the old x. For
        // x = 0 and w = 800 it is min(800, 740) = 740, then x becomes 40 and w 700.
        float const right = std::min(screen.x + screen.w, 800.0f - 60.0f);
        screen.x = std::max(screen.x, 40.0f);
        screen.w = right - screen.x;
    }
};

TEST_F(BrowserTest, TheScreenKeepsToTheShellsSafeAreaAndWithoutAShellToItsOwnRectangle)
{
    Browser* alone = Open<Browser>(*app, *normal, "x");
    EXPECT_FLOAT_EQ(alone->x, 100);
    EXPECT_FLOAT_EQ(alone->w, 400);
    NotchedShell shell;
    // The shell must be in place while the screen is added and stepped. It is a local object, so
    // the link is dropped again before the checks.
    InstallMarkupShellLink(&shell);
    Browser* b = new Browser;
    b->mBox.AddFont(normal.get(), "NORMAL");
    b->mMarkup = "x";
    b->Resize(0, 50, 800, 300);
    app->AddCPU(b);
    app->Step();
    InstallMarkupShellLink(nullptr);
    EXPECT_FLOAT_EQ(b->x, 40);
    EXPECT_FLOAT_EQ(b->w, 700);
    // The box is measured from the narrowed width, so the safe area has to be applied before the
    // box is laid out.
    EXPECT_FLOAT_EQ(b->mBox.w, 700 - 30);
}

TEST_F(BrowserTest, WithoutMarkupTheBoxWaitsOnTheDarkBlueHeader)
{
    Browser* b = Open<Browser>(*app, *normal, "");
    EXPECT_FALSE(b->mBox.IsReady());
    Color c = b->mBox.mBackgroundColor;
    EXPECT_FLOAT_EQ(c.g, 71 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 112 / 255.0f);
    EXPECT_FLOAT_EQ(b->mBox.mSetup.mPadLeft, 20);
    EXPECT_FLOAT_EQ(b->mBox.mSetup.mPadTop, 0);
    // Text given to the box later makes it ready, and GoPending then takes it back to waiting and
    // empties its items.
    b->mBox.LoadFromString("now");
    ASSERT_TRUE(WaitReady(&b->mBox));
    b->mBox.GoPending("wait");
    EXPECT_FALSE(b->mBox.IsReady());
    EXPECT_EQ(b->mBox.mPendingText, String("wait"));
    EXPECT_EQ(b->mBox.mItems.GetCount(), 0);
}

TEST_F(BrowserTest, TheScreenClosesByItsButtonBackKeyCloseLinkAndTouch)
{
    Browser* a = Open<Browser>(*app, *normal, "x");
    a->Notify(&a->mCloseButton);
    EXPECT_FALSE(Alive(*app, a));
    Browser* b = Open<Browser>(*app, *normal, "x");
    b->Back();
    EXPECT_FALSE(Alive(*app, b));
    Browser* c = Open<Browser>(*app, *normal, "x");
    EXPECT_TRUE(c->mBox.ClickLink("CLOSE"));
    EXPECT_FALSE(Alive(*app, c));
    Browser* d = Open<Browser>(*app, *normal, "x");
    d->TouchStart(0, 0);
    EXPECT_TRUE(Alive(*app, d));
    // The same touch left the screen open a moment ago; this flag alone makes it close.
    d->mCloseOnTouch = true;
    d->TouchStart(0, 0);
    EXPECT_FALSE(Alive(*app, d));
    app->Step(2);
}

TEST_F(BrowserTest, WithoutCloseButtonTheButtonIsNeverAChild)
{
    Browser* b = new Browser;
    b->mBox.AddFont(normal.get(), "NORMAL");
    // Has to be set before the screen is added, which is why this test does not go through Open.
    b->mShowCloseButton = false;
    b->Resize(0, 0, 300, 200);
    app->AddCPU(b);
    app->Step();
    EXPECT_EQ(b->mCloseButton.mParent, nullptr);
    EXPECT_FLOAT_EQ(b->mCloseButton.x, -1000);
    b->Back();
    EXPECT_FALSE(Alive(*app, b));
}

TEST_F(BrowserTest, PZBrowserAnswersLinksAndClosesOnCancel)
{
    PZBrowser* b =
        Open<PZBrowser>(*app, *normal, "<LINK CMD=ok>ok</LINK> <LINK CMD=cancel>no</LINK>");
    // The screen listens to its own box, so ClickLink reaches its link handling: ok returns false
    // and leaves it open, cancel closes it.
    b->mBox.mLinkListener = b;
    EXPECT_FALSE(b->mBox.ClickLink("ok"));
    EXPECT_TRUE(Alive(*app, b));
    b->mBox.ClickLink("cancel");
    EXPECT_FALSE(Alive(*app, b));
}

TEST_F(BrowserTest, MsgBrowserCentresItselfAndItsBox)
{
    MsgBrowser* b = new MsgBrowser;
    b->mBox.AddFont(normal.get(), "NORMAL");
    b->mMessage = "a message";
    b->Resize(0, 0, 400, 300);
    app->AddCPU(b);
    app->Step();
    // The position given to Resize is overridden: in the 800 by 600 app the screen lands at (200,
    // 150). Its box shrinks to 320 wide and sits at 400 / 2 - 320 / 2 = 40.
    EXPECT_FLOAT_EQ(b->x, 800 / 2 - 200);
    EXPECT_FLOAT_EQ(b->y, 600 / 2 - 150);
    EXPECT_FLOAT_EQ(b->mBox.w, 370 - 50);
    EXPECT_FLOAT_EQ(b->mBox.h, 235 - 25);
    EXPECT_FLOAT_EQ(b->mBox.x, 200 - 160);
    EXPECT_EQ(markuptest::Words(b->mBox), (std::vector<std::string>{"a", "message"}));
    EXPECT_EQ(b->mMessage.Len(), 0);
    EXPECT_FLOAT_EQ(b->mBox.mBackgroundColor.a, 0);
}

TEST_F(BrowserTest, BackdropScrollWrapsIntoItsTile)
{
    Browser* b = Open<Browser>(*app, *normal, "x");
    for (int i = 0; i < 2000; i++)
    {
        b->Update();
        // The range leaves out 0 and includes 256, so a wrap must not land on 0.
        ASSERT_GT(b->mScroll, 0);
        ASSERT_LE(b->mScroll, 256);
    }
}

TEST_F(BrowserTest, DrawingWithoutTheSheetsDrawsNothingAndNeverCrashes)
{
    // Covers a frame, a button with an empty label, a bar and a name with none of those prefixes.
    // Nothing is asserted: the test passes if both frames, the second in the pending state, are
    // drawn through to the end.
    Browser* b = Open<Browser>(
        *app, *normal,
        "<CUSTOM 10,10 _box><CUSTOM 10,10 x:><CUSTOM 50,20 _xp:3:10><CUSTOM 9,9 other>");
    app->DrawFrame();
    b->mBox.GoPending("p");
    app->DrawFrame();
}

}  // namespace
