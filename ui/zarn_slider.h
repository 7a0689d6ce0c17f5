// Slider: the engine's horizontal value slider, a track with a thumb Button dragged along it.
//
// The thumb's position along the track is the normalised value (0 at the left end, 1 at the
// right); the value written into the value cell is minimum + (maximum - minimum) * normalised,
// snapped to the step when one is set (NaN: no snapping; halves go away from zero). The
// normalised value itself is never snapped, so the thumb follows the finger smoothly while the
// value moves in steps. Changes by dragging or ChangeValue call the change callback and notify
// the notify target with the Slider; a release of the thumb calls the release callback.
//
// A new Slider is neither updated nor drawn until its owner sets its visible flag.
//
// Main thread only.
#pragma once

#include <cmath>
#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "ui/zarn_button.h"
#include "ui/zarn_xpointer.h"

class Sprite;

class Slider : public CPU
{
public:
    Slider();
    ~Slider() override;

    void Draw() override;
    void Notify(void* sender) override;
    String WhoAreYou() override { return String("SLIDER"); }
    void DrawOverlay() override;
    void DrawToolTip() override;

    // Normalised value = (value - minimum) / (maximum - minimum), not clamped; then the value
    // procedure. An empty range (maximum equal to minimum) puts the thumb at the left end.
    void SetValue(float value);
    // The value procedure with the current normalised value.
    void SetValue();
    // Normalised value = n, not clamped; then the value procedure.
    void SetInternalValue(float n);
    void SetBorder(float border);
    // Adds to the normalised value, clamped to 0..1; value procedure; change callback; notify.
    void ChangeValue(float delta);
    // Origin at the point, the given width, the track sprite's height (10 without one).
    void Size(ZarnPoint at, float width);
    // Copies another Slider's settings (not the step, the value cell or three of the callbacks).
    void Copy(Slider* other);

    // The value the normalised value n gives: minimum + (maximum - minimum) * n, snapped.
    float ValueAt(float n) const;

    float mBorder = 0.0f;
    Button mThumb;
    float mNormalized = 0.0f;
    XPointer<float> mValue;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    float mStep = NAN;
    Sprite* mTrackSprite = nullptr;
    ZarnPoint mGrabOffset;
    bool mTelescoped = false;
    bool mColorMode = false;
    Color mTrackColor;
    Color mThumbColor;
    Color mThumbPressedColor;
    std::function<void(void*)> mChangeCallback;
    std::function<void(Slider*)> mReleaseCallback;
    std::function<void(Slider*)> mDrawFunction;
    std::function<void(Slider*)> mToolTipFunction;

private:
    void ValueProcedure();
};

// The value v snapped to the nearest multiple of step, halves going away from zero; v itself
// when the step is NaN or 0 (a zero step has no multiples to snap to).
float SnapToStep(float v, float step);
