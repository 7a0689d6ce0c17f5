// A grab never outlives its row: whatever ends a dialog or a grabber row while a key or
// pad-button grab runs (Escape closing the dialog, a killed row, a dialog deleted outright, a
// grabber killed by someone else), the grabber is ended, the pad grab count comes back down and
// nothing is written through a row or called on a dialog that is gone. Runs under ASan.
#include "ui/dialog_test_support.h"

#include "app/zarn_input.h"
#include "ui/zarn_grabbers.h"

namespace
{

using uitest::DialogFixture;

class GrabOutlivesRowTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        panel = dialog->MakeNewPanel(String("CONTROLS"), true);
        keyRow = static_cast<DialogKeyGrabber*>(
            panel->Add(new DialogKeyGrabber(String("JUMP"), &binding->key)));
        padRow = static_cast<DialogJoystickButtonGrabber*>(
            panel->Add(new DialogJoystickButtonGrabber(String("PAD"), &binding->button)));
        Open();
    }
    void TearDown() override
    {
        DialogFixture::TearDown();
        EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    }
    CPU* StartGrab(DialogWidget* row)
    {
        Tap(row, 40, 10);
        CPU* top = app->mChildren->GetCPU(app->mChildren->GetCount() - 1);
        EXPECT_NE(top, dialog);
        EXPECT_TRUE(top->mThrottling);
        return top;
    }
    // The bound variables live on the heap, so that ASan sees any write after they are gone.
    struct Binding
    {
        int key = 82;
        int button = 3;
    };
    std::unique_ptr<Binding> binding = std::make_unique<Binding>();
    DialogPanel* panel = nullptr;
    DialogKeyGrabber* keyRow = nullptr;
    DialogJoystickButtonGrabber* padRow = nullptr;
};

TEST_F(GrabOutlivesRowTest, EscapeDuringAKeyGrabClosesTheDialogAndEndsTheGrab)
{
    CPU* grabber = StartGrab(keyRow);
    app->Step(2);
    app->BackKey();
    EXPECT_TRUE(dialog->IsKilled());
    EXPECT_TRUE(grabber->IsKilled());
    EXPECT_FALSE(grabber->mThrottling);
    EXPECT_FALSE(keyRow->mGrabbing);
    // Escape itself, and every key after it, reaches no row.
    app->Key(41, true);
    app->Step();
    app->Key(44, true);
    app->Step(4);
    EXPECT_EQ(binding->key, 82);
    EXPECT_EQ(*reports, (std::vector<std::string>{"click JUMP", "done"}));
    EXPECT_EQ(app->mChildren->GetCount(), 0);
    binding.reset();
    app->Press(10, 10);
    app->Release(10, 10);
    app->Step(3);
}

TEST_F(GrabOutlivesRowTest, ClosingTheDialogDuringAPadGrabLowersTheCount)
{
    StartGrab(padRow);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 1);
    dialog->Kill();
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    app->Step(4);
    binding.reset();
    app->Press(10, 10);
    app->Release(10, 10);
    app->Step(3);
    EXPECT_EQ(app->mChildren->GetCount(), 0);
}

TEST_F(GrabOutlivesRowTest, AKilledRowEndsItsGrab)
{
    CPU* grabber = StartGrab(padRow);
    panel->Reset();  // kills and deletes the rows at once
    EXPECT_TRUE(grabber->IsKilled());
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    EXPECT_EQ(panel->mWidgets.GetCount(), 0);
    app->Press(10, 10);
    app->Release(10, 10);
    app->Step(4);
    EXPECT_EQ(binding->button, 3);
    EXPECT_EQ(*reports, std::vector<std::string>{"click PAD"});
}

TEST_F(GrabOutlivesRowTest, ADialogDeletedOutrightEndsItsGrab)
{
    CPU* padGrabber = StartGrab(padRow);
    app->RemoveCPU(dialog);
    delete dialog;
    dialog = nullptr;
    EXPECT_TRUE(padGrabber->IsKilled());
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    EXPECT_EQ(gCurrentDialog, nullptr);
    binding.reset();
    app->Key(44, true);
    app->Step(4);
    app->Press(10, 10);
    app->Release(10, 10);
}

TEST_F(GrabOutlivesRowTest, AGrabberKilledBySomeoneElseGivesTheRowBack)
{
    CPU* grabber = StartGrab(padRow);
    grabber->Kill();
    app->Step(4);  // the grabber is deleted: its grab ends with "nothing chosen"
    EXPECT_FALSE(padRow->mGrabbing);
    EXPECT_EQ(padRow->mGrabber, nullptr);
    EXPECT_EQ(binding->button, 3);
    EXPECT_EQ(DialogJoystickButtonGrabber::gGrabbingCount, 0);
    EXPECT_EQ(reports->back(), "changed PAD");
}

TEST_F(GrabOutlivesRowTest, ARowDeletedRightAfterItsGrabEndedLeavesNoHookBehind)
{
    CPU* grabber = StartGrab(keyRow);
    app->Press(700, 500, 1);
    app->Release(700, 500, 1);
    EXPECT_TRUE(grabber->IsKilled());
    // The row goes before the grabber is deleted; the grabber's deletion must not write into it.
    panel->Reset();
    app->Step(4);
    EXPECT_EQ(app->mChildren->GetCount(), 1);
}

}  // namespace

namespace
{

TEST_F(DialogFixture, APanelDeletedDuringASlideStopsTheSlide)
{
    DialogPanel* first = dialog->MakeNewPanel(String("FIRST"), true);
    DialogPanel* second = dialog->MakeNewPanel(String("SECOND"), false);
    Open();
    dialog->NextPanel(second);
    app->Step(3);
    dialog->RemoveCPU(second);
    delete second;
    EXPECT_FALSE(dialog->IsSliding());
    EXPECT_EQ(dialog->mIncomingPanel, nullptr);
    EXPECT_EQ(dialog->mPanels.GetCount(), 1);
    app->Step(3);
    app->DrawFrame();
    // The page left half way stays where it was; the dialog still works.
    EXPECT_EQ(dialog->mCurrentPanel, first);
    app->BackKey();
    EXPECT_TRUE(dialog->IsKilled());
    app->Step(3);
}

}  // namespace
