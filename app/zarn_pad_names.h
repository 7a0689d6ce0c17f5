// The display names of gamepad buttons, for messages and control pickers. A name table only: it
// reads no pad, so code that must not reach the input service (the game's tick) can use it.
#pragma once

#include "engine/zarn_string.h"

// The display name of a gamepad button code: "CROSS" ... "R2", "BUTTON n" for codes without a
// name, "NONE" below 0.
String PadButtonName(int button);
