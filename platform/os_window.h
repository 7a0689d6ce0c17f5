// OS_Core's window side: start-up and shutdown of SDL and of the one application window, its
// size and fullscreen state, the quit flag, the mouse cursor table and the OpenGL context of the
// window.
//
// The window runs on SDL2. The names and behaviour below are those the layers above code
// against; where SDL2 differs from the interface (window events, fullscreen, text input, cursors,
// drop events) the difference is mapped inside platform/ and explained where it is done.
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

namespace OS_Core
{

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown.
// ---------------------------------------------------------------------------------------------
// Empties the identity texts, starts SDL's video and events subsystems, sets the OpenGL context
// attributes, creates the window at the stored resolution (hidden when QJT_HIDDEN or QJT_PADTEST
// is set), sets its minimum size, starts text input, sets "icon.png" of the working folder as
// the window icon, finds the package folder and fills the cursor table. A failure to start SDL or
// to create the window ends the process through Error.
// When the environment names no display at all (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER all
// unset or empty) nothing is started: the console says that no display was found and false is
// answered, for the program to end with a failure. True otherwise.
bool Startup();
// The start of a run without a display (the headless tool modes): the identity texts and the
// engine's platform link as Startup sets them, the package folder from the program's own path,
// and the player's storage kept in memory (KeepStorageInMemory). Nothing of SDL, the window,
// OpenGL or audio is started or called, then or later, as long as the layers above keep to their
// headless links.
void StartupHeadless();
// For a program that draws pictures but shows nothing (the level preview tool): when the
// environment names no display, Startup makes its window with SDL's offscreen video driver on an
// EGL context of Mesa's surfaceless platform instead of refusing to start. No display server is
// needed, and the pictures read back are those a window on a display gives. With a display
// named, nothing changes. Call before Startup.
void DrawOffscreenWithoutDisplay();
// Deletes the OpenGL context, destroys the window, releases every thread lock, waits while
// critical threads run, frees the cursors and quits SDL. A window that another program
// destroyed is left alone, with SDL's video (os_window_end.cpp).
void Shutdown();
// Fills the cursor table (slots 0-8; slot 5 and any cursor that cannot be made stay empty).
void CreateCursors();
// Does nothing on this platform.
void LockSystemThread(bool lock);

// ---------------------------------------------------------------------------------------------
// Window size, fullscreen and quitting.
// ---------------------------------------------------------------------------------------------
// Stores the size and fullscreen flag; with a window, cuts the size to the display's usable
// bounds, applies size and fullscreen state, reads the pixel size back and queues SystemNotify
// "SYSTEMNOTIFY_RESOLUTION". Before start-up it only stores the size for the window to come.
void SetResolution(int width, int height, bool fullscreen);
// The stored pixel size (null pointers are skipped).
void GetResolution(int* width, int* height);
// Reads the window's pixel size and fullscreen state, tells the graphics core
// (Graphics_Core::WindowChanged) and queues SystemNotify "SYSTEMNOTIFY_RESOLUTION". The pump calls
// it when the pixel size changes, the fullscreen toggle after each change.
void WindowPixelSizeChanged();
// The window's fullscreen state as last seen (before start-up: as requested).
bool IsFullscreen();
// Switches the window to the desktop fullscreen mode or back to a window and reads its state
// back as WindowPixelSizeChanged does; before start-up it only stores the flag.
void SetFullscreen(bool on);
void ToggleFullscreen();
// The window's X11 window id, for a dialog of another toolkit that belongs to the game's window
// (kept above it and centred on it); 0 without a window or on another window system.
unsigned long NativeWindowId();
// Whether the window system holds the window at the pixel size the program draws for. A window
// manager applies a new size a moment after it was asked for (the window is made at one size
// and given the game's at once): a frame drawn for the new size before that is shown on the old
// surface, cut off or shifted. True without a window, or on another window system than X11.
bool WindowHasItsSize();
// The quit flag: set by the window system's quit request, a signal asking the program to end
// (SIGTERM, SIGINT, SIGHUP) or the window destroyed from outside.
bool WantShutdown();
// The program's final save on quitting is written (a program asked to end from outside is
// ended by force only after it, os_window_end.cpp).
void FinalSaveWritten();
// Posts a quit request; the next Pump sets the flag.
void RequestShutdown();

// ---------------------------------------------------------------------------------------------
// The OpenGL context of the window (core profile 3.2).
// ---------------------------------------------------------------------------------------------
// The context attributes: core profile 3.2, 8 bits of red, green, blue and alpha, double
// buffering, sharing with the current context; a 16-bit depth buffer only when depth is true
// and a stencil buffer of stencilBits only when above 0. Start-up sets them with no depth and no
// stencil unless the graphics core asks for them (Graphics_Core::PreStartup, which start-up
// calls).
void SetGLAttributes(bool depth, int stencilBits);
// Creates the context on the window once (an existing one stays in use) and makes it current,
// then checks that the driver has every OpenGL entry point the renderer calls. Ends the process
// through Error with "Could not create OpenGL Context: %s" when no context can be made. Returns
// whether every entry point the renderer needs is loaded.
bool CreateGLContext();
// The context (null before CreateGLContext).
void* GetGLContext();
// True when every OpenGL entry point the renderer calls has been loaded.
bool GLEntryPointsLoaded();
// Shows the frame drawn into the back buffer.
void SwapWindow();

}  // namespace OS_Core
