// SwipePages: page flips and easing. TextGroup: wrapping and measuring.
#include "ui/zarn_swipepages.h"

#include <algorithm>

#include "graphics/zarn_font.h"

// Turns drags into a target offset that ScrollTo can also set; Core_Update then moves the scroll
// offset towards it step by step through SetPos. The touch handlers pass on to CPU's versions
// directly, not to SwipeBox's. TextGroup stands apart: Add and AddSpace store measured blocks and
// set mDirty, and Rehup turns them into the totals.
ZarnPoint SwipePages::PageSize() const
{
    return ZarnPoint(mPageWidth == 0.0f ? w : mPageWidth, mPageHeight == 0.0f ? h : mPageHeight);
}

void SwipePages::ScrollTo(int column, int row)
{
    ZarnPoint page = PageSize();
    mTarget = Clamped(page.x * static_cast<float>(column), page.y * static_cast<float>(row));
}

void SwipePages::Core_TouchStart(int tx, int ty)
{
    mLastTouch = ZarnPoint(static_cast<float>(tx), static_cast<float>(ty));
    mTouching = true;
    CPU::Core_TouchStart(tx, ty);
}

void SwipePages::Core_TouchMove(int tx, int ty)
{
    if (mTouching)
    {
        ZarnPoint d = mLastTouch - ZarnPoint(static_cast<float>(tx), static_cast<float>(ty));
        // Compares squared lengths: a move of (1, 1) gives 2 and waits, (2, 0) gives 4 and flips.
        // A diagonal move flips both axes.
        if (d.x * d.x + d.y * d.y > 3.0f)
        {
            ZarnPoint page = PageSize();
            if (d.x > 0.0f) mTarget.x += page.x;
            if (d.x < 0.0f) mTarget.x -= page.x;
            if (d.y > 0.0f) mTarget.y += page.y;
            if (d.y < 0.0f) mTarget.y -= page.y;
            mTarget = Clamped(mTarget.x, mTarget.y);
            mTouching = false;
        }
    }
    CPU::Core_TouchMove(tx, ty);
}

void SwipePages::Core_TouchEnd(int tx, int ty)
{
    mTouching = false;
    CPU::Core_TouchEnd(tx, ty);
}

void SwipePages::Core_Update()
{
    CPU::Core_Update();
    ZarnPoint d = mTarget - mScroll;
    if (d.x == 0.0f && d.y == 0.0f) return;
    // From 100 units away the steps are 15, then 12.75; taking the last unit whole lets the zero
    // test above end the easing.
    ZarnPoint step(std::abs(d.x) > 1.0f ? d.x * 0.15f : d.x,
                   std::abs(d.y) > 1.0f ? d.y * 0.15f : d.y);
    SetPos(mScroll.x + step.x, mScroll.y + step.y);
}

// ---------------------------------------------------------------------------------------------

void TextGroup::Add(Font& font, String text, Color color)
{
    SmartPointer<TG> block(new TG);
    block->mFont = &font;
    block->mText = font.WrapEX(text, mWidth);
    block->mColor = color;
    int saved = font.mJustification;
    block->mBounds = font.GetBoundingRectEX(block->mText, 0.0f, 0.0f, 1);
    font.mJustification = saved;
    mItems.Add(block);
    mDirty = true;
}

void TextGroup::AddSpace(float height)
{
    SmartPointer<TG> block(new TG);
    block->mText = "";
    block->mBounds = ZarnRect(0.0f, 0.0f, 0.0f, height);
    mItems.Add(block);
    mDirty = true;
}

void TextGroup::Rehup()
{
    mHeight = 0.0f;
    // Add wraps to mWidth, so text added after this wraps to the widest block unless the owner
    // sets the width again.
    mWidth = 0.0f;
    for (int i = 0; i < mItems.GetCount(); i++)
    {
        ZarnRect const& r = mItems[i]->mBounds;
        mHeight += r.h;
        mWidth = std::max(mWidth, r.w);
    }
    mDirty = false;
}
