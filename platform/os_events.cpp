// The event pump: SDL2 events in, OS messages out.
//
// SDL2 folds the window events (moved, resized, focus) into SDL_WINDOWEVENT with subtypes, has no
// pixel-size or fullscreen events (SIZE_CHANGED covers both sizes; the fullscreen toggle reads
// the new state back itself), hands text input over as a fixed array of bytes that may hold
// several characters, and gives dropped files as copies that the receiver must free.
#include "platform/os_events.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

#include "engine/zarn_string_utf8.h"
#include "platform/graphics_core.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/os_window_end.h"
#include "platform/os_core.h"
#include "platform/os_gamepad.h"
#include "platform/os_padscript.h"
#include "platform/os_window.h"

namespace
{

// Scancodes the key-down rules look at (USB HID usage numbers).
enum : int
{
    kScanA = 4,
    kScanC = 6,
    kScanV = 25,
    kScanZ = 29,
    kScanReturn = 40,
    kScanEscape = 41,
    kScanBackspace = 42,
    kScanTab = 43,
    kScanF11 = 68,
    kScanHome = 74,
    kScanUp = 82,
};

constexpr int kKeyPaste = 65537;
constexpr int kKeyCopy = 65538;
constexpr int kSpinStep = 20;

// The window's pixels per point (1.0 when SDL gives nothing usable).
float PixelDensity()
{
    if (!OS_Core::gWindow) return 1.0f;
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(OS_Core::gWindow, &width, &height);
    SDL_GetWindowSizeInPixels(OS_Core::gWindow, &pixelWidth, &pixelHeight);
    if (width <= 0 || pixelWidth <= 0) return 1.0f;
    float density = float(pixelWidth) / float(width);
    return density > 0.0f ? density : 1.0f;
}

void ToPage(int* x, int* y)
{
    Graphics_Core::ConvertTouchResolutionToPage(x, y);
}

void ConvertMouse(float pointX, float pointY, int* x, int* y)
{
    float density = PixelDensity();
    *x = int(pointX * density);
    *y = int(pointY * density);
    ToPage(x, y);
}

void ConvertFinger(float normalX, float normalY, int* x, int* y)
{
    *x = int(float(OS_Core::gResolutionWidth) * normalX);
    *y = int(float(OS_Core::gResolutionHeight) * normalY);
    ToPage(x, y);
}

void KeyDown(SDL_KeyboardEvent const& key)
{
    int scancode = key.keysym.scancode;
    Uint16 mod = key.keysym.mod;
    bool repeat = key.repeat != 0;
    if (scancode == kScanF11)
    {
        if (!repeat) OS_Core::ToggleFullscreen();
        return;
    }
    if (scancode == kScanReturn && (mod & KMOD_ALT))
    {
        if (!repeat) OS_Core::ToggleFullscreen();
        return;
    }
    // A held Return, Escape or Tab is one press: its auto-repeats would confirm, go back or open
    // the map again on the screen the first press led to. The arrows and the page and editing
    // keys repeat (moving through a list, a text).
    if (repeat && (scancode == kScanReturn || scancode == kScanEscape || scancode == kScanTab))
        return;
    if (scancode == kScanEscape && OS_Core::gBackButtonOverride)
        OS_Core::PushOSMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    if (mod & (KMOD_CTRL | KMOD_GUI))
    {
        if (scancode == kScanC)
            OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, kKeyCopy, 0, 0, nullptr);
        else if (scancode == kScanV)
            OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, kKeyPaste, 0, 0, nullptr);
        else if (scancode >= kScanA && scancode <= kScanZ)
        {
            int letter = ((mod & KMOD_SHIFT) ? 'A' : 'a') + (scancode - kScanA);
            OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, OS_Core::kKeyControlLetter + letter, 0, 0,
                                   nullptr);
        }
    }
    if (scancode == kScanReturn)
        OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    else if (scancode == kScanBackspace)
        OS_Core::PushOSMessage(OS_Core::kChar, 0, 8, 0, 0, nullptr);
    else if (scancode == kScanTab)
        OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, kScanTab, 0, 0, nullptr);
    else if (scancode >= kScanHome && scancode <= kScanUp)
        OS_Core::PushOSMessage(OS_Core::kKeyDown, 0, scancode, 0, 0, nullptr);
}

void WindowEvent(SDL_WindowEvent const& window)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_MOVED:
        OS_Core::PushOSMessage(OS_Core::kWindowMoved, 0, 0, 0, 0, nullptr);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL2 sends SIZE_CHANGED for every size change (RESIZED only repeats the ones the
        // user made), so it alone stands for the pixel-size change.
        OS_Core::WindowPixelSizeChanged();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        OS_Core::PushOSMessage(OS_Core::kMultitasking, 0, 1, 0, 0, nullptr);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        OS_Core::PushOSMessage(OS_Core::kMultitasking, 0, 0, 0, 0, nullptr);
        break;
    default: break;
    }
}

// Index of gXMouseButton for an SDL button (left, middle, right, X1, X2), or -1.
int ButtonIndex(Uint8 button)
{
    return (button >= SDL_BUTTON_LEFT && button <= SDL_BUTTON_X2) ? button - SDL_BUTTON_LEFT : -1;
}

// The c value of a button's touch messages, or 2 for the buttons that send none.
int ButtonValue(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return -1;
    case SDL_BUTTON_MIDDLE: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    default: return 2;
    }
}

}  // namespace

namespace OS_Core
{

void QueueTextInput(char const* text)
{
    if (!text) return;
    auto const* bytes = reinterpret_cast<unsigned char const*>(text);
    int length = static_cast<int>(std::strlen(text));
    int at = 0;
    while (at < length)
    {
        long code = NextUTF8Character(bytes, length, &at);
        if (code == 27 && gBackButtonOverride)
            PushOSMessage(kBack, 0, 0, 0, 0, nullptr);
        else if (code >= 32)
            PushOSMessage(kChar, 0, int(code), 0, 0, nullptr);
    }
}

void HandleEvent(SDL_Event& event)
{
    Input_Core::LogEvent(event);
    switch (event.type)
    {
    case SDL_QUIT: gWantShutdown = true; break;
    case SDL_SYSWMEVENT: Private::SeeWindowSystemEvent(event.syswm.msg); break;
    case SDL_WINDOWEVENT: WindowEvent(event.window); break;
    case SDL_KEYDOWN: KeyDown(event.key); break;
    case SDL_KEYUP: PushOSMessage(kKeyUp, 0, int(event.key.keysym.sym), 0, 0, nullptr); break;
    case SDL_TEXTINPUT:
        // The event's array may hold several characters (an input method commits a word at
        // once); each one becomes its own message.
        event.text.text[sizeof(event.text.text) - 1] = 0;
        QueueTextInput(event.text.text);
        break;
    case SDL_MOUSEMOTION:
    {
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        int x, y;
        if (gFPSMouse)
        {
            x = event.motion.xrel;
            y = event.motion.yrel;
        }
        else
        {
            ConvertMouse(float(event.motion.x), float(event.motion.y), &x, &y);
        }
        PushOSMessage(kTouchMove, gTouchHash, x, y, 0, nullptr);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        if (gWindow) SDL_CaptureMouse(SDL_TRUE);
        int x, y;
        ConvertMouse(float(event.button.x), float(event.button.y), &x, &y);
        int c = ButtonValue(event.button.button);
        if (c != 2)
        {
            ++gTouchHash;
            PushOSMessage(kTouchStart, gTouchHash, x, y, c, nullptr);
        }
        int index = ButtonIndex(event.button.button);
        if (index >= 0) gXMouseButton[index] = true;
        break;
    }
    case SDL_MOUSEBUTTONUP:
    {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        int x, y;
        ConvertMouse(float(event.button.x), float(event.button.y), &x, &y);
        int c = ButtonValue(event.button.button);
        if (c != 2) PushOSMessage(kTouchEnd, gTouchHash, x, y, c, nullptr);
        int index = ButtonIndex(event.button.button);
        if (index >= 0) gXMouseButton[index] = false;
        if (gWindow) SDL_CaptureMouse(SDL_FALSE);
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        // SDL2 carries the vertical amount as whole steps (y) and as the exact float
        // (preciseY); the exact one also sees the fractions of smooth-scrolling devices.
        float amount = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : float(event.wheel.y);
        if (amount > 0.0f)
            PushOSMessage(kSpin, 0, kSpinStep, 0, 0, nullptr);
        else if (amount < 0.0f)
            PushOSMessage(kSpin, 0, -kSpinStep, 0, 0, nullptr);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: Input_Core::Query("REHUPCONTROLLERS"); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    {
        int x, y;
        ConvertFinger(event.tfinger.x, event.tfinger.y, &x, &y);
        int id = int(uint32_t(uint64_t(event.tfinger.fingerId)));
        if (event.type == SDL_FINGERDOWN)
            PushOSMessage(kTouchStart, id, x, y, -1, nullptr);
        else if (event.type == SDL_FINGERUP)
            PushOSMessage(kTouchEnd, id, x, y, -1, nullptr);
        else
            PushOSMessage(kTouchMove, id, x, y, 0, nullptr);
        break;
    }
    case SDL_DROPFILE:
        if (event.drop.file) PushOSMessage(kDroppedFile, 0, 0, 0, 0, QuickString(event.drop.file));
        SDL_free(event.drop.file);
        event.drop.file = nullptr;
        break;
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        // SDL2 hands these over with an allocated text (or null) too; nothing is queued.
        SDL_free(event.drop.file);
        event.drop.file = nullptr;
        break;
    default: break;
    }
}

void Pump()
{
    PadScript::Pump();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

void DropWaitingPresses()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // Pumping brings the keyboard and mouse state up to date; the releases stay queued, so no
    // key or button is left down in the application's view.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_KEYDOWN);
    SDL_FlushEvent(SDL_TEXTINPUT);
    SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
    SDL_FlushEvent(SDL_MOUSEWHEEL);
    SDL_FlushEvent(SDL_FINGERDOWN);
}

}  // namespace OS_Core
