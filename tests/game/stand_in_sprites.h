// Stand-in sprites for the drawing tests: every sprite of a sheet a loaded 10 x 10 quad centred on
// its origin, on a texture of its own, so that the texture of a quad the recording core saw tells
// which sprite was drawn.
#pragma once

#include <map>
#include <string>

#include "graphics/zarn_bundle_visit.h"
#include "graphics/zarn_sprite.h"

namespace gametest
{

// Fills every sprite the sheet holds (arrays as sized now), numbering the textures on from
// texture; names[texture] is the sprite's member name, with "[i]" for element i of an array.
template <class Sheet>
void StandInSprites(Sheet& sheet, int& texture, std::map<int, std::string>& names)
{
    VisitSprites(sheet, [&](char const* name, int element, Sprite& s) {
        s.mLoaded = true;
        s.mTexture = texture;
        s.mWidth = s.mHeight = 10;
        s.mQuad = QuadT<ZarnPoint>(ZarnPoint(-5, -5), ZarnPoint(5, -5), ZarnPoint(-5, 5),
                                   ZarnPoint(5, 5));
        s.mUV =
            QuadT<ZarnPoint>(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
        s.mQuadSize = ZarnPoint(10, 10);
        s.mFrame = ZarnRect(-5, -5, 10, 10);
        names[texture++] =
            std::string(name) + (element >= 0 ? "[" + std::to_string(element) + "]" : "");
    });
}

}  // namespace gametest
