// RenderToSprite: making and freeing the render target, binding it, picture import and the
// read-back exports.
#include "graphics/zarn_rendertosprite.h"

#include <cstdint>
#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "graphics/zarn_image.h"
#include "graphics/internal/zarn_sprite_graphics.h"

RenderToSprite::RenderToSprite() = default;

RenderToSprite::~RenderToSprite()
{
    if (gAppPtr && !gAppPtr->IsQuit() && gGraphicsPtr)
    {
        if (mLoaded) SpriteGraphics().UnloadTexture(mTexture);
        mLoaded = false;
    }
}

void RenderToSprite::Go(int w, int h, bool alpha, bool readable)
{
    if (h <= 0 || w <= 0) return;
    // Making a target again frees the one made before.
    Stop();
    mTexture = SpriteGraphics().CreateRenderer(w, h, alpha, readable);
    mAlpha = alpha;
    mReadable = readable;
    mUV = QuadT<ZarnPoint>(ZarnPoint(0.0f, 0.0f), ZarnPoint(1.0f, 0.0f), ZarnPoint(0.0f, 1.0f),
                           ZarnPoint(1.0f, 1.0f));
    mWidth = w;
    mHeight = h;
    float hw = static_cast<float>(w) * 0.5f;
    float hh = static_cast<float>(h) * 0.5f;
    mQuad = QuadT<ZarnPoint>(ZarnPoint(-hw, -hh), ZarnPoint(hw, -hh), ZarnPoint(-hw, hh),
                             ZarnPoint(hw, hh));
    float p = SpriteGraphics().KludgePixels();
    if (p != 0.0f)
    {
        for (int i = 0; i < 4; i++) mQuad[i] -= ZarnPoint(p, p);
    }
    // A target the platform could not make is not drawn into (it would be the screen).
    mLoaded = mTexture >= 0;
    if (gAppPtr) gAppPtr->RecoverTime();
}

void RenderToSprite::Stop()
{
    if (!mLoaded) return;
    if (gGraphicsPtr) SpriteGraphics().UnloadTexture(mTexture);
    mLoaded = false;
}

bool RenderToSprite::GoLive(bool)
{
    if (mLoaded) SpriteGraphics().SetTexture(mTexture, true);
    return mLoaded;
}

void RenderToSprite::MakeTile()
{
    float du = 0.5f / static_cast<float>(mWidth);
    float dv = 0.5f / static_cast<float>(mHeight);
    mUV[0] += ZarnPoint(du, dv);
    mUV[1] += ZarnPoint(-du, dv);
    mUV[2] += ZarnPoint(du, -dv);
    mUV[3] -= ZarnPoint(du, dv);
}

void RenderToSprite::Import(String name)
{
    Image image;
    if (!image.Load(name)) return;
    Import(image);
}

void RenderToSprite::Import(Image& image)
{
    // Without a target, RenderTo would draw into the screen.
    if (!mLoaded) return;
    Sprite picture;
    picture.Load(image, 8888, true);
    Graphics& g = SpriteGraphics();
    // The target's texture goes live (and gets its framebuffer) when it is first bound.
    GoLive(true);
    g.RenderTo(*this);
    g.Clear(0.0f, 0.0f, 0.0f, 0.0f);
    picture.Draw(0.0f, 0.0f);
    g.RenderTo();
}

bool RenderToSprite::Export(Image& image, bool)
{
    image.Reset();
    if (!mLoaded || !mReadable || mWidth < 1 || mHeight < 1) return false;
    Graphics& g = SpriteGraphics();
    // Read while this target is the destination: inside a pass into it, or in a pass of our own.
    bool ownPass = !g.IsRenderingToTexture();
    if (ownPass)
    {
        GoLive(true);
        g.RenderTo(*this);
    }
    unsigned char* pixels = g.GetRenderToPixels();
    bool ok = pixels != nullptr;
    if (ok)
    {
        image.MakeBlank(mWidth, mHeight);
        ok = image.mPixels != nullptr;
    }
    if (ok)
    {
        // The platform hands the rows over top row first.
        for (int y = 0; y < mHeight; y++)
        {
            unsigned char* out = image.mPixels + static_cast<size_t>(y) * mWidth * 4;
            if (mAlpha)
            {
                std::memcpy(out, pixels + static_cast<size_t>(y) * mWidth * 4,
                            static_cast<size_t>(mWidth) * 4);
                continue;
            }
            unsigned char const* in = pixels + static_cast<size_t>(y) * mWidth * 2;
            for (int x = 0; x < mWidth; x++)
            {
                unsigned p =
                    static_cast<unsigned>(in[x * 2]) | (static_cast<unsigned>(in[x * 2 + 1]) << 8);
                unsigned r = (p >> 11) & 31u;
                unsigned gr = (p >> 5) & 63u;
                unsigned b = p & 31u;
                out[x * 4 + 0] = static_cast<unsigned char>((r * 255u + 15u) / 31u);
                out[x * 4 + 1] = static_cast<unsigned char>((gr * 255u + 31u) / 63u);
                out[x * 4 + 2] = static_cast<unsigned char>((b * 255u + 15u) / 31u);
                out[x * 4 + 3] = 255;
            }
        }
    }
    if (ownPass) g.RenderTo();
    if (!ok) image.Reset();
    return ok;
}

bool RenderToSprite::ExportPixels(Image& image, String const& name)
{
    if (Export(image)) return true;
    gConsole.Out(
        "RenderToSprite: no pixels to write to %s (the target does not exist or was "
        "not made readable)",
        name);
    return false;
}

void RenderToSprite::ExportPNG(String name, bool)
{
    Image image;
    if (ExportPixels(image, name)) image.ExportPNG(name);
}

void RenderToSprite::ExportGIF(String name, bool)
{
    Image image;
    if (ExportPixels(image, name)) image.ExportGIF(name);
}

void RenderToSprite::ExportJPG(String name, bool)
{
    Image image;
    if (ExportPixels(image, name)) image.ExportJPG(name, 90);
}
