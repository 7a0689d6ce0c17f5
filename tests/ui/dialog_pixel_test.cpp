// A dialog with every row kind drawn with the game's FunDialog sheet on a real OpenGL 3.2 core
// context, read back and checked; the frame is written as a PNG into the folder named by
// BRINDLEMARK_ARTEFACTS, when set. Runs only in the CTest that wraps the test program in xvfb-run
// (it sets BRINDLEMARK_XVFB); elsewhere it is skipped.
#include "graphics/zarn_bundle_fundialog.h"
#include "ui/dialog_test_support.h"
#include "ui/ui_pixel_support.h"

namespace
{

class DialogPixelTest : public uitest::PixelFixture<800, 680>
{
};

TEST_F(DialogPixelTest, EveryRowKindDrawsWithTheGamesSheet)
{
    uitest::UIApp app(sGraphics);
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

    std::vector<unsigned char> frame = Frame(app, "dialog_every_row", 0.1f, 0.1f, 0.12f);

    // Outside the dialog the clear colour stays.
    uitest::Rgba outside = At(frame, 50, 300);
    EXPECT_NEAR(outside.r, 26, 1);
    EXPECT_NEAR(outside.b, 31, 1);
    // The dialog covers its rectangle.
    int covered = 0;
    int samples = 0;
    for (int y = 20; y < 660; y += 7)
        for (int x = 114; x < 686; x += 7)
        {
            uitest::Rgba p = At(frame, x, y);
            samples++;
            covered += (std::abs(p.r - 26) + std::abs(p.g - 26) + std::abs(p.b - 31)) > 6;
        }
    EXPECT_GT(covered, samples * 9 / 10);
    // The done button is green: its face centred 20 right of the strip below the content.
    int green = 0;
    for (int y = 632; y < 660; y++)
        for (int x = 380; x < 460; x++)
        {
            uitest::Rgba p = At(frame, x, y);
            green += p.g > p.r + 40 && p.g > p.b + 40;
        }
    EXPECT_GT(green, 80 * 28 / 2);
    // The checked box of "SHOW TIMER" shows its lime tick.
    int lime = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 600; x < 660; x++)
        {
            uitest::Rgba p = At(frame, x, y);
            lime += p.g > 180 && p.b < 120 && p.r < 200;
        }
    EXPECT_GT(lime, 20);
    // The first row that takes the focus, SOUND, wears the amber focus frame.
    int amber = 0;
    for (int y = 130; y < 200; y++)
        for (int x = 140; x < 660; x++)
        {
            uitest::Rgba p = At(frame, x, y);
            amber += p.r > 200 && p.g > 150 && p.g < 220 && p.b < 100;
        }
    EXPECT_GT(amber, 1000);
    app.Step();
}

}  // namespace
