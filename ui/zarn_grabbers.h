// Key and pad-button grabbers: CPUs that wait for the next key or gamepad button and end with
// its code, and the two pad-button queries the menus and the gamepad injection read.
//
// Key codes (a binding for the keyboard or mouse): 0 to 511 are keyboard keys numbered as SDL
// scancodes, 512 the left, 513 the right and 514 the middle mouse button, -1 no key.
// Pad button indices (a binding for a gamepad): 0 to 20 are SDL's gamepad buttons in SDL's
// order, 21 and 22 the left and right trigger pulled beyond 0.9; a negative index is no button.
//
// A grabber is made on the heap (Object::operator new) and started with Go: it becomes the
// application's last child, covers the page, takes every touch and ends itself through
// CPU::ThrottleRelease with its result; the completion function reads the result from the CPU's
// throttle result. A touch ends a grab with 513 (right button), 514 (middle button) or -1 (left
// button or a finger). A grabber that goes away before its grab ended (killed and deleted by
// someone else) reports -1, "nothing chosen", so a completion never takes a vanished grab for a
// real key or button 0.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"

class KeyGrabber : public CPU
{
public:
    KeyGrabber();
    ~KeyGrabber() override;

    void Update() override;
    void TouchStart(int x, int y) override;

    // Adds the grabber to the application and arms it; done is called with the grabber for a
    // non-zero result.
    void Go(CPUCallback done);

    bool mWaitingForQuiet = true;
};

class JoyButtonGrabber : public CPU
{
public:
    JoyButtonGrabber();
    ~JoyButtonGrabber() override;

    void Update() override;
    void TouchStart(int x, int y) override;

    // As KeyGrabber::Go, but done is called for every result, 0 included; on a touch device the
    // grab ends at once with -1.
    void Go(CPUCallback done);

    bool mWaitingForQuiet = true;
    int mCaptured = -1;

private:
    // The pad's lowest newly pressed button, or -1.
    int NewPress(int pad);
};

// Whether the button (0 to 22) is held at the pad's poll of this update. False for a bad pad,
// a bad button or an unmapped one.
bool IsJoystickButtonDown(int pad, int button);
// Whether the button is held now and was not held at the previous poll.
bool IsJoystickButtonPressed(int pad, int button);

// The result of a touch during a grab: 513 right button, 514 middle button, -1 otherwise.
int GrabResultOfTouch();
