#include "engine/zarn_appclock.h"

namespace
{
AppCounterHook gTickHook = nullptr;
AppCounterHook gUpdateCountHook = nullptr;
}  // namespace

void SetAppTickHook(AppCounterHook hook)
{
    gTickHook = hook;
}

void SetAppUpdateCountHook(AppCounterHook hook)
{
    gUpdateCountHook = hook;
}

int32_t AppTick()
{
    return gTickHook ? gTickHook() : 0;
}

int32_t AppUpdateCount()
{
    return gUpdateCountHook ? gUpdateCountHook() : 0;
}
