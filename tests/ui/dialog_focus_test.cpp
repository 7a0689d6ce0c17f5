// The dialog's focus by keyboard and pad: it moves over the rows that take it and the done
// button, activates, changes values, grabs keys and pad buttons, goes back, and scrolls the page
// to keep the focused row in view, with hints while rows lie out of sight.
#include "ui/dialog_test_support.h"

#include "app/zarn_input.h"
#include "platform/gamepad_test_support.h"
#include "platform/os_core.h"
#include "ui/zarn_dialogtextrows.h"

namespace
{

using padtest::VirtualPad;
using uitest::DialogFixture;

using Reports = std::vector<std::string>;

// Key codes as the platform sends them.
constexpr int kReturn = 13;
constexpr int kTab = 43;
constexpr int kArrowRight = 79;
constexpr int kArrowLeft = 80;
constexpr int kArrowDown = 81;
constexpr int kArrowUp = 82;
constexpr int kLeftShift = 225;
constexpr int kKeyW = 26;

// SDL game-controller buttons.
constexpr int kPadA = 0;
constexpr int kPadB = 1;
constexpr int kPadX = 2;
constexpr int kPadDown = 12;
constexpr int kPadLeft = 13;
constexpr int kPadRight = 14;

class DialogFocusTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        padtest::StopPadLog();
        controls = dialog->MakeNewPanel(String("CONTROLS"), false);
        setup = dialog->MakeNewPanel(String("SETUP"), true);
        slider = setup->Add(new DialogSlider(String("SOUND"), &volume));
        setup->Add(new DialogGroupHeader(String("GAME"), false));
        next = setup->Add(new DialogNextPanel(String("CONTROLS"), String("TWEAK"), controls));
        check = setup->Add(new DialogCheckbox(String("NO FLASHES"), &flag));
        button = setup->Add(new DialogButton(String("RESET"), false, nullptr));
        keyRow = controls->Add(new DialogKeyGrabber(String("UP"), &key));
        padRow = controls->Add(new DialogJoystickButtonGrabber(String("PAD JUMP"), &padButton));
        Open();
        app->Step(2);
    }
    void Key(int code)
    {
        app->System_ProcessMessage(OS_Core::kKeyDown, 0, code, 0, 0, nullptr);
        app->Step();
    }
    void Space()
    {
        app->System_ProcessMessage(OS_Core::kChar, 0, ' ', 0, 0, nullptr);
        app->Step();
    }
    // Holds the pad button for two updates, then lets go for two.
    void PadPress(VirtualPad& pad, int b)
    {
        pad.Button(b, true);
        app->Step(2);
        pad.Button(b, false);
        app->Step(2);
    }
    DialogWidget* Focused() { return dialog->mCurrentPanel->FocusedRow(); }
    bool DoneFocused() { return dialog->mCurrentPanel->IsDoneFocused(); }
    void SlideOver() { app->Step(25); }

    DialogPanel* controls = nullptr;
    DialogPanel* setup = nullptr;
    DialogWidget* slider = nullptr;
    DialogWidget* next = nullptr;
    DialogWidget* check = nullptr;
    DialogWidget* button = nullptr;
    DialogWidget* keyRow = nullptr;
    DialogWidget* padRow = nullptr;
    float volume = 0.5f;
    bool flag = false;
    int key = 82;
    int padButton = 3;
};

TEST_F(DialogFocusTest, TheDialogTakesTheKeysAndTheFirstRowHasTheFocus)
{
    EXPECT_EQ(app->mKeyboardFocus, dialog);
    EXPECT_EQ(Focused(), slider);
    EXPECT_FALSE(dialog->WantsOnscreenKeyboard());
}

TEST_F(DialogFocusTest, UpAndDownSkipHeadersAndStopAtTheEndsWithTheDoneButtonAboveTheRows)
{
    // The row expected after each key; null for the done button.
    // clang-format off
    struct Case { int key; DialogWidget* row; };
    Case const walk[] = {
        {kArrowDown, next},     // the header is skipped
        {kArrowDown, check},
        {kArrowDown, button},
        {kArrowDown, button},   // the last row stays
        {kArrowUp, check},
        {kArrowUp, next},
        {kArrowUp, slider},
        {kArrowUp, nullptr},    // above the first row: the done button
        {kArrowUp, nullptr},
        {kArrowDown, slider},
    };
    // clang-format on
    int step = 0;
    for (Case const& c : walk)
    {
        Key(c.key);
        EXPECT_EQ(DoneFocused(), c.row == nullptr) << "step " << step;
        if (c.row) EXPECT_EQ(Focused(), c.row) << "step " << step;
        step++;
    }
    EXPECT_TRUE(dialog->reports.empty());
}

TEST_F(DialogFocusTest, TabGoesRoundAndShiftTabBack)
{
    Key(kTab);
    Key(kTab);
    Key(kTab);
    EXPECT_EQ(Focused(), button);
    Key(kTab);
    EXPECT_TRUE(DoneFocused());
    Key(kTab);
    EXPECT_EQ(Focused(), slider);
    app->Key(kLeftShift, true);
    app->Step();
    Key(kTab);
    EXPECT_TRUE(DoneFocused());
    Key(kTab);
    EXPECT_EQ(Focused(), button);
    app->Key(kLeftShift, false);
}

TEST_F(DialogFocusTest, ReturnAndSpaceActivateTheFocusedRow)
{
    Key(kArrowDown);
    Key(kArrowDown);
    ASSERT_EQ(Focused(), check);
    Key(kReturn);
    EXPECT_TRUE(flag);
    Space();
    EXPECT_FALSE(flag);
    Key(kArrowDown);
    Key(kReturn);
    EXPECT_EQ(dialog->reports, (Reports{"changed NO FLASHES", "changed NO FLASHES", "click RESET",
                                        "changed RESET"}));
}

TEST_F(DialogFocusTest, LeftAndRightMoveASliderByATenthWithinItsRange)
{
    Key(kArrowRight);
    EXPECT_FLOAT_EQ(volume, 0.6f);
    Key(kArrowLeft);
    Key(kArrowLeft);
    EXPECT_FLOAT_EQ(volume, 0.4f);
    for (int i = 0; i < 8; i++) Key(kArrowLeft);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    size_t reports = dialog->reports.size();
    Key(kArrowLeft);  // at the end nothing changes and nothing is reported
    EXPECT_EQ(dialog->reports.size(), reports);
    EXPECT_EQ(dialog->reports.back(), "changed SOUND");
    // A value between the tenths goes to the neighbouring tenth.
    volume = 0.33f;
    static_cast<DialogSlider*>(slider)->mSlider.SetValue(volume);
    Key(kArrowRight);
    EXPECT_FLOAT_EQ(volume, 0.4f);
}

TEST_F(DialogFocusTest, AnotherPageKeepsItsOwnFocusAndEscapeComesBackToTheRowThatOpenedIt)
{
    Key(kArrowDown);
    Key(kReturn);
    EXPECT_EQ(dialog->reports, Reports{"next CONTROLS"});
    Key(kArrowDown);  // during the slide presses wait
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    EXPECT_EQ(Focused(), keyRow);
    Key(kArrowDown);
    EXPECT_EQ(Focused(), padRow);
    app->BackKey();
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, setup);
    EXPECT_EQ(Focused(), next);
    EXPECT_EQ(app->mKeyboardFocus, dialog);
    EXPECT_EQ(controls->FocusedRow(), padRow);
}

// On a page slid to, the header's back arrow takes the focus beside the done button: Left and
// Right go between them, Tab goes round the arrow, the done button and the rows, and Return on the
// arrow slides back a page as a click on it does.
TEST_F(DialogFocusTest, TheBackArrowTakesTheFocusOnAPageSlidToAndGoesBack)
{
    // On the first page there is no arrow: Left on the done button stays there.
    Key(kArrowUp);
    ASSERT_TRUE(DoneFocused());
    Key(kArrowLeft);
    EXPECT_TRUE(DoneFocused());
    EXPECT_FALSE(dialog->mCurrentPanel->IsBackFocused());
    Key(kArrowDown);
    Key(kArrowDown);
    Key(kReturn);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    // The row expected after each key; "done" and "back" for the header's buttons.
    // clang-format off
    struct Case { int key; bool shift; DialogWidget* row; char const* header; };
    Case const walk[] = {
        {kArrowUp, false, nullptr, "done"},
        {kArrowLeft, false, nullptr, "back"},
        {kArrowLeft, false, nullptr, "back"},  // nothing further left
        {kArrowUp, false, nullptr, "back"},
        {kArrowRight, false, nullptr, "done"},
        {kArrowLeft, false, nullptr, "back"},
        {kArrowDown, false, keyRow, nullptr},
        {kTab, false, padRow, nullptr},
        {kTab, false, nullptr, "back"},        // after the last row: the arrow, then done
        {kTab, false, nullptr, "done"},
        {kTab, false, keyRow, nullptr},
        {kTab, true, nullptr, "done"},
        {kTab, true, nullptr, "back"},
        {kTab, true, padRow, nullptr},
        {kTab, false, nullptr, "back"},
    };
    // clang-format on
    int step = 0;
    for (Case const& c : walk)
    {
        app->Key(kLeftShift, c.shift);
        app->Step();
        Key(c.key);
        std::string header = c.header ? c.header : "";
        EXPECT_EQ(DoneFocused(), header == "done") << "step " << step;
        EXPECT_EQ(dialog->mCurrentPanel->IsBackFocused(), header == "back") << "step " << step;
        if (c.row) EXPECT_EQ(Focused(), c.row) << "step " << step;
        step++;
    }
    app->Key(kLeftShift, false);
    app->Step();
    Key(kReturn);
    SlideOver();
    EXPECT_EQ(dialog->mCurrentPanel, setup);
    EXPECT_EQ(Focused(), next);
    EXPECT_EQ(*reports, Reports{"next CONTROLS"});  // back a page, not closed
    EXPECT_EQ(app->mKeyboardFocus, dialog);
    // Opened again, the page shows its first row focused, not the arrow.
    Key(kReturn);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    EXPECT_FALSE(controls->IsBackFocused());
    EXPECT_EQ(Focused(), keyRow);
}

TEST_F(DialogFocusTest, ThePadReachesTheBackArrowAndItsAGoesBackAPage)
{
    VirtualPad pad(true, "Arrow Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step(2);
    PadPress(pad, kPadDown);
    PadPress(pad, kPadA);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    PadPress(pad, 11);  // d-pad up: the done button
    PadPress(pad, kPadLeft);
    ASSERT_TRUE(dialog->mCurrentPanel->IsBackFocused());
    PadPress(pad, kPadA);
    SlideOver();
    EXPECT_EQ(dialog->mCurrentPanel, setup);
    EXPECT_EQ(Focused(), next);
    EXPECT_EQ(*reports, Reports{"next CONTROLS"});
}

TEST_F(DialogFocusTest, ReturnOnTheDoneButtonClosesTheDialog)
{
    Key(kArrowUp);
    ASSERT_TRUE(DoneFocused());
    Key(kReturn);
    EXPECT_EQ(*reports, Reports{"done"});
}

TEST_F(DialogFocusTest, AKeyIsGrabbedFromTheKeyboardAndItsKeysActNoFurther)
{
    Key(kArrowDown);
    Key(kReturn);
    SlideOver();
    ASSERT_EQ(Focused(), keyRow);
    dialog->reports.clear();
    Key(kReturn);
    ASSERT_TRUE(keyRow->IsGrabbing());
    // While the grab runs the arrows are the grab's: the focus stays.
    Key(kArrowDown);
    EXPECT_EQ(Focused(), keyRow);
    app->Step(2);
    app->Key(kKeyW, true);
    Key(kKeyW);
    app->Key(kKeyW, false);
    app->Step(2);
    EXPECT_EQ(key, kKeyW);
    EXPECT_FALSE(keyRow->IsGrabbing());
    EXPECT_EQ(dialog->reports, (Reports{"click UP", "changed UP"}));
    // The grabbed Down arrow neither moves the focus nor starts another grab.
    dialog->reports.clear();
    Key(kReturn);
    ASSERT_TRUE(keyRow->IsGrabbing());
    app->Step(2);
    app->Key(kArrowDown, true);
    Key(kArrowDown);
    app->Key(kArrowDown, false);
    app->Step(2);
    EXPECT_EQ(key, kArrowDown);
    EXPECT_EQ(Focused(), keyRow);
    EXPECT_FALSE(keyRow->IsGrabbing());
}

TEST_F(DialogFocusTest, ThePadMovesActivatesGrabsAndGoesBack)
{
    VirtualPad pad(true, "Focus Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step(2);
    PadPress(pad, kPadRight);
    EXPECT_FLOAT_EQ(volume, 0.6f);
    PadPress(pad, kPadDown);
    EXPECT_EQ(Focused(), next);
    PadPress(pad, kPadDown);
    PadPress(pad, kPadA);
    EXPECT_TRUE(flag);
    PadPress(pad, kPadDown);
    EXPECT_EQ(Focused(), button);
    // Back to the controls row with the stick, open the page with A.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    app->Step(2);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    app->Step(2);
    EXPECT_EQ(Focused(), check);
    PadPress(pad, 11);  // d-pad up
    PadPress(pad, kPadA);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    PadPress(pad, kPadDown);
    ASSERT_EQ(Focused(), padRow);
    // A starts the pad grab and is not taken for the button to bind; X is.
    dialog->reports.clear();
    PadPress(pad, kPadA);
    ASSERT_TRUE(padRow->IsGrabbing());
    PadPress(pad, kPadX);
    app->Step(2);
    EXPECT_EQ(padButton, kPadX);
    EXPECT_FALSE(padRow->IsGrabbing());
    EXPECT_EQ(dialog->reports, (Reports{"click PAD JUMP", "changed PAD JUMP"}));
    EXPECT_EQ(Focused(), padRow);
    // B goes back a page, then closes.
    PadPress(pad, kPadB);
    SlideOver();
    EXPECT_EQ(dialog->mCurrentPanel, setup);
    PadPress(pad, kPadB);
    EXPECT_EQ(reports->back(), "done");
}

TEST_F(DialogFocusTest, PadBEndsAKeyGrabWithoutAChange)
{
    VirtualPad pad(true, "Cancel Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step(2);
    Key(kArrowDown);
    Key(kReturn);
    SlideOver();
    PadPress(pad, kPadA);
    ASSERT_TRUE(keyRow->IsGrabbing());
    PadPress(pad, kPadB);
    EXPECT_FALSE(keyRow->IsGrabbing());
    EXPECT_EQ(key, 82);
    EXPECT_EQ(dialog->mCurrentPanel, controls);  // the B that ended the grab goes nowhere else
}

TEST_F(DialogFocusTest, ListsStepThroughTheirChoicesAndOpenTheirPage)
{
    char speed = 0;
    auto* list = new DialogList(String("SPEED:"), &speed);
    list->AddChoice(String("SLOW"), 0);
    list->AddChoice(String("FAST"), 2);
    setup->Add(list);
    for (int i = 0; i < 4; i++) Key(kArrowDown);
    ASSERT_EQ(Focused(), list);
    Key(kArrowRight);
    EXPECT_EQ(speed, 2);
    Key(kArrowRight);  // no choice after the last
    EXPECT_EQ(speed, 2);
    Key(kArrowLeft);
    EXPECT_EQ(speed, 0);
    Key(kReturn);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, list->mChoicePage);
    Key(kArrowDown);
    Key(kReturn);  // FAST: stored, and back to the list's page
    EXPECT_EQ(speed, 2);
    SlideOver();
    EXPECT_EQ(dialog->mCurrentPanel, setup);
    EXPECT_EQ(Focused(), list);
}

TEST_F(DialogFocusTest, TheFocusedRowIsScrolledIntoViewAndHintsShowWhatIsOutOfSight)
{
    // Enough rows to overflow the 215-unit page.
    std::vector<DialogWidget*> rows;
    for (int i = 0; i < 12; i++)
        rows.push_back(controls->Add(new uitest::FixedRow("ROW", 20.0f, true)));
    bool flags[12] = {};
    for (int i = 0; i < 12; i++)
        rows[i] = controls->Add(new DialogCheckbox(String("CHECK"), &flags[i]));
    Key(kArrowDown);
    Key(kReturn);
    SlideOver();
    ASSERT_EQ(dialog->mCurrentPanel, controls);
    ASSERT_TRUE(controls->CanScroll());
    EXPECT_FALSE(controls->MoreAbove());
    EXPECT_TRUE(controls->MoreBelow());
    for (int i = 0; i < 40; i++)
    {
        Key(kArrowDown);
        DialogWidget* row = Focused();
        ASSERT_NE(row, nullptr);
        EXPECT_GE(row->y, -0.01f) << i;
        EXPECT_LE(row->y + row->h, controls->h + 0.01f) << i;
    }
    EXPECT_EQ(Focused(), rows.back());
    EXPECT_TRUE(controls->MoreAbove());
    EXPECT_FALSE(controls->MoreBelow());
    // Up to the first row shows the page's top again.
    for (int i = 0; i < 40; i++) Key(kArrowUp);
    EXPECT_TRUE(DoneFocused());
    EXPECT_FLOAT_EQ(controls->mScroll.y, 0.0f);
}

TEST_F(DialogFocusTest, ATouchedRowTakesTheFocusAndTheKeysGoOnFromThere)
{
    Tap(check, 40, 10);
    EXPECT_TRUE(flag);
    EXPECT_EQ(Focused(), check);
    Key(kArrowDown);
    EXPECT_EQ(Focused(), button);
}

}  // namespace
