// SwipeBox: clamping, scrolling by drag, fling and wheel, and the clipped layered drawing.
#include "ui/zarn_swipebox.h"

#include "app/zarn_app.h"
#include "platform/os_core.h"
#include "ui/internal/zarn_ui_graphics.h"

SwipeBox::SwipeBox()
{
    // A touch has to travel more than 5 units before it scrolls, which leaves room for an unsteady
    // tap; elsewhere any real movement is enough.
    mSwipeStartDistance = OS_Core::IsTouchDevice() ? 5.0f : 0.0f;
    mID = 6;
    mCPUFlags |= kClip;
    SetCursor(4);
}

// ---------------------------------------------------------------------------------------------
// Scroll offset
// ---------------------------------------------------------------------------------------------

ZarnPoint SwipeBox::Clamped(float px, float py) const
{
    ZarnPoint p(px, py);
    // A box wider than its content pins the offset to 0. Otherwise the range is 0 to content minus
    // box: with w 100 and content 300, a request for 250 becomes 200.
    if (w > mContentWidth)
        p.x = 0.0f;
    else if (p.x < 0.0f)
        p.x = 0.0f;
    else if (p.x > mContentWidth - w)
        p.x = mContentWidth - w;
    if (h > mContentHeight)
        p.y = 0.0f;
    else if (p.y < 0.0f)
        p.y = 0.0f;
    else if (p.y > mContentHeight - h)
        p.y = mContentHeight - h;
    return p;
}

void SwipeBox::Clamp()
{
    mScroll = Clamped(mScroll.x, mScroll.y);
}

void SwipeBox::SetPos(float px, float py)
{
    ZarnPoint fresh = Clamped(px, py);
    // The change is taken after clamping, so children move only as far as the offset really did.
    // From 180, a request for 250 stops at 200 and shifts them by 20, not 70.
    ZarnPoint change = fresh - mScroll;
    mScroll = fresh;
    if (!mChildren) return;
    for (int i = 0; i < mChildren->GetCount(); i++)
    {
        CPU* child = mChildren->GetCPU(i);
        child->x -= change.x;
        child->y -= change.y;
    }
}

void SwipeBox::SwipeAreaResized()
{
    int cursor = 0;
    // The bits are rebuilt from zero on each call, which is why adding the vertical bit works like
    // an OR.
    mScrollAxes = 0;
    if (mContentWidth > w)
    {
        mScrollAxes = kScrollsHorizontally;
        cursor = 4;
    }
    if (mContentHeight > h)
    {
        mScrollAxes += kScrollsVertically;
        cursor = 4;
    }
    SetCursor(cursor);
    // Clamps the old offset to the new size and shifts the children with it. If content shrinks
    // from 300 to 250 in a box of 100, an offset of 200 becomes 150 and the children move right by
    // 50.
    SetPos(mScroll.x, mScroll.y);
}

ZarnRect SwipeBox::GetVisibleArea()
{
    return ZarnRect(mScroll.x, mScroll.y, w, h);
}

ZarnPoint SwipeBox::ConvertVisibleToWorld(float px, float py)
{
    return ZarnPoint(px, py) + mScroll;
}

ZarnPoint SwipeBox::ConvertWorldToVisible(float px, float py)
{
    return ZarnPoint(px, py) - mScroll;
}

void SwipeBox::GuaranteeVisible(float px, float py)
{
    if (GetVisibleArea().ContainsPoint(px, py)) return;
    // An axis on which the point is already inside keeps its offset. With offset 0 and w 100, a
    // point at 130 gives 30, which puts it on the right edge.
    ZarnPoint to = mScroll;
    if (px < mScroll.x)
        to.x = px;
    else if (px > mScroll.x + w)
        to.x = mScroll.x + (px - (mScroll.x + w));
    if (py < mScroll.y)
        to.y = py;
    else if (py > mScroll.y + h)
        to.y = mScroll.y + (py - (mScroll.y + h));
    SetPos(to.x, to.y);
}

// ---------------------------------------------------------------------------------------------
// Updates, touches and the wheel
// ---------------------------------------------------------------------------------------------

void SwipeBox::Core_Update()
{
    CPU::Core_Update();
    // The axis factors apply on every update, so 0 locks an axis, while a fraction compounds with
    // the friction below.
    mVelocity *= mVelocityAxisFactors;
    // Dragging scrolls here too, as a touch move only sets the velocity. At friction 0.95 a
    // velocity of 10 moves the box by 10, then 9.5, then 9.025.
    if (mVelocity.x != 0.0f || mVelocity.y != 0.0f)
        SetPos(mScroll.x + mVelocity.x, mScroll.y + mVelocity.y);
    mVelocity.x *= mFriction;
    mVelocity.y *= mFriction;
}

void SwipeBox::Core_TouchStart(int tx, int ty)
{
    mSwiping = false;
    mLastTouch = ZarnPoint(static_cast<float>(tx), static_cast<float>(ty));
    mTouching = true;
    CPU::Core_TouchStart(tx, ty);
}

void SwipeBox::Core_TouchMove(int tx, int ty)
{
    if (gAppPtr) gAppPtr->mIgnoreNextTouchEnd = false;
    ZarnPoint p(static_cast<float>(tx), static_cast<float>(ty));
    // Only a touch that began on the box scrolls it: a pointer merely moving over the box (the
    // desktop's hover moves) leaves the velocity alone.
    if (mTouching)
    {
        if (!mSwiping)
        {
            ZarnPoint d = mLastTouch - p;
            // mLastTouch still holds the starting point, so small moves add up. At distance 5 a
            // total of (3, 4) is 25 and not yet a swipe, while (6, 0) is 36 and starts one. The
            // early return also keeps such moves from the base class.
            if (d.x * d.x + d.y * d.y <= mSwipeStartDistance * mSwipeStartDistance) return;
            mSwiping = true;
        }
        // Old minus new makes the content follow the finger: moving 10 to the left gives +10 and
        // raises the offset.
        mVelocity = (mLastTouch - p) * mVelocityScale;
        if (mInvert) mVelocity = -mVelocity;
        mLastTouch = p;
    }
    CPU::Core_TouchMove(tx, ty);
}

void SwipeBox::Core_TouchEnd(int tx, int ty)
{
    // The velocity is left alone, so the fling glides on; mSwiping also keeps its value until the
    // next touch starts.
    mTouching = false;
    CPU::Core_TouchEnd(tx, ty);
}

void SwipeBox::Spin(int n)
{
    // Only the sign of n counts, so 3 scrolls as far as 1. A positive n lowers the offset: at the
    // default step, y goes from 100 to 75.
    float s = n > 0 ? 1.0f : (n < 0 ? -1.0f : 0.0f);
    SetPos(mScroll.x - mSpinFactors.x * s * mSpinStep, mScroll.y - s * mSpinFactors.y * mSpinStep);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void SwipeBox::Core_DrawUnder()
{
    Graphics* g = UIGraphics();
    if (!g) return;
    g->Translate(mDrawOffset.x, mDrawOffset.y);
    DrawUnder();
    g->Translate(-mDrawOffset.x, -mDrawOffset.y);
}

void SwipeBox::Core_Draw()
{
    if (!IsVisible()) return;
    Graphics* g = UIGraphics();
    if (!g) return;
    bool clip = (mCPUFlags & kClip) != 0;
    // The frozen clip keeps whatever the box and its children draw inside the box, however they
    // clip themselves.
    if (clip) g->FreezeClip(x, y, w, h);
    g->PushTranslate();
    if (IsCentered())
        g->Translate(x + w * 0.5f, y + h * 0.5f);
    else
        g->Translate(x, y);
    g->PushTranslate();
    Core_DrawUnder();
    // The box's own Draw works in content coordinates, so the scroll offset is subtracted for it.
    g->Translate(mDrawOffset.x - mScroll.x, mDrawOffset.y - mScroll.y);
    SetCurrentCPU(this);
    Draw();
    // Children already had the offset taken from their origins by SetPos, so it is added back
    // here. With offset 50, a child at content x 150 holds 100; without this line it would appear
    // at 50.
    g->Translate(mScroll.x, mScroll.y);
    if (mChildren) mChildren->Draw();
    g->Translate(-mDrawOffset.x - mScroll.x, -mDrawOffset.y - mScroll.y);
    // Set again because the children were drawn in between.
    SetCurrentCPU(this);
    DrawOverlay();
    // The clip is lifted before DrawOver, so the frozen clip does not hold the over layer. The pop
    // after it returns to the box's origin, without the scroll offset.
    if (clip) g->UnfreezeClip();
    g->PopTranslate();
    g->Translate(mDrawOffset.x, mDrawOffset.y);
    DrawOver();
    g->Translate(-mDrawOffset.x, -mDrawOffset.y);
    g->PopTranslate();
}
