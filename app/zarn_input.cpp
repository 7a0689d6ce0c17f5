// Input: keyboard snapshots, key edges and the gamepad records.
#include "app/zarn_input.h"

#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "platform/os_gamepad.h"

// Readers test this for null first: it names an Input only between that object's constructor and
// destructor.
Input* gInputPtr = nullptr;

namespace
{

// The axes and hats of the latest pad poll, shared by every pad and reused.
Array<float>& PollAxes()
{
    static Array<float> aAxes;
    return aAxes;
}

Array<short>& PollHats()
{
    static Array<short> aHats;
    return aHats;
}

}  // namespace

Input::Input()
{
    // The newest Input takes over the pointer, even when an older one is still alive.
    gInputPtr = this;
}

Input::~Input()
{
    // An older Input that dies after a newer one took over must leave the newer one's pointer
    // alone.
    if (gInputPtr == this) gInputPtr = nullptr;
    // Slots whose pad was never asked for may be null, which delete accepts.
    for (int i = 0; i < joysticks.Size(); i++) delete joysticks[i];
    joysticks.Reset();
}

int Input::UpdateCount()
{
    return gAppPtr ? gAppPtr->mUpdateCount : 0;
}

void Input::Go()
{
    // The platform starts before this object joins the list, so its first Update has something to
    // poll. Stop goes the other way round, so no update polls a platform already shut down.
    if (mPlatformInput) Input_Core::Startup();
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(this);
}

void Input::Stop()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Remove(static_cast<Object*>(this));
    if (mPlatformInput) Input_Core::Shutdown();
}

void Input::Multitasking(bool active)
{
    if (mPlatformInput) Input_Core::Multitasking(active);
}

// ---------------------------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------------------------

void Input::Update()
{
    // Flipping first turns the last snapshot into the "before" that KeyPressed compares with, and
    // the older buffer is overwritten. A key that goes down in one update reads 1 against 0 there
    // and 1 against 1 in the next, so its press shows for a single update.
    current = 1 - current;
    if (keyboard)
    {
        char* record = keys[current];
        // Without a platform the buffer must be zeroed, or it would still hold the keys of two
        // updates ago when the injection adds its own.
        if (mPlatformInput)
            Input_Core::PollKeyboard(record);
        else
            std::memset(record, 0, sizeof(keys[current]));
        if (mPlatformInput && gAppPtr && !gAppPtr->IsTouchDevice())
        {
            uint16_t buttons = gAppPtr->mButtonsDown;
            record[Input_Core::kKeyLeftMouse] = (buttons & 1) ? 1 : 0;
            record[Input_Core::kKeyRightMouse] = (buttons & 2) ? 1 : 0;
            record[Input_Core::kKeyMiddleMouse] = (buttons & 4) ? 1 : 0;
        }
        // The hook runs after the mouse buttons are written and before the taken marks are
        // checked, so it can change both kinds of entry, and a release it injects also ends a
        // taken press.
        if (mInject) mInject->InjectKeys(record);
        // A taken press ends with its key's release.
        if (takenCount > 0)
            for (int code = 0; code < Input_Core::kKeyStateSize; code++)
                if (!record[code] && taken[code])
                {
                    taken[code] = 0;
                    takenCount--;
                }
    }
    if (PadLogEnabled())
    {
        static int aUpdates = 0;
        int before = aUpdates++;
        // The test uses the count before the increment, so lines appear at the first, 301st and
        // 601st logged updates, printing updates=1, 301 and 601.
        if (before % 300 == 0)
            PadLog("INPUT heartbeat updates=%d keyboard=%d injecthook=%d joysticks=%d", aUpdates,
                   keyboard ? 1 : 0, mInject ? 1 : 0, GetJoystickCount());
    }
}

bool Input::KeyState(int code)
{
    if (code < 0 || code >= 512)
    {
        gConsole.Out("Input::KeyState() -> Key out of range: %d", code);
        return false;
    }
    return keys[current][code] != 0;
}

bool Input::KeyPressed(int code)
{
    if (code < 0 || code >= 512)
    {
        gConsole.Out("Input::KeyPressed() -> Key out of range: %d", code);
        return false;
    }
    // The press edge: down now, up in the snapshot before, and not yet claimed through TakeKey or
    // TakeHeldKeys.
    return keys[current][code] != 0 && keys[1 - current][code] == 0 && !taken[code];
}

void Input::TakeKey(int code)
{
    // Only a newly set mark is counted, so takenCount stays equal to the number of set entries.
    // Update relies on that to skip its walk at 0. A mark set before any snapshot has seen the key
    // down survives if the next snapshot does see it, and is dropped if the key is already up
    // again.
    if (code >= 0 && code < 512 && !taken[code])
    {
        taken[code] = 1;
        takenCount++;
    }
}

void Input::TakeHeldKeys()
{
    // Polled into a local buffer, so the two snapshots and their edges stay as they are. The
    // current snapshot is consulted as well, which brings in injected keys and mouse buttons that
    // this raw poll does not add.
    char now[Input_Core::kKeyStateSize] = {};
    if (mPlatformInput) Input_Core::PollKeyboard(now);
    for (int code = 0; code < Input_Core::kKeyStateSize; code++)
        if ((now[code] || keys[current][code]) && !taken[code])
        {
            taken[code] = 1;
            takenCount++;
        }
}

void Input::ResetKeyboard()
{
    // With both snapshots zeroed, a key held through the reset counts as newly pressed after the
    // next poll; TakeHeldKeys is what suppresses held keys.
    std::memset(keys, 0, sizeof(keys));
    std::memset(taken, 0, sizeof(taken));
    takenCount = 0;
}

String Input::GetKeyName(int code)
{
    char const* name = Input_Core::GetKeyName(code);
    return String(name ? name : "");
}

String Input::GetShortKeyName(int code)
{
    char const* name = Input_Core::GetShortKeyName(code);
    return String(name ? name : "");
}

// ---------------------------------------------------------------------------------------------
// Gamepads
// ---------------------------------------------------------------------------------------------

int Input::GetJoystickCount()
{
    return mPlatformInput ? Input_Core::GetJoystickCount() : 0;
}

Input::JoystickData& Input::GetJoystickData(int pad)
{
    // Records are separate heap objects, so a reference to one stays good when the pointer array
    // grows. The index is not checked here; PollJoystick checks its pad before coming this way.
    JoystickData*& record = joysticks[pad];
    if (!record) record = new JoystickData;
    return *record;
}

String Input::GetJoystickName(int pad)
{
    if (pad < 0 || pad >= GetJoystickCount()) return String("Invalid Joystick");
    // A pad that could be opened neither way leaves the buffer as it was: empty.
    char buffer[2056] = {};
    Input_Core::GetJoystickName(pad, buffer);
    String name(buffer);
    name.DeleteI("(controller)");
    name.Delete("=");
    // Trimming comes after the deletions because they can expose blanks: "Pad (controller)"
    // becomes "Pad " and then "Pad". The unsigned casts keep bytes of 128 and up, as in UTF-8
    // names, from counting as negative and being trimmed.
    int start = 0;
    int end = name.Len();
    char const* text = name.c();
    while (start < end && static_cast<unsigned char>(text[start]) <= 32) start++;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32) end--;
    return name.GetSubString(start, end - start);
}

bool Input::CalibrateJoystick(int pad)
{
    JoystickData& data = GetJoystickData(pad);
    char map[6] = {};
    data.calibrated = Input_Core::CalibrateJoystick(pad, map[0], map[1], map[2], map[3], map[4],
                                                    map[5], data.buttonMap);
    // The cast gives the same index whether plain char is signed or unsigned on the platform.
    for (int i = 0; i < 6; i++) data.axisMap[i] = static_cast<signed char>(map[i]);
    // Buttons the platform left unmapped get -1; the two triggers are then mapped to their own
    // codes whatever the platform supplied.
    for (int i = data.buttonMap.Size(); i <= kButtonRightTrigger; i++) data.buttonMap[i] = -1;
    data.buttonMap[kButtonLeftTrigger] = kButtonLeftTrigger;
    data.buttonMap[kButtonRightTrigger] = kButtonRightTrigger;
    // Both buffers are sized and cleared, so the poll that follows has an all-up predecessor.
    for (Array<char>& buttons : data.buttons)
    {
        buttons.GuaranteeSize(kButtonCount, false);
        for (int i = 0; i < buttons.Size(); i++) buttons[i] = 0;
    }
    return data.calibrated;
}

bool Input::PollJoystick(int pad)
{
    if (pad < 0 || pad >= GetJoystickCount()) return false;
    JoystickData& data = GetJoystickData(pad);
    int updates = UpdateCount();
    // The first caller in an update does the poll; later ones reuse its record.
    if (data.lastPoll == updates) return true;
    // A calibration that fails leaves the flag false, so the poll in a later update tries again.
    if (!data.calibrated) CalibrateJoystick(pad);
    data.lastPoll = updates;

    // Cleared before every poll, so that a pad never reads what another pad (or the same pad
    // opened another way) left in the shared arrays; a pad the platform could not open reads 0.
    Array<float>& axes = PollAxes();
    Array<short>& hats = PollHats();
    axes.Reset();
    hats.Reset();
    // The parity of the update picks the buffer. The extra + 2 keeps the index valid for a
    // negative count: -3 % 2 is -1, plus 2 is 1, and 1 % 2 is 1.
    Array<char>& buttons = data.buttons[((updates % 2) + 2) % 2];
    Input_Core::PollJoystick(pad, axes, hats, buttons);

    data.stick[0] = ZarnPoint(axes[data.axisMap[0]], axes[data.axisMap[1]]);
    data.stick[1] = ZarnPoint(axes[data.axisMap[2]], axes[data.axisMap[3]]);
    data.trigger[0] = axes[data.axisMap[4]];
    data.trigger[1] = axes[data.axisMap[5]];

    if (hats.Size() > 0)
    {
        // A hat is two signed bytes packed in a short, x first in memory. On a little-endian
        // machine 0xFF01 unpacks to x = 1, y = -1, which is up and right.
        signed char xy[2];
        short packed = hats[0];
        std::memcpy(xy, &packed, sizeof(xy));
        data.hat = IPoint(xy[0], xy[1]);
    }
    else
    {
        // With no hat reported, the D-pad buttons stand in for it. Down and right are tested last,
        // so they win when opposite buttons are both held.
        data.hat = IPoint(0, 0);
        if (buttons[kButtonDPadUp]) data.hat.y = -1;
        if (buttons[kButtonDPadDown]) data.hat.y = 1;
        if (buttons[kButtonDPadLeft]) data.hat.x = -1;
        if (buttons[kButtonDPadRight]) data.hat.x = 1;
    }

    for (int t = 0; t < 2; t++)
    {
        int index = data.buttonMap[kButtonLeftTrigger + t];
        if (index < 0) continue;
        // Overwrites whatever the poll stored for this button. The comparison is strict: 0.95
        // presses it, exactly 0.9 does not.
        buttons[index] = 0;
        if (data.trigger[t] > kTriggerPressed) buttons[index] = 1;
    }
    return true;
}

ZarnPoint Input::GetJoystickDir(int pad, int s)
{
    if (s != 0 && s != 1) return ZarnPoint();
    if (!PollJoystick(pad)) return ZarnPoint();
    return GetJoystickData(pad).stick[s];
}

ZarnPoint Input::GetJoystickHat(int pad)
{
    if (!PollJoystick(pad)) return ZarnPoint();
    IPoint hat = GetJoystickData(pad).hat;
    return ZarnPoint(static_cast<float>(hat.x), static_cast<float>(hat.y));
}

void Input::ResetJoysticks()
{
    int updates = UpdateCount();
    for (int i = 0; i < joysticks.Size(); i++)
    {
        JoystickData* data = joysticks[i];
        if (!data) continue;
        // Stamped as already polled, so callers later in this update get the cleared record; the
        // next update recalibrates and polls afresh.
        data->lastPoll = updates;
        data->stick[0] = data->stick[1] = ZarnPoint();
        data->hat = IPoint();
        data->trigger[0] = data->trigger[1] = 0.0f;
        std::memset(data->axisMap, 0, sizeof(data->axisMap));
        data->buttons[0].Reset();
        data->buttons[1].Reset();
        data->calibrated = false;
    }
}

ZarnPoint GetJoystickDir(int pad)
{
    if (!gInputPtr || !gInputPtr->PollJoystick(pad)) return ZarnPoint();
    Input::JoystickData& data = gInputPtr->GetJoystickData(pad);
    // The sum is not limited: both sticks and the hat fully right give x = 3.
    return ZarnPoint(data.stick[0].x + data.stick[1].x + static_cast<float>(data.hat.x),
                     data.stick[0].y + data.stick[1].y + static_cast<float>(data.hat.y));
}

ZarnPoint GetJoystickDirClampThumbsticks(int pad, ZarnPoint scale)
{
    if (!gInputPtr || !gInputPtr->PollJoystick(pad)) return ZarnPoint();
    Input::JoystickData& data = gInputPtr->GetJoystickData(pad);
    // Only the sticks are scaled. With scale.x = 0.5, both sticks and the hat fully right give 0.5
    // + 0.5 + 1 = 2.
    return ZarnPoint(
        data.stick[0].x * scale.x + data.stick[1].x * scale.x + static_cast<float>(data.hat.x),
        data.stick[0].y * scale.y + data.stick[1].y * scale.y + static_cast<float>(data.hat.y));
}

String PadButtonName(int button)
{
    static char const* const kNames[] = {
        "CROSS", "CIRCLE", "SQUARE", "TRIANGLE", "SHARE",      "PS",         "OPTIONS",    "L3",
        "R3",    "L1",     "R1",     "D-PAD UP", "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT"};
    if (button < 0) return String("NONE");
    // The table covers 0 to 14, and its order must match the D-pad constants 11 to 14. Codes such
    // as 16 fall through to "BUTTON 16".
    if (button <= 14) return String(kNames[button]);
    if (button == 20) return String("TOUCHPAD");
    if (button == 21) return String("L2");
    if (button == 22) return String("R2");
    return Sprintf("BUTTON %d", button);
}
