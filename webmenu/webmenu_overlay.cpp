// The page's pixels drawn over the game.
#include "webmenu/webmenu_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void WebMenuOverlay::Draw(ZarnRect where)
{
    if (!mHost.IsVisible()) return;
    if (mHost.PaintSerial() != mSerial)
    {
        uint64_t serial = 0;
        if (mHost.Pixels(mPixels, &serial))
        {
            int w = mHost.Width(), h = mHost.Height();
            mImage.MakeBlank(w, h);
            for (int y = 0; y < h; ++y)
                memcpy(mImage.GetPixelPtr(0, y), mPixels.data() + (size_t)y * w * 4, (size_t)w * 4);
            mSprite.Unload();
            mSprite.Load(mImage, 8888, true);
            // The texture holds the picture now. The two copies made on the way (a window's
            // worth each) would otherwise stay for as long as the program runs, the page hidden
            // while a level is played included.
            mImage.Reset();
            std::vector<uint8_t>().swap(mPixels);
            mHave = true;
        }
        mSerial = serial;
    }
    if (mHave) mSprite.Draw(where);
}
