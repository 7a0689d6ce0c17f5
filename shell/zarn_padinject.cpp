// The gamepad injection: pad buttons and sticks become the keys bound to their actions.
#include "shell/zarn_padinject.h"

#include <array>
#include <cmath>
#include <vector>

#include "app/zarn_input.h"
#include "platform/os_gamepad.h"
#include "platform/os_keys.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_padnav.h"
#include "ui/zarn_dialogwidgets.h"
#include "ui/zarn_grabbers.h"

// Turns held pad buttons and sticks into key entries and keeps the pad state that the menus read.
// On each pass InjectControllerKeys clears the one-update values, frees swallowed buttons that
// were released and records new presses. Then, unless the pad is switched off or a button is being
// remapped, it works out the menu direction, the look state and finally the keys. Menus answer
// back through gPadSwallowed: a button marked there after one pass is left out of the next.
bool gPadSwallowed[kPadButtonCount] = {};
int gPadDirection = 0;
int gPadRepeat = 0;
int gPadDirectionHeld = 0;
int gPadRepeatFrames = 0;
bool gPadLooking = false;
ZarnPoint gPadLookDirection;
String gInjectedLog;

namespace
{

// The last line written through PadLogOnChange by the injection.
String aLastLog;

ControllerKeyInjector gControllerKeyInjector;

// Per pad: the buttons held at the last poll the injection saw, and those that went down at it.
std::vector<std::array<bool, kPadButtonCount>> gLastDown;
std::vector<std::array<bool, kPadButtonCount>> gJustPressed;

// Compares each button with the previous pass, so a button held over two passes is a press only in
// the first. Run it once per pass: a second call would find gLastDown already updated and wipe out
// the new presses. A newly added pad starts with all buttons up, so a button already held on it
// counts as pressed.
void TrackPresses(Input& input)
{
    // A negative count cast to size_t would ask resize for an enormous vector.
    int pads = input.GetJoystickCount();
    if (pads < 0) pads = 0;
    gLastDown.resize(static_cast<size_t>(pads));
    gJustPressed.resize(static_cast<size_t>(pads));
    for (int pad = 0; pad < pads; pad++)
        for (int b = 0; b < kPadButtonCount; b++)
        {
            bool down = IsJoystickButtonDown(pad, b);
            gJustPressed[pad][b] = down && !gLastDown[pad][b];
            gLastDown[pad][b] = down;
        }
}

// Pad bindings are plain integers registered as settings, so a value such as -1 or 40 has to be
// caught before it indexes gPadSwallowed.
bool ValidPadButton(int b)
{
    return b >= 0 && b < kPadButtonCount;
}

// The direction of a stick: the larger axis wins, equal magnitudes take the horizontal one.
int StickDirection(ZarnPoint p)
{
    // For example (0.7, -0.9) gives 3 and (0.7, 0.7) gives 2; (0.3, 0.5) gives 0, because exactly
    // 0.5 is still inside the dead zone.
    if (std::fabs(p.y) > std::fabs(p.x))
    {
        if (p.y > 0.5f) return 4;
        if (p.y < -0.5f) return 3;
        return 0;
    }
    if (p.x > 0.5f) return 2;
    if (p.x < -0.5f) return 1;
    return 0;
}

// The swallow flag is kept per button index, not per pad, so a button swallowed on one pad is
// hidden on all of them.
bool PadButtonHeld(int pad, int b)
{
    return !gPadSwallowed[b] && IsJoystickButtonDown(pad, b);
}

}  // namespace

bool PadButtonJustPressed(int pad, int button)
{
    if (pad < 0 || button < 0 || button >= kPadButtonCount) return false;
    // The snapshot is empty before the first pass and after a reset, and a pad connected since the
    // last pass has no row yet.
    if (static_cast<size_t>(pad) >= gJustPressed.size()) return false;
    return gJustPressed[pad][button];
}

void SwallowHeldPadButtons()
{
    Input* input = gInputPtr;
    if (!input) return;
    for (int pad = 0; pad < input->GetJoystickCount(); pad++)
        for (int b = 0; b < kPadButtonCount; b++)
            if (IsJoystickButtonDown(pad, b)) gPadSwallowed[b] = true;
}

ControllerKeyInjector& ControllerKeyHook()
{
    return gControllerKeyInjector;
}

void ResetControllerInjection()
{
    for (bool& swallowed : gPadSwallowed) swallowed = false;
    gPadDirection = 0;
    gPadRepeat = 0;
    gPadDirectionHeld = 0;
    gPadRepeatFrames = 0;
    gPadLooking = false;
    gPadLookDirection = ZarnPoint(0.0f, 0.0f);
    gInjectedLog = String("");
    aLastLog = String("");
    gLastDown.clear();
    gJustPressed.clear();
}

void PressKey(char* keys, int code, char const* name)
{
    if (code >= 0 && code < 512) keys[code] = 1;
    if (PadLogEnabled() && gInputPtr)
    {
        gInjectedLog += " ";
        gInjectedLog += name;
        gInjectedLog += "(";
        gInjectedLog += gInputPtr->GetShortKeyName(code);
        gInjectedLog += ")";
    }
}

void PadLogOnChange(String& line, String& lastLog)
{
    bool same =
        line.IsCaseSensitive() ? line.CompareS(lastLog.c()) == 0 : line.CompareI(lastLog.c()) == 0;
    if (same) return;
    // The text is passed as an argument, so a percent sign in it is not read as a format.
    PadLog("%s", line.c());
    lastLog = line;
}

void InjectControllerKeys(char* keys)
{
    gPadDirection = 0;
    gPadRepeat = 0;
    gPadLooking = false;

    MyApp* app = ShellApp();
    if (!app || !gInputPtr) return;
    Input& input = *gInputPtr;

    // This must come before the injection below: once PressKey has written to the record, injected
    // keys could not be told from real ones and would clear the flag.
    for (int k = 0; k < Input_Core::kKeyStateSize; k++)
        if (keys[k])
        {
            app->mPadInUse = false;
            break;
        }

    // A swallowed button is free again once no pad holds it (also with the pad switched off).
    for (int b = 0; b < kPadButtonCount; b++)
    {
        if (!gPadSwallowed[b]) continue;
        bool held = false;
        for (int pad = 0; pad < input.GetJoystickCount() && !held; pad++)
            held = IsJoystickButtonDown(pad, b);
        if (!held) gPadSwallowed[b] = false;
    }

    // Done before the early returns, so that a button pressed while the pad is off or being
    // remapped, and still held afterwards, is not reported late as a new press.
    TrackPresses(input);

    if (!app->mUseController || app->mTouchControls)
    {
        if (PadLogEnabled())
        {
            String line = Sprintf("INJECT skipped: usecontroller=%d touchcontrols=%d",
                                  app->mUseController ? 1 : 0, app->mTouchControls ? 1 : 0);
            PadLogOnChange(line, aLastLog);
        }
        return;
    }
    if (DialogJoystickButtonGrabber::gGrabbingCount > 0)
    {
        if (PadLogEnabled())
        {
            String line("INJECT skipped: a pad button is being remapped");
            PadLogOnChange(line, aLastLog);
        }
        return;
    }

    // The menus' direction and its auto-repeat.
    int d = StickDirection(PadUIStick());
    // Going straight from left to right also counts as a new direction and restarts the repeat
    // counter.
    if (d != 0 && d != gPadDirectionHeld)
    {
        gPadDirection = d;
        gPadRepeat = d;
        gPadRepeatFrames = 0;
    }
    else if (d != 0)
    {
        int n = ++gPadRepeatFrames;
        // The counter is 0 in the update the direction came up, so the repeats fall at 24, 32 and
        // so on to 120, then at 123, 126 and onwards.
        if ((n >= 20 && n <= 120 && n % 8 == 0) || (n >= 121 && n % 3 == 0)) gPadRepeat = d;
    }
    gPadDirectionHeld = d;

    // Looking around: the look button held on some pad (a trigger counts from 0.3 of its
    // travel, swallowed or not).
    int look = app->mPadLook;
    bool looking = false;
    for (int pad = 0; pad < input.GetJoystickCount() && !looking; pad++)
    {
        if (!input.PollJoystick(pad) || !ValidPadButton(look)) continue;
        Input::JoystickData& data = input.GetJoystickData(pad);
        if (PadButtonHeld(pad, look)) looking = true;
        if (look == Input::kButtonLeftTrigger && data.trigger[0] > 0.3f) looking = true;
        if (look == Input::kButtonRightTrigger && data.trigger[1] > 0.3f) looking = true;
    }
    gPadLooking = looking;
    gPadLookDirection = PadUIStick();

    gInjectedLog = String("");
    bool logging = PadLogEnabled();
    struct Action
    {
        char const* name;
        int pad;
        int key;
    };
    Action const actions[8] = {
        {"JUMP", app->mPadJump, app->mKeyJump},
        {"SHOOT", app->mPadShoot, app->mKeyShoot},
        {"ROCKET", app->mPadRocket, app->mKeyRocket},
        {"ROCKETUP", app->mPadRocketUp, app->mKeyRocketUp},
        {"ZOOMIN", app->mPadZoomIn, app->mKeyZoomIn},
        {"ZOOMOUT", app->mPadZoomOut, app->mKeyZoomOut},
        {"MAP", app->mPadMap2, app->mKeyMap},
        {"MENU", app->mPadMenu, app->mKeyMenu},
    };
    for (int pad = 0; pad < input.GetJoystickCount(); pad++)
    {
        if (!input.PollJoystick(pad)) continue;
        if (logging) gInjectedLog += Sprintf(" pad%d:", pad);
        ZarnPoint stick = input.GetJoystickData(pad).stick[0];
        float x = stick.x;
        float y = stick.y;
        // The length is tested here but single axes below: a stick at (0.4, 0.4), length about
        // 0.57, marks the pad in use without pressing a direction key.
        if (std::sqrt(x * x + y * y) > 0.5f) app->mPadInUse = true;
        for (int b = 0; b < kPadButtonCount; b++)
            if (PadButtonHeld(pad, b)) app->mPadInUse = true;

        // Looking holds back only the direction keys; the action buttons below still inject.
        if (!gPadLooking)
        {
            // Up and down need the larger axis, left and right do not: (0.8, -0.6) presses only
            // right, while (0.6, -0.8) presses right and up.
            bool vertical = std::fabs(y) > std::fabs(x);
            if (x < -0.5f || PadButtonHeld(pad, Input::kButtonDPadLeft))
                PressKey(keys, app->mKeyLeft, "LEFT");
            if (x > 0.5f || PadButtonHeld(pad, Input::kButtonDPadRight))
                PressKey(keys, app->mKeyRight, "RIGHT");
            if ((y < -0.5f && vertical) || PadButtonHeld(pad, Input::kButtonDPadUp))
                PressKey(keys, app->mKeyUp, "UP");
            if ((y > 0.5f && vertical) || PadButtonHeld(pad, Input::kButtonDPadDown))
                PressKey(keys, app->mKeyDown, "DOWN");
        }
        for (Action const& action : actions)
            if (ValidPadButton(action.pad) && PadButtonHeld(pad, action.pad))
                PressKey(keys, action.key, action.name);
        if (logging) gInjectedLog += Sprintf(" [stick %.2f,%.2f]", x, y);
    }
    if (logging)
    {
        String line = Sprintf("INJECT%s", gInjectedLog.c());
        PadLogOnChange(line, aLastLog);
    }
}
