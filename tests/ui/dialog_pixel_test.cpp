// A dialog with every row kind drawn with the game's FunDialog sheet on a real OpenGL 3.2 core
// context, read back and checked; the frame is written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest that wraps the test program in xvfb-run
// (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include <gtest/gtest.h>


#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/held_display.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "ui/dialog_test_support.h"

namespace
{

constexpr int kWidth = 800;
constexpr int kHeight = 680;

struct Rgba
{
    int r, g, b, a;
};

Rgba At(std::vector<unsigned char> const& pixels, int x, int y)
{
    unsigned char const* p = &pixels[(size_t(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class DialogPixelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sDisplay.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { sDisplay.Close(); }
    void SetUp() override
    {
        std::string skip = sDisplay.EnterSheets("FunDialog.bundle");
        if (!skip.empty()) GTEST_SKIP() << skip;
        graphics = sDisplay.GetGraphics();
    }
    void TearDown() override { sDisplay.LeaveSheets(); }

    static pixeltest::HeldDisplay sDisplay;
    Graphics* graphics = nullptr;
};

pixeltest::HeldDisplay DialogPixelTest::sDisplay;

TEST_F(DialogPixelTest, EveryRowKindDrawsWithTheGamesSheet)
{
    Graphics& g = *graphics;
    uitest::UIApp app(&g);
    Bundle_FunDialog sheet;
    bool timer = true;
    bool hints = false;
    float sound = 0.75f;
    float music = 0.3f;
    int key = 44;
    int button = 0;
    {
        uitest::RecordingDialog* dialog = new uitest::RecordingDialog;
        dialog->Resize(104, 10, 592, 660);
        dialog->SetBundle(&sheet);
        ASSERT_GT(sheet.mPages.Size(), 0) << "the FunDialog sheet did not load";
        DialogPanel* panel = dialog->MakeNewPanel(String("SETTINGS"), true);
        DialogPanel* more = dialog->MakeNewPanel(String("MORE"), false);
        panel->Add(new DialogGroupHeader(String("AUDIO"), false));
        panel->Add(new DialogSlider(String("SOUND"), &sound));
        panel->Add(new DialogSlider(String("MUSIC"), &music));
        panel->Add(new DialogGroupSpacer);
        panel->Add(new DialogGroupHeader(String("OPTIONS"), false));
        panel->Add(new DialogCheckbox(String("SHOW TIMER"), &timer));
        panel->Add(new DialogCheckboxInverted(String("SHOW HINTS"), &hints));
        panel->Add(new DialogStatic(String("Settings are saved at once."), nullptr));
        panel->Add(new DialogButton(String("RESET PROGRESS"), false, nullptr));
        panel->Add(new DialogKeyGrabber(String("JUMP"), &key));
        panel->Add(new DialogJoystickButtonGrabber(String("PAD JUMP"), &button));
        panel->Add(new DialogNextPanel(String("MORE KEYS"), String("12"), more));
        app.AddCPU(dialog);
        app.Step(2);
        EXPECT_FALSE(panel->CanScroll()) << "every row fits the page";
    }

    g.ThreadLock(true);
    g.BeginRender();
    g.Clear(0.1f, 0.1f, 0.12f, 1.0f);
    app.Render();
    g.EndRender();
    std::vector<unsigned char> frame = ReadBack(kWidth, kHeight);
    g.ThreadLock(false);
    sDisplay.SaveFrame("dialog_every_row", frame);

    // Outside the dialog the clear colour stays.
    Rgba outside = At(frame, 50, 300);
    EXPECT_NEAR(outside.r, 26, 1);
    EXPECT_NEAR(outside.b, 31, 1);
    // The dialog covers its rectangle.
    int covered = 0;
    int samples = 0;
    for (int y = 20; y < 660; y += 7)
        for (int x = 114; x < 686; x += 7)
        {
            Rgba p = At(frame, x, y);
            samples++;
            covered += (std::abs(p.r - 26) + std::abs(p.g - 26) + std::abs(p.b - 31)) > 6;
        }
    EXPECT_GT(covered, samples * 9 / 10);
    // The done button is green: its face centred 20 right of the strip below the content.
    int green = 0;
    for (int y = 632; y < 660; y++)
        for (int x = 380; x < 460; x++)
        {
            Rgba p = At(frame, x, y);
            green += p.g > p.r + 40 && p.g > p.b + 40;
        }
    EXPECT_GT(green, 80 * 28 / 2);
    // The checked box of "SHOW TIMER" shows its lime tick.
    int lime = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 600; x < 660; x++)
        {
            Rgba p = At(frame, x, y);
            lime += p.g > 180 && p.b < 120 && p.r < 200;
        }
    EXPECT_GT(lime, 20);
    app.Step();
}

}  // namespace
