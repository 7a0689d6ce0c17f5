// Application services as free functions: path peeking, thin wrappers over the platform's
// threads, locks, clipboard and queries, the throttle lock, the save redirection, secure logging
// and the click/touch wording helpers.
#pragma once

#include <cstdint>

#include "app/zarn_object.h"
#include "engine/zarn_string.h"
#include "platform/os_core.h"

// Common::FixPath of the path.
String ResolvePath(String path);
String PeekPath(String path);

void Sleep(int ms);

void Thread(void (*fn)(void*), void* arg);
void SetThreadPriority(float p);
int CreateThreadLock();
void ThreadLock(int handle);
void ThreadUnlock(int handle);
void KillThreadLock(int handle);
void DeleteThreadLock(int handle);

// The recursive lock held around each turn of the main loop. Makes the throttle lock when it does
// not exist yet, then takes it.
void ThrottleLock();
void ThrottleUnlock();

void CopyToClipboard(String text);
String PasteFromClipboard();

intptr_t OSCore_Query(String text);
// The graphics core's answer to the query text.
bool GraphicsCore_Query(String text);

// While the application saves everything, "sandbox://" and "cloud://" land in
// "scratch://__sandbox/" and "scratch://__cloud/". Ending the redirection restores whatever the
// two prefixes mapped to before (portable mode's aliases stay in force).
void BeginSaveRedirect();
void EndSaveRedirect();

// Formats the text and appends it to "sandbox://securelog.txt".
template <class... Args>
void SecureLog(LiteralFormat format, Args const&... args)
{
    OS_Core::SecureLog("sandbox://securelog.txt", Sprintf(format.c(), args...).c());
}

String RestoreLegacyFiles(bool);

// Runs a function once, at its first update in whatever object list it is added to (and only
// while the application exists and is not quitting), then retires itself.
class CallSoonObject : public Object
{
public:
    CallSoonObject(void (*function)(void*) = nullptr, void* data = nullptr)
        : mFunction(function), mData(data)
    {
    }
    void Update() override;

    void (*mFunction)(void*);
    void* mData;
};

// "[cl]", "[Cl]" and "[CL]" become "touch"/"Touch"/"TOUCH" on a touch device or when touch is
// set, else "click"/"Click"/"CLICK". ClickOrTap says "tap" instead of "touch".
String ClickOrTouch(String text, bool touch);
String ClickOrTap(String text, bool touch);
// Whether texts speak of touches rather than the mouse: on a touch device or when touch is set.
bool UsesTouchWords(bool touch);
