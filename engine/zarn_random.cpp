#include "engine/zarn_random.h"

#include <chrono>

namespace
{

constexpr uint32_t kWordMask = 0x3FFFFFFF;  // 30-bit words

// Wall-clock milliseconds (seconds of the epoch times 1000 plus microseconds
// divided by 1000) truncated to a signed 32-bit integer, so it wraps; the same
// value as the platform tick.
int32_t WallClockTick()
{
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t seconds = now / 1000000;
    const int64_t micros = now % 1000000;
    const uint64_t ms =
        static_cast<uint64_t>(seconds) * 1000u + static_cast<uint64_t>(micros / 1000);
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

}  // namespace

ZarnRandom gRandom;
ZarnRandom* const gRand = &gRandom;
ZarnRandom gPhysicsRand;

void ZarnRandom::Seed(int s)
{
    if (s == -1) s = WallClockTick();
    seed = s;
    j = 0;
    k = 31;
    table[0] = static_cast<uint32_t>(s) & kWordMask;
    table[1] = 1;
    for (int i = 2; i < kTableSize; ++i) table[i] = (table[i - 1] + table[i - 2]) & kWordMask;
}

uint32_t ZarnRandom::Step()
{
    // Fields may have been written directly (mixing, restoring a saved state);
    // an index outside the table is wrapped back into it rather than read past.
    if (static_cast<uint32_t>(j) >= kTableSize)
        j = static_cast<int32_t>(static_cast<uint32_t>(j) % kTableSize);
    if (static_cast<uint32_t>(k) >= kTableSize)
        k = static_cast<int32_t>(static_cast<uint32_t>(k) % kTableSize);
    const uint32_t v = (table[k] + table[j]) & kWordMask;
    table[j] = v;
    if (++j == kTableSize) j = 0;
    if (++k == kTableSize) k = 0;
    return v >> 6;
}

int ZarnRandom::Generate()
{
    return static_cast<int>(Step());
}

float ZarnRandom::Fraction()
{
    return static_cast<float>(Get(resolution + 1)) / static_cast<float>(resolution);
}

int ZarnRandom::Get(int n)
{
    if (n == 0) return 0;
    // Least power of two that is at least max(n, 2), found from the highest bit of n - 1. It is
    // taken in 64 bits, so a bound above 2^30 gives 2^31 instead of overflowing; as the step
    // output has only 24 bits, such a bound returns the output itself.
    const int64_t p =
        n <= 2 ? 2 : int64_t{1} << (64 - __builtin_clzll(static_cast<uint64_t>(n) - 1u));
    const int mask = static_cast<int>(p - 1);
    const int w = static_cast<int>(Step());
    return (w & mask) % n;
}
