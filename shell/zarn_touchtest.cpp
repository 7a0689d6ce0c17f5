// The touch test (see zarn_touchtest.h).
#include "levels/level_loading.h"
#include "shell/zarn_touchtest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/zarn_app.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_shell_links.h"

namespace
{

// The touch ids the script uses.
constexpr int kPadTouch = 100;
constexpr int kButtonTouch = 101;
constexpr int kPinchLeft = 102;
constexpr int kPinchRight = 103;

// The world's touch buttons.
constexpr int kPadButton = 0;
constexpr int kJumpButton = 1;
constexpr int kShootButton = 2;

enum class Touch
{
    kStart,
    kMove,
    kEnd
};

// Hands one scripted touch to the world's own handler. The handlers take coordinates only, so the
// touch id goes into the application's mCurrentTouchID before the call.
void Send(World& world, int id, Touch what, float x, float y)
{
    if (gAppPtr) gAppPtr->mCurrentTouchID = id;
    int ix = static_cast<int>(x);
    int iy = static_cast<int>(y);
    switch (what)
    {
    case Touch::kStart: world.TouchStart(ix, iy); break;
    case Touch::kMove: world.TouchMove(ix, iy); break;
    case Touch::kEnd: world.TouchEnd(ix, iy); break;
    }
}

ZarnPoint Centre(ZarnRect r)
{
    return ZarnPoint(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
}

}  // namespace

void StartTouchTest()
{
    // An empty value still counts as set, since getenv returns null only for a missing variable.
    if (!std::getenv("VZD_TOUCHTEST")) return;
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(new TouchTest());
}

// Start and end go out within one update, so the world is not updated between them.
void TouchTest::Tap(int id)
{
    World* world = gWorld;
    if (!world) return;
    ZarnPoint c = Centre(world->touchButtons.GetButtonRect(id));
    Send(*world, kButtonTouch, Touch::kStart, c.x, c.y);
    Send(*world, kButtonTouch, Touch::kEnd, c.x, c.y);
}

// A state machine on step: -1000 prepares the application, -30 to -1 is a pause in which the level
// is built, 0 to 519 plays the touches, and 520 to 530 goes idle and ends the process.
void TouchTest::Update()
{
    MyApp* app = TheApp();
    if (!app || !app->mLoadComplete) return;
    // frame counts only updates after loading is complete: the first 29 pass and the 30th starts
    // the script.
    if (++frame < 30) return;
    if (step == -1000)
    {
        app->mTouchControls = true;
        app->mUseJoypad = true;
        app->GoIdle();
        // Counting up from -30, step reaches -10 after 20 more updates; the level is built then,
        // ten updates before step 0.
        step = -30;
        return;
    }
    if (step < 0)
    {
        step++;
        if (step == -10)
        {
            char const* level = std::getenv("VZD_TOUCHTEST_LEVEL");
            String path(level && level[0] ? level : "data://NOVICELEVEL.wumble");
            Game* game = new Game();
            game->levelPath = path;
            game->saveName = String("touchtest.sav");
            World* world = new World();
            game->AddCPU(world);
            LoadLevelInto(*world, path, true);
            app->AddCPU(game);
        }
        return;
    }
    if (step < 520)
    {
        World* world = gWorld;
        // Without a world step does not advance, so the script waits here instead of skipping
        // touches.
        if (!world) return;
        ZarnPoint pad = Centre(world->touchButtons.GetButtonRect(kPadButton));
        float cx = pad.x;
        float cy = pad.y;
        float w = 0.0f;
        if (gGraphicsPtr)
            w = static_cast<float>(gGraphicsPtr->GetPageWidth()) -
                gGraphicsPtr->GetReservedMargins().x;
        switch (step)
        {
        case 10:
        case 400: Send(*world, kPadTouch, Touch::kStart, cx + 40, cy); break;
        case 60:
        case 100:
        case 140: Tap(kJumpButton); break;
        // The pad finger lifts on the right and lands on the left in the same update. The lift
        // uses cx + 40 because the finger has not moved since its start at step 10.
        case 160:
            Send(*world, kPadTouch, Touch::kEnd, cx + 40, cy);
            Send(*world, kPadTouch, Touch::kStart, cx - 40, cy);
            break;
        case 220: Send(*world, kPadTouch, Touch::kEnd, cx - 40, cy); break;
        case 230:
        case 260:
        {
            ZarnPoint shoot = Centre(world->touchButtons.GetButtonRect(kShootButton));
            Send(*world, kButtonTouch, step == 230 ? Touch::kStart : Touch::kEnd, shoot.x, shoot.y);
            break;
        }
        case 300:
            Send(*world, kPinchLeft, Touch::kStart, 0.25f * w, 60);
            Send(*world, kPinchRight, Touch::kStart, 0.75f * w, 60);
            break;
        case 330:
            Send(*world, kPinchLeft, Touch::kEnd, 0.25f * w, 60);
            Send(*world, kPinchRight, Touch::kEnd, 0.75f * w, 60);
            break;
        case 500: Send(*world, kPadTouch, Touch::kEnd, cx + 40, cy); break;
        default:
            if (step > 300 && step < 330)
            {
                // How far each finger has moved outwards: 4 units at step 301, 56 at 314, a peak
                // of 60 at 315, then back to 4 at 329, so the lift at 330 is where the pinch
                // began.
                float spread = step <= 314 ? 4.0f * (step - 300) : 4.0f * (330 - step);
                Send(*world, kPinchLeft, Touch::kMove, 0.25f * w - spread, 60);
                Send(*world, kPinchRight, Touch::kMove, 0.75f * w + spread, 60);
            }
            break;
        }
        step++;
        return;
    }
    if (step == 520) app->GoIdle();
    if (step == 530)
    {
        String name = ShellReplay().LastFinishedRecording();
        std::printf("TOUCHTEST recorded %s/%s\n", ShellReplay().RecordingsFolder().c(), name.c());
        // _exit does not flush stdio buffers, so without this the line could be lost when stdout
        // is a pipe or a file.
        std::fflush(stdout);
        _exit(name.Len() > 0 ? 0 : 1);
    }
    step++;
}
