// The platform link's calls into the OS core's window side: the event pump and the quit flag.
#include "app/zarn_app_links.h"

#if __has_include("platform/os_window.h")
#include "platform/os_events.h"
#include "platform/os_window.h"

void AppPlatformLink::Pump()
{
    OS_Core::Pump();
}

bool AppPlatformLink::WantShutdown()
{
    return OS_Core::WantShutdown();
}

void AppPlatformLink::RequestShutdown()
{
    OS_Core::RequestShutdown();
}
#else
// Without a window there are no events to pump; a quit request is remembered here.
namespace
{
bool gQuitRequested = false;
}

void AppPlatformLink::Pump() {}

bool AppPlatformLink::WantShutdown()
{
    return gQuitRequested;
}

void AppPlatformLink::RequestShutdown()
{
    gQuitRequested = true;
}
#endif
