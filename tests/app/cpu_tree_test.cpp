/*
 * Exercises the tree of CPU objects under a test application: update and draw order, deferred
 * deletion, hit testing, timers, throttling, focus, dragging and pausing. LogCPU nodes write each
 * callback into one shared log, and most tests drive the application a step at a time and compare
 * that log with the exact lines expected. Updates come from Step, drawing from Render, and touches
 * are first queued with Post and then delivered by System_Process. Nodes handed to AddCPU belong
 * to the tree, which deletes them after a kill or when it is torn down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_cpuplus.h"
#include "app_test_support.h"

namespace
{

using apptest::Log;
using apptest::LogCPU;
using apptest::TestApp;
using Lines = std::vector<std::string>;

// The log is shared by all tests and so is cleared first. The application is a member and outlives
// the test body, so a node still in the tree is deleted after the body's locals are gone; nothing
// it does on deletion may touch them.
class CPUTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { apptest::Log().clear(); }
    TestApp app;
    // One application update through the loop's update (background objects, then the tree).
    void Step() { app.ThrottleUpdate(); }
    // Only queues the message; nothing reaches the tree until System_Process runs. For touches, id
    // tells the fingers apart and a and b are x and y.
    void Post(int type, int id, int a, int b, int c = -1)
    {
        OS_Core::PushOSMessage(type, id, a, b, c, nullptr);
    }
};

TEST_F(CPUTreeTest, NewCPUsCoverTheUsablePage)
{
    app.graphics.marginX = 10.7f;
    app.graphics.marginY = 40.0f;
    CPU cpu;
    EXPECT_EQ(cpu.x, 0.0f);
    // The width loses the margin cut to whole pixels, 800 - 10 = 790, while Size centres with the
    // full 10.7: 789.3 / 2 - 50 = 344.65. The margins must be set before the CPU is constructed,
    // since it takes its size from them.
    EXPECT_EQ(cpu.w, 790.0f);
    EXPECT_EQ(cpu.h, 560.0f);
    cpu.Size(100, 50);
    EXPECT_FLOAT_EQ(cpu.x, (800.0f - 10.7f) * 0.5f - 50.0f);
    EXPECT_FLOAT_EQ(cpu.y, 280.0f - 25.0f);
}

TEST_F(CPUTreeTest, UpdateAndDrawWalkDepthFirstFromBottomToTop)
{
    auto* a = new LogCPU("a", 10, 20, 100, 100);
    auto* b = new LogCPU("b", 5, 5, 50, 50);
    auto* c = new LogCPU("c", 200, 0, 100, 100);
    app.AddCPU(a);
    a->AddCPU(b);
    app.AddCPU(c);
    Step();
    // Each node is initialised right before its own first update, not in a separate pass over the
    // tree.
    EXPECT_EQ(Log(), (Lines{"a:init", "a:update", "b:init", "b:update", "c:init", "c:update"}));
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"a:update", "b:update", "c:update"}));
    Log().clear();
    app.Render();
    // Positions add up down the tree: b at 5,5 inside a at 10,20 draws at 15,25. A node's overlay
    // comes after its children's drawing, so it covers them, and c, added last, is drawn on top.
    EXPECT_EQ(Log(), (Lines{"a:draw 10,20", "b:draw 15,25", "b:overlay", "a:overlay",
                            "c:draw 200,0", "c:overlay"}));
    EXPECT_EQ(app.mUpdateCount, 2);
}

TEST_F(CPUTreeTest, AChildAddedDuringItsParentsUpdateRunsInTheSameWalk)
{
    auto* a = new LogCPU("a");
    app.AddCPU(a);
    a->mUpdateHook = [&](CPU* self) {
        // The check for children keeps the hook from adding another node on later updates.
        if (!self->mChildren) self->AddCPU(new LogCPU("late"));
    };
    Step();
    EXPECT_EQ(Log(), (Lines{"a:init", "a:update", "late:init", "late:update"}));
}

TEST_F(CPUTreeTest, InactiveChildIsDrawnButNeverInitialised)
{
    auto* active = new LogCPU("on");
    auto* inactive = new LogCPU("off");
    // An inactive node gets no updates and so no initialisation, but drawing does not wait for one
    // as it does for an active node.
    inactive->SetFlag(CPU::kActive, false);
    app.AddCPU(active);
    app.AddCPU(inactive);
    app.Render();  // the active child waits for its first update
    EXPECT_EQ(Log(), (Lines{"off:draw 0,0", "off:overlay"}));
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"on:init", "on:update"}));
}

TEST_F(CPUTreeTest, KilledCPUIsRetiredThenDeletedTwoUpdatesLater)
{
    bool gone = false;
    auto* a = new LogCPU("a");
    a->deleted = &gone;
    app.AddCPU(a);
    Step();
    // The kill happens in the second Step, the third takes the node out of the child list, the
    // fourth leaves it in memory and the fifth deletes it. Pointers to a killed node therefore
    // stay readable for a while after it has left the tree.
    a->mUpdateHook = [](CPU* self) { self->Kill(); };
    Step();  // killed during its update
    EXPECT_FALSE(gone);
    Step();  // retired
    EXPECT_EQ(app.mChildren->GetCount(), 0);
    EXPECT_FALSE(gone);
    Step();
    EXPECT_FALSE(gone);
    Step();
    EXPECT_TRUE(gone);
}

TEST_F(CPUTreeTest, RemoveCPUDetachesWithoutDeleting)
{
    // Lives on the stack, so it must be detached before the body ends or the tree would try to
    // delete it.
    LogCPU a("a");
    app.AddCPU(&a);
    app.RemoveCPU(&a);
    EXPECT_EQ(a.mParent, nullptr);
    EXPECT_EQ(app.mChildren->GetCount(), 0);
}

TEST_F(CPUTreeTest, CentredCPUDrawsAndTouchesFromItsCentre)
{
    auto* c = new LogCPU("c", 10, 10, 100, 50);
    c->SetFlag(CPU::kCentered, true);
    app.AddCPU(c);
    // Adding a node registers it for updates at once, before any Step.
    EXPECT_EQ(app.mTimesliceList.GetCount(), 1);
    Step();
    Log().clear();
    app.Render();
    // The drawing origin moves by half the size: 10 + 50 = 60 and 10 + 25 = 35. FixCPUCoordinates
    // takes the same half away, so a touch at 50,25 in the box becomes 0,0.
    EXPECT_EQ(Log()[0], "c:draw 60,35");
    IPoint p = c->FixCPUCoordinates(50, 25);
    EXPECT_EQ(p, IPoint(0, 0));
}

TEST_F(CPUTreeTest, HitTestHonoursMarginsChildrenAndTouchability)
{
    auto* a = new LogCPU("a", 100, 100, 50, 50);
    a->mTouchMarginX = a->mTouchMarginY = 5;
    app.AddCPU(a);
    // The margin of 5 widens the box from 100 to 95 on the left, so 96 hits and 94 misses.
    EXPECT_EQ(a->HitTest(96, 120), a);
    EXPECT_EQ(a->HitTest(94, 120), nullptr);

    auto* child = new LogCPU("child", 60, 0, 20, 20);  // lies outside a
    a->AddCPU(child);
    // The child spans 160 to 180 across, beyond a's widened edge at 155. A touch there fails at
    // the parent and does not reach the child until kHitChildrenOutside is set.
    EXPECT_EQ(a->HitTest(165, 105), nullptr);
    a->SetFlag(CPU::kHitChildrenOutside, true);
    EXPECT_EQ(a->HitTest(165, 105), child);
    // An untouchable node no longer answers for itself but still passes hits on to its children.
    a->SetFlag(CPU::kTouchable, false);
    EXPECT_EQ(a->HitTest(120, 120), nullptr);
    EXPECT_EQ(a->HitTest(165, 105), child);
}

TEST_F(CPUTreeTest, PickFindsTheTopmostAndSkipsKilled)
{
    auto* bottom = new LogCPU("bottom", 0, 0, 100, 100);
    auto* top = new LogCPU("top", 50, 50, 100, 100);
    app.AddCPU(bottom);
    app.AddCPU(top);
    // Both boxes cover 60,60 and the one added last wins. After the kill top is still in the list,
    // as no update has run, yet it is already passed over.
    EXPECT_EQ(app.mChildren->Pick(60, 60), top);
    EXPECT_EQ(app.mChildren->Pick(10, 10), bottom);
    top->Kill();
    EXPECT_EQ(app.mChildren->Pick(60, 60), bottom);
    EXPECT_EQ(app.mChildren->Pick(500, 500), nullptr);
}

TEST_F(CPUTreeTest, TimersNotifyWhenTheyRunOut)
{
    auto* a = new LogCPU("a");
    app.AddCPU(a);
    // The timer of 0 runs out in the first Step and the timer of 2 in the second, each notifying
    // after the node's own update. Spent timers are removed, leaving the list null.
    a->AddTimer(nullptr, 2);
    a->AddTimer(nullptr, 0);
    Step();
    EXPECT_EQ(Log(), (Lines{"a:init", "a:update", "a:notify"}));
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"a:update", "a:notify"}));
    EXPECT_EQ(a->mTimers, nullptr);
}

TEST_F(CPUTreeTest, PausedCPUSkipsItsWholeSubtree)
{
    auto* a = new LogCPU("a");
    a->AddCPU(new LogCPU("b"));
    app.AddCPU(a);
    // A paused node is still initialised but not updated, and the walk does not enter its
    // children, so b is not even initialised.
    a->mPauseCount = 1;
    Step();
    EXPECT_EQ(Log(), (Lines{"a:init"}));
}

TEST_F(CPUTreeTest, HooksAndSingletons)
{
    CPU* slot = nullptr;
    auto* a = new LogCPU("a");
    // The first node takes the slot. The second finds it occupied, kills itself and leaves the
    // slot alone, and deleting the holder sets it back to null. Neither node is in the tree, so
    // the test deletes both itself.
    a->HookToSingleton(&slot);
    EXPECT_EQ(slot, a);
    auto* b = new LogCPU("b");
    b->HookToSingleton(&slot);
    EXPECT_TRUE(b->IsKilled());
    EXPECT_EQ(slot, a);
    delete b;
    delete a;
    EXPECT_EQ(slot, nullptr);
}

TEST_F(CPUTreeTest, ThrottleReleaseCallsTheCompletion)
{
    auto* a = new LogCPU("a");
    app.AddCPU(a);
    int calls = 0;
    // With both flags true, a release with 0 drops the completion and kills the node. With both
    // false, below, the completion runs and the node keeps the result.
    a->Throttle([&](CPU*) { calls++; }, true, true);
    EXPECT_TRUE(a->mThrottling);
    a->ThrottleRelease(0);  // only on a non-zero result: dropped
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(a->IsKilled());
    auto* b = new LogCPU("b");
    app.AddCPU(b);
    b->Throttle([&](CPU* who) { calls += who == b ? 10 : 100; }, false, false);
    b->ThrottleRelease(3);
    // Exactly 10 shows that the completion ran once and was handed b.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(b->mThrottleResult, 3);
}

TEST_F(CPUTreeTest, BlockingThrottleParksAKilledCPUUntilTheWaitEnds)
{
    bool gone = false;
    auto* a = new LogCPU("a");
    a->deleted = &gone;
    app.AddCPU(a);
    app.ThrottleUpdate();
    int turns = 0;
    a->mUpdateHook = [&](CPU* self) {
        // Releases the wait on the third update, counted from when the hook was set.
        if (++turns == 3) self->ThrottleRelease(7);
    };
    app.platform.sleepAdvances = true;
    app.mLoadComplete = true;
    // Called without a completion, Throttle holds the caller until the release and returns its
    // value. Updates go on inside this call, or the hook could not end the wait. The node is still
    // allocated afterwards, so its fields can be read.
    int result = a->Throttle();
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(a->mBlockingHold);
    EXPECT_FALSE(gone);
    // The fixture deletes the tree after this body, when gone no longer exists.
    a->deleted = nullptr;
}

TEST_F(CPUTreeTest, DeletingACPUClearsEveryFocusOnIt)
{
    auto* a = new LogCPU("a", 0, 0, 100, 100);
    app.AddCPU(a);
    // The application keeps plain pointers to whichever node has each focus. Deleting the node has
    // to clear every one of them, or the next key or touch would go to freed memory.
    app.FocusKeyboard(a);
    a->FocusSpins(true);
    a->FocusBackButton(true);
    a->FocusAccelerometer(true);
    app.FocusTouchesByID(4, a);
    app.SetHoverCPU(a);
    app.mChildren->Free();
    EXPECT_EQ(app.mKeyboardFocus, nullptr);
    EXPECT_EQ(app.mAccelerometerFocus, nullptr);
    EXPECT_EQ(app.mHoverCPU, nullptr);
    EXPECT_EQ(app.GetFocusTouches(4), nullptr);
    EXPECT_TRUE(app.mBackButtonList.IsEmpty());
    EXPECT_TRUE(app.mSpinStack.IsStackEmpty());
}

// Taking the back button again (a dialog does in its constructor and again when it starts)
// moves the CPU to the end of the list instead of adding it twice, so neither letting go nor
// deletion leaves an entry behind.
TEST_F(CPUTreeTest, TakingTheBackButtonAgainMovesItToTheEnd)
{
    auto* a = new LogCPU("a", 0, 0, 100, 100);
    auto* b = new LogCPU("b", 0, 0, 100, 100);
    app.AddCPU(a);
    app.AddCPU(b);
    a->FocusBackButton(true);
    b->FocusBackButton(true);
    a->FocusBackButton(true);
    ASSERT_EQ(app.mBackButtonList.GetCount(), 2);
    EXPECT_EQ(app.mBackButtonList[1], a);
    a->FocusBackButton(false);
    ASSERT_EQ(app.mBackButtonList.GetCount(), 1);
    EXPECT_EQ(app.mBackButtonList[0], b);
    // b is already in the list when it asks again, so a second entry would outlive the deletion
    // and show up below.
    b->FocusBackButton(true);
    app.mChildren->Free();
    EXPECT_TRUE(app.mBackButtonList.IsEmpty());
}

TEST_F(CPUTreeTest, HiddenCPUIsNeitherDrawnNorTouched)
{
    auto* a = new LogCPU("a", 0, 0, 100, 100);
    app.AddCPU(a);
    // The update comes first because an active node is not drawn before it; the empty log then
    // proves the effect of Hide.
    Step();
    a->Hide(true);
    Log().clear();
    app.Render();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(app.mChildren->Pick(10, 10), nullptr);
}

TEST_F(CPUTreeTest, NothingRunsOnceAQuitIsPending)
{
    auto* a = new LogCPU("a");
    app.AddCPU(a);
    // The node is added but not yet updated, so not even its initialisation may appear once the
    // quit is pending.
    app.Quit();
    Step();
    app.Render();
    a->Core_KeyDown(4);
    EXPECT_TRUE(Log().empty());
    app.Core_Multitasking(false);  // still heard
    EXPECT_EQ(Log(), (Lines{"a:inactive"}));
}

// CPUPlus: a squared distance of 4 is a move; 5.29 starts the drag.
class PlusProbe : public CPUPlus
{
public:
    void StartDrag(int x, int y) override
    {
        apptest::Note("startdrag " + std::to_string(x) + "," + std::to_string(y));
    }
    void Drag(int x, int y) override
    {
        apptest::Note("drag " + std::to_string(x) + "," + std::to_string(y));
    }
    // The base version is not called, so the drags logged below do not depend on it.
    void TouchMove(int x, int y) override { apptest::Note("move"); }
};

TEST_F(CPUTreeTest, CPUPlusDragStartsBeyondASquaredDistanceOfFive)
{
    auto* p = new PlusProbe;
    p->Resize(0, 0, 400, 400);
    app.AddCPU(p);
    Step();
    Post(OS_Core::kTouchStart, 7, 100, 100);
    Post(OS_Core::kTouchMove, 7, 102, 100);
    app.System_Process();
    EXPECT_TRUE(p->mPressed);
    EXPECT_EQ(Log(), (Lines{"move"}));
    Log().clear();
    Post(OS_Core::kTouchMove, 7, 102, 101);  // 4 + 1 = 5: still a move
    app.System_Process();
    EXPECT_EQ(Log(), (Lines{"move"}));
    Log().clear();
    // Distance is measured from the touch's start, not from the last move: 2 * 2 + 2 * 2 = 8
    // exceeds 5. The first drag follows at the same point as the start, and plain moves keep
    // arriving alongside the drags.
    Post(OS_Core::kTouchMove, 7, 102, 102);  // 8
    Post(OS_Core::kTouchMove, 7, 110, 102);
    app.System_Process();
    EXPECT_EQ(Log(), (Lines{"move", "startdrag 102,102", "drag 102,102", "move", "drag 110,102"}));
    Post(OS_Core::kTouchEnd, 7, 110, 102);
    app.System_Process();
    EXPECT_FALSE(p->mPressed);
    EXPECT_FALSE(p->mDragging);
}

TEST_F(CPUTreeTest, CPUDragFlagUsesTheThreshold)
{
    auto* a = new LogCPU("a", 0, 0, 400, 400);
    // With this flag the threshold is a plain distance that must exceed 5. Once dragging starts,
    // drags replace the moves, and the drag ends before the touch does.
    a->SetFlag(CPU::kDrag, true);
    app.AddCPU(a);
    Step();
    Log().clear();
    Post(OS_Core::kTouchStart, 1, 100, 100);
    Post(OS_Core::kTouchMove, 1, 105, 100);  // distance 5: a move
    Post(OS_Core::kTouchMove, 1, 106, 100);  // 6: drag
    Post(OS_Core::kTouchEnd, 1, 106, 100);
    app.System_Process();
    EXPECT_EQ(Log(), (Lines{"a:enter", "a:touchstart 100,100", "a:touchmove 105,100",
                            "a:dragstart 106,100", "a:drag 106,100", "a:dragend 106,100",
                            "a:touchend 106,100"}));
}

TEST_F(CPUTreeTest, PauseOverlayFreezesTheTreeUntilTouched)
{
    auto* world = new LogCPU("world");
    app.AddCPU(world);
    Step();
    // The constructor does all the work: it raises the pause count, pauses the audio and puts the
    // overlay into the isolation list, so no AddCPU is needed.
    auto* pause = new PauseOverlay;
    EXPECT_EQ(app.mPauseCount, 1);
    EXPECT_TRUE(app.audio.paused);
    ASSERT_NE(app.mIsolation, nullptr);
    auto* second = new PauseOverlay;  // one is showing: kills itself, changes nothing
    EXPECT_TRUE(second->IsKilled());
    EXPECT_EQ(app.mPauseCount, 1);
    EXPECT_EQ(app.mIsolation->GetCount(), 1);
    Log().clear();
    // While an isolation list exists, updates walk that list instead of the tree.
    Step();
    Step();
    EXPECT_TRUE(Log().empty());  // the world hears nothing

    // Time passes during the pause. On resuming, the timing has to restart from the current tick,
    // or the five seconds would count as updates still owed.
    app.platform.now += 5000;
    Post(OS_Core::kTouchStart, 3, 10, 10);
    app.System_Process();
    EXPECT_TRUE(pause->IsKilled());
    EXPECT_FALSE(app.audio.paused);
    EXPECT_EQ(app.mPauseCount, 0);
    EXPECT_EQ(app.mTimingStartTick, app.platform.now);
    Step();  // the empty isolation list goes; the tree runs again from the next update
    EXPECT_EQ(app.mIsolation, nullptr);
    EXPECT_TRUE(Log().empty());
    Step();
    EXPECT_EQ(Log(), (Lines{"world:update"}));
}

}  // namespace
