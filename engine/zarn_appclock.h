// The application's clocks as the engine's utilities read them.
//
// The engine sits below the application framework and may not call it, so the framework
// installs two hooks at start-up: the millisecond tick (App::Tick, the platform tick as a signed
// 32-bit integer that wraps) and the count of updates the application has run. Until a hook is
// installed its reading is 0. The hooks are plain function pointers set once on the main thread
// before anything reads them.
#pragma once

#include <cstdint>

using AppCounterHook = int32_t (*)();

// Installs (or, with null, removes) the hooks.
void SetAppTickHook(AppCounterHook hook);
void SetAppUpdateCountHook(AppCounterHook hook);

// The application's millisecond tick; 0 without a hook.
int32_t AppTick();
// The application's update count; 0 without a hook.
int32_t AppUpdateCount();
