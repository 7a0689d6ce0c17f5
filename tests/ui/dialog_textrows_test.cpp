// The dialog's list, text and number rows: the choice page and its clamping, text stored on
// every report of the box, numbers clamped from typing and from the arrows.
#include <gtest/gtest.h>

#include "ui/dialog_test_support.h"
#include "ui/zarn_dialogtextrows.h"

namespace
{

// These tests put one row at a time on a dialog panel, bind it to a variable in the test and drive
// it through taps and keys on the app. A row writes straight through the pointer it was given, so
// each test compares the variable itself with what the row shows. The row goes on the panel before
// Open, since the first checks rely on what opening does to the value and the layout. The shared
// report list comes from the base fixture and gains one "changed" entry for each report of a row.
class DialogTextRowsTest : public uitest::DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        uitest::MakeFont(bundle.mTextFont);
        bundle.mTextFont.mTopOffset = 14.0f;
        panel = dialog->MakeNewPanel(String("OPTIONS"), true);
    }
    void TapCentre(CPU* cpu)
    {
        // The centre is converted from the control's own space to the screen, so the tap also
        // lands on controls nested inside a row or on another page.
        ZarnPoint p = cpu->ConvertLocalToScreen(ZarnPoint(cpu->w / 2.0f, cpu->h / 2.0f));
        app->Press(static_cast<int>(p.x), static_cast<int>(p.y));
        app->Release(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    void Slide() { app->Step(40); }

    DialogPanel* panel = nullptr;
};

TEST_F(DialogTextRowsTest, AListRowOpensItsChoicesAndStoresThePickedValue)
{
    char value = 9;
    DialogList* list = new DialogList(String("SPEED:"), &value);
    list->AddChoice(String("SLOW"), 0);
    list->AddChoice(String("NORMAL"), 2);
    list->AddChoice(String("FAST"), 5);
    panel->Add(list);
    Open();
    // The map runs over the values, not over the choices: the largest value is 5, so it holds 0 to
    // 5, six entries for three choices.
    EXPECT_EQ(list->mIndexMap.Size(), 6);
    EXPECT_EQ(value, 5) << "a value past the largest choice is clamped at the start";
    ASSERT_NE(list->mChoicePage, nullptr);
    // The page drops the caption's trailing colon, while the row keeps it.
    EXPECT_EQ(list->mChoicePage->mName, String("SPEED"));
    EXPECT_EQ(list->mCaption, String("SPEED:"));
    TapCentre(list);
    Slide();
    EXPECT_EQ(dialog->mCurrentPanel, list->mChoicePage);
    ASSERT_EQ(list->mChoicePage->mWidgets.GetCount(), 3);
    // Emptied here so that only reports caused by the pick are compared below.
    reports->clear();
    // Widget 1 is the second choice, NORMAL, whose stored value is 2 and not its position 1.
    TapCentre(list->mChoicePage->GetWidget(1));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(*reports, (std::vector<std::string>{"changed SPEED:"}));
    Slide();
    EXPECT_EQ(dialog->mCurrentPanel, panel);
}

TEST_F(DialogTextRowsTest, AListWithoutChoicesDrawsOnlyItsCaption)
{
    char value = 3;
    DialogList* list = new DialogList(String("EMPTY"), &value);
    panel->Add(list);
    Open();
    EXPECT_EQ(value, 0);
    app->DrawFrame();
    for (RecordedDraw const& d : app->rec.core.draws) EXPECT_NE(d.texture, 2) << "no arrow";
}

TEST_F(DialogTextRowsTest, ATextRowStoresTheTextOnEveryReportOfItsBox)
{
    String name("Robo");
    DialogTextbox* row = new DialogTextbox(String("NAME"), &name);
    panel->Add(row);
    Open();
    EXPECT_EQ(row->mTextBox.GetText(), String("Robo"));
    EXPECT_GT(row->mTextBox.x, 0.0f) << "the box stands right of the caption";
    TapCentre(&row->mTextBox);
    app->System_Char('t');
    app->System_KeyDown(TextBox::kKeyEscape);
    EXPECT_EQ(name, String("Robot")) << "a cancel stores the text as well";
    // One report comes from the typed letter and one from the escape key.
    EXPECT_EQ(*reports, (std::vector<std::string>{"changed NAME", "changed NAME"}));
}

TEST_F(DialogTextRowsTest, ANumberRowClampsTypedAndSteppedValues)
{
    int lives = 3;
    DialogNumberbox* row = new DialogNumberbox(String("LIVES"), &lives, 1, 10, String("888"));
    panel->Add(row);
    Open();
    EXPECT_EQ(row->mTextBox.GetText(), String("3"));
    EXPECT_FALSE(row->mTextBox.mClearButtonOn);
    EXPECT_LT(row->mDecrease.x, row->mTextBox.x);
    EXPECT_GT(row->mIncrease.x, row->mTextBox.x + row->mTextBox.w);
    TapCentre(&row->mTextBox);
    row->mTextBox.SelectAll();
    row->mTextBox.TypeText(String("abc"));
    app->System_KeyDown(TextBox::kKeyReturn);
    EXPECT_EQ(lives, 1) << "letters read as 0, clamped to the minimum";
    EXPECT_EQ(row->mTextBox.GetText(), String("1"));
    // Nine taps lead from 1 to 10; the other three must leave the value at the maximum.
    for (int i = 0; i < 12; i++) TapCentre(&row->mIncrease);
    EXPECT_EQ(lives, 10);
    TapCentre(&row->mDecrease);
    EXPECT_EQ(lives, 9);
    // Holding the arrow does not repeat.
    ZarnPoint p = row->mIncrease.ConvertLocalToScreen(ZarnPoint(2, 2));
    app->Press(static_cast<int>(p.x), static_cast<int>(p.y));
    app->Step(200);
    app->Release(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(lives, 10);
    TapCentre(&row->mTextBox);
    row->mTextBox.SelectAll();
    // Fourteen nines do not fit a 32-bit int, yet the row has to end at its maximum and not at a
    // wrapped number.
    row->mTextBox.TypeText(String("99999999999999"));
    app->System_KeyDown(TextBox::kKeyReturn);
    EXPECT_EQ(lives, 10);
}

TEST_F(DialogTextRowsTest, ANumberRowWhoseMaximumIsBelowItsMinimumHoldsTheMinimum)
{
    // With limits 5 and 2 no number satisfies both. The minimum wins after a step in either
    // direction, so neither arrow can bring the value to 2.
    int v = 0;
    DialogNumberbox* row = new DialogNumberbox(String("ODD"), &v, 5, 2, String("88"));
    panel->Add(row);
    Open();
    TapCentre(&row->mIncrease);
    EXPECT_EQ(v, 5);
    TapCentre(&row->mDecrease);
    EXPECT_EQ(v, 5);
}

}  // namespace
