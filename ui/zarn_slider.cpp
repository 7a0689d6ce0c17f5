// Slider: the value procedure, the thumb's drag and the drawing.
#include "ui/zarn_slider.h"

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_ui_graphics.h"

float SnapToStep(float v, float step)
{
    // Multiples are counted from 0, not from the slider's minimum. With step 0.25, 0.37 gives q =
    // 1.48, floor(1.98) = 1 and so 0.25; a q of -2.5 takes the ceil branch and becomes -3.
    if (std::isnan(step) || step == 0.0f) return v;
    float q = v / step;
    return step * (q > 0.0f ? std::floor(q + 0.5f) : std::ceil(q - 0.5f));
}

Slider::Slider()
{
    mID = 4;
    AddCPU(&mThumb);
    // The thumb reports to this Slider, and Notify turns its press, move and release into a grab
    // offset, a new value and the release callback.
    mThumb.mNotifyTarget = this;
    mThumb.mNotifyOnRelease = true;
    mThumb.mNotifyOnPress = true;
    mThumb.mNotifyOnMove = true;
    mThumb.mNotifyOnDrag = false;
    mThumb.mDoubleTapPress = false;
    mThumb.mReleaseAnywhere = true;
    mThumb.SetCursor(4);
    mCPUFlags &= static_cast<uint16_t>(~kActive);
    FeaturesChanged();
    mCPUFlags &= static_cast<uint16_t>(~kVisible);
    FeaturesChanged();
    // Runs the value procedure once, so the value cell and the thumb's x agree from the start.
    SetValue(0.0f);
}

Slider::~Slider()
{
    // The thumb is a member: it leaves the child list before it is destroyed.
    RemoveCPU(&mThumb);
}

float Slider::ValueAt(float n) const
{
    return SnapToStep(mMinimum + (mMaximum - mMinimum) * n, mStep);
}

void Slider::ValueProcedure()
{
    *mValue = ValueAt(mNormalized);
    // Places the thumb's centre, not its left edge, on the track. With w 200, border 10, thumb
    // width 20 and a normalised value of 0.5, x is 10 + 90 - 10 = 90 and the centre lies at 100.
    // It uses the unsnapped position, so the step does not make the thumb jump.
    mThumb.x = mBorder + (w - 2.0f * mBorder) * mNormalized - mThumb.w * 0.5f;
}

void Slider::SetValue(float value)
{
    float range = mMaximum - mMinimum;
    // An empty range has no position for any value: the thumb rests at the left end instead of
    // dividing by zero.
    mNormalized = (range != 0.0f) ? (value - mMinimum) / range : 0.0f;
    ValueProcedure();
}

void Slider::SetValue()
{
    // For use after a change to the range, step or width: the thumb's fraction is kept and the
    // value recomputed. At 0.5, raising the maximum from 1 to 10 turns 0.5 into 5.
    ValueProcedure();
}

void Slider::SetInternalValue(float n)
{
    mNormalized = n;
    ValueProcedure();
}

void Slider::SetBorder(float border)
{
    mBorder = border;
    ValueProcedure();
}

void Slider::ChangeValue(float delta)
{
    float n = mNormalized + delta;
    mNormalized = n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
    ValueProcedure();
    // The callback and the notification go out even when the clamp left the position unchanged.
    // SetValue, SetInternalValue and SetBorder send neither.
    if (mChangeCallback) mChangeCallback(this);
    if (mNotifyTarget) mNotifyTarget->Notify(this);
}

void Slider::Size(ZarnPoint at, float width)
{
    x = at.x;
    y = at.y;
    w = width;
    if (mTrackSprite)
    {
        h = static_cast<float>(mTrackSprite->mHeight);
    }
    else
    {
        gConsole.Out(
            "Slider::Size(Point thePos, float theWidth) called without setting a sprite first!  "
            "Height of slider unknown!");
        h = 10.0f;
    }
}

void Slider::Notify(void* sender)
{
    if (sender != &mThumb || !gAppPtr) return;
    switch (mThumb.mNotifyEvent)
    {
    case Button::kNotifyPress:
    {
        ZarnPoint touch(static_cast<float>(gAppPtr->mTouchPoint.x),
                        static_cast<float>(gAppPtr->mTouchPoint.y));
        ZarnPoint centre(mThumb.x + mThumb.w / 2.0f, mThumb.y + mThumb.h / 2.0f);
        // Remembers how far from the thumb's centre it was grabbed, so the first move does not
        // jerk the centre under the finger. With the slider at x 100 and the thumb's centre at 50,
        // a touch at 155 stores 5.
        mGrabOffset = touch - ZarnPoint(x, y) - centre;
        break;
    }
    case Button::kNotifyMove:
    {
        float track = w - 2.0f * mBorder;
        // A track without length has no positions: the thumb stays at the left end.
        float n = 0.0f;
        // Undoes the grab offset, the origin and the border. Continuing with offset 5, x 100,
        // border 10 and a track of 180, a touch at 165 gives 50 / 180, which puts the centre at
        // 60: ten units of finger, ten of thumb.
        if (track > 0.0f)
            n = (static_cast<float>(gAppPtr->mTouchPoint.x) - mGrabOffset.x - x - mBorder) / track;
        mNormalized = n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
        ValueProcedure();
        if (mChangeCallback) mChangeCallback(this);
        if (mNotifyTarget) mNotifyTarget->Notify(this);
        break;
    }
    case Button::kNotifyRelease:
        if (mReleaseCallback) mReleaseCallback(this);
        break;
    default: break;
    }
}

void Slider::Draw()
{
    // A draw function replaces both built-in looks, and the colour mode takes precedence over the
    // track sprite.
    if (mDrawFunction)
    {
        mDrawFunction(this);
        return;
    }
    Graphics* g = UIGraphics();
    if (mColorMode)
    {
        if (!g) return;
        g->SetColor(mTrackColor);
        g->FillRect(0.0f, 0.0f, w, h);
        g->SetColor(mThumb.IsPressed() ? mThumbPressedColor : mThumbColor);
        // The colour mode paints the thumb here, inset by 3 on each side, so a 40 by 20 thumb
        // shows as 34 by 14.
        g->FillRect(mThumb.x + 3.0f, mThumb.y + 3.0f, mThumb.w - 6.0f, mThumb.h - 6.0f);
        g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    if (!mTrackSprite) return;
    if (mTelescoped)
        mTrackSprite->DrawTelescopedH(0.0f, 0.0f, w);
    else
        mTrackSprite->Center(w / 2.0f, h / 2.0f);
}

void Slider::DrawOverlay()
{
    if (mToolTipFunction && mThumb.IsPressed() && gAppPtr) gAppPtr->ToolTip(this);
}

void Slider::DrawToolTip()
{
    Graphics* g = UIGraphics();
    if (!g || !mToolTipFunction) return;
    g->PushTranslate();
    // Moves the origin to the thumb's centre, so the tooltip function can draw around (0, 0)
    // wherever the thumb is.
    g->Translate(mThumb.x + mThumb.w / 2.0f, mThumb.y + mThumb.h / 2.0f);
    mToolTipFunction(this);
    g->PopTranslate();
}

void Slider::Copy(Slider* other)
{
    if (!other || other == this) return;
    CPU::Copy(other);
    FeaturesChanged();
    // The qualified call copies only the thumb's CPU part, not what Button adds to it.
    mThumb.CPU::Copy(&other->mThumb);
    mThumb.FeaturesChanged();
    mBorder = other->mBorder;
    mNormalized = other->mNormalized;
    mMinimum = other->mMinimum;
    mMaximum = other->mMaximum;
    mTrackSprite = other->mTrackSprite;
    mGrabOffset = other->mGrabOffset;
    mTelescoped = other->mTelescoped;
    mColorMode = other->mColorMode;
    mTrackColor = other->mTrackColor;
    mThumbColor = other->mThumbColor;
    mThumbPressedColor = other->mThumbPressedColor;
    mChangeCallback = other->mChangeCallback;
    mDrawFunction = other->mDrawFunction;
    // The copied thumb has to report to this Slider, or its drags would not reach this Notify. The
    // value cell is not rewritten by the copy.
    mThumb.mNotifyTarget = this;
}
