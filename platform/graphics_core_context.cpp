// Graphics_Core context side: the window's OpenGL context, the resolution and the page, their
// multipliers, the desktop size and fullscreen modes, string queries and the fake-device presets.
#include "platform/os_gl.h"
#include <SDL2/SDL.h>
#include <strings.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/render.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/os_window.h"

namespace Graphics_Core
{

int gPageWidth = 800;
int gPageHeight = 600;
float gPageWidthMultiplier = 1.0f;
float gPageHeightMultiplier = 1.0f;
float gTouchWidthMultiplier = 1.0f;
float gTouchHeightMultiplier = 1.0f;
int gDesktopWidth = -1;
int gDesktopHeight = -1;
void* gSDLScreen = nullptr;
Array<Array<int> > gResolutionList;
unsigned char gFakeDevice = 0;
bool gFakeSmallScreen = false;
int gFakeDeviceResolutionX = 0;
int gFakeDeviceResolutionY = 0;

namespace
{

// The screen marker's target when the window is not known (the marker only has to be non-null).
char gScreenMarker = 0;

// The context's largest texture size, read at start-up; a common limit until then.
constexpr int kDefaultMaxTextureSize = 16384;
std::atomic<int> gMaxTextureSize{kDefaultMaxTextureSize};

// The OS core's window (null before its start-up).
SDL_Window* Window()
{
    return OS_Core::gWindow;
}

struct FakePreset
{
    char const* key;
    unsigned char kind;
    int smallScreen;  // 1 true, 0 false, -1 unchanged
    int width;
    int height;
};

constexpr FakePreset kFakePresets[] = {
    {"fakephone:iPod", 1, 1, 568, 320},         {"fakephone:iPhone", 1, 1, 736, 414},
    {"fakephone:iPhoneX", 1, 1, 896, 414},      {"fakephone:iPadPro", 1, 0, 683, 512},
    {"fakeweb:tarvomelixbig", 2, 1, 1108, 503}, {"fakeweb:tarvomelixsmall", 2, 1, 922, 487},
    {"fakesteamdeck", 4, -1, 1280, 800},
};

void ReadDesktopSize()
{
    if (gDesktopWidth != -1) return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        OS_Core::Error("Could not get desktop mode: [%s]", SDL_GetError());
    gDesktopWidth = mode.w;
    gDesktopHeight = mode.h;
}

void SetMultipliers(float widthMultiplier, float heightMultiplier)
{
    gPageWidthMultiplier = widthMultiplier;
    gPageHeightMultiplier = heightMultiplier;
    gTouchWidthMultiplier = widthMultiplier;
    gTouchHeightMultiplier = heightMultiplier;
}

// The page multipliers from a resolution and the current page.
void RecomputeMultipliers(int resolutionWidth, int resolutionHeight)
{
    SetMultipliers(static_cast<float>(resolutionWidth) / static_cast<float>(gPageWidth),
                   static_cast<float>(resolutionHeight) / static_cast<float>(gPageHeight));
}

void SetIcon()
{
    SDL_Window* window = Window();
    if (!window) return;
    char folder[Common::kPathSize];
    folder[0] = 0;
    OS_Core::GetPackageFolder(folder);
    std::string path = folder;
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/icon.png";
    // The icon is set again whenever the window is remade; a fault in it is said once.
    static bool told = false;
    if (!OS_Core::DoesFileExist(path.c_str()))
    {
        if (!told) gConsole.Out("!Graphics_Core:: the window icon %s is missing", path.c_str());
        told = true;
        return;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    if (!LoadImage_PNG(path.c_str(), &pixels, &w, &h))
    {
        if (!told) gConsole.Out("!Graphics_Core:: the window icon %s is damaged", path.c_str());
        told = true;
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon)
    {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    delete[] pixels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void PreStartup()
{
    OS_Core::SetGLAttributes(gZDepth > 0.0f, gStencilSize);
}

void Startup()
{
    StartPictureDecoders();
    ReadDesktopSize();
    SetIcon();
    SDL_Window* window = Window();
    gSDLScreen = window ? static_cast<void*>(window) : static_cast<void*>(&gScreenMarker);
    // The window takes the fullscreen state the OS core holds for it.
    if (window) OS_Core::SetFullscreen(OS_Core::IsFullscreen());
    // Creates the context once (later start-ups keep it); the driver must have every entry
    // point the renderer calls.
    bool first = OS_Core::GetGLContext() == nullptr;
    if (!OS_Core::CreateGLContext())
        OS_Core::Error("Could not create OpenGL Context: %s", "OpenGL entry points are missing");
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0) gMaxTextureSize.store(largest);
    OS_Core::Private::ReadWindowPixelSize();
    SetRenderDefaults();
    if (first && window)
    {
        // The new context's surface took the window's size as it was when the context was made,
        // before the window manager applied the size the window was just given; the driver
        // reads the window's size again only after a swap. One black swap now lets the first
        // frame be drawn on a surface of the window's size, not shown cut off.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        OS_Core::SwapWindow();
    }
}

void Shutdown() {}

void Show()
{
    OS_Core::SwapWindow();
}

void SetResolution(int w, int h, bool fullscreen)
{
    SDL_Window* window = Window();
    int width = w, height = h;
    if (gFakeDevice)
    {
        fullscreen = false;
        width = gFakeDeviceResolutionX;
        height = gFakeDeviceResolutionY;
    }
    if (!fullscreen || !window)
    {
        // Windowed (or no window yet): the OS core sizes the window (or stores the size for the
        // window to come) and takes the fullscreen flag. A fullscreen window leaves fullscreen
        // first, so that the new size applies to the window rather than to the fullscreen mode.
        if (window) OS_Core::SetFullscreen(false);
        OS_Core::SetResolution(width, height, fullscreen);
        SDL_DisplayMode mode;
        if (window && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            int windowWidth = 0, windowHeight = 0;
            SDL_GetWindowSize(window, &windowWidth, &windowHeight);
            SDL_SetWindowPosition(window, mode.w / 2 - windowWidth / 2,
                                  mode.h / 2 - windowHeight / 2);
        }
    }
    else
    {
        // Fullscreen: the desktop mode, borderless; the size is the desktop's.
        OS_Core::SetFullscreen(true);
    }
    OS_Core::Private::ReadWindowPixelSize();
    gSDLScreen = window ? static_cast<void*>(window) : static_cast<void*>(&gScreenMarker);
    Startup();
    ReloadEverything();
}

void WindowChanged(int w, int h, bool)
{
    RecomputeMultipliers(w, h);
}

// ---------------------------------------------------------------------------------------------
// Page and conversions
// ---------------------------------------------------------------------------------------------

int GetPageWidth()
{
    return gPageWidth;
}

int GetPageHeight()
{
    return gPageHeight;
}

bool IsZoomed()
{
    return !(gPageWidthMultiplier == 1.0f && gPageHeightMultiplier == 1.0f);
}

void ConvertTouchResolutionToPage(int* x, int* y)
{
    if (x) *x = static_cast<int>(static_cast<float>(*x) / gTouchWidthMultiplier);
    if (y) *y = static_cast<int>(static_cast<float>(*y) / gTouchHeightMultiplier);
}

void ConvertPageToResolution(int* x, int* y)
{
    if (x) *x = static_cast<int>(static_cast<float>(*x) * gPageWidthMultiplier);
    if (y) *y = static_cast<int>(static_cast<float>(*y) * gPageHeightMultiplier);
}

void ConvertResolutionToPage(int*, int*) {}

void GetDesktopSize(int* w, int* h)
{
    ReadDesktopSize();
    if (w) *w = gDesktopWidth;
    if (h) *h = gDesktopHeight;
}

bool IsTooBigForWindowed(int w, int h)
{
    ReadDesktopSize();
    return w > gDesktopWidth || h > gDesktopHeight - 100;
}

void AppendResolution(Array<Array<int> >& list, int w, int h)
{
    for (int i = 0; i < list.Size(); i++)
        if (list[i][0] == w && list[i][1] == h) return;
    Array<int> size;
    size[0] = w;
    size[1] = h;
    list[list.Size()] = size;
}

Array<Array<int> >& GetAvailableResolutions()
{
    if (!gResolutionList.IsEmpty()) return gResolutionList;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; i++)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0) AppendResolution(gResolutionList, mode.w, mode.h);
    }
    return gResolutionList;
}

// ---------------------------------------------------------------------------------------------
// Queries and the fake-device presets
// ---------------------------------------------------------------------------------------------

bool Query(char const* name)
{
    if (!name) return false;
    if (std::strcmp(name, "recovertextures:yes") == 0) gRecoverGL = true;
    if (std::strcmp(name, "recovertextures:no") == 0) gRecoverGL = false;
    return strcasecmp(name, "KludgeRGBA") == 0;
}

intptr_t Query(long long selector, ...)
{
    va_list args;
    va_start(args, selector);
    gPageWidth = va_arg(args, int);
    gPageHeight = va_arg(args, int);
    int resolutionWidth = va_arg(args, int);
    int resolutionHeight = va_arg(args, int);
    va_end(args);
    OS_Core::Private::StoreResolution(resolutionWidth, resolutionHeight);
    RecomputeMultipliers(resolutionWidth, resolutionHeight);
    return 0;
}

int QueryFake(char const* name)
{
    if (!name) return 0;
    for (FakePreset const& preset : kFakePresets)
    {
        if (strncasecmp(name, preset.key, std::strlen(preset.key)) != 0) continue;
        gFakeDevice = preset.kind;
        if (preset.smallScreen >= 0) gFakeSmallScreen = preset.smallScreen != 0;
        gFakeDeviceResolutionX = preset.width;
        gFakeDeviceResolutionY = preset.height;
    }
    if (std::strstr(name, "+notch"))
    {
        OS_Core::gReserveTopScreen = 44;
        OS_Core::gReserveBottomScreen = 34;
    }
    if (std::strstr(name, "+portrait"))
    {
        int swap = gFakeDeviceResolutionX;
        gFakeDeviceResolutionX = gFakeDeviceResolutionY;
        gFakeDeviceResolutionY = swap;
    }
    return 0;
}

void ClearFakeDevice()
{
    gFakeDevice = 0;
    gFakeSmallScreen = false;
    gFakeDeviceResolutionX = 0;
    gFakeDeviceResolutionY = 0;
    OS_Core::gReserveTopScreen = 0;
    OS_Core::gReserveBottomScreen = 0;
}

int GetMaxTextureSize()
{
    return gMaxTextureSize.load();
}

bool IsFakeDevice()
{
    return gFakeDevice != 0;
}

bool IsFakePhone()
{
    return (gFakeDevice & 1) != 0;
}

bool IsFakeWeb()
{
    return (gFakeDevice & 2) != 0;
}

bool IsSmallScreen()
{
    return gFakeSmallScreen;
}

int GetFakeDeviceResolutionX()
{
    return gFakeDeviceResolutionX;
}

int GetFakeDeviceResolutionY()
{
    return gFakeDeviceResolutionY;
}

long long GetVRAM()
{
    return static_cast<long long>(SDL_GetSystemRAM()) * 1048576LL;
}

void Screenshot() {}

void* ScreenshotToMemory(int*, int*)
{
    return nullptr;
}

bool IsTimeBeforeVSync(unsigned, unsigned)
{
    return true;
}

}  // namespace Graphics_Core
