#include "app/zarn_services.h"

#include "platform/os_paths.h"

int gThrottleThreadlock = -1;

String ResolvePath(String path)
{
    char out[Common::kPathSize];
    Common::FixPath(path.c(), out);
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
    String result(text);
    delete[] text;
    return result;
}

intptr_t OSCore_Query(String text)
{
    return OS_Core::Query(text.c(), nullptr);
}

void BeginSaveRedirect()
{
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
    return String("");
}

namespace
{

String ReplaceMarks(String text, bool touch, char const* lower, char const* capital,
                    char const* upper)
{
    String result = text;
    bool useTouch = touch || OS_Core::IsTouchDevice();
    result.Replace("[cl]", useTouch ? lower : "click", 0);
    result.Replace("[Cl]", useTouch ? capital : "Click", 0);
    result.Replace("[CL]", useTouch ? upper : "CLICK", 0);
    return result;
}

}  // namespace

String ClickOrTouch(String text, bool touch)
{
    return ReplaceMarks(text, touch, "touch", "Touch", "TOUCH");
}

String ClickOrTap(String text, bool touch)
{
    return ReplaceMarks(text, touch, "tap", "Tap", "TAP");
}
