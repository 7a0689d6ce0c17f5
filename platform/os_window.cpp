// The application window: SDL start-up and shutdown, size and fullscreen, the cursor table and
// the window's OpenGL context.
#include "platform/os_window.h"

#include "platform/os_gl.h"
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/zarn_console.h"
#include "platform/graphics_core.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/os_window_end.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"

namespace OS_Core
{

SDL_Window* gWindow = nullptr;
int gResolutionWidth = 800;
int gResolutionHeight = 600;
bool gFullscreen = false;
bool gWantShutdown = false;
int gTouchHash = 0;
SDL_Cursor* gCursor[9] = {};
int gCurrentCursor = -1;

}  // namespace OS_Core

namespace
{

SDL_GLContext gContext = nullptr;
bool gEntryPointsLoaded = false;

// The pointing hand's two planes (SDL's data and mask), rows 4 to 25; the other rows are
// FFFFFFFF and 00000000.
constexpr uint32_t kHandData[22] = {
    0xFFE7FFFF, 0xFFC3FFFF, 0xFFC3FFFF, 0xFFC3FFFF, 0xFFC3FFFF, 0xFFC0FFFF, 0xFFC01FFF, 0xFFC007FF,
    0xFFC003FF, 0xFC4001FF, 0xFC0001FF, 0xFC0001FF, 0xFC0001FF, 0xFF0001FF, 0xFF0001FF, 0xFF8001FF,
    0xFF8003FF, 0xFFC003FF, 0xFFC003FF, 0xFFE007FF, 0xFFE007FF, 0xFFE007FF,
};
constexpr uint32_t kHandMask[22] = {
    0x00000000, 0x00180000, 0x00180000, 0x00180000, 0x00180000, 0x00180000, 0x001B0000, 0x001B6000,
    0x001B6800, 0x001B6C00, 0x019FEC00, 0x01DFFC00, 0x00DFFC00, 0x005FFC00, 0x007FFC00, 0x003FFC00,
    0x003FF800, 0x001FF800, 0x001FF800, 0x000FF000, 0x000FF000, 0x00000000,
};

// Writes the 32 rows of a plane as 4 bytes per row, most significant bit leftmost.
void PutRows(uint8_t* out, uint32_t const* rows, int firstRow, int count, uint32_t other)
{
    for (int row = 0; row < 32; ++row)
    {
        uint32_t bits = (row >= firstRow && row < firstRow + count) ? rows[row - firstRow] : other;
        out[row * 4 + 0] = uint8_t(bits >> 24);
        out[row * 4 + 1] = uint8_t(bits >> 16);
        out[row * 4 + 2] = uint8_t(bits >> 8);
        out[row * 4 + 3] = uint8_t(bits);
    }
}

// True when the environment names a display to open the window on: an X display, a Wayland
// display, or a video driver chosen through SDL_VIDEODRIVER. Without any of them SDL2 may still
// start on a driver that shows nothing (offscreen), and the program would run unseen for ever.
bool DisplayNamed()
{
    for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    {
        char const* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Every OpenGL entry point above version 1.1 that the renderer calls. The dispatch library
// exports them all whatever the driver offers, so the context is judged by asking the driver
// for each one by name.
bool CheckEntryPoints()
{
    static char const* const kNames[] = {
        "glCreateShader",
        "glShaderSource",
        "glCompileShader",
        "glGetShaderiv",
        "glGetShaderInfoLog",
        "glCreateProgram",
        "glAttachShader",
        "glLinkProgram",
        "glGetProgramiv",
        "glGetProgramInfoLog",
        "glUseProgram",
        "glDeleteShader",
        "glDeleteProgram",
        "glBindAttribLocation",
        "glGetUniformLocation",
        "glUniform1i",
        "glUniform1f",
        "glUniform4f",
        "glUniformMatrix4fv",
        "glGenVertexArrays",
        "glBindVertexArray",
        "glDeleteVertexArrays",
        "glGenBuffers",
        "glBindBuffer",
        "glBufferData",
        "glBufferSubData",
        "glDeleteBuffers",
        "glVertexAttribPointer",
        "glEnableVertexAttribArray",
        "glDisableVertexAttribArray",
        "glVertexAttrib4f",
        "glUniform4fv",
        "glActiveTexture",
        "glGenFramebuffers",
        "glBindFramebuffer",
        "glFramebufferTexture2D",
        "glCheckFramebufferStatus",
        "glDeleteFramebuffers",
        "glBlendFuncSeparate",
        "glGenerateMipmap",
    };
    for (char const* name : kNames)
        if (!SDL_GL_GetProcAddress(name)) return false;
    return true;
}

// Reads the window's pixel size and fullscreen state and reports them to the graphics core and
// the application (SystemNotify "SYSTEMNOTIFY_RESOLUTION").
void WindowStateChanged()
{
    if (!OS_Core::gWindow) return;
    SDL_GetWindowSizeInPixels(OS_Core::gWindow, &OS_Core::gResolutionWidth,
                              &OS_Core::gResolutionHeight);
    OS_Core::gFullscreen = (SDL_GetWindowFlags(OS_Core::gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    Graphics_Core::WindowChanged(OS_Core::gResolutionWidth, OS_Core::gResolutionHeight,
                                 OS_Core::gFullscreen);
    OS_Core::PushOSMessage(OS_Core::kSystemNotify, 0, 0, 0, 0,
                           QuickString("SYSTEMNOTIFY_RESOLUTION"));
}

}  // namespace

namespace OS_Core
{

// Called by the event pump for a pixel-size change, and after fullscreen changes (SDL2 reports
// no fullscreen events of its own).
void WindowPixelSizeChanged()
{
    WindowStateChanged();
}

namespace Private
{

void ReadWindowPixelSize()
{
    if (gWindow) SDL_GetWindowSizeInPixels(gWindow, &gResolutionWidth, &gResolutionHeight);
}

void StoreResolution(int width, int height)
{
    gResolutionWidth = width;
    gResolutionHeight = height;
}

}  // namespace Private

namespace
{

// The start common to a run with a display and one without: empty identity texts and package
// folder, and the engine's platform link.
void StartIdentityAndEngineLink()
{
    SetCommandLine("");
    SetAppName("");
    SetAppVersion("");
    SetPublisher("");
    SetPackageFolder("");
    InstallEngineLink();
}

}  // namespace

bool Startup()
{
    StartIdentityAndEngineLink();

    // SDL2 spells "high pixel density" as ALLOW_HIGHDPI.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (std::getenv("QJT_HIDDEN") || std::getenv("QJT_PADTEST"))
    {
        SDL_SetHint("SDL_MAC_BACKGROUND_APP", "1");
        SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        flags |= SDL_WINDOW_HIDDEN;
    }

    if (!DisplayNamed())
    {
        gConsole.Out(
            "No display found: neither DISPLAY nor WAYLAND_DISPLAY is set, and SDL_VIDEODRIVER "
            "names no video driver. The program needs a desktop session to open its window.");
        return false;
    }
    Private::PrepareEnding();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Error("Failed to start SDL");

    Graphics_Core::PreStartup();

    gWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               gResolutionWidth, gResolutionHeight, flags);
    if (!gWindow) Error("Error:SDL_CreateWindow -> %s", SDL_GetError());

    Private::WatchWindowEnding(gWindow);
    SDL_SetWindowMinimumSize(gWindow, 569, 320);
    // SDL2's text input is global rather than per window.
    SDL_StartTextInput();

    // The window's icon comes from the package folder when the drawing context is made
    // (graphics_core_context.cpp), never from the working folder.

    // SDL2 hands out the base path as a copy that must be freed.
    std::string folder;
    if (char* base = SDL_GetBasePath())
    {
        folder = base;
        SDL_free(base);
    }
    else
    {
        char cwd[Common::kPathSize];
        if (getcwd(cwd, sizeof(cwd))) folder = cwd;
    }
    if (folder.size() > size_t(Common::kPathSize - 1)) folder.resize(Common::kPathSize - 1);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    folder += '/';
    SetPackageFolder(folder.c_str());

    CreateCursors();
    return true;
}

void DrawOffscreenWithoutDisplay()
{
    if (DisplayNamed()) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
}

void StartupHeadless()
{
    StartIdentityAndEngineLink();
    // The program's own folder, as SDL's base path would give it.
    std::string folder;
    char self[Common::kPathSize];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length > 0)
    {
        folder.assign(self, static_cast<size_t>(length));
        folder.resize(folder.rfind('/') + 1);
    }
    else if (getcwd(self, sizeof(self)))
    {
        folder = std::string(self) + "/";
    }
    SetPackageFolder(folder.c_str());
    KeepStorageInMemory();
}

void Shutdown()
{
    if (Private::WindowGone())
    {
        // Destroying a window that another program destroyed waits for an X event that never
        // comes, and quitting SDL's video destroys it: both are left to the end of the process.
        gContext = nullptr;
        gWindow = nullptr;
        ReleaseAllThreadLocks();
        return;
    }
    if (gContext)
    {
        SDL_GL_MakeCurrent(gWindow, nullptr);
        SDL_GL_DeleteContext(gContext);
        gContext = nullptr;
        gEntryPointsLoaded = false;
    }
    if (gWindow)
    {
        SDL_DestroyWindow(gWindow);
        gWindow = nullptr;
    }
    ReleaseAllThreadLocks();
    while (gCriticalThreadCount > 0) Sleep(100);
    for (SDL_Cursor*& cursor : gCursor)
    {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    gCurrentCursor = -1;
    SDL_Quit();
}

void CreateCursors()
{
    for (SDL_Cursor*& cursor : gCursor)
    {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    // SDL2's names of the system cursors: ARROW, IBEAM, HAND and SIZE*.
    gCursor[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    gCursor[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);

    uint8_t data[128];
    uint8_t mask[128];
    PutRows(data, kHandData, 4, 22, 0xFFFFFFFF);
    PutRows(mask, kHandMask, 4, 22, 0x00000000);
    gCursor[2] = SDL_CreateCursor(data, mask, 32, 32, 11, 4);

    std::memset(data, 0xFF, sizeof(data));
    std::memset(mask, 0x00, sizeof(mask));
    gCursor[3] = SDL_CreateCursor(data, mask, 32, 32, 16, 16);

    gCursor[4] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    gCursor[6] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);
    gCursor[7] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENS);
    gCursor[8] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
}

void LockSystemThread(bool) {}

void SetResolution(int width, int height, bool fullscreen)
{
    if (Graphics_Core::IsFakeDevice())
    {
        width = Graphics_Core::GetFakeDeviceResolutionX();
        height = Graphics_Core::GetFakeDeviceResolutionY();
        fullscreen = false;
    }
    gResolutionWidth = width;
    gResolutionHeight = height;
    gFullscreen = fullscreen;
    if (!gWindow) return;

    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(gWindow), &usable) == 0 &&
        usable.w > 0 && usable.h > 0)
    {
        if (gResolutionWidth > usable.w) gResolutionWidth = usable.w;
        if (gResolutionHeight > usable.h) gResolutionHeight = usable.h;
    }

    bool wasFullscreen = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowSize(gWindow, gResolutionWidth, gResolutionHeight);
    SDL_SetWindowFullscreen(gWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_GetWindowSizeInPixels(gWindow, &gResolutionWidth, &gResolutionHeight);
    // SDL2 sends no event when the fullscreen state changes; tell the graphics core here.
    bool isFullscreen = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    if (isFullscreen != wasFullscreen)
    {
        gFullscreen = isFullscreen;
        Graphics_Core::WindowChanged(gResolutionWidth, gResolutionHeight, gFullscreen);
    }
    PushOSMessage(kSystemNotify, 0, 0, 0, 0, QuickString("SYSTEMNOTIFY_RESOLUTION"));
}

void GetResolution(int* width, int* height)
{
    if (width) *width = gResolutionWidth;
    if (height) *height = gResolutionHeight;
}

void ToggleFullscreen()
{
    if (!gWindow) return;
    // SDL2 applies the change at once and reports no fullscreen event: read the new state back
    // the way the pump does for a pixel-size change.
    if (SDL_SetWindowFullscreen(gWindow, gFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        WindowStateChanged();
}

bool IsFullscreen()
{
    return gFullscreen;
}

void SetFullscreen(bool on)
{
    if (!gWindow)
    {
        gFullscreen = on;
        return;
    }
    bool isFullscreen = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    if (isFullscreen == on)
    {
        gFullscreen = on;
        return;
    }
    if (SDL_SetWindowFullscreen(gWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        WindowStateChanged();
}

bool WantShutdown()
{
    return gWantShutdown || Private::EndRequested();
}

void FinalSaveWritten()
{
    Private::EndingSaved();
}

void RequestShutdown()
{
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void SetGLAttributes(bool depth, int stencilBits)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 16 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits > 0 ? stencilBits : 0);
}

bool CreateGLContext()
{
    if (!gWindow) Error("Could not create OpenGL Context: %s", "no window");
    if (!gContext)
    {
        gContext = SDL_GL_CreateContext(gWindow);
        if (!gContext) Error("Could not create OpenGL Context: %s", SDL_GetError());
    }
    SDL_GL_MakeCurrent(gWindow, gContext);
    gEntryPointsLoaded = CheckEntryPoints();
    return gEntryPointsLoaded;
}

void* GetGLContext()
{
    return gContext;
}

bool GLEntryPointsLoaded()
{
    return gEntryPointsLoaded;
}

void SwapWindow()
{
    if (gWindow) SDL_GL_SwapWindow(gWindow);
}

}  // namespace OS_Core
