/*
 * Checks how queued OS messages become calls on the CPUs and on the application. A test posts
 * messages, then lets one System_Process pass drain them. The CPUs and the application write what
 * they receive into one shared log, so comparing its lines checks the target, the local
 * coordinates and the order together. The log is cleared just before the pass, which keeps lines
 * from the setup out of the comparison. State such as touch counters, focus and scroll lives in
 * the application and carries over from one pass to the next within a test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace
{

using apptest::Log;
using apptest::LogCPU;
using apptest::TestApp;
using Lines = std::vector<std::string>;

// Touches that no CPU takes end up here and appear in the log with the prefix "app:", so a test
// can tell them from touches delivered to a CPU.
class DispatchApp : public TestApp
{
public:
    void DroppedFile(String path) override { dropped.push_back(path.c()); }
    void TouchMove(int x, int y) override
    {
        apptest::Note("app:touchmove " + std::to_string(x) + "," + std::to_string(y));
    }
    void TouchStart(int x, int y) override
    {
        apptest::Note("app:touchstart " + std::to_string(x) + "," + std::to_string(y));
    }
    void TouchEnd(int x, int y) override
    {
        apptest::Note("app:touchend " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> dropped;
};

class DispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { testhome::Enter(); }
    // Only queues the message; nothing is delivered until Run. The default of -1 for c is the
    // button value used by the touches that do not care about buttons.
    void Post(int type, int id, int a = 0, int b = 0, int c = -1, void* data = nullptr)
    {
        OS_Core::PushOSMessage(type, id, a, b, c, data);
    }
    void Run()
    {
        Log().clear();
        app.System_Process();
    }
    DispatchApp app;
};

TEST_F(DispatchTest, ClickPositionLosesHalfTheMarginsAndTheKeyboardScroll)
{
    // Half of the margin is taken off the y position: 80 - 40 = 40 here, and 80 - 20 = 60 once the
    // margin is 40.
    app.graphics.marginY = 80.0f;
    Post(OS_Core::kTouchStart, 1, 100, 80 + 40 - 40);  // window point (100, 80) with margin 40
    Run();
    EXPECT_EQ(app.mTouchPoint, IPoint(100, 40));
    app.graphics.marginY = 40.0f;
    Post(OS_Core::kTouchEnd, 1, 100, 80);
    Run();
    EXPECT_EQ(app.mTouchPoint, IPoint(100, 60));
    // The scroll is subtracted as well, so a negative one moves the point down: 60 + 30 = 90.
    app.mVisibilityScroll = -30.0f;
    Post(OS_Core::kTouchMove, 1, 100, 80);
    Run();
    EXPECT_EQ(app.mTouchPoint, IPoint(100, 90));
}

TEST_F(DispatchTest, ButtonsDownAndTouchCounters)
{
    Post(OS_Core::kTouchStart, 1, 10, 10, -1);
    Post(OS_Core::kTouchStart, 2, 10, 10, 1);
    Post(OS_Core::kTouchStart, 3, 10, 10, 0);
    Run();
    EXPECT_EQ(app.mButtonsDown, 7);
    EXPECT_EQ(app.mTouchesDown, 3);
    EXPECT_EQ(app.mTouchStarts, 3);
    Post(OS_Core::kTouchEnd, 2, 10, 10, 1);
    Run();
    // The three starts filled the mask to 7. Ending button 1 removes the bit worth 2 and leaves
    // the other two, 5.
    EXPECT_EQ(app.mButtonsDown, 5);
    // Two touches are still down, and three ends with an unknown id follow. A plain subtraction
    // would reach -1.
    Post(OS_Core::kTouchEnd, 9, 10, 10, 5);
    Post(OS_Core::kTouchEnd, 9, 10, 10, 5);
    Post(OS_Core::kTouchEnd, 9, 10, 10, 5);
    Run();
    EXPECT_EQ(app.mTouchesDown, 0);  // never below 0
}

TEST_F(DispatchTest, TouchIdsTakeTheFirstFreeSlot)
{
    Post(OS_Core::kTouchStart, 11, 10, 10);
    Post(OS_Core::kTouchStart, 12, 20, 20);
    // Ending touch 11 frees slot 0 while 12 keeps slot 1. Touch 13 then fills the gap, so the
    // array stays at two entries.
    Post(OS_Core::kTouchEnd, 11, 10, 10);
    Post(OS_Core::kTouchStart, 13, 20, 20);
    Run();
    EXPECT_EQ(app.mCurrentTouchIDs.Size(), 2);
    EXPECT_EQ(app.mCurrentTouchIDs[0], 13u);
    EXPECT_EQ(app.mCurrentTouchIDs[1], 12u);
    Post(OS_Core::kTouchEnd, 12, 10, 10);
    Post(OS_Core::kTouchEnd, 13, 10, 10);
    Run();
    for (int i = 0; i < app.mCurrentTouchIDs.Size(); i++)
        EXPECT_EQ(app.mCurrentTouchIDs[i], static_cast<unsigned int>(-99999));
}

TEST_F(DispatchTest, ATouchStaysWithTheCPUThatCapturedIt)
{
    auto* button = new LogCPU("button", 100, 100, 50, 50);
    auto* other = new LogCPU("other", 300, 300, 50, 50);
    app.AddCPU(button);
    app.AddCPU(other);
    // The CPUs are initialised and the refresh is used up before the messages are posted, so
    // neither adds lines to the log under test.
    app.ThrottleUpdate();
    app.System_Process();  // the refresh that follows the first initialisation
    Post(OS_Core::kTouchStart, 5, 110, 120);
    Post(OS_Core::kTouchMove, 5, 310, 310);  // over the other CPU
    Post(OS_Core::kTouchEnd, 5, 320, 310);
    Post(OS_Core::kTouchMove, 0, 310, 310);  // a plain hover afterwards
    Run();
    // The button keeps the touch although the pointer is over the other CPU, and positions stay
    // relative to its corner at (100, 100): 310 - 100 = 210. Only after the end does the hover
    // move to the other CPU, where 310 - 300 = 10.
    EXPECT_EQ(Log(), (Lines{"button:enter", "button:touchstart 10,20", "button:touchmove 210,210",
                            "button:touchend 220,210", "button:leave", "other:enter",
                            "other:touchmove 10,10"}));
    EXPECT_EQ(app.GetFocusTouches(5), nullptr);
    EXPECT_EQ(CPU::GetUserFocus(), button);
}

TEST_F(DispatchTest, TouchesReachTheNestedTargetInItsOwnCoordinates)
{
    auto* panel = new LogCPU("panel", 100, 100, 200, 200);
    auto* knob = new LogCPU("knob", 50, 50, 20, 20);
    panel->AddCPU(knob);
    app.AddCPU(panel);
    app.ThrottleUpdate();
    app.System_Process();
    // Both offsets are taken off: 155 - 100 - 50 = 5 and 160 - 100 - 50 = 10. The panel itself
    // logs nothing.
    Post(OS_Core::kTouchStart, 1, 155, 160);
    Run();
    EXPECT_EQ(Log(), (Lines{"knob:enter", "knob:touchstart 5,10"}));
}

TEST_F(DispatchTest, TouchFocusTakesEveryTouch)
{
    auto* a = new LogCPU("a", 0, 0, 50, 50);
    auto* b = new LogCPU("b", 100, 100, 50, 50);
    app.AddCPU(a);
    app.AddCPU(b);
    // The point (10, 10) lies inside a, but b holds the touch focus and gets it with a position
    // outside its own area, 10 - 100 = -90.
    b->FocusTouches(true);
    Post(OS_Core::kTouchStart, 1, 10, 10);
    Run();
    EXPECT_EQ(Log(), (Lines{"b:enter", "b:touchstart -90,-90"}));
}

TEST_F(DispatchTest, IsolatedCPUGetsTouchesAndTheRestFallsToTheApplication)
{
    auto* dialog = new LogCPU("dialog", 100, 100, 100, 100);
    auto* top = new LogCPU("top", 0, 0, 800, 600);
    app.AddCPU(dialog);
    app.AddCPU(top);
    // The top CPU covers both touch points, yet gets neither while the dialog is isolated. The
    // second touch misses the dialog and goes to the application.
    app.IsolateCPU(dialog, false);
    Post(OS_Core::kTouchStart, 1, 150, 150);
    Post(OS_Core::kTouchEnd, 1, 150, 150);
    Post(OS_Core::kTouchStart, 2, 500, 500);
    Run();
    EXPECT_EQ(Log(), (Lines{"dialog:enter", "dialog:touchstart 50,50", "dialog:touchend 50,50",
                            "dialog:leave", "app:touchstart 500,500"}));
    Log().clear();
    app.ThrottleUpdate();  // only the isolated CPU runs
    EXPECT_EQ(Log(), (Lines{"dialog:init", "dialog:update"}));
    dialog->Kill();
    // Killing the dialog empties the isolation list at once; the list itself goes away in the next
    // update.
    EXPECT_EQ(app.mIsolation->GetCount(), 0);
    app.ThrottleUpdate();
    EXPECT_EQ(app.mIsolation, nullptr);
}

TEST_F(DispatchTest, RefreshTouchesOnlyInAPassWithoutTouches)
{
    Post(OS_Core::kTouchMove, 0, 30, 40);
    // This refresh shares its pass with a real move and adds no second line. Alone in a pass, a
    // refresh repeats the last position.
    Post(OS_Core::kRefreshTouches, 0);
    Run();
    EXPECT_EQ(Log(), (Lines{"app:touchmove 30,40"}));
    app.RefreshTouches();
    Run();
    EXPECT_EQ(Log(), (Lines{"app:touchmove 30,40"}));
}

TEST_F(DispatchTest, KeysGoToTheKeyboardFocusAndBackToTheLastBackButtonCPU)
{
    auto* field = new LogCPU("field", 0, 0, 100, 20);
    auto* screen = new LogCPU("screen");
    app.AddCPU(field);
    app.AddCPU(screen);
    // Without a keyboard focus the key is dropped, not kept for a CPU that takes the focus later.
    Post(OS_Core::kKeyDown, 0, 4);
    Run();
    EXPECT_TRUE(Log().empty());
    field->FocusKeyboard(true);
    screen->FocusBackButton(true);
    Post(OS_Core::kKeyDown, 0, 4);
    Post(OS_Core::kChar, 0, 'a');
    Post(OS_Core::kKeyUp, 0, 4);
    // While the field has the keyboard focus, the back message leaves no line, even though the
    // screen has asked for it. It gets through once that focus is released.
    Post(OS_Core::kBack, 0);
    Run();
    EXPECT_EQ(Log(), (Lines{"field:keydown 4", "field:char 97", "field:keyup 4"}));
    field->FocusKeyboard(false);
    Post(OS_Core::kBack, 0);
    Run();
    EXPECT_EQ(Log(), (Lines{"screen:back"}));
}

TEST_F(DispatchTest, WheelGoesToTheSpinStackElseTheHover)
{
    auto* list = new LogCPU("list", 0, 0, 100, 100);
    auto* panel = new LogCPU("panel", 200, 200, 100, 100);
    app.AddCPU(list);
    app.AddCPU(panel);
    // The wheel message goes to the hovered CPU, so the pointer has to be over the panel first.
    // Later the list gets the wheel with the pointer still there, because the spin stack comes
    // before the hover.
    Post(OS_Core::kTouchMove, 0, 250, 250);
    Post(OS_Core::kSpin, 0, -2);
    Run();
    EXPECT_EQ(Log(), (Lines{"panel:enter", "panel:touchmove 50,50", "panel:spin -2"}));
    list->FocusSpins(true);
    Post(OS_Core::kSpin, 0, 3);
    Run();
    EXPECT_EQ(Log(), (Lines{"list:spin 3"}));
}

TEST_F(DispatchTest, HoverShowsTheCursorOfTheCPU)
{
    auto* link = new LogCPU("link", 0, 0, 100, 100);
    link->SetCursor(3);
    app.AddCPU(link);
    Post(OS_Core::kTouchMove, 0, 10, 10);
    Run();
    EXPECT_EQ(app.mHoverCPU, link);
    EXPECT_EQ(OS_Core::GetCurrentCursor(), 3);
    Post(OS_Core::kTouchMove, 0, 500, 500);
    Run();
    // With no CPU under the pointer the hover is the application itself, not null, and the cursor
    // goes back to 0.
    EXPECT_EQ(app.mHoverCPU, &app);
    EXPECT_EQ(OS_Core::GetCurrentCursor(), 0);
}

TEST_F(DispatchTest, ForceTouchEndWithoutATouchChangesNothing)
{
    app.ForceTouchEnd(true, ZarnPoint(5, 5));
    // If the flag were set without a touch, the end of the next real touch would be swallowed.
    EXPECT_FALSE(app.mIgnoreNextTouchEnd);
    EXPECT_EQ(app.mTouchPoint, IPoint(400, 300));
}

TEST_F(DispatchTest, ForceTouchEndEndsEveryTouchAndDropsTheRealEnd)
{
    auto* a = new LogCPU("a", 0, 0, 800, 600);
    app.AddCPU(a);
    Post(OS_Core::kTouchStart, 1, 10, 10);
    Post(OS_Core::kTouchStart, 2, 20, 20);
    Run();
    Log().clear();
    // FLT_MAX gives no usable position, so both ends are reported at the last touch point, (20,
    // 20), also for the touch that began at (10, 10).
    app.ForceTouchEnd(true, ZarnPoint(FLT_MAX, FLT_MAX));
    EXPECT_EQ(Log(), (Lines{"a:touchend 20,20", "a:touchend 20,20"}));
    EXPECT_EQ(app.mTouchesDown, 0);
    EXPECT_TRUE(app.mIgnoreNextTouchEnd);
    // The flag swallows a single real end and is then cleared.
    Post(OS_Core::kTouchEnd, 1, 10, 10);
    Run();
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(app.mIgnoreNextTouchEnd);
}

TEST_F(DispatchTest, PostedTapIsMoveStartEnd)
{
    app.System_PostTouch(7, 8);
    Run();
    // One call queues three messages, and the move comes first so that the hover is right before
    // the touch starts.
    EXPECT_EQ(Log(), (Lines{"app:touchmove 7,8", "app:touchstart 7,8", "app:touchend 7,8"}));
    EXPECT_EQ(app.mCurrentTouchID, -1);
}

TEST_F(DispatchTest, FocusChangesReachServicesAndTheTree)
{
    auto* a = new LogCPU("a");
    app.AddCPU(a);
    // The ignored change uses up one count, 2 to 1, and is kept from the tree. Audio and graphics
    // are told all the same, and the background flags still change.
    app.mIgnoreFocusChanges = 2;
    Post(OS_Core::kMultitasking, 0, 0);
    Run();
    EXPECT_EQ(Log(), (Lines{"audio:inactive", "gfx:inactive"}));
    EXPECT_EQ(app.mIgnoreFocusChanges, 1);
    EXPECT_TRUE(app.mInBackground);
    EXPECT_TRUE(app.mDrawOnceInBackground);
    app.mIgnoreFocusChanges = 0;
    Post(OS_Core::kMultitasking, 0, 1);
    Run();
    EXPECT_EQ(Log(), (Lines{"audio:active", "gfx:active", "a:active"}));
    EXPECT_FALSE(app.mInBackground);
}

TEST_F(DispatchTest, DroppedFileTextIsHandedOnAndFreed)
{
    // The text must come from new[] because the dispatch frees it. Its 14 characters and the
    // terminator fit in 16.
    char* text = new char[16];
    std::strcpy(text, "/tmp/level.vzl");
    Post(OS_Core::kDroppedFile, 0, 0, 0, 0, text);
    // A message without text must still arrive, as an empty path.
    Post(OS_Core::kDroppedFile, 0, 0, 0, 0, nullptr);
    Run();
    EXPECT_EQ(app.dropped, (std::vector<std::string>{"/tmp/level.vzl", ""}));
}

TEST_F(DispatchTest, KeyboardHeightScrollsTheFocusedCPUIntoView)
{
    auto* field = new LogCPU("field", 0, 500, 100, 40);
    app.AddCPU(field);
    field->FocusKeyboard(true);
    // The field ends at 500 + 40 = 540, and 10 more are kept free below it.
    EXPECT_EQ(app.mFocusBottom, 550.0f);
    Post(OS_Core::kKeyboardHeight, 0, 300);
    Run();
    // The keyboard leaves 300 of 600 visible, so the view scrolls by 300 - 550 = -250 to bring the
    // field's bottom to the keyboard's edge.
    EXPECT_EQ(app.mVisibilityScroll, 600.0f - 300.0f - 550.0f);
    EXPECT_TRUE(app.mKeyboardHeightChanged);
    Post(OS_Core::kKeyboardHeight, 0, 0);
    Run();
    EXPECT_EQ(app.mVisibilityScroll, 0.0f);
}

TEST_F(DispatchTest, AStrayTypeZeroRecordDoesNotStopTheDrain)
{
    auto* field = new LogCPU("field");
    app.AddCPU(field);
    field->FocusKeyboard(true);
    Post(OS_Core::kKeyDown, 0, 1);
    // The zero record sits between two keys. If it were taken for the end of the queue, the second
    // key would be missing.
    Post(0, 0);
    Post(OS_Core::kKeyDown, 0, 2);
    Run();
    EXPECT_EQ(Log(), (Lines{"field:keydown 1", "field:keydown 2"}));
    Run();  // nothing is replayed
    EXPECT_TRUE(Log().empty());
}

TEST_F(DispatchTest, UnknownAndUnusedTypesAreIgnored)
{
    // Both small numbers and one far above the others are consumed without a call to anyone.
    Post(5, 0);
    Post(9, 0);
    Post(77, 0);
    Run();
    EXPECT_TRUE(Log().empty());
}

}  // namespace
