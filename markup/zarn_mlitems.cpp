// The drawing and visibility of the markup items.
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "markup/zarn_mlbox.h"

// Tests markup items against an area and draws them through the shared gGraphicsPtr, where the
// colour set by MLColor stays in force for the items drawn after it. Overlap tests are strict, so
// an item starting at 100 is outside an area ending at 100.
bool MLObject::IsInArea(ZarnRect area)
{
    return x < area.x + area.w && y < area.y + area.h && area.x < x + w && area.y < y + h;
}

void MLText::Draw()
{
    if (mFont) mFont->Draw(StringUTF8(mText), x, y + mFont->mTopOffset);
}

void MLColor::Draw()
{
    if (gGraphicsPtr) gGraphicsPtr->SetColor(mColor);
}

void MLFillLine::Draw()
{
    if (!gGraphicsPtr || !mBox) return;
    MLBox::Setup& s = mBox->mSetup;
    gGraphicsPtr->FillRect(s.mPadLeft, y, mBox->w - s.mPadRight - s.mPadLeft, mThickness);
}

bool MLImage::IsInArea(ZarnRect area)
{
    // The area grows by mExpand on each side, hence twice in the size: with no offset, x 10, w 20
    // and mExpand 5 cover 5 to 35.
    ZarnRect r(x + mOffset.x - mExpand, y + mOffset.y - mExpand, w + 2 * mExpand, h + 2 * mExpand);
    return r.x < area.x + area.w && r.y < area.y + area.h && area.x < r.x + r.w &&
           area.y < r.y + r.h;
}

void MLImage::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (mHidden || !g) return;
    g->PushColor();
    if (mSprite && mScale == 1.0f)
        mSprite->Draw(x + mOffset.x, y + mOffset.y);
    else if (mSprite)
        mSprite->DrawScaled(x + mSprite->mWidth * 0.5f * mScale + mOffset.x,
                            y + mSprite->mHeight * 0.5f * mScale + mOffset.y, mScale);
    else
    {
        // Clipping is set after the translation, so 0, 0 is the item's corner; the pops undo both
        // in reverse order.
        g->PushTranslate();
        g->PushClip();
        g->Translate(x, y);
        g->ClipInto(0, 0, w, h);
        if (mBox) mBox->DrawCustom(mName, this);
        g->PopClip();
        g->PopTranslate();
    }
    g->PopColor();
}
