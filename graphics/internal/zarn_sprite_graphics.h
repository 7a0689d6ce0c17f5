// How the sprite code reaches the application's drawing interface, and the names of the open
// record streams for its messages.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_graphics.h"

class IOBuffer;

// The application's Graphics. Sprites load and draw only once it exists.
inline Graphics& SpriteGraphics()
{
    return *gGraphicsPtr;
}

// The file a bundle's record stream was read from, so that a refused record names it; an empty
// text for a stream that no bundle opened from a file. Bundles register a stream when they open it
// and forget it (null path) before they delete it. Any thread.
void NameRecordStream(IOBuffer const* stream, char const* path);
String RecordStreamName(IOBuffer const& stream);

// The texture size that, while either component is non-zero, replaces the page's real size in
// the UV computation of page pieces. Set and cleared by a bundle loader before it reads its
// records, on the thread that reads them: each thread has its own, so sheets loading on several
// loader threads at once never see each other's setting.
extern thread_local IPoint gOverrideTextureSize;
