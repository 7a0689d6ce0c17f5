// Ending the program from outside (os_window_end.cpp): signals asking it to end and a window
// destroyed by another program both end the game as a quit does, within two seconds. Platform
// sources only; main thread unless said otherwise.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace OS_Core::Private
{

// Before SDL starts: SIGTERM, SIGINT and SIGHUP ask the game to end, and the watch thread that
// ends a shutdown taking longer than two seconds waits.
void PrepareEnding();
// Once the window exists: its destruction from outside is watched (window-system events and X
// errors naming it).
void WatchWindowEnding(SDL_Window* window);
// The event pump's window-system events.
void SeeWindowSystemEvent(SDL_SysWMmsg const* message);
// The program's final save is written: from now on the watch may end it at any moment (any
// thread).
void EndingSaved();
// The window was destroyed from outside: it and SDL's video are not to be touched again.
bool WindowGone();
// A signal asked the program to end, or its window is gone (any thread).
bool EndRequested();

}  // namespace OS_Core::Private
