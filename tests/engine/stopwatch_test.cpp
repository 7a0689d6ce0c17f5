#include "engine/zarn_stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/zarn_appclock.h"
#include "engine/zarn_links.h"

namespace
{

int32_t gFakeTick = 0;

// An application whose tick is gFakeTick and which has run 77 updates.
class ClockApp : public EngineAppLink
{
public:
    int32_t Tick() override { return gFakeTick; }
    int32_t UpdateCount() override { return 77; }
};

TEST(AppClockTest, ReadsZeroWithoutAnApplication)
{
    InstallEngineAppLink(nullptr);
    EXPECT_EQ(AppTick(), 0);
    EXPECT_EQ(AppUpdateCount(), 0);
    ClockApp app;
    InstallEngineAppLink(&app);
    EXPECT_EQ(AppUpdateCount(), 77);
    InstallEngineAppLink(nullptr);
}

TEST(StopwatchTest, MeasuresFromTheSameStart)
{
    ClockApp app;
    InstallEngineAppLink(&app);
    gFakeTick = 1000;
    Stopwatch watch;
    watch.Start();
    EXPECT_EQ(watch.mStartTick, 1000);
    gFakeTick = 1250;
    EXPECT_EQ(watch.Stop(), 250);
    gFakeTick = 1300;
    EXPECT_EQ(watch.Stop(), 300);  // the start stays

    // A tick that wraps from the largest int to the smallest still measures.
    gFakeTick = INT32_MAX - 4;
    watch.Start();
    gFakeTick = INT32_MIN + 5;
    EXPECT_EQ(watch.Stop(), 10);
    InstallEngineAppLink(nullptr);
}

}  // namespace
