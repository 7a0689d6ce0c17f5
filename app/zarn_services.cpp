/*
 * Gives the application plain functions over OS_Core, Graphics_Core and Common, passing String
 * text on as C strings. Most calls forward directly. The rest add a rule of their own: paths that
 * may have been cut are refused, the throttle lock is made on first use, and marked words are
 * swapped to suit mouse or touch. CallSoonObject instead relies on an object list to call its
 * Update.
 */
#include "app/zarn_services.h"

#include <cstring>

#include "app/zarn_app.h"
#include "app/internal/app_state.h"
#include "engine/zarn_console.h"
#include "platform/graphics_core.h"
#include "platform/os_paths.h"

// Negative means the lock has not been made yet.
int gThrottleThreadlock = -1;

String ResolvePath(String path)
{
    // A path is never cut to fit: one that is (or resolves to) as long as the buffer could be
    // a cut one, so it is refused and the caller gets the empty text.
    int const limit = Common::kPathSize - 1;
    // If kPathSize were 16, the limit would be 15 and the longest accepted path 14 characters,
    // since 15 would fill the buffer up to its terminator.
    if (path.Len() >= limit)
    {
        gConsole.Out("ResolvePath: a path of %d bytes (\"%s...\") is too long; refused", path.Len(),
                     path.GetSubString(0, 48));
        return String("");
    }
    char out[Common::kPathSize] = "";
    Common::FixPath(path.c(), out);
    // strnlen stops at the end of the buffer even if no terminator was written.
    if (strnlen(out, sizeof out) >= static_cast<size_t>(limit))
    {
        gConsole.Out("ResolvePath: \"%s...\" resolves to a path too long for %d bytes; refused",
                     path.GetSubString(0, 48), limit);
        return String("");
    }
    return String(out);
}

String PeekPath(String path)
{
    return ResolvePath(path);
}

void Sleep(int ms)
{
    OS_Core::Sleep(ms);
}

void Thread(void (*fn)(void*), void* arg)
{
    OS_Core::Thread(fn, arg);
}
void SetThreadPriority(float p)
{
    OS_Core::SetThreadPriority(p);
}
int CreateThreadLock()
{
    return OS_Core::CreateThreadLock();
}
void ThreadLock(int handle)
{
    OS_Core::ThreadLock(handle);
}
void ThreadUnlock(int handle)
{
    OS_Core::ThreadUnlock(handle);
}
void KillThreadLock(int handle)
{
    OS_Core::ReleaseThreadLock(handle);
}
// Does the same as KillThreadLock, so a handle needs one of the two, not both.
void DeleteThreadLock(int handle)
{
    OS_Core::ReleaseThreadLock(handle);
}

void ThrottleLock()
{
    if (gThrottleThreadlock < 0) gThrottleThreadlock = OS_Core::CreateThreadLock();
    OS_Core::ThreadLock(gThrottleThreadlock);
}

void ThrottleUnlock()
{
    // Does nothing before the first ThrottleLock.
    if (gThrottleThreadlock >= 0) OS_Core::ThreadUnlock(gThrottleThreadlock);
}

void CopyToClipboard(String text)
{
    OS_Core::CopyToClipboard(text.c());
}

String PasteFromClipboard()
{
    char* text = OS_Core::PasteFromClipboard();
    if (!text) return String("");
    // The platform hands over an array made with new[], so the text is copied before the array is
    // freed here.
    String result(text);
    delete[] text;
    return result;
}

intptr_t OSCore_Query(String text)
{
    return OS_Core::Query(text.c(), nullptr);
}

bool GraphicsCore_Query(String text)
{
    return Graphics_Core::Query(text.c());
}

void CallSoonObject::Update()
{
    // Marked first, so a pass started from inside the function would not run it again. While
    // quitting, the function is skipped but the object still retires.
    Kill();
    if (gAppPtr && !gAppPtr->IsQuit() && mFunction) mFunction(mData);
}

void BeginSaveRedirect()
{
    // Aliases are pushed, so each call needs its own EndSaveRedirect to pop them.
    Common::PushAlias("sandbox://", "scratch://__sandbox/");
    Common::PushAlias("cloud://", "scratch://__cloud/");
}

void EndSaveRedirect()
{
    Common::PopAlias("sandbox://");
    Common::PopAlias("cloud://");
}

String RestoreLegacyFiles(bool)
{
    // Restores nothing: the argument is ignored and the result is empty.
    return String("");
}

namespace
{

String ReplaceMarks(String text, bool touch, char const* lower, char const* capital,
                    char const* upper)
{
    String result = text;
    bool useTouch = UsesTouchWords(touch);
    // With touch words from ClickOrTap, "[Cl] here" becomes "Tap here"; text without marks comes
    // back unchanged.
    result.Replace("[cl]", useTouch ? lower : "click", 0);
    result.Replace("[Cl]", useTouch ? capital : "Click", 0);
    result.Replace("[CL]", useTouch ? upper : "CLICK", 0);
    return result;
}

}  // namespace

bool UsesTouchWords(bool touch)
{
    // Passing false cannot force mouse wording on a touch device.
    return touch || OS_Core::IsTouchDevice();
}

String ClickOrTouch(String text, bool touch)
{
    return ReplaceMarks(text, touch, "touch", "Touch", "TOUCH");
}

String ClickOrTap(String text, bool touch)
{
    return ReplaceMarks(text, touch, "tap", "Tap", "TAP");
}
