// Hostile data fed to the IOBuffer readers of engine types. Every buffer holds random bytes,
// often opening with a plausible or absurd word count; whatever the data says, a reader may
// neither read outside the valid bytes (AddressSanitizer watches the exact-size block) nor
// allocate more words than the bytes left could hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/zarn_globalid.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "engine/zarn_superbits.h"

namespace
{

std::vector<unsigned char> RandomData(std::mt19937& rng)
{
    std::uniform_int_distribution<int> lengthDist(0, 96);
    std::vector<unsigned char> d(lengthDist(rng));
    for (auto& c : d) c = static_cast<unsigned char>(rng());
    if (d.size() >= 4 && (rng() & 1))
    {
        // A count near the words present, or an absurd one.
        int32_t words = static_cast<int32_t>((d.size() - 4) / 4);
        int32_t counts[] = {
            words, words + 1, words - 1, -words, INT32_MAX, INT32_MIN, static_cast<int32_t>(rng())};
        int32_t n = counts[rng() % 7];
        std::memcpy(d.data(), &n, 4);
    }
    return d;
}

TEST(IOBufferTypesRobust, HostileSuperbitCountsAllocateOnlyWhatTheDataHolds)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < 20000; round++)
    {
        std::vector<unsigned char> d = RandomData(rng);
        IOBuffer b;
        b.SetMemorySource(d.data(), static_cast<int>(d.size()));
        int before = b.GetBytesLeft();
        SuperBits bits;
        bits.Set(static_cast<int>(rng() % 300) + 1);
        b.ReadSuperbits(bits);

        int32_t count = 0;
        if (d.size() >= 4) std::memcpy(&count, d.data(), 4);
        bool fits = d.size() >= 4 && count >= 0 && count <= (before - 4) / 4;
        ASSERT_LE(bits.Size() * 4, before) << round;
        ASSERT_LE(b.GetCursor(), b.GetLength());
        if (fits)
        {
            ASSERT_FALSE(b.IsError()) << round;
            ASSERT_EQ(bits.Size(), count);
            for (int i = 0; i < count; i++)
            {
                uint32_t w;
                std::memcpy(&w, d.data() + 4 + 4 * i, 4);
                ASSERT_EQ(bits.Data()[i], w);
            }
        }
        else
        {
            ASSERT_EQ(bits.Size(), 0) << round;
            ASSERT_EQ(b.IsError(), !d.empty()) << round;
        }
    }
}

TEST(IOBufferTypesRobust, MixedTypedReadsStayInsideTheData)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 5000; round++)
    {
        std::vector<unsigned char> d = RandomData(rng);
        IOBuffer b;
        b.SetMemorySource(d.data(), static_cast<int>(d.size()));
        SuperBits bits;
        ZarnRandom r;
        for (int step = 0; step < 6; step++)
        {
            int before = b.GetBytesLeft();
            switch (rng() % 4)
            {
            case 0: b.ReadMatrix(); break;
            case 3:
            {
                bool wasError = b.IsError();
                GlobalID id = b.ReadGlobalID();
                if (!wasError && before > 0 && before < 16) ASSERT_TRUE(b.IsError());
                if (b.IsError())
                {
                    GlobalID null = GetNullGlobalID();
                    ASSERT_EQ(std::memcmp(&id, &null, 16), 0);
                }
                break;
            }
            case 1:
                b.ReadSuperbits(bits);
                ASSERT_LE(bits.Size() * 4, before);
                break;
            default:
                b.ReadRandom(r);
                r.Generate();  // whatever indices came in, the step stays in the table
                break;
            }
            ASSERT_LE(b.GetCursor(), b.GetLength());
            ASSERT_GE(b.GetBytesLeft(), 0);
        }
    }
}

}  // namespace
