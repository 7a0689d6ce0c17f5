/*
 * Measures elapsed time by storing one tick in Start and subtracting it in Stop.
 */
#include "engine/zarn_stopwatch.h"

#include "engine/zarn_appclock.h"

void Stopwatch::Start()
{
    mStartTick = AppTick();
}

int Stopwatch::Stop() const
{
    return static_cast<int32_t>(static_cast<uint32_t>(AppTick()) -
                                static_cast<uint32_t>(mStartTick));
}
