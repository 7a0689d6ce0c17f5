// The hand-written members of the generated sheet classes: the settings dialog sheet's layout
// values, click sound and font tweaks, and the tile sheet's background tile draw.
#include "engine/zarn_array.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"

void Bundle_FunDialog::SetLayout()
{
    // Set on every Load, also when the sheet is loaded already, so that a dialog keeps its
    // geometry even without the art.
    // The pages lie between the header band (64 units) and the frame's inner edges (14 units),
    // with a gap of 8 above and 12 at the sides and below, so that a dialog as high as the page
    // shows as many rows as the frame leaves room for.
    mContentInsets = AABBRect(26.0f, 72.0f, -52.0f, -98.0f);
    mColor1 = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mColor2 = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mColor3 = Color(0.784314f, 1.0f, 0.784314f, 1.0f);
    // Stored as given: 255 in red, green and blue.
    mHeaderColor = Color(255.0f, 255.0f, 255.0f, 1.0f);
    mKeyColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mKeyTextOffset = ZarnPoint(0.0f, 1.0f);
    mFrameAllCorners = true;
    mMargin = ZarnPoint(10.0f, 10.0f);
    mSpacing = 14.0f;
    mDoneOffset = ZarnPoint(20.0f, 0.0f);
    // The title centred on the header band.
    mTitleOffset = ZarnPoint(0.0f, 0.0f);
    mBackOffset = ZarnPoint(20.0f, 5.0f);
    mTextboxInset = ZarnPoint(8.0f, 5.0f);
    mTextboxPadB = ZarnPoint(1.0f, 1.0f);
    mTextboxPadA = ZarnPoint(0.0f, 0.0f);
    mTextboxFactor = 3.0f;
    mTextboxColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mTextboxOffset = ZarnPoint(0.0f, 0.0f);
    // The dialog's controls click with the sound list's click (none before the list exists).
    mClickSound = gSounds ? &gSounds->mSndClick : nullptr;
}

void Bundle_FunDialog::TweakFonts()
{
    mTextFont.TweakOffset(ZarnPoint(0.0f, -3.0f), -1, -1);
    mTitleFont.TweakOffset(ZarnPoint(0.0f, -1.0f), -1, -1);
    mHeaderFont.TweakOffset(ZarnPoint(0.0f, -2.0f), -1, -1);
    mTitleFont.mLetterSpacing = -3.0f;
    mTextFont.mLetterSpacing = -3.0f;
    mHeaderFont.mLetterSpacing = -3.0f;
    for (Font* font : {&mTextFont, &mTitleFont, &mHeaderFont})
    {
        float advance = font->GetCharacter(32)->mAdvance;
        font->CreateCharacter(32)->mAdvance = advance - 5.0f;
    }
}

void Bundle_Tiles::DrawBKGTile(float x, float y, int n)
{
    // An index the sheet has no background for draws nothing (and never grows the list).
    if (n < 0 || n >= mBackgroundTiles.Size()) return;
    mBackgroundTiles[n].Draw(x, y);
}
