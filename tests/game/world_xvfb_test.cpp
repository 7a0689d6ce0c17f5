// The world in a real application: the platform's window and OpenGL context, the engine's
// Graphics, the application's own loop passes. The world ticks as a CPU of the tree, draws its
// objects through Graphics, and a frame of it read back from a render target shows them. Runs
// only in the CTest that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/platform_test_display.h"

namespace
{

constexpr int kWorldXvfbWidth = 320;
constexpr int kWorldXvfbHeight = 240;

// A 20 x 20 red square at its position in the world.
class RedSquare : public Player
{
public:
    void Draw() override
    {
        Graphics& g = *gGraphicsPtr;
        g.SetColor(1, 0, 0, 1);
        g.FillRect(position.x - 10, position.y - 10, 20, 20);
        g.SetColor(1, 1, 1, 1);
        draws++;
    }
    bool CanDraw() override { return true; }
    int draws = 0;
};

class WorldXvfbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kWorldXvfbWidth, kWorldXvfbHeight, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        gMath.Go();
        ResetGameGlobals();
        gPhysicsVersionOverride = 2;
        app = std::make_unique<App>();
        Graphics& g = InstallGraphics(app.get());
        g.SetPageSize(kWorldXvfbWidth, kWorldXvfbHeight);
        app->Resize(0, 0, kWorldXvfbWidth, kWorldXvfbHeight);
        app->mUpdatesPerSecond = 50.0f;
        world = new World;
        world->InitializeGrid(8, 6);
        for (int col = 0; col < 8; col++) world->SetGrid(col, 5, 1);
        Robot* robot = new Robot;
        robot->position = world->GridToWorld(2, 4);
        world->robot = robot;
        world->camera = robot->position;
        world->objects.Add(robot);
        square = new RedSquare;
        square->position = ZarnPoint(100, 100);
        world->objects.Add(square);
        app->AddCPU(world);
    }
    void TearDown() override
    {
        if (!app) return;
        app->RemoveCPU(world);
        delete world;
        app->mBackgroundObjects.Free();
        app.reset();
        ResetGameGlobals();
    }

    std::unique_ptr<App> app;
    World* world = nullptr;
    RedSquare* square = nullptr;
};

TEST_F(WorldXvfbTest, TicksInTheTreeAndDrawsItsObjectsOnTheRealContext)
{
    for (int i = 0; i < 100; i++) app->ThrottleUpdate();
    EXPECT_EQ(world->updateCount, 100);
    EXPECT_EQ(world->tick, 100);
    for (int i = 0; i < 3; i++) app->ThrottleDraw();
    EXPECT_EQ(square->draws, 3);

    // One frame of the tree into a render target, read back.
    Graphics& g = *gGraphicsPtr;
    g.BeginRender();
    RenderToSprite target;
    target.Go(kWorldXvfbWidth, kWorldXvfbHeight, true, true);
    ASSERT_TRUE(target.mLoaded);
    target.GoLive(true);
    g.RenderTo(target);
    g.Clear(0, 0, 0, 1);
    app->Render();
    unsigned char* pixels = g.GetRenderToPixels();
    ASSERT_NE(pixels, nullptr);
    std::vector<unsigned char> frame(pixels,
                                     pixels + size_t(kWorldXvfbWidth) * kWorldXvfbHeight * 4);
    g.RenderTo();
    g.EndRender();
    auto red = [&](int x, int y) {
        // Render targets may come back bottom row first; look at both rows.
        unsigned char const* a = &frame[(size_t(y) * kWorldXvfbWidth + x) * 4];
        unsigned char const* b =
            &frame[(size_t(kWorldXvfbHeight - 1 - y) * kWorldXvfbWidth + x) * 4];
        return (a[0] > 200 && a[1] < 50) || (b[0] > 200 && b[1] < 50);
    };
    // The camera rests on the robot at (100, 180), drawn at the middle of the 320-wide page and
    // 160 down: the square at (100, 100) lands at (160, 80).
    EXPECT_TRUE(red(160, 80));
    EXPECT_FALSE(red(100, 100));
    EXPECT_EQ(square->draws, 4);
}

}  // namespace
