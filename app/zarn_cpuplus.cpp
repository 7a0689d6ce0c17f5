/*
 * Moves a touch from pressed to dragging on top of the CPU handlers, and puts up a pause screen
 * that holds the application's pause count and audio until it is touched.
 */
#include "app/zarn_cpuplus.h"

#include "app/zarn_app.h"

CPUPlus::CPUPlus()
{
    mPressed = false;
    mDragging = false;
}

void CPUPlus::Kill()
{
    CPU::Kill();
}

void CPUPlus::Core_TouchStart(int x, int y)
{
    CPU::Core_TouchStart(x, y);
    mPressed = true;
    mDragging = false;
}

void CPUPlus::Core_TouchMove(int x, int y)
{
    CPU::Core_TouchMove(x, y);
    if (mPressed && gAppPtr)
    {
        float dx = static_cast<float>(gAppPtr->mTouchStartPoint.x) -
                   static_cast<float>(gAppPtr->mTouchPoint.x);
        float dy = static_cast<float>(gAppPtr->mTouchStartPoint.y) -
                   static_cast<float>(gAppPtr->mTouchPoint.y);
        // The distance is squared, so offsets of 2 and 1 give 5 and stay a press, while 2 and 2
        // give 8 and start the drag.
        if (dx * dx + dy * dy > 5.0f)
        {
            // Clearing this keeps StartDrag to one call per touch; the same move then goes on to
            // Drag.
            mPressed = false;
            mDragging = true;
            StartDrag(x, y);
        }
    }
    if (mDragging) Drag(x, y);
}

void CPUPlus::Core_TouchEnd(int x, int y)
{
    CPU::Core_TouchEnd(x, y);
    mPressed = false;
    mDragging = false;
}

PauseOverlay::PauseOverlay()
{
    App* app = gAppPtr;
    if (!app) return;
    if (app->mPauseCount != 0)
    {
        Kill();
        // Nothing else holds this overlay: the tree retires and deletes it at its next update.
        if (IsHeapOwned()) app->AddCPU(this);
        return;
    }
    app->mPauseCount = 1;
    app->Audio().Pause(true);
    if (app->mIsolation)
    {
        app->AddCPU(this);
        app->mIsolation->Add(this);
    }
    else
    {
        app->AddCPU(this);
        app->IsolateCPU(this, false);
    }
}

void PauseOverlay::TouchStart(int x, int y)
{
    App* app = gAppPtr;
    if (!app) return;
    Kill();
    app->Audio().Pause(false);
    // The count stops at zero: 3 becomes 2, while 1 and 0 both become 0.
    app->mPauseCount = (app->mPauseCount > 1 ? app->mPauseCount : 1) - 1;
    app->RecoverTime();
}
