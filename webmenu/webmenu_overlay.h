// WebMenuOverlay: the page's pixels as a texture drawn over the game's frame.
//
// The WebKitGTK host paints the page into an offscreen window with an alpha channel; each
// frame the overlay uploads those pixels when the page painted since the last upload and draws
// them across the given rectangle with ordinary alpha blending, so the game shows through the
// page's transparent areas. Nothing is read, uploaded or drawn while the page is hidden.
// Drawing thread (the main thread), between the frame's begin and end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/zarn_rect.h"
#include "graphics/zarn_image.h"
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

    void Draw(ZarnRect where);
    // Whether a picture of the page is held.
    bool HasPicture() const { return mHave; }

private:
    PageEngine& mHost;
    uint64_t mSerial = ~0ull;
    bool mHave = false;
    std::vector<uint8_t> mPixels;
    Image mImage;
    Sprite mSprite;
};
