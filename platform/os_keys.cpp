// Keyboard state and key names over SDL2.
#include "platform/os_keys.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/internal/os_library.h"

namespace
{

struct ShortLabel
{
    int code;
    char const* label;
};

// Code 55 is the period of the main keyboard; the keypad period (99) and Tab (43) have none.
constexpr ShortLabel kShortLabels[] = {
    {40, "Ret"},   {41, "Esc"},   {42, "BSpc"},   {44, "Spc"},    {55, "NP."},    {57, "Caps"},
    {71, "SLock"}, {73, "Ins"},   {74, "Home"},   {75, "PgUp"},   {76, "Del"},    {77, "End"},
    {78, "PgDn"},  {79, "Right"}, {80, "Left"},   {81, "Down"},   {82, "Up"},     {83, "NLock"},
    {84, "NP/"},   {85, "NP*"},   {86, "NP-"},    {87, "NP+"},    {88, "NPRet"},  {89, "NP1"},
    {90, "NP2"},   {91, "NP3"},   {92, "NP4"},    {93, "NP5"},    {94, "NP6"},    {95, "NP7"},
    {96, "NP8"},   {97, "NP9"},   {98, "NP0"},    {103, "NP="},   {224, "LCtrl"}, {225, "LShft"},
    {226, "LAlt"}, {227, "LWin"}, {228, "RCtrl"}, {229, "RShft"}, {230, "RAlt"},  {231, "RWin"},
    {257, "Apps"}, {512, "LBtn"}, {513, "RBtn"},  {514, "MBtn"},  {515, "XBtn1"}, {516, "XBtn2"},
};
static_assert(sizeof(kShortLabels) / sizeof(kShortLabels[0]) == 48);

}  // namespace

namespace Input_Core
{

void PollKeyboard(char* state)
{
    int count = 0;
    Uint8 const* keys = SDL_GetKeyboardState(&count);
    if (!keys || count < 0) count = 0;
    if (count > kKeyStateSize) count = kKeyStateSize;
    if (count > 0) std::memcpy(state, keys, size_t(count));
    std::memset(state + count, 0, size_t(kKeyStateSize - count));
}

char const* GetKeyName(int code)
{
    switch (code)
    {
    case kKeyLeftMouse: return "Left Mouse";
    case kKeyRightMouse: return "Right Mouse";
    case kKeyMiddleMouse: return "Middle Mouse";
    case kKeyMouseExtra1: return "Mouse Extra 1";
    case kKeyMouseExtra2: return "Mouse Extra 2";
    default: break;
    }
    // SDL2 looks the key up without modifiers already; out-of-range codes give the unknown key,
    // whose name is "".
    if (code < 0 || code >= SDL_NUM_SCANCODES) return "";
    // SDL is loaded on its first call (os_lazy_imports.cpp). Until its video starts its keymap is
    // empty and it names every key "": so it does before it is loaded, and a run without a window
    // (whose messages still name keys) does not load it and everything under it for that.
    if (!OS_Core::Private::SDLLoaded()) return "";
    return SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_Scancode(code)));
}

char const* GetShortKeyName(int code)
{
    for (ShortLabel const& entry : kShortLabels)
        if (entry.code == code) return entry.label;
    return GetKeyName(code);
}

void Multitasking(bool) {}

void AcquireKeyboard() {}

}  // namespace Input_Core
