// The title box (closing by time, keys, touches and an empty title; the wipe removes it) and the
// notice banner (its slide and hold, one banner at a time, taps passing through, its width).
#include <memory>
#include <vector>

#include "menus_fixture.h"
#include "shell/zarn_popup.h"
#include "shell/zarn_titlebox.h"
#include "shell/zarn_wipe.h"

namespace
{

// A screen to lie under the banner, counting the touches that get through to it.
class Below : public CPU
{
public:
    void TouchStart(int x, int y) override { touches++; }
    int touches = 0;
};

class TitleBoxTest : public menutest::MenuTest
{
protected:
    TitleBox* Open(char const* title)
    {
        TitleBox* box = new TitleBox;
        box->mTitle = title;
        box->mByline = "Robo";
        // The completion function counts its runs and kills the CPU it is given, so closes tells a
        // single closing from a repeated one.
        box->Go([this](CPU* cpu) {
            closes++;
            cpu->Kill();
        });
        return box;
    }
    int closes = 0;
};

TEST_F(TitleBoxTest, ItClosesItselfInIts250thUpdate)
{
    TitleBox* box = Open("FIRST LEVEL");
    EXPECT_EQ(gTitleBox, box);
    EXPECT_EQ(Top(), box);
    // One update short of the limit: the box is still open after 249, and the next single step
    // closes it.
    Step(249);
    EXPECT_EQ(closes, 0);
    Step();
    EXPECT_EQ(closes, 1);
    Step(3);
    EXPECT_EQ(closes, 1) << "closing runs the completion function once";
    EXPECT_EQ(gTitleBox, nullptr);
}

TEST_F(TitleBoxTest, AnEmptyTitleClosesInTheFirstUpdate)
{
    Open("");
    Step();
    EXPECT_EQ(closes, 1);
}

TEST_F(TitleBoxTest, ControlKeysSpaceReturnEscapeAndTouchesCloseIt)
{
    std::vector<int> keys = {app->mKeyUp,
                             app->mKeyDown,
                             app->mKeyLeft,
                             app->mKeyRight,
                             app->mKeyJump,
                             app->mKeyShoot,
                             app->mKeyRocket,
                             app->mKeyRocketUp,
                             app->mKeyMenu,
                             app->mKeyMap,
                             44,
                             40,
                             41};
    for (int key : keys)
    {
        // Each pass opens a box of its own, so the count starts again for every key.
        closes = 0;
        Open("KEYS");
        // The box first runs with the key up, so that the key going down afterwards is a fresh
        // press.
        Step(2);
        Key(key, true);
        Step();
        EXPECT_EQ(closes, 1) << "key " << key;
        Key(key, false);
        Step(2);
    }
    // A key held before the box opened does not close it.
    closes = 0;
    // The key is already down in an update before the box exists, so the box sees no change from
    // up to down.
    Key(44, true);
    Step();
    Open("HELD");
    Step(5);
    EXPECT_EQ(closes, 0);
    Key(44, false);
    Step();
    // The count was still 0 with the key held, so the single closing comes from this touch.
    Tap(100, 100);
    EXPECT_EQ(closes, 1);
}

TEST_F(TitleBoxTest, TheWipeRemovesATitleBoxWhenItCoversThePage)
{
    TitleBox* box = Open("WIPED");
    // With no screens to switch, only the covering matters; the wipe covers the page on its 14th
    // update.
    new Transition(nullptr, nullptr);
    Step(14);
    EXPECT_TRUE(box->IsKilled());
}

class PopupTest : public menutest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Both fonts get known glyph widths, so that a test can work out the width of a banner.
        uitest::MakeFont(app->mBundlePlay.mFontScore);
        uitest::MakeFont(app->mBundlePlay.mFontMenu);
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        // A test may end with a banner still showing; the pointer must not carry over into the
        // next test.
        gShowingPopup = nullptr;
    }
};

TEST_F(PopupTest, ABannerSlidesDownHoldsAndSlidesUp)
{
    GCPopup* banner = new GCPopup(String("ACHIEVEMENT"), String("Won a level"));
    // Both texts have 11 characters, so at 10 units each the width is 11 * 10 + 20 = 130.
    EXPECT_FLOAT_EQ(banner->mWidth, 11 * 10.0f + 20.0f)
        << "the longer text in its own font, plus 20";
    EXPECT_EQ(banner->mParent, app.get());
    int update = 0;
    // The limit of 100 ends the loop even if the banner does not arrive.
    while (!banner->mDown && update < 100)
    {
        Step();
        update++;
    }
    EXPECT_EQ(update, 33);
    EXPECT_EQ(banner->mY, 20.0f);
    Step(99);
    EXPECT_EQ(banner->mY, 20.0f);
    Step();
    EXPECT_EQ(banner->mY, 19.0f) << "the first step up comes on the 100th update once down";
    // Starts at 1 because the step from 20 to 19 is already done; 66 steps of one unit then lead
    // from 20 to -46.
    int up = 1;
    while (!banner->IsKilled() && up < 200)
    {
        Step();
        up++;
    }
    EXPECT_EQ(up, 66);
    EXPECT_EQ(banner->mY, -46.0f);
    EXPECT_EQ(gShowingPopup, nullptr);
}

TEST_F(PopupTest, TwoBannersShowOneAfterTheOther)
{
    GCPopup* first = new GCPopup(String("ONE"), String("first"));
    GCPopup* second = new GCPopup(String("TWO"), String("second"));
    // The first banner needs 33 updates to come down, so after 50 it is 17 updates into its hold.
    Step(50);
    EXPECT_EQ(gShowingPopup, first);
    EXPECT_EQ(second->mY, GCPopup::kHiddenY) << "the second waits above the page";
    // That makes 249 updates in all. The first banner is gone after 33 + 99 + 66 = 198, which
    // leaves the second 51 in which to start its slide.
    Step(33 + 100 + 66);
    EXPECT_EQ(gShowingPopup, second);
    EXPECT_GT(second->mY, GCPopup::kHiddenY);
}

TEST_F(PopupTest, ATapOnTheBannerReachesTheScreenBelow)
{
    Below* below = new Below;
    below->Resize(0, 0, 569, 320);
    app->AddCPU(below);
    new GCPopup(String("TAP"), String("through"));
    // More than the 33 updates of the slide, so the banner is fully down and the tap at (284, 20),
    // near the middle of the 569 wide page, lands on it.
    Step(40);
    Tap(284, 20);
    EXPECT_EQ(below->touches, 1);
    DrawFrame();
    EXPECT_FALSE(recorded->core.draws.empty());
}

}  // namespace
