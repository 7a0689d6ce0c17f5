/*
 * Runs a tree of CPU objects: updating, drawing, hit testing, input, focus, timers, modal waits
 * and destruction. A CPUManager holds the children of one CPU and calls their Core_ methods; those
 * call the delegate, then the hook, and the update and draw passes go on down into the children.
 * Kill only marks an object, and the parent's manager takes it out on a later update and destroys
 * it later still, so running code does not lose its object at once. gCurrentCPU and
 * gCurrentUserFocus are shared by the whole tree, and ~CPU clears them along with the pointers the
 * application holds.
 */
#include "app/zarn_cpu.h"

#include "app/zarn_deferred.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "app/internal/app_state.h"
#include "engine/zarn_math.h"

namespace
{
// The CPU whose hook is running, and the CPU that received the last touch start; other files
// ask CPU::GetCurrentCPU and CPU::GetUserFocus.
CPU* gCurrentCPU = nullptr;
CPU* gCurrentUserFocus = nullptr;

// No application counts as quitting, so code behind this test can use gAppPtr without a null check
// of its own.
bool Quitting()
{
    return !gAppPtr || gAppPtr->IsQuit();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPUManager
// ---------------------------------------------------------------------------------------------

CPUManager::CPUManager()
{
    mHeld.SetUnique(false);
}

// Free runs here because virtual calls made from this destructor still reach CPUManager's own
// overrides; from the base destructor they would not.
CPUManager::~CPUManager()
{
    Free();
}

CPU* CPUManager::GetCPU(int i)
{
    return static_cast<CPU*>(Get(i));
}

// The time-slice list holds plain pointers, so the object must leave it before it is destroyed.
void CPUManager::DestroyObject(Object* object)
{
    if (!object) return;
    if (gAppPtr) gAppPtr->mTimesliceList.PointerList<Object*>::Remove(object);
    ObjectManager::DestroyObject(object);
}

// Destroys both lists at once, whichever one Update would take next.
void CPUManager::ClearKillLists()
{
    if (!mKillList0.IsEmpty()) DestroyListOfObjects(mKillList0);
    if (!mKillList1.IsEmpty()) DestroyListOfObjects(mKillList1);
}

// The chosen kill list is emptied first and filled afterwards, so a child taken out in this pass
// is destroyed only when a later pass gets the same list again.
void CPUManager::Update()
{
    mCurrentObject = nullptr;
    PointerList<void*>& kill = ParityKillList();
    if (!kill.IsEmpty()) DestroyListOfObjects(kill);

    // Held children were killed while their blocking Throttle() was still on the call stack. They
    // wait here until that call has returned and cleared mBlockingHold; destroying them sooner
    // would make it return into a dead object.
    for (int i = 0; i < mHeld.GetCount(); i++)
    {
        CPU* held = static_cast<CPU*>(static_cast<Object*>(mHeld[i]));
        if (held->mBlockingHold) continue;
        mHeld.PointerList<void*>::Remove(i);
        kill.Add(static_cast<Object*>(held));
        i--;
    }

    for (int i = 0; i < mCount; i++)
    {
        CPU* child = GetCPU(i);
        mCurrentObject = child;
        if (child->IsKilled())
        {
            Remove(static_cast<Object*>(child));
            // The hook variable is cleared now rather than in the destructor, since the hold can
            // last long and others should no longer find this child through it.
            if (child->mBlockingHold)
            {
                child->Unhook();
                mHeld.Add(static_cast<Object*>(child));
            }
            else
            {
                kill.Add(static_cast<Object*>(child));
            }
            // The next child has moved into this slot, so the index must stay where it is.
            i--;
            continue;
        }
        if (!child->IsActive()) continue;
        if (!child->IsInitialized())
        {
            // Cleared before Core_Initialize, so a Kill() made inside Initialize is kept and takes
            // effect on the next pass.
            child->mFlags &= static_cast<uint8_t>(~(Object::kNotInitialized | Object::kKilled));
            child->Core_Initialize();
            if (gAppPtr) gAppPtr->RefreshTouches();
        }
        child->Core_Update();
    }
    mCurrentObject = nullptr;
}

void CPUManager::Draw()
{
    for (int i = 0; i < mCount; i++)
    {
        CPU* child = GetCPU(i);
        mCurrentObject = child;
        if (child->IsKilled()) continue;
        // An active child waits for its initialization before it is drawn; an inactive one is
        // drawn even though Update passes it over.
        if (child->IsInitialized() || !child->IsActive()) child->Core_Draw();
    }
    mCurrentObject = nullptr;
}

// Goes from last to first, the reverse of Draw, so the child drawn on top gets the touch.
CPU* CPUManager::Pick(float x, float y)
{
    for (int i = mCount - 1; i >= 0; i--)
    {
        CPU* child = GetCPU(i);
        if (child->IsKilled()) continue;
        if (CPU* hit = child->HitTest(x, y)) return hit;
    }
    return nullptr;
}

// Makes no test of state: killed and inactive children are told as well.
void CPUManager::Multitasking(bool active)
{
    for (int i = 0; i < mCount; i++) GetCPU(i)->Core_Multitasking(active);
}

void CPUManager::SystemNotify(String text)
{
    for (int i = 0; i < mCount; i++) GetCPU(i)->Core_SystemNotify(String(text.c()));
}

// ---------------------------------------------------------------------------------------------
// CPU: construction and destruction
// ---------------------------------------------------------------------------------------------

CPU::CPU()
    : mUpdateDelegate(this),
      mDrawDelegate(this),
      mTouchDelegate(this),
      mKeyboardDelegate(this),
      mAccelerometerDelegate(this)
{
    // The derived part does not exist yet, so the calls here run CPU's own versions even where a
    // derived class overrides them.
    SetPageRect();
    SizeChanged();
    FeaturesChanged();
    if (gAppPtr) gAppPtr->RefreshCursor();
}

void CPU::SetPageRect()
{
    if (!gAppPtr)
    {
        x = y = w = h = 0.0f;
        return;
    }
    x = 0.0f;
    y = 0.0f;
    w = gAppPtr->UsableWidth();
    h = gAppPtr->UsableHeight();
}

// Withdraws this object from whatever may still point to it: notifier, globals, application focus
// fields and lists, and the hook variable. A modal wait still open is ended here too, with result
// 0.
CPU::~CPU()
{
    Notifier::ForgetTarget(this);
    // The callback still runs, unless it asked for nonzero results only. The derived part is
    // already gone, so it can use this object only as a plain CPU.
    if (mThrottleDone)
    {
        mThrottling = false;
        mThrottleResult = 0;
        CPUCallback done = std::move(mThrottleDone);
        mThrottleDone = nullptr;
        if (!mDoneOnlyOnNonZero) done(this);
        if (mKillOnRelease) Kill();
    }
    if (gCurrentUserFocus == this)
    {
        LostUserFocus();
        gCurrentUserFocus = nullptr;
    }
    if (gCurrentCPU == this) gCurrentCPU = nullptr;
    App* app = gAppPtr;
    // The application is a CPU too. When it is the one being destroyed, its own members are
    // already gone and must not be touched here.
    if (app && app != this)
    {
        app->UnfocusTouchesByCPU(this);
        app->RemoveFromSpinStack(this);
        if (app->GetFocusTouches(0) == this)
        {
            app->mTouchFocus = nullptr;
            app->mHoverCPU = nullptr;
        }
        if (app->mKeyboardFocus == this)
        {
            if (!app->IsQuit())
                app->FocusKeyboard(nullptr);
            else
                app->mKeyboardFocus = nullptr;  // no dangling focus even while quitting
        }
        if (app->mAccelerometerFocus == this) app->mAccelerometerFocus = nullptr;
        app->mBackButtonList.Remove(this);
        if (app->mHoverCPU == this) app->mHoverCPU = nullptr;
        if (app->mPointerLockCPU == this) app->mPointerLockCPU = nullptr;
        if (app->mToolTipCPU == this) app->mToolTipCPU = nullptr;
        if (app->mIsolation) app->mIsolation->PointerList<Object*>::Remove(this);
        app->mTimesliceList.PointerList<Object*>::Remove(this);
    }
    // The children go while this object's CPU members still exist, so their destructors run with a
    // parent that is still there.
    delete mChildren;
    mChildren = nullptr;
    delete mTimers;
    mTimers = nullptr;
    Unhook();
}

// ---------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------

void CPU::Kill()
{
    if (gAppPtr) gAppPtr->UnIsolateCPU(this);
    // Only a mark: the object stays usable until the parent's manager has removed it and its kill
    // list is emptied, so a method may go on after killing its own object.
    mFlags |= kKilled;
}

// `target` must be the address of a CPU* variable, and that variable must outlive the hook,
// because Unhook reads and writes through the address.
void CPU::HookTo(void* target)
{
    if (target) *static_cast<CPU**>(target) = this;
    mHookTarget = static_cast<CPU**>(target);
}

// The first object wins. A later one kills itself and keeps no hook target, so its own Unhook
// cannot clear the variable that belongs to the first.
void CPU::HookToSingleton(void* target)
{
    mHookTarget = nullptr;
    if (!target) return;
    CPU** variable = static_cast<CPU**>(target);
    if (*variable)
    {
        Kill();
        return;
    }
    *variable = this;
    mHookTarget = variable;
}

void CPU::Unhook()
{
    // The variable may have been given to another CPU since, so it is cleared only while it still
    // points here.
    if (mHookTarget && *mHookTarget == this) *mHookTarget = nullptr;
    mHookTarget = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Tree passes
// ---------------------------------------------------------------------------------------------

void CPU::Core_Initialize()
{
    if (Quitting()) return;
    Initialize();
    if (mInitializeHook) mInitializeHook(this);
}

void CPU::Core_Update()
{
    if (Quitting()) return;
    // A pause stops the whole subtree: neither the children nor the timers of this CPU advance.
    if (mPauseCount != 0) return;
    gCurrentCPU = this;
    mUpdateDelegate->Update();
    if (mUpdateHook) mUpdateHook(this);
    if (!mUpdateCountingOff) mUpdateCount++;
    if (mChildren) mChildren->Update();
    if (mTimers)
    {
        for (int i = 0; i < static_cast<int>(mTimers->size());)
        {
            TimerRecord& timer = (*mTimers)[i];
            // The count is tested before it drops: a timer added with 3 goes 3, 2, 1 and fires on
            // the third pass; 1 or less fires on the first pass that reaches it.
            int before = timer.updatesLeft--;
            if (before <= 1)
            {
                void* data = timer.data;
                // Erased before Notify, because the handler may add timers and move the vector,
                // which would leave `timer` dangling. `data` was saved for the same reason.
                mTimers->erase(mTimers->begin() + i);
                Notify(data);
                // The handler can lead to a nested update pass that empties and frees the list, so
                // the pointer is tested again.
                if (!mTimers) break;
                continue;
            }
            i++;
        }
        if (mTimers && mTimers->empty())
        {
            delete mTimers;
            mTimers = nullptr;
        }
    }
}

void CPU::Core_Draw()
{
    if (Quitting()) return;
    // Leaves before anything is pushed, and hides the children along with this CPU.
    if (!IsVisible()) return;
    AppGraphicsLink& g = G();
    bool clip = (mCPUFlags & kClip) != 0;
    if (clip)
    {
        g.PushClip();
        // The rectangle is in the parent's coordinates, so it must be set before the translation
        // below.
        g.Clip(ZarnRect(x, y, w, h));
    }
    g.PushTranslate();
    g.PushColor();
    // From here on drawing is local. A centered CPU has its origin in its middle: with x = 100 and
    // w = 40, local 0 lies at 120 in the parent. The children inherit this origin.
    if (IsCentered())
        g.Translate(x + w * 0.5f, y + h * 0.5f);
    else
        g.Translate(x, y);
    gCurrentCPU = this;
    mDrawDelegate->Draw();
    if (mDrawHook) mDrawHook(this);
    if (mChildren) mChildren->Draw();
    // Drawing the children left gCurrentCPU on one of them or deeper, so it is set back for the
    // overlay, which lies above the children.
    gCurrentCPU = this;
    mDrawDelegate->DrawOverlay();
    if (mDrawOverlayHook) mDrawOverlayHook(this);
    g.PopColor();
    g.PopTranslate();
    if (clip) g.PopClip();
    mFirstDraw = false;
}

void CPU::Core_Multitasking(bool active)
{
    // Has no quitting test, unlike the update, draw and input passes, so the notice goes through
    // even then.
    Multitasking(active);
    if (mChildren) mChildren->Multitasking(active);
}

void CPU::Core_SystemNotify(String text)
{
    SystemNotify(String(text.c()));
    if (mChildren) mChildren->SystemNotify(text);
}

// ---------------------------------------------------------------------------------------------
// Input handlers
// ---------------------------------------------------------------------------------------------

IPoint CPU::FixCPUCoordinates(int px, int py)
{
    // The point is taken as measured from the top left corner; a centered CPU wants it from the
    // middle. The half size is cut to an int: with x = 0 and w = 101, hx is 50 and px = 60 becomes
    // 10.
    if (!IsCentered()) return IPoint(px, py);
    int hx = static_cast<int>((w * 0.5f + x) - x);
    int hy = static_cast<int>((h * 0.5f + y) - y);
    return IPoint(px - hx, py - hy);
}

void CPU::Core_TouchStart(int px, int py)
{
    if (Quitting()) return;
    mDragging = false;
    if (mCaptureTouches) gAppPtr->FocusTouchesByID(gAppPtr->mCurrentTouchID, this);
    IPoint p = FixCPUCoordinates(px, py);
    gCurrentCPU = this;
    mTouchDelegate->TouchStart(p.x, p.y);
    // The former holder is told only after TouchStart, so GetUserFocus still gives that holder
    // inside the handler.
    if (gCurrentUserFocus && gCurrentUserFocus != this) gCurrentUserFocus->LostUserFocus();
    gCurrentUserFocus = this;
}

void CPU::Core_TouchMove(int px, int py)
{
    if (Quitting()) return;
    IPoint p = FixCPUCoordinates(px, py);
    App* app = gAppPtr;
    // A drag begins once the touch is farther from its start than mDragThreshold, not just as far:
    // with a threshold of 10, a move by (6, 8) is exactly 10 and stays a TouchMove, while (6, 9)
    // starts a drag. That same move then sends DragStart followed by Drag.
    if ((mCPUFlags & kDrag) && !mDragging && app->mTouchesDown > 0)
    {
        float d = gMath.Distance(static_cast<float>(app->mTouchStartPoint.x),
                                 static_cast<float>(app->mTouchStartPoint.y),
                                 static_cast<float>(app->mTouchPoint.x),
                                 static_cast<float>(app->mTouchPoint.y));
        if (d > static_cast<float>(mDragThreshold))
        {
            mDragging = true;
            gCurrentCPU = this;
            mTouchDelegate->DragStart(p.x, p.y);
        }
    }
    gCurrentCPU = this;
    if (mDragging)
        mTouchDelegate->Drag(p.x, p.y);
    else
        mTouchDelegate->TouchMove(p.x, p.y);
}

void CPU::Core_TouchEnd(int px, int py)
{
    if (Quitting()) return;
    IPoint p = FixCPUCoordinates(px, py);
    // The touch is released before the handlers run, so a touch focus they ask for is not undone
    // here.
    gAppPtr->UnfocusTouchesByID(gAppPtr->mCurrentTouchID);
    gCurrentCPU = this;
    if (mDragging) mTouchDelegate->DragEnd(p.x, p.y);
    gCurrentCPU = this;
    mTouchDelegate->TouchEnd(p.x, p.y);
    // Cleared last, so TouchEnd, which follows DragEnd after a drag, can still tell a drag from a
    // plain touch.
    mDragging = false;
}

void CPU::Core_Spin(int n)
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mTouchDelegate->Spin(n);
}

void CPU::Core_KeyDown(int key)
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mKeyboardDelegate->KeyDown(key);
}

void CPU::Core_KeyUp(int key)
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mKeyboardDelegate->KeyUp(key);
}

void CPU::Core_Char(int c)
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mKeyboardDelegate->Char(c);
}

void CPU::Core_Accelerometer(int ax, int ay, int az)
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mAccelerometerDelegate->Accelerometer(ax, ay, az);
}

void CPU::Core_GotKeyboardFocus()
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mKeyboardDelegate->GotKeyboardFocus();
}

void CPU::Core_LostKeyboardFocus()
{
    if (Quitting()) return;
    gCurrentCPU = this;
    mKeyboardDelegate->LostKeyboardFocus();
}

void CPU::Core_Enter()
{
    if (Quitting()) return;
    Enter();
}

void CPU::Core_Leave()
{
    if (Quitting()) return;
    Leave();
}

// Takes a point in the parent's coordinates and returns the deepest hit, the topmost child first.
// Normally a CPU that is untouchable or missed by the point shuts out its children too; with
// kHitChildrenOutside they are tried anyway, but the CPU itself is returned only if it is
// touchable and holds the point.
CPU* CPU::HitTest(float px, float py)
{
    bool outside = (mCPUFlags & kHitChildrenOutside) != 0;
    bool inside = false;
    if (IsTouchable())
    {
        ZarnRect hit(x - mTouchMarginX, y - mTouchMarginY, w + 2.0f * mTouchMarginX,
                     h + 2.0f * mTouchMarginY);
        inside = hit.ContainsPoint(px, py);
        if (!inside && !outside) return nullptr;
    }
    else if (!outside)
    {
        return nullptr;
    }
    if (mChildren)
    {
        // The same origin as in Core_Draw, so children are hit where they are drawn: centered with
        // x = 100 and w = 40, px = 130 reaches them as 10.
        float ox = x;
        float oy = y;
        if (IsCentered())
        {
            ox = x + w * 0.5f;
            oy = y + h * 0.5f;
        }
        for (int i = mChildren->GetCount() - 1; i >= 0; i--)
        {
            CPU* child = mChildren->GetCPU(i);
            if (child->IsKilled()) continue;
            if (CPU* found = child->HitTest(px - ox, py - oy)) return found;
        }
    }
    return inside ? this : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------

void CPU::AddCPU(CPU* cpu)
{
    if (!cpu) return;
    // The manager is made for the first child and owns what is added: it destroys the children it
    // still holds.
    if (!mChildren) mChildren = new CPUManager;
    mChildren->Add(cpu);
    cpu->mParent = this;
    if (gAppPtr && cpu->IsCentered()) gAppPtr->mTimesliceList.Add(cpu);
}

void CPU::AddCPUToBottom(CPU* cpu)
{
    if (!cpu) return;
    if (!mChildren) mChildren = new CPUManager;
    // Index 0 is drawn first and hit last, which puts the child beneath its siblings.
    mChildren->Insert(cpu, 0);
    cpu->mParent = this;
}

// The child is detached but not destroyed, so the caller has to look after it from here on.
void CPU::RemoveCPU(CPU* cpu)
{
    if (!cpu || !mChildren) return;
    mChildren->Remove(static_cast<Object*>(cpu));
    if (cpu->mParent == this) cpu->mParent = nullptr;
    if (gAppPtr && cpu->IsCentered()) gAppPtr->mTimesliceList.PointerList<Object*>::Remove(cpu);
}

// Destroys the children at once, without the kill lists, so it must not be called from code
// running inside one of them or during this manager's own pass.
void CPU::KillChildren()
{
    delete mChildren;
    mChildren = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Modal waits
// ---------------------------------------------------------------------------------------------

void CPU::Throttle(CPUCallback done, bool killOnRelease, bool onlyOnNonZero)
{
    // This form returns immediately, and the wait ends in ThrottleRelease or the destructor. A
    // second call before then replaces the first callback, which is not run.
    if (Quitting()) return;
    mThrottleDone = std::move(done);
    mKillOnRelease = killOnRelease;
    mDoneOnlyOnNonZero = onlyOnNonZero;
    gAppPtr->System_Clear();
    gAppPtr->RefreshTouches();
    mThrottling = true;
    mBlockingHold = false;
    mThrottleResult = 0;
}

// Blocks the caller while the application keeps running inside the loop, until ThrottleRelease,
// Kill or quitting. Without a release the result is 0.
int CPU::Throttle()
{
    if (Quitting()) return 0;
    App* app = gAppPtr;
    app->System_Clear();
    app->RefreshTouches();
    mThrottling = true;
    // Tells the parent's manager to park this object in mHeld, not on a kill list, if it is killed
    // while this function is on the stack.
    mBlockingHold = true;
    mThrottleResult = 0;
    while (!IsKilled() && !app->IsQuit())
    {
        app->Throttle();
        if (!mThrottling) break;
    }
    mBlockingHold = false;
    return mThrottleResult;
}

// The result is stored before the callback, which can read it. With onlyOnNonZero, a result of 0
// drops the callback unrun, though killOnRelease still applies.
void CPU::ThrottleRelease(int result)
{
    mThrottling = false;
    mThrottleResult = result;
    if (mThrottleDone)
    {
        // Moved out and emptied first, so a callback that starts another wait does not have its
        // new callback wiped, and a nested release does not run this one twice.
        CPUCallback done = std::move(mThrottleDone);
        mThrottleDone = nullptr;
        if (result != 0 || !mDoneOnlyOnNonZero) done(this);
        if (mKillOnRelease) Kill();
    }
}

// FeaturesChanged runs after each flag, so it sees the step between, with only one of the two
// changed. Showing sets kTouchable even on a CPU that was not touchable before it was hidden.
void CPU::Hide(bool hide)
{
    if (hide)
    {
        mCPUFlags &= static_cast<uint16_t>(~kVisible);
        FeaturesChanged();
        mCPUFlags &= static_cast<uint16_t>(~kTouchable);
        FeaturesChanged();
    }
    else
    {
        mCPUFlags |= kVisible;
        FeaturesChanged();
        mCPUFlags |= kTouchable;
        FeaturesChanged();
    }
}

void CPU::SetFlag(uint16_t flag, bool on)
{
    if (on)
        mCPUFlags |= flag;
    else
        mCPUFlags &= static_cast<uint16_t>(~flag);
    FeaturesChanged();
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

void CPU::Size()
{
    if (gAppPtr) SetPageRect();
    SizeChanged();
}

// Centers the size on the page less its reserved margins: a usable width of 800 and rw = 200 give
// x = 300. Without an application the rectangle stays as it was, but SizeChanged still runs.
void CPU::Size(float rw, float rh)
{
    if (gAppPtr)
    {
        AppGraphicsLink& g = gAppPtr->Graphics();
        float pw = static_cast<float>(g.PageWidth()) - g.ReservedMarginX();
        float ph = static_cast<float>(g.PageHeight()) - g.ReservedMarginY();
        x = pw * 0.5f - rw * 0.5f;
        y = ph * 0.5f - rh * 0.5f;
        w = rw;
        h = rh;
    }
    SizeChanged();
}

void CPU::Resize(float rx, float ry, float rw, float rh)
{
    x = rx;
    y = ry;
    w = rw;
    h = rh;
    SizeChanged();
}

void CPU::Resize(ZarnPoint a, ZarnPoint b)
{
    ZarnRect::Resize(a, b);
    SizeChanged();
}

// Takes off the corner of this CPU and of each ancestor: at (10, 5) inside a parent at (100, 50),
// the screen point (130, 70) becomes (20, 15). ConvertLocalToScreen adds the same offsets back.
ZarnPoint CPU::ConvertScreenToLocal(ZarnPoint p)
{
    for (CPU* c = this; c; c = c->mParent)
    {
        p.x -= c->x;
        p.y -= c->y;
    }
    return p;
}

ZarnPoint CPU::ConvertLocalToScreen(ZarnPoint p)
{
    for (CPU* c = this; c; c = c->mParent)
    {
        p.x += c->x;
        p.y += c->y;
    }
    return p;
}

ZarnRect CPU::ConvertRectToScreen()
{
    ZarnPoint p = ConvertLocalToScreen(ZarnPoint(0.0f, 0.0f));
    return ZarnRect(p.x, p.y, w, h);
}

// Gives the screen's origin as seen from this CPU, with this CPU's own size: a corner at (110, 55)
// on the screen gives (-110, -55).
ZarnRect CPU::ConvertRectToLocal()
{
    ZarnPoint p = ConvertLocalToScreen(ZarnPoint(0.0f, 0.0f));
    return ZarnRect(-p.x, -p.y, w, h);
}

ZarnRect CPU::ConvertRectToLocal(ZarnRect r)
{
    ZarnPoint a = ConvertScreenToLocal(ZarnPoint(r.x, r.y));
    ZarnPoint b = ConvertScreenToLocal(ZarnPoint(r.x + r.w, r.y + r.h));
    return ZarnRect(a, b);
}

// ---------------------------------------------------------------------------------------------
// Focus requests
// ---------------------------------------------------------------------------------------------

void CPU::FocusTouches(bool on)
{
    // Giving up the focus works only while this CPU holds it, so a late call cannot take it from
    // another CPU. The keyboard and accelerometer requests keep the same rule.
    if (!gAppPtr) return;
    if (on)
        gAppPtr->mTouchFocus = this;
    else if (gAppPtr->mTouchFocus == this)
        gAppPtr->mTouchFocus = nullptr;
}

void CPU::FocusKeyboard(bool on)
{
    if (!gAppPtr) return;
    // Goes through the application's method rather than writing mKeyboardFocus directly, as the
    // touch and accelerometer requests do with their fields.
    if (on)
        gAppPtr->FocusKeyboard(this);
    else if (gAppPtr->mKeyboardFocus == this)
        gAppPtr->FocusKeyboard(nullptr);
}

void CPU::FocusAccelerometer(bool on)
{
    if (!gAppPtr) return;
    if (on)
        gAppPtr->mAccelerometerFocus = this;
    else if (gAppPtr->mAccelerometerFocus == this)
        gAppPtr->mAccelerometerFocus = nullptr;
}

void CPU::FocusBackButton(bool on)
{
    if (!gAppPtr) return;
    // Back-button requests go into a list and spin requests onto a stack, so several CPUs can be
    // registered and one can withdraw without removing the others.
    if (on)
        gAppPtr->mBackButtonList.Add(this);
    else
        gAppPtr->mBackButtonList.Remove(this);
}

void CPU::FocusSpins(bool on)
{
    if (!gAppPtr) return;
    if (on)
        gAppPtr->mSpinStack.Push(this);
    else
        gAppPtr->RemoveFromSpinStack(this);
}

bool CPU::IsFocusKeyboard(bool withChildren)
{
    if (gAppPtr && gAppPtr->mKeyboardFocus == this) return true;
    // With withChildren the search covers the whole subtree, so a parent can learn that a field
    // deep inside it has the keyboard.
    if (!withChildren || !mChildren) return false;
    for (int i = 0; i < mChildren->GetCount(); i++)
        if (mChildren->GetCPU(i)->IsFocusKeyboard(true)) return true;
    return false;
}

bool CPU::IsHover()
{
    return gAppPtr && gAppPtr->mHoverCPU == this;
}

// Takes over a touch already under way as Core_TouchStart would, but without calling TouchStart.
// With mDragging cleared, a drag has to pass the threshold test again.
void CPU::KidnapTouch()
{
    mDragging = false;
    if (!gAppPtr) return;
    if (mCaptureTouches) gAppPtr->FocusTouchesByID(gAppPtr->mCurrentTouchID, this);
    if (gCurrentUserFocus && gCurrentUserFocus != this) gCurrentUserFocus->LostUserFocus();
    gCurrentUserFocus = this;
    gAppPtr->UniquifyTouchID(this);
}

bool CPU::IsFPSCursor()
{
    return gAppPtr && gAppPtr->mPointerLockCPU == this;
}

// ---------------------------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------------------------

void CPU::AddTimer(void* data, int updates)
{
    if (!mTimers) mTimers = new std::vector<TimerRecord>;
    // `data` goes back to Notify unchanged when the timer fires and is not freed here. A timer
    // added during this CPU's own Update already counts that same pass.
    mTimers->push_back(TimerRecord{data, updates});
}

void CPU::SetCursor(int n)
{
    mCursor = n;
    if (gAppPtr) gAppPtr->RefreshCursor();
}

void CPU::SetCurrentCPU(CPU* cpu)
{
    gCurrentCPU = cpu;
}

CPU* CPU::GetCurrentCPU()
{
    return gCurrentCPU;
}

// Without an application the callers still get a usable reference, to one shared link.
AppGraphicsLink& CPU::G()
{
    static AppGraphicsLink* none = new AppGraphicsLink;  // never destroyed, like the app's links
    return gAppPtr ? gAppPtr->Graphics() : *none;
}

CPU* CPU::GetUserFocus()
{
    return gCurrentUserFocus;
}

// Changes the pointer only: the former holder gets no LostUserFocus, unlike in Core_TouchStart and
// KidnapTouch.
void CPU::SetUserFocus(CPU* cpu)
{
    gCurrentUserFocus = cpu;
}
