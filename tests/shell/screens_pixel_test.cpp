// The screens of a running level drawn on a real OpenGL 3.2 core context with the sheets the
// build made: the pause menu over a level made from text, its map view and the level-won
// overlay; the title box and the notice banner over it. Each frame is read back, checked and
// written as a PNG into the folder named by BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest
// that wraps the test program in xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "levels/game_session.h"
#include "levels/levels_links.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "shell/pixel_frame.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_popup.h"
#include "shell/zarn_titlebox.h"
#include "shell/zarn_wipe.h"
#include "shell/zarn_wonoverlay.h"
#include "ui/ui_test_support.h"

namespace
{

constexpr int kScreensWidth = 569;
constexpr int kScreensHeight = 320;

class ScreensPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(800, 600, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        std::string play = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/Play.bundle";
        if (access(play.c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the game_data target)";
        testhome::Enter();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        OS_Credentials::ResetForTesting();
        OS_Core::SetPackageFolder(BRINDLEMARK_PACKAGE_DIR);
        gMath.Go();
        gRandom.Seed(42);
        ResetGameGlobals();
        // The level layer's link, as the program's composition root installs it.
        InstallLevelsLinks();
        app = std::make_unique<MyApp>();
        ASSERT_NE(gGraphicsPtr, nullptr);
        app->SetPlatformLink(&platform);
        gGraphicsPtr->SetPageSize(kScreensWidth, kScreensHeight);
        app->Resize(0, 0, kScreensWidth, kScreensHeight);
        app->mBundlePlay.Load();
        app->mBundleTiles.Load();
        ASSERT_GT(app->mBundlePlay.mPages.Size(), 0) << "the Play sheet did not load";
        app->mLoadComplete = true;
        MakeLevel();
    }
    void TearDown() override
    {
        if (!app) return;
        delete app->mChildren;
        app->mChildren = nullptr;
        app->mBackgroundObjects.Free();
        app->SetPlatformLink(nullptr);
        app.reset();
        ResetGameGlobals();
    }

    // A level of walls, goo and open space with the robot near the middle; the robot has seen
    // every cell, and holds hearts, crystals, a keycard and some coins.
    void MakeLevel()
    {
        char const* rows[] = {
            "################################################",
            "#..............#.........~~~~~.................#",
            "#..............#...............................#",
            "#....######....#......#####..........####......#",
            "#..............###....#...#....................#",
            "#.........R...........#...#.......~~~~~........#",
            "#######.......#########...######...........#####",
            "#.....#.......#...........................#....#",
            "#.....#.......#...~~~~~~..................#....#",
            "################################################",
        };
        Game* game = new Game();
        app->AddCPU(game);
        world = new World;
        int h = 10;
        int w = 48;
        world->physicsVersion = 2;
        world->InitializeGrid(w, h);
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++)
            {
                char ch = rows[r][c];
                int code = ch == '#' ? 1 : ch == '~' ? 2 : 0;
                *world->GetGridPtr(c, r) = static_cast<uint32_t>(code);
                *world->GetMapPtr(c, r) = code ? static_cast<uint8_t>(code) : 99;
                if (ch == 'R')
                {
                    robot = new Robot;
                    robot->position = world->GridToWorld(c, r);
                    robot->cell = World::WorldToGrid(robot->position);
                    world->objects.Add(robot);
                    world->robot = robot;
                    world->camera = robot->position;
                }
            }
        // Marks: the goal and a keycard pickup.
        world->markers[world->CellIndex(44, 7)] = 1;
        world->markers[world->CellIndex(30, 2)] = 10;
        robot->maxHearts = 3;
        robot->crystals = 4;
        robot->apps[Robot::kAppRedKeycard] = true;
        world->coinsTaken = 3;
        world->coinsTotal = 12;
        game->AddCPU(world);
    }

    std::vector<unsigned char> Frame(char const* name)
    {
        return RenderAppFrame(*app, kScreensWidth, kScreensHeight, 0.2f, 0.3f, 0.45f, name);
    }
    // Pixels that differ from the given colour by more than a few steps.
    static int CountNot(std::vector<unsigned char> const& p, int r, int g, int b)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < p.size(); i += 4)
            n += std::abs(p[i] - r) > 6 || std::abs(p[i + 1] - g) > 6 || std::abs(p[i + 2] - b) > 6;
        return n;
    }
    void Step(int n)
    {
        for (int i = 0; i < n; i++) app->ThrottleUpdate();
    }

    HeadlessPlatform platform;
    std::unique_ptr<MyApp> app;
    World* world = nullptr;
    Robot* robot = nullptr;
};

TEST_F(ScreensPixelTest, PauseMenuMapViewAndWonOverlay)
{
    Step(2);
    std::vector<unsigned char> play = Frame("play_before_pause");
    CPU* menu = GameShellMenus().OpenInGameMenu(*world, false);
    world->menuHook = menu;
    world->Pause(true);
    Step(20);
    std::vector<unsigned char> paused = Frame("pause_menu");
    ASSERT_FALSE(paused.empty());
    // The buttons and their labels stand out of the darkened level.
    EXPECT_GT(CountNot(paused, 0, 0, 0), kScreensWidth * kScreensHeight / 20);
    EXPECT_NE(paused, play);

    InGameMenu* open = static_cast<InGameMenu*>(menu);
    open->Choose(InGameMenu::kMap);
    Step(1);
    std::vector<unsigned char> map = Frame("pause_map");
    ASSERT_FALSE(map.empty());
    EXPECT_NE(map, paused);
    // The band over the top is dark green (0, 0.3, 0).
    int x = kScreensWidth - 10;
    int y = 5;
    size_t i = (size_t(y) * kScreensWidth + x) * 4;
    EXPECT_NEAR(map[i + 1], 77, 8);
    EXPECT_LT(map[i], 20);

    open->Close(-1.0f, 0);
    Step(3);
    world->Win();
    Step(40);
    std::vector<unsigned char> won = Frame("won_overlay");
    ASSERT_FALSE(won.empty());
    // Black all round the picture, the picture in the middle.
    size_t corner = (size_t(5) * kScreensWidth + 5) * 4;
    EXPECT_LT(won[corner] + won[corner + 1] + won[corner + 2], 20);
    EXPECT_GT(CountNot(won, 0, 0, 0), 2000);

    // Half-way through a wipe.
    new Transition(nullptr, nullptr);
    Step(12);
    Frame("wipe_covering");
}

TEST_F(ScreensPixelTest, TitleBoxOverTheLevel)
{
    TitleBox* box = new TitleBox;
    box->mTitle = "THE GOO CAVERNS OF THE NORTHERN REACHES";
    box->mByline = "Robo the Builder";
    box->Go([](CPU* cpu) { cpu->Kill(); });
    Step(2);
    std::vector<unsigned char> frame = Frame("title_box");
    ASSERT_EQ(frame.size(), size_t(kScreensWidth) * kScreensHeight * 4);
    // Dark blue round the card (the level is cleared away), the card and its texts inside.
    size_t corner = (size_t(5) * kScreensWidth + 5) * 4;
    EXPECT_LT(frame[corner], 10);
    EXPECT_NEAR(frame[corner + 2], 82, 3);
    EXPECT_GT(CountNot(frame, 0, 0, 82), kScreensWidth * kScreensHeight / 2);
    EXPECT_FALSE(box->IsKilled());
}

TEST_F(ScreensPixelTest, NoticeBannerHangsFromTheTopEdge)
{
    new GCPopup(String("ACHIEVEMENT"), String("You won every built-in level"));
    Step(40);
    ASSERT_NE(gShowingPopup, nullptr);
    EXPECT_TRUE(gShowingPopup->mDown);
    std::vector<unsigned char> frame = Frame("notice_banner");
    ASSERT_EQ(frame.size(), size_t(kScreensWidth) * kScreensHeight * 4);
    // The frame's gold edge hangs in the band at the top, centred on the page, and nowhere below.
    auto gold = [&](int x, int y) {
        size_t i = (size_t(y) * kScreensWidth + x) * 4;
        return frame[i] > 170 && frame[i + 1] > 130 && frame[i + 2] < 110;
    };
    int half = static_cast<int>(gShowingPopup->mWidth / 2.0f) + 20;
    int inBand = 0;
    int below = 0;
    for (int y = 0; y < kScreensHeight; y++)
        for (int x = 0; x < kScreensWidth; x++)
        {
            if (!gold(x, y)) continue;
            bool band =
                y < 75 && x >= kScreensWidth / 2 - half - 2 && x <= kScreensWidth / 2 + half + 2;
            (band ? inBand : below) += 1;
        }
    EXPECT_GT(inBand, 4 * half);
    EXPECT_LT(below, 50);
    gShowingPopup = nullptr;
}

}  // namespace
