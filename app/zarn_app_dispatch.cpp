// App: the OS message dispatch and the routing of touches, keys, the wheel, the back button and
// focus changes through the CPU tree; the touch state, the hover CPU and its cursor, the
// on-screen keyboard scroll and the isolation list of modal CPUs.
#include <cfloat>
#include <cstdlib>

#include "app/zarn_app.h"
#include "platform/os_core.h"
#include "platform/os_events.h"
#include "app/zarn_input.h"

namespace
{

// Ids are stored as unsigned, so the marker is converted the same way. The id -1 of made-up
// touches becomes a different value and cannot be mistaken for a free slot.
constexpr unsigned int kFreeTouchSlot = static_cast<unsigned int>(-99999);

// The text must come from new char[]. Null is fine, as delete[] ignores it.
void FreeMessageText(void* data)
{
    delete[] static_cast<char*>(data);
}

// Once a quit is pending no message is handled any more: the rest of the queue (from the record
// after `message`, or the whole queue when `fromStart`) is dropped, and the heap texts that
// dropped-file and notification records carry are freed instead of leaking.
void DropQueuedMessages(bool fromStart)
{
    // Only the two record types tested below have their data freed; the data of other types is
    // left alone.
    OS_Core::OS_MessageData message;
    bool more =
        fromStart ? OS_Core::GetFirstOSMessage(&message) : OS_Core::GetNextOSMessage(&message);
    while (more)
    {
        if (message.type == OS_Core::kDroppedFile || message.type == OS_Core::kSystemNotify)
            FreeMessageText(message.data);
        more = OS_Core::GetNextOSMessage(&message);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dispatch pass
// ---------------------------------------------------------------------------------------------

void App::System_Process()
{
    // A quit that is already pending means no handler runs in this pass; the queue is only
    // emptied.
    if (IsQuit())
    {
        DropQueuedMessages(true);
        return;
    }
    // Counts per pass: a move, press or release handled below clears it, and a later
    // kRefreshTouches record in the same pass then does nothing.
    mNoTouchYet = true;
    // The queue's own end answer ends the pass, not a record of type 0: a stray type-0 record
    // is ignored like any unknown type instead of stopping the drain with the rest queued.
    OS_Core::OS_MessageData message;
    bool more = OS_Core::GetFirstOSMessage(&message);
    while (more)
    {
        // Tested before each record because the handler of the previous one may have asked to
        // quit. The record in hand is already out of the queue, so its text is freed here and
        // DropQueuedMessages(false) goes on with the one after it.
        if (IsQuit())
        {
            if (message.type == OS_Core::kDroppedFile || message.type == OS_Core::kSystemNotify)
                FreeMessageText(message.data);
            DropQueuedMessages(false);
            break;
        }
        System_ProcessMessage(message.type, message.id, message.a, message.b, message.c,
                              message.data);
        more = OS_Core::GetNextOSMessage(&message);
    }
}

// Runs the remaining records through their handlers instead of discarding them, so their side
// effects still happen.
void App::System_Clear()
{
    OS_Core::OS_MessageData message;
    while (OS_Core::GetNextOSMessage(&message))
        System_ProcessMessage(message.type, message.id, message.a, message.b, message.c,
                              message.data);
}

// Only queues the record; it takes effect when a dispatch pass reaches it.
void App::System_PostMessage(int type, int id, int a, int b, int c, void* data)
{
    OS_Core::PushOSMessageNoThread(type, id, a, b, c, data);
}

// Queues a whole click with id -1 and button code -1. The move comes first so that the hover CPU
// has changed before the press arrives.
void App::System_PostTouch(int x, int y)
{
    System_PostMessage(OS_Core::kTouchMove, -1, x, y, -1, nullptr);
    System_PostMessage(OS_Core::kTouchStart, -1, x, y, -1, nullptr);
    System_PostMessage(OS_Core::kTouchEnd, -1, x, y, -1, nullptr);
}

void App::RefreshTouches()
{
    System_PostMessage(OS_Core::kRefreshTouches, 0, 0, 0, 0, nullptr);
}

namespace
{

// Maps a button code to its bit in mButtonsDown. An unknown code gives 0, so setting or clearing
// it changes nothing: with codes -1 and 1 held the mask is 1 | 2 = 3, and releasing -1 leaves 2.
uint16_t ButtonBit(int c)
{
    switch (c)
    {
    case -1: return 1;
    case 0: return 4;
    case 1: return 2;
    default: return 0;
    }
}

}  // namespace

void App::System_ProcessMessage(int type, int id, int a, int b, int c, void* data)
{
    AppGraphicsLink& g = Graphics();
    // Half of each reserved margin lies before the page's origin. The scroll is zero or negative,
    // so subtracting it moves the point down the page: with a margin of 40, a scroll of -150 and b
    // = 300, y becomes 300 - 20 + 150 = 430.
    int marginX = static_cast<int>(g.ReservedMarginX() * 0.5f);
    int marginY = static_cast<int>(g.ReservedMarginY() * 0.5f);
    IPoint converted(a - marginX, b - marginY - static_cast<int>(mVisibilityScroll));

    switch (type)
    {
    case OS_Core::kTouchMove:
        // A locked pointer gets the raw values, without margins, scroll or routing. The stored
        // touch points and mNoTouchYet stay as they were.
        if (mPointerLockCPU)
        {
            mPointerLockCPU->TouchMove(a, b);
            break;
        }
        mNoTouchYet = false;
        mCurrentTouchID = id;
        mPreviousTouchPoint = mTouchPoint;
        mTouchPoint = converted;
        System_TouchMove(mTouchPoint.x, mTouchPoint.y);
        break;

    case OS_Core::kTouchStart:
    {
        mNoTouchYet = false;
        mMouseUsedLast = true;
        // The older press must be saved before mLastTouchStartUpdate is overwritten.
        mPreviousTouchStartUpdate = mLastTouchStartUpdate;
        mLastTouchStartUpdate = mUpdateCount;
        mCurrentTouchID = id;
        mTouchButton = c;
        mButtonsDown |= ButtonBit(c);
        // A press starts a new path, so the previous and start points are set to it too and no
        // distance is carried over from an earlier touch.
        mTouchPoint = mPreviousTouchPoint = mTouchStartPoint = converted;
        // Reuses the first free slot and otherwise appends: with 5, free, 7 stored, id 9 goes to
        // index 1; with 5, 7 stored it goes to index 2.
        int slot = mCurrentTouchIDs.Size();
        for (int i = 0; i < mCurrentTouchIDs.Size(); i++)
            if (mCurrentTouchIDs[i] == kFreeTouchSlot)
            {
                slot = i;
                break;
            }
        mCurrentTouchIDs[slot] = static_cast<unsigned int>(id);
        // A finger does not hover before it lands, so a move to the same point is made up first
        // and the target sees a move before the press.
        if (OS_Core::IsTouchDevice()) System_TouchMove(mTouchPoint.x, mTouchPoint.y);
        System_TouchStart(mTouchPoint.x, mTouchPoint.y);
        break;
    }

    case OS_Core::kTouchEnd:
        // The record is dropped before it can change any touch state. ForceTouchEnd sets the flag
        // when it has already delivered the release itself.
        if (mIgnoreNextTouchEnd)
        {
            mIgnoreNextTouchEnd = false;
            break;
        }
        mNoTouchYet = false;
        mCurrentTouchID = id;
        mTouchButton = c;
        // Frees the slot for the next press instead of shrinking the array, so the other touches
        // keep their indices.
        for (int i = 0; i < mCurrentTouchIDs.Size(); i++)
            if (mCurrentTouchIDs[i] == static_cast<unsigned int>(id))
                mCurrentTouchIDs[i] = kFreeTouchSlot;
        mButtonsDown &= static_cast<uint16_t>(~ButtonBit(c));
        mPreviousTouchPoint = mTouchPoint;
        mTouchPoint = converted;
        System_TouchEnd(mTouchPoint.x, mTouchPoint.y);
        break;

    case OS_Core::kDroppedFile:
        // The record owns its text, so it is freed once DroppedFile has returned. The schedule
        // then restarts, so the time spent on the file is not owed as updates.
        DroppedFile(String(data ? static_cast<char const*>(data) : ""));
        FreeMessageText(data);
        ResetSchedule();
        break;

    case OS_Core::kKeyDown:
        mMouseUsedLast = false;
        System_KeyDown(a);
        break;
    case OS_Core::kKeyUp: System_KeyUp(a); break;
    case OS_Core::kChar:
        mMouseUsedLast = false;
        System_Char(a);
        break;
    case OS_Core::kMultitasking: FocusChange(a != 0); break;

    case OS_Core::kRefreshTouches:
        // Repeats the last known point only if no real touch was handled earlier in this pass;
        // such a touch has already brought the target up to date.
        if (mNoTouchYet) Core_TouchMove(mTouchPoint.x, mTouchPoint.y);
        break;

    case OS_Core::kSpin: System_Spin(a); break;

    case OS_Core::kScreenshot:
        g.Screenshot();
        ResetSchedule();
        break;

    case OS_Core::kToggleFullscreen:
        // Guards against re-entry: if switching the window leads to another toggle record being
        // handled, the inner one does not switch again.
        if (!mSwapping)
        {
            mSwapping = true;
            g.ToggleFullscreen();
            mSwapping = false;
        }
        ResetSchedule();
        break;

    case OS_Core::kKeyboardHeight:
        mKeyboardHeight = static_cast<float>(a);
        mKeyboardHeightChanged = true;
        // Scrolls up just far enough to show the focused CPU above the keyboard. With a page of
        // 600, a keyboard of 250 and a focus bottom of 500 the scroll is 600 - 250 - 500 = -150;
        // with a focus bottom of 300 the sum is +50, and std::min keeps it at 0.
        if (a == 0)
            mVisibilityScroll = 0.0f;
        else
            mVisibilityScroll =
                std::min(0.0f, static_cast<float>(g.PageHeight()) - mKeyboardHeight - mFocusBottom);
        break;

    case OS_Core::kSystemNotify:
    {
        // The message text is freed before the String is used, so this relies on String holding
        // its own copy.
        String text(data ? static_cast<char const*>(data) : "");
        FreeMessageText(data);
        g.SystemNotify(String(text.c()));
        Core_SystemNotify(String(text.c()));
        break;
    }

    case OS_Core::kBack:
        mMouseUsedLast = false;
        System_Back();
        break;
    case OS_Core::kReboot: Reboot(); break;

    case OS_Core::kWindowMoved:
        // Only id 0 restarts the schedule; records with another id are ignored.
        if (id == 0) ResetSchedule();
        break;

    default: break;
    }
}

// Handles going to the background (active false) and coming back. The schedule is restarted at
// both ends, so neither the time away nor the time spent in the handlers and the save is owed as
// updates.
void App::FocusChange(bool active)
{
    ResetSchedule();
    if (mMultitaskAudio) Audio().Multitasking(active);
    Graphics().Multitasking(active);
    Input().Multitasking(active);
    // Only a real change counts: going inactive with mInBackground false compares false with true
    // and runs, while a second inactive message compares true with true and is skipped. The links
    // above are told in either case.
    if (mIgnoreFocusChanges == 0 && mInBackground != !active)
    {
        Core_Multitasking(active);
        if (!active) gApp_SaveEverything();
    }
    // Each focus message uses up one ignored change, so a count of 2 keeps the next two from
    // reaching Core_Multitasking and the save.
    if (mIgnoreFocusChanges > 0) mIgnoreFocusChanges--;
    ResetSchedule();
    // Set after the handlers, which therefore still see the old value; the test above needs it
    // too.
    mInBackground = !active;
    if (!active) mDrawOnceInBackground = true;
    OS_Core::Query("FINISH_MULTITASKING", nullptr);
}

// ---------------------------------------------------------------------------------------------
// Touch routing
// ---------------------------------------------------------------------------------------------

CPU* App::RouteTouch(int x, int y, IPoint& local)
{
    // The target is chosen in a fixed order: the CPU holding all touches, the CPU holding this
    // touch id, the CPU under the point, and last the application itself, so the result is never
    // null. mCurrentTouchID must be set before the call, since the records are matched against it.
    CPU* target = mTouchFocus;
    if (!target)
    {
        for (TouchFocus* record : mTouchFocusRecords)
            if (record->id == mCurrentTouchID)
            {
                target = record->cpu;
                break;
            }
    }
    if (!target)
    {
        // While an isolation list exists the point is looked up there alone, which keeps touches
        // from the CPUs behind a modal one.
        CPUManager* from = mIsolation ? mIsolation : mChildren;
        if (from) target = from->Pick(static_cast<float>(x), static_cast<float>(y));
        if (!target) target = this;
    }
    // Leave is sent before Enter, and mHoverCPU already names the new CPU when its Enter runs.
    if (target != mHoverCPU)
    {
        if (mHoverCPU) mHoverCPU->Core_Leave();
        mHoverCPU = target;
        target->Core_Enter();
        OS_Core::SetCursor(target->mCursor);
    }
    // The point goes from page to the target's own units and loses its fraction toward zero: 12.7
    // becomes 12 and -0.4 becomes 0.
    ZarnPoint p =
        target->ConvertScreenToLocal(ZarnPoint(static_cast<float>(x), static_cast<float>(y)));
    local = IPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    return target;
}

void App::System_TouchStart(int x, int y)
{
    mTouchesDown++;
    mTouchStarts++;
    IPoint local;
    CPU* target = RouteTouch(x, y, local);
    // The application hears which CPU was hit before that CPU handles the press. The routing above
    // has already updated the hover CPU by then.
    TouchedCPU(target);
    target->Core_TouchStart(local.x, local.y);
}

void App::System_TouchMove(int x, int y)
{
    IPoint local;
    CPU* target = RouteTouch(x, y, local);
    target->Core_TouchMove(local.x, local.y);
}

void App::System_TouchEnd(int x, int y)
{
    // Held at zero, so a release without a counted press cannot make the count negative and spoil
    // the test in ForceTouchEnd.
    mTouchesDown = std::max(mTouchesDown - 1, 0);
    IPoint local;
    CPU* target = RouteTouch(x, y, local);
    target->Core_TouchEnd(local.x, local.y);
}

// ---------------------------------------------------------------------------------------------
// Touch-focus records and hover
// ---------------------------------------------------------------------------------------------

void App::FocusTouchesByID(int id, CPU* cpu)
{
    // Keeps one record per id: a second call for the same id hands the touch to the new CPU
    // instead of adding a record that the search would never reach.
    for (TouchFocus* record : mTouchFocusRecords)
        if (record->id == id)
        {
            record->cpu = cpu;
            return;
        }
    mTouchFocusRecords.Add(new TouchFocus{cpu, id});
}

// Touches with this id go back to being routed by position. The index advances only when nothing
// was removed, because the next record moves into the freed place.
void App::UnfocusTouchesByID(int id)
{
    for (int i = 0; i < mTouchFocusRecords.GetCount();)
    {
        TouchFocus* record = mTouchFocusRecords[i];
        if (record->id == id)
        {
            mTouchFocusRecords.Remove(i);
            delete record;
        }
        else
        {
            i++;
        }
    }
}

// Gives up both kinds of focus the CPU may hold. If it held all touches, the hover CPU is left as
// well, so the next routed touch enters its target afresh and sets its cursor.
void App::UnfocusTouchesByCPU(CPU* cpu)
{
    if (cpu == mTouchFocus)
    {
        mTouchFocus = nullptr;
        if (mHoverCPU)
        {
            mHoverCPU->Core_Leave();
            mHoverCPU = nullptr;
            OS_Core::SetCursor(0);
        }
    }
    for (int i = 0; i < mTouchFocusRecords.GetCount();)
    {
        TouchFocus* record = mTouchFocusRecords[i];
        if (record->cpu == cpu)
        {
            mTouchFocusRecords.Remove(i);
            delete record;
        }
        else
        {
            i++;
        }
    }
}

// Follows the first two steps of RouteTouch. Null means that no CPU has claimed this id and the
// touch would be routed by position.
CPU* App::GetFocusTouches(int id)
{
    if (mTouchFocus) return mTouchFocus;
    for (TouchFocus* record : mTouchFocusRecords)
        if (record->id == id) return record->cpu;
    return nullptr;
}

// True for either kind of focus. A null argument matches whenever mTouchFocus is null.
bool App::IsCPUTouchFocused(CPU* cpu)
{
    if (cpu == mTouchFocus) return true;
    for (TouchFocus* record : mTouchFocusRecords)
        if (record->cpu == cpu) return true;
    return false;
}

// Drops the records of all other CPUs and keeps those of the given one; mTouchFocus is not
// changed.
void App::UniquifyTouchID(CPU* cpu)
{
    for (int i = 0; i < mTouchFocusRecords.GetCount();)
    {
        TouchFocus* record = mTouchFocusRecords[i];
        if (record->cpu != cpu)
        {
            mTouchFocusRecords.Remove(i);
            delete record;
        }
        else
        {
            i++;
        }
    }
}

void App::SetHoverCPU(CPU* cpu)
{
    // The same CPU again sends no Leave and Enter pair.
    if (cpu == mHoverCPU) return;
    if (mHoverCPU) mHoverCPU->Core_Leave();
    mHoverCPU = cpu;
    if (cpu)
    {
        cpu->Core_Enter();
        OS_Core::SetCursor(cpu->mCursor);
    }
    else
    {
        OS_Core::SetCursor(0);
    }
}

// Applies a changed mCursor of the CPU already under the pointer; the routing sets the cursor only
// when the hover CPU changes.
void App::RefreshCursor()
{
    if (mHoverCPU) OS_Core::SetCursor(mHoverCPU->mCursor);
}

// ---------------------------------------------------------------------------------------------
// Made-up touches
// ---------------------------------------------------------------------------------------------

void App::ForceTouchEnd(bool ignoreNextEnd, ZarnPoint p)
{
    // With nothing down there is nothing to end, and returning here also leaves
    // mIgnoreNextTouchEnd unset, so the next real release is not lost.
    if (mTouchesDown == 0) return;
    // FLT_MAX in either coordinate means that no point was given, and the touches end at the last
    // known one.
    if (p.x != FLT_MAX && p.y != FLT_MAX)
    {
        mTouchPoint = mPreviousTouchPoint = mTouchStartPoint =
            IPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    bool any = false;
    for (int i = 0; i < mCurrentTouchIDs.Size(); i++)
    {
        if (mCurrentTouchIDs[i] == kFreeTouchSlot) continue;
        any = true;
        // Set for each touch in turn, because RouteTouch uses it to find the CPU that claimed that
        // id.
        mCurrentTouchID = static_cast<int>(mCurrentTouchIDs[i]);
        System_TouchEnd(mTouchPoint.x, mTouchPoint.y);
        mCurrentTouchIDs[i] = kFreeTouchSlot;
    }
    mTouchesDown = 0;
    // A press made by ForceTouchStart is counted in mTouchesDown but stores no id. It still gets
    // one release, under id -1.
    if (!any)
    {
        mCurrentTouchID = -1;
        System_TouchEnd(mTouchPoint.x, mTouchPoint.y);
    }
    if (ignoreNextEnd) mIgnoreNextTouchEnd = true;
}

void App::SpendPresses()
{
    // A headless run skips the platform's queue, but held keys are spent in both cases, provided
    // there is an input service.
    if (!mHeadless) OS_Core::DropWaitingPresses();
    if (gInputPtr) gInputPtr->TakeHeldKeys();
}

void App::ForceTouchStart(ZarnPoint p)
{
    // Both coordinates at FLT_MAX stand for the last touch point. The press goes straight to
    // System_TouchStart, so it raises the counters but stores no id and leaves mCurrentTouchID as
    // it was.
    if (p.x == FLT_MAX && p.y == FLT_MAX)
        p = ZarnPoint(static_cast<float>(mTouchPoint.x), static_cast<float>(mTouchPoint.y));
    System_TouchStart(static_cast<int>(p.x), static_cast<int>(p.y));
}

// ---------------------------------------------------------------------------------------------
// Other routes
// ---------------------------------------------------------------------------------------------

void App::System_Spin(int n)
{
    // The top of the spin stack takes the wheel wherever the pointer is. An empty stack or a null
    // top entry lets the hover CPU have it.
    if (!mSpinStack.IsStackEmpty() && mSpinStack.Peek())
        mSpinStack.Peek()->Core_Spin(n);
    else if (mHoverCPU)
        mHoverCPU->Core_Spin(n);
}

void App::System_KeyDown(int key)
{
    if (mKeyboardFocus) mKeyboardFocus->Core_KeyDown(key);
}

void App::System_KeyUp(int key)
{
    if (mKeyboardFocus) mKeyboardFocus->Core_KeyUp(key);
}

void App::System_Char(int c)
{
    if (mKeyboardFocus) mKeyboardFocus->Core_Char(c);
}

// Only the CPU added last is asked. If another CPU has the keyboard focus, the press is ignored
// and not passed further down the list.
void App::System_Back()
{
    if (mBackButtonList.IsEmpty()) return;
    CPU* last = mBackButtonList[mBackButtonList.GetCount() - 1];
    if (!last) return;
    if (mKeyboardFocus && mKeyboardFocus != last) return;
    last->Back();
}

void App::System_Accelerometer(int x, int y, int z)
{
    if (mAccelerometerFocus) mAccelerometerFocus->Core_Accelerometer(x, y, z);
}

// Removes every entry of the CPU in one pass and keeps the order of the rest: A, B, A, C without A
// becomes B, C with the top at 2. kept never passes i, so no unread entry is overwritten.
void App::RemoveFromSpinStack(CPU* cpu)
{
    int top = mSpinStack.GetTop();
    int kept = 0;
    for (int i = 0; i < top; i++)
    {
        CPU* entry = mSpinStack[i];
        if (entry != cpu) mSpinStack[kept++] = entry;
    }
    mSpinStack.SetTop(kept);
}

// ---------------------------------------------------------------------------------------------
// Keyboard focus and the on-screen keyboard
// ---------------------------------------------------------------------------------------------

void App::FocusKeyboard(CPU* cpu)
{
    CPU* old = mKeyboardFocus;
    // Changed before the callbacks, so both the old and the new CPU see the new focus while they
    // handle the change.
    mKeyboardFocus = cpu;
    if (cpu != old)
    {
        if (old) old->Core_LostKeyboardFocus();
        if (!cpu)
        {
            OS_Core::PopupKeyboard(false);
            return;
        }
        cpu->Core_GotKeyboardFocus();
    }
    else if (!cpu)
    {
        OS_Core::PopupKeyboard(false);
        return;
    }
    // Also reached when the CPU already had the focus: it gets no callback, but its position is
    // measured again and the on-screen keyboard is requested again.
    float pageHeight = static_cast<float>(Graphics().PageHeight());
    float bottom = cpu->ConvertLocalToScreen(ZarnPoint(0.0f, cpu->h)).y;
    // A bottom edge below the page counts as the page's end: 620 on a page of 600 becomes 600, and
    // with the default margin of 10 mFocusBottom is 610.
    if (bottom > pageHeight) bottom = pageHeight;
    mFocusBottom = bottom + mKeyboardMargin;
    RehupVisibilityScroll();
    OS_Core::PopupKeyboard(cpu->WantsOnscreenKeyboard());
}

// Uses the same formula as the kKeyboardHeight message, for when the focus moved and not the
// keyboard; a change to one must be made in both.
void App::RehupVisibilityScroll()
{
    if (mKeyboardHeight != 0.0f)
        mVisibilityScroll = std::min(
            0.0f, static_cast<float>(Graphics().PageHeight()) - mKeyboardHeight - mFocusBottom);
    else
        mVisibilityScroll = 0.0f;
}

// Stores the shift as the base translation and adds it to the current one. Each call needs its
// UnTranslateForVisibility, or the shift stays in the translation.
void App::TranslateForVisibility()
{
    AppGraphicsLink& g = Graphics();
    g.SetBaseTranslate(ZarnPoint(0.0f, mVisibilityScroll));
    g.SetTranslate(g.GetTranslate() + ZarnPoint(0.0f, mVisibilityScroll));
}

void App::UnTranslateForVisibility()
{
    AppGraphicsLink& g = Graphics();
    // Takes off the stored base translation and not mVisibilityScroll, which may have changed
    // since the shift was applied.
    g.SetTranslate(g.GetTranslate() - g.GetBaseTranslate());
    g.SetBaseTranslate(ZarnPoint(0.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Isolation
// ---------------------------------------------------------------------------------------------

void App::IsolateCPU(CPU* cpu, bool keepTree)
{
    // The list is made on first use and does not own its CPUs. keepTree is one setting for the
    // whole list, so the latest call decides it.
    if (!mIsolation) mIsolation = new CPUManager;
    mIsolation->Add(cpu);
    mIsolationKeepsTree = keepTree;
}

void App::UnIsolateCPU(CPU* cpu)
{
    // Calls the base list's Remove by name, as the destructor does, so that only the entry goes
    // and the CPU stays with the tree that owns it.
    if (mIsolation) mIsolation->PointerList<Object*>::Remove(cpu);
}

// Looks the point up as RouteTouch does but ignores touch focus and changes no hover state, so it
// can be asked at any time. A miss answers the application itself, never null.
CPU* App::GetCPUAtPos(int x, int y)
{
    CPUManager* from = mIsolation ? mIsolation : mChildren;
    CPU* hit = from ? from->Pick(static_cast<float>(x), static_cast<float>(y)) : nullptr;
    return hit ? hit : this;
}
