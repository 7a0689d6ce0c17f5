// The platform's links to the layers above it: the installed pointers behind their install
// functions, with the null links standing in until something is installed.
#include "platform/os_links.h"

#include <atomic>

namespace
{

PlatformAppLink gNullApp;
PlatformGraphicsLink gNullGraphics;
std::atomic<PlatformAppLink*> gApp{nullptr};
std::atomic<PlatformGraphicsLink*> gGraphics{nullptr};

}  // namespace

PlatformAppLink& PlatformApp()
{
    PlatformAppLink* link = gApp.load(std::memory_order_acquire);
    return link ? *link : gNullApp;
}

PlatformGraphicsLink& PlatformGraphics()
{
    PlatformGraphicsLink* link = gGraphics.load(std::memory_order_acquire);
    return link ? *link : gNullGraphics;
}

void InstallPlatformAppLink(PlatformAppLink* link)
{
    gApp.store(link, std::memory_order_release);
}

void InstallPlatformGraphicsLink(PlatformGraphicsLink* link)
{
    gGraphics.store(link, std::memory_order_release);
}
