// Buffers that disappear while their transfer is in flight: the result must
// never reach freed memory or a different buffer. Run under AddressSanitizer
// by scripts/test.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/iobuffer_transfer_support.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"

namespace
{

// Atomic because completions run on other threads, several at once in the random test.
std::atomic<int> gOkCount{0};
std::atomic<int> gCalls{0};

// The pointer may belong to a buffer that is already destroyed, and IsDownloadOK is expected to
// answer false for it.
void CountingCompletion(void* buffer)
{
    if (IOBuffer::IsDownloadOK(buffer)) gOkCount++;
    gCalls++;
}

class IOBufferTransferRobustTest : public ::testing::Test
{
protected:
    // The counters are globals and outlive each fixture, unlike the transport, whose pending list
    // starts empty for every test.
    void SetUp() override
    {
        gOkCount = 0;
        gCalls = 0;
    }
    FakeTransport fake;
    RunningApp app;
};

TEST_F(IOBufferTransferRobustTest, DestroyedBufferReceivesNothing)
{
    auto* b = new IOBuffer;
    b->DownloadA("host/x", nullptr, CountingCompletion);
    delete b;
    fake.Finish(0, std::string(1000, 'z'));  // the block is released, not delivered
    // The completion still runs exactly once, although its buffer is gone.
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gOkCount, 0);

    auto* u = new IOBuffer;
    u->WriteRaw("bytes", 5);
    IOBuffer reply;
    u->UploadA("host/u", &reply, nullptr, CountingCompletion);
    delete u;
    // Index 1, because finished transfers stay in the pending list and keep their places.
    fake.Finish(1, "answer");
    EXPECT_EQ(gOkCount, 0);
    // The reply buffer is still alive, yet it gets nothing once the uploading buffer is destroyed.
    EXPECT_EQ(reply.GetLength(), 0);
    EXPECT_EQ(fake.sent.back(), "bytes");
}

TEST_F(IOBufferTransferRobustTest, NewBufferAtTheSameAddressIsNotConfused)
{
    // Raw storage with placement new guarantees that both buffers have the same address, which
    // delete and new would leave to chance. It also means the destructors must be called by hand.
    alignas(IOBuffer) unsigned char storage[sizeof(IOBuffer)];
    auto* first = new (storage) IOBuffer;
    first->DownloadA("host/first", nullptr, CountingCompletion);
    first->~IOBuffer();

    auto* second = new (storage) IOBuffer;
    second->DownloadA("host/second", nullptr, CountingCompletion);
    ASSERT_EQ(fake.PendingCount(), 2u);

    // The first transfer ends now: its result and its completion must leave
    // the second transfer alone.
    fake.Finish(0, "first answer");
    EXPECT_EQ(gOkCount, 0);
    EXPECT_TRUE(second->IsInFlight());
    EXPECT_EQ(second->GetLength(), 0);

    fake.Finish(1, "second answer");
    EXPECT_EQ(gOkCount, 1);
    EXPECT_FALSE(second->IsInFlight());
    EXPECT_EQ(std::string(second->GetData(), second->GetLength()), "second answer");
    second->~IOBuffer();
}

TEST_F(IOBufferTransferRobustTest, RandomLifetimesAgainstParallelCompletions)
{
    // A fixed seed repeats the same choice of actions; the timing against the workers still
    // varies.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round)
    {
        const int n = 16;
        std::vector<IOBuffer*> buffers(n);
        for (int i = 0; i < n; ++i)
        {
            buffers[i] = new IOBuffer;
            buffers[i]->DownloadA(FromStdString("host/" + std::to_string(i)), nullptr,
                                  CountingCompletion);
        }
        // The list never shrinks, so a round starts after all earlier ones: in the third, 48 - 16
        // = 32.
        size_t base = fake.PendingCount() - n;
        std::vector<bool> alive(n, true);
        std::vector<std::thread> workers;
        for (int i = 0; i < n; ++i)
            workers.emplace_back(
                [this, base, i] { fake.Finish(base + i, "answer " + std::to_string(i), false); });
        // Meanwhile some buffers are destroyed, others reset, at random.
        for (int i = 0; i < n; ++i)
        {
            int action = rng() % 3;
            if (action == 0)
            {
                delete buffers[i];
                alive[i] = false;
            }
            else if (action == 1)
            {
                buffers[i]->Reset(true);
            }
        }
        // All completions must be over before the buffers are inspected and deleted.
        for (std::thread& t : workers) t.join();
        for (int i = 0; i < n; ++i)
        {
            if (!alive[i]) continue;
            IOBuffer* b = buffers[i];
            EXPECT_FALSE(b->IsInFlight());
            // Empty is accepted, since a reset may discard the answer. Any content must be the
            // buffer's own answer in full.
            if (b->GetLength() > 0)
            {
                EXPECT_EQ(std::string(b->GetData(), b->GetLength()), "answer " + std::to_string(i));
            }
            delete b;
        }
    }
    // One completion for each transfer, including those whose buffer was deleted or reset.
    EXPECT_EQ(gCalls, 20 * 16);
}

}  // namespace
