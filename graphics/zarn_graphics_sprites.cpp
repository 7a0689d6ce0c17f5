// Graphics: what the drawing interface reads of sprites (the fill-rectangle sprites and the
// render-target sprites).
#include "graphics/zarn_graphics.h"

#if __has_include("graphics/zarn_sprite.h")
#include "graphics/zarn_sprite.h"
#define GRAPHICS_HAS_SPRITES 1
#endif
#if __has_include("graphics/zarn_rendertosprite.h")
#include "graphics/zarn_rendertosprite.h"
#define GRAPHICS_HAS_RENDERTOSPRITE 1
#endif

int Graphics::SpriteTexture(Sprite* sprite)
{
#ifdef GRAPHICS_HAS_SPRITES
    return sprite->mTexture;
#else
    (void)sprite;
    return -1;
#endif
}

// The centre of the sprite's texture coordinates: the mean of its four corners.
ZarnPoint Graphics::FillSpriteUV(Sprite* sprite)
{
#ifdef GRAPHICS_HAS_SPRITES
    QuadT<ZarnPoint>& uv = sprite->mUV;
    float u = (((uv.mCorner[0].x + uv.mCorner[1].x) + uv.mCorner[2].x) + uv.mCorner[3].x) * 0.25f;
    float v = (((uv.mCorner[0].y + uv.mCorner[1].y) + uv.mCorner[2].y) + uv.mCorner[3].y) * 0.25f;
    return ZarnPoint(u, v);
#else
    (void)sprite;
    return ZarnPoint(0.0f, 0.0f);
#endif
}

int Graphics::RenderTargetTexture(RenderToSprite& target)
{
#ifdef GRAPHICS_HAS_RENDERTOSPRITE
    return target.mTexture;
#else
    (void)target;
    return -1;
#endif
}
