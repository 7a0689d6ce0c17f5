// The level-won overlay: its timeline, the Game ended once, input from update 100, one
// hand-over, and the way out when neither the replay viewer nor the web menu takes over.
#include <gtest/gtest.h>

#include "platform/os_core.h"

#include "game/world/world.h"
#include "levels/game_session.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_wonoverlay.h"
#include "shell_level_fixture.h"

namespace
{

class FakeWebMenu : public ShellWebMenuLink
{
public:
    bool WebMenuOn() override { return on; }
    void WebMenuLeftLevel() override { left++; }
    bool on = true;
    int left = 0;
};

class WonOverlayTest : public ShellLevelTest
{
protected:
    void SetUp() override
    {
        ShellLevelTest::SetUp();
        game = MakeLevel({"#####", "#.R.#", "#####"});
        overlay = new WinGame();
        app->AddCPU(overlay);
    }
    void TearDown() override
    {
        InstallShellWebMenuLink(nullptr);
        ShellLevelTest::TearDown();
    }
    Game* game = nullptr;
    WinGame* overlay = nullptr;
};

TEST_F(WonOverlayTest, PopsOnUpdateThirtyAndEndsTheGameOnce)
{
    EXPECT_EQ(gWin, overlay);
    for (int update = 1; update <= 29; update++)
    {
        Step();
        EXPECT_LT(overlay->mFade, 1.0f) << update;
        EXPECT_EQ(overlay->mFade > 0.0f, update >= 20) << update;
        EXPECT_FALSE(game->IsKilled()) << update;
    }
    Step();
    EXPECT_EQ(overlay->mFade, 1.0f);
    EXPECT_EQ(overlay->mScale, 1.25f);
    EXPECT_TRUE(game->IsKilled() || gGame == nullptr);
    EXPECT_FALSE(world->controlsMusic);
    Step(6);
    EXPECT_EQ(overlay->mScale, 1.0f);
}

TEST_F(WonOverlayTest, KeysCountFromUpdateOneHundredAndHandOverOnce)
{
    FakeWebMenu web;
    InstallShellWebMenuLink(&web);
    Key(44, true);  // held since before the win: never a press
    Step(99);
    EXPECT_EQ(web.left, 0);
    Step(5);
    EXPECT_EQ(web.left, 0);
    Key(44, false);
    Step();
    Tap(41);  // Escape after update 100
    EXPECT_EQ(web.left, 1);
    EXPECT_FALSE(overlay->IsTouchable());
    Step();
    Tap(40);
    Tap(44);
    overlay->TouchStart(1, 1);
    EXPECT_EQ(web.left, 1);
    EXPECT_FALSE(overlay->IsKilled());
}

// The overlay holds the keyboard: a press as a key event alone (too short to be seen held) hands
// over too, from update 100 on, once.
TEST_F(WonOverlayTest, AKeyEventHandsOverFromUpdateOneHundred)
{
    FakeWebMenu web;
    InstallShellWebMenuLink(&web);
    Step();
    EXPECT_EQ(app->mKeyboardFocus, overlay);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    EXPECT_EQ(web.left, 0);
    Step(100);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    EXPECT_EQ(web.left, 1);
    app->System_ProcessMessage(OS_Core::kChar, 0, ' ', 0, 0, nullptr);
    EXPECT_EQ(web.left, 1);
}

TEST_F(WonOverlayTest, TouchControlsLeaveOnlyTouches)
{
    FakeWebMenu web;
    InstallShellWebMenuLink(&web);
    app->mTouchControls = true;
    Step(100);
    Tap(41);
    EXPECT_EQ(web.left, 0);
    overlay->TouchStart(5, 5);
    EXPECT_EQ(web.left, 1);
}

TEST_F(WonOverlayTest, WithoutViewerOrWebMenuTheLevelEndsOnTheFirstScreen)
{
    Step(100);
    Tap(41);
    EXPECT_EQ(gWin, nullptr);
    EXPECT_TRUE(overlay->IsKilled());
    EXPECT_EQ(gWorld, nullptr);
    ASSERT_NE(gFirstScreen, nullptr);
    EXPECT_EQ(gFirstScreen->mParent, app.get());
}

// The key that leaves the won picture for the level list must not also act on the list.
TEST_F(WonOverlayTest, TheReturnThatLeavesTheWonPictureStartsNoLevel)
{
    Step(100);
    Tap(40);
    ASSERT_NE(gFirstScreen, nullptr);
    Step(3);
    EXPECT_EQ(gWorld, nullptr);
    // A Return pressed on the list itself plays.
    Tap(40);
    EXPECT_NE(gWorld, nullptr);
}

TEST_F(WonOverlayTest, TheEscapeThatLeavesTheWonPictureDoesNotQuit)
{
    Step(100);
    Tap(41);
    ASSERT_NE(gFirstScreen, nullptr);
    Step(3);
    EXPECT_FALSE(app->IsQuit());
}

}  // namespace
