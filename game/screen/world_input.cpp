// The play screen's input beyond the keys: the five touch buttons and their layout, the swipe
// in the middle of the screen that drags the camera's look offset, the two-finger pinch that
// zooms, the mouse wheel and the replay viewer's keys. A touch goes to the replay viewer's bar,
// the swipe, the buttons or the pinch, in that order.
#include <algorithm>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

namespace
{

// The values are also indices into centre and buttonCorners and the argument of TouchButtonCentre,
// and loops run from kButtonJump to kButtonRocketUp. They must stay consecutive, and DrawHud picks
// its sprites by the same order.
enum ButtonId
{
    kButtonPad = 0,
    kButtonJump = 1,
    kButtonShoot = 2,
    kButtonRocket = 3,
    kButtonRocketUp = 4
};

int WorldInputCurrentTouch()
{
    return gAppPtr ? gAppPtr->mCurrentTouchID : 0;
}

// The zoom the replay viewer changes: its own when set, else the world's (1 without a world).
float ViewerZoomBase()
{
    // Zero means the viewer has no zoom of its own, so its first step starts from the zoom on
    // screen. The callers clamp to at least 0.5, so a step cannot produce the unset value.
    if (gViewZoom != 0.0f) return gViewZoom;
    return gWorld ? gWorld->zoom : 1.0f;
}

}  // namespace

// Must run before PositionButtons, which moves and enables buttons by id and does nothing for an
// id that was not added. The sizes given here last, as moving changes only the corner. JUMP alone
// is one-shot; the action buttons start disabled until the robot's apps are known.
void World::AddTouchButtons()
{
    touchButtons.AddButton(kButtonPad, ZarnRect(2.0f, 252.0f, 191.0f, 66.0f), true);
    touchButtons.AddButton(kButtonJump, ZarnRect(412.0f, 253.0f, 66.0f, 65.0f), false);
    touchButtons.AddButton(kButtonShoot, ZarnRect(342.0f, 253.0f, 66.0f, 65.0f), true);
    touchButtons.AddButton(kButtonRocket, ZarnRect(272.0f, 253.0f, 66.0f, 65.0f), true);
    touchButtons.AddButton(kButtonRocketUp, ZarnRect(412.0f, 183.0f, 66.0f, 65.0f), true);
    for (int id = kButtonJump; id <= kButtonRocketUp; id++) touchButtons.EnableButton(id, false);
}

void World::PositionButtons()
{
    GameShellInputLink& shell = GameShellInput();
    float width = GameShellMenus().SafeArea().w;
    ZarnPoint centre[5];
    for (int i = 0; i < 5; i++) centre[i] = shell.TouchButtonCentre(i);
    // Action buttons that would stick out on the right move left together.
    float rightmost = 0.0f;
    for (int i = kButtonJump; i <= kButtonRocketUp; i++)
        rightmost = std::max(rightmost, centre[i].x + 33.0f);
    // The shift is zero or negative. At width 480 a centre at 460 reaches 493, so the action
    // buttons all move by -13 and keep their spacing; that centre lands on 447, exactly the limit
    // of the clamp below.
    float shift = std::min(0.0f, width - rightmost);
    touchButtons.MoveButton(
        kButtonPad, ZarnPoint(std::max(95.5f, std::min(width - 95.5f, centre[kButtonPad].x)),
                              centre[kButtonPad].y));
    for (int i = kButtonJump; i <= kButtonRocketUp; i++)
        touchButtons.MoveButton(
            i,
            ZarnPoint(std::max(33.0f, std::min(width - 33.0f, centre[i].x + shift)), centre[i].y));
    // Read back after the clamping, so the HUD draws each sprite where its button takes touches.
    for (int i = 0; i < 5; i++)
    {
        ZarnRect r = touchButtons.GetButtonRect(i);
        buttonCorners[i] = ZarnPoint(r.x, r.y);
    }
    if (robot)
    {
        touchButtons.EnableButton(kButtonJump, robot->HasApp(Robot::kAppJump));
        touchButtons.EnableButton(kButtonShoot, robot->HasApp(Robot::kAppGun));
        touchButtons.EnableButton(kButtonRocket, robot->HasApp(Robot::kAppRocket));
        touchButtons.EnableButton(kButtonRocketUp, robot->HasApp(Robot::kAppRocketUp));
    }
    shell.SetUseJoypad(true);
    touchButtons.EnableButton(kButtonPad, true);
}

// Reading consumes a JUMP press, so a second call in the same tick would miss it. The pad gives
// one direction at a time: centred at 97.5, a touch at 120 has offset 22.5 and means right, while
// an offset of exactly 0 means left.
uint32_t World::TouchActions()
{
    uint32_t mask = 0;
    ZarnPoint offset;
    if (touchButtons.IsPressed(kButtonPad, &offset))
        mask |= offset.x > 0.0f ? kActionRight : kActionLeft;
    if (touchButtons.IsPressed(kButtonJump)) mask |= kActionJump;
    if (touchButtons.IsPressed(kButtonShoot)) mask |= kActionShoot;
    if (touchButtons.IsPressed(kButtonRocket)) mask |= kActionRocket;
    if (touchButtons.IsPressed(kButtonRocketUp)) mask |= kActionRocketUp;
    return mask;
}

void World::TouchStart(int tx, int ty)
{
    GameReplayLink& replay = GameReplay();
    bool viewing = replay.ReplayViewing();
    if (viewing && replay.ReplayBarTouchStart(tx, ty)) return;
    // A completed pair is forgotten, so this touch can begin a new one in slot 0.
    if (gPinchyCount == 2) gPinchyCount = 0;
    gPinching = false;

    // The swipe square: 102 x 102 around the middle of the screen.
    float pageHeight = 0.0f;
    if (gAppPtr)
        pageHeight = static_cast<float>(gAppPtr->Graphics().PageHeight()) -
                     gAppPtr->Graphics().ReservedMarginY();
    ZarnRect square(w / 2.0f - 51.0f, pageHeight / 2.0f - 51.0f, 102.0f, 102.0f);
    if (square.ContainsPoint(static_cast<float>(tx), static_cast<float>(ty)))
    {
        gSwipeScroll = true;
        gSwipeScrollHash = WorldInputCurrentTouch();
        // A finger used for the swipe or, below, for a button must not count as half of a pinch.
        gPinchyCount = 0;
        return;
    }
    if (!viewing && touchButtons.MouseDown(tx, ty))
    {
        gPinchyCount = 0;
        return;
    }
    // The first free finger takes slot 0 and leaves the count at 1; the second takes slot 1, which
    // fixes the starting distance and begins the pinch.
    int slot = gPinchyCount < 2 ? gPinchyCount : 0;
    gPinchyHash[slot] = WorldInputCurrentTouch();
    gPinchPos[slot] = ZarnPoint(static_cast<float>(tx), static_cast<float>(ty));
    gPinchyCount = slot + 1;
    if (slot == 1)
    {
        gPinchyDistance =
            gMath.Distance(gPinchPos[0].x, gPinchPos[0].y, gPinchPos[1].x, gPinchPos[1].y);
        gPinching = true;
    }
}

void World::TouchMove(int tx, int ty)
{
    GameReplayLink& replay = GameReplay();
    bool viewing = replay.ReplayViewing();
    if (viewing && replay.ReplayBarTouchMove(tx, ty)) return;
    int touch = WorldInputCurrentTouch();
    if (gPinching)
    {
        for (int i = 0; i < 2; i++)
            if (gPinchyHash[i] == touch)
                gPinchPos[i] = ZarnPoint(static_cast<float>(tx), static_cast<float>(ty));
        float d = gMath.Distance(gPinchPos[0].x, gPinchPos[0].y, gPinchPos[1].x, gPinchPos[1].y);
        // Spreading from 100 to 150 units gives 0.05, which the viewer triples: a zoom of 1.0
        // becomes 1.15. Storing the distance afterwards makes each move count only the change
        // since the last one.
        float delta = (d - gPinchyDistance) * 0.001f;
        if (viewing)
            gViewZoom = std::clamp(ViewerZoomBase() + 3.0f * delta, 0.5f, 1.3f);
        else
            ZoomPlay(delta);
        gPinchyDistance = d;
        return;
    }
    if (gSwipeScroll && gSwipeScrollHash == touch)
    {
        // The offset follows the finger's distance from the middle, so 40 units to the right gives
        // 50. Only the start has to lie in the square; the finger may then leave it and push the
        // view further.
        lookOffset = ZarnPoint((static_cast<float>(tx) - w / 2.0f) * 1.25f,
                               (static_cast<float>(ty) - 160.0f) * 1.25f);
        return;
    }
    if (!viewing) touchButtons.MouseMove(tx, ty);
}

void World::TouchEnd(int tx, int ty)
{
    GameReplayLink& replay = GameReplay();
    bool viewing = replay.ReplayViewing();
    if (viewing) replay.ReplayBarTouchEnd(tx, ty);
    if (gPinching)
    {
        // The pinch ends with the second lift: the first takes the count from 2 to 1 and keeps
        // gPinching, the next finds 1 and clears it.
        int was = gPinchyCount;
        gPinchyCount = std::max(0, gPinchyCount - 1);
        if (was < 2) gPinching = false;
        return;
    }
    // Otherwise a single finger already lifted would pair with the next touch. The look offset
    // keeps its last value here.
    gPinchyCount = 0;
    gSwipeScroll = false;
    if (!viewing) touchButtons.MouseUp(tx, ty);
}

void World::Spin(int direction)
{
    if (!GameReplay().ReplayViewing()) return;
    gViewZoom = std::clamp(ViewerZoomBase() + (direction > 0 ? 0.1f : -0.1f), 0.5f, 1.3f);
}

// Unlike Spin, this does not check that a replay is being viewed. Menu wins over map, and either
// one skips the zoom keys. Both zoom keys together cancel out, except at the upper limit, where
// 1.3 stays 1.3 and then drops to 1.2.
void World::ViewerKeys(TickInput const& input)
{
    if (menuHook || mPauseCount > 0) return;
    if (input.menu)
    {
        BackPressed();  // what the back button's notification does, also without the button
        return;
    }
    if (input.map)
    {
        OpenMap();
        return;
    }
    if (input.zoomIn) gViewZoom = std::clamp(ViewerZoomBase() + 0.1f, 0.5f, 1.3f);
    if (input.zoomOut) gViewZoom = std::clamp(ViewerZoomBase() - 0.1f, 0.5f, 1.3f);
}

// Goes straight to the buttons, past the replay bar, the swipe square and the pinch. As MouseDown
// ignores the slide lock, JUMP can be pressed again within 15 updates.
void World::MouseDoubleClick(int tx, int ty, int)
{
    touchButtons.MouseDown(tx, ty);
}
