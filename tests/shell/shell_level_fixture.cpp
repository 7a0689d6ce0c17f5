/*
 * Runs a MyApp through scripted updates, keys and touches, on a level built from text rows. Key
 * and Tap edit one process-wide set of held keys, which the inject link writes into the key array
 * it is handed, while touches go straight to the application as messages. Console lines reach the
 * running test through a file-level pointer, because the sink is a lambda without captures. SetUp
 * has to run before the other helpers, and TearDown detaches these hooks again, since they outlast
 * a single test.
 */
#include "shell_level_fixture.h"

#include "app/zarn_input.h"
#include "engine/zarn_console.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "platform/os_core.h"
#include "ui/ui_test_support.h"

namespace
{

class HeldKeys : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override
    {
        // Only presses are added: entries of keys outside the set stay as the caller passed them.
        // A code is used directly as an index, so it has to lie within the array.
        for (int code : HeldShellKeys()) keys[code] = 1;
    }
};

HeldKeys gHeldKeys;

void DrainMessages()
{
    OS_Core::OS_MessageData message;
    // An empty queue ends here; otherwise the loop fetches and discards messages until none is
    // left.
    if (!OS_Core::GetFirstOSMessage(&message)) return;
    while (OS_Core::GetNextOSMessage(&message))
    {
    }
}

std::vector<std::string>* gConsoleLines = nullptr;

}  // namespace

std::set<int>& HeldShellKeys()
{
    // Built at the first call and shared by every test in the process, which is why SetUp and
    // TearDown both clear it.
    static std::set<int> held;
    return held;
}

void ShellLevelTest::SetUp()
{
    // Goes first because it creates the app and the recorder that the lines below use.
    ShellAppTest::SetUp();
    ResetGameGlobals();
    platformLink = new HeadlessPlatform;
    graphicsLink = new uitest::ForwardGraphics(recorded->g);
    app->SetPlatformLink(platformLink);
    app->SetGraphicsLink(graphicsLink);
    recorded->g.SetPageSize(569, 320);
    app->Resize(0, 0, 569, 320);
    DrainMessages();
    HeldShellKeys().clear();
    app->mInputService.Go();
    app->mInputService.SetKeyInjectLink(&gHeldKeys);
    app->mLoadComplete = true;
    gConsoleLines = &console;
    gConsoleSink = [](char const* line) {
        if (gConsoleLines) gConsoleLines->push_back(line);
    };
}

void ShellLevelTest::TearDown()
{
    // Detached before the screens are deleted, so lines printed by their destructors are not
    // collected.
    gConsoleSink = nullptr;
    gConsoleLines = nullptr;
    delete app->mChildren;
    app->mChildren = nullptr;
    app->mInputService.SetKeyInjectLink(nullptr);
    app->mInputService.Stop();
    DrainMessages();
    HeldShellKeys().clear();
    app->SetPlatformLink(nullptr);
    app->SetGraphicsLink(nullptr);
    ResetGameGlobals();
    ShellAppTest::TearDown();
    // The links go last, after the application has let go of them and has itself been destroyed.
    delete platformLink;
    delete graphicsLink;
}

Game* ShellLevelTest::MakeLevel(std::vector<std::string> const& rows, int physicsVersion)
{
    Game* game = new Game();
    app->AddCPU(game);
    int h = static_cast<int>(rows.size());
    // The first row sets the width for all, so no later row may be shorter; {"#####", "#.R.#",
    // "#####"} gives a 5 by 3 grid, and no rows give 0 by 0.
    int w = h ? static_cast<int>(rows[0].size()) : 0;
    world = new World;
    world->physicsVersion = physicsVersion;
    world->InitializeGrid(w, h);
    for (int row = 0; row < h; row++)
    {
        for (int col = 0; col < w; col++)
        {
            char c = rows[row][col];
            int code = c == '#' ? 1 : c == '~' ? 2 : 0;
            *world->GetGridPtr(col, row) = static_cast<uint32_t>(code);
            // Walls and goo are remembered by their own code and empty cells as 99, so "#.~" is
            // stored as 1, 99, 2.
            if (uint8_t* seen = world->GetMapPtr(col, row))
                *seen = code ? static_cast<uint8_t>(code) : 99;
            // Rows are read from the top, and only the first R makes a robot; a later one is just
            // an empty cell.
            if (c == 'R' && !robot)
            {
                robot = new Robot;
                robot->position = world->GridToWorld(col, row);
                // Converted back from the position, so that cell and position agree.
                robot->cell = World::WorldToGrid(robot->position);
                world->objects.Add(robot);
                world->robot = robot;
                world->camera = robot->position;
            }
        }
    }
    game->AddCPU(world);
    return game;
}

void ShellLevelTest::Step(int n)
{
    for (int i = 0; i < n; i++) app->ThrottleUpdate();
}

void ShellLevelTest::Key(int code, bool down)
{
    if (down)
        HeldShellKeys().insert(code);
    else
        HeldShellKeys().erase(code);
}

void ShellLevelTest::Tap(int code)
{
    // The input service is updated after the tree: a key held from now on is read at the end
    // of this update and seen pressed by the screens in the next one.
    Key(code, true);
    Step(2);
    Key(code, false);
    // This update runs with the key up, so a following Tap of the same key counts as a new press.
    Step();
}

void ShellLevelTest::Press(int x, int y)
{
    // The move puts the pointer at the spot before the touch starts there.
    app->System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, -1, nullptr);
    app->System_ProcessMessage(OS_Core::kTouchStart, -1, x, y, -1, nullptr);
}

void ShellLevelTest::Move(int x, int y)
{
    app->System_ProcessMessage(OS_Core::kTouchMove, -1, x, y, -1, nullptr);
}

void ShellLevelTest::Release(int x, int y)
{
    app->System_ProcessMessage(OS_Core::kTouchEnd, -1, x, y, -1, nullptr);
}
