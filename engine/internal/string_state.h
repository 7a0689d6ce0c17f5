// The ring of scratch Strings behind GetDiscardableString (engine/zarn_string.h).
#pragma once

#include "engine/zarn_string.h"

extern String gDiscardableString[10];
// The slot handed out last.
extern int gDiscardableStringPtr;
