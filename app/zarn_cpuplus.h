// CPUPlus and PauseOverlay: two CPUs of the framework.
//
// CPUPlus turns a touch that travels far enough (a squared distance above 5 from the touch
// start) into a drag with its own pair of hooks, StartDrag and Drag; it is independent of the
// CPU drag flag and threshold. PauseOverlay is a modal pause screen: while it lives the
// application's tree is frozen and the audio paused, and a touch anywhere dismisses it.
#pragma once

#include "app/zarn_cpu.h"

class CPUPlus : public CPU
{
public:
    CPUPlus();
    ~CPUPlus() override = default;

    void Kill() override;
    void Core_TouchStart(int x, int y) override;
    void Core_TouchMove(int x, int y) override;
    void Core_TouchEnd(int x, int y) override;
    void Drag(int x, int y) override {}
    virtual void StartDrag(int x, int y) {}

    bool mPressed = false;
    bool mDragging = false;
};

class PauseOverlay : public CPU
{
public:
    PauseOverlay();
    void TouchStart(int x, int y) override;
};
