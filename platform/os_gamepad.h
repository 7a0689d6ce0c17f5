// Input_Core's gamepad half: pads opened lazily through SDL's game-controller layer (falling
// back to the raw joystick layer), polled into arrays that the input service turns into its pad
// records, reopened when a device comes or goes, and the developer's pad log.
//
// A pad index is the device's position in SDL's joystick list (0 to count - 1); indices shift
// when a device goes away, and the reopen query ("REHUPCONTROLLERS", sent by the event pump on
// every joystick added or removed) puts the slots right again. Gamepad buttons are positional
// (south, east, west, north, ...): SDL's button labels are switched off before the subsystem
// starts. The mapping database is "data://gamecontrollerdb.txt" in SDL's text format.
//
// The pad log: when the environment variable QJT_PADLOG names a file (non-empty), every line of
// PadLog goes there, prefixed with "%8u f%-6d " (the millisecond tick and the application's
// update count from PlatformApp(), platform/os_links.h: -1 without an application), then
// flushed.
//
// Main thread only.
#pragma once

#include "engine/zarn_array.h"

union SDL_Event;

namespace Input_Core
{

// Gamepad axis and button counts as the records use them.
constexpr int kPadAxes = 6;
constexpr int kPadButtonsRead = 21;
constexpr int kPadButtonSlots = 26;
// Values strictly between minus and plus this read as 0.
constexpr float kDeadZone = 0.25f;

// Starts SDL's game-controller subsystem (button labels off), writes the STARTUP log line and,
// when a pad is present, loads the mapping database. The event pump hands every event to
// LogEvent and sends the reopen query on joystick changes.
void Startup();
// Closes every open gamepad and raw joystick and empties their slots.
void Shutdown();
int GetJoystickCount();
// The pad's name into name (at least 2048 bytes); "Unknown" for an index out of range; the
// empty text when SDL has none; untouched when the pad could be opened neither way.
void GetJoystickName(int pad, char* name);
// Copies the pad's axes (dead zone applied), hats (raw joysticks only: one short per hat holding
// the signed bytes x then y) and buttons into the arrays. False only for an index out of range.
bool PollJoystick(int pad, Array<float>& axes, Array<short>& hats, Array<char>& buttons);
// Opens the pad, sets the six axis indices to 0..5 and makes the button map the identity over at
// least 26 entries. Always true.
bool CalibrateJoystick(int pad, char& leftX, char& leftY, char& rightX, char& rightY,
                       char& leftTrigger, char& rightTrigger, Array<char>& buttonMap);
// "REHUPCONTROLLERS" (any case) reloads the mappings and reopens every pad; every query then goes
// on to the OS core's partner query.
void Query(char const* query);
// Writes the pad log's line for one SDL event (nothing when the log is off).
void LogEvent(SDL_Event const& event);
// Loads the mapping database now.
void MapJoysticks();
// The SDL instance id of a pad index; 0 when out of range.
int PadDeviceID(int pad);

// For tests: forget the pad log's decision (closing its file), the log's memories and every open
// pad slot.
void ResetForTesting();

}  // namespace Input_Core

// The developer's pad log (see above).
bool PadLogEnabled();
void PadLog(char const* format, ...) __attribute__((format(printf, 1, 2)));
