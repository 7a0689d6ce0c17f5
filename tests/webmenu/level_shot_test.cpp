// The level under the page's pause screen, and the picture of the level the page can ask for
// ("issue.level"), drawn off screen, on a real OpenGL context: the world itself, also on the
// frame after a win, when the world's flash is at its whitest. Runs only inside the CTest's own
// Xvfb (BRINDLEMARK_XVFB); the picture is written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_graphics.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
constexpr int kWindowW = 640;
constexpr int kWindowH = 320;

class LevelShotXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        testhome::Enter();
        OS_Core::InstallEngineLink();
        ResetWebMenuForTests();
        InstallWebMenuHost(&host);
        InstallWebMenuGame(&game);
        InstallWebMenuOnlineLink(&online);
        world = std::make_unique<gametest::TextWorld>(std::vector<std::string>{
            "##########",
            "#R.......#",
            "##########",
        });
        game.world = world->world;
        OpenTestWindow(kWindowW, kWindowH, true);
        gMath.Go();
        graphics = std::make_unique<Graphics>(nullptr, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        graphics->SetPageSize(kWindowW, kWindowH);
        gLevelShot.clear();
        gLevelShotWidth = 0;
    }
    void TearDown() override
    {
        if (!graphics) return;
        gGraphicsPtr = previous;
        graphics.reset();
        CloseTestWindow();
        world.reset();
        gLevelShot.clear();
        ResetWebMenuForTests();
        InstallWebMenuHost(nullptr);
        InstallWebMenuGame(nullptr);
        InstallWebMenuOnlineLink(nullptr);
    }
    // The share of the picture's pixels (sampled) that are plain white.
    static double WhiteShare()
    {
        size_t pixels = gLevelShot.size() / 4, white = 0, samples = 0;
        for (size_t p = 0; p < pixels; p += 7, ++samples)
        {
            auto const* px = reinterpret_cast<unsigned char const*>(gLevelShot.data()) + p * 4;
            if (px[0] > 240 && px[1] > 240 && px[2] > 240) ++white;
        }
        return samples ? double(white) / double(samples) : 1.0;
    }
    static void Keep(char const* name)
    {
        char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
        if (!folder || gLevelShot.empty()) return;
        mkdir(folder, 0755);
        Graphics_Core::SaveImage_PNG((std::string(folder) + "/" + name).c_str(),
                                     reinterpret_cast<unsigned char const*>(gLevelShot.data()),
                                     gLevelShotWidth, 320);
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
    std::unique_ptr<gametest::TextWorld> world;
    MemorySettings settings;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};

// The pause shows the game's own picture of the standing level, from its first frame on: the
// world without its HUD, dimmed, under the page. No second drawing of the level is made for it.
// (First in the file: it reads the window, whose viewport a render target of an earlier test
// of the process leaves behind.)
TEST_F(LevelShotXvfbTest, APauseDimsTheStandingLevelAndDrawsItNoSecondTime)
{
    auto frame = [&] {
        graphics->BeginRender();
        graphics->Clear(0.5f, 0.5f, 0.5f, 1.0f);
        world->app.Render();
        graphics->EndRender();
        std::vector<unsigned char> pixels = ReadBack(kWindowW, kWindowH);
        double sum = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 13)
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum;
    };
    world->world->fade = 0.0f;
    gWebMenuState = MenuState::kPlaying;
    world->Tick();
    double playing = frame();
    WebMenuPause();
    world->Tick();
    double paused = frame();
    EXPECT_EQ(gWebMenuState, MenuState::kPaused);
    EXPECT_TRUE(gLevelShot.empty()) << "the level was drawn a second time for the pause";
    EXPECT_LT(paused, playing * 0.6) << "the standing level is not dimmed";
    // Resumed: the dimming goes at the next update.
    gWebMenuState = MenuState::kPlaying;
    world->world->Pause(false);
    world->Tick();
    world->Tick();
    EXPECT_GT(frame(), playing * 0.9);
}

TEST_F(LevelShotXvfbTest, AWonLevelsPictureShowsTheWorldNotItsFlash)
{
    World& w = *world->world;
    w.fade = 0.0f;
    WebMenuTakeLevelShot();
    std::string plain = gLevelShot;
    w.won = true;
    w.flash = 1.0f;
    WebMenuTakeLevelShot();
    Keep("level_shot_won.png");
    ASSERT_EQ(gLevelShotWidth, kWindowW);
    ASSERT_EQ(gLevelShot.size(), size_t(kWindowW) * 320 * 4);
    EXPECT_LT(WhiteShare(), 0.5) << "the world is covered in white";
    EXPECT_TRUE(gLevelShot == plain) << "the picture differs from the world without its flash";
    // The flash is the world's own and goes on after the picture.
    EXPECT_EQ(w.flash, 1.0f);
}

}  // namespace
