// The default GraphicsCoreLink: the platform's graphics core.
#include "graphics/internal/zarn_graphics_platformlink.h"

GraphicsCoreLink* DefaultGraphicsCoreLink()
{
    static GraphicsCoreLink* link = new PlatformGraphicsCoreLink;
    return link;
}
