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
    mDialogInsets = AABBRect(26.0f, 72.0f, -52.0f, -98.0f);
    mDialogTextColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mDialogTitleColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mDialogValueColor = Color(0.784314f, 1.0f, 0.784314f, 1.0f);
    // Stored as given: 255 in red, green and blue.
    mDialogHeaderColor = Color(255.0f, 255.0f, 255.0f, 1.0f);
    mKeyNameColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mKeyNameOffset = ZarnPoint(0.0f, 1.0f);
    mAllCornersBackground = true;
    mDialogMargin = ZarnPoint(10.0f, 10.0f);
    mPanelMargin = 14.0f;
    mDoneButtonOffset = ZarnPoint(20.0f, 0.0f);
    // The title centred on the header band.
    mTitleOffset = ZarnPoint(0.0f, 0.0f);
    mPrevArrowOffset = ZarnPoint(20.0f, 5.0f);
    mTextFieldInset = ZarnPoint(8.0f, 5.0f);
    mTextFieldTextOffset = ZarnPoint(1.0f, 1.0f);
    mTextFieldCaretOffset = ZarnPoint(0.0f, 0.0f);
    mTextFieldCaretWidth = 3.0f;
    mTextFieldTextColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mTextFieldShift = ZarnPoint(0.0f, 0.0f);
    // The dialog's controls click with the sound list's click (none before the list exists).
    mClickSound = gSounds ? &gSounds->mSndClick : nullptr;
}

void Bundle_FunDialog::TweakFonts()
{
    mDialogTextFont.TweakOffset(ZarnPoint(0.0f, -3.0f), -1, -1);
    mDialogTitleFont.TweakOffset(ZarnPoint(0.0f, -1.0f), -1, -1);
    mDialogHeaderFont.TweakOffset(ZarnPoint(0.0f, -2.0f), -1, -1);
    mDialogTitleFont.mLetterSpacing = -3.0f;
    mDialogTextFont.mLetterSpacing = -3.0f;
    mDialogHeaderFont.mLetterSpacing = -3.0f;
    for (Font* font : {&mDialogTextFont, &mDialogTitleFont, &mDialogHeaderFont})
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
