/*
 * Keeps the online link in use, falling back to the null implementation so that GraphicsOnline()
 * never dereferences null.
 */
#include "graphics/zarn_graphics_links.h"

namespace
{
GraphicsOnlineLink gNoOnline;
GraphicsOnlineLink* gOnline = &gNoOnline;
}  // namespace

GraphicsOnlineLink& GraphicsOnline()
{
    return *gOnline;
}

void InstallGraphicsOnlineLink(GraphicsOnlineLink* link)
{
    gOnline = link ? link : &gNoOnline;
}
