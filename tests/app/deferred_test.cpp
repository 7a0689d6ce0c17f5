// Deferred calls: when RunAfterUpdates and RunAfterNextDraw fire, the Notifier's order and
// delays, the lifetime of a notification whose target is deleted first, and the StepProcessor's
// pace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_deferred.h"
#include "app_test_support.h"

namespace
{

using apptest::TestApp;

class DeferredTest : public ::testing::Test
{
protected:
    void SetUp() override { testhome::Enter(); }
    // One update of the background objects, as the loop runs it.
    void Step()
    {
        // The count goes up before the objects run, so anything that reads mUpdateCount during
        // Update already sees the number of this step.
        app.mUpdateCount++;
        app.mBackgroundObjects.Update();
    }
    // The update (1-based, counted from now) in which the counter first went up, or 0.
    int StepsUntil(int const& counter, int limit)
    {
        for (int i = 1; i <= limit; i++)
        {
            // Stepping comes before the check, so a result of 1 means the very next update fired
            // the call. The counter must be 0 on entry, otherwise the first pass returns 1
            // whatever happened.
            Step();
            if (counter > 0) return i;
        }
        return 0;
    }
    TestApp app;
};

// Plain-function form of the callback. The pointer must stay valid until the call has fired,
// because the tests pass the address of a local int.
void Count(void* counter)
{
    ++*static_cast<int*>(counter);
}

TEST_F(DeferredTest, RunAfterUpdatesFiresOnTheNthUpdate)
{
    struct Case
    {
        int updates;
        // Counts below 1 behave like 1: -2 and 0 both fire on the first update, while 3 fires on
        // the third.
        int firesOn;
    } const cases[] = {{-2, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {10, 10}};
    for (Case const& c : cases)
    {
        int plain = 0;
        int hooked = 0;
        RunAfterUpdates(c.updates, Count, &plain);
        RunAfterUpdates(c.updates, [&hooked] { hooked++; });
        // Only the plain counter is watched while stepping. The lambda's counter is read right
        // after, so both forms must have fired by the same update.
        EXPECT_EQ(StepsUntil(plain, 20), c.firesOn) << c.updates;
        EXPECT_EQ(hooked, 1) << c.updates;
        // Five further updates would show a second firing.
        for (int i = 0; i < 5; i++) Step();
        EXPECT_EQ(plain, 1) << "fires once";
        EXPECT_EQ(hooked, 1) << "fires once";
    }
    EXPECT_EQ(app.mBackgroundObjects.GetCount(), 0);
}

TEST_F(DeferredTest, RunAfterNextDrawWaitsForAFrame)
{
    int plain = 0;
    int hooked = 0;
    RunAfterNextDraw(Count, &plain);
    RunAfterNextDraw([&hooked] { hooked++; });
    // Updates alone must not release the calls, however many pass, as long as mDrawCount stands
    // still.
    for (int i = 0; i < 5; i++) Step();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(hooked, 0);
    // No frame is really drawn here; raising the count by hand is enough, and the next update
    // fires both forms.
    app.mDrawCount++;
    Step();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(hooked, 1);
}

TEST_F(DeferredTest, NothingFiresWhileQuitting)
{
    int plain = 0;
    int hooked = 0;
    RunAfterUpdates(1, Count, &plain);
    RunAfterUpdates(1, [&hooked] { hooked++; });
    // Both calls would be due on the first update. The quit flag is set before that update, so it
    // has to hold them back through the whole loop.
    app.platform.quit = true;
    for (int i = 0; i < 5; i++) Step();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(hooked, 0);
}

TEST_F(DeferredTest, DelayedEXERunsTheCallbackThenEXE)
{
    struct Probe : DelayedEXE
    {
        // The base gets the log's address as callback data and a delay of 2. Callback and EXE
        // write to the same vector, which makes their order visible.
        Probe(std::vector<std::string>& log)
            : DelayedEXE(
                  [](void* l) { static_cast<std::vector<std::string>*>(l)->push_back("cb"); }, 2,
                  false, &log),
              mLog(log)
        {
        }
        void EXE() override { mLog.push_back("exe"); }
        std::vector<std::string>& mLog;
    };
    std::vector<std::string> log;
    app.mBackgroundObjects.Add(new Probe(log));
    Step();
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "exe"}));
}

// Records each notification as "name:text", so several targets can share one log and still be told
// apart. The log is held by reference and must outlive the listener.
class Listener : public CPU
{
public:
    explicit Listener(std::vector<std::string>& log, std::string name) : mLog(log), mName(name) {}
    void SystemNotify(String text) override { mLog.push_back(mName + ":" + text.c()); }
    std::vector<std::string>& mLog;
    std::string mName;
};

TEST_F(DeferredTest, NotifierDeliversOneAtATimeAfterItsDelay)
{
    std::vector<std::string> log;
    Listener a(log, "a");
    Listener b(log, "b");
    Notifier notifier;
    EXPECT_EQ(notifier.mID, 3);
    EXPECT_FALSE(notifier.IsVisible());
    EXPECT_FALSE(notifier.IsTouchable());
    notifier.AddNotify(&a, String("first"), 2);
    // The zero delay does not let this entry overtake the first one. The first is delivered on
    // update 2, this one on update 3, and update 4 finds nothing left.
    notifier.AddNotify(&b, String("second"), 0);
    std::vector<std::vector<std::string>> seen;
    for (int i = 0; i < 4; i++)
    {
        notifier.Update();
        // A copy of the log after each update shows in which update a delivery happened, not just
        // that it did.
        seen.push_back(log);
    }
    EXPECT_TRUE(seen[0].empty());
    EXPECT_EQ(seen[1], (std::vector<std::string>{"a:first"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"a:first", "b:second"}));
    EXPECT_EQ(a.mNotifyData, reinterpret_cast<intptr_t>(&notifier));
    EXPECT_TRUE(notifier.IsKilled());  // the fourth update found the list empty
}

TEST_F(DeferredTest, NotifierPausedDeliversNothing)
{
    std::vector<std::string> log;
    Listener a(log, "a");
    Notifier notifier;
    notifier.AddNotify(&a, String("hello"), 0);
    // The entry has no delay, so only the pause can keep it back. It must survive the three paused
    // updates and go out on the first one after the pause ends.
    notifier.mPauseCount = 1;
    for (int i = 0; i < 3; i++) notifier.Update();
    EXPECT_TRUE(log.empty());
    notifier.mPauseCount = 0;
    notifier.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a:hello"}));
}

TEST_F(DeferredTest, ADeletedTargetIsNeverCalled)
{
    std::vector<std::string> log;
    auto* gone = new Listener(log, "gone");
    Listener stays(log, "stays");
    Notifier notifier;
    notifier.AddNotify(gone, String("lost"), 1);
    notifier.AddNotify(&stays, String("kept"), 1);
    // Deleting the target before its notification is due has to take the entry out of the
    // notifier's list, which shrinks from 2 to 1. An entry left behind would be delivered through
    // a dangling pointer.
    delete gone;
    EXPECT_EQ(notifier.mList.GetCount(), 1);
    notifier.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"stays:kept"}));
}

TEST_F(DeferredTest, StepProcessorTakesAStepEveryFifthCallAfterADraw)
{
    // The processor is never added to the application, so the test updates and draws it by hand
    // and deletes it at the end.
    auto* processor = new StepProcessor;
    std::vector<int> stepCalls;
    std::vector<float> progress;
    int call = 0;
    int completions = 0;
    int killedAt = 0;
    for (char const* s : {"one", "two", "three"}) processor->mSteps.Add(String(s));
    processor->mStepFunction = [&](CPU* cpu) {
        stepCalls.push_back(call);
        progress.push_back(static_cast<StepProcessor*>(cpu)->mProgress);
    };
    auto* followUp = new CPU;
    processor->mFollowUp = followUp;
    processor->mOnComplete = [&](CPU* cpu) {
        completions++;
        EXPECT_EQ(cpu, processor);
    };
    // Not drawn yet: no step however often it is updated.
    for (int i = 0; i < 10; i++) processor->Update();
    EXPECT_EQ(processor->mCurrentStep, 0);
    for (call = 1; call <= 40 && killedAt == 0; call++)
    {
        app.mUpdateCount++;
        processor->Update();
        if (processor->IsKilled()) killedAt = call;
        // Drawing after each update means that the next update finds a finished draw, which the
        // processor needs before it takes a step.
        processor->Draw();
    }
    ASSERT_EQ(stepCalls.size(), 3u);
    // Only the spacing is exact; the first step may come at any call up to 5. With steps at 5, 10
    // and 15 the kill falls on call 20, well within the loop's limit of 40.
    EXPECT_LE(stepCalls[0], 5);
    EXPECT_EQ(stepCalls[1] - stepCalls[0], 5);
    EXPECT_EQ(stepCalls[2] - stepCalls[1], 5);
    EXPECT_EQ(killedAt - stepCalls[2], 5);
    EXPECT_FLOAT_EQ(processor->mProgress, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(processor->mFollowUp, nullptr);
    // On completion the follow-up is handed to the application's tree and the processor's pointer
    // is cleared, so deleting the processor below leaves it alone.
    EXPECT_EQ(followUp->mParent, &app);
    delete processor;
}

}  // namespace
