// The console's own flag (engine/zarn_console.cpp).
#pragma once

#include <atomic>

// True until the first Out or OutPlain prints something.
extern std::atomic<bool> gNoOutput;
