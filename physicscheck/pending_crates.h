// Needed by CratesTest and CancelsTest; bodies come with the harness driver (this file goes
// when the driver lands).
#pragma once
#include <cstdint>
extern uint32_t gGlitchActions;
void Check(bool ok, const char* fmt, ...);
int GlitchFailures();
void LoadBuiltInLevel(const char* name);
