// The cloud-save queue's countdown, merging and sending, over a recording store.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_links.h"

namespace
{

// Guards gStored, which a sender thread appends to while the test thread may be counting its
// entries.
std::mutex gStoreLock;
std::vector<std::string> gStored;  // "key=bytes" in order
// While true, PutCloud spins, which keeps a sender running for as long as a test needs. It is
// atomic because the test thread writes it while the sender thread reads it.
std::atomic<bool> gHoldSender{false};
bool gAppExists = true;
std::vector<CloudQueue::CloudQueue*> gBackground;

class CloudQueueTest : public ::testing::Test
{
protected:
    // The links go in before Enable, and the globals are reset because they outlive the fixture
    // object of the previous test.
    void SetUp() override
    {
        gStored.clear();
        gHoldSender = false;
        gAppExists = true;
        gBackground.clear();
        InstallEnginePlatformLink(&mStore);
        InstallEngineAppLink(&mApp);
        CloudQueue::Enable();
    }
    void TearDown() override
    {
        // The hold is released first, or a held sender would keep WaitForSender polling until its
        // limit. The links are removed last, because mStore and mApp are members that die with the
        // fixture.
        gHoldSender = false;
        WaitForSender();
        CloudQueue::Kill();
        CloudQueue::Disable();
        InstallEngineAppLink(nullptr);
        InstallEnginePlatformLink(nullptr);
    }

    // A cloud store that records what it is given, and threads.
    class RecordingStore : public EnginePlatformLink
    {
    public:
        bool PutCloud(char const* key, void const* data, int length, bool) override
        {
            while (gHoldSender) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The lock is taken after the wait, so a held sender does not block StoredCount.
            std::lock_guard<std::mutex> hold(gStoreLock);
            gStored.push_back(std::string(key) + "=" +
                              std::string(static_cast<char const*>(data), length));
            return true;
        }
        bool StartThread(void (*fn)(void*), void* arg) override
        {
            // A detached thread cannot be joined, so the tests learn of its progress by polling
            // IsSending or StoredCount.
            std::thread(fn, arg).detach();
            return true;
        }
    };
    // An application (while gAppExists) whose background list is gBackground.
    class ListApp : public EngineAppLink
    {
    public:
        bool Exists() override { return gAppExists; }
        void AddCloudQueue(CloudQueue::CloudQueue* q) override { gBackground.push_back(q); }
        void RemoveCloudQueue(CloudQueue::CloudQueue* q) override { std::erase(gBackground, q); }
    };
    RecordingStore mStore;
    ListApp mApp;
    static void Put(char const* key, char const* bytes)
    {
        String k(key);
        IOBuffer b;
        // The length leaves out the terminating zero, so the stored text is exactly "key=bytes".
        b.WriteRaw(bytes, static_cast<int>(std::strlen(bytes)));
        CloudQueue::Put(k, &b);
    }
    static void UpdateAll(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // Loops over a copy, because a queue that is sent during Update leaves gBackground,
            // and erasing from the vector would invalidate the loop's iterators.
            std::vector<CloudQueue::CloudQueue*> list = gBackground;
            for (CloudQueue::CloudQueue* q : list) q->Update();
        }
    }
    // Gives up without a failure after 5000 sleeps of at least 1 ms, so a caller must check the
    // outcome itself.
    static void WaitForSender()
    {
        for (int i = 0; i < 5000 && CloudQueue::IsSending(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static size_t StoredCount()
    {
        std::lock_guard<std::mutex> hold(gStoreLock);
        return gStored.size();
    }
};

TEST_F(CloudQueueTest, SameKeyKeepsTheLastBytes)
{
    Put("/a", "1");
    Put("/a", "2");
    Put("/a", "3");
    ASSERT_NE(CloudQueue::Queued(), nullptr);
    EXPECT_EQ(CloudQueue::Queued()->GetEntryCount(), 1);
    // Keys differ by case: "/A" becomes a second entry instead of replacing the bytes of "/a".
    Put("/A", "4");
    EXPECT_EQ(CloudQueue::Queued()->GetEntryCount(), 2);
    // With false the entries are written before Dispatch returns, so gStored can be read at once
    // without waiting.
    CloudQueue::Dispatch(false);
    ASSERT_EQ(gStored.size(), 2u);
    EXPECT_EQ(gStored[0], "/a=3");
    EXPECT_EQ(gStored[1], "/A=4");
    EXPECT_EQ(CloudQueue::Queued(), nullptr);
    EXPECT_TRUE(gBackground.empty());
}

TEST_F(CloudQueueTest, SentAfterTheCountdown)
{
    Put("/a", "1");
    EXPECT_EQ(CloudQueue::Queued()->GetCountdown(), 500);
    UpdateAll(450);
    Put("/b", "2");  // 50 updates before the send: moved to 100 after this Put
    EXPECT_EQ(CloudQueue::Queued()->GetCountdown(), 100);
    // From 100, 99 updates leave one to go and the queue must still be there; the next update
    // sends it.
    UpdateAll(99);
    EXPECT_NE(CloudQueue::Queued(), nullptr);
    UpdateAll(1);
    EXPECT_EQ(CloudQueue::Queued(), nullptr);
    WaitForSender();
    // Waits for the entries themselves as well, so the count does not rest on IsSending alone.
    for (int i = 0; i < 1000 && StoredCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(StoredCount(), 2u);
}

TEST_F(CloudQueueTest, KillSendsNothing)
{
    Put("/a", "1");
    CloudQueue::Kill();
    EXPECT_EQ(CloudQueue::Queued(), nullptr);
    EXPECT_TRUE(gBackground.empty());
    // A Put after Kill starts a new queue with the full countdown of 500, and the dropped "/a" is
    // not among its entries.
    Put("/b", "2");
    EXPECT_EQ(CloudQueue::Queued()->GetCountdown(), 500);
    EXPECT_EQ(CloudQueue::Queued()->GetEntryCount(), 1);
    EXPECT_TRUE(gStored.empty());
}

TEST_F(CloudQueueTest, DisabledOrNoApplication)
{
    CloudQueue::Disable();
    Put("/a", "1");
    EXPECT_EQ(CloudQueue::Queued(), nullptr);
    CloudQueue::Enable();
    Put("/a", "1");
    // With no application, Dispatch leaves the queue in place instead of sending or dropping it.
    gAppExists = false;
    CloudQueue::Dispatch(false);
    EXPECT_NE(CloudQueue::Queued(), nullptr);
    gAppExists = true;
    CloudQueue::Disable();
    CloudQueue::Dispatch(false);
    EXPECT_TRUE(gStored.empty());
}

TEST_F(CloudQueueTest, WaitsWhileASenderRuns)
{
    Put("/old", "1");
    // Set before the dispatch, so that the sender cannot finish before "/new" is queued.
    gHoldSender = true;
    CloudQueue::Dispatch(true);
    for (int i = 0; i < 2000 && !CloudQueue::IsSending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(CloudQueue::IsSending());
    Put("/new", "2");
    // 600 updates would be enough to run out a countdown of 500. Had it merely restarted at zero,
    // it would now read 400; 499 shows that it is held near its start while the sender runs.
    UpdateAll(600);
    ASSERT_NE(CloudQueue::Queued(), nullptr);
    EXPECT_EQ(CloudQueue::Queued()->GetCountdown(), 499);

    // The final dispatch waits for the running sender, then writes its own queue after it.
    std::thread release([] {
        // The pause gives Dispatch(false) time to begin while the old sender is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gHoldSender = false;
    });
    CloudQueue::Dispatch(false);
    release.join();
    ASSERT_EQ(StoredCount(), 2u);
    EXPECT_EQ(gStored[0], "/old=1");
    EXPECT_EQ(gStored[1], "/new=2");
}

}  // namespace
