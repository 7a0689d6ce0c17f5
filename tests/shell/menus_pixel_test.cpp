// The shell's menus drawn on a real OpenGL 3.2 core context with the sheets the build made:
// the control picker, both pages of the settings dialog, a message box and the touch-controls
// editor. Each frame is read back from a render target, checked and written as a PNG into the
// folder named by BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest that wraps the test
// program in xvfb-run (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "levels/levels_links.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_display.h"
#include "platform/platform_test_home.h"
#include "shell/zarn_controlpicker.h"
#include "shell/zarn_messagebox.h"
#include "shell/pixel_frame.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_settingsdialog.h"
#include "shell/zarn_touchedit.h"
#include "ui/ui_test_support.h"

namespace
{

constexpr int kMenusWidth = 569;
constexpr int kMenusHeight = 320;

struct Rgba
{
    int r, g, b, a;
};

class MenusPixelTest : public ::testing::Test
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
        // The level layer's link, as the program's composition root installs it.
        InstallLevelsLinks();
        app = std::make_unique<MyApp>();
        ASSERT_NE(gGraphicsPtr, nullptr);
        app->SetPlatformLink(&platform);
        gGraphicsPtr->SetPageSize(kMenusWidth, kMenusHeight);
        app->Resize(0, 0, kMenusWidth, kMenusHeight);
        app->mBundlePlay.Load();
        ASSERT_GT(app->mBundlePlay.mPages.Size(), 0) << "the Play sheet did not load";
        app->mJoypadPosition = ZarnPoint(97.5f, 275.0f);
        app->mJumpPosition = ZarnPoint(532.0f, 275.0f);
        app->mShootPosition = ZarnPoint(462.0f, 275.0f);
        app->mRocketPosition = ZarnPoint(497.0f, 220.0f);
        app->mRocketUpPosition = ZarnPoint(532.0f, 165.0f);
        app->mUseJoypad = true;
        app->ResetPadControls();
    }
    void TearDown() override
    {
        if (!app) return;
        delete app->mChildren;
        app->mChildren = nullptr;
        app->mBackgroundObjects.Free();
        app->SetPlatformLink(nullptr);
        app.reset();
    }
    void Step(int n)
    {
        for (int i = 0; i < n; i++) app->ThrottleUpdate();
    }

    // The application drawn into a render target of the page's size, read back.
    std::vector<unsigned char> Frame(char const* name)
    {
        return RenderAppFrame(*app, kMenusWidth, kMenusHeight, 0.05f, 0.05f, 0.08f, name);
    }
    static Rgba At(std::vector<unsigned char> const& p, int x, int y)
    {
        unsigned char const* q = &p[(size_t(y) * kMenusWidth + x) * 4];
        return {q[0], q[1], q[2], q[3]};
    }
    // Pixels in the rectangle that are nearly white (text faces, bright art).
    static int White(std::vector<unsigned char> const& p, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                Rgba c = At(p, x, y);
                n += c.r > 220 && c.g > 220 && c.b > 220;
            }
        return n;
    }
    // Pixels in the rectangle that differ from the colour.
    static int NotColour(std::vector<unsigned char> const& p, int x0, int y0, int x1, int y1,
                         Rgba colour)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                Rgba c = At(p, x, y);
                n +=
                    std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) >
                    12;
            }
        return n;
    }

    HeadlessPlatform platform;
    std::unique_ptr<MyApp> app;
};

TEST_F(MenusPixelTest, TheControlPickerShowsBothLayoutsUnderItsTitle)
{
    PickControls* picker = new PickControls;
    picker->Go([](CPU*) {});
    ASSERT_GT(picker->mSheet.mPages.Size(), 0) << "the Controls sheet did not load";
    Step(1);
    std::vector<unsigned char> frame = Frame("control_picker");
    ASSERT_FALSE(frame.empty());
    Rgba blue{0, 0, 82, 255};
    // Dark blue behind everything; both pictures centred 150 units in from the sides.
    EXPECT_EQ(NotColour(frame, 0, 0, 4, 4, blue), 0);
    EXPECT_GT(NotColour(frame, 100, 130, 200, 190, blue), 100 * 60 / 2);
    EXPECT_GT(NotColour(frame, 369, 130, 469, 190, blue), 100 * 60 / 2);
    // The white title around y 30 and the hint at the bottom, both centred.
    EXPECT_GT(White(frame, 100, 5, 469, 35), 300);
    EXPECT_GT(White(frame, 150, 290, 419, 310), 100);
    EXPECT_EQ(White(frame, 0, 5, 60, 35), 0);

    // The amber frame of the keyboard's choice: around the arrow keys first, then, after Right,
    // around the letters (the left edge of each picture's frame).
    auto amber = [](std::vector<unsigned char> const& p, int x0) {
        int n = 0;
        for (int y = 80; y < 240; y++)
            for (int x = x0; x < x0 + 8; x++)
            {
                Rgba c = At(p, x, y);
                n += c.r > 180 && c.g > 130 && c.b < 90;
            }
        return n;
    };
    EXPECT_GT(amber(frame, 28), 150);
    EXPECT_EQ(amber(frame, 298), 0);
    picker->KeyDown(79);
    std::vector<unsigned char> right = Frame("control_picker_letters");
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(amber(right, 28), 0);
    EXPECT_GT(amber(right, 298), 150);
}

TEST_F(MenusPixelTest, TheSettingsDialogShowsItsTwoPages)
{
    GameSettingsDialog* dialog = app->GoSettings();
    ASSERT_NE(dialog, nullptr);
    app->AddCPU(dialog);
    Step(2);
    std::vector<unsigned char> setup = Frame("settings_dialog_setup");
    ASSERT_FALSE(setup.empty());
    Rgba clear{13, 13, 20, 255};
    // The dialog's frame reaches past the page on every side: nothing of the clear colour
    // shows at the page's corners or in the middle.
    int covered = 0;
    int samples = 0;
    for (int y = 2; y < kMenusHeight; y += 9)
        for (int x = 2; x < kMenusWidth; x += 9)
        {
            samples++;
            covered += NotColour(setup, x, y, x + 1, y + 1, clear);
        }
    EXPECT_GT(covered, samples * 95 / 100);
    // White captions on the content area.
    EXPECT_GT(White(setup, 40, 80, 530, 300), 500);

    dialog->NextPanel(dialog->mControlsPage);
    Step(40);
    ASSERT_EQ(dialog->mCurrentPanel, dialog->mControlsPage);
    std::vector<unsigned char> controls = Frame("settings_dialog_controls");
    ASSERT_FALSE(controls.empty());
    EXPECT_GT(White(controls, 40, 80, 530, 300), 500);
    int differ = 0;
    for (size_t i = 0; i < setup.size(); i += 4) differ += setup[i] != controls[i];
    EXPECT_GT(differ, 1000);
}

TEST_F(MenusPixelTest, AMessageBoxAndTheTouchEditor)
{
    MsgBox* box = new MsgBox;
    box->GoX(String("ARE YOU SURE YOU WANT TO RESTART THE LEVEL?!"), ZarnPoint(284.5f, 160.0f), 1,
             [](String) {});
    Step(1);
    std::vector<unsigned char> boxed = Frame("message_box");
    ASSERT_FALSE(boxed.empty());
    EXPECT_GT(White(boxed, 100, 40, 469, 280), 200);
    box->Kill();
    Step(3);

    app->AddCPU(new ControlGadget);
    Step(1);
    std::vector<unsigned char> editor = Frame("touch_editor");
    ASSERT_FALSE(editor.empty());
    EXPECT_GT(White(editor, 150, 110, 419, 200), 200);
}

}  // namespace
