// Input: the application's keyboard and gamepad service, reached through gInputPtr.
//
// Once per application update (as a background object) it takes a snapshot of the keyboard from
// the platform, adds the mouse buttons as key codes 512 (left), 513 (right) and 514 (middle),
// lets an installed hook rewrite the snapshot, and keeps the snapshot of the update before, so
// that KeyPressed can tell the press edge. Gamepads get one record per pad index with calibrated
// sticks, triggers, direction and the buttons of the two latest polls, polled from the platform
// at most once per update however many callers ask.
//
// Main thread only.
#pragma once

#include "app/zarn_app_links.h"
#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "app/zarn_pad_names.h"
#include "engine/zarn_string.h"
#include "platform/os_keys.h"

class Input : public CPU
{
public:
    // One pad's record.
    struct JoystickData
    {
        int lastPoll = -9999;
        ZarnPoint stick[2];
        IPoint hat;
        Array<char> buttons[2];
        float trigger[2] = {0.0f, 0.0f};
        signed char axisMap[6] = {0, 0, 0, 0, 0, 0};
        Array<char> buttonMap;
        bool calibrated = false;
    };

    // Logical gamepad buttons.
    static constexpr int kButtonDPadUp = 11;
    static constexpr int kButtonDPadDown = 12;
    static constexpr int kButtonDPadLeft = 13;
    static constexpr int kButtonDPadRight = 14;
    static constexpr int kButtonLeftTrigger = 21;
    static constexpr int kButtonRightTrigger = 22;
    static constexpr int kButtonCount = 23;
    // A trigger above this reads as its button pressed.
    static constexpr float kTriggerPressed = 0.9f;

    Input();
    ~Input() override;

    // Starts the platform input and joins the application's background objects.
    void Go();
    // Leaves the background objects and stops the platform input.
    void Stop();
    void Update() override;
    void Multitasking(bool active) override;

    // Codes 0 to 511: down in this update's snapshot. Other codes are reported on the console
    // and read as up.
    bool KeyState(int code);
    // Codes 0 to 511: down in this update's snapshot and up in the one before, and not taken.
    bool KeyPressed(int code);
    // The current press of the key (0 to 511) has been acted on: KeyPressed no longer reports
    // it, to this reader or another, until a snapshot sees the key up. A screen that acts on a
    // key from its event takes it, so that the screen after it does not act on the same press
    // again from the snapshot (a key is seen both as an event and in the snapshots).
    void TakeKey(int code);
    // Every key down now (as the platform reports it at this moment) is taken.
    void TakeHeldKeys();
    void ResetKeyboard();
    String GetKeyName(int code);
    String GetShortKeyName(int code);

    int GetJoystickCount();
    String GetJoystickName(int pad);
    bool PollJoystick(int pad);
    bool CalibrateJoystick(int pad);
    int GetJoystickButtonCount(int pad) { return kButtonCount; }
    ZarnPoint GetJoystickDir(int pad, int s);
    ZarnPoint GetJoystickHat(int pad);
    void ResetJoysticks();
    // The record of a pad index (created when missing).
    JoystickData& GetJoystickData(int pad);
    bool HasAccelerometer() { return false; }
    Vector PollAccelerometer() { return Vector(0, 0, 0); }

    // Reads the platform's keyboard, mouse buttons and pads. Off in a run without a display: the
    // platform's input is never started, no pad is there, and the key states are only what the
    // key injection sets.
    void SetPlatformInput(bool on) { mPlatformInput = on; }
    bool HasPlatformInput() const { return mPlatformInput; }

    // --- State (in the order of the service's fields) ---
    bool keyboard = true;
    char keys[2][Input_Core::kKeyStateSize] = {};
    // The keys whose current press was taken (TakeKey).
    char taken[Input_Core::kKeyStateSize] = {};
    // How many entries of taken are set: an update with none taken (nearly every one) has no
    // press to end.
    int takenCount = 0;
    int current = 0;
    Array<JoystickData*> joysticks;

    // The key injection run after every keyboard poll, or null for none.
    void SetKeyInjectLink(AppKeyInjectLink* link) { mInject = link; }
    AppKeyInjectLink* GetKeyInjectLink() const { return mInject; }

private:
    int UpdateCount();

    AppKeyInjectLink* mInject = nullptr;
    bool mPlatformInput = true;
};

// The input service, or null.
extern Input* gInputPtr;

// Left stick + right stick + hat of the pad after polling; (0, 0) when the poll fails.
ZarnPoint GetJoystickDir(int pad);
// Left stick x scale + right stick x scale + hat, component by component.
ZarnPoint GetJoystickDirClampThumbsticks(int pad, ZarnPoint scale);

// The application's link to its input service.
class InputServiceLink : public AppInputLink
{
public:
    explicit InputServiceLink(Input& input) : mInput(input) {}
    void Go() override { mInput.Go(); }
    void Stop() override { mInput.Stop(); }
    void Multitasking(bool active) override { mInput.Multitasking(active); }

private:
    Input& mInput;
};
