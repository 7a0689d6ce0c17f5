// Every widget of the toolkit's second half drawn with the game's FunDialog sheet on a real
// OpenGL 3.2 core context, one PNG per screen among the artefacts: the text boxes (a selection
// and a caret, a password, several lines, the numeric mode) with the dialog's list, text and
// number rows; the console with lines, the joypad and the small controls; the tweak panel with
// every control kind, and its open list box. The desktop's real clipboard (SDL2's) is tested
// here too, in the same X server.
#include <memory>

#include "app/zarn_services.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "ui/dialog_test_support.h"
#include "ui/tweakpanel_test_support.h"
#include "ui/ui_pixel_support.h"
#include "ui/zarn_devconsole.h"
#include "ui/zarn_dialogtextrows.h"
#include "ui/zarn_joypad.h"
#include "ui/zarn_simplecontrols.h"
#include "ui/zarn_swipepages.h"
#include "ui/zarn_textbox.h"

namespace
{

using Pixels = std::vector<unsigned char>;
uitest::Rgba const kBackdrop{26, 26, 31, 255};

class WidgetsPixelTest : public uitest::PixelFixture<800, 680>
{
protected:
    void SetUp() override
    {
        PixelFixture::SetUp();
        if (IsSkipped()) return;
        app = std::make_unique<uitest::UIApp>(sGraphics);
        sheet = std::make_unique<Bundle_FunDialog>();
        sheet->Load();
        ASSERT_GT(sheet->mPages.Size(), 0) << "the FunDialog sheet did not load";
    }
    void TearDown() override
    {
        app.reset();
        sheet.reset();
        PixelFixture::TearDown();
    }
    Pixels Shot(char const* name) { return Frame(*app, name, 0.1f, 0.1f, 0.12f); }
    TextBox* Box(float x, float y, float w, float h)
    {
        TextBox* box = new TextBox;
        box->Resize(x, y, w, h);
        box->mFont = &sheet->mTextFont;
        box->mBackgroundColor = Color(0.2f, 0.22f, 0.3f, 1.0f);
        box->mTextColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        box->mInsetX = 8;
        box->mInsetY = 3;
        app->AddCPU(box);
        return box;
    }
    StaticText* Label(char const* text, float x, float y)
    {
        StaticText* label = new StaticText;
        label->mText = text;
        label->mFont = &sheet->mHeaderFont;
        label->mColor = Color(0.6f, 0.85f, 1.0f, 1.0f);
        label->mPosition = ZarnPoint(x, y);
        app->AddCPU(label);
        return label;
    }

    std::unique_ptr<uitest::UIApp> app;
    std::unique_ptr<Bundle_FunDialog> sheet;
};

TEST_F(WidgetsPixelTest, TextBoxesAndTheDialogsTextRows)
{
    Label("TEXT BOXES", 20, 30);
    TextBox* edited = Box(20, 45, 360, 36);
    edited->SetText(String("Zibble hello world"));
    edited->mHint = "name";
    TextBox* password = Box(20, 95, 360, 36);
    password->mPassword = true;
    password->SetText(String("secret"));
    TextBox* hinted = Box(20, 145, 360, 36);
    hinted->mHint = "type a level name";
    TextBox* lines = Box(400, 45, 380, 136);
    lines->mMultiLine = true;
    lines->mClearButtonOn = false;
    lines->mInsetY = 0;
    lines->mTextOffset = ZarnPoint(0.0f, 8.0f);
    lines->SetText(
        String("Several lines wrap inside the box, word by word, and the caret follows."));
    float seconds = 3.0f;
    TextBox* number = Box(20, 195, 360, 36);
    number->mClearButtonOn = false;
    SmartPointer<TextBox::TotalConversion> tc(new TextBox::TotalConversion);
    tc->mKind = TextBox::TotalConversion::kFloat | TextBox::TotalConversion::kSetUp;
    tc->mValue = &seconds;
    tc->mFormat = "%.1f";
    tc->mMinimum = 0.0f;
    tc->mMaximum = 10.0f;
    tc->mStep = 0.5f;
    number->SetConversion(tc);

    String name("Robo");
    int lives = 3;
    char speed = 1;
    uitest::RecordingDialog* dialog = new uitest::RecordingDialog;
    dialog->Resize(104, 250, 592, 420);
    dialog->SetBundle(sheet.get());
    DialogPanel* panel = dialog->MakeNewPanel(String("ROWS"), true);
    panel->Add(new DialogGroupHeader(String("PLAYER"), false));
    panel->Add(new DialogTextbox(String("NAME"), &name));
    panel->Add(new DialogNumberbox(String("LIVES"), &lives, 1, 9, String("8888")));
    DialogList* list = new DialogList(String("SPEED:"), &speed);
    list->AddChoice(String("SLOW"), 0);
    list->AddChoice(String("NORMAL"), 1);
    list->AddChoice(String("FAST"), 2);
    panel->Add(list);
    app->AddCPU(dialog);
    app->Step(2);
    edited->FocusKeyboard(true);
    edited->Select(7, 12);
    app->Step();
    edited->mBlink->mFrame = 1;
    Pixels frame = Shot("widgets_textboxes");
    EXPECT_EQ(seconds, 3.0f);
    EXPECT_EQ(number->GetText(), String("3")) << "the engine's formatter drops a zero fraction";
    // Each box covers its rectangle and shows text.
    for (TextBox* box : {edited, password, hinted, number, lines})
        EXPECT_GT(CountDifferent(frame, int(box->x) + 2, int(box->y) + 2, int(box->x + box->w) - 2,
                                 int(box->y + box->h) - 2, kBackdrop, 10),
                  int(box->w * box->h) * 8 / 10);
    // The selection is lighter than the box around it.
    ZarnPoint pen = edited->GetDrawTextPos();
    float from = sheet->mTextFont.Width(StringUTF8("Zibble "));
    float to = sheet->mTextFont.Width(StringUTF8("Zibble hello"));
    uitest::Rgba inside = At(frame, int(pen.x + (from + to) / 2.0f),
                             int(pen.y - sheet->mTextFont.mLineHeight / 2.0f));
    EXPECT_GT(inside.r + inside.g + inside.b, 51 + 56 + 77);
    // The dialog's rows drew inside it.
    EXPECT_GT(CountDifferent(frame, 114, 260, 686, 660, kBackdrop, 6), 572 * 400 * 8 / 10);
}

TEST_F(WidgetsPixelTest, TheConsoleTheJoypadAndTheSmallControls)
{
    Closer* closer = new Closer;
    closer->Resize(0, 0, 800, 680);
    closer->mColor = Color(0.0f, 0.3f, 0.0f, 0.3f);
    app->AddCPU(closer);
    Label("SMALL CONTROLS", 20, 385);
    CheckBox* check = new CheckBox;
    check->SetSprites(ZarnPoint(20, 400), sheet->mCheckbox, false);
    check->SetChecked(true);
    app->AddCPU(check);
    Cycler* cycler = new Cycler;
    cycler->SetSprites(ZarnPoint(70, 400), sheet->mBackArrow, false);
    cycler->mState = 1;
    app->AddCPU(cycler);
    RepeatingButton* repeat = new RepeatingButton;
    repeat->SetSprites(ZarnPoint(140, 400), sheet->mDoneButton, false);
    app->AddCPU(repeat);
    Label("JOYPAD", 520, 385);
    Joypad* pad = new Joypad;
    pad->Go(ZarnPoint(600, 480), 60.0f, &sheet->mNextArrow);
    app->AddCPU(pad);
    DevConsole* console = new DevConsole;
    console->mLogFont = &sheet->mHeaderFont;
    console->mTitle = "LOG";
    console->mFooter = "grave accent hides the console";
    app->AddCPU(console);
    app->Step(2);
    console->Resize(20, 20, 760, 320);
    for (int i = 1; i <= 30; i++) Log("console line %d of the game log", i);
    app->Step();
    app->Press(640, 440);
    app->Release(640, 440);
    EXPECT_FLOAT_EQ(pad->mAngle, 45.0f);
    pad->mAbsoluteRotation = true;
    Pixels frame = Shot("widgets_console_joypad");
    EXPECT_EQ(console->Line(0), String("console line 30 of the game log"));
    // The console's translucent panel darkens the closer's green backdrop.
    uitest::Rgba panel = At(frame, 400, 200);
    uitest::Rgba backdrop = At(frame, 400, 660);
    EXPECT_LT(panel.g, backdrop.g);
    EXPECT_GT(CountDifferent(frame, 540, 420, 660, 540, backdrop, 12), 200) << "the joypad's arrow";
    EXPECT_GT(CountDifferent(frame, 20, 400, 52, 432, backdrop, 12), 200) << "the ticked box";
}

TEST_F(WidgetsPixelTest, TheTweakPanelWithEveryControlKindAndItsOpenListBox)
{
    uitest::LookPanel* panel = new uitest::LookPanel(&sheet->mHeaderFont);
    panel->Resize(150, 10, 500, 660);
    panel->mContentRect = ZarnRect(0, 32, 500, 628);
    panel->SetName(String("TWEAKS"));
    CPanelGroup* basics = panel->StartGroup(String("BASICS"), true, true, true);
    basics->AddStatic(String("A label"));
    basics->AddCheckbox(String("Show timer"), true);
    basics->AddSlider(String("Volume"), 0.6f);
    basics->AddTextbox(String("Player"), String("Robo"), String(""));
    basics->Align(String("Volume|Player"));
    CPanelGroup* choices = panel->StartGroup(String("CHOICES"), true, true, true);
    choices->AddRadiobutton(String("Arrows"), true);
    choices->AddRadiobutton(String("WASD"), false);
    CPanelControl_Listbox* list =
        choices->AddListbox(String("Speed"), String("Slow|Normal|Fast"), 1, '|');
    choices->AddKeyGrabber(String("Jump key"), 44);
    CPanelRollout* more = panel->CreateRollout(String("MORE"));
    more->StartGroup(String("MORE"), true, false, true)->AddStatic(String("Another page"));
    choices->AddRollout(String("More settings"), String(""), more);
    choices->AddButton(String("Reset"));
    panel->StartGroup(String("FOLDED"), true, true, false)->AddStatic(String("hidden"));
    app->AddCPU(panel);
    app->Step(2);
    app->DrawFrame();
    app->Step();
    Pixels frame = Shot("widgets_tweakpanel");
    EXPECT_GT(CountDifferent(frame, 160, 50, 640, 600, kBackdrop, 6), 480 * 550 / 3);
    ASSERT_EQ(list->mChoices.GetCount(), 3);
    panel->GoToNextPanel(list->mTarget);
    app->Step(21);
    app->DrawFrame();
    Pixels open = Shot("widgets_tweakpanel_list");
    EXPECT_EQ(panel->mCurrentPage, list->mTarget);
    EXPECT_GT(CountDifferent(open, 160, 50, 640, 200, kBackdrop, 6), 480 * 150 / 3);
}

// ---------------------------------------------------------------------------------------------
// The desktop's clipboard
// ---------------------------------------------------------------------------------------------

class TextBoxClipboardTest : public uitest::PixelFixture<800, 680>
{
protected:
    void SetUp() override
    {
        PixelFixture::SetUp();
        if (IsSkipped()) return;
        app = std::make_unique<uitest::UIApp>(sGraphics);
        uitest::MakeFont(font);
        box = new TextBox;
        box->mFont = &font;
        box->Resize(10, 10, 300, 30);
        app->AddCPU(box);
        app->Step();
        box->FocusKeyboard(true);
    }
    void TearDown() override
    {
        app.reset();
        PixelFixture::TearDown();
    }
    std::unique_ptr<uitest::UIApp> app;
    Font font;
    TextBox* box = nullptr;
};

TEST_F(TextBoxClipboardTest, CopyAndPasteGoThroughTheDesktopsClipboard)
{
    box->SetText(String("héllo wörld"));
    box->Select(1, 5);
    app->System_KeyDown(TextBox::kKeyCopy);
    EXPECT_EQ(PasteFromClipboard(), String("éllo")) << "a copy takes the selection";
    box->Select(0, 0);
    app->System_KeyDown(TextBox::kKeyCopy);
    EXPECT_EQ(PasteFromClipboard(), String("héllo wörld")) << "without one, the whole text";
    CopyToClipboard(String("  ü\x01\tz€\n  "));
    box->SetText(String("ab"));
    box->Select(0, 1);
    app->System_KeyDown(TextBox::kKeyPaste);
    EXPECT_EQ(box->GetText(), String("üz€b"))
        << "trimmed, control characters dropped, selection replaced";
}

TEST_F(TextBoxClipboardTest, APasswordIsNeverCopied)
{
    CopyToClipboard(String("before"));
    box->mPassword = true;
    box->SetText(String("sécret"));
    box->SelectAll();
    app->System_KeyDown(TextBox::kKeyCopy);
    box->CopyToClipboard();
    EXPECT_EQ(PasteFromClipboard(), String("before"));
}

TEST_F(TextBoxClipboardTest, AMegabytePasteIsBoundedAndCleaned)
{
    std::string mega(1 << 20, 'q');
    for (size_t i = 3; i < mega.size(); i += 5) mega[i] = '\x1b';
    CopyToClipboard(FromStdString(mega));
    box->SetText(String(""));
    app->System_KeyDown(TextBox::kKeyPaste);
    EXPECT_EQ(box->Length(), TextBox::kPasteLimit);
    EXPECT_EQ(std::string(box->GetText().c()).find('\x1b'), std::string::npos);
}

}  // namespace
