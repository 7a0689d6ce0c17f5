// SwipeBox: the engine's clipping, scrolling container.
//
// The children lie on a content area (mContentWidth by mContentHeight) that may be larger than
// the box; the scroll offset is the top-left corner of the visible window in content
// coordinates. Children keep their origins in visible coordinates: scrolling moves every child by
// the change of the offset, so a child at content position p sits at p minus the offset. The box
// scrolls by dragging (once a touch has moved beyond the swipe start distance), by a fling that
// glides on after the finger lifts (the velocity shrinks by the friction every update), and by
// the mouse wheel once an owner registers it with FocusSpins. Its drawing clips everything to the
// box and adds an under layer and an over layer that do not scroll, and a draw offset with which
// owners slide the whole box sideways.
//
// Base of the dialog panels. Main thread only.
#pragma once

#include <cstdint>

#include "app/zarn_cpu.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class SwipeBox : public CPU
{
public:
    // Bits of mScrollAxes.
    static constexpr uint8_t kScrollsVertically = 1;
    static constexpr uint8_t kScrollsHorizontally = 2;

    SwipeBox();

    void Core_Update() override;
    void Core_Draw() override;
    void Core_TouchStart(int x, int y) override;
    void Core_TouchMove(int x, int y) override;
    void Core_TouchEnd(int x, int y) override;
    void Spin(int n) override;

    virtual void Core_DrawUnder();
    virtual void DrawUnder() {}
    virtual void DrawOver() {}
    // Owners call it after changing the content size.
    virtual void SwipeAreaResized();
    // Sets the scroll offset, clamped to the content, and moves the children by the change.
    virtual void SetPos(float x, float y);

    // Clamps the stored offset without moving the children.
    void Clamp();
    // (scroll x, scroll y, width, height).
    ZarnRect GetVisibleArea();
    ZarnPoint ConvertVisibleToWorld(float x, float y);
    ZarnPoint ConvertWorldToVisible(float x, float y);
    // Scrolls the least amount that brings a content point into view.
    void GuaranteeVisible(float x, float y);
    bool CanScroll() const { return mScrollAxes != 0; }

    bool mSwiping = false;
    float mSwipeStartDistance;
    float mFriction = 0.95f;
    float mContentWidth = 0.0f;
    float mContentHeight = 0.0f;
    ZarnPoint mScroll;
    uint8_t mScrollAxes = 0;
    ZarnPoint mLastTouch;
    ZarnPoint mVelocity;
    bool mTouching = false;
    float mVelocityScale = 1.0f;
    ZarnPoint mVelocityAxisFactors{1.0f, 1.0f};
    ZarnPoint mSpinFactors{0.0f, 1.0f};
    float mSpinStep = 25.0f;
    ZarnPoint mDrawOffset;
    bool mInvert = false;

protected:
    // The offset clamped to the content (0 on an axis where the box is larger than it).
    ZarnPoint Clamped(float x, float y) const;
};
