// The key and pad-button grabber rows: a tap starts a grab, its end stores an accepted result,
// reports ChangedControl and keeps the pad grab count in step.
#include "ui/dialog_test_support.h"

#include "app/zarn_input.h"
#include "platform/gamepad_test_support.h"
#include "ui/zarn_grabbers.h"

namespace
{

using padtest::VirtualPad;
using uitest::DialogFixture;

using Reports = std::vector<std::string>;

// Puts a key row and a pad-button row on one open page, each bound by pointer to a fixture member,
// so a stored result shows up directly in key or button. A tap on a row puts a grabber above the
// dialog; the tests then feed it a key, a click or a pad button and check the bound value, the
// row's grab state, the reports and the static grab count.
class GrabberRowTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        padtest::StopPadLog();
        panel = dialog->MakeNewPanel(String("CONTROLS"), true);
        keyRow =
            static_cast<DialogKeyGrabber*>(panel->Add(new DialogKeyGrabber(String("JUMP"), &key)));
        padRow = static_cast<DialogJoystickButtonGrabber*>(
            panel->Add(new DialogJoystickButtonGrabber(String("PAD JUMP"), &button)));
        Open();
    }
    // The grabber on top of the application, or null.
    CPU* Top()
    {
        CPU* top = app->mChildren->GetCPU(app->mChildren->GetCount() - 1);
        return top == dialog ? nullptr : top;
    }

    int key = 82;
    int button = 3;
    DialogPanel* panel = nullptr;
    DialogKeyGrabber* keyRow = nullptr;
    DialogJoystickButtonGrabber* padRow = nullptr;
};

TEST_F(GrabberRowTest, TappingAKeyRowAndPressingSpaceStoresIt)
{
    EXPECT_EQ(keyRow->mID, 100010);
    EXPECT_EQ(keyRow->mCursor, 2);
    Tap(keyRow, 40, 10);
    EXPECT_TRUE(keyRow->mGrabbing);
    EXPECT_EQ(dialog->reports, Reports{"click JUMP"});
    CPU* grabber = Top();
    ASSERT_NE(grabber, nullptr);
    EXPECT_EQ(keyRow->mGrabber, grabber);
    app->Step(2);
    app->Key(44, true);
    app->Step();
    EXPECT_EQ(key, 44);
    EXPECT_FALSE(keyRow->mGrabbing);
    EXPECT_EQ(keyRow->mGrabber, nullptr);
    EXPECT_EQ(dialog->reports, (Reports{"click JUMP", "changed JUMP"}));
    // Ending the grab only marks the grabber as killed. It leaves the child list during the
    // updates that follow, so the pointer must not be read after them.
    EXPECT_TRUE(grabber->IsKilled());
    app->Step(3);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(GrabberRowTest, AClickEndsAKeyGrabWithoutChangingTheBinding)
{
    for (int mouse : {1, 0, -1})
    {
        dialog->reports.clear();
        Tap(keyRow, 40, 10);
        ASSERT_TRUE(keyRow->mGrabbing);
        // The point lies outside the 592 by 349 dialog, so the click cannot have reached the row
        // itself.
        app->Press(700, 500, mouse);
        app->Release(700, 500, mouse);
        EXPECT_EQ(key, 82);
        EXPECT_FALSE(keyRow->mGrabbing);
        EXPECT_EQ(dialog->reports, (Reports{"click JUMP", "changed JUMP"}));
        // Lets the killed grabber leave the application, so that the next pass taps the row again
        // with nothing above it.
        app->Step(3);
    }
}

TEST_F(GrabberRowTest, ATouchEndsAPadGrabAndLowersTheCount)
{
    Tap(padRow, 40, 10);
    EXPECT_TRUE(padRow->mGrabbing);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 1);
    app->Step(5);
    app->Press(700, 500);
    app->Release(700, 500);
    EXPECT_EQ(button, 3);
    EXPECT_FALSE(padRow->mGrabbing);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    EXPECT_EQ(dialog->reports, (Reports{"click PAD JUMP", "changed PAD JUMP"}));
}

TEST_F(GrabberRowTest, PadButtonZeroIsBoundLikeAnyOther)
{
    VirtualPad pad(true, "Row Pad");
    ASSERT_GE(pad.Index(), 0) << SDL_GetError();
    app->Step();
    Tap(padRow, 40, 10);
    app->Step(2);
    pad.Button(0, true);
    app->Step(3);
    // A grab that ends with nothing chosen gives -1, so 0 has to be stored as a real button and
    // not taken for an empty result.
    EXPECT_EQ(button, 0);
    EXPECT_FALSE(padRow->mGrabbing);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    EXPECT_EQ(dialog->reports.back(), "changed PAD JUMP");
}

TEST_F(GrabberRowTest, TheCountNeverGoesBelowZero)
{
    Tap(padRow, 40, 10);
    DialogJoystickButtonGrabber::gGrabbingCount = 0;  // someone else reset it meanwhile
    // Ending the grab lowers the count by one, which from 0 would give -1. It has to stop at 0,
    // because the count is static and carries over into later grabs.
    app->Press(700, 500);
    app->Release(700, 500);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
}

TEST_F(GrabberRowTest, ARowThatIsGrabbingIgnoresAnotherTap)
{
    Tap(keyRow, 40, 10);
    CPU* first = Top();
    Tap(keyRow, 40, 10);  // lands on the grabber, which ends the grab with -1
    EXPECT_FALSE(keyRow->mGrabbing);
    EXPECT_TRUE(first->IsKilled());
    EXPECT_EQ(key, 82);
}

TEST_F(GrabberRowTest, WhileGrabbingThePromptBlinksEveryTwentyUpdates)
{
    // The header font gets glyphs for the prompt's letters only, on a texture of their own, so
    // that the drawn glyphs tell the prompt from the bindings' names.
    Sprite glyph;
    uitest::MakeSprite(glyph, 30, 8, 10);
    for (char c : std::string("PRESKY")) bundle.mHeaderFont.ManualLoad(c, glyph, ZarnPoint(), 9.0f);
    // The fixture's button 3 would read TRIANGLE, whose R and E have glyphs here and could be
    // counted; "A" and "L1" share no letter with the prompt.
    key = 4;     // "A"
    button = 9;  // "L1"
    auto promptGlyphs = [&] {
        app->DrawFrame();
        int n = 0;
        for (RecordedDraw const& d : app->rec.core.draws)
            if (d.texture == 30) n += static_cast<int>(d.vertices.size()) / 4;
        return n;
    };
    EXPECT_EQ(promptGlyphs(), 0);
    Tap(keyRow, 40, 10);
    ASSERT_TRUE(keyRow->mGrabbing);
    struct Case
    {
        int updates;
        int glyphs;
    };
    // Both ends of a span are tried: 20 / 20 and 39 / 20 give 1 and the eight letters show, 40 and
    // 59 give 2 and they are gone, 60 gives 3 and they are back.
    for (Case c : {Case{20, 8}, Case{39, 8}, Case{40, 0}, Case{59, 0}, Case{60, 8}})
    {
        app->mUpdateCount = c.updates;
        EXPECT_EQ(promptGlyphs(), c.glyphs) << c.updates;
    }
}

TEST(PadButtonNameTest, NamesOfTheIndices)
{
    struct Case
    {
        int index;
        char const* name;
    };
    // Indices without a name, between named ones like 17 or after them like 23, fall back to
    // BUTTON and the number; -1 stands for no button.
    Case const cases[] = {
        {-1, "NONE"},      {0, "CROSS"},     {3, "TRIANGLE"}, {11, "D-PAD UP"}, {14, "D-PAD RIGHT"},
        {17, "BUTTON 17"}, {20, "TOUCHPAD"}, {21, "L2"},      {22, "R2"},       {23, "BUTTON 23"}};
    for (Case const& c : cases) EXPECT_EQ(PadButtonName(c.index), String(c.name)) << c.index;
}

}  // namespace
