// The touch test: a headless check of the touch controls. When VZD_TOUCHTEST is set (to
// anything), the application plays a level (VZD_TOUCHTEST_LEVEL, else NOVICELEVEL) with
// scripted touches on the world's own touch handlers: the pad right and left, JUMP taps, a
// SHOOT press and a two-finger pinch, while the recorder records the run. Then it prints
// "TOUCHTEST recorded <folder>/<name>" and ends the process: exit code 0 when a recording was
// finished, 1 when none was.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"

class TouchTest : public CPU
{
public:
    // One step of the script, once per application update once loading is done.
    void Update() override;
    // A tap on the world's touch button id (touch id 101): start and end at its centre.
    void Tap(int id);

    int frame = 0;
    int step = -1000;
};

// Called once by the application's start-up: adds the touch test to the background objects
// when VZD_TOUCHTEST is set.
void StartTouchTest();
