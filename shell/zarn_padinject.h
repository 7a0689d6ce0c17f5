// Gamepad-to-key injection: the game, its menus and its recordings read only keys, so a held
// pad button becomes the key bound to its action.
//
// InjectControllerKeys runs once per update as the input service's key-injection hook (after
// the keyboard and mouse entries of the update's 517-entry key record are read, before any CPU
// updates). It sets the entries of the keys bound to the actions whose pad inputs are held, and
// in the same pass produces the pad state the engine-drawn menus read (direction, repeated
// direction, swallowed buttons; zarn_padnav.h), the look state the world reads, the
// application's pad-in-use flag and one line of the pad log (QJT_PADLOG) per change.
//
// Pad directions: 0 none, 1 left, 2 right, 3 up, 4 down. A held direction repeats 24 updates
// after it came up, then every 8 updates up to 120, then every 3.
//
// Main thread only.
#pragma once

#include "app/zarn_app_links.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

// Pad button indices 0 to 22 (the triggers are 21 and 22).
constexpr int kPadButtonCount = 23;

// A menu has taken the current press of the button: it injects nothing and does not count for
// the pad-in-use flag until it has been released on every pad.
extern bool gPadSwallowed[kPadButtonCount];
// The stick direction that came up in this update.
extern int gPadDirection;
// The same, also set at every auto-repeat of a held direction.
extern int gPadRepeat;
// The direction of the previous update and the updates counted since it came up.
extern int gPadDirectionHeld;
extern int gPadRepeatFrames;
// The look button is held on some pad, and the combined stick direction of this update.
extern bool gPadLooking;
extern ZarnPoint gPadLookDirection;
// The pad-log line being built in this update.
extern String gInjectedLog;

// The hook: keys is this update's 517-entry key record (non-zero = down); entries are only set.
void InjectControllerKeys(char* keys);
// Sets the record's entry for a key code 0-511 (other codes, mouse buttons included, inject
// nothing); with the pad log on, appends " NAME(SHORTKEYNAME)" to gInjectedLog.
void PressKey(char* keys, int code, char const* name);
// Writes the line to the pad log only when it differs from lastLog (exactly when the line is
// case-sensitive, else ignoring the case of A-Z), then keeps it in lastLog.
void PadLogOnChange(String& line, String& lastLog);
// Whether the button (0-22) of the pad went down at this update's poll, as the injection saw
// it. The injection looks at every poll of every update (it runs first in each update, and a
// pad is polled at most once per update count), so a press shows here exactly once, whoever
// polled first; the menus ask this rather than comparing the latest two polls themselves,
// which a poll made later in the same update (the CPU tree runs under the next update count)
// would already have moved on.
bool PadButtonJustPressed(int pad, int button);
// Every pad button held now is swallowed until released (a screen handed over to the next one
// on its press).
void SwallowHeldPadButtons();
// Forgets the pad state of this file (directions, repeat, swallowed buttons, look, the last
// log line): at start-up and between tests.
void ResetControllerInjection();

// The input service's injection hook that runs InjectControllerKeys.
class ControllerKeyInjector : public AppKeyInjectLink
{
public:
    void InjectKeys(char* keys) override { InjectControllerKeys(keys); }
};
// The one hook the application installs at the end of its start-up.
ControllerKeyInjector& ControllerKeyHook();
