// The platform link's calls into the OS core's window side: the event pump and the quit flag.
#include "app/zarn_app_links.h"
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
