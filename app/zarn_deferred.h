// Deferred calls: CPUs that run something later.
//
//   Notifier       delivers text notifications to CPUs one after another, each after its delay
//                  (in updates, counted from when it reaches the head of the list); at most one
//                  per update. Never drawn or touched; dies when its list is empty.
//   DelayedEXE     runs a function (and then EXE()) once, after a number of updates or on the
//                  first update after the next drawn frame, then kills itself.
//   DelayedHOOK    the same with a std::function.
//   RunAfterUpdates / RunAfterNextDraw
//                  make one of the two on the application's background object list, whose
//                  manager updates it every update and deletes it after it fired.
//   StepProcessor  works through a list of steps, at most one per drawn frame and one every fifth
//                  call of any processor's Update, for long jobs that must not freeze the screen.
//
// RunAfterUpdates(n, ...) runs on the n-th update of the background objects after the call (the
// first one for n <= 1). Nothing fires while the application is quitting or without one.
//
// A notification whose target CPU is destroyed before it is delivered is dropped: a CPU's
// destructor takes it off every notifier's list, so no notifier calls into a deleted CPU.
//
// Main thread only.
#pragma once

#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

class Notifier : public CPU
{
public:
    struct NotifyStruct
    {
        CPU* target = nullptr;
        String message;
        int delay = 0;
    };

    Notifier();
    ~Notifier() override;
    void Update() override;
    void AddNotify(CPU* target, String message, int delay);

    // Drops every pending notification aimed at the CPU (called by the CPU's destructor).
    static void ForgetTarget(CPU* target);

    PointerList<SmartPointer<NotifyStruct>> mList;
};

class DelayedEXE : public CPU
{
public:
    DelayedEXE(int updates, bool waitForDraw);
    DelayedEXE(void (*callback)(void*), int updates, bool waitForDraw, void* data);
    void Update() override;
    // Runs after the callback when the call fires; for subclasses.
    virtual void EXE() {}

    int mCountdown;
    int mDrawCountAtCreation;
    bool mWaitForDraw;
    bool mFired = false;
    void (*mCallback)(void*) = nullptr;
    void* mData = nullptr;
};

class DelayedHOOK : public CPU
{
public:
    DelayedHOOK(std::function<void()> function, int updates, bool waitForDraw);
    void Update() override;

    int mCountdown;
    int mDrawCountAtCreation;
    bool mWaitForDraw;
    bool mFired = false;
    std::function<void()> mFunction;
};

void RunAfterUpdates(int updates, void (*callback)(void*), void* data);
void RunAfterNextDraw(void (*callback)(void*), void* data);
void RunAfterUpdates(int updates, std::function<void()> function);
void RunAfterNextDraw(std::function<void()> function);

class StepProcessor : public CPU
{
public:
    StepProcessor();
    ~StepProcessor() override;
    void Initialize() override {}
    void Update() override;
    // Notes the application's update count: the next step waits for an update after it.
    void Draw() override;
    // The default step: prints "Process: <step>" and sleeps 100 ms.
    virtual void Process(String step);

    Array<String> mSteps;
    int mCurrentStep = 0;
    // A text for whoever shows the progress; the processor draws nothing itself.
    String mCaption;
    // Steps done / number of steps, after each step.
    float mProgress = 0.0f;
    int mLastDrawnUpdate = 999999999;
    // Added to the application when all steps are done (deleted with the processor if never
    // added).
    CPU* mFollowUp = nullptr;
    std::function<void(CPU*)> mOnComplete;
    // When set, called for each step instead of Process.
    std::function<void(CPU*)> mStepFunction;
};
