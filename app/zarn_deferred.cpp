/*
 * Runs work on later updates by counting down inside the Update of objects in the application's
 * lists. The notifiers share one registry, through which a dying CPU is taken out of their queues.
 * The two delayed calls share one due test, and the free functions wrap a call in one of them and
 * give it to the background objects. The step processor instead compares update counts noted in
 * Draw with the current one, so its steps wait for a first drawn frame.
 */
#include "app/zarn_deferred.h"

#include <algorithm>
#include <vector>

#include "app/zarn_app.h"
#include "platform/os_core.h"

namespace
{

// Every live notifier, so that a dying CPU can be taken off their lists.
std::vector<Notifier*>& LiveNotifiers()
{
    static std::vector<Notifier*> notifiers;
    return notifiers;
}

int AppDrawCount()
{
    return gAppPtr ? gAppPtr->mDrawCount : 0;
}

// The common steps of DelayedEXE and DelayedHOOK: true when the call is due now (and marks it
// fired).
bool DelayIsDue(int& countdown, int drawCountAtCreation, bool& waitForDraw, bool& fired)
{
    if (!gAppPtr || gAppPtr->IsQuit() || fired) return false;
    if (gAppPtr->mDrawCount > drawCountAtCreation) waitForDraw = false;
    // The value before the decrement decides: a countdown of 3 fires on the third call, and 1 or 0
    // on the first. It keeps falling while a draw is awaited.
    int before = countdown--;
    if (before > 1 || waitForDraw) return false;
    // Set before the caller runs its function, so an update of the same object from inside that
    // function cannot fire it twice.
    fired = true;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Notifier
// ---------------------------------------------------------------------------------------------

Notifier::Notifier()
{
    mID = 3;
    SetFlag(kTouchable, false);
    SetFlag(kVisible, false);
    SetFlag(kHitChildrenOutside, false);
    LiveNotifiers().push_back(this);
}

Notifier::~Notifier()
{
    auto& live = LiveNotifiers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Notifier::AddNotify(CPU* target, String message, int delay)
{
    auto* entry = new NotifyStruct;
    entry->target = target;
    entry->message = message;
    entry->delay = delay;
    mList.Add(SmartPointer<NotifyStruct>(entry));
}

void Notifier::ForgetTarget(CPU* target)
{
    for (Notifier* notifier : LiveNotifiers())
    {
        // Walks backwards so that a removal does not shift entries still to be checked.
        for (int i = notifier->mList.GetCount() - 1; i >= 0; i--)
            if (notifier->mList[i]->target == target) notifier->mList.Remove(i);
    }
}

void Notifier::Update()
{
    if (mPauseCount != 0) return;
    // An empty list ends the notifier, so the first message must be added before its first
    // unpaused update.
    if (mList.GetCount() == 0)
    {
        Kill();
        return;
    }
    SmartPointer<NotifyStruct> head = mList[0];
    // Only the head counts down; later entries keep their full delay until they reach the front.
    int before = head->delay--;
    if (before > 1) return;
    // Removed before delivery, so the handler may add messages or destroy its target without
    // disturbing this entry; head keeps it alive until the end.
    mList.Remove(0);
    CPU* target = head->target;
    if (!target) return;
    // Lets the target find the sending notifier while it handles the message.
    target->mNotifyData = static_cast<int64_t>(reinterpret_cast<intptr_t>(this));
    target->SystemNotify(head->message);
}

// ---------------------------------------------------------------------------------------------
// DelayedEXE and DelayedHOOK
// ---------------------------------------------------------------------------------------------

DelayedEXE::DelayedEXE(int updates, bool waitForDraw)
    : mCountdown(updates), mDrawCountAtCreation(AppDrawCount()), mWaitForDraw(waitForDraw)
{
}

DelayedEXE::DelayedEXE(void (*callback)(void*), int updates, bool waitForDraw, void* data)
    : DelayedEXE(updates, waitForDraw)
{
    mCallback = callback;
    mData = data;
}

void DelayedEXE::Update()
{
    if (!DelayIsDue(mCountdown, mDrawCountAtCreation, mWaitForDraw, mFired)) return;
    if (mCallback) mCallback(mData);
    EXE();
    Kill();
}

DelayedHOOK::DelayedHOOK(std::function<void()> function, int updates, bool waitForDraw)
    : mCountdown(updates),
      mDrawCountAtCreation(AppDrawCount()),
      mWaitForDraw(waitForDraw),
      mFunction(std::move(function))
{
}

void DelayedHOOK::Update()
{
    if (!DelayIsDue(mCountdown, mDrawCountAtCreation, mWaitForDraw, mFired)) return;
    if (mFunction) mFunction();
    Kill();
}

namespace
{

// Hands a deferred call to the application's background objects; without an application
// nothing could ever run it, so it is not made.
template <class Make>
void AddToBackground(Make make)
{
    if (!gAppPtr) return;
    // The object is created only here, past the check, so nothing is left unowned when there is no
    // application.
    gAppPtr->mBackgroundObjects.Add(make());
}

}  // namespace

void RunAfterUpdates(int updates, void (*callback)(void*), void* data)
{
    AddToBackground([&] { return new DelayedEXE(callback, updates, false, data); });
}

void RunAfterNextDraw(void (*callback)(void*), void* data)
{
    AddToBackground([&] { return new DelayedEXE(callback, 0, true, data); });
}

void RunAfterUpdates(int updates, std::function<void()> function)
{
    AddToBackground([&] { return new DelayedHOOK(std::move(function), updates, false); });
}

void RunAfterNextDraw(std::function<void()> function)
{
    AddToBackground([&] { return new DelayedHOOK(std::move(function), 0, true); });
}

// ---------------------------------------------------------------------------------------------
// StepProcessor
// ---------------------------------------------------------------------------------------------

StepProcessor::StepProcessor() = default;

StepProcessor::~StepProcessor()
{
    delete mFollowUp;
}

void StepProcessor::Process(String step)
{
    OS_Core::Printf("Process: %s", step.c());
    OS_Core::Sleep(100);
}

void StepProcessor::Draw()
{
    mLastDrawnUpdate = gAppPtr ? gAppPtr->mUpdateCount : 0;
}

void StepProcessor::Update()
{
    static int aSlowly = 0;
    // The counter is shared: with two processors updated in turn, the fifth call falls to one and
    // the tenth to the other.
    aSlowly += 1;
    if (aSlowly % 5 != 0) return;
    int updates = gAppPtr ? gAppPtr->mUpdateCount : 0;
    if (updates <= mLastDrawnUpdate) return;
    if (mCurrentStep < mSteps.Size())
    {
        if (mStepFunction)
            mStepFunction(this);
        else
            Process(mSteps[mCurrentStep]);
        // Advanced after the step, so a step function still reads its own index; with four steps
        // the first leaves the progress at 0.25.
        mCurrentStep += 1;
        mProgress = static_cast<float>(mCurrentStep) / static_cast<float>(mSteps.Size());
        if (gAppPtr) gAppPtr->RecoverTime();
        return;
    }
    // Completion comes on a later turn than the last step, and this check keeps it from happening
    // twice.
    if (IsKilled()) return;
    Kill();
    if (mFollowUp && gAppPtr)
    {
        gAppPtr->AddCPU(mFollowUp);
        // The tree has taken the follow-up, so the destructor must no longer delete it.
        mFollowUp = nullptr;
    }
    if (mOnComplete) mOnComplete(this);
}
