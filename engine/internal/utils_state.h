// Scratch state of ad-hoc timing measurements (engine/zarn_utils_misc.cpp): a tick and a text.
#pragma once

#include "engine/zarn_string.h"

extern int gDebugTimerTick;
extern String gDebugTimerString;
