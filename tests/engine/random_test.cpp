/*
 * Exercises ZarnRandom, an additive lagged generator whose whole state is public: a table of 55
 * words, the indices j and k, the seed and the resolution. Seed fills the table and sets the
 * indices, Generate adds the two indexed words modulo 2^30 and returns the sum without its low six
 * bits, and Get and Fraction narrow that output. Expected values come from an independent model of
 * the recurrence, or from a second generator that is seeded alike and stepped in parallel. Several
 * tests also read or set the state directly, so they depend on its layout as well as on the
 * outputs.
 */
#include "engine/zarn_random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Equal arguments give equal starting states, which the paired generators below rely on; -1 is the
// exception, because it seeds from the clock.
ZarnRandom Seeded(int s)
{
    ZarnRandom r;
    r.Seed(s);
    return r;
}

// Reference model of the recurrence x(n) = (x(n-55) + x(n-24)) mod 2^30 over
// the seeded table, independent of the generator's index bookkeeping.
std::vector<uint32_t> ReferenceWords(int s, int count)
{
    std::vector<uint32_t> x(55);
    x[0] = static_cast<uint32_t>(s) & 0x3FFFFFFF;
    x[1] = 1;
    for (int i = 2; i < 55; ++i) x[i] = (x[i - 1] + x[i - 2]) & 0x3FFFFFFF;
    for (int n = 0; n < count; ++n)
    {
        // The first new word has at = 55 and adds x[0] and x[31], the entries that j = 0 and k =
        // 31 select after seeding.
        const size_t at = x.size();
        x.push_back((x[at - 55] + x[at - 24]) & 0x3FFFFFFF);
    }
    // Drops the 55 seeded words. What is left are full 30-bit sums, so a caller must shift them
    // right by 6 before comparing with Generate.
    return std::vector<uint32_t>(x.begin() + 55, x.end());
}

TEST(ZarnRandomTest, ConstructedGeneratorHasDefaultResolutionAndYieldsZero)
{
    ZarnRandom r;
    EXPECT_EQ(r.resolution, 100000);
    EXPECT_EQ(r.Generate(), 0);
    EXPECT_EQ(r.Get(100), 0);
    EXPECT_EQ(gRand, &gRandom);
    EXPECT_EQ(gRandom.resolution, 100000);
    EXPECT_EQ(gPhysicsRand.resolution, 100000);
}

TEST(ZarnRandomTest, SeedZeroFillsTheTableWithMaskedFibonacciNumbers)
{
    const ZarnRandom r = Seeded(0);
    EXPECT_EQ(r.seed, 0);
    EXPECT_EQ(r.j, 0);
    EXPECT_EQ(r.k, 31);
    const uint32_t start[] = {0, 1, 1, 2, 3, 5, 8, 13};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.table[i], start[i]) << i;
    // Masking once at the end matches masking at each step, since the low 30 bits of a sum depend
    // only on the low 30 bits of its terms. Entry 45 is 1134903170 - 1073741824 = 61161346.
    uint64_t a = 0, b = 1;  // unmasked Fibonacci numbers
    for (int i = 2; i < 55; ++i)
    {
        const uint64_t c = a + b;
        a = b;
        b = c;
        EXPECT_EQ(r.table[i], static_cast<uint32_t>(c & 0x3FFFFFFF)) << i;
        EXPECT_LT(r.table[i], 1u << 30);
    }
    // From entry 45 on the Fibonacci numbers no longer fit in 30 bits.
    EXPECT_NE(r.table[45], 1134903170u);
}

TEST(ZarnRandomTest, SeedMasksTheValueAndKeepsItInSeed)
{
    const ZarnRandom r = Seeded(-2);
    EXPECT_EQ(r.seed, -2);
    // -2 is 0xFFFFFFFE, and the mask clears its top two bits for the table while the seed field
    // keeps the signed value.
    EXPECT_EQ(r.table[0], 0x3FFFFFFEu);
    EXPECT_EQ(r.table[1], 1u);
    EXPECT_EQ(r.table[2], 0x3FFFFFFFu);
    EXPECT_EQ(r.table[3], 0u);  // (0x3FFFFFFF + 1) masked
}

TEST(ZarnRandomTest, SeedMinusOneUsesTheTick)
{
    // The tick is the wall-clock time in milliseconds truncated to 32 bits.
    auto wallClockTick = [] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
    };
    // The two readings bracket the seeding, so the tick that was used must lie between them. With
    // before at 0xFFFFFFFE and a tick of 1, the unsigned difference is 3 rather than a huge
    // negative step.
    const int32_t before = wallClockTick();
    const ZarnRandom r = Seeded(-1);
    const int32_t after = wallClockTick();
    EXPECT_NE(r.seed, -1);
    // Differences in 32-bit arithmetic, so a wrap of the tick between the readings is fine.
    EXPECT_LE(static_cast<uint32_t>(r.seed) - static_cast<uint32_t>(before),
              static_cast<uint32_t>(after) - static_cast<uint32_t>(before));
    EXPECT_EQ(r.table[0], static_cast<uint32_t>(r.seed) & 0x3FFFFFFF);
    EXPECT_EQ(r.j, 0);
    EXPECT_EQ(r.k, 31);
}

TEST(ZarnRandomTest, FirstStepReplacesEntryZero)
{
    ZarnRandom r = Seeded(12345);
    // Must be computed before the step, which overwrites entry 0. The table keeps the full 30-bit
    // sum, and just its top 24 bits are returned.
    const uint32_t expected = (r.table[31] + r.table[0]) & 0x3FFFFFFF;
    EXPECT_EQ(r.Generate(), static_cast<int>(expected >> 6));
    EXPECT_EQ(r.table[0], expected);
    EXPECT_EQ(r.j, 1);
    EXPECT_EQ(r.k, 32);
}

TEST(ZarnRandomTest, IndicesWrapAfter24And55Steps)
{
    ZarnRandom r = Seeded(7);
    // k starts at 31, so 23 steps bring it to 54, the last entry, and the next step wraps it.
    // After 55 steps each entry has been replaced once and both indices are back where they
    // started.
    for (int i = 0; i < 23; ++i) r.Generate();
    EXPECT_EQ(r.k, 54);
    r.Generate();
    EXPECT_EQ(r.k, 0);
    EXPECT_EQ(r.j, 24);
    for (int i = 24; i < 55; ++i) r.Generate();
    EXPECT_EQ(r.j, 0);
    EXPECT_EQ(r.k, 31);
}

TEST(ZarnRandomTest, SequenceFollowsTheLaggedRecurrence)
{
    // 0 and 0x80000000 differ only in bits that the mask drops, so both must follow the same
    // sequence.
    for (int s : {0, 1, 42, -2, 0x7FFFFFFF, static_cast<int>(0x80000000u)})
    {
        ZarnRandom r = Seeded(s);
        const std::vector<uint32_t> words = ReferenceWords(s, 500);
        for (size_t n = 0; n < words.size(); ++n)
        {
            ASSERT_EQ(r.Generate(), static_cast<int>(words[n] >> 6))
                << "seed " << s << " step " << n;
        }
    }
}

TEST(ZarnRandomTest, GetMasksThenReduces)
{
    struct Case
    {
        int n;
        int mask;
    };
    // The mask is the least power of two at least max(n, 2), minus one; a
    // negative bound keeps the mask 1.
    const Case cases[] = {{1, 1},
                          {2, 1},
                          {3, 3},
                          {4, 3},
                          {5, 7},
                          {100, 127},
                          {100001, 131071},
                          {1 << 24, (1 << 24) - 1},
                          {8, 7},
                          {9, 15},
                          {(1 << 24) + 1, (1 << 25) - 1},
                          {1 << 30, (1 << 30) - 1},
                          {(1 << 30) + 1, INT32_MAX},
                          {INT32_MAX, INT32_MAX},
                          {-1, 1},
                          {-7, 1},
                          {INT32_MIN, 1}};
    for (const Case& c : cases)
    {
        ZarnRandom a = Seeded(99);
        ZarnRandom b = Seeded(99);
        for (int i = 0; i < 200; ++i)
        {
            // One raw step of a against one Get of b: should Get take more or fewer steps than
            // one, the two streams would drift apart.
            const int w = a.Generate();
            // With n = 5 the mask is 7, so a masked 6 becomes 1. For a negative n the remainder
            // keeps the sign of the masked value, so the result is never negative: -7 gives 0 or
            // 1.
            ASSERT_EQ(b.Get(c.n), (w & c.mask) % c.n) << "n " << c.n;
        }
    }
}

TEST(ZarnRandomTest, GetZeroDoesNotStepAndGetOneDoes)
{
    ZarnRandom r = Seeded(5);
    const ZarnRandom before = r;
    EXPECT_EQ(r.Get(0), 0);
    // Compares the entire state, so a bound of 0 may change neither the table nor the indices.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(r.Get(1), 0);
    EXPECT_EQ(r.j, 1);
    EXPECT_NE(r.table[0], before.table[0]);
}

TEST(ZarnRandomTest, ResultsStayInRange)
{
    ZarnRandom r = Seeded(2024);
    for (int n : {1, 2, 3, 7, 10, 360, 100001, 1 << 30})
    {
        for (int i = 0; i < 2000; ++i)
        {
            const int v = r.Get(n);
            ASSERT_GE(v, 0);
            // The mask alone does not ensure this: for 360 it is 511, and the remainder brings 360
            // to 511 back below the bound.
            ASSERT_LT(v, n);
        }
    }
    for (int i = 0; i < 2000; ++i)
    {
        const int v = r.Generate();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1 << 24);
    }
}

TEST(ZarnRandomTest, BoundsAbove2To30ReturnTheStepOutput)
{
    // The mask search is carried in 64 bits: it ends at 2^31 instead of
    // looping, and a 24-bit output is below every such bound.
    for (int n : {(1 << 30) + 1, 0x7FFFFFFF})
    {
        ZarnRandom a = Seeded(3);
        ZarnRandom b = Seeded(3);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(b.Get(n), a.Generate());
    }
}

TEST(ZarnRandomTest, GeneratorsSeededAndSteppedAlikeStayIdentical)
{
    ZarnRandom a = Seeded(31337);
    ZarnRandom b = Seeded(31337);
    for (int i = 0; i < 1000; ++i)
    {
        // i % 50 includes the bound 0, which takes no step, so calls with and without a step are
        // mixed.
        ASSERT_EQ(a.Get(i % 50), b.Get(i % 50));
    }
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Copying the state mid-sequence continues the same sequence.
    ZarnRandom c = a;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Generate(), c.Generate());
}

TEST(ZarnRandomTest, ReseedingRestartsTheSequence)
{
    ZarnRandom r = Seeded(77);
    std::vector<int> first;
    // 60 draws replace all 55 entries, so the reseed has to rebuild the complete table and both
    // indices.
    for (int i = 0; i < 60; ++i) first.push_back(r.Generate());
    r.Seed(77);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(r.Generate(), first[i]);
}

TEST(ZarnRandomTest, IndicesWrittenOutOfRangeAreWrappedIntoTheTable)
{
    ZarnRandom r = Seeded(1);
    r.j = 55 + 3;
    r.k = -1;  // read as the unsigned 0xFFFFFFFF
    // 4294967295 % 55 is 25, so the step reads entry 25 and leaves k at 26. A signed remainder
    // would give -1, which is outside the table.
    const int wrappedK = static_cast<int>(0xFFFFFFFFu % 55);
    const uint32_t expected = (r.table[wrappedK] + r.table[3]) & 0x3FFFFFFF;
    EXPECT_EQ(r.Generate(), static_cast<int>(expected >> 6));
    EXPECT_EQ(r.j, 4);
    EXPECT_EQ(r.k, wrappedK + 1);
}

TEST(ZarnRandomTest, AFractionIsOneDrawOfResolutionPlusOneValuesOverTheResolution)
{
    for (int resolution : {100000, 7, 1})
    {
        ZarnRandom r = Seeded(5);
        ZarnRandom model = Seeded(5);
        r.resolution = model.resolution = resolution;
        for (int i = 0; i < 200; ++i)
        {
            // Resolution 7 draws from 0 to 7 and divides by 7, so both 0 and 1 can come up. Exact
            // comparison holds because both sides do the same float division.
            const float expected =
                static_cast<float>(model.Get(resolution + 1)) / static_cast<float>(resolution);
            const float f = r.Fraction();
            ASSERT_EQ(f, expected) << resolution << " draw " << i;
            ASSERT_GE(f, 0.0f);
            ASSERT_LE(f, 1.0f);
        }
        EXPECT_EQ(r.j, model.j);  // one step a fraction
    }
}

}  // namespace
