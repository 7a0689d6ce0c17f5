// ZarnRandom: the engine's deterministic random generator.
//
// An additive lagged-Fibonacci generator over 55 words of 30 bits (lags 55 and
// 24). Every step is 32-bit integer arithmetic with fixed masks, so one seed
// gives the same sequence on every machine and compiler; recordings of the
// game replay because the physics generator is advanced only by game code.
#pragma once

#include <cstdint>

class ZarnRandom
{
public:
    // Number of words in the lag table.
    static constexpr int kTableSize = 55;

    // Sets the resolution to 100000 and everything else to zero; an unseeded
    // generator yields 0 from every step.
    constexpr ZarnRandom() : seed(0), resolution(100000), j(0), k(0), table{} {}

    // Restarts the sequence from s; -1 means "seed from the current tick".
    void Seed(int s);

    // One step: the new table word shifted right by 6, in 0..2^24 - 1.
    int Generate();

    // One step reduced to 0..n-1 (see the .cpp for the exact reduction);
    // Get(0) returns 0 without stepping.
    int Get(int n);

    // One step as a fraction in 0..1, both ends included: Get(resolution + 1) / resolution, in
    // single precision.
    float Fraction();

    // The fields are public: the world resets and mixes the physics generator
    // directly, and buffers save and restore j, k and the table.
    int32_t seed;        // last value given to Seed (informational)
    int32_t resolution;  // denominator of random fractions
    int32_t j;           // index of the entry the next step replaces
    int32_t k;           // index of the entry added to it
    uint32_t table[kTableSize];

private:
    uint32_t Step();
};

// The general-purpose generator, seeded from the tick at start-up.
extern ZarnRandom gRandom;
// Constant pointer to gRandom, for operations that take an optional generator.
extern ZarnRandom* const gRand;
// The world's physics generator; only game code advances it.
extern ZarnRandom gPhysicsRand;
