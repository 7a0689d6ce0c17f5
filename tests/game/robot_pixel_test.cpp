// The robot drawn in every pose from the play sheet the build made, on a real OpenGL 3.2 core
// context: each pose into its own cell of a render target, read back; every pose but the dead one
// leaves ink, and the whole sheet of poses is written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS. Runs only in the CTest that wraps the test program in xvfb-run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/graphics_core.h"
#include "platform/os_paths.h"
#include "platform/platform_test_display.h"

namespace
{

// Checks that each robot state puts something on screen, using real sprites and a real context.
// The fixture opens one window for the suite, then for each test builds the app and graphics and
// swaps the global graphics pointer, which its teardown puts back. The test walks a table of
// poses, drawing a fresh robot per entry into a grid cell of an offscreen target. It then copies
// the pixels and counts, cell by cell, those that differ from the clear colour.
constexpr int kCell = 80;
constexpr int kColumns = 8;
// 8 columns by 3 rows give 24 cells, exactly as many as there are poses, so one more pose needs
// another row here.
constexpr int kRobotPixelRows = 3;
constexpr int kWidth = kCell * kColumns;
constexpr int kHeight = kCell * kRobotPixelRows;

struct Pose
{
    char const* name;
    // Applied after the robot has been placed and turned left, so a pose may shift its position or
    // override its facing.
    std::function<void(Robot&)> set;
    bool wholeRobot = false;  // Draw (blink and glows) rather than DrawBot
};

class RobotPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (HaveTestDisplay()) OpenTestWindow(kWidth, kHeight, false);
    }
    static void TearDownTestSuite() { CloseTestWindow(); }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so nothing below is created and graphics stays null.
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        images = std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/";
        if (access((images + "Play.bundle").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the art_sheets target)";
        gMath.Go();
        ResetGameGlobals();
        Common::PushAlias("images://", images.c_str());
        app = std::make_unique<App>();
        graphics = std::make_unique<Graphics>(nullptr, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        graphics->SetPageSize(kWidth, kHeight);
        graphics->BeginRender();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp; the global pointer was not swapped and the
        // alias not pushed then, so there is nothing to undo.
        if (!graphics) return;
        graphics->EndRender();
        gGraphicsPtr = previous;
        Common::PopAlias("images://");
    }

    std::string images;
    // Declared before graphics, which is given its address, and so destroyed after it.
    GraphicsSettingsLink settings;
    std::unique_ptr<App> app;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};

TEST_F(RobotPixelTest, EveryPoseDrawsFromThePlaySheet)
{
    Bundle_Play play;
    play.Load();
    ASSERT_GT(play.mPages.Size(), 0);
    // The poses that capture by reference call this lambda later, in the draw loop, so it must
    // stay in scope as long as the table.
    auto helmet = [](Robot& r) { r.apps[Robot::kAppHelmet] = true; };
    std::vector<Pose> const poses = {
        {"standing", [](Robot&) {}},
        {"standing, helmet", helmet},
        {"shooting", [](Robot& r) { r.gunTimer = 180; }},
        {"shooting, helmet",
         [&](Robot& r) {
             helmet(r);
             r.gunTimer = 150;
             r.glowAngles[1] = 90;
         }},
        {"jumping", [](Robot& r) { r.jumped = true; }},
        {"jumping, helmet",
         [&](Robot& r) {
             helmet(r);
             r.jumped = true;
         }},
        {"jumping, shooting",
         [](Robot& r) {
             r.jumped = true;
             r.gunTimer = 165;
         }},
        {"jumping, shooting, helmet",
         [&](Robot& r) {
             helmet(r);
             r.jumped = true;
             // Asks for the shot through shootRequest and leaves gunTimer alone, unlike the other
             // shooting poses.
             r.shootRequest = true;
         }},
        {"walking",
         [](Robot& r) {
             r.walking = true;
             r.wheelAngle = 90;
         }},
        {"walking, helmet",
         [&](Robot& r) {
             helmet(r);
             r.walking = true;
             r.wheelAngle = 200;
         }},
        {"walking, shooting",
         [](Robot& r) {
             r.walking = true;
             r.gunTimer = 120;
         }},
        {"pushing 0",
         [](Robot& r) {
             r.walking = true;
             r.pushedCrate = reinterpret_cast<Crate*>(&r);
             r.position.x += 0.0f;
         }},
        {"pushing 1",
         [](Robot& r) {
             r.walking = true;
             r.pushedCrate = reinterpret_cast<Crate*>(&r);
             r.position.x += 3.0f;
         }},
        {"pushing 2",
         [](Robot& r) {
             r.walking = true;
             r.pushedCrate = reinterpret_cast<Crate*>(&r);
             r.position.x += 6.0f;
         }},
        {"gliding", [](Robot& r) { r.walkSpeed = 8.0f; }},
        {"rocketing",
         [](Robot& r) {
             r.walkSpeed = 15.0f;
             r.rocketTicks = 100;
         }},
        {"rocketing, helmet",
         [&](Robot& r) {
             helmet(r);
             r.walkSpeed = 15.0f;
             r.rocketTicks = 100;
         }},
        {"rocketing up", [](Robot& r) { r.rocketUpTicks = 100; }},
        {"rocketing up, helmet",
         [&](Robot& r) {
             helmet(r);
             r.rocketUpTicks = 100;
         }},
        {"facing right",
         [](Robot& r) {
             r.facing = 1.0f;
             r.walking = true;
         }},
        {"safety blink", [](Robot& r) { r.safetyTicks = 50; }, true},
        {"burning",
         [](Robot& r) {
             r.burn = 0.8f;
             r.verticalSpeed = 90;
         },
         true},
        {"old save's glow", [](Robot& r) { r.glow = 1.0f; }, true},
        {"dead", [](Robot& r) { r.respawnTicks = 20; }, true},
    };
    // A 25th pose would land in row 3, below the target, and its ink count would read past the end
    // of the frame.
    ASSERT_LE(poses.size(), size_t(kColumns * kRobotPixelRows));

    Graphics& g = *graphics;
    RenderToSprite target;
    target.Go(kWidth, kHeight, true, true);
    ASSERT_TRUE(target.mLoaded);
    target.GoLive(true);
    g.RenderTo(target);
    // The ink count compares against this colour in bytes: 0.16, 0.2 and 0.3 times 255 are about
    // 41, 51 and 77. Change both together.
    g.Clear(0.16f, 0.2f, 0.3f, 1.0f);
    for (size_t i = 0; i < poses.size(); i++)
    {
        Robot robot;
        robot.facing = -1.0f;
        // The cell's centre, 6 units lower: pose 9 is column 1, row 1, so it stands at (120, 126).
        robot.position = ZarnPoint(kCell * (static_cast<float>(i % kColumns) + 0.5f),
                                   kCell * (static_cast<float>(i / kColumns) + 0.5f) + 6.0f);
        poses[i].set(robot);
        if (poses[i].wholeRobot)
            robot.Draw();
        else
            robot.DrawBot();
        // The pushing poses set this to a non-null value that is no real crate; it is cleared
        // before the robot is destroyed.
        robot.pushedCrate = nullptr;
    }
    unsigned char* pixels = g.GetRenderToPixels();
    ASSERT_NE(pixels, nullptr);
    // Four bytes a pixel, 640 x 240 x 4 = 614400 in all, copied so that the checks do not depend
    // on the returned buffer once the target is released.
    std::vector<unsigned char> frame(pixels, pixels + size_t(kWidth) * kHeight * 4);
    g.RenderTo();

    // The target reads back top row first.
    std::vector<unsigned char> const& upright = frame;
    char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS");
    // Written before the ink checks, so the picture is there to look at when one fails. An unset
    // or empty variable writes none.
    if (folder && *folder)
    {
        // Makes only the last folder of the path; when it already exists the call fails and the
        // image is still written.
        mkdir(folder, 0755);
        std::string path = std::string(folder) + "/robot_poses.png";
        Graphics_Core::SaveImage_PNG(path.c_str(), upright.data(), kWidth, kHeight);
    }

    // Counts one cell's pixels whose summed red, green and blue differences exceed 30, which
    // ignores small rounding in the background. Pose 9 starts at pixel (80, 80), byte (80 * 640 +
    // 80) * 4 = 205120.
    auto ink = [&](size_t i) {
        int x0 = static_cast<int>(i % kColumns) * kCell;
        int y0 = static_cast<int>(i / kColumns) * kCell;
        int count = 0;
        for (int y = y0; y < y0 + kCell; y++)
            for (int x = x0; x < x0 + kCell; x++)
            {
                unsigned char const* p = &upright[(size_t(y) * kWidth + x) * 4];
                // Anything that is not the background.
                if (std::abs(p[0] - 41) + std::abs(p[1] - 51) + std::abs(p[2] - 77) > 30) count++;
            }
        return count;
    };
    for (size_t i = 0; i < poses.size(); i++)
    {
        // Chosen by name, so renaming this pose would make it expect ink. Its cell must be wholly
        // empty, which also catches a neighbouring pose spilling into it; the others need more
        // than 200 of 6400 pixels.
        if (std::string(poses[i].name) == "dead")
            EXPECT_EQ(ink(i), 0) << poses[i].name;
        else
            EXPECT_GT(ink(i), 200) << poses[i].name;
    }
}

}  // namespace
