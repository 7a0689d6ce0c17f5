// Graphics_Core context side: the window's OpenGL context, the resolution and the page, their
// multipliers, the desktop size and fullscreen modes, string queries and the fake-device presets.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <strings.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/os_window.h"
#include "platform/render.h"

namespace OS_Core
{
int gReserveTopScreen = 0;
int gReserveBottomScreen = 0;
}  // namespace OS_Core

namespace Graphics_Core
{

int gResolutionWidth = 800;
int gResolutionHeight = 600;
int gPageWidth = 800;
int gPageHeight = 600;
float gPageWidthMultiplier = 1.0f;
float gPageHeightMultiplier = 1.0f;
float gTouchWidthMultiplier = 1.0f;
float gTouchHeightMultiplier = 1.0f;
int gDesktopWidth = -1;
int gDesktopHeight = -1;
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
bool gFullscreen = false;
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

// The page multipliers from the current resolution and page.
void RecomputeMultipliers()
{
    SetMultipliers(static_cast<float>(gResolutionWidth) / static_cast<float>(gPageWidth),
                   static_cast<float>(gResolutionHeight) / static_cast<float>(gPageHeight));
}

void SetIcon()
{
    if (!gWindow) return;
    char folder[Common::kPathSize];
    folder[0] = 0;
    OS_Core::GetPackageFolder(folder);
    std::string path = folder;
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/icon.png";
    if (!OS_Core::DoesFileExist(path.c_str())) return;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    if (!LoadImage_PNG(path.c_str(), &pixels, &w, &h)) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon)
    {
        SDL_SetWindowIcon(gWindow, icon);
        SDL_FreeSurface(icon);
    }
    delete[] pixels;
}

bool FakeDeviceSize(int* w, int* h)
{
    if (!gFakeDevice) return false;
    if (w) *w = gFakeDeviceResolutionX;
    if (h) *h = gFakeDeviceResolutionY;
    return true;
}

intptr_t ServiceQuery(char const* name)
{
    return Query(name) ? 1 : 0;
}

int ReservedScreen(bool top)
{
    return top ? OS_Core::gReserveTopScreen : OS_Core::gReserveBottomScreen;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

void PreStartup()
{
    OS_Core::SetGLAttributes(gZDepth > 0.0f, gStencilSize);
}

void InstallPlatformHooks()
{
    OS_Core::WindowHooks hooks = OS_Core::GetWindowHooks();
    hooks.preStartup = PreStartup;
    hooks.windowChanged = WindowChanged;
    hooks.convertTouchResolutionToPage = ConvertTouchResolutionToPage;
    hooks.fakeDeviceSize = FakeDeviceSize;
    OS_Core::SetWindowHooks(hooks);

    OS_Core::GraphicsServices services;
    services.query = ServiceQuery;
    services.isFakePhone = IsFakePhone;
    services.reservedScreen = ReservedScreen;
    services.pageHeight = GetPageHeight;
    OS_Core::SetGraphicsServices(services);
}

void Startup()
{
    InstallPlatformHooks();
    StartPictureDecoders();
    ReadDesktopSize();
    gWindow = reinterpret_cast<SDL_Window*>(OS_Core::Query("WINDOW", nullptr));
    SetIcon();
    gSDLScreen = gWindow ? static_cast<void*>(gWindow) : static_cast<void*>(&gScreenMarker);
    if (gWindow)
    {
        bool isFullscreen = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
        if (isFullscreen != gFullscreen)
            SDL_SetWindowFullscreen(gWindow, gFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Creates the context once (later start-ups keep it) and initialises GLEW with its
    // experimental flag. GLEW may report an error on headless set-ups although every entry point
    // loaded, so the entry points themselves decide.
    if (!OS_Core::CreateGLContext())
        OS_Core::Error("Could not create OpenGL Context: %s", "OpenGL entry points are missing");
    gContext = OS_Core::GetGLContext();
    if (gWindow) SDL_GetWindowSizeInPixels(gWindow, &gResolutionWidth, &gResolutionHeight);
    SetRenderDefaults();
}

void Shutdown() {}

void Show()
{
    OS_Core::SwapWindow();
}

void SetResolution(int w, int h, bool fullscreen)
{
    gWindow = reinterpret_cast<SDL_Window*>(OS_Core::Query("WINDOW", nullptr));
    bool windowed = true;
    if (gFakeDevice)
    {
        gFullscreen = false;
        gResolutionWidth = gFakeDeviceResolutionX;
        gResolutionHeight = gFakeDeviceResolutionY;
        if (gWindow) SDL_SetWindowFullscreen(gWindow, 0);
    }
    else
    {
        gFullscreen = fullscreen;
        gResolutionWidth = w;
        gResolutionHeight = h;
        if (gWindow)
            SDL_SetWindowFullscreen(gWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        windowed = !fullscreen;
    }
    if (windowed)
    {
        OS_Core::SetResolution(gResolutionWidth, gResolutionHeight, gFullscreen);
        SDL_DisplayMode mode;
        if (gWindow && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            int windowWidth = 0, windowHeight = 0;
            SDL_GetWindowSize(gWindow, &windowWidth, &windowHeight);
            SDL_SetWindowPosition(gWindow, mode.w / 2 - windowWidth / 2,
                                  mode.h / 2 - windowHeight / 2);
        }
    }
    if (gWindow) SDL_GetWindowSizeInPixels(gWindow, &gResolutionWidth, &gResolutionHeight);
    gSDLScreen = gWindow ? static_cast<void*>(gWindow) : static_cast<void*>(&gScreenMarker);
    Startup();
    ReloadEverything();
}

void WindowChanged(int w, int h, bool fullscreen)
{
    gResolutionWidth = w;
    gResolutionHeight = h;
    RecomputeMultipliers();
    gFullscreen = fullscreen;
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
    gResolutionWidth = va_arg(args, int);
    gResolutionHeight = va_arg(args, int);
    va_end(args);
    RecomputeMultipliers();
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
