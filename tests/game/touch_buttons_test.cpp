// The play screen's touch buttons and the world's touch routing: hit rectangles, one-shot and
// holding buttons, sliding with its lock, the swipe, the pinch, the wheel and the button layout.
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "game/game_links.h"
#include "game/screen/touch_buttons.h"
#include "game/text_world_support.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

namespace
{

using gametest::TextWorld;

class TouchButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buttons.AddButton(1, ZarnRect(100, 100, 66, 65), false);  // one-shot, like JUMP
        buttons.AddButton(2, ZarnRect(200, 100, 66, 65), true);   // holding, like SHOOT
        buttons.AddButton(3, ZarnRect(300, 100, 66, 65), true);   // holding, like ROCKET
    }
    void Touch(int id) { app.mCurrentTouchID = id; }
    void Later(int updates) { app.mUpdateCount += updates; }

    apptest::TestApp app;
    TouchButtons buttons;
};

TEST_F(TouchButtonsTest, HitRectangleReachesSevenAboveAndFourAside)
{
    struct Case
    {
        int x, y;
        bool hits;
    } cases[] = {{120, 94, true},   {120, 93, true},  {120, 92, false},
                 {96, 120, true},   {95, 120, false}, {169, 120, true},
                 {170, 120, false}, {120, 171, true}, {120, 172, false}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(buttons.MouseDown(c.x, c.y), c.hits) << c.x << "," << c.y;
        buttons.MouseUp(c.x, c.y);
    }
    // 6 units above the top edge presses; 8 does not.
    EXPECT_TRUE(buttons.MouseDown(130, 94));
    EXPECT_TRUE(buttons.IsPressed(1));
    EXPECT_FALSE(buttons.MouseDown(130, 92));
}

TEST_F(TouchButtonsTest, OneShotTapsPressEveryTimeAndAreReadOnce)
{
    for (int tap = 0; tap < 2; tap++)
    {
        buttons.MouseDown(130, 130);
        buttons.MouseUp(130, 130);
        Later(3);
        buttons.MouseDown(130, 130);
        ZarnPoint offset;
        EXPECT_TRUE(buttons.IsPressed(1, &offset));
        EXPECT_FLOAT_EQ(offset.x, -3);
        EXPECT_FALSE(buttons.IsPressed(1));  // the read released it
        buttons.MouseUp(130, 130);
    }
    // A touch that starts and ends before any read leaves no press.
    buttons.MouseDown(130, 130);
    buttons.MouseUp(130, 130);
    EXPECT_FALSE(buttons.IsPressed(1));
}

TEST_F(TouchButtonsTest, SlidingOntoAOneShotButtonPressesItOncePerLock)
{
    Touch(7);
    EXPECT_FALSE(buttons.MouseDown(10, 10));
    buttons.MouseMove(130, 130);  // onto the one-shot button
    EXPECT_TRUE(buttons.IsPressed(1));
    buttons.MouseMove(135, 130);  // still on it: no second press
    EXPECT_FALSE(buttons.IsPressed(1));
    buttons.MouseMove(130, 96);   // off, into the hit margin above it
    buttons.MouseMove(130, 130);  // back within the lock
    EXPECT_FALSE(buttons.IsPressed(1));
    buttons.MouseMove(130, 96);
    Later(15);
    buttons.MouseMove(130, 130);  // back after 15 updates
    EXPECT_TRUE(buttons.IsPressed(1));
}

TEST_F(TouchButtonsTest, HoldingButtonsAreNeverSlidOnto)
{
    Touch(3);
    EXPECT_TRUE(buttons.MouseDown(230, 130));  // SHOOT
    buttons.MouseMove(330, 130);               // onto ROCKET
    EXPECT_FALSE(buttons.IsPressed(3));
    EXPECT_TRUE(buttons.IsPressed(2));
    EXPECT_TRUE(buttons.IsPressed(2));  // holding: reading does not release
    Touch(4);
    buttons.MouseUp(0, 0);  // another touch ends: SHOOT stays down
    EXPECT_TRUE(buttons.IsPressed(2));
    Touch(3);
    buttons.MouseUp(0, 0);
    EXPECT_FALSE(buttons.IsPressed(2));
}

TEST_F(TouchButtonsTest, SharedIdsAndMissingIds)
{
    buttons.AddButton(2, ZarnRect(500, 100, 10, 10), true);
    buttons.MoveButton(2, ZarnPoint(50, 60));
    EXPECT_FLOAT_EQ(buttons.GetButtonRect(2).x, 17);
    EXPECT_FLOAT_EQ(buttons.buttons[3]->rect.x, 45);  // both moved
    EXPECT_FLOAT_EQ(buttons.buttons[3]->rect.y, 55);
    buttons.EnableButton(2, false);
    EXPECT_TRUE(buttons.buttons[1]->disabled);
    EXPECT_TRUE(buttons.buttons[3]->disabled);
    EXPECT_FALSE(buttons.MouseDown(50, 60));
    ZarnRect none = buttons.GetButtonRect(9);
    EXPECT_EQ(none.x, -9999.0f);
    EXPECT_EQ(none.y, -9999.0f);
    EXPECT_EQ(none.w, 0.0f);
    EXPECT_EQ(none.h, 0.0f);
    EXPECT_FALSE(buttons.IsPressed(9));
    buttons.MouseDown(330, 130);
    buttons.Reset();
    EXPECT_FALSE(buttons.IsPressed(3));
}

// The world's touch routing, on a text world whose tick reads the touch buttons.
class TouchShell : public GameShellInputLink, public GameShellMenusLink
{
public:
    TickInput SampleTickInput() override
    {
        TickInput input;
        input.touchControls = true;
        return input;
    }
    bool TouchControls() override { return true; }
    ZarnRect SafeArea() override { return ZarnRect(0, 0, 569, 320); }
};

// Notes the tick's action bits; supplies none, so the tick reads the touch buttons.
class ActionNotes : public GameReplayLink
{
public:
    void Actions(World&, uint32_t mask) override { last = mask; }
    uint32_t last = 0;
};

struct TouchWorld
{
    TouchWorld() : t({".....R....", "##########"})
    {
        // The play screen's page: 569 x 320.
        t.app.graphics.width = 569;
        t.app.graphics.height = 320;
        t.world->Size(569, 320);
        InstallGameShellInputLink(&shell);
        InstallGameShellMenusLink(&shell);
        InstallGameReplayLink(&notes);  // the bits come from the buttons
        t.robot->apps[Robot::kAppJump] = true;
        t.Tick();  // initialises the world: its buttons are placed
        t.world->PositionButtons();
    }
    ~TouchWorld()
    {
        InstallGameShellInputLink(nullptr);
        InstallGameShellMenusLink(nullptr);
        InstallGameReplayLink(&t.replay);
    }
    TouchShell shell;
    ActionNotes notes;
    TextWorld t;
};

TEST(WorldTouches, PadGivesLeftOrRightByItsOffsetAndJumpIsOneShot)
{
    TouchWorld tw;
    World& world = *tw.t.world;
    ZarnRect pad = world.touchButtons.GetButtonRect(0);
    ASSERT_EQ(world.touchButtons.buttons.GetCount(), 5);
    ZarnPoint centre(pad.x + pad.w / 2, pad.y + pad.h / 2);
    tw.t.app.mCurrentTouchID = 1;
    world.TouchStart(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // Pressed exactly at its centre the pad reports LEFT.
    tw.t.Tick();
    EXPECT_EQ(tw.notes.last, World::kActionLeft);
    world.TouchMove(static_cast<int>(centre.x) + 20, static_cast<int>(centre.y));
    tw.t.Tick();
    EXPECT_EQ(tw.notes.last, World::kActionRight);
    tw.t.Tick();
    EXPECT_EQ(tw.notes.last, World::kActionRight);  // the pad holds
    world.TouchEnd(0, 0);
    EXPECT_FALSE(world.touchButtons.IsPressed(0));

    ZarnRect jump = world.touchButtons.GetButtonRect(1);
    tw.t.app.mCurrentTouchID = 2;
    world.TouchStart(static_cast<int>(jump.x + 10), static_cast<int>(jump.y + 10));
    tw.t.Tick();
    EXPECT_EQ(tw.notes.last, World::kActionJump);
    tw.t.Tick();
    EXPECT_EQ(tw.notes.last, 0u);  // a one-shot press is read once
}

TEST(WorldTouches, SwipeDragsTheLookOffsetAndPinchZooms)
{
    TouchWorld tw;
    World& world = *tw.t.world;
    int cx = static_cast<int>(world.w / 2);
    int cy = 160;
    tw.t.app.mCurrentTouchID = 5;
    world.TouchStart(cx, cy);
    EXPECT_TRUE(gSwipeScroll);
    world.TouchMove(cx + 40, 200);
    EXPECT_FLOAT_EQ(world.lookOffset.x, (cx + 40 - world.w / 2) * 1.25f);
    EXPECT_FLOAT_EQ(world.lookOffset.y, (200 - 160) * 1.25f);
    world.TouchEnd(cx + 40, 200);
    EXPECT_FALSE(gSwipeScroll);

    // Two fingers away from the buttons and the square; spreading them by 100 zooms by 0.1.
    world.zoom = 0.85f;
    tw.t.app.mCurrentTouchID = 1;
    world.TouchStart(100, 100);
    tw.t.app.mCurrentTouchID = 2;
    world.TouchStart(200, 100);
    EXPECT_TRUE(gPinching);
    world.TouchMove(300, 100);
    EXPECT_FLOAT_EQ(world.zoom, 0.95f);
    world.TouchMove(500, 100);
    EXPECT_FLOAT_EQ(world.zoom, 1.0f);  // clamped in play
    // A second finger on the swipe square while a pinch runs starts a swipe, ends the count.
    tw.t.app.mCurrentTouchID = 3;
    world.TouchStart(cx, cy);
    EXPECT_TRUE(gSwipeScroll);
    EXPECT_EQ(gPinchyCount, 0);
    EXPECT_FALSE(gPinching);
}

TEST(WorldTouches, ViewerZoomFromWheelAndPinch)
{
    struct Viewing : public gametest::ScriptedReplay
    {
        bool ReplayViewing() override { return true; }
    } viewing;
    TouchWorld tw;
    World& world = *tw.t.world;
    InstallGameReplayLink(&viewing);
    world.zoom = 0.9f;
    world.Spin(1);
    EXPECT_FLOAT_EQ(gViewZoom, 1.0f);
    world.Spin(-1);
    world.Spin(-1);
    EXPECT_FLOAT_EQ(gViewZoom, 0.8f);
    tw.t.app.mCurrentTouchID = 1;
    world.TouchStart(100, 100);
    tw.t.app.mCurrentTouchID = 2;
    world.TouchStart(200, 100);
    world.TouchMove(300, 100);  // three times the play rate
    EXPECT_FLOAT_EQ(gViewZoom, 1.1f);
    world.TouchMove(900, 100);
    EXPECT_FLOAT_EQ(gViewZoom, 1.3f);
    EXPECT_FLOAT_EQ(world.zoom, 0.9f);
    InstallGameReplayLink(nullptr);
}

TEST(WorldTouches, ButtonsMoveInsideANarrowSafeArea)
{
    struct Narrow : public TouchShell
    {
        ZarnRect SafeArea() override { return ZarnRect(0, 0, 400, 320); }
    } narrow;
    TouchWorld tw;
    World& world = *tw.t.world;
    InstallGameShellInputLink(&narrow);
    InstallGameShellMenusLink(&narrow);
    world.PositionButtons();
    // The rightmost action buttons (centre 445 + 33 = 478) move left by 78 together.
    ZarnRect jump = world.touchButtons.GetButtonRect(1);
    ZarnRect rocket = world.touchButtons.GetButtonRect(3);
    EXPECT_FLOAT_EQ(jump.x + jump.w / 2, 367);
    EXPECT_FLOAT_EQ(rocket.x + rocket.w / 2, 227);
    EXPECT_FLOAT_EQ(world.buttonCorners[1].x, jump.x);
    EXPECT_FLOAT_EQ(world.buttonCorners[1].y, jump.y);
    ZarnRect pad = world.touchButtons.GetButtonRect(0);
    EXPECT_FLOAT_EQ(pad.x + pad.w / 2, 97.5f);
    // The robot owns the jump app only: JUMP is enabled, SHOOT is not.
    EXPECT_FALSE(world.touchButtons.buttons[1]->disabled);
    EXPECT_TRUE(world.touchButtons.buttons[2]->disabled);
}

}  // namespace

namespace
{

TEST(WorldTouches, ViewerKeysZoomTheViewerUnlessHeld)
{
    TextWorld t({"R"});
    TickInput zoomIn;
    zoomIn.zoomIn = true;
    TickInput both = zoomIn;
    both.zoomOut = true;
    TickInput zoomOut;
    zoomOut.zoomOut = true;
    t.world->zoom = 0.9f;
    t.world->ViewerKeys(zoomIn);
    EXPECT_FLOAT_EQ(gViewZoom, 1.0f);  // from the world's zoom
    t.world->ViewerKeys(both);         // both keys act in one update
    EXPECT_FLOAT_EQ(gViewZoom, 1.0f);
    for (int i = 0; i < 5; i++) t.world->ViewerKeys(zoomIn);
    EXPECT_FLOAT_EQ(gViewZoom, 1.3f);  // clamped
    t.world->mPauseCount = 1;
    t.world->ViewerKeys(zoomOut);
    EXPECT_FLOAT_EQ(gViewZoom, 1.3f);  // a paused world takes no viewer keys
    t.world->mPauseCount = 0;
}

}  // namespace
