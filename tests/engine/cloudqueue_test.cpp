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
#include "engine/zarn_files.h"

namespace
{

std::mutex gStoreLock;
std::vector<std::string> gStored;  // "key=bytes" in order
std::atomic<bool> gHoldSender{false};
bool gAppExists = true;
std::vector<CloudQueue::CloudQueue*> gBackground;

class CloudQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gStored.clear();
        gHoldSender = false;
        gAppExists = true;
        gBackground.clear();
        FileSystemServices fs;
        fs.putCloud = [](char const* key, void const* data, int length, bool)
        {
            while (gHoldSender) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::mutex> hold(gStoreLock);
            gStored.push_back(std::string(key) + "=" +
                              std::string(static_cast<char const*>(data), length));
            return true;
        };
        fs.thread = [](void (*fn)(void*), void* arg)
        {
            std::thread(fn, arg).detach();
            return true;
        };
        SetFileSystemServices(&fs);
        FileAppFacts app;
        app.exists = [] { return gAppExists; };
        SetFileAppFacts(&app);
        CloudQueue::CloudQueueHost host;
        host.addBackground = [](CloudQueue::CloudQueue* q) { gBackground.push_back(q); };
        host.removeBackground = [](CloudQueue::CloudQueue* q) { std::erase(gBackground, q); };
        CloudQueue::SetCloudQueueHost(&host);
        CloudQueue::Enable();
    }
    void TearDown() override
    {
        gHoldSender = false;
        WaitForSender();
        CloudQueue::Kill();
        CloudQueue::Disable();
        CloudQueue::SetCloudQueueHost(nullptr);
        SetFileAppFacts(nullptr);
        SetFileSystemServices(nullptr);
    }
    static void Put(char const* key, char const* bytes)
    {
        String k(key);
        IOBuffer b;
        b.WriteRaw(bytes, static_cast<int>(std::strlen(bytes)));
        CloudQueue::Put(k, &b);
    }
    static void UpdateAll(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            std::vector<CloudQueue::CloudQueue*> list = gBackground;
            for (CloudQueue::CloudQueue* q : list) q->Update();
        }
    }
    static void WaitForSender()
    {
        for (int i = 0; i < 5000 && CloudQueue::gQueueSending; ++i)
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
    ASSERT_NE(CloudQueue::gCloudQueue, nullptr);
    EXPECT_EQ(CloudQueue::gCloudQueue->GetEntryCount(), 1);
    Put("/A", "4");
    EXPECT_EQ(CloudQueue::gCloudQueue->GetEntryCount(), 2);
    CloudQueue::Dispatch(false);
    ASSERT_EQ(gStored.size(), 2u);
    EXPECT_EQ(gStored[0], "/a=3");
    EXPECT_EQ(gStored[1], "/A=4");
    EXPECT_EQ(CloudQueue::gCloudQueue, nullptr);
    EXPECT_TRUE(gBackground.empty());
}

TEST_F(CloudQueueTest, SentAfterTheCountdown)
{
    Put("/a", "1");
    EXPECT_EQ(CloudQueue::gCloudQueue->GetCountdown(), 500);
    UpdateAll(450);
    Put("/b", "2");  // 50 updates before the send: moved to 100 after this Put
    EXPECT_EQ(CloudQueue::gCloudQueue->GetCountdown(), 100);
    UpdateAll(99);
    EXPECT_NE(CloudQueue::gCloudQueue, nullptr);
    UpdateAll(1);
    EXPECT_EQ(CloudQueue::gCloudQueue, nullptr);
    WaitForSender();
    for (int i = 0; i < 1000 && StoredCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(StoredCount(), 2u);
}

TEST_F(CloudQueueTest, KillSendsNothing)
{
    Put("/a", "1");
    CloudQueue::Kill();
    EXPECT_EQ(CloudQueue::gCloudQueue, nullptr);
    EXPECT_TRUE(gBackground.empty());
    Put("/b", "2");
    EXPECT_EQ(CloudQueue::gCloudQueue->GetCountdown(), 500);
    EXPECT_EQ(CloudQueue::gCloudQueue->GetEntryCount(), 1);
    EXPECT_TRUE(gStored.empty());
}

TEST_F(CloudQueueTest, DisabledOrNoApplication)
{
    CloudQueue::Disable();
    Put("/a", "1");
    EXPECT_EQ(CloudQueue::gCloudQueue, nullptr);
    CloudQueue::Enable();
    Put("/a", "1");
    gAppExists = false;
    CloudQueue::Dispatch(false);
    EXPECT_NE(CloudQueue::gCloudQueue, nullptr);
    gAppExists = true;
    CloudQueue::Disable();
    CloudQueue::Dispatch(false);
    EXPECT_TRUE(gStored.empty());
}

TEST_F(CloudQueueTest, WaitsWhileASenderRuns)
{
    Put("/old", "1");
    gHoldSender = true;
    CloudQueue::Dispatch(true);
    for (int i = 0; i < 2000 && !CloudQueue::gQueueSending; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(CloudQueue::gQueueSending);
    Put("/new", "2");
    UpdateAll(600);
    ASSERT_NE(CloudQueue::gCloudQueue, nullptr);
    EXPECT_EQ(CloudQueue::gCloudQueue->GetCountdown(), 499);

    // The final dispatch waits for the running sender, then writes its own queue after it.
    std::thread release(
        []
        {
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
