// GCPopup: the slide, the hold and the pulsing frame.
#include "shell/zarn_popup.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"

// The banner that owns the screen. Each banner claims it in Update when it is empty, and a banner
// that finds another there returns before its position or hold changes, so its full run is still
// ahead when its turn comes. Draw reads only mY and never consults this pointer.
GCPopup* gShowingPopup = nullptr;

GCPopup::GCPopup(String title, String text) : mTitle(title), mText(text)
{
    float titleWidth = gBundle_Play ? gBundle_Play->mFontScore.Width(StringUTF8(title)) : 0.0f;
    float textWidth = gBundle_Play ? gBundle_Play->mFontMenu.Width(StringUTF8(text)) : 0.0f;
    // With a widest line of 200 units mWidth is 220; Draw adds 20 more on each side, so the frame
    // is 260 wide and leaves 30 beside the text.
    mWidth = std::max(titleWidth, textWidth) + 20.0f;
    SetFlag(kTouchable, false);
    SetFlag(kHitChildrenOutside, false);
    if (gAppPtr) gAppPtr->AddCPU(this);
}

GCPopup::~GCPopup()
{
    // Covers a banner destroyed before its slide ended; a pointer left behind would keep every
    // later banner waiting.
    if (gShowingPopup == this) gShowingPopup = nullptr;
}

void GCPopup::Update()
{
    if (!gShowingPopup) gShowingPopup = this;
    if (gShowingPopup != this) return;
    if (!mDown)
    {
        mY += 2.0f;
        if (mY > kDownY)
        {
            mY = kDownY;
            mDown = true;
        }
        return;
    }
    // The counter runs on below zero, so from the hundredth pass here every update moves the
    // banner up.
    if (--mHold <= 0) mY -= 1.0f;
    if (mY < kHiddenY)
    {
        Kill();
        if (gShowingPopup == this) gShowingPopup = nullptr;
    }
}

void GCPopup::Draw()
{
    if (!gGraphicsPtr || !gBundle_Play) return;
    Graphics& g = *gGraphicsPtr;
    Bundle_Play& play = *gBundle_Play;
    float c = (static_cast<float>(g.GetPageWidth()) - g.GetReservedMargins().x) / 2.0f;
    int updates = gAppPtr ? gAppPtr->mUpdateCount : 0;
    float angle = static_cast<float>(updates) * 20.0f * gMath.mPI / 180.0f;
    g.SetColor(1.0f, 1.0f, 1.0f, 0.75f + 0.25f * cr_sinf(angle));
    // The rectangle reaches 20 units past the box on every side: at rest, with mY at 20, it runs
    // from -3 to 72 around a box from 17 to 52.
    play.mPopupBorder.DrawMagicBorderEX_AllCorners(c - mWidth / 2.0f - 20.0f, mY - 23.0f,
                                                   mWidth + 40.0f, 75.0f, false);
    // Fonts draw on their baseline: the title's and the text's lines sit inside the box.
    float titleY = mY + kTitleBaseline;
    float textY = mY + kTextBaseline;
    // Full alpha again, so the text does not pulse with the frame. The tinted back fonts go first
    // because the white faces must land on top of them.
    g.SetColor(0.18f, 0.73f, 0.8f, 1.0f);
    DrawFontText(play.mFontScoreBack, mTitle, c, titleY, 0);
    DrawFontText(play.mFontMenuBack, mText, c, textY, 0);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFontText(play.mFontScore, mTitle, c, titleY, 0);
    DrawFontText(play.mFontMenu, mText, c, textY, 0);
}
