// The OS core's module state that several platform units share: the one window and what is
// known of it (pixel size, fullscreen state), the cursor table, the mouse buttons and the flags
// the queries set. Only platform sources and platform tests include this header; every other
// subsystem asks through the functions of platform/os_core.h and platform/os_window.h.
//
// Each variable has one home: the window, its pixel size and its fullscreen flag are the window
// code's (os_window.cpp), which alone writes them; the graphics core reads them here instead of
// keeping copies of its own. Main thread only.
#pragma once

struct SDL_Window;
struct SDL_Cursor;

namespace OS_Core
{

// The one SDL window (null before start-up and after shutdown).
extern SDL_Window* gWindow;
// The window's size in pixels: 800 x 600 until set. Before the window exists this is the size
// it will be created with.
extern int gResolutionWidth;
extern int gResolutionHeight;
// The window's fullscreen state as last seen (or as requested before the window exists).
extern bool gFullscreen;
// Set by the window system's quit request.
extern bool gWantShutdown;
// The mouse's touch counter: every press of the left, middle or right button takes the next id.
extern int gTouchHash;

// The cursor table (slots 0-8) and the slot last selected (-1 none).
extern SDL_Cursor* gCursor[9];
extern int gCurrentCursor;

// Flags of the queries, read by the event pump and the path resolver.
extern bool gBackButtonOverride;
extern bool gFPSMouse;
extern bool gLegacySandbox;
extern int gCriticalThreadCount;
// Left, middle, right, X1 and X2 mouse buttons.
extern bool gXMouseButton[5];

// Reserved top and bottom screen edges in pixels (0 unless a device preset sets them).
extern int gReserveTopScreen;
extern int gReserveBottomScreen;

}  // namespace OS_Core

namespace OS_Core::Private
{

// Reads the window's pixel size into gResolutionWidth and gResolutionHeight (nothing without a
// window).
void ReadWindowPixelSize();
// Stores a pixel size without touching the window: the graphics core's typed page query sets
// the resolution it draws with this way.
void StoreResolution(int width, int height);

}  // namespace OS_Core::Private
