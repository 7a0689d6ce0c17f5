// Joypad: the engine's virtual analogue stick.
//
// A circular touch area (its drawing origin and touch coordinates are relative to its centre)
// that turns the touch position into a direction (length 0..1, full at the radius) and an angle
// (degrees in [0, 360), 0 up, 90 right). It can instead be driven by four keys, a gamepad stick
// or the mouse around a fixed centre (the first-person mouse binding); a bound stick reads as a
// direction of length 1 (or 0). The owner reads the direction, the angle, held and changed
// every update (and clears changed). A touch or key that lets go releases the stick: the
// direction goes back to (0, 0) and the angle stays.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_point.h"

class Sprite;

class Joypad : public CPU
{
public:
    // Bits of mBindings.
    static constexpr int kKeyboard = 1;
    static constexpr int kJoystick = 2;
    static constexpr int kFPSMouse = 4;

    Joypad();

    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;

    // Centre, radius and sprite.
    void Go(ZarnPoint centre, float radius, Sprite* sprite);
    // The radius is the larger half of the sprite's size.
    void Go(ZarnPoint centre, Sprite* sprite);
    // Key codes of up, down, left and right; ignored on touch devices. The stick then neither
    // draws nor takes touches.
    void BindToKeyboard(int up, int down, int left, int right);
    // Pad index and stick index (0 or 1); ignored on touch devices.
    void BindToJoystick(int pad, int stick);
    // The whole page drives the stick around the given page point; ignored on touch devices.
    void BindToFPSMouse(ZarnPoint centre);

    Sprite* mSprite = nullptr;
    ZarnPoint mDirection;
    float mAngle = 0.0f;
    float mRotationOffset = 0.0f;
    bool mHeld = false;
    bool mRightButton = false;
    bool mChanged = false;
    bool mAbsoluteRotation = false;
    int mBindings = 0;
    int mUp = -1;
    int mDown = -1;
    int mLeft = -1;
    int mRight = -1;
    int mJoystick = -1;
    int mStick = -1;
    ZarnPoint mCentreOffset;
    IPoint mLastTouch;
    float mRadius = 0.0f;
    bool mFloatingCentre = false;
    ZarnPoint mAnchor;

private:
    // The direction (and, unless it is zero, the angle) from a point relative to the centre.
    void DirectionFrom(int x, int y, bool keepDrawnRotation);
};

// Degrees of a direction: 0 up, growing clockwise, in [0, 360).
float JoypadAngle(ZarnPoint direction);
