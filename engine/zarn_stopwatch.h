// Stopwatch: measures milliseconds of the application's tick (AppTick, engine/zarn_appclock.h).
#pragma once

#include <cstdint>

class Stopwatch
{
public:
    // Start tick = AppTick().
    void Start();
    // AppTick() minus the start tick. The start stays, so later calls keep measuring from it;
    // the difference is taken modulo 2^32, so a tick that wraps in between still measures.
    int Stop() const;

    int32_t mStartTick = 0;
};
