// WebMenuOverlay: the page's pixels as a texture drawn over the game's frame.
//
// The page engine paints the page into an offscreen window with an alpha channel. The overlay
// keeps one texture of the page's size and, at each draw, copies into it only the part the page
// painted since the last draw (PageEngine::TakePainted), then draws it across the given
// rectangle with ordinary alpha blending, so the game shows through the page's transparent
// areas. A page that paints nothing costs no copy at all. Nothing is read, uploaded or drawn
// while the page is hidden, and a page shown again is drawn only once its first picture since
// the showing has come (until then the game's own frame stays in view).
// Drawing thread (the main thread), between the frame's begin and end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/zarn_rect.h"
#include "graphics/zarn_sprite.h"

class PageEngine;

// Where the page is shown: the part of the game's page that is not letterbox margin (in
// application units, from the application's origin), and the page's size in pixels there.
// In a window of the page's aspect that is the whole window; full screen on a display of
// another aspect it is the band between the margins, so the page is laid out for the pixels it
// is shown on and a click lands where it is seen.
struct PageView
{
    float width = 0.0f;  // application units
    float height = 0.0f;
    int pixelWidth = 0;
    int pixelHeight = 0;
};
PageView PageViewFor(int resolutionWidth, int resolutionHeight, int pageWidth, int pageHeight,
                     float marginX, float marginY);

class WebMenuOverlay
{
public:
    explicit WebMenuOverlay(PageEngine& host) : mHost(host) {}
    ~WebMenuOverlay();

    void Draw(ZarnRect where);
    // Whether a picture of the page is held (it is let go when the page is hidden).
    bool HasPicture() const { return mHave; }
    // Pixels copied into the texture since the overlay was made (a measure of its cost).
    uint64_t PixelsCopied() const { return mCopied; }

private:
    // Takes what the page painted into the texture (made, or made again, for the page's size).
    void TakePainted();
    void FreeTexture();

    PageEngine& mHost;
    bool mHave = false;
    int mTexture = -1;
    int mTextureW = 0;
    int mTextureH = 0;
    uint64_t mCopied = 0;
    std::vector<uint8_t> mPixels;
    Sprite mSprite;
};
