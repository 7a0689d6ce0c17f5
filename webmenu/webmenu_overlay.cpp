// The page's pixels drawn over the game.
#include "webmenu/webmenu_overlay.h"

#include <cstring>

#include "webmenu/webmenu_gtk.h"

void WebMenuOverlay::Draw(ZarnRect where)
{
    if (!mHost.IsVisible())
        return;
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
            mHave = true;
        }
        mSerial = serial;
    }
    if (mHave)
        mSprite.Draw(where);
}
