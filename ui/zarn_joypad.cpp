// Joypad: touches, the key, pad and mouse bindings, and drawing.
#include "ui/zarn_joypad.h"

#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_sprite.h"

namespace
{

bool TouchDevice()
{
    return gAppPtr && gAppPtr->IsTouchDevice();
}

bool JoypadKeyHeld(int code)
{
    // Codes outside 0..511 read as not held, so a direction left at its default of -1 never counts
    // as pressed.
    return gInputPtr && code >= 0 && code < 512 && gInputPtr->KeyState(code);
}

}  // namespace

float JoypadAngle(ZarnPoint d)
{
    // The swapped arguments and the minus on y put 0 at up and make angles grow clockwise while y
    // grows downwards. Right (1, 0) gives 90; left (-1, 0) gives -90, which the wrap turns into
    // 270.
    float angle = cr_atan2f(d.x, -d.y) * 180.0f / gMath.mPI;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

Joypad::Joypad()
{
    SetFlag(kCentered, true);
}

void Joypad::Go(ZarnPoint centre, float radius, Sprite* sprite)
{
    Resize(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    mSprite = sprite;
    mRadius = radius;
}

void Joypad::Go(ZarnPoint centre, Sprite* sprite)
{
    int half = sprite ? std::max(sprite->mWidth / 2, sprite->mHeight / 2) : 0;
    Go(centre, static_cast<float>(half), sprite);
}

void Joypad::BindToKeyboard(int up, int down, int left, int right)
{
    if (TouchDevice()) return;
    mUp = up;
    mDown = down;
    mLeft = left;
    mRight = right;
    mBindings |= kKeyboard;
    SetFlag(kVisible, false);
    SetFlag(kTouchable, false);
}

void Joypad::BindToJoystick(int pad, int stick)
{
    if (TouchDevice()) return;
    mBindings |= kJoystick;
    mJoystick = pad;
    mStick = stick;
    SetFlag(kVisible, false);
    SetFlag(kTouchable, false);
}

void Joypad::BindToFPSMouse(ZarnPoint centre)
{
    // Only the call that sets the bit hides the stick and calls Size(); later calls just move the
    // centre. The offset reads x, y, w and h, so it is taken after Size().
    if (!(mBindings & kFPSMouse))
    {
        if (TouchDevice()) return;
        mBindings |= kFPSMouse;
        SetFlag(kVisible, false);
        Size();
    }
    mCentreOffset = centre - ZarnPoint(x + w / 2.0f, y + h / 2.0f);
    // A held stick is recomputed from its last touch, so the direction follows the new centre
    // without waiting for a move.
    if (mHeld) TouchMove(mLastTouch.x, mLastTouch.y);
}

void Joypad::DirectionFrom(int px, int py, bool keepDrawnRotation)
{
    mDirection =
        ZarnPoint(static_cast<float>(px), static_cast<float>(py)) - mAnchor - mCentreOffset;
    if (mDirection.x != 0.0f || mDirection.y != 0.0f)
    {
        // On a press the offset absorbs the jump in angle, so the sprite turns only with later
        // moves. From angle 0 and offset 0, a press at 90 sets the offset to 90 and still draws 0;
        // a move to 120 then draws 30.
        float drawn = mAngle - mRotationOffset;
        mAngle = JoypadAngle(mDirection);
        if (keepDrawnRotation) mRotationOffset = mAngle - drawn;
    }
    float length = std::sqrt(mDirection.x * mDirection.x + mDirection.y * mDirection.y);
    if (length > 0.0f)
    {
        // With radius 60, a touch 30 away gives length 0.5 and one 120 away is capped at 1. A
        // radius of 0 gives full length at any distance.
        float scale = std::min(1.0f, mRadius > 0.0f ? length / mRadius : 1.0f) / length;
        mDirection = ZarnPoint(mDirection.x * scale, mDirection.y * scale);
    }
}

void Joypad::TouchStart(int tx, int ty)
{
    mRightButton = false;
    int button = gAppPtr ? gAppPtr->mTouchButton : -1;
    if (button != -1 && !(mBindings & kFPSMouse)) return;
    mLastTouch = IPoint(tx, ty);
    mAnchor =
        mFloatingCentre ? ZarnPoint(static_cast<float>(tx), static_cast<float>(ty)) : ZarnPoint();
    if (!mHeld) mChanged = true;
    mHeld = true;
    if (button == 1) mRightButton = true;
    DirectionFrom(tx, ty, true);
}

void Joypad::TouchMove(int tx, int ty)
{
    if (!mHeld) return;
    mLastTouch = IPoint(tx, ty);
    DirectionFrom(tx, ty, false);
}

void Joypad::TouchEnd(int tx, int ty)
{
    mLastTouch = IPoint(tx, ty);
    if (mHeld) mChanged = true;
    mHeld = false;
    mRightButton = false;
    mDirection = ZarnPoint();
}

void Joypad::Update()
{
    if (mBindings & kKeyboard)
    {
        bool was = mHeld;
        mHeld = false;
        mDirection = ZarnPoint();
        if (!gAppPtr || !gAppPtr->mKeyboardFocus || gAppPtr->mKeyboardFocus == this)
        {
            struct Key
            {
                int code;
                float dx, dy;
            };
            // Opposite keys cancel to a zero direction, yet the stick still counts as held.
            for (Key k : {Key{mUp, 0, -1}, Key{mDown, 0, 1}, Key{mLeft, -1, 0}, Key{mRight, 1, 0}})
            {
                if (!JoypadKeyHeld(k.code)) continue;
                mDirection += ZarnPoint(k.dx, k.dy);
                mHeld = true;
            }
        }
        if (mHeld != was) mChanged = true;
    }
    // The pad is read after the keys, so with both bound its direction replaces theirs while mHeld
    // stays as the keys left it.
    if ((mBindings & kJoystick) && gInputPtr)
        mDirection = gInputPtr->GetJoystickDir(mJoystick, mStick);
    // An unbound stick stops here and keeps the partial length its touch gave; below, up plus
    // right (1, -1) becomes about (0.71, -0.71).
    if (!mBindings) return;
    float length = std::sqrt(mDirection.x * mDirection.x + mDirection.y * mDirection.y);
    if (length > 0.0f) mDirection = ZarnPoint(mDirection.x / length, mDirection.y / length);
    mAngle = JoypadAngle(mDirection);
}

void Joypad::Draw()
{
    if (!mSprite) return;
    if (mAbsoluteRotation) mRotationOffset = 0.0f;
    mSprite->DrawRotated(0.0f, 0.0f, mAngle - mRotationOffset);
}
