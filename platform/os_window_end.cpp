// Ending the program from outside: a request to end (SIGTERM, SIGINT, SIGHUP) and a window that
// another program destroyed (a window manager's kill, `xdotool windowclose`) end the game as a
// quit does, within two seconds.
//
// A signal sets the quit flag that the main loop reads each update, so the game leaves its loop
// and saves as for a quit. A window destroyed from outside is seen from its DestroyNotify (a
// window-system event SDL hands on) or from an X error naming it: the quit flag is set too, and
// the shutdown leaves the window and SDL's video alone, since destroying a window that no
// longer exists waits for an X event that never comes. An X error about the lost window no
// longer ends the process at once (Xlib's own handler exits without saving).
//
// Either way a watch thread ends the process two seconds after the request if the shutdown has
// not finished by then (once the final save is written, if it is still being written), so
// nothing can keep a game that was asked to end alive.
//
// The window's X11 id for the dialogs of other toolkits (NativeWindowId) and its size as the X
// server holds it (WindowHasItsSize) are read here too, since this file alone includes Xlib's
// headers.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/zarn_console.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/os_window_end.h"
#include "platform/os_window.h"

namespace
{

// How long the shutdown may take after a request to end.
constexpr auto kEndingGrace = std::chrono::milliseconds(1800);

// How much longer a final save still being written may take.
constexpr auto kEndingSaveLimit = std::chrono::seconds(8);

volatile sig_atomic_t gEndSignalled = 0;
std::atomic<bool> gEndingSaved{false};
std::atomic<bool> gWindowGone{false};
std::atomic<bool> gEndingWatchArmed{false};
sem_t gEndingWatchStart;
Window gEndingWindow = 0;
XErrorHandler gEarlierXErrors = nullptr;

void WriteEndingLine(char const* text)
{
    ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

void ArmEndingWatch()
{
    if (!gEndingWatchArmed.exchange(true)) sem_post(&gEndingWatchStart);
}

void EndingSignal(int)
{
    gEndSignalled = 1;
    // sem_post is safe in a signal handler; the watch thread does the rest.
    if (!gEndingWatchArmed.exchange(true)) sem_post(&gEndingWatchStart);
}

void EndingWatch()
{
    while (sem_wait(&gEndingWatchStart) != 0)
    {
    }
    std::this_thread::sleep_for(kEndingGrace);
    // A final save still being written (a very busy machine) is let finish first.
    auto const limit = std::chrono::steady_clock::now() + kEndingSaveLimit;
    while (!gEndingSaved && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteEndingLine(
        "The program was asked to end and had not finished after 1.8 s: it ends now.\n");
    _exit(0);
}

void NoteWindowGone()
{
    if (gWindowGone.exchange(true)) return;
    OS_Core::gWantShutdown = true;
    ArmEndingWatch();
}

int EndingXErrors(Display* display, XErrorEvent* error)
{
    // Errors about the destroyed window (drawing into it, asking about it) are expected until
    // the loop has ended; any other error goes to the handler that was there before.
    if (gWindowGone || (gEndingWindow != 0 && error->resourceid == gEndingWindow))
    {
        NoteWindowGone();
        return 0;
    }
    return gEarlierXErrors ? gEarlierXErrors(display, error) : 0;
}

}  // namespace

namespace OS_Core::Private
{

void PrepareEnding()
{
    // SDL's own handlers would only post a quit event, which a blocked main thread never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sem_init(&gEndingWatchStart, 0, 0);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = EndingSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
    std::thread(EndingWatch).detach();
}

void WatchWindowEnding(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gEndingWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    gEarlierXErrors = XSetErrorHandler(EndingXErrors);
}

void SeeWindowSystemEvent(SDL_SysWMmsg const* message)
{
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    XEvent const& event = message->msg.x11.event;
    if (event.type == DestroyNotify && gEndingWindow != 0 &&
        event.xdestroywindow.window == gEndingWindow)
        NoteWindowGone();
}

void EndingSaved()
{
    gEndingSaved = true;
}

bool WindowGone()
{
    return gWindowGone;
}

bool EndRequested()
{
    return gEndSignalled != 0 || gWindowGone;
}

}  // namespace OS_Core::Private

namespace OS_Core
{

unsigned long NativeWindowId()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!gWindow || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

bool WindowHasItsSize()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!gWindow || Private::WindowGone() || !SDL_GetWindowWMInfo(gWindow, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return true;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height,
                      &border, &depth))
        return true;
    return static_cast<int>(width) == gResolutionWidth &&
           static_cast<int>(height) == gResolutionHeight;
}

}  // namespace OS_Core
