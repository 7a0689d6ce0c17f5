// The tables of the key-code and pad-button settings: key, member of MyApp and default. The
// shell's settings code walks them (zarn_myapp_settings.cpp).
#pragma once

#include "shell/zarn_myapp.h"

struct KeyBinding
{
    char const* key;
    int MyApp::*member;
    int def;
};
// The key-code settings in table order. FixKeyBindings walks it.
extern KeyBinding const kKeyBindings[12];
// The pad-button settings in table order.
extern KeyBinding const kPadBindings[9];
