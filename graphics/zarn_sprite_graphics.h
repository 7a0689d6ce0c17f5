// How the sprite code reaches the application's drawing interface.
#pragma once

#include "graphics/zarn_graphics.h"

// The application's Graphics. Sprites load and draw only once it exists.
inline Graphics& SpriteGraphics()
{
    return *gGraphicsPtr;
}
