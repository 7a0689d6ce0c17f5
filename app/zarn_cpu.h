// CPU and CPUManager: the nodes of the engine's object tree and their child lists.
//
// Every screen, menu, widget, service object and the application itself is a CPU: a rectangle
// in its parent's coordinates (the ZarnRect base), a list of children, state flags, five
// delegates that receive its hooks, optional callback hooks, timers and a modal wait. The tree is
// updated depth first from the application once per update and drawn depth first once per frame;
// touches reach the topmost CPU under the point (see App's dispatch).
//
// Each operation named Core_* is the engine's handler: it checks the application state, keeps
// the tree in order and calls the hook of the same name without the prefix, usually on a
// delegate (the CPU itself unless redirected).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class CPU;
class AppGraphicsLink;

using CPUCallback = std::function<void(CPU*)>;

// The child list of a CPU: an ObjectManager that also parks killed CPUs whose deletion must wait
// for the end of a blocking wait on them.
class CPUManager : public ObjectManager
{
public:
    CPUManager();
    ~CPUManager() override;

    // Retires killed children, initialises new ones and updates the active ones.
    void Update();
    // Draws the children from the bottom to the top.
    void Draw();
    // The topmost child (from the last to the first) that answers HitTest, or null.
    CPU* Pick(float x, float y);
    void Multitasking(bool active);
    void SystemNotify(String text);
    // Leaves the application's timeslice list, then deletes the CPU when heap-owned.
    void DestroyObject(Object* object) override;
    void ClearKillLists();

    CPU* GetCPU(int i);

    PointerList<void*> mHeld;  // killed CPUs waiting for their blocking wait to end
};

class CPU : public Object, public ZarnRect
{
public:
    // Flag bits of mCPUFlags.
    static constexpr uint16_t kTouchable = 1;
    static constexpr uint16_t kVisible = 2;
    static constexpr uint16_t kActive = 4;
    static constexpr uint16_t kClip = 8;
    static constexpr uint16_t kCentered = 16;
    static constexpr uint16_t kHitChildrenOutside = 32;
    static constexpr uint16_t kDrag = 64;

    struct TimerRecord
    {
        void* data;
        int updatesLeft;
    };

    CPU();
    ~CPU() override;

    // --- Object ---
    void Initialize() override {}
    void Update() override {}
    void Draw() override {}
    void Notify(void* data) override {}
    void Kill() override;

    // --- Lifetime ---
    // Sets the CPU* variable that target points at to this CPU and remembers it.
    virtual void HookTo(void* target);
    // As HookTo, except that a variable already holding a CPU makes this one kill itself.
    virtual void HookToSingleton(void* target);
    void Unhook();

    virtual void SizeChanged() {}
    virtual String WhoAreYou() { return String("CPU"); }

    // --- Tree passes ---
    virtual void Core_Initialize();
    virtual void Core_Update();
    virtual void Core_Draw();
    virtual void DrawOverlay() {}
    virtual void DrawToolTip() {}
    virtual void Core_Multitasking(bool active);
    virtual void Multitasking(bool active) {}
    virtual void Core_SystemNotify(String text);
    virtual void SystemNotify(String text) {}
    virtual bool WantsOnscreenKeyboard() { return true; }
    virtual void Back() {}

    // --- Input handlers (coordinates local to this CPU's rectangle) ---
    virtual void Core_TouchStart(int x, int y);
    virtual void Core_TouchMove(int x, int y);
    virtual void Core_TouchEnd(int x, int y);
    virtual void Core_Spin(int n);
    virtual void Core_KeyDown(int key);
    virtual void Core_KeyUp(int key);
    virtual void Core_Char(int c);
    virtual void Core_Accelerometer(int x, int y, int z);
    virtual void Core_GotKeyboardFocus();
    virtual void Core_LostKeyboardFocus();
    virtual void Drag(int x, int y) {}
    virtual void DragStart(int x, int y) {}
    virtual void DragEnd(int x, int y) {}
    virtual void TouchStart(int x, int y) {}
    virtual void TouchMove(int x, int y) {}
    virtual void TouchEnd(int x, int y) {}
    virtual void Spin(int n) {}
    virtual void KeyDown(int key) {}
    virtual void KeyUp(int key) {}
    virtual void Char(int c) {}
    virtual void Accelerometer(int x, int y, int z) {}
    virtual void GotKeyboardFocus() {}
    virtual void LostKeyboardFocus() {}
    // The point relative to the centre when the centred flag is set.
    virtual IPoint FixCPUCoordinates(int x, int y);
    virtual void Core_Enter();
    virtual void Core_Leave();
    virtual void Enter() {}
    virtual void Leave() {}
    virtual void LostUserFocus() {}
    // The deepest touchable CPU at the point (in the parent's coordinates), or null.
    virtual CPU* HitTest(float x, float y);

    // --- Children ---
    virtual void AddCPU(CPU* cpu);
    void AddCPUToBottom(CPU* cpu);
    void RemoveCPU(CPU* cpu);
    void KillChildren();

    // --- Modal waits ---
    // The non-blocking form: the CPU keeps living; ThrottleRelease finishes it.
    virtual void Throttle(CPUCallback done, bool killOnRelease, bool onlyOnNonZero);
    // The blocking form: turns the main loop until ThrottleRelease, a kill or a quit.
    int Throttle();
    void ThrottleRelease(int result);

    virtual void Hide(bool hide);
    virtual void FeaturesChanged() {}
    virtual int NotifyEX(void* data) { return 0; }
    virtual void UpdateTimeslice(float slice) {}

    // --- Geometry ---
    // The usable page; SizeChanged.
    void Size();
    // Centred on the usable page.
    void Size(float w, float h);
    void Resize(float x, float y, float w, float h);
    void Resize(ZarnPoint a, ZarnPoint b);
    ZarnPoint ConvertScreenToLocal(ZarnPoint p);
    ZarnPoint ConvertLocalToScreen(ZarnPoint p);
    ZarnRect ConvertRectToScreen();
    ZarnRect ConvertRectToLocal();
    ZarnRect ConvertRectToLocal(ZarnRect r);

    // --- Focus requests ---
    void FocusTouches(bool on);
    void FocusKeyboard(bool on);
    void FocusAccelerometer(bool on);
    void FocusBackButton(bool on);
    void FocusSpins(bool on);
    bool IsFocusKeyboard(bool withChildren);
    bool IsHover();
    void KidnapTouch();
    bool IsFPSCursor();

    // --- Other ---
    void AddTimer(void* data, int updates);
    void SetCursor(int n);
    // Copies another CPU's settings into this one: the four hooks, the state flags, the cursor
    // id, the hit margins, the notify target, the drag threshold and the touch-focus flag; not
    // the rectangle, parent, children, delegates, timers or wait state. No FeaturesChanged.
    CPU* Copy(CPU* other);
    static void SetCurrentCPU(CPU* cpu);
    static CPU* GetCurrentCPU();
    // The CPU that received the last touch start (the user focus); on the next touch start of
    // another CPU it gets LostUserFocus.
    static CPU* GetUserFocus();
    static void SetUserFocus(CPU* cpu);
    AppGraphicsLink& G();

    bool IsTouchable() const { return (mCPUFlags & kTouchable) != 0; }
    bool IsVisible() const { return (mCPUFlags & kVisible) != 0; }
    bool IsActive() const { return (mCPUFlags & kActive) != 0; }
    bool IsCentered() const { return (mCPUFlags & kCentered) != 0; }
    void SetFlag(uint16_t flag, bool on);

    CPU** mHookTarget = nullptr;
    // The updates this CPU has run (Core_Update), counted unless mUpdateCountingOff; the
    // application's is the application's update count.
    int mUpdateCount = 0;
    bool mUpdateCountingOff = false;
    CPU* mUpdateDelegate;
    CPU* mDrawDelegate;
    CPU* mTouchDelegate;
    CPU* mKeyboardDelegate;
    CPU* mAccelerometerDelegate;
    bool mDragging = false;
    int8_t mDragThreshold = 5;
    float mTouchMarginX = 0.0f;
    float mTouchMarginY = 0.0f;
    CPUManager* mChildren = nullptr;
    std::vector<TimerRecord>* mTimers = nullptr;
    int mCursor = 0;
    CPU* mNotifyTarget = nullptr;
    int mNotifyEvent = 0;
    int64_t mNotifyData = 0;
    bool mThrottling = false;
    bool mBlockingHold = false;
    int mThrottleResult = 0;
    CPUCallback mThrottleDone;
    bool mKillOnRelease = false;
    bool mDoneOnlyOnNonZero = false;
    uint16_t mCPUFlags = kTouchable | kVisible | kActive;
    int mPauseCount = 0;
    CPU* mParent = nullptr;
    bool mFirstDraw = true;
    bool mCaptureTouches = true;
    CPUCallback mInitializeHook;
    CPUCallback mUpdateHook;
    CPUCallback mDrawHook;
    CPUCallback mDrawOverlayHook;

private:
    void SetPageRect();
};
