// RenderToSprite: a Sprite whose texture is a render target. Graphics draws into it between
// Graphics::RenderTo(target) and Graphics::RenderTo(); it draws like any sprite, and its pixels
// can be read back (when it was made readable) and exported as pictures.
//
// The target belongs to this object: Stop and the destructor free it, never Sprite::Unload
// (mOwnsTexture stays false). During application shutdown the destructor leaves the texture to
// the end of the process.
#pragma once

#include "graphics/zarn_sprite.h"

class Image;

class RenderToSprite : public Sprite
{
public:
    RenderToSprite();
    ~RenderToSprite() override;
    RenderToSprite(RenderToSprite const&) = delete;
    RenderToSprite& operator=(RenderToSprite const&) = delete;

    // Makes a w x h target (RGBA8888 with alpha, else RGB565; readable keeps a CPU copy of the
    // pixels). Nothing for a size that is not positive. A target made before is freed first.
    void Go(int w, int h, bool alpha, bool readable);
    void Stop();
    // Binds the target's texture, even when its id is bound already.
    bool GoLive(bool unused) override;
    // Moves the texture coordinates half a texel of the target inwards.
    void MakeTile();

    // Replaces the target's pixels with a picture (the target must exist).
    void Import(String name);
    void Import(Image& image);

    // The target's pixels, read back, into the picture (rows top to bottom, red, green, blue,
    // alpha). False, leaving the picture empty, when the target does not exist or was not made
    // readable.
    bool Export(Image& image, bool unused = false);
    // Write the target's pixels as a PNG, a one-frame GIF or a JPEG file (quality 90); nothing
    // (and a console line) when they cannot be read back.
    void ExportPNG(String name, bool unused = false);
    void ExportGIF(String name, bool unused = false);
    void ExportJPG(String name, bool unused = false);

private:
    // The read-back pixels, or false after saying on the console that there are none.
    bool ExportPixels(Image& image, String const& name);

    bool mAlpha = false;     // the target keeps an alpha channel (RGBA8888 read-back)
    bool mReadable = false;  // the platform keeps a copy of the pixels for reading back
};
