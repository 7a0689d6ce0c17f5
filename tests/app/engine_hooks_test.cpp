#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/zarn_app.h"
#include "app_test_support.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_wad.h"
#include "platform/platform_test_home.h"

namespace
{

class EngineHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { testhome::Enter(); }
};

TEST_F(EngineHooksTest, TheEngineSeesTheApplicationComeAndGo)
{
    EXPECT_FALSE(EngineApp().Exists());
    EXPECT_FALSE(EngineApp().IsRunning());
    {
        apptest::TestApp app;
        EngineAppLink& link = EngineApp();
        EXPECT_TRUE(link.Exists());
        EXPECT_TRUE(link.IsRunning());
        app.mAutoCloud = true;
        EXPECT_TRUE(link.AutoCloud());
        EXPECT_FALSE(link.Stopped());
        EXPECT_STREQ(link.StorageLocation(String("odd://")).c(), "odd://");
        app.mUpdateCount = 12;
        EXPECT_EQ(AppUpdateCount(), 12);
        AppPage page;
        EXPECT_TRUE(link.GetPage(page));

        // Once the application quits, transfer completions on worker threads leave its
        // buffers alone.
        app.Quit();
        EXPECT_FALSE(EngineApp().IsRunning());
        EXPECT_TRUE(EngineApp().Exists());
    }
    EXPECT_FALSE(EngineApp().Exists());
    EXPECT_FALSE(EngineApp().IsRunning());
}

TEST_F(EngineHooksTest, CloudQueueRidesTheBackgroundListUntilItIsSent)
{
    apptest::TestApp app;
    CloudQueue::Enable();
    String key("sandbox://save.dat");
    IOBuffer data;
    data.WriteInt(42);
    CloudQueue::Put(key, &data);
    ASSERT_NE(CloudQueue::Queued(), nullptr);
    EXPECT_EQ(app.mBackgroundObjects.GetCount(), 1);

    // The queue counts down once per update and then hands itself to its sender.
    for (int i = 0; i < 600 && CloudQueue::Queued(); i++)
    {
        app.mBackgroundObjects.Update();
        app.mUpdateCount++;
    }
    EXPECT_EQ(CloudQueue::Queued(), nullptr);
    // Its carrier is retired within the next two updates; the queue itself belongs to the
    // sender, which deletes it.
    for (int i = 0; i < 3; i++)
    {
        app.mBackgroundObjects.Update();
        app.mUpdateCount++;
    }
    EXPECT_EQ(app.mBackgroundObjects.GetCount(), 0);
    CloudQueue::Dispatch(false);  // waits for the sender
    CloudQueue::Disable();
}

TEST_F(EngineHooksTest, BackgroundDownloadRunsToItsCompletionAndIsFreed)
{
    apptest::TestApp app;
    float progress = 0.0f;
    std::atomic<bool> done{false};
    // Nothing listens on port 1 of this machine: the transfer fails at once.
    SmartPointer<IOBuffer> buffer = DownloadFile(
        String("http://127.0.0.1:1/missing"), String("sandbox://missing.bin"), String("1"),
        &progress, [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &done);
    EXPECT_EQ(app.mBackgroundObjects.GetCount(), 1);
    for (int i = 0; i < 2000 && !done.load(); i++)
    {
        app.mBackgroundObjects.Update();
        app.mUpdateCount++;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(DoesFileExist(String("sandbox://missing.bin")));
    for (int i = 0; i < 3; i++)
    {
        app.mBackgroundObjects.Update();
        app.mUpdateCount++;
    }
    EXPECT_EQ(app.mBackgroundObjects.GetCount(), 0);
}

}  // namespace
