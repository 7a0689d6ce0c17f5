#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"

namespace
{

using apptest::Log;
using apptest::LogCPU;
using apptest::TestApp;

class LoopApp : public TestApp
{
public:
    void ThrottleUpdate() override
    {
        updates++;
        TestApp::ThrottleUpdate();
    }
    void ThrottleDraw() override
    {
        draws++;
        TestApp::ThrottleDraw();
    }
    void Throttle() override
    {
        turns++;
        if (turns == quitAtTurn) Quit();
        TestApp::Throttle();
    }
    void SaveEverything() override { saves++; }
    void Shutdown() override { shutdowns++; }
    int updates = 0;
    int draws = 0;
    int turns = 0;
    int quitAtTurn = -1;
    int saves = 0;
    int shutdowns = 0;
};

class LoopTest : public ::testing::Test
{
protected:
    void SetUp() override { testhome::Enter(); }
    // Restarts the schedule at the fake clock's now and lets ms pass.
    void StartAndWait(uint32_t ms)
    {
        app.RecoverTime();
        app.platform.now += ms;
    }
    LoopApp app;
};

TEST_F(LoopTest, UpdatesDueFollowElapsedTime)
{
    struct Case
    {
        float rate;
        uint32_t elapsed;
        int updates;
    };
    Case const cases[] = {
        {50.0f, 100, 5}, {50.0f, 19, 0}, {50.0f, 20, 1}, {100.0f, 100, 10}, {100.0f, 9, 0},
    };
    for (Case const& c : cases)
    {
        app.updates = 0;
        app.mUpdatesPerSecond = c.rate;
        StartAndWait(c.elapsed);
        app.FrameController();
        EXPECT_EQ(app.updates, c.updates) << c.rate << " " << c.elapsed;
    }
}

TEST_F(LoopTest, AfterOneSecondFiftyAreDueAndAStallCatchesUpThirteen)
{
    app.mUpdatesPerSecond = 50.0f;
    StartAndWait(1000);
    app.FrameController();
    EXPECT_EQ(app.updates, 13);  // 13 > 50 * 0.25: the rest is dropped
    EXPECT_EQ(app.mUpdatesSinceScheduleStart, 0);
    EXPECT_EQ(app.mTimingStartTick, app.platform.now);
    app.updates = 0;
    app.platform.now += 2000;  // a stall of two seconds
    app.FrameController();
    EXPECT_EQ(app.updates, 13);
    app.updates = 0;
    app.FrameController();  // the next turn starts from zero
    EXPECT_EQ(app.updates, 0);
}

TEST_F(LoopTest, HundredPerSecondCatchesUpTwentySix)
{
    StartAndWait(5000);
    app.FrameController();
    EXPECT_EQ(app.updates, 26);
}

TEST_F(LoopTest, MoreRunThanDueRestartsTheScheduleFirst)
{
    app.mUpdatesPerSecond = 100.0f;
    StartAndWait(100);
    app.FrameController();
    EXPECT_EQ(app.updates, 10);
    app.mUpdatesPerSecond = 10.0f;  // the rate was lowered
    app.FrameController();
    EXPECT_EQ(app.updates, 10);
    EXPECT_EQ(app.mUpdatesSinceScheduleStart, 0);
    EXPECT_EQ(app.mUpdatesDue, 0.0f);
}

TEST_F(LoopTest, NoUpdateDueDrawsNothingAndOnlySleeps)
{
    app.mLoadComplete = true;
    StartAndWait(5);
    app.FrameController();
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.draws, 0);
    EXPECT_EQ(app.platform.sleeps, (std::vector<int>{1}));
}

TEST_F(LoopTest, ATimesliceCPUDrawsEvenWithoutUpdates)
{
    app.mLoadComplete = true;
    auto* spinner = new LogCPU("spinner");
    spinner->SetFlag(CPU::kCentered, true);
    app.AddCPU(spinner);
    StartAndWait(5);
    app.FrameController();
    EXPECT_EQ(app.draws, 1);
}

TEST_F(LoopTest, WhileLoadingOneFrameThenFiveSkippedChances)
{
    app.mUpdatesPerSecond = 100.0f;
    app.RecoverTime();
    std::vector<int> drawn;
    for (int turn = 0; turn < 13; turn++)
    {
        app.platform.now += 10;
        int before = app.draws;
        app.FrameController();
        drawn.push_back(app.draws - before);
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    app.mLoadComplete = true;
    app.mSkippedDraws = 0;
    app.draws = 0;
    for (int turn = 0; turn < 5; turn++)
    {
        app.platform.now += 10;
        app.FrameController();
    }
    EXPECT_EQ(app.draws, 5);
}

// A screen that holds the frame while told to.
class StillScreen : public CPU
{
public:
    StillScreen(App& app, bool const& hold) : mApp(app), mHold(hold) {}
    void Update() override
    {
        if (mHold) mApp.HoldFrame();
    }

private:
    App& mApp;
    bool const& mHold;
};

// A screen whose picture stands still holds the frame: the turns draw nothing (but once every
// kMostHeldFrames + 1 turns, so a lost picture comes back) and rest until the next update is due.
TEST_F(LoopTest, AHeldFrameIsNotDrawnAndTheLoopRestsUntilTheNextUpdate)
{
    app.mLoadComplete = true;
    app.mUpdatesPerSecond = 50.0f;
    bool hold = true;
    app.AddCPU(new StillScreen(app, hold));
    app.RecoverTime();
    int turns = App::kMostHeldFrames + 1;
    for (int turn = 0; turn < turns; turn++)
    {
        app.platform.now += 20;
        app.platform.sleeps.clear();
        app.FrameController();
        ASSERT_FALSE(app.platform.sleeps.empty());
        // Each turn ran its update at a whole 20 ms: the next one is 20 ms away.
        EXPECT_EQ(app.platform.sleeps.back(), turn + 1 < turns ? 20 : 1) << turn;
    }
    EXPECT_EQ(app.draws, 1) << "one frame of every kMostHeldFrames + 1 is drawn";
    hold = false;
    app.platform.now += 20;
    app.platform.sleeps.clear();
    app.FrameController();
    EXPECT_EQ(app.draws, 2);
    EXPECT_EQ(app.platform.sleeps.back(), 1);
}

// Work from outside the program (the menu page's engine) that the loop rests on: it records
// each rest and says whether it brought a picture to show.
class OutsideWork : public AppRestLink
{
public:
    void Rest(AppPlatformLink&, int ms) override { rests.push_back(ms); }
    bool HasNewPicture() override
    {
        bool now = picture;
        picture = false;
        return now;
    }
    std::vector<int> rests;
    bool picture = false;
};

// The loop rests on the installed link instead of sleeping, as long as it would have slept (also
// while frames are held), and a picture that came between two updates is drawn in the next turn,
// due update or not; a turn without one draws nothing.
TEST_F(LoopTest, TheLoopRestsOnOutsideWorkAndDrawsAPictureThatCameBetweenUpdates)
{
    app.mLoadComplete = true;
    app.mUpdatesPerSecond = 50.0f;
    OutsideWork work;
    app.SetRestLink(&work);
    bool hold = true;
    app.AddCPU(new StillScreen(app, hold));
    app.RecoverTime();
    app.platform.now += 20;
    app.FrameController();
    EXPECT_EQ(app.updates, 1);
    EXPECT_EQ(app.draws, 0) << "a held frame";
    EXPECT_EQ(work.rests, (std::vector<int>{20})) << "until the next update";
    // Only the yield after the update is a sleep: the link rests in place of the turn's sleep.
    EXPECT_EQ(app.platform.sleeps, (std::vector<int>{0}));

    app.platform.now += 5;
    work.picture = true;
    app.FrameController();
    EXPECT_EQ(app.updates, 1) << "no update is due";
    EXPECT_EQ(app.draws, 1) << "the picture that came is drawn at once";

    app.platform.now += 1;
    app.FrameController();
    EXPECT_EQ(app.draws, 1) << "no new picture, no update: nothing to draw";
    EXPECT_EQ(work.rests.size(), 3u);
    app.SetRestLink(nullptr);
    app.platform.sleeps.clear();
    app.FrameController();
    EXPECT_EQ(app.platform.sleeps, (std::vector<int>{1})) << "without the link the loop sleeps";
}

TEST_F(LoopTest, FrameRateFromTheTurnLength)
{
    app.mLoadComplete = true;
    auto* slow = new LogCPU("slow");
    uint32_t drawTime = 0;
    slow->mDrawHook = [&](CPU*) { app.platform.now += drawTime; };
    app.AddCPU(slow);
    app.ThrottleUpdate();
    struct Case
    {
        uint32_t ms;
        int rate;
    };
    Case const cases[] = {{16, 60}, {50, 20}, {17, 58}, {0, 58}, {10, 60}};
    for (Case const& c : cases)
    {
        drawTime = c.ms;
        StartAndWait(10);
        app.FrameController();
        EXPECT_EQ(app.mFrameRate, c.rate) << c.ms;
    }
}

TEST_F(LoopTest, SpeedMultiplierRunsExtraUpdatesWithoutPumping)
{
    app.mSpeedMultiplier = 3;
    StartAndWait(20);  // 2 due
    app.FrameController();
    EXPECT_EQ(app.updates, 3);  // one step of 3 updates covers both
    EXPECT_EQ(app.platform.pumps, 1);
}

TEST_F(LoopTest, FastModeRunsOneUpdatePerTurnOnceLoaded)
{
    app.mFastMode = true;
    StartAndWait(0);
    app.FrameController();  // not loaded yet: the normal schedule, nothing due
    EXPECT_EQ(app.updates, 0);
    app.mLoadComplete = true;
    app.FrameController();
    app.FrameController();
    EXPECT_EQ(app.updates, 2);
    EXPECT_EQ(app.draws, 0);
    EXPECT_TRUE(app.platform.sleeps.size() == 1);  // only the unloaded turn slept
}

bool gForward = false;
int gForwardCalls = 0;
class Forward : public AppFastForwardLink
{
public:
    bool FastForward() override
    {
        gForwardCalls++;
        return gForward;
    }
};

TEST_F(LoopTest, FastForwardRunsForThirtyMillisecondsThenDraws)
{
    app.mLoadComplete = true;
    Forward forward;
    app.SetFastForwardLink(&forward);
    gForward = false;
    StartAndWait(0);
    app.FrameController();  // answering false: the normal schedule
    EXPECT_EQ(app.updates, 0);
    gForward = true;
    auto* ticker = new LogCPU("ticker");
    ticker->mUpdateHook = [&](CPU*) { app.platform.now += 2; };
    app.AddCPU(ticker);
    app.FrameController();
    EXPECT_EQ(app.updates, 15);
    EXPECT_EQ(app.draws, 1);
    app.SetFastForwardLink(nullptr);
}

TEST_F(LoopTest, BackgroundWithPauseOnlyPumpsDispatchesAndSleeps)
{
    app.mInBackground = true;
    app.mDrawOnceInBackground = true;
    StartAndWait(1000);
    app.FrameController();
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.draws, 1);
    EXPECT_EQ(app.platform.sleeps, (std::vector<int>{20}));
    app.FrameController();
    EXPECT_EQ(app.draws, 1);
}

TEST_F(LoopTest, PendingShutdownEndsTheStepAndTheFrame)
{
    app.mLoadComplete = true;
    StartAndWait(100);
    app.Quit();
    app.FrameController();
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.mDrawCount, 1);  // ThrottleDraw counts, then returns
    EXPECT_EQ(app.graphics.frames, 0);
}

TEST_F(LoopTest, QuitLeadsToExactlyTenMoreTurnsThenStop)
{
    // The turn in which the quit came counts down too: it and nine more.
    app.quitAtTurn = 3;
    app.platform.sleepAdvances = true;
    app.Go(true);
    EXPECT_EQ(app.turns, 12);
    EXPECT_TRUE(app.mStopped);
    EXPECT_EQ(app.saves, 1);
    EXPECT_EQ(app.shutdowns, 1);
}

TEST_F(LoopTest, AQuitPendingBeforeTheLoopTurnsItTenTimes)
{
    class QuitOnLoad : public LoopApp
    {
    public:
        void Load() override { Quit(); }
    };
    app.SetPlatformLink(nullptr);
    QuitOnLoad quitting;
    quitting.Go(true);
    EXPECT_EQ(quitting.turns, 10);
    EXPECT_TRUE(quitting.mStopped);
}

TEST_F(LoopTest, SaveEverythingLandsUnderTheRealPrefixesAfterTheCopy)
{
    class SavingApp : public LoopApp
    {
    public:
        void SaveEverything() override
        {
            char const text[] = "progress";
            OS_Core::WriteFile("sandbox://save/progress.txt", text, 8);
            OS_Core::WriteFile("cloud://slot.txt", text, 8);
            inScratch = OS_Core::DoesFileExist("scratch://__sandbox/save/progress.txt");
        }
        bool inScratch = false;
    };
    app.SetPlatformLink(nullptr);
    {
        SavingApp saving;
        gApp_SaveEverything();
        EXPECT_TRUE(saving.inScratch);
        EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://save/progress.txt"));
        EXPECT_TRUE(OS_Core::DoesFileExist("cloud://slot.txt"));
        Array<char*> names;
        OS_Core::EnumDirectory("scratch://", names, true);
        EXPECT_EQ(names.Size(), 0);
        for (int i = 0; i < names.Size(); i++) delete[] names[i];
    }
}

TEST_F(LoopTest, SaveEverythingWithoutAnApplicationDoesNothing)
{
    App* keep = gAppPtr;
    gAppPtr = nullptr;
    gApp_SaveEverything();
    gAppPtr = keep;
    EXPECT_EQ(app.saves, 0);
}

TEST_F(LoopTest, BackgroundObjectsRunBeforeTheTree)
{
    class Service : public Object
    {
    public:
        void Update() override { apptest::Note("service"); }
    };
    app.mBackgroundObjects.Add(new Service);
    app.AddCPU(new LogCPU("screen"));
    Log().clear();
    app.ThrottleUpdate();
    EXPECT_EQ(Log(), (std::vector<std::string>{"service", "screen:init", "screen:update"}));
}

}  // namespace
