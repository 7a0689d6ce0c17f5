// How the widgets reach the application's drawing interface: the one Graphics, or null while
// none exists (headless programs, tests without a drawing layer), in which case nothing is drawn.
#pragma once

#include "graphics/zarn_graphics.h"

inline Graphics* UIGraphics()
{
    return gGraphicsPtr;
}
