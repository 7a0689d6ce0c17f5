#include "engine/zarn_stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/zarn_appclock.h"

namespace
{

int32_t gFakeTick = 0;
int32_t FakeTick()
{
    return gFakeTick;
}
int32_t FakeUpdates()
{
    return 77;
}

TEST(AppClockTest, ReadsZeroUntilHooked)
{
    SetAppTickHook(nullptr);
    SetAppUpdateCountHook(nullptr);
    EXPECT_EQ(AppTick(), 0);
    EXPECT_EQ(AppUpdateCount(), 0);
    SetAppUpdateCountHook(FakeUpdates);
    EXPECT_EQ(AppUpdateCount(), 77);
    SetAppUpdateCountHook(nullptr);
}

TEST(StopwatchTest, MeasuresFromTheSameStart)
{
    SetAppTickHook(FakeTick);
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
    SetAppTickHook(nullptr);
}

}  // namespace
