// Graphics: what the drawing interface reads of sprites (the fill-rectangle sprites and the
// render-target sprites).
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "graphics/zarn_sprite.h"

int Graphics::SpriteTexture(Sprite* sprite)
{
    return sprite->mTexture;
}

// The centre of the sprite's texture coordinates: the mean of its four corners.
ZarnPoint Graphics::FillSpriteUV(Sprite* sprite)
{
    QuadT<ZarnPoint>& uv = sprite->mUV;
    float u = (((uv.mCorner[0].x + uv.mCorner[1].x) + uv.mCorner[2].x) + uv.mCorner[3].x) * 0.25f;
    float v = (((uv.mCorner[0].y + uv.mCorner[1].y) + uv.mCorner[2].y) + uv.mCorner[3].y) * 0.25f;
    return ZarnPoint(u, v);
}

int Graphics::RenderTargetTexture(RenderToSprite& target)
{
    return target.mTexture;
}
