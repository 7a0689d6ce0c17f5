// The application's clocks as the engine's utilities read them.
//
// The engine sits below the application framework and asks it through its link
// (engine/zarn_links.h): the millisecond tick (App::Tick, the platform tick as a signed 32-bit
// integer that wraps) and the count of updates the application has run. Without an
// application both read 0.
#pragma once

#include <cstdint>

// The application's millisecond tick; 0 without an application.
int32_t AppTick();
// The application's update count; 0 without an application.
int32_t AppUpdateCount();
