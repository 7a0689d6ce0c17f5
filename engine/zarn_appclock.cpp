/*
 * Forwards both clock reads to the application behind the engine's link.
 */
#include "engine/zarn_appclock.h"

#include "engine/zarn_links.h"

int32_t AppTick()
{
    return EngineApp().Tick();
}

int32_t AppUpdateCount()
{
    return EngineApp().UpdateCount();
}
