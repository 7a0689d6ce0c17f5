// Input_Core's keyboard half: the key code space the whole program shares, the snapshot of the
// keyboard state and the long and short names of key codes.
//
// Key codes 0 to 511 are SDL scancodes (USB HID keyboard usage numbers, the same in SDL2 and
// later versions); 512 to 516 are the left, right, middle and two extra mouse buttons.
#pragma once

namespace Input_Core
{

constexpr int kKeyLeftMouse = 512;
constexpr int kKeyRightMouse = 513;
constexpr int kKeyMiddleMouse = 514;
constexpr int kKeyMouseExtra1 = 515;
constexpr int kKeyMouseExtra2 = 516;
// Bytes of a keyboard state record: one per key code 0 to 516.
constexpr int kKeyStateSize = 517;

// Copies SDL's keyboard state (one byte per scancode, non-zero while down) into state, which
// holds kKeyStateSize bytes: at most kKeyStateSize entries are copied and the rest is zeroed, so
// the mouse entries 512 to 516 are always 0 here.
void PollKeyboard(char* state);
// The key's name: the mouse codes' own names, else SDL's name of the key the current layout puts
// on that scancode, without modifiers ("" for an unknown code, and for every key before SDL's
// video has started). The text belongs to the platform
// and may change with the next call: copy it.
char const* GetKeyName(int code);
// A label of at most five characters for the common keys and the mouse codes; the GetKeyName
// text for every other code.
char const* GetShortKeyName(int code);
// Do nothing on this platform.
void Multitasking(bool foreground);
void AcquireKeyboard();

}  // namespace Input_Core
