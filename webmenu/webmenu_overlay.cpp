// The page's pixels drawn over the game.
#include "webmenu/webmenu_overlay.h"

#include <algorithm>
#include <cmath>

#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "webmenu/webmenu_engine.h"

PageView PageViewFor(int resolutionWidth, int resolutionHeight, int pageWidth, int pageHeight,
                     float marginX, float marginY)
{
    PageView view;
    if (pageWidth <= 0 || pageHeight <= 0) return view;
    view.width = std::max(0.0f, static_cast<float>(pageWidth) - marginX);
    view.height = std::max(0.0f, static_cast<float>(pageHeight) - marginY);
    view.pixelWidth = static_cast<int>(std::lround(static_cast<double>(resolutionWidth) *
                                                   view.width / static_cast<double>(pageWidth)));
    view.pixelHeight = static_cast<int>(std::lround(static_cast<double>(resolutionHeight) *
                                                    view.height / static_cast<double>(pageHeight)));
    return view;
}

WebMenuOverlay::~WebMenuOverlay()
{
    FreeTexture();
}

void WebMenuOverlay::FreeTexture()
{
    mSprite.Unload();
    mTextureW = mTextureH = 0;
    mHave = false;
}

void WebMenuOverlay::TakePainted()
{
    PageRect rect;
    if (!mHost.TakePainted(rect, mPixels) || !gGraphicsPtr) return;
    int w = mHost.Width(), h = mHost.Height();
    if (w != mTextureW || h != mTextureH || mSprite.mTexture < 0)
    {
        // One texture of the page's size, made again only when that size changes.
        FreeTexture();
        Image blank;
        blank.MakeBlank(w, h);
        mSprite.Load(blank, 8888, true);
        mTextureW = w;
        mTextureH = h;
    }
    if (mSprite.mTexture < 0) return;
    if (gGraphicsPtr->UpdateTexture(mSprite.mTexture, rect.x, rect.y, rect.width, rect.height,
                                    mPixels.data(), rect.width * 4))
    {
        mCopied += (uint64_t)rect.width * rect.height;
        mHave = true;
    }
    // A whole page's worth of pixels is not kept between copies (a hidden page keeps nothing).
    if (mPixels.size() > (size_t)64 * 64 * 4) std::vector<uint8_t>().swap(mPixels);
}

void WebMenuOverlay::Draw(ZarnRect where)
{
    if (!mHost.IsVisible())
    {
        // The picture of a hidden page is never shown again: its next showing waits for a
        // fresh one.
        mHave = false;
        return;
    }
    TakePainted();
    if (mHave) mSprite.Draw(where);
}
