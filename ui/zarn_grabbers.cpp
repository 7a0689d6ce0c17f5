// The key and pad-button grabbers and the pad-button queries.
#include "ui/zarn_grabbers.h"

#include "app/zarn_app.h"
#include "app/zarn_input.h"

namespace
{

// Gives 0 or 1 for negative numbers as well, where C++'s remainder can be -1: for -1 it computes
// (-1 + 2) % 2 = 1. The result indexes the pad's two poll buffers.
int Parity(int n)
{
    return ((n % 2) + 2) % 2;
}

// Ends a grab whose grabber is being destroyed before it finished: the completion hears -1.
void EndUnfinished(CPU* grabber)
{
    // An empty completion means there is nothing to tell; DetachGrabber clears it to silence a
    // grab it kills.
    if (!grabber->mThrottleDone) return;
    // The object is already being destroyed, so the release must not kill it a second time.
    grabber->mKillOnRelease = false;
    grabber->ThrottleRelease(-1);
}

}  // namespace

// The dialog rows accept none of these results as a binding, so a touch works there as a way to
// leave the grab with the old value kept.
int GrabResultOfTouch()
{
    int button = gAppPtr ? gAppPtr->mTouchButton : -1;
    if (button == 1) return 513;
    if (button == 0) return 514;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// KeyGrabber
// ---------------------------------------------------------------------------------------------

KeyGrabber::KeyGrabber() = default;

KeyGrabber::~KeyGrabber()
{
    EndUnfinished(this);
}

void KeyGrabber::Go(CPUCallback done)
{
    if (gAppPtr) gAppPtr->AddCPU(this);
    Throttle(std::move(done), IsHeapOwned(), true);
}

// Works in two phases: it first waits for an update in which no key is reported, then takes the
// first key of a later update. This keeps the Return that started the grab from being captured. If
// several keys are down, the lowest code wins.
void KeyGrabber::Update()
{
    if (!mThrottling || !gInputPtr) return;
    if (mWaitingForQuiet)
    {
        for (int k = 0; k < 512; k++)
            if (gInputPtr->KeyPressed(k)) return;
        mWaitingForQuiet = false;
        return;
    }
    for (int k = 0; k < 512; k++)
        if (gInputPtr->KeyPressed(k))
        {
            ThrottleRelease(k);
            // The release may end the grabber, so nothing of it is used afterwards.
            return;
        }
}

void KeyGrabber::TouchStart(int tx, int ty)
{
    if (mThrottling) ThrottleRelease(GrabResultOfTouch());
}

// ---------------------------------------------------------------------------------------------
// JoyButtonGrabber
// ---------------------------------------------------------------------------------------------

JoyButtonGrabber::JoyButtonGrabber() = default;

JoyButtonGrabber::~JoyButtonGrabber()
{
    EndUnfinished(this);
}

void JoyButtonGrabber::Go(CPUCallback done)
{
    if (gAppPtr) gAppPtr->AddCPU(this);
    Throttle(std::move(done), IsHeapOwned(), false);
    if (gAppPtr && gAppPtr->IsTouchDevice() && mThrottling) ThrottleRelease(-1);
}

// Needs gInputPtr to be set, which Update checks first.
int JoyButtonGrabber::NewPress(int pad)
{
    // The grabber polls the pad itself, so that its press edges exist even when nothing else
    // reads the pads (a poll happens at most once per update however many callers ask).
    gInputPtr->PollJoystick(pad);
    int buttons = gInputPtr->GetJoystickButtonCount(pad);
    for (int b = 0; b < buttons; b++)
        if (IsJoystickButtonPressed(pad, b)) return b;
    return -1;
}

// Waits for an update without new presses, captures a press, then waits for such an update again
// before releasing. If button 3 goes down, it is captured at once and reported on the next update
// without a new press, even while it is still held.
void JoyButtonGrabber::Update()
{
    if (!mThrottling || !gInputPtr) return;
    int n = gInputPtr->GetJoystickCount();
    if (mWaitingForQuiet)
    {
        bool any = false;
        // The loop does not stop at the first press, so every pad is polled on each update and its
        // press edges stay current.
        for (int pad = 0; n >= 1 && pad < gInputPtr->GetJoystickCount(); pad++)
            any |= NewPress(pad) >= 0;
        if (any) return;
        mWaitingForQuiet = false;
        // The value -1 marks the first wait, before anything was captured; only the second wait
        // ends the grab.
        if (mCaptured != -1) ThrottleRelease(mCaptured);
        return;
    }
    if (n == 0) return;
    // Every pad with a new press takes the captured button in turn, so the highest such pad
    // wins.
    for (int pad = 0; pad < gInputPtr->GetJoystickCount(); pad++)
    {
        int b = NewPress(pad);
        if (b < 0) continue;
        mCaptured = b;
        mWaitingForQuiet = true;
    }
}

void JoyButtonGrabber::TouchStart(int tx, int ty)
{
    if (mThrottling) ThrottleRelease(GrabResultOfTouch());
}

// ---------------------------------------------------------------------------------------------
// Pad-button queries
// ---------------------------------------------------------------------------------------------

bool IsJoystickButtonDown(int pad, int button)
{
    if (!gInputPtr || !gInputPtr->PollJoystick(pad)) return false;
    if (button < 0) return false;
    Input::JoystickData& data = gInputPtr->GetJoystickData(pad);
    if (button >= data.buttonMap.Size()) return false;
    // The map turns the button index into a slot in the poll buffers, negative when unmapped. With
    // button 2 mapped to slot 5 and lastPoll at 7, the state is read from buttons[1], slot 5.
    int state = data.buttonMap.Element(button);
    if (state < 0) return false;
    Array<char>& buffer = data.buttons[Parity(data.lastPoll)];
    if (state >= buffer.Size()) return false;
    return buffer.Element(state) != 0;
}

bool IsJoystickButtonPressed(int pad, int button)
{
    if (pad < 0 || button < 0 || !gInputPtr) return false;
    if (pad >= gInputPtr->GetJoystickCount()) return false;
    Input::JoystickData& data = gInputPtr->GetJoystickData(pad);
    if (button >= data.buttons[0].Size()) return false;
    // This call also polls the pad and checks the mapping, so lastPoll and the slot must be read
    // after it.
    if (!IsJoystickButtonDown(pad, button)) return false;
    int state = data.buttonMap.Element(button);
    int c = Parity(data.lastPoll);
    Array<char>& now = data.buttons[c];
    Array<char>& before = data.buttons[1 - c];
    // A previous buffer too short for the slot counts as not held, so the button can still
    // register as a new press.
    char was = state < before.Size() ? before.Element(state) : 0;
    // The current state is known to be non-zero here, so the comparison is true exactly when the
    // button was up at the previous poll.
    return (now.Element(state) != 0) != (was != 0);
}
